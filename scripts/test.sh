#!/usr/bin/env bash
# Builds Tintovar twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in both builds, offscreen.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

tintovar_build "$TINTOVAR_SOURCE_DIR/build"
ctest --test-dir "$TINTOVAR_SOURCE_DIR/build" --output-on-failure --parallel "$jobs"

tintovar_build "$TINTOVAR_SOURCE_DIR/build-asan" -DTINTOVAR_SANITIZE=ON -DTINTOVAR_BUILD_BENCHMARKS=OFF
ctest --test-dir "$TINTOVAR_SOURCE_DIR/build-asan" --output-on-failure --parallel "$jobs"
