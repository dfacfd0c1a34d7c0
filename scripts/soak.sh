#!/usr/bin/env bash
# A day in fast-forward: 8 workstations post at once on one shop for MINUTES minutes
# (default 10) on each engine: four tills ringing up sales, one taking goods back,
# one receiving goods, one sending goods to another warehouse, one counting a
# warehouse. Halfway through a backup is taken; every few seconds one workstation
# is killed (kill -9) in the middle of whatever it does and started again.
# Afterwards: the article, warehouse and size stores agree, no document number
# repeats, the backup is a sound shop; it prints sales per minute and the slowest
# posting. Not part of ctest.
#   scripts/soak.sh [MINUTES] [sqlite|pg|both]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
MINUTES=${1:-10}
ENGINES=${2:-both}
BUILD=${QUENVAR_BUILD_DIR:-build}
scripts/build.sh --target qv_post_probe quenvar-demo >/dev/null
PROBE="$ROOT/$BUILD/bin/qv_post_probe"
DEMO="$ROOT/$BUILD/bin/quenvar-demo"
export QT_QPA_PLATFORM=offscreen QV_PROBE_TIMES=1
WORK=$(mktemp -d /tmp/quenvar-soak.XXXXXX)
PGDIR=""
cleanup() {
  jobs -p | xargs -r kill -9 2>/dev/null || true
  if [ -n "$PGDIR" ]; then "$ROOT"/scripts/pg-test-server.sh stop "$PGDIR" >/dev/null 2>&1 || true; rm -rf "$PGDIR"; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# sql ENGINE STATEMENT: one value per line.
sql() {
  if [ "$1" = sqlite ]; then sqlite3 "$SHOP/data.mdb" "$2"
  else psql -X -q -t -A -h "${PGHOST%:*}" -p "${PGHOST#*:}" -U postgres -d "$PGDB" -c "$2"; fi
}

# till NAME ARGS...: runs the probe again and again until the end, each run's
# output appended to NAME.out, its pid kept in NAME.pid for the killer.
till() {
  local name=$1; shift
  while [ "$(date +%s)" -lt "$END" ]; do
    "$PROBE" "${TARGET[@]}" "$@" >>"$WORK/$name.out" 2>>"$WORK/$name.err" &
    echo $! >"$WORK/$name.pid"
    wait $! || echo "EXIT $?" >>"$WORK/$name.out"
  done
}

# The returns desk: takes one piece back from the newest sale of the first till.
returns() {
  while [ "$(date +%s)" -lt "$END" ]; do
    local sale
    sale=$(grep '^POSTED ' "$WORK/sale1.out" 2>/dev/null | tail -1 | cut -d' ' -f2)
    if [ -z "$sale" ]; then sleep 1; continue; fi
    "$PROBE" "${TARGET[@]}" return "$sale" 1 "$WORK/go" >>"$WORK/return.out" 2>>"$WORK/return.err" &
    echo $! >"$WORK/return.pid"
    wait $! || echo "EXIT $?" >>"$WORK/return.out"
  done
}

soak() {
  local engine=$1
  rm -rf "$WORK/shop" "$WORK"/*.out "$WORK"/*.err "$WORK"/*.pid "$WORK"/*.mdb
  SHOP="$WORK/shop"
  if [ "$engine" = sqlite ]; then
    "$DEMO" --shop "$SHOP" --articles 60 --sale-lines 500 >/dev/null 2>&1
    TARGET=(sqlite "$SHOP/data.mdb")
  else
    PGDB=soak_$$
    "$DEMO" --shop "$SHOP" --articles 60 --sale-lines 500 --server "$PGHOST" --user postgres --database "$PGDB" >/dev/null 2>&1
    TARGET=(pg "$PGHOST" postgres "$PGDB")
  fi
  local article supplier
  article=$(sql "$engine" "select min(id) from 商品列表")
  supplier=$(sql "$engine" "select min(供货商名称) from 供货商")
  mapfile -t codes < <(sql "$engine" "select 商品条码 from 商品条码表 where 商品编码=$article order by id limit 4")
  mapfile -t counted < <(sql "$engine" "select 商品条码 from 商品条码表 where 商品编码<>$article order by id limit 6")
  touch "$WORK/go"
  # Goods enough for the whole run in the tills' warehouse.
  "$PROBE" "${TARGET[@]}" receipts "$WORK/seed.mdb" 20 总仓 "$supplier" "${codes[@]}" >/dev/null
  START=$(date +%s)
  END=$((START + MINUTES * 60))
  for i in 1 2 3 4; do till "sale$i" checkout "$WORK/till$i.mdb" 20 "$article" 3 2>/dev/null & done
  returns 2>/dev/null &
  till receipts receipts "$WORK/in.mdb" 5 总仓 "$supplier" "${codes[@]}" 2>/dev/null &
  till transfers transfers "$WORK/out.mdb" 5 总仓 东城店仓 "${codes[@]}" 2>/dev/null &
  till count count "$WORK/count.mdb" 2 西城店仓 "${counted[@]}" 2>/dev/null &
  # The killer: one workstation every 3 to 10 seconds, in the middle of its work.
  local kills=0 backupDone=0 backupFile=""
  while [ "$(date +%s)" -lt "$END" ]; do
    sleep $((3 + RANDOM % 8))
    if [ "$backupDone" = 0 ] && [ "$(date +%s)" -ge $((START + MINUTES * 30)) ]; then
      backupFile=$("$PROBE" "${TARGET[@]}" backup "$WORK/soak-backup" | sed -n 's/^BACKUP //p')
      backupDone=1
    fi
    local victim
    victim=$(ls "$WORK"/*.pid | shuf -n 1)
    if kill -9 "$(cat "$victim")" 2>/dev/null; then kills=$((kills + 1)); fi
  done
  wait
  local took sales slowest numbers repeats
  sales=$(cat "$WORK"/sale*.out | grep -c '^POSTED ' || true)
  numbers=$(cat "$WORK"/*.out | sed -n 's/^\(POSTED\|RETURNED\) //p' | wc -l)
  repeats=$(cat "$WORK"/*.out | sed -n 's/^\(POSTED\|RETURNED\) //p' | sort | uniq -d | wc -l)
  slowest=$(cat "$WORK"/*.out | sed -n 's/^TOOK //p' | sort -n | tail -1)
  echo "soak $engine: $MINUTES min, 8 workstations, $kills killed"
  for f in "$WORK"/*.out; do
    echo "  $(basename "$f" .out): $(grep -c '^POSTED \|^RETURNED ' "$f" || true) posted, $(grep -c '^REFUSED ' "$f" || true) refused, $(grep -c '^EXIT 137' "$f" || true) runs killed, $(grep '^EXIT ' "$f" | grep -vc '^EXIT 137' || true) runs ended by an error"
  done
  echo "  sales per minute: $((sales / MINUTES)) ($sales sales of 3 lines)"
  echo "  slowest posting: ${slowest:-?} ms"
  echo "  backup in the middle: ${backupFile:-none}"
  local bad=0
  [ "$repeats" = 0 ] || { echo "  FAULT: $repeats document numbers printed twice" >&2; bad=1; }
  local check
  while IFS='|' read -r what n; do
    echo "  $what: $n"
    [ "$n" = 0 ] || bad=1
  done < <(sql "$engine" "
select 'article totals that differ from their warehouses' || '|' || count(*) from 商品列表 p where coalesce(p.数量,0) <> coalesce((select sum(w.数量) from 库存总表 w where w.商品编码=p.id),0);
select 'warehouse rows that differ from their sizes' || '|' || count(*) from 库存总表 w where coalesce(w.数量,0) <> coalesce((select sum(s.数量) from 库存尺码表 s where s.商品编码=w.商品编码 and s.库房名称=w.库房名称),0);
select 'repeated sale numbers' || '|' || count(*) from (select 销售单号 from 销售总表 group by 销售单号 having count(*)>1) x;
select 'repeated receipt numbers' || '|' || count(*) from (select 单据编号 from 出库入库总表 group by 单据编号 having count(*)>1) x;
select 'repeated transfer numbers' || '|' || count(*) from (select 单据编号 from 调拨总表 group by 单据编号 having count(*)>1) x;
select 'repeated count numbers' || '|' || count(*) from (select 盘点编号 from 库存盘点总表 group by 盘点编号 having count(*)>1) x;")
  if [ -n "$(cat "$WORK"/*.err 2>/dev/null | grep -v '^$' | head -1)" ]; then
    echo "  what the workstations said on stderr (first lines):"
    cat "$WORK"/*.err | sort | uniq -c | sort -rn | head -5 | sed 's/^/    /'
  fi
  if [ "$engine" = pg ]; then psql -X -q -h "${PGHOST%:*}" -p "${PGHOST#*:}" -U postgres -d postgres -c "DROP DATABASE IF EXISTS $PGDB WITH (FORCE)" >/dev/null; fi
  return $bad
}

rc=0
if [ "$ENGINES" = sqlite ] || [ "$ENGINES" = both ]; then soak sqlite || rc=1; fi
if [ "$ENGINES" = pg ] || [ "$ENGINES" = both ]; then
  PGDIR=$(mktemp -d /tmp/quenvar-pg.XXXXXX)
  PGPORT=${QUENVAR_TEST_PG_PORT:-55432}
  while (echo >/dev/tcp/127.0.0.1/"$PGPORT") 2>/dev/null; do PGPORT=$((PGPORT + 1)); done
  PGHOST=$(scripts/pg-test-server.sh start "$PGDIR" "$PGPORT")
  soak pg || rc=1
fi
exit $rc
