#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, with clang: AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each one for MINUTES minutes (default 1),
# starting from the seeds in fuzz/corpus/<target>. What a run adds to a corpus is
# kept in build-fuzz/corpus/<target>; a crash, hang, leak or sanitizer report stops
# the script with the input saved as build-fuzz/crashes/<target>-*. A single input
# may take 30 s (the machines that run this are shared and the build is slow).
#   scripts/fuzz.sh [MINUTES]        QUENVAR_FUZZ_SECONDS=N: N seconds each instead
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
MINUTES=${1:-1}
SECONDS_EACH=${QUENVAR_FUZZ_SECONDS:-$((MINUTES * 60))}
BUILD=${QUENVAR_FUZZ_BUILD_DIR:-build-fuzz}
CXX_FUZZ=${QUENVAR_FUZZ_CXX:-clang++-14}
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CXX="$CXX_FUZZ" cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 \
  "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/scripts/sanitizer-leaks.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
mkdir -p "$BUILD/crashes"
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  work="$BUILD/corpus/$name"
  mkdir -p "$work"
  log="$BUILD/fuzz_$name.log"
  if ! "$BUILD/fuzz_$name" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$BUILD/crashes/$name-" "$work" "$seeds" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz: fuzz_$name found a fault (input in $BUILD/crashes/)" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "fuzz: fuzz_$name: ${runs:-?} executions in ${SECONDS_EACH} s, corpus $(ls "$work" | wc -l) files (seeds $(ls "$seeds" | wc -l))"
done
