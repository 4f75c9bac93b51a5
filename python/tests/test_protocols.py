"""Python's own protocols on the model: Keys a mutable mapping, vec3_t a sequence of three floats, entities
found by class name, the counters as ints, and the errors that are also Python's builtin exceptions."""

import collections.abc
import errno
import pickle

import pytest
import velkor
from conftest import HALF, REAL_MAPS, load


INVALID_KEY_TEXT = -2147221504 + 1013  # the library's message 1013


@pytest.fixture
def keys():
    e = velkor.MapFile().Entities.Add()
    for name, value in (("classname", "info_player_deathmatch"), ("Origin", "0 0 24"), ("angle", "90")):
        e.Keys.Add(name, value)
    return e.Keys


@pytest.mark.parametrize("action, names, values", [
    (lambda k: None, ["classname", "origin", "angle"], ["info_player_deathmatch", "0 0 24", "90"]),
    # Setting a present name in any case changes the value in its place.
    (lambda k: k.__setitem__("ORIGIN", "1 2 3"), ["classname", "origin", "angle"],
     ["info_player_deathmatch", "1 2 3", "90"]),
    # A new name is appended in lower case, as Add adds it.
    (lambda k: k.__setitem__("Target", "t1"), ["classname", "origin", "angle", "target"],
     ["info_player_deathmatch", "0 0 24", "90", "t1"]),
    (lambda k: k.update({"angle": "180", "spawnflags": "1"}), ["classname", "origin", "angle", "spawnflags"],
     ["info_player_deathmatch", "0 0 24", "180", "1"]),
    (lambda k: k.pop("Angle"), ["classname", "origin"], ["info_player_deathmatch", "0 0 24"]),
    (lambda k: k.setdefault("angle", "0"), ["classname", "origin", "angle"],
     ["info_player_deathmatch", "0 0 24", "90"]),
    (lambda k: k.__delitem__("CLASSNAME"), ["origin", "angle"], ["0 0 24", "90"]),
    (lambda k: k.clear(), [], []),
])
def test_keys_are_a_mutable_mapping_in_file_order(keys, action, names, values):
    action(keys)
    assert isinstance(keys, collections.abc.MutableMapping)
    assert list(keys) == list(keys.keys()) == names
    assert list(keys.values()) == values and list(keys.items()) == list(zip(names, values))
    assert dict(keys) == dict(zip(names, values)) and len(keys) == len(names)
    assert [k.Value for k in keys[:]] == values  # positions still give the Key objects


@pytest.mark.parametrize("read, expected", [
    (lambda k: k["Origin"], "0 0 24"),
    (lambda k: k.get("ANGLE"), "90"),
    (lambda k: k.get("target"), None),
    (lambda k: k.get("target", "-"), "-"),
    (lambda k: "origin" in k and "ORIGIN" in k and "target" not in k, True),
    (lambda k: k[1].Name, "origin"),
    (lambda k: k.Item(2) is k[1], True),
])
def test_keys_read_by_name_in_any_case(keys, read, expected):
    assert read(keys) == expected


@pytest.mark.parametrize("action, exception, number", [
    (lambda k: k["target"], KeyError, 5),
    (lambda k: k.__delitem__("target"), KeyError, 5),
    (lambda k: k.Remove("target"), KeyError, 5),
    (lambda k: k.pop("target"), KeyError, 5),
    (lambda k: k.Item(4), IndexError, 9),
    (lambda k: k.Item(0), IndexError, 9),
    (lambda k: k[3], IndexError, 9),
    (lambda k: k.Remove(9), IndexError, 9),
    (lambda k: k.__setitem__("message", 'say "hi"'), velkor.Error, INVALID_KEY_TEXT),
    (lambda k: k.__setitem__("angle", 'say "hi"'), velkor.Error, INVALID_KEY_TEXT),
    (lambda k: k.__setitem__("bad\nname", "x"), velkor.Error, INVALID_KEY_TEXT),
])
def test_keys_faults_raise_one_error_each(keys, action, exception, number):
    with pytest.raises(velkor.Error) as e:
        action(keys)
    assert isinstance(e.value, exception) and e.value.number == number
    assert len(keys) == 3


def test_a_key_value_set_through_the_mapping_is_saved(tmp_path):
    m = velkor.MapFile(HALF)
    world = m.GetWorldspawn()
    world.Keys["message"] = "Twin"
    m.SaveFile(tmp_path / "out.map")
    assert velkor.MapFile(tmp_path / "out.map").GetWorldspawn().Keys["message"] == "Twin"


@pytest.mark.parametrize("other, equal", [
    ((1, 2, 3), True), ([1.0, 2.0, 3.0], True), (velkor.vec3_t(1, 2, 3), True), ((1, 2, 4), False),
    ((1, 2), False), ((1, 2, 3, 4), False), ("123", False), (None, False), (("a", 2, 3), False),
])
def test_vec3_compares_with_any_sequence_of_three(other, equal):
    v = velkor.vec3_t(1, 2, 3)
    assert (v == other) is equal and (v != other) is not equal


