"""Load, transform and save as duvra-cli does, byte for byte; events, abort, errors and threads."""

import threading

import pytest
import velkor
from conftest import HALF, REAL_MAPS, SOURCE, call_cli, load, run_cli

MAPS = [HALF, REAL_MAPS / "oacmpctf1.map", REAL_MAPS / "batka.map", REAL_MAPS / "brushdef" / "fan.map"]


def read_list(path):
    """A substitution list as duvra-cli reads one: // comments, lines with a tab, names in lower case."""
    table = velkor.SubstitutionTable()
    for line in path.read_text(encoding="latin-1").splitlines():
        line = line.split("//", 1)[0].strip()
        if "\t" in line:
            a, b = line.split("\t", 1)
            table.AddRow(a.lower(), b.lower())
    return table


def flip_y_locked(tools, m):
    tools.FlipMap(m, velkor.yAxis, True, (0, 512, 0))


def rotate_z(tools, m):
    tools.RotateMap(m, velkor.zAxis, 90, TextureLock=True, Origin=velkor.vec3_t(64, 0, 0))


def rotate_x_unlocked(tools, m):
    tools.RotateMap(m, velkor.xAxis, -37.5)


def ctf_all(tools, m):
    cp = velkor.ConversionProperties()
    cp.AdjustTeamItems = cp.AdjustSpawnFlags = cp.AdjustRedBlueLighting = True
    cp.Adjust3WAllianceSpawnFlags = cp.AdjustRedBlueMessage = cp.HonorDuvraKeyValue = True
    cp.SwapTextures = cp.SwapModels = True
    cp.Textures = read_list(SOURCE / "examples" / "textures.txt")
    cp.Models = read_list(SOURCE / "examples" / "models.txt")
    tools.CTFConversion(m, cp)


OPERATIONS = {
    "resave": (None, ["resave"]),
    "flip": (flip_y_locked, ["flip", "--axis", "y", "--origin", "0 512 0", "--texture-lock"]),
    "rotate": (rotate_z, ["rotate", "--axis", "z", "--degrees", "90", "--origin", "64 0 0", "--texture-lock"]),
    "rotate-unlocked": (rotate_x_unlocked, ["rotate", "--axis", "x", "--degrees", "-37.5"]),
    "ctf": (ctf_all, ["ctf", "--team-items", "--spawnflags", "--lighting", "--3w-alliance", "--messages",
                      "--honor-duvra-keys", "--swap-textures", SOURCE / "examples" / "textures.txt",
                      "--swap-models", SOURCE / "examples" / "models.txt"]),
}


@pytest.mark.parametrize("name", OPERATIONS)
@pytest.mark.parametrize("source", MAPS, ids=lambda p: p.name)
def test_same_bytes_as_the_command_line(cli, tmp_path, name, source):
    operation, args = OPERATIONS[name]
    run_cli(cli, *args, source, tmp_path / "cli.map")
    m = load(source)
    if operation:
        operation(velkor.MirrorTools(), m)
    m.SaveFile(str(tmp_path / "py.map"))
    assert (tmp_path / "py.map").read_bytes() == (tmp_path / "cli.map").read_bytes()


def test_merge_writes_what_convert_writes(cli, tmp_path):
    mirrored = load(HALF)
    velkor.MirrorTools().FlipMap(mirrored, velkor.xAxis, True)
    mirrored.SaveFile(tmp_path / "mirror.map")
    sources = [HALF, tmp_path / "mirror.map", HALF]
    run_cli(cli, "project", "new", tmp_path / "p.dvr", "--target", tmp_path / "cli.map")
    for source in sources:
        run_cli(cli, "project", "add", tmp_path / "p.dvr", source)
    run_cli(cli, "convert", tmp_path / "p.dvr", "--log", tmp_path / "log.html")

    maps = [load(source) for source in sources]
    steps = []
    options = velkor.MergeOptions()
    options.Progress = lambda percent, entry: steps.append(entry)
    result = velkor.MergeMaps(maps, options)
    result.Map.SaveFile(tmp_path / "py.map")
    assert (tmp_path / "py.map").read_bytes() == (tmp_path / "cli.map").read_bytes()
    assert sorted(set(steps)) == [1, 2, 3] and result.WorldEntry == 1
    assert result.RenamedKeys and all(k.Entry > 1 for k in result.RenamedKeys)
    assert len(result.EntityEntries) == result.Map.Entities.Count
    assert result.Findings.Red.Flags == 3 and result.Findings.Blue.Flags == 0  # a mirror keeps its team
    # The merged map shares the maps' objects.
    assert result.Map.GetWorldspawn() is maps[0].GetWorldspawn()


