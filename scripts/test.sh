#!/usr/bin/env bash
# Builds and runs every test: on SQLite, and on a PostgreSQL server this script
# starts for the run and stops afterwards.
#   scripts/test.sh [--sanitize] [ctest arguments]
# --sanitize builds into build-asan/ with AddressSanitizer and
# UndefinedBehaviorSanitizer (at -O1, without the benchmarks) and runs the same
# tests there; any report fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SANITIZE=0
if [ "${1:-}" = "--sanitize" ]; then SANITIZE=1; shift; fi
if [ "$SANITIZE" = 1 ]; then
  export QUENVAR_BUILD_DIR=${QUENVAR_SANITIZE_BUILD_DIR:-build-asan}
  LAUNCHER=()
  if command -v ccache >/dev/null 2>&1; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S . -B "$QUENVAR_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DQV_BUILD_BENCH=OFF >/dev/null
  cmake --build "$QUENVAR_BUILD_DIR"
  # Leaks are reported except the ones inside Qt's and fontconfig's own caches.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/scripts/sanitizer-leaks.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  scripts/build.sh
fi
PGDIR=$(mktemp -d /tmp/quenvar-pg.XXXXXX)
# The first free port from 55432 up, so parallel runs do not meet.
PGPORT=${QUENVAR_TEST_PG_PORT:-55432}
while (echo >/dev/tcp/127.0.0.1/"$PGPORT") 2>/dev/null; do PGPORT=$((PGPORT + 1)); done
trap '"$ROOT"/scripts/pg-test-server.sh stop "$PGDIR"; rm -rf "$PGDIR"' EXIT
QUENVAR_TEST_PG=$(scripts/pg-test-server.sh start "$PGDIR" "$PGPORT")
export QUENVAR_TEST_PG
export QUENVAR_TEST_PG_USER=postgres
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/quenvar-xdg.XXXXXX)}
cd "${QUENVAR_BUILD_DIR:-build}"
ctest --output-on-failure -j 2 "$@"
