"""The object model: collections with their own members and Python's protocols, records, shared objects."""

import copy
import gc

import pytest
import velkor
from conftest import HALF, REAL_MAPS, load


@pytest.fixture
def entity():
    m = velkor.MapFile()
    e = m.Entities.Add()
    e.Keys.Add("classname", "info_player_deathmatch")
    e.Keys.Add("Origin", "0 0 24")
    e.Keys.Add("angle", "90")
    return e


def test_keys_members_count_from_one_and_find_names_in_any_case(entity):
    keys = entity.Keys
    assert keys.Count == 3
    assert keys.Item(1).Value == "info_player_deathmatch"
    assert keys.Item(2).Name == "origin"  # stored in lower case
    assert keys.Item("ORIGIN").Value == "0 0 24"
    assert keys.Item("nothing") is None
    assert keys.Exists("Angle") and keys.Exists(3) and not keys.Exists(4)
    with pytest.raises(velkor.Error) as e:
        keys.Add("ORIGIN", "1 1 1")
    assert e.value.number == 457 and keys.Count == 3
    with pytest.raises(velkor.Error):
        keys.Remove("nothing")
    keys.Remove("angle")
    assert [k.Name for k in keys[:]] == ["classname", "origin"]


def test_keys_python_protocols(entity):
    keys = entity.Keys
    assert len(keys) == 3
    assert keys[0].Name == "classname" and keys[-1].Name == "angle" and keys[-3].Name == "classname"
    assert [k.Name for k in keys[1:]] == ["origin", "angle"]
    assert keys["Origin"] == "0 0 24"
    assert "origin" in keys and "ANGLE" in keys and "target" not in keys
    assert keys[1] in keys
    assert keys.get("target") is None and keys.get("angle") == "90"
    for bad in (3, -4):
        with pytest.raises(IndexError):
            keys[bad]
    with pytest.raises(KeyError):
        keys["target"]
    del keys["angle"]
    del keys[0]
    assert list(keys) == ["origin"]


def test_add_silent_key_is_found_by_position_not_by_name(entity):
    silent = entity.Keys.Item(3)
    other = velkor.MapFile().Entities.Add()
    other.Keys.AddSilent(silent)
    assert other.Keys.Count == 1 and not other.Keys.Exists("angle") and other.Keys[0] is silent
    silent.Value = "180"  # shared, not copied
    assert entity.Keys["angle"] == "180"


def test_entities_and_brushes_by_position_only():
    m = load(HALF)
    ents = m.Entities
    assert ents.Count == len(ents) > 1
    assert ents.Item(1) is ents[0] and ents.Item(ents.Count) is ents[-1]
    for bad in (0, ents.Count + 1):
        with pytest.raises(velkor.Error) as e:
            ents.Item(bad)
        assert e.value.number == 9 and e.value.source == "Velkor"
    with pytest.raises(velkor.Error):
        ents.Item("worldspawn")
    with pytest.raises(KeyError):
        ents["worldspawn"]
    world = m.GetWorldspawn()
    assert world is ents[0] and world.Classname == "worldspawn" and world in ents
    assert len(world.Brushes) == world.Brushes.Count > 0
    assert all(isinstance(b, velkor.BrushItem) for b in world.Brushes)
    assert list(ents) == [ents.Item(i) for i in range(1, ents.Count + 1)]


def test_brushes_hold_every_kind_and_ignore_other_objects():
    brushes = velkor.MapFile().Entities.Add().Brushes
    brush = brushes.AddBrush("ignored key")
    patch = brushes.AddPatchDef2()
    bdef = brushes.AddBrushDef()
    brushes.AddSilent(velkor.MapFile().Entities.Add())  # not a brush item: ignored
    brushes.AddSilent("text")
    assert [type(b) for b in brushes] == [velkor.Brush, velkor.PatchDef2, velkor.BrushDef]
    assert brushes[0] is brush and brushes.Item(2) is patch and brushes[-1] is bdef
    with pytest.raises(velkor.Error):
        brushes.Item("ignored key")
    other = velkor.MapFile().Entities.Add().Brushes
    other.AddSilent(brush)
    brushes.Clear()
    assert len(brushes) == 0 and other[0] is brush


def test_faces_go_in_and_out_as_copies():
    brush = velkor.MapFile().Entities.Add().Brushes.AddBrush()
    face = velkor.face_t()
    face.planepts = [(0, 0, 64), (64, 0, 64), velkor.vec3_t(0, 64, 64)]
    face.texdef.texture = "base_wall/redmet"
    face.texdef.hScale = face.texdef.vScale = 0.5
    velkor.PlaneFromPoints(face)
    assert face.plane.normal == velkor.vec3_t(0, 0, -1) and face.plane.dist == -64
    brush.faces = [face]
    copied = brush.faces
    copied[0].texdef.texture = "changed"
    assert brush.faces[0].texdef.texture == "base_wall/redmet"
    assert brush.faces == [face] and copy.deepcopy(face) == face
    brush.mins = (-1, -2, -3)
    assert brush.mins == velkor.vec3_t(-1, -2, -3) and not brush.IsValve220


def test_patch_fields():
    patch = velkor.MapFile().Entities.Add().Brushes.AddPatchDef2()
    patch.texture, patch.width, patch.height, patch.Value = "common/caulk", 3, 5, -1
    row = velkor.face_t()
    row.planepts = [(i, 0, 0) for i in range(5)]
    row.st = [velkor.st_t(i, 0.5) for i in range(5)]
    patch.faces = [row] * 3
    assert (patch.texture, patch.width, patch.height, patch.Value) == ("common/caulk", 3, 5, -1)
    assert len(patch.faces) == 3 and patch.faces[2].st[4] == velkor.st_t(4, 0.5)


