#!/usr/bin/env bash
# The desktop entry, the AppStream metadata and the file type pass the standard validators, and the shared MIME
# database accepts the file type and recognises a project by name and by content.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
D="$BUILD/data"
desktop-file-validate "$D/org.velkor.Duvra.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$D/org.velkor.Duvra.metainfo.xml" || fail "AppStream metadata"
grep -q '<project_license>MIT</project_license>' "$D/org.velkor.Duvra.metainfo.xml" || fail "project licence"
xmllint --noout "$D/org.velkor.Duvra.xml" || fail "MIME type XML"

mkdir -p "$SCRATCH/mime/packages"
cp "$D/org.velkor.Duvra.xml" "$SCRATCH/mime/packages/"
update-mime-database "$SCRATCH/mime" >/dev/null 2>&1 || fail "update-mime-database refuses the file type"
expect_file "$SCRATCH/mime/application/x-duvra-project.xml"
grep -q '^application/x-duvra-project:\*\.dvr$' "$SCRATCH/mime/globs" || fail "no *.dvr glob"
grep -q 'x-duvra-project' "$SCRATCH/mime/magic" || fail "no magic rule"
echo "validators: ok"
