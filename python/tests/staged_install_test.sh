#!/usr/bin/env bash
# cmake --install into scratch prefixes, then the system Python imports velkor from the staged site folder
# alone (no build tree, no LD_LIBRARY_PATH) and loads a real map with it: the full install into the place the
# interpreter searches under the configured prefix, and the Debian package's components into the place the
# system's python3 searches under /usr.
set -euo pipefail
BUILD="$1" SOURCE="$2" PYTHON="$3" SITE="$4" DEB_SITE="$5" PREFIX="$6"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT

# The interpreter searches the configured prefix's folder itself (Debian: /usr/local/lib/python3.X/dist-packages),
# and the package's folder under /usr.
for place in "$PREFIX/$SITE" "/usr/$DEB_SITE"; do
  case "$place" in /usr/local/*|/usr/lib/*) ;; *) continue ;; esac
  "$PYTHON" -c "import sys; assert '$place' in sys.path, ('$place', sys.path)"
done

import_from() {
  local stage="$1" site="$2"
  (cd "$SCRATCH" && env -u LD_LIBRARY_PATH PYTHONPATH="$stage/$site" PYTHONDONTWRITEBYTECODE=1 "$PYTHON" -c "
import pathlib, velkor
assert pathlib.Path(velkor.__file__).is_relative_to('$stage'), velkor.__file__
for name in ('__init__.pyi', 'geometry.pyi', 'py.typed'):
    assert (pathlib.Path(velkor.__file__).parent / name).is_file(), name
m = velkor.MapFile('$SOURCE/tests/data/maps/real/oacmpctf1.map')
assert (m.Entities.Count, m.TotalBrushCount) == (240, 447), (m.Entities.Count, m.TotalBrushCount)
assert m.GetWorldspawn().Classname == 'worldspawn'
print('staged velkor', velkor.__version__, 'in $site loaded', m.Entities.Count, 'entities')
")
}

cmake --install "$BUILD" --prefix "$SCRATCH/stage" >/dev/null
found="$(cd "$SCRATCH/stage" && find . -name '_velkor*.so' | wc -l)"
[ "$found" -eq 1 ] || { echo "a full install holds $found copies of the module" >&2; exit 1; }
import_from "$SCRATCH/stage" "$SITE"

components=(--component library --component python)
[ "$SITE" = "$DEB_SITE" ] || components=(--component library --component python-deb)
for component in "${components[@]}"; do
  [ "$component" = --component ] && continue
  cmake --install "$BUILD" --prefix "$SCRATCH/deb" --component "$component" >/dev/null
done
import_from "$SCRATCH/deb" "$DEB_SITE"