@pytest.mark.parametrize("record, text", [
    (velkor.vec3_t(1, -2.5, 3), "vec3_t(x=1.0, y=-2.5, z=3.0)"),
    (velkor.st_t(0.25, 1), "st_t(s=0.25, t=1.0)"),
    (velkor.TextureSize(64, 32), "TextureSize(Width=64, Height=32)"),
    (velkor.texaxes_t(), "texaxes_t(u=vec3_t(x=0.0, y=0.0, z=0.0), v=vec3_t(x=0.0, y=0.0, z=0.0))"),
])
def test_records_show_and_compare_their_fields(record, text):
    assert repr(record) == text
    twin = copy.copy(record)
    assert twin == record and twin is not record and record != "other"


def test_records_compare_every_field():
    a, b = velkor.texdef_t(), velkor.texdef_t()
    assert a == b
    b.LightingFlags = 1
    assert a != b


def test_enumerations_are_int_enums():
    import enum

    assert issubclass(velkor.AxisConstants, enum.IntEnum)
    assert velkor.zAxis == velkor.AxisConstants.zAxis == 2
    assert velkor.NotificationType(10) is velkor.ntTextureNotLocked
    assert velkor.NotificationType.ntProgressOnly == -1
    assert velkor.CTFColors.Blue == 1
    assert velkor.MergeFindings.Limit.BrushSides == 3


def test_entity_outlives_its_map():
    m = load(REAL_MAPS / "oacmpctf1.map")
    world = m.GetWorldspawn()
    first_brush = world.Brushes[0]
    keys = m.Entities[1].Keys
    count = len(world.Brushes)
    del m
    gc.collect()
    velkor.MapFile().LoadFile(HALF)  # reuses freed memory, if any was freed
    assert world.Classname == "worldspawn" and len(world.Brushes) == count
    assert len(first_brush.faces) >= 4 and keys.Count > 0 and keys[0].Name == "classname"


def test_classname_changes_only_an_existing_key():
    e = velkor.MapFile().Entities.Add()
    e.Classname = "light"
    assert e.Classname == "" and e.Keys.Count == 0
    e.Keys.Add("classname", "light")
    e.Classname = "info_null"
    assert e.FindKey("CLASSNAME").Value == "info_null"


def test_map_text_keeps_its_bytes(tmp_path):
    source = tmp_path / "latin.map"
    source.write_bytes(b'{\n"classname" "worldspawn"\n"message" "Caf\xe9 ^1Red \xc3\xa9"\n}\n')
    m = load(source)
    message = m.Entities[0].Keys["message"]
    assert message == "Caf\udce9 ^1Red \u00e9"  # invalid UTF-8 kept as an escaped byte
    m.Entities[0].Keys["message"] = message
    m.SaveFile(tmp_path / "out.map")
    assert b"Caf\xe9 ^1Red \xc3\xa9" in (tmp_path / "out.map").read_bytes()
    m.Entities[0].Keys["message"] = b"raw \xff"
    assert m.Entities[0].Keys["message"] == "raw \udcff"


def test_substitution_table_cells_and_pairs():
    table = velkor.SubstitutionTable()
    assert not table.IsInitialized() and table.Rows() == 0 and repr(table) == "SubstitutionTable()"
    table.AddRow("base_wall/redmet", "base_wall/bluemet")
    sized = velkor.SubstitutionTable(2)
    sized.Cell(1, 1, "b")
    assert sized.IsInitialized() and list(sized) == [("", ""), ("", "b")] and sized.Cell(1, 1) == "b"
    with pytest.raises(IndexError):
        sized.Cell(2, 0)
    assert velkor.SubstitutionTable([("base_wall/redmet", "base_wall/bluemet")]) == table
    assert repr(table) == "SubstitutionTable([('base_wall/redmet', 'base_wall/bluemet')])"
    cp = velkor.ConversionProperties()
    cp.Textures = table
    cp.AdjustTeamItems = True
    assert cp != velkor.ConversionProperties() and cp.Textures.Rows() == 1
    assert "AdjustTeamItems=True" in repr(cp)


def test_maps_built_in_python_merge_and_report_limits(tmp_path):
    m = velkor.MapFile()
    world = m.Entities.Add()
    world.Keys.Add("classname", "worldspawn")
    for i in range(65):  # one more than the game names
        e = m.Entities.Add()
        e.Keys.Add("classname", "target_location")
        e.Keys.Add("origin", f"{i} 0 0")
    other = velkor.MapFile()
    flag = other.Entities.Add()
    flag.Keys.Add("classname", "team_CTF_redflag")
    flag.Keys.Add("target", "t1")
    result = velkor.MergeMaps([m, other])
    findings = result.Findings
    assert findings.Red.Flags == 1
    assert [(c.What, c.Count, c.Maximum) for c in findings.LimitsCrossed] == [
        (velkor.MergeFindings.Limit.Locations, 65, 64)]
    assert findings.DanglingLinks[0].Name == "t1" and findings.DanglingLinks[0].Entry == 2
    assert result.EntityEntries == [1] * 66 + [2]
    result.Map.SaveFile(tmp_path / "merged.map")
    assert load(tmp_path / "merged.map").Entities.Count == 67
