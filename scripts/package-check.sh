#!/usr/bin/env bash
# Installed, it works: builds the Debian package, installs it with apt-get, starts
# /usr/bin/quenvar on a new shop under Xvfb to its login window (the picture is kept
# in build/package-check/login.png), makes a demo shop with /usr/bin/quenvar-demo,
# then purges the package and checks that none of its files is left. Needs root
# (CI runs it after the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QUENVAR_BUILD_DIR:-build}
if [ "$(id -u)" != 0 ]; then echo "package-check: needs root (it installs the package)" >&2; exit 1; fi
OUT="$BUILD_DIR/package-check"
rm -rf "$OUT"
mkdir -p "$OUT"
WORK=$(mktemp -d /tmp/quenvar-package-check.XXXXXX)
# A check that fails half-way leaves no package installed behind it.
cleanup() {
  if dpkg -s quenvar >/dev/null 2>&1; then apt-get purge -y -qq quenvar >/dev/null 2>&1 || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

DEB=$(scripts/package.sh | tail -1)
echo "package-check: $(basename "$DEB"), $(du -k "$DEB" | cut -f1) KiB"
dpkg-deb -f "$DEB" Depends | sed 's/^/package-check: Depends: /'
if dpkg -s quenvar >/dev/null 2>&1; then apt-get purge -y -qq quenvar >/dev/null; fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$DEB" >/dev/null
dpkg -L quenvar > "$OUT/files"
for f in /usr/bin/quenvar /usr/bin/datashezhi /usr/bin/quenvar-demo /usr/share/quenvar/buding.mdb \
         /usr/share/applications/quenvar.desktop /usr/share/icons/hicolor/48x48/apps/quenvar.png; do
  [ -e "$f" ] || { echo "package-check: $f was not installed" >&2; exit 1; }
done

# The program on a new shop folder, as a user starts it from the menu: up to the
# login window, with nothing before it (a program that missed its read-only files
# would first say so in a message box). Then the screen is taken until it shows
# more than a blank background.
mkdir -p "$WORK/shop"
cat > "$WORK/login.sh" <<'INNER'
#!/usr/bin/env bash
set -u
shop=$1 shot=$2
/usr/bin/quenvar --shop "$shop" >"$shop.log" 2>&1 &
pid=$!
for _ in $(seq 1 60); do
  sleep 1
  if ! kill -0 "$pid" 2>/dev/null; then echo "quenvar ended before its login window:"; cat "$shop.log"; exit 1; fi
  windows=$(LC_ALL=C.UTF-8 xwininfo -root -children 2>/dev/null | grep -o '"[^"]*"' || true)
  if grep -q '^"Quenvar店铺收银管理系统"' <<<"$windows"; then
    echo "a message came before the login window:"; import -window root "$shot"; kill "$pid"; exit 1
  fi
  grep -q '^"登录' <<<"$windows" || continue
  import -window root "$shot" 2>/dev/null || continue
  colours=$(identify -format '%k' "$shot" 2>/dev/null || echo 0)
  if [ "$colours" -gt 64 ]; then
    sleep 2   # let the window finish painting
    import -window root "$shot"
    kill "$pid"; wait "$pid" 2>/dev/null
    exit 0
  fi
done
echo "no login window in 60 seconds"; import -window root "$shot" 2>/dev/null; kill "$pid"; exit 1
INNER
chmod +x "$WORK/login.sh"
xvfb-run -a -s "-screen 0 1366x768x24" "$WORK/login.sh" "$WORK/shop" "$OUT/login.png"
[ -f "$WORK/shop/data.mdb" ] || { echo "package-check: the new shop has no data.mdb" >&2; exit 1; }
echo "package-check: login window shown ($(identify -format '%wx%h, %k colours' "$OUT/login.png")), picture in $OUT/login.png"

# The demo generator from /usr/bin on an empty folder.
/usr/bin/quenvar-demo --shop "$WORK/demo" --articles 20 --sale-lines 200 > "$OUT/demo.log" 2>&1 \
  || { cat "$OUT/demo.log" >&2; exit 1; }
[ -s "$WORK/demo/data.mdb" ] || { echo "package-check: quenvar-demo made no shop" >&2; exit 1; }
echo "package-check: quenvar-demo made a shop"

# Removed again, nothing of it is left (folders shared with other packages stay).
apt-get purge -y -qq quenvar >/dev/null
left=0
while read -r f; do
  if [ -e "$f" ] && [ ! -d "$f" ]; then echo "package-check: left behind: $f" >&2; left=1; fi
done < "$OUT/files"
[ ! -e /usr/share/quenvar ] || { echo "package-check: /usr/share/quenvar is left" >&2; left=1; }
[ "$left" = 0 ]
echo "package-check: purged, no file left"
