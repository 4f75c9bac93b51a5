# Shared by the packaging tests: a scratch folder removed on exit, and checks that say what is missing.
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
SOURCE="$(cd "$2" && pwd)"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_file() { [ -f "$1" ] || fail "missing file $1"; }
expect_link() { [ -L "$1" ] || fail "missing symbolic link $1"; }
