#!/usr/bin/env bash
# Builds Tintovar twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in both builds, offscreen.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# SANE's test backend ends its reader thread by cancelling it, and now and
# then that thread hangs on its way out inside the C library. A SANE test
# that hangs for that reason is stopped and run again, up to three times; all
# other tests run once.
run_tests() {
    local build_dir=$1
    ctest --test-dir "$build_dir" --output-on-failure --timeout 300 --parallel "$jobs" -E '^Sane'
    ctest --test-dir "$build_dir" --output-on-failure --timeout 60 --repeat until-pass:3 -R '^Sane'
}

tintovar_build "$TINTOVAR_SOURCE_DIR/build"
run_tests "$TINTOVAR_SOURCE_DIR/build"

tintovar_build "$TINTOVAR_SOURCE_DIR/build-asan" -DTINTOVAR_SANITIZE=ON -DTINTOVAR_BUILD_BENCHMARKS=OFF
run_tests "$TINTOVAR_SOURCE_DIR/build-asan"
