# Shared by the scripts: installs what a fresh Debian machine lacks, and configures/builds a tree.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
  fi
}

build_packages() {
  need_packages cmake ninja-build g++ libgtest-dev libbenchmark-dev libcli11-dev qt6-base-dev libqt6svg6 fonts-dejavu-core \
    pybind11-dev python3-pytest python3-dev python3-numpy python3-mypy
}

# A comma-decimal locale for the locale-independence tests.
ensure_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  [ "$(id -u)" -eq 0 ] || return 0
  need_packages locales
  sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null 2>&1 || true
}

# configure_build DIR [cmake args...]: configures a new tree with Ninja; an existing one takes the given settings
# again (a tree configured by hand keeps no stale option such as warnings-as-errors off).
configure_build() {
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >&2
  else
    cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
  fi
}

# What the packaging tests need: the validators, the MIME database, dpkg's tools and pkg-config.
packaging_packages() {
  need_packages desktop-file-utils appstream libxml2-utils shared-mime-info dpkg-dev pkg-config file
}