def test_merge_abort_and_missing_image_sizes(tmp_path):
    options = velkor.MergeOptions()
    options.AbortRequested = lambda: True
    with pytest.raises(velkor.Error) as e:
        velkor.MergeMaps([load(HALF), load(HALF)], options)
    assert e.value.number == -2147220501 and "Aborted action" in e.value.description

    options = velkor.MergeOptions()
    asked = []
    options.TextureSizes = lambda texture: asked.append(texture)  # None: unknown
    with pytest.raises(velkor.MissingTextureSizes) as e:
        velkor.MergeMaps([load(HALF), load(REAL_MAPS / "brushdef" / "fan.map")], options)
    assert e.value.textures and e.value.textures == sorted(set(asked))
    assert isinstance(e.value, velkor.Error)


def test_loading_and_saving_events(tmp_path):
    m = velkor.MapFile()
    m.ProgressInterval = 0  # only the final event
    seen = []
    m.on_loading = lambda percent: seen.append(("load", percent, m.Busy))
    m.on_saving = lambda percent: seen.append(("save", percent))
    m.LoadFile(REAL_MAPS / "oacmpctf1.map")
    m.SaveFile(tmp_path / "out.map")
    assert [(event, percent >= 100) for event, percent, *_ in seen] == [("load", True), ("save", True)]
    assert seen[0][2] is False  # the final event, once the map is idle
    assert m.on_loading is not None
    m.on_loading = None
    assert m.on_loading is None
    with pytest.raises(TypeError):
        m.on_saving = 42


@pytest.mark.parametrize("answer, aborts", [(True, True), (None, False), (False, False), (1, False), ("yes", False)])
def test_only_true_aborts(big_map, answer, aborts):
    m = velkor.MapFile()
    m.ProgressInterval = 1
    m.on_loading = lambda percent: answer
    if aborts:
        with pytest.raises(velkor.Error) as e:
            m.LoadFile(big_map)
        assert str(e.value) == "error -2147220501 (Velkor: ): Aborted action..."
        assert not m.Busy
    else:
        m.LoadFile(big_map)
        assert m.TotalBrushCount == 60000


def test_notifications_carry_text_percent_and_kind_and_can_abort():
    m = load(HALF)
    tools = velkor.MirrorTools()
    notices = []
    tools.on_notification = lambda text, percent, kind: notices.append((text, percent, kind))
    tools.RotateMap(m, velkor.zAxis, 90)
    angles = [n for n in notices if n[2] == velkor.ntChangedEntityAngle]
    assert angles and all(isinstance(n[2], velkor.NotificationType) and 0 <= n[1] <= 100 for n in notices)

    tools.ProgressInterval = 0
    tools.on_notification = lambda text, percent, kind: kind == velkor.ntChangedEntityAngle
    with pytest.raises(velkor.Error) as e:
        tools.RotateMap(m, velkor.zAxis, 90)
    assert e.value.number == -2147220501


def test_callback_exception_ends_the_load_and_comes_out_of_it():
    m = velkor.MapFile()
    m.ProgressInterval = 0

    def failing(percent):
        raise ValueError("no bar to draw")

    m.on_loading = failing
    with pytest.raises(ValueError, match="no bar to draw"):
        m.LoadFile(HALF)  # raised at the final event: the map is loaded, the error still comes out
    assert m.Entities.Count > 0 and not m.Busy


@pytest.mark.parametrize("path, number, source, text", [
    ("missing.map", 2, "System", "error 2 (System): No such file or directory: {path}"),
    (REAL_MAPS / "test_bigbox_converted.map", -2147220498, "Velkor: LoadEntity",
     "error -2147220498 (Velkor: LoadEntity): Entity with duplicate key. Line.nr: 9, Data: \t\t( 512.000 512.000 "
     "0.000 ) ( 512.000 512.000 -8.000 ) ( 512.000 0.000 -8.000 ) gothic_floor/q1metal7_97 0 0 0 0.5 0.5 0 0 0"),
])
def test_errors_read_as_the_command_line_prints_them(tmp_path, cli, path, number, source, text):
    path = tmp_path / path if isinstance(path, str) else path
    with pytest.raises(velkor.Error) as e:
        velkor.MapFile().LoadFile(path)
    assert (e.value.number, e.value.source) == (number, source)
    assert str(e.value) == text.format(path=path)
    result = call_cli(cli, "--classic-only", "info", path)
    assert result.stderr.splitlines()[-1] == str(e.value)


