"""Threads and callbacks cannot break the library: what an operation works on is closed to other threads (a
velkor.Error 1002, never a crash), what a callback raises comes back out of the call, Ctrl-C stops a load, a
callback that refers to its own map is collected, a failed load changes nothing, a key a map file cannot hold
is refused."""

import _thread
import gc
import signal
import threading
import time
import weakref

import pytest
import velkor
from conftest import BRUSH, HALF, load

BUSY = -2147220502
ABORTED = -2147220501


def numbered_map(path, entities):
    """A world and `entities` linked entities with a brush each: a load of some length with much to read."""
    parts = [b'{\n"classname" "worldspawn"\n' + BRUSH * 50 + b"}\n"]
    for i in range(entities):
        parts.append(b'{\n"classname" "func_door"\n"targetname" "t%d"\n"target" "t%d"\n"origin" "%d 0 0"\n'
                     % (i + 1, i + 2, i) + BRUSH + b"}\n")
    path.write_bytes(b"".join(parts))
    return path


@pytest.fixture(scope="module")
def linked_map(tmp_path_factory):
    return numbered_map(tmp_path_factory.mktemp("threads") / "linked.map", 3000)


def run_beside(work):
    """Runs work on a thread of its own; the returned function joins it and raises what it raised."""
    failure = []

    def body():
        try:
            work()
        except BaseException as e:  # noqa: B036 - handed to the test's thread
            failure.append(e)

    thread = threading.Thread(target=body)
    thread.start()

    def join():
        thread.join(120)
        assert not thread.is_alive()
        if failure:
            raise failure[0]

    return join


def test_reading_while_another_thread_loads_is_refused_never_a_crash(linked_map):
    m = load(linked_map)
    entities, world = m.Entities, m.GetWorldspawn()
    keys, brushes = entities[1].Keys, world.Brushes
    door_keys = entities[1].Keys
    key = door_keys.Item("target")
    reads = [
        lambda: len(entities),
        lambda: [e.Classname for e in entities],
        lambda: entities[1],
        lambda: keys["targetname"],
        lambda: key.Value,
        lambda: setattr(key, "Value", "t2"),
        lambda: brushes[0].faces,
        lambda: len(brushes),
        lambda: m.Entities,
        lambda: m.TotalBrushCount,
        lambda: m.GetWorldspawn(),
        lambda: m.filename,
        lambda: velkor.FreedAtSpawn(world),
        lambda: velkor.geometry.BrushWindings(brushes[0]),
        lambda: velkor.geometry.BoundsOfMap(entities),
        lambda: dict(keys),
    ]
    done = threading.Event()
    outcomes = {"read": 0, "refused": 0}

    def reload():
        try:
            for _ in range(15):
                m.LoadFile(linked_map)
                time.sleep(0.005)  # a moment between loads, when the reads go through
        finally:
            done.set()

    join = run_beside(reload)
    while not done.is_set():
        for read in reads:
            try:
                read()
                outcomes["read"] += 1
            except velkor.Error as e:
                assert e.number == BUSY and "Another process" in e.description
                outcomes["refused"] += 1
    join()
    assert outcomes["refused"] > 0 and outcomes["read"] > 0
    assert m.Entities.Count == 3001 and m.TotalBrushCount == 3050


def test_merge_against_a_reload_from_another_thread(linked_map):
    m, other = load(linked_map), load(HALF)
    expected = velkor.MergeMaps([m.copy(), other.copy()]).Map.Entities.Count
    done = threading.Event()
    merged = refused = 0

    def reload():
        try:
            for _ in range(15):
                try:
                    m.LoadFile(linked_map)
                except velkor.Error as e:  # the merge held it
                    assert e.number == BUSY
        finally:
            done.set()

    join = run_beside(reload)
    while not done.is_set():
        try:
            result = velkor.MergeMaps([m, other])
            assert result.Map.Entities.Count == expected
            merged += 1
        except velkor.Error as e:
            assert e.number == BUSY
            refused += 1
    join()
    assert merged + refused > 0


@pytest.fixture
def held_by_a_rotation(big_map):
    """A map that another thread is rotating: its callback waits inside the rotation until the test ends."""
    m = load(big_map)
    sharing = velkor.MergeMaps([m, velkor.MapFile()]).Map  # shares the world entity with m
    world = m.GetWorldspawn()
    tools = velkor.MirrorTools()
    tools.ProgressInterval = 1
    inside, release = threading.Event(), threading.Event()

    def notified(text, percent, kind):
        inside.set()
        release.wait(60)

    tools.on_notification = notified
    join = run_beside(lambda: tools.RotateMap(m, velkor.zAxis, 90))
    assert inside.wait(60), "the rotation raised no event"
    yield m, sharing, world, tools
    release.set()
    join()


