#!/usr/bin/env bash
# The page against the desktop build on this machine: frame rate in headless
# chromium (bench/web_frame_rate.js) beside korvalen_bench's program figure
# at 800 x 600, and the page's download size, each file and in total, as
# served compressed (gzip -9) against the 2 MB target.
# Usage: bench/web.sh [SECONDS]   (run scripts/build-web.sh and build korvalen_bench first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
web=$root/build-web
[ -f "$web/korvalen.wasm" ] || { echo "no page: run bash scripts/build-web.sh" >&2; exit 1; }

echo "== Download size"
total=0
for f in index.html korvalen.js korvalen.wasm korvalen.data; do
  raw=$(stat -c %s "$web/$f")
  packed=$(gzip -9 -c "$web/$f" | wc -c)
  total=$((total + packed))
  printf '%-14s %9d bytes, %9d gzip -9\n' "$f" "$raw" "$packed"
done
printf 'total compressed: %d bytes (%s MB; target under 2 MB: %s)\n' "$total" \
  "$(awk -v b="$total" 'BEGIN { printf "%.2f", b / 1000000 }')" "$([ "$total" -lt 2000000 ] && echo met || echo missed)"

echo "== Frame rate, headless chromium (SwiftShader WebGL 2)"
node "$root/bench/web_frame_rate.js" "$web" "$seconds"

echo "== Frame rate, desktop build (korvalen_bench, llvmpipe)"
bench=$root/build/bench/korvalen_bench
if [ -x "$bench" ]; then
  "$bench" --frames 300 | grep -E '^(SDL|GL|800x600 +program|800x600 +baseline)' || true
else
  echo "build/bench/korvalen_bench not built (cmake --build build --target korvalen_bench)"
fi
