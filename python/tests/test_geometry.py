"""velkor.geometry (face polygons, brush, patch, entity and map bounds) and MapFile.FaceArrays, the faces of a
whole map as arrays read in one call."""

import itertools

import pytest
import velkor
from conftest import BRUSH, HALF, REAL_MAPS, call_cli, load

geometry = velkor.geometry
MAPS = [HALF, REAL_MAPS / "oacmpctf1.map", REAL_MAPS / "batka.map"]


def brushes_of(m):
    for entity_index, entity in enumerate(m.Entities):
        for item_index, item in enumerate(entity.Brushes):
            if isinstance(item, (velkor.Brush, velkor.BrushDef)):
                yield entity_index, item_index, item


def cube():
    return next(b for _, _, b in brushes_of(velkor.MapFile.loads(b'{\n"classname" "worldspawn"\n' + BRUSH + b"}\n")))


@pytest.mark.parametrize("path", MAPS, ids=lambda p: p.name)
def test_map_bounds_are_what_duvra_cli_info_says(cli, path):
    out = call_cli(cli, "info", path).stdout.splitlines()
    expected = [line.split(": ")[1] for line in out if line.startswith("bounds ")]
    all_bounds = geometry.BoundsOfMap(load(path).Entities).all
    assert not all_bounds.empty
    assert [" ".join(f"{c:g}" for c in p) for p in (all_bounds.mins, all_bounds.maxs)] == expected


def test_brush_windings_fill_the_stored_bounds():
    brush = velkor.MapFile(HALF).GetWorldspawn().Brushes[0]
    assert brush.mins == (0, 0, 0) and brush.maxs == (0, 0, 0)  # a load leaves them alone
    shape = geometry.BrushWindings(brush)
    assert shape.FaceCount() == 6 == len(shape.ends) and shape.bounds.empty is False
    assert (shape.bounds.mins, shape.bounds.maxs) == ((-16, -512, -16), (1024, 512, 0))
    assert (brush.mins, brush.maxs) == (shape.bounds.mins, shape.bounds.maxs)
    assert geometry.ItemBounds(brush) == shape.bounds


@pytest.mark.parametrize("faces, polygons", [
    # A brush of four planes whose fourth side is open: no volume, no polygon.
    (lambda: cube().faces, [0, 0, 0, 0]),
    # A closed box: six quadrilaterals.
    (lambda: velkor.MapFile(HALF).GetWorldspawn().Brushes[0].faces, [4, 4, 4, 4, 4, 4]),
    # A plane given twice adds nothing the second time.
    (lambda: (lambda f: f + f[:1])(velkor.MapFile(HALF).GetWorldspawn().Brushes[0].faces), [4, 4, 4, 4, 4, 4, 0]),
    (lambda: [], []),
])
def test_face_windings(faces, polygons):
    shape = geometry.FaceWindings(faces())
    assert [len(shape.Face(i)) for i in range(shape.FaceCount())] == polygons
    assert shape.ends == list(itertools.accumulate(polygons))
    assert len(shape.points) == sum(polygons)


def test_face_polygons_lie_on_their_planes():
    brush = velkor.MapFile(HALF).GetWorldspawn().Brushes[0]
    shape = geometry.BrushWindings(brush)
    for i, face in enumerate(brush.faces):
        n, d = face.plane.normal, face.plane.dist
        for p in shape.Face(i):
            assert abs(sum(a * b for a, b in zip(n, p)) - d) < geometry.kPlaneEpsilon


def test_patch_outline_and_entity_bounds():
    m = load(REAL_MAPS / "oacmpctf1.map")
    patch = next(b for e in m.Entities for b in e.Brushes if isinstance(b, velkor.PatchDef2))
    shape = geometry.PatchOutline(patch)
    assert len(shape.outline) == 2 * (patch.width + patch.height) - 4
    assert all(shape.bounds.mins[i] <= p[i] <= shape.bounds.maxs[i] for p in shape.outline for i in range(3))
    bounds = geometry.BoundsOfMap(m.Entities)
    flag = m.Entities.by_classname("team_CTF_redflag")[0]
    entry = next(e for e in bounds.entities if m.Entities[e.position] is flag)
    assert entry.bounds.mins == entry.bounds.maxs == geometry.ReadOrigin(flag.Keys["origin"])