@pytest.mark.parametrize("read, expected", [
    (lambda v: (v[0], v[1], v[2]), (1.0, 2.0, 3.0)),
    (lambda v: (v[-1], v[-3]), (3.0, 1.0)),
    (lambda v: v[1:], (2.0, 3.0)),
    (lambda v: (len(v), list(v), tuple(reversed(v))), (3, [1.0, 2.0, 3.0], (3.0, 2.0, 1.0))),
    (lambda v: (2.0 in v, 5 in v, v.index(3), v.count(2)), (True, False, 2, 1)),
    (lambda v: memoryview(v).tolist(), [1.0, 2.0, 3.0]),
    (lambda v: isinstance(v, collections.abc.Sequence), True),
])
def test_vec3_is_a_sequence_of_three_floats(read, expected):
    assert read(velkor.vec3_t(1, 2, 3)) == expected


def test_vec3_items_set_and_bounds():
    v = velkor.vec3_t()
    v[2] = 64
    v[-3] = -8
    assert v == (-8, 0, 64) and v.z == 64
    for bad in (3, -4):
        with pytest.raises(IndexError):
            v[bad]


def test_vec3_as_a_numpy_array():
    np = pytest.importorskip("numpy")
    a = np.asarray(velkor.vec3_t(1, 2, 3))
    assert a.dtype == np.float64 and a.tolist() == [1.0, 2.0, 3.0]


@pytest.mark.parametrize("classname, count", [
    ("team_CTF_redflag", 1), ("TEAM_ctf_REDFLAG", 1), ("team_CTF_redspawn", 10), ("worldspawn", 1),
    ("no_such_class", 0), ("team_CTF_red", 0),
])
def test_entities_by_class_name(classname, count):
    m = load(REAL_MAPS / "oacmpctf1.map")
    found = m.Entities.by_classname(classname)
    assert len(found) == count
    assert all(e.Classname.lower() == classname.lower() for e in found)
    positions = [list(m.Entities).index(e) for e in found]
    assert positions == sorted(positions)


def test_counters_are_ints():
    m = velkor.MapFile()
    assert (m.BytesRead, m.LineNumber) == (0, 0)
    m.LoadFile(HALF)
    assert m.BytesRead == HALF.stat().st_size and isinstance(m.LineNumber, int) and m.LineNumber > 100



@pytest.mark.parametrize("action, builtin, number, filename", [
    (lambda p: velkor.MapFile(p / "gone.map"), FileNotFoundError, errno.ENOENT, "gone.map"),
    (lambda p: velkor.MapFile().LoadFile(p), IsADirectoryError, errno.EISDIR, ""),
    (lambda p: velkor.MapFile(HALF).SaveFile(p / "no" / "x.map"), FileNotFoundError, errno.ENOENT, "no/x.map"),
])
def test_system_errors_are_oserrors_with_errno_and_filename(tmp_path, action, builtin, number, filename):
    with pytest.raises(velkor.Error) as e:
        action(tmp_path)
    error = e.value
    assert isinstance(error, velkor.SystemCallError) and isinstance(error, builtin)
    assert error.errno == error.number == number and error.source == "System"
    assert error.filename == str(tmp_path / filename).rstrip("/")
    assert str(error) == f"error {number} (System): {error.strerror}: {error.filename}"
    copy = pickle.loads(pickle.dumps(error))
    assert type(copy) is type(error) and (copy.errno, copy.filename, str(copy)) == (number, error.filename, str(error))


@pytest.mark.parametrize("action, builtin, number", [
    (lambda m: m.Entities.Item(0), IndexError, 9),
    (lambda m: m.Entities.Item(m.Entities.Count + 1), IndexError, 9),
    (lambda m: m.Entities[len(m.Entities)], IndexError, 9),
    (lambda m: m.Entities.Remove(0), IndexError, 9),
    (lambda m: m.GetWorldspawn().Brushes.Item(0), IndexError, 9),
    (lambda m: m.GetWorldspawn().Brushes[-1000], IndexError, 9),
    (lambda m: m.GetWorldspawn().Keys.Item(99), IndexError, 9),
    (lambda m: m.Entities.Item("worldspawn"), KeyError, 5),
    (lambda m: m.Entities["worldspawn"], KeyError, 5),
    (lambda m: m.GetWorldspawn().Brushes.Item("x"), KeyError, 5),
    (lambda m: m.GetWorldspawn().Keys["nothing"], KeyError, 5),
    (lambda m: velkor.geometry.BrushWindings(m.GetWorldspawn().Brushes[0]).Face(99), IndexError, 9),
])
def test_the_same_fault_raises_the_same_error_everywhere(action, builtin, number):
    m = load(HALF)
    with pytest.raises(velkor.Error) as e:
        action(m)
    assert isinstance(e.value, builtin) and e.value.number == number and e.value.source == "Velkor"
    assert type(e.value) is (velkor.ItemIndexError if number == 9 else velkor.KeyNotFoundError)
