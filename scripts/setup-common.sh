# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by scripts/run and scripts/test: installs the Debian packages that are missing, then
# configures and builds one of the presets of CMakePresets.json. Sourced, not run.

orvanta_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

orvanta_install() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    # Another install may hold the package database: wait for it (up to ten minutes), not fail.
    local wait=(-o DPkg::Lock::Timeout=600)
    $sudo apt-get "${wait[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# The packages every build needs.
ORVANTA_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libsodium-dev libsqlite3-dev)

# orvanta_build PRESET [cmake options...]: each preset builds in build/PRESET.
orvanta_build() {
    local preset=$1
    shift
    (cd "$orvanta_root" && cmake --preset "$preset" "$@" >/dev/null && cmake --build --preset "$preset")
}
