#!/usr/bin/env bash
# Installs the Debian packages listed in setup/debian-packages.txt when any is missing,
# then configures the build tree. Sourced by run-tests and run-demo.
set -euo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$REPO/build}"

install_packages() {
  local wanted missing=() p
  wanted=$(grep -v -E '^\s*(#|$)' "$REPO/setup/debian-packages.txt")
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup: installing ${missing[*]}"
  local SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

configure_build() {
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$REPO"
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  fi
  cmake -S "$REPO" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" >/dev/null
}

# The machine-wide runtime folder /run/veran (group "veran", mode 2770), as the tmpfiles.d entry
# installed with the service makes it: made here on a development machine, owned by the account
# that runs the set-up so that it can use the folder before its next login puts it in the group.
make_runtime_folder() {
  local SUDO="" who
  if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || return 0
    SUDO="sudo -n"
  fi
  who="${SUDO_USER:-$(id -un)}"
  getent group veran >/dev/null || $SUDO groupadd --system veran
  [ -d /run/veran ] || $SUDO install -d -m 2770 -o "$who" -g veran /run/veran
  if [ "$who" != root ] && ! id -nG "$who" | tr ' ' '\n' | grep -qx veran; then
    $SUDO usermod -a -G veran "$who" && echo "setup: $who joins group veran at the next login"
  fi
}

# The folder the programs take for their locks and sockets (VERAN_RUNTIME_DIR, /run/veran, or the
# account's own runtime folder); tools such as isql-fb share the engine's lock folder in it.
veran_runtime_folder() {
  if [ -n "${VERAN_RUNTIME_DIR:-}" ]; then echo "$VERAN_RUNTIME_DIR"
  elif [ -d /run/veran ]; then echo /run/veran
  elif [ -n "${XDG_RUNTIME_DIR:-}" ]; then echo "$XDG_RUNTIME_DIR"
  else echo "/tmp/veran-$(id -u)"; fi
}

build_all() {
  cmake --build "$BUILD_DIR" --parallel "${BUILD_JOBS:-$(nproc)}" "$@"
}

install_packages
make_runtime_folder
configure_build
bash "$REPO/setup/make-installation-ini.sh" "$BUILD_DIR/bin"
