#!/usr/bin/env bash
# The Debian packages (duvra, the library libvelkorN, python3-velkor): their control data (name, version,
# computed dependencies) and their contents, unpacked into a scratch folder where the programs run, and the
# library and the module alone into another, where a script runs without the programs and Qt.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(cd "$SCRATCH" && cpack --config "$BUILD/CPackConfig.cmake" -B "$SCRATCH/out" >/dev/null) || fail "cpack"
deb="$(find "$SCRATCH/out" -maxdepth 1 -name 'duvra_*.deb')"
[ -f "$deb" ] || fail "no duvra_*.deb"
soversion="$(sed -n 's/^project(Velkor VERSION \([0-9]*\)\..*/\1/p' "$SOURCE/CMakeLists.txt")"
libdeb="$(find "$SCRATCH/out" -maxdepth 1 -name "libvelkor${soversion}_*.deb")"
[ -f "$libdeb" ] || fail "no libvelkor${soversion}_*.deb"
[ "$(dpkg-deb -f "$deb" Package)" = duvra ] || fail "package name"
version="$(sed -n 's/^set(DUVRA_VERSION "\([^"]*\)".*/\1/p' "$SOURCE/CMakeLists.txt")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6svg6 qt6-qpa-plugins; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[[ "$depends" == *"libvelkor${soversion} (= $version)"* ]] || fail "Depends lacks the library's package: $depends"
libdepends="$(dpkg-deb -f "$libdeb" Depends)"
[[ "$libdepends" == *libstdc++6* && "$libdepends" != *qt6* ]] || fail "the library's Depends: $libdepends"

dpkg-deb -x "$deb" "$SCRATCH/root"
dpkg-deb -x "$libdeb" "$SCRATCH/root"
[ -z "$(dpkg-deb -c "$deb" | grep '^-' | grep 'libvelkor\.so\.')" ] || fail "duvra holds the library's file itself"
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
# The Python module, where the build made one: its own package, in the system's site folder, loading a map from
# the unpacked library and module alone.
if [ -d "$BUILD/python/velkor" ]; then
  pydeb="$(find "$SCRATCH/out" -maxdepth 1 -name 'python3-velkor_*.deb')"
  [ -f "$pydeb" ] || fail "no python3-velkor_*.deb"
  [ -z "$(dpkg-deb -c "$deb" | grep '_velkor')" ] || fail "duvra holds the Python module"
  pydepends="$(dpkg-deb -f "$pydeb" Depends)"
  minor="$(/usr/bin/python3 -c 'import sys; print(sys.version_info[1])')"
  for dep in "libvelkor${soversion} (= $version)" "python3 (>= 3.$minor)" "python3 (<< 3.$((minor + 1)))" libc6; do
    [[ "$pydepends" == *"$dep"* ]] || fail "python3-velkor's Depends lacks $dep: $pydepends"
  done
  [[ "$pydepends" != *qt6* && "$pydepends" != *duvra* ]] || fail "python3-velkor needs the programs: $pydepends"
  [[ "$(dpkg-deb -f "$pydeb" Recommends)" == *python3-numpy* ]] || fail "python3-velkor does not recommend numpy"
  dpkg-deb -x "$libdeb" "$SCRATCH/scripter"
  dpkg-deb -x "$pydeb" "$SCRATCH/scripter"
  site="$SCRATCH/scripter/usr/lib/python3/dist-packages/velkor"
  expect_file "$site/__init__.py"
  expect_file "$site/__init__.pyi"
  expect_file "$site/geometry.pyi"
  expect_file "$site/py.typed"
  expect_file "$SCRATCH/scripter/usr/share/doc/python3-velkor/copyright"
  [ -n "$(find "$site" -name '_velkor*.so' -type f)" ] || fail "no compiled module _velkor in the package"
  [ ! -e "$SCRATCH/scripter/usr/bin" ] || fail "the library or the module brings programs"
  (cd "$SCRATCH" && env -u LD_LIBRARY_PATH PYTHONPATH="$SCRATCH/scripter/usr/lib/python3/dist-packages" \
    PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "import velkor; m = velkor.MapFile('$SOURCE/examples/ctf_half.map'); \
assert m.Entities.Count > 0") || fail "the Python module does not load a map from the library's and its package"
fi
echo "package $(basename "$deb"): ok; Depends: $depends"