REFUSED_DURING_A_ROTATION = {
    "a second rotation": lambda m, s, w, t: velkor.MirrorTools().RotateMap(m, velkor.zAxis, 90),
    "a flip": lambda m, s, w, t: velkor.MirrorTools().FlipMap(m, velkor.xAxis),
    "a team conversion": lambda m, s, w, t: velkor.MirrorTools().CTFConversion(m, velkor.ConversionProperties()),
    "a save": lambda m, s, w, t: m.SaveFile("/nonexistent/never.map"),
    "a load": lambda m, s, w, t: m.LoadFile(HALF),
    "a merge": lambda m, s, w, t: velkor.MergeMaps([velkor.MapFile(), m]),
    "a copy": lambda m, s, w, t: m.copy(),
    "its face arrays": lambda m, s, w, t: m.FaceArrays(),
    "its text": lambda m, s, w, t: m.dumps(),
    "its bounds": lambda m, s, w, t: velkor.geometry.BoundsOfMap(m.Entities),
    "a brush's polygons": lambda m, s, w, t: velkor.geometry.BrushWindings(w.Brushes[0]),
    "its entities": lambda m, s, w, t: m.Entities,
    "an entity held before": lambda m, s, w, t: w.Keys,
    "a key set": lambda m, s, w, t: setattr(w.Keys.Item(1), "Value", "x"),
    "a map sharing its objects": lambda m, s, w, t: s.Entities,
    "an entity added elsewhere": lambda m, s, w, t: velkor.MapFile().Entities.AddSilent(w),
    "the busy tools on another map": lambda m, s, w, t: t.FlipMap(velkor.MapFile(), velkor.xAxis),
}


@pytest.mark.parametrize("call", REFUSED_DURING_A_ROTATION.values(), ids=REFUSED_DURING_A_ROTATION.keys())
def test_operations_and_objects_of_a_map_being_rotated_are_refused(held_by_a_rotation, call):
    m, sharing, world, tools = held_by_a_rotation
    with pytest.raises(velkor.Error) as e:
        call(m, sharing, world, tools)
    assert e.value.number == BUSY
    assert m.Busy and sharing.Busy
    assert not velkor.MapFile().Busy  # maps that share nothing with it work on


def test_a_map_given_twice_to_a_merge_is_merged_with_a_copy(tmp_path, linked_map):
    m = load(linked_map)
    twice = velkor.MergeMaps([m, m])
    with_copy = velkor.MergeMaps([load(linked_map), load(linked_map).copy()])
    twice.Map.SaveFile(tmp_path / "twice.map")
    with_copy.Map.SaveFile(tmp_path / "copy.map")
    assert (tmp_path / "twice.map").read_bytes() == (tmp_path / "copy.map").read_bytes()
    assert twice.RenamedKeys and all(r.Entry == 2 for r in twice.RenamedKeys)
    # The source keeps its names: the renames went to the copy.
    assert [e.Keys["targetname"] for e in list(m.Entities)[1:4]] == ["t1", "t2", "t3"]
    assert twice.Map.Entities.Count == 2 * m.Entities.Count - 1


def test_copy_is_deep_and_independent(tmp_path):
    m = load(HALF)
    m.ProgressInterval = 7
    c = m.copy()
    assert c is not m and c.filename == m.filename and c.ProgressInterval == 7 and c.on_loading is None
    assert c.Entities.Count == m.Entities.Count and c.TotalBrushCount == m.TotalBrushCount
    assert c.Entities[0] is not m.Entities[0]
    c.Entities[0].Keys["classname"] = "changed"
    c.Entities[0].Brushes.Remove(1)
    assert m.Entities[0].Classname == "worldspawn" and m.TotalBrushCount == c.TotalBrushCount + 1
    import copy

    d = copy.deepcopy(m)
    m.SaveFile(tmp_path / "m.map")
    d.SaveFile(tmp_path / "d.map")
    assert (tmp_path / "m.map").read_bytes() == (tmp_path / "d.map").read_bytes()


class Failure(Exception):
    pass


def raising(error):
    def callback(*args):
        raise error

    return callback


def load_with(callback, tmp_path, big_map):
    m = velkor.MapFile()
    m.ProgressInterval = 1
    m.on_loading = callback
    m.LoadFile(big_map)


def save_with(callback, tmp_path, big_map):
    m = load(HALF)
    m.ProgressInterval = 0  # only the final event: the file is written, the error still comes
    m.on_saving = callback
    m.SaveFile(tmp_path / "out.map")


