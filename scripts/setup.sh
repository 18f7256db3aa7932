#!/usr/bin/env bash
# Installs what Tintovar needs to build and test on Debian 12, then configures
# and builds it. Sourced by run.sh and test.sh.
set -euo pipefail

TINTOVAR_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

tintovar_packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    liblcms2-dev
    libpng-dev libtiff-dev qt6-image-formats-plugins
    libsane-dev libsane1 sane-utils
    libgtest-dev libgmock-dev libbenchmark-dev
    libopencv-core-dev libopencv-imgproc-dev
)

tintovar_install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    ((${#missing[@]} == 0)) && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# tintovar_build BUILD_DIR [cmake options...]
tintovar_build() {
    local build_dir=$1
    shift
    cmake -S "$TINTOVAR_SOURCE_DIR" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$build_dir" --parallel "$(nproc)"
}

tintovar_install_packages "${tintovar_packages[@]}"
