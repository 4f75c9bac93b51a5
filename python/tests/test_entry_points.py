"""The Pythonic ways in: MapFile(path), map text from and to strings and streams, the substitution lists'
reader, and copy()."""

import io

import pytest
import velkor
from conftest import HALF, REAL_MAPS

SOURCES = [HALF, REAL_MAPS / "oacmpctf1.map"]


def saved(m, tmp_path):
    m.SaveFile(tmp_path / "saved.map")
    return (tmp_path / "saved.map").read_bytes()


@pytest.mark.parametrize("path", SOURCES, ids=lambda p: p.name)
@pytest.mark.parametrize("make", [
    lambda p: velkor.MapFile(p),
    lambda p: velkor.MapFile(str(p)),
    lambda p: velkor.MapFile(filename=p, ExtendedReading=True),
    lambda p: velkor.MapFile.loads(p.read_text(encoding="utf-8", errors="surrogateescape")),
    lambda p: velkor.MapFile.loads(p.read_bytes()),
    lambda p: velkor.MapFile.load(io.StringIO(p.read_text(encoding="utf-8", errors="surrogateescape"))),
    lambda p: velkor.MapFile.load(open(p, "rb")),
], ids=["path", "str", "keywords", "loads-str", "loads-bytes", "load-text", "load-binary"])
def test_every_way_in_reads_what_load_file_reads(tmp_path, path, make):
    expected = velkor.MapFile()
    expected.LoadFile(path)
    m = make(path)
    assert m.Entities.Count == expected.Entities.Count and m.TotalBrushCount == expected.TotalBrushCount
    assert saved(m, tmp_path) == saved(expected, tmp_path)


@pytest.mark.parametrize("path", SOURCES, ids=lambda p: p.name)
def test_map_text_out_is_what_save_file_writes(tmp_path, path):
    m = velkor.MapFile(path)
    expected = saved(m, tmp_path)
    m = velkor.MapFile(path)
    assert m.dumps().encode("utf-8", "surrogateescape") == expected
    assert m.filename == str(path)  # writing text leaves the document's file name alone
    text, binary = io.StringIO(), io.BytesIO()
    m.dump(text)
    m.dump(binary)
    assert text.getvalue() == m.dumps() and binary.getvalue() == expected
    assert velkor.MapFile.loads(m.dumps()).dumps() == m.dumps()


def test_map_text_keeps_bytes_that_are_not_utf8():
    m = velkor.MapFile.loads(b'{\n"classname" "worldspawn"\n"message" "Caf\xe9"\n}\n')
    assert m.GetWorldspawn().Keys["message"] == "Caf\udce9"
    assert b"Caf\xe9" in m.dumps().encode("utf-8", "surrogateescape")


@pytest.mark.parametrize("make, error", [
    (lambda: velkor.MapFile.loads("not a map\n"), -2147220497),
    (lambda: velkor.MapFile(42), None),
])
def test_bad_input_is_refused(make, error):
    with pytest.raises(velkor.Error if error else TypeError) as e:
        make()
    if error:
        assert e.value.number == error


@pytest.mark.parametrize("text, pairs", [
    ("// header\n//\nbase_wall/redmet\tbase_wall/bluemet\n", [("base_wall/redmet", "base_wall/bluemet")]),
    ("A/Red\tB/Blue // a comment\r\nc\td\te\rno tab here\n", [("a/red", "b/blue"), ("c", "d\te")]),
    ("  spaced\tname  \n\n", [("spaced", "name")]),
    ("\tonly b\n", [("", "only b")]),
    ("", [("", "")]),
    ("// nothing but comments\n", [("", "")]),
])
def test_substitution_lists_read_as_the_conversion_reads_them(tmp_path, text, pairs):
    (tmp_path / "list.txt").write_bytes(text.encode())
    for source in (tmp_path / "list.txt", str(tmp_path / "list.txt"), io.StringIO(text), io.BytesIO(text.encode())):
        table = velkor.SubstitutionTable.read(source)
        assert table.IsInitialized() and list(table) == pairs


def test_the_shipped_lists_read_and_convert_like_duvra_cli(cli, tmp_path):
    from conftest import run_cli
    examples = HALF.parent
    cp = velkor.ConversionProperties()
    cp.Textures = velkor.SubstitutionTable.read(examples / "textures.txt")
    cp.Models = velkor.SubstitutionTable.read(open(examples / "models.txt", encoding="utf-8"))
    assert len(cp.Textures) > 1 and ("base_wall/redmet", "base_wall/bluemet") in list(cp.Textures)
    cp.SwapTextures = cp.SwapModels = cp.AdjustTeamItems = True
    m = velkor.MapFile(HALF, ExtendedReading=True)
    velkor.MirrorTools().CTFConversion(m, cp)
    m.SaveFile(tmp_path / "py.map")
    run_cli(cli, "ctf", "--team-items", "--swap-textures", examples / "textures.txt", "--swap-models",
            examples / "models.txt", HALF, tmp_path / "cli.map")
    assert (tmp_path / "py.map").read_bytes() == (tmp_path / "cli.map").read_bytes()


def test_read_of_a_missing_list_is_an_oserror(tmp_path):
    with pytest.raises(FileNotFoundError):
        velkor.SubstitutionTable.read(tmp_path / "gone.txt")


def test_copy_is_independent():
    m = velkor.MapFile(HALF)
    c = m.copy()
    c.GetWorldspawn().Keys["message"] = "copy"
    c.Entities.Remove(2)
    assert m.GetWorldspawn().Keys.get("message") != "copy" and m.Entities.Count == c.Entities.Count + 1