def rotate_with(callback, tmp_path, big_map):
    tools = velkor.MirrorTools()
    tools.ProgressInterval = 1
    tools.on_notification = callback
    tools.RotateMap(load(big_map), velkor.zAxis, 90)


def merge_with(name):
    def merge(callback, tmp_path, big_map):
        options = velkor.MergeOptions()
        setattr(options, name, callback)
        velkor.MergeMaps([load(HALF), load(HALF)], options)

    return merge


CALLBACKS = {
    "on_loading": load_with,
    "on_saving": save_with,
    "on_notification": rotate_with,
    "Progress": merge_with("Progress"),
    "AbortRequested": merge_with("AbortRequested"),
}
ERRORS = [KeyboardInterrupt, SystemExit, Failure, ValueError]


@pytest.mark.parametrize("error", ERRORS, ids=lambda e: e.__name__)
@pytest.mark.parametrize("where", CALLBACKS)
def test_an_exception_in_a_callback_comes_out_of_the_call(big_map, tmp_path, where, error):
    with pytest.raises(error) as e:
        CALLBACKS[where](raising(error("from the callback")), tmp_path, big_map)
    assert e.value.args == ("from the callback",)


def test_an_exception_in_a_callback_stops_the_load_there(big_map):
    m = velkor.MapFile()
    m.ProgressInterval = 1
    calls = []

    def once(percent):
        calls.append(percent)
        raise Failure

    m.on_loading = once
    with pytest.raises(Failure):
        m.LoadFile(big_map)
    assert len(calls) == 1 and not m.Busy and m.Entities.Count == 0


def test_ctrl_c_stops_a_long_load_without_a_callback(big_map):
    m, before = load(HALF), load(HALF)

    def press_ctrl_c():
        deadline = time.monotonic() + 60
        while not m.Busy and time.monotonic() < deadline:
            time.sleep(0.001)
        _thread.interrupt_main()

    join = run_beside(press_ctrl_c)
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        m.LoadFile(big_map)
    join()
    assert not m.Busy
    assert m.Entities.Count == before.Entities.Count  # stopped before its end: the map as it was
    assert time.monotonic() - started < 60


@pytest.fixture(scope="module")
def huge_map(tmp_path_factory):
    """A world of 240,000 brushes: calls that last long next to the signal check's pace."""
    path = tmp_path_factory.mktemp("huge") / "huge.map"
    path.write_bytes(b'{\n"classname" "worldspawn"\n' + BRUSH * 240000 + b"}\n")
    return path


@pytest.fixture(scope="module")
def huge_loaded(huge_map):
    m = load(huge_map)
    m.ProgressInterval = 0
    return m


def saved_bytes(m, path):
    m.SaveFile(path)
    return path.read_bytes()


def interrupted_load(huge_map, huge_loaded, tmp_path):
    m = load(HALF)
    m.ProgressInterval = 0
    before = saved_bytes(m, tmp_path / "before.map")

    def unchanged():
        # Not stopped for good: the map loads again.
        assert saved_bytes(m, tmp_path / "after.map") == before
        m.LoadFile(HALF)
        assert m.Entities.Count == load(HALF).Entities.Count

    return (lambda: m.LoadFile(huge_map)), unchanged


def interrupted_save(huge_map, huge_loaded, tmp_path):
    target = tmp_path / "kept.map"
    target.write_bytes(b"// the user's file\n")
    brushes = huge_loaded.TotalBrushCount

    def unchanged():
        assert target.read_bytes() == b"// the user's file\n"
        assert sorted(tmp_path.iterdir()) == [target] and huge_loaded.TotalBrushCount == brushes

    return (lambda: huge_loaded.SaveFile(target)), unchanged


def interrupted_face_arrays(huge_map, huge_loaded, tmp_path):
    return huge_loaded.FaceArrays, lambda: None


@pytest.fixture(scope="module")
def many_linked(tmp_path_factory):
    """30,000 linked entities: a merge of two copies renames every link name of the second."""
    return load(numbered_map(tmp_path_factory.mktemp("many") / "many.map", 30000))


def interrupted_merge(many_linked):
    def operation(huge_map, huge_loaded, tmp_path):
        maps = [many_linked.copy(), many_linked.copy()]
        # Stopped, a merge leaves its maps partly merged, as any abort of a merge does.
        return (lambda: velkor.MergeMaps(maps)), lambda: None

    return operation


def raise_failure(signum, frame):
    raise Failure("from the signal handler")


