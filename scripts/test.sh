#!/usr/bin/env bash
# Builds Tintovar twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test in both builds, offscreen, and
# then fuzzes the file readers for a short while.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Every test runs once; one that hangs fails when its time is up.
run_tests() {
    local build_dir=$1
    ctest --test-dir "$build_dir" --output-on-failure --timeout 300 --parallel "$jobs"
}

tintovar_build "$TINTOVAR_SOURCE_DIR/build"
run_tests "$TINTOVAR_SOURCE_DIR/build"

tintovar_build "$TINTOVAR_SOURCE_DIR/build-asan" -DTINTOVAR_SANITIZE=ON -DTINTOVAR_BUILD_BENCHMARKS=OFF
run_tests "$TINTOVAR_SOURCE_DIR/build-asan"

# A short run of every fuzz target; scripts/fuzz.sh 600 is the long one.
"$TINTOVAR_SOURCE_DIR/scripts/fuzz.sh" 20