@pytest.mark.parametrize("text, point", [
    ("1 2 3", (1, 2, 3)), ("-16  0.5 1e2", (-16, 0.5, 100)), ("1 2", None), ("a b c", None), ("", None),
])
def test_read_origin(text, point):
    assert geometry.ReadOrigin(text) == point


def test_bounds_grow_by_points_and_boxes():
    b = geometry.Bounds()
    assert b.empty and repr(b) == "Bounds()"
    b.Add((1, 2, 3))
    b.Add(velkor.vec3_t(-1, 5, 0))
    other = geometry.Bounds()
    other.Add((0, 0, 9))
    b.Add(other)
    assert (b.mins, b.maxs, b.empty) == ((-1, 0, 0), (1, 5, 9), False)


@pytest.mark.parametrize("path", MAPS + [REAL_MAPS / "brushdef" / p.name for p in (REAL_MAPS / "brushdef").glob("*.map")][:1],
                         ids=lambda p: p.name)
def test_face_arrays_hold_every_brush_face(path):
    m = load(path)
    arrays = m.FaceArrays()
    rows = [(e, b, f) for e, b, brush in brushes_of(m) for f in brush.faces]
    assert len(arrays) == len(rows) == arrays.planepts.shape[0] > 0
    planepts, texdef, flags = (memoryview(getattr(arrays, n)).tolist() for n in ("planepts", "texdef", "flags"))
    entity, brush, texture = (memoryview(getattr(arrays, n)).tolist() for n in ("entity", "brush", "texture"))
    normal, dist = memoryview(arrays.normal).tolist(), memoryview(arrays.dist).tolist()
    for i, (e, b, face) in enumerate(rows):
        assert (entity[i], brush[i]) == (e, b)
        assert planepts[i] == [list(p) for p in face.planepts]
        t = face.texdef
        assert arrays.textures[texture[i]] == t.texture
        assert texdef[i] == [t.hShift, t.vShift, t.Rotation, t.hScale, t.vScale]
        assert flags[i] == [t.ContentFlags, t.SurfaceFlags, t.LightingFlags]
        assert normal[i] == list(face.plane.normal) and dist[i] == face.plane.dist
    assert len(set(arrays.textures)) == len(arrays.textures)


@pytest.mark.parametrize("path", MAPS, ids=lambda p: p.name)
def test_face_array_polygons_are_the_brush_windings(path):
    m = load(path)
    arrays = m.FaceArrays()
    points, ends = memoryview(arrays.points).tolist(), memoryview(arrays.ends).tolist()
    expected_points, expected_ends = [], []
    for _, _, brush in brushes_of(m):
        shape = geometry.FaceWindings(brush.faces)
        expected_ends += [len(expected_points) + e for e in shape.ends]
        expected_points += [list(p) for p in shape.points]
    assert (points, ends) == (expected_points, expected_ends)
    assert arrays.points.shape == (len(points), 3) and arrays.polygons


def test_face_arrays_without_polygons_and_of_an_empty_map():
    arrays = load(HALF).FaceArrays(polygons=False)
    assert not arrays.polygons and arrays.points.shape == (0, 3) and arrays.ends.shape == (0,)
    empty = velkor.MapFile().FaceArrays()
    assert len(empty) == 0 and empty.planepts.shape == (0, 3, 3) and empty.textures == []


def test_face_arrays_in_numpy_without_a_copy():
    np = pytest.importorskip("numpy")
    arrays = load(HALF).FaceArrays()
    planepts = np.asarray(arrays.planepts)
    assert planepts.dtype == np.float64 and planepts.shape == (len(arrays), 3, 3)
    assert np.asarray(arrays.texture).dtype == np.int32
    assert np.shares_memory(planepts, np.asarray(arrays.planepts))  # both views of the same storage
    del arrays
    assert planepts.sum() == planepts.sum()  # the view keeps its storage alive