# ProgressInterval 0 raises no progress event that could look for the signal: the check points do.
@pytest.mark.parametrize("operation, handler, raised", [
    (interrupted_load, signal.default_int_handler, KeyboardInterrupt),
    (interrupted_save, signal.default_int_handler, KeyboardInterrupt),
    (interrupted_face_arrays, raise_failure, Failure),
    (interrupted_merge, signal.default_int_handler, KeyboardInterrupt),
], ids=["load", "save", "FaceArrays with a handler of its own", "merge"])
def test_sigint_stops_a_long_call_without_a_callback(request, huge_map, huge_loaded, tmp_path, operation, handler,
                                                     raised):
    if operation is interrupted_merge:
        operation = interrupted_merge(request.getfixturevalue("many_linked"))
    call, unchanged = operation(huge_map, huge_loaded, tmp_path)
    started = time.monotonic()
    call()
    whole = time.monotonic() - started
    for leftover in set(tmp_path.iterdir()) - {tmp_path / "kept.map"}:
        leftover.unlink()
    call, unchanged = operation(huge_map, huge_loaded, tmp_path)

    previous = signal.signal(signal.SIGINT, handler)
    ctrl_c = threading.Timer(whole / 20, signal.pthread_kill, (threading.main_thread().ident, signal.SIGINT))
    try:
        started = time.monotonic()
        ctrl_c.start()
        with pytest.raises(raised):
            call()
        stopped_after = time.monotonic() - started
    finally:
        ctrl_c.join()
        signal.signal(signal.SIGINT, previous)
    assert stopped_after < whole / 2, (stopped_after, whole)
    assert not huge_loaded.Busy
    unchanged()


def map_loading():
    m = velkor.MapFile()
    m.on_loading = lambda percent: m.Busy
    return m, m.on_loading


def map_saving():
    m = velkor.MapFile()
    m.on_saving = lambda percent: m.Busy
    return m, m.on_saving


def tools_notification():
    tools = velkor.MirrorTools()
    tools.on_notification = lambda text, percent, kind: tools.ProgressInterval
    return tools, tools.on_notification


def options_progress():
    options = velkor.MergeOptions()
    options.Progress = lambda percent, entry: options.UnifyBrushForms
    return options, options.Progress


@pytest.mark.parametrize("make", [map_loading, map_saving, tools_notification, options_progress],
                         ids=lambda f: f.__name__)
def test_a_callback_that_refers_to_its_own_object_is_collected(make):
    refs = [weakref.ref(o) for o in make()]
    gc.collect()
    assert [ref() for ref in refs] == [None, None]


def test_a_big_map_with_a_self_referring_callback_is_freed(big_map):
    m = load(big_map)
    m.on_loading = lambda p: m.Busy
    world = weakref.ref(m)
    entities = m.Entities
    del m
    gc.collect()
    assert world() is None
    assert entities.Count == 1  # what Python still holds lives on


@pytest.mark.parametrize("bad", [
    "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 64 ) ( 64 0",
    "{\n\"classname\" \"worldspawn\"\n\"a\" \"1\"\n\"A\" \"2\"\n}\n",
    "{\n\"classname\" \"worldspawn\"\n}\nstray text\n",
], ids=["cut", "duplicate key", "not a map"])
def test_a_failed_load_leaves_the_map_as_it_was(tmp_path, bad):
    m = load(HALF)
    entities, world = m.Entities, m.GetWorldspawn()
    count, brushes = entities.Count, m.TotalBrushCount
    (tmp_path / "bad.map").write_bytes(bad.encode())
    with pytest.raises(velkor.Error):
        m.LoadFile(tmp_path / "bad.map")
    assert m.Entities is entities and entities.Count == count and m.TotalBrushCount == brushes
    assert entities[0] is world
    m.SaveFile(tmp_path / "saved.map")
    assert load(tmp_path / "saved.map").TotalBrushCount == brushes


@pytest.mark.parametrize("text", ['say "hi"', "a\0b", "two\nlines", "two\rlines"],
                         ids=["quote", "NUL", "LF", "CR"])
def test_a_key_a_map_file_cannot_hold_is_refused(text):
    keys = velkor.MapFile().Entities.Add().Keys
    key = keys.Add("message", "fine")
    setters = [
        lambda: setattr(key, "Value", text),
        lambda: setattr(key, "Name", text),
        lambda: keys.Add(text, "x"),
        lambda: keys.Add("other", text),
        lambda: setattr(key, "Value", text.encode()),
    ]
    for set_ in setters:
        with pytest.raises(velkor.Error) as e:
            set_()
        assert e.value.number == -2147220491
        assert "A key holds no double quote, NUL or line break." in e.value.description
    assert (key.Name, key.Value, keys.Count) == ("message", "fine", 1)
