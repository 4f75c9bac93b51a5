"""The example scripts under examples/python run and do what they say."""

import os
import subprocess
import sys

import pytest

from conftest import HALF, REAL_MAPS, SOURCE, run_cli

EXAMPLES = SOURCE / "examples" / "python"


def run_example(name, *args):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    return subprocess.run([sys.executable, EXAMPLES / name, *map(str, args)], capture_output=True, text=True, env=env)


def test_mirror_map_writes_what_duvra_cli_flip_writes(cli, tmp_path):
    result = run_example("mirror_map.py", HALF, tmp_path / "py.map", "--axis", "y", "--origin", "0 256 0")
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith(f"mirrored {HALF} on y into ")
    run_cli(cli, "flip", "--axis", "y", "--origin", "0 256 0", "--texture-lock", HALF, tmp_path / "cli.map")
    assert (tmp_path / "py.map").read_bytes() == (tmp_path / "cli.map").read_bytes()


def test_team_items_lists_a_map_pack(tmp_path):
    (tmp_path / "pack").mkdir()
    (tmp_path / "pack" / "a.map").write_bytes((REAL_MAPS / "oacmpctf1.map").read_bytes())
    (tmp_path / "pack" / "broken.map").write_text("not a map\n")
    result = run_example("team_items.py", tmp_path / "pack", HALF)
    assert result.returncode == 1  # the broken map is named on stderr, the others still listed
    assert "broken.map: error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: 1" in result.stderr
    lines = result.stdout.splitlines()
    assert f"{tmp_path / 'pack' / 'a.map'}: 23 red, 21 blue" in lines
    assert f"{tmp_path / 'pack' / 'a.map'}\tblue\tteam_CTF_blueflag\t144 -80 -184" in lines
    assert lines[-1].startswith(f"{HALF}: ") and "\tred\tteam_CTF_redflag\t" in result.stdout


def floors_the_slow_way(path):
    """Each team spawn's floor from the brushes' own windings, one Python object per face."""
    import velkor
    m = velkor.MapFile(path, ExtendedReading=True)
    floors = []
    for entity in m.Entities:
        if entity.Classname not in ("worldspawn", "func_group"):
            continue
        for brush in entity.Brushes:
            if isinstance(brush, (velkor.Brush, velkor.BrushDef)):
                shape = velkor.geometry.FaceWindings(brush.faces)
                floors += [(face.plane, shape.Face(i)) for i, face in enumerate(brush.faces)
                           if face.plane.normal.z > 0.7 and shape.Face(i)]
    lines = []
    for classname in ("team_CTF_redspawn", "team_CTF_bluespawn", "team_CTF_redplayer", "team_CTF_blueplayer"):
        for spawn in m.Entities.by_classname(classname):
            x, y, z = velkor.geometry.ReadOrigin(spawn.Keys["origin"])
            heights = []
            for plane, polygon in floors:
                turns = [(b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)
                         for a, b in zip(polygon, polygon[1:] + polygon[:1])]
                if all(t <= 1e-6 for t in turns) or all(t >= -1e-6 for t in turns):
                    height = (plane.dist - plane.normal.x * x - plane.normal.y * y) / plane.normal.z
                    if height <= z:
                        heights.append(height)
            where = f"floor at {max(heights):g}, {z - max(heights):g} below" if heights else "no floor below"
            lines.append(f"{classname} ({x:g} {y:g} {z:g}): {where}")
    return lines


def test_spawn_floors_from_numpy_arrays_match_the_brush_windings():
    pytest.importorskip("numpy")
    path = REAL_MAPS / "oacmpctf1.map"
    result = run_example("spawn_floors.py", path)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert len(lines) == 10 + 8 + 11 + 11
    assert lines == floors_the_slow_way(path)
