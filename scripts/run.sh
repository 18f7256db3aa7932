#!/usr/bin/env bash
# Builds Tintovar, lays out the sample scanner installation in sample-root/
# (an existing one is left as it is) and opens the program on it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

build_dir="$TINTOVAR_SOURCE_DIR/build"
root="${TINTOVAR_ROOT:-$TINTOVAR_SOURCE_DIR/sample-root}"

tintovar_build "$build_dir"
# SANE sees only its test device, from the project's own configuration.
export SANE_CONFIG_DIR="$build_dir/bin/sane-config"
"$build_dir/bin/tintovar-sample" "$root"
exec "$build_dir/bin/tintovar" --root "$root" "$@"
