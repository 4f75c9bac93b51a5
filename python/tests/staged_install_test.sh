#!/usr/bin/env bash
# cmake --install into a scratch prefix, then the system Python imports velkor from the staged site folder
# alone (no build tree, no LD_LIBRARY_PATH) and loads a real map with it.
set -euo pipefail
BUILD="$1" SOURCE="$2" PYTHON="$3" SITE="$4"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
cmake --install "$BUILD" --prefix "$SCRATCH/stage" >/dev/null
cd "$SCRATCH"
env -u LD_LIBRARY_PATH PYTHONPATH="$SCRATCH/stage/$SITE" PYTHONDONTWRITEBYTECODE=1 "$PYTHON" -c "
import pathlib, velkor
assert pathlib.Path(velkor.__file__).is_relative_to('$SCRATCH/stage'), velkor.__file__
for name in ('__init__.pyi', 'py.typed'):
    assert (pathlib.Path(velkor.__file__).parent / name).is_file(), name
m = velkor.MapFile()
m.LoadFile('$SOURCE/tests/data/maps/real/oacmpctf1.map')
assert (m.Entities.Count, m.TotalBrushCount) == (240, 447), (m.Entities.Count, m.TotalBrushCount)
assert m.GetWorldspawn().Classname == 'worldspawn'
print('staged velkor', velkor.__version__, 'loaded', m.Entities.Count, 'entities')
"
