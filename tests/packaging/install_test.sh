#!/usr/bin/env bash
# The installed tree: every file where a user expects it, a library consumer built with CMake and with pkg-config
# against a staged install (DESTDIR), and the programs running from a tree moved elsewhere.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

DESTDIR="$SCRATCH/stage" cmake --install "$BUILD" --prefix /usr/local >/dev/null
P="$SCRATCH/stage/usr/local"
expect_file "$P/bin/duvra-cli"
expect_file "$P/bin/duvra"
for f in textures.txt models.txt styles.css duvra.svg; do expect_file "$P/share/duvra/$f"; done
expect_link "$P/lib/libvelkor.so"
[ -n "$(find "$P/lib" -name 'libvelkor.so.*.*.*' -type f)" ] || fail "no versioned libvelkor.so.X.Y.Z"
soname="$(readelf -d "$P/lib/libvelkor.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')"
[[ "$soname" =~ ^libvelkor\.so\.[0-9]+$ ]] || fail "SONAME is '$soname'"
expect_link "$P/lib/$soname"
for h in Version.h io/MapFile.h operations/MirrorTools.h model/Entities.h ctf/ConversionProperties.h \
  merge/MapMerge.h merge/BrushForms.h geometry/BrushGeometry.h; do
  expect_file "$P/include/velkor/$h"
done
# Every installed header stands on its own: none reaches for an internal (detail/) header, which is not installed.
[ -z "$(find "$P/include/velkor" -name detail)" ] || fail "internal headers were installed"
while IFS= read -r h; do
  echo "#include <${h#"$P/include/"}>" | c++ -std=c++20 -fsyntax-only -I"$P/include" -x c++ - \
    || fail "the installed header ${h#"$P/include/"} does not compile on its own"
done < <(find "$P/include/velkor" -name '*.h')
for f in VelkorConfig.cmake VelkorConfigVersion.cmake VelkorTargets.cmake; do
  expect_file "$P/lib/cmake/Velkor/$f"
done
expect_file "$P/lib/pkgconfig/velkor.pc"
expect_file "$P/share/man/man1/duvra-cli.1"
expect_file "$P/share/man/man1/duvra.1"
expect_file "$P/share/applications/org.velkor.Duvra.desktop"
expect_file "$P/share/mime/packages/org.velkor.Duvra.xml"
expect_file "$P/share/metainfo/org.velkor.Duvra.metainfo.xml"
expect_file "$P/share/icons/hicolor/scalable/apps/org.velkor.Duvra.svg"
expect_file "$P/share/doc/duvra/README.md"
expect_file "$P/share/doc/duvra/readme.html"
expect_file "$P/share/doc/duvra/fixes.html"
expect_file "$P/share/doc/duvra/copyright"

# The consumer through the CMake package.
map="$SOURCE/examples/ctf_half.map"
cmake -S "$SOURCE/examples/consumer" -B "$SCRATCH/consumer" -DCMAKE_PREFIX_PATH="$P" \
  -DCMAKE_BUILD_RPATH="$P/lib" >/dev/null || fail "the consumer does not configure against the staged install"
cmake --build "$SCRATCH/consumer" >/dev/null || fail "the consumer does not build against the staged install"
"$SCRATCH/consumer/mirror-map" "$map" "$SCRATCH/cmake.map" | grep -q '^mirrored ' || fail "the consumer did not run"
"$P/bin/duvra-cli" info "$SCRATCH/cmake.map" >/dev/null || fail "the consumer's map does not load"

# merge-maps writes what duvra-cli convert writes for a project listing the same maps with every option off: the
# half, its mirror (whose link names and teams clash with the half's) and the half again.
maps=("$map" "$SCRATCH/cmake.map" "$map")
"$SCRATCH/consumer/merge-maps" "$SCRATCH/merged.map" "${maps[@]}" | grep -q '^merged 3 maps into ' \
  || fail "merge-maps did not run"
"$P/bin/duvra-cli" project new "$SCRATCH/merge.dvr" --target "$SCRATCH/converted.map" >/dev/null
for m in "${maps[@]}"; do "$P/bin/duvra-cli" project add "$SCRATCH/merge.dvr" "$m" >/dev/null; done
"$P/bin/duvra-cli" convert "$SCRATCH/merge.dvr" --log "$SCRATCH/merge-log.html" >/dev/null \
  || fail "duvra-cli convert of the merge project failed"
cmp "$SCRATCH/merged.map" "$SCRATCH/converted.map" || fail "merge-maps and duvra-cli convert wrote different maps"

# The same source through pkg-config.
flags="$(PKG_CONFIG_PATH="$P/lib/pkgconfig" pkg-config --cflags --libs velkor)" || fail "pkg-config knows no velkor"
# shellcheck disable=SC2086
c++ "$SOURCE/examples/consumer/mirror_map.cpp" $flags -Wl,-rpath,"$P/lib" -o "$SCRATCH/pc-mirror-map" \
  || fail "the consumer does not build with pkg-config's flags"
"$SCRATCH/pc-mirror-map" "$map" "$SCRATCH/pc.map" >/dev/null || fail "the pkg-config consumer did not run"
cmp -s "$SCRATCH/cmake.map" "$SCRATCH/pc.map" || fail "the two consumers wrote different maps"

# Relocatable: the whole tree moved elsewhere still runs and still answers pkg-config right.
mv "$SCRATCH/stage/usr/local" "$SCRATCH/moved"
env -u LD_LIBRARY_PATH "$SCRATCH/moved/bin/duvra-cli" --version | grep -q '^duvra-cli ' \
  || fail "duvra-cli does not run from a moved tree"
[ "$(PKG_CONFIG_PATH="$SCRATCH/moved/lib/pkgconfig" pkg-config --variable=includedir velkor)" \
  -ef "$SCRATCH/moved/include" ] || fail "velkor.pc does not follow a moved tree"
echo "install layout, consumers and relocation: ok"
