#!/usr/bin/env bash
# The Debian package: its control data (name, version, computed dependencies) and its contents, unpacked into a
# scratch folder where the programs run.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(cd "$SCRATCH" && cpack --config "$BUILD/CPackConfig.cmake" -B "$SCRATCH/out" >/dev/null) || fail "cpack"
deb="$(find "$SCRATCH/out" -maxdepth 1 -name 'duvra_*.deb')"
[ -f "$deb" ] || fail "no duvra_*.deb"
[ "$(dpkg-deb -f "$deb" Package)" = duvra ] || fail "package name"
version="$(sed -n 's/^set(DUVRA_VERSION "\([^"]*\)".*/\1/p' "$SOURCE/CMakeLists.txt")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6svg6 qt6-qpa-plugins; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[[ "$depends" != *velkor* ]] || fail "the package depends on its own library: $depends"

dpkg-deb -x "$deb" "$SCRATCH/root"
R="$SCRATCH/root/usr"
expect_file "$R/bin/duvra-cli"
expect_file "$R/bin/duvra"
! env -u LD_LIBRARY_PATH ldd "$R/bin/duvra" | grep -q "not found" || fail "duvra misses a library when unpacked"
[ -n "$(find "$R/lib" -name 'libvelkor.so.*' -type f)" ] || fail "no libvelkor in the package"
expect_file "$R/include/velkor/io/MapFile.h"
expect_file "$R/lib/cmake/Velkor/VelkorConfig.cmake"
expect_file "$R/lib/pkgconfig/velkor.pc"
expect_file "$R/share/man/man1/duvra-cli.1"
expect_file "$R/share/applications/org.velkor.Duvra.desktop"
expect_file "$R/share/mime/packages/org.velkor.Duvra.xml"
# The package is MIT throughout: the third-party maps the tests read, under their own licences, stay out of it.
grep -q '^License: MIT$' "$R/share/doc/duvra/copyright" || fail "the copyright file does not say MIT"
maps="$(find "$SCRATCH/root" -name '*.map')"
[ -z "$maps" ] || fail "the package holds maps: $maps"
env -u LD_LIBRARY_PATH "$R/bin/duvra-cli" --version | grep -q "^duvra-cli $version " \
  || fail "duvra-cli does not run from the unpacked package"
"$R/bin/duvra-cli" info "$SOURCE/examples/ctf_half.map" >/dev/null || fail "duvra-cli info from the package"
# The Python module, where the build made one: in the system's site folder, loading a map from the unpacked tree.
if [ -d "$BUILD/python/velkor" ]; then
  site="$R/lib/python3/dist-packages/velkor"
  expect_file "$site/__init__.py"
  expect_file "$site/__init__.pyi"
  expect_file "$site/py.typed"
  [ -n "$(find "$site" -name '_velkor*.so' -type f)" ] || fail "no compiled module _velkor in the package"
  [[ "$(dpkg-deb -f "$deb" Recommends)" == *python3* ]] || fail "the package does not recommend python3"
  (cd "$SCRATCH" && env -u LD_LIBRARY_PATH PYTHONPATH="$R/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -c "import velkor; m = velkor.MapFile(); m.LoadFile('$SOURCE/examples/ctf_half.map'); \
assert m.Entities.Count > 0") || fail "the Python module does not load a map from the package"
fi
echo "package $(basename "$deb"): ok; Depends: $depends"
