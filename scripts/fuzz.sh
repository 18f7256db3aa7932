#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer into build-fuzz/, then runs each one for
# SECONDS seconds from its seed corpus in tests/fuzz/corpus/<target>/. Prints
# one line per target with its executions, and exits non-zero when any target
# met a crash, a leak, a sanitizer report, a broken property or a time-out.
#
#     scripts/fuzz.sh 20      # the short run after the tests (five targets)
#     scripts/fuzz.sh 600     # a long run
#
# Each target keeps its work in build-fuzz/fuzz/<target>/: the log, the
# inputs it found worth keeping (corpus/, used again by the next run) and the
# input that failed (crash-*, leak-*, timeout-*, oom-*). Once the fault is
# fixed, that input goes into tests/fuzz/corpus/<target>/ as a regression
# input.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

if (($# != 1)) || ! [[ $1 =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 SECONDS (the time each target runs)" >&2
    exit 2
fi
seconds=$1

# libFuzzer and the sanitizer runtimes come with clang's runtime package, which
# Debian only recommends; llvm brings the symbolizer for readable reports.
tintovar_install_packages clang
tintovar_install_packages "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev" llvm

build_dir="$TINTOVAR_SOURCE_DIR/build-fuzz"
cmake -S "$TINTOVAR_SOURCE_DIR" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTINTOVAR_BUILD_FUZZERS=ON -DTINTOVAR_BUILD_TESTS=OFF -DTINTOVAR_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --target tintovar_fuzzers --parallel "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failures=0
for seeds in "$TINTOVAR_SOURCE_DIR"/tests/fuzz/corpus/*/; do
    target=$(basename "$seeds")
    work="$build_dir/fuzz/$target"
    log="$work/log"
    mkdir -p "$work/corpus"
    rm -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*

    # -timeout: one input running longer than this is a hang. The outer
    # timeout stops a run that does not end by itself.
    status=0
    timeout --kill-after=10 $((seconds + 120)) "$build_dir/bin/fuzz_$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/corpus" "$seeds" >"$log" 2>&1 || status=$?

    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if ((status == 0)); then
        printf '%-14s %10s executions  ok\n' "$target" "${executions:-0}"
        continue
    fi
    failures=$((failures + 1))
    if ((status == 124 || status == 137)); then
        reason="did not end within $((seconds + 120)) s"
    else
        reason=$(grep -m 1 -E '^(Property broken:|SUMMARY:|==[0-9]+==ERROR:)' "$log" || echo "exit status $status")
    fi
    printf '%-14s %10s executions  FAILED: %s (see %s)\n' "$target" "${executions:-0}" "$reason" "$log"
done

if ((failures > 0)); then
    echo "$failures fuzz target(s) failed" >&2
    exit 1
fi
