#!/usr/bin/env bash
# Figures of the members' spreadsheet import and export and of the member list on
# 20,000 members, on SQLite and on a throwaway PostgreSQL server.
#
#   bench/members.sh [MEMBERS] [RUNS]        # defaults: 20000, 3
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
MEMBERS=${1:-20000}
RUNS=${2:-3}
BUILD=${QUENVAR_BUILD_DIR:-build}
QUENVAR_BUILD_DIR=$BUILD scripts/build.sh -j2 --target quenvar-demo bench_members buding >&2
WORK=$(mktemp -d /tmp/quenvar-bench-members.XXXXXX)
# The server's folder must be reachable by the postgres user: a folder of its own.
PGDIR=$(mktemp -d /tmp/quenvar-bench-members-pg.XXXXXX)
cleanup() { "$ROOT"/scripts/pg-test-server.sh stop "$PGDIR" || true; rm -rf "$WORK" "$PGDIR"; }
trap cleanup EXIT
# Small shops: the benchmark replaces their members with its own.
"$BUILD"/bin/quenvar-demo --shop "$WORK/sqlite" --articles 20 --sale-lines 0 >&2
"$BUILD"/bin/bench_members --shop "$WORK/sqlite" --members "$MEMBERS" --runs "$RUNS"
echo
if [ "${QUENVAR_BENCH_PG:-yes}" != no ]; then
  PGPORT=56532
  while (echo >/dev/tcp/127.0.0.1/"$PGPORT") 2>/dev/null; do PGPORT=$((PGPORT + 1)); done
  PGSERVER=$(scripts/pg-test-server.sh start "$PGDIR" "$PGPORT")
  "$BUILD"/bin/quenvar-demo --shop "$WORK/pgshop" --articles 20 --sale-lines 0 \
    --server "$PGSERVER" --user postgres --database quenvar_bench_members >&2
  "$BUILD"/bin/bench_members --shop "$WORK/pgshop" --members "$MEMBERS" --runs "$RUNS"
fi