def test_classic_reading_refuses_brush_primitives():
    with pytest.raises(velkor.Error) as e:
        load(REAL_MAPS / "brushdef" / "fan.map", extended=False)
    assert str(e.value) == "error -2147220503 (Velkor: LoadBrushDef): Brush primitives not supported..."
    assert e.value.args == (-2147220503, "Velkor: LoadBrushDef", "Brush primitives not supported...")


def test_busy_map_refuses_its_entities_inside_an_event(big_map):
    m = velkor.MapFile()
    m.ProgressInterval = 1
    seen = []

    def peek(percent):
        try:
            seen.append(m.Entities.Count)
        except velkor.Error as e:
            seen.append(e.number)
        return None

    m.on_loading = peek
    m.LoadFile(big_map)
    assert seen[0] == -2147220502 and seen[-1] == 1  # 1002 while busy; the final event comes once it is idle


def test_threads_load_at_once(big_map, tmp_path):
    """Two threads, each with its own map, are inside their loads at the same moment and both finish right."""
    from conftest import BRUSH

    smaller = tmp_path / "smaller.map"
    smaller.write_bytes(b'{\n"classname" "worldspawn"\n' + BRUSH * 30000 + b"}\n{\n\"classname\" \"light\"\n}\n")
    both_inside = threading.Barrier(2, timeout=60)
    results = {}

    def work(path):
        m = velkor.MapFile()
        m.ProgressInterval = 1
        met = []

        def loading(percent):
            if not met and m.Busy:
                both_inside.wait()  # returns only once the other load is running too
                met.append(percent)

        m.on_loading = loading
        m.LoadFile(path)
        results[path.name] = (m.Entities.Count, m.TotalBrushCount, bool(met))

    threads = [threading.Thread(target=work, args=(path,)) for path in (big_map, smaller)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == {"big.map": (1, 60000, True), "smaller.map": (2, 30000, True)}


def test_gil_is_free_while_a_map_loads(big_map):
    """A load on one thread lets another thread run Python meanwhile."""
    m = velkor.MapFile()
    done = threading.Event()
    ticks = []

    def count():
        while not done.is_set():
            ticks.append(1)

    counter = threading.Thread(target=count)
    counter.start()
    try:
        m.LoadFile(big_map)
    finally:
        done.set()
        counter.join()
    assert m.TotalBrushCount == 60000 and len(ticks) > 1000


def test_events_change_only_while_no_operation_runs(big_map):
    m = velkor.MapFile()
    m.ProgressInterval = 1
    outcomes = []

    def replace(percent):
        try:
            m.on_loading = None  # refused while the load runs; the final event comes once it is idle
            outcomes.append("replaced")
        except ValueError:
            outcomes.append("refused")

    m.on_loading = replace
    m.LoadFile(big_map)
    assert outcomes[0] == "refused" and outcomes[-1] == "replaced" and m.on_loading is None


def test_abort_from_another_thread(big_map):
    m = velkor.MapFile()
    m.ProgressInterval = 1
    started, aborted = threading.Event(), threading.Event()

    def loading(percent):
        started.set()
        aborted.wait(30)  # releases the GIL while the other thread asks for the abort

    def stop():
        started.wait(30)
        m.Abort()
        aborted.set()

    m.on_loading = loading
    stopper = threading.Thread(target=stop)
    stopper.start()
    with pytest.raises(velkor.Error) as e:
        m.LoadFile(big_map)
    stopper.join()
    assert e.value.number == -2147220501 and not m.Busy


def test_interrupt_in_a_callback_aborts(big_map):
    m = velkor.MapFile()
    m.ProgressInterval = 1

    def interrupted(percent):
        raise KeyboardInterrupt

    m.on_loading = interrupted
    with pytest.raises(KeyboardInterrupt):
        m.LoadFile(big_map)
    assert not m.Busy and m.Entities.Count == 0


def test_aborted_save_leaves_the_target_as_it_was(big_map, tmp_path):
    m = load(big_map)
    target = tmp_path / "kept.map"
    target.write_bytes(b"// the user's file\n")
    m.ProgressInterval = 1
    m.on_saving = lambda percent: True
    with pytest.raises(velkor.Error) as e:
        m.SaveFile(target)
    assert e.value.number == -2147220501
    assert target.read_bytes() == b"// the user's file\n" and list(tmp_path.iterdir()) == [target]
