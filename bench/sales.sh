#!/usr/bin/env bash
# Figures of the sales query, the sales summary and the export of every sale line
# on the large demo shop (20,000 articles, 1,000,000 sale lines), on SQLite and on
# a throwaway PostgreSQL server.
#
#   bench/sales.sh [SHOP_FOLDER] [RUNS]        # defaults: /tmp/quenvar-bench-shop, 3
#
# The SQLite shop is the one bench/run.sh keeps (generated here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SHOP=${1:-/tmp/quenvar-bench-shop}
RUNS=${2:-3}
BUILD=${QUENVAR_BUILD_DIR:-build}
QUENVAR_BUILD_DIR=$BUILD scripts/build.sh -j2 --target quenvar-demo bench_sales bench_export_bare buding >&2
echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg)"
DEMO=(--articles 20000 --sale-lines 1000000 --seed 1)
[ -f "$SHOP/data.mdb" ] || "$BUILD"/bin/quenvar-demo --shop "$SHOP" "${DEMO[@]}" >&2
"$BUILD"/bin/bench_sales --shop "$SHOP" --runs "$RUNS"
echo
if [ "${QUENVAR_BENCH_PG:-yes}" != no ]; then
  PGDIR=$(mktemp -d /tmp/quenvar-bench-sales-pg.XXXXXX)
  WORK=$(mktemp -d /tmp/quenvar-bench-sales.XXXXXX)
  cleanup() { "$ROOT"/scripts/pg-test-server.sh stop "$PGDIR" || true; rm -rf "$WORK" "$PGDIR"; }
  trap cleanup EXIT
  PGPORT=56632
  while (echo >/dev/tcp/127.0.0.1/"$PGPORT") 2>/dev/null; do PGPORT=$((PGPORT + 1)); done
  # Server and client on one CPU, as in bench/run.sh.
  PGSERVER=$(taskset -c 0 scripts/pg-test-server.sh start "$PGDIR" "$PGPORT")
  "$BUILD"/bin/quenvar-demo --shop "$WORK/pgshop" "${DEMO[@]}" --server "$PGSERVER" --user postgres --database quenvar_bench_sales >&2
  taskset -c 0 "$BUILD"/bin/bench_sales --shop "$WORK/pgshop" --runs "$RUNS"
fi
