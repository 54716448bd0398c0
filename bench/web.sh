#!/usr/bin/env bash
# The page against the best a page can do, on this machine: the program's page
# beside the careful hand-written page (bench/careful_page.js), and beside that
# page given what the program asks of any page (asks=1), in headless chromium
# on each WebGL renderer it offers here (bench/web_frame_rate.js),
# then the page's download size as served compressed (gzip -9) against the
# 2 MB target, and the desktop build's frame rate where korvalen_bench is built.
# Usage: bench/web.sh [--blocks N] [--seconds S] [--renderers swiftshader,gl-egl,gl]
#        (run scripts/build-web.sh first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=$root/build-web
blocks=5
seconds=2
renderers=swiftshader,gl-egl,gl
usage() { echo "usage: bench/web.sh [--blocks N] [--seconds S] [--renderers swiftshader,gl-egl,gl]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --blocks) blocks=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --renderers) renderers=$2; shift 2 ;;
    *) usage ;;
  esac
done
[[ $blocks =~ ^[1-9][0-9]*$ && $seconds =~ ^[0-9]*\.?[0-9]+$ && $seconds =~ [1-9] ]] || usage
for renderer in ${renderers//,/ }; do
  [[ $renderer =~ ^(swiftshader|gl-egl|gl)$ ]] || usage
done
[ -f "$web/korvalen.wasm" ] || { echo "no page: run bash scripts/build-web.sh" >&2; exit 1; }

# The browser driver the page's tests use (no browser download).
if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
  (cd "$root/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null)
fi

# ANGLE over desktop OpenGL needs an X display for GLX; the other renderers
# run without one (ANGLE's EGL over llvmpipe needs no display surface).
xvfb_pid=
display=
cleanup() { [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ ",$renderers," == *,gl,* ]]; then
  command -v Xvfb >/dev/null || bash "$root/scripts/setup.sh" test
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  [ -s "$number_file" ] && display=:$(head -n 1 "$number_file")
  rm -f "$number_file"
fi

status=0
for renderer in ${renderers//,/ }; do
  if [ "$renderer" = gl ]; then
    if [ -z "$display" ]; then
      echo "== ANGLE over desktop OpenGL: not measured, Xvfb did not start"
      status=1
      continue
    fi
    DISPLAY=$display node "$root/bench/web_frame_rate.js" "$web" gl "$blocks" "$seconds" || status=1
  else
    env -u DISPLAY node "$root/bench/web_frame_rate.js" "$web" "$renderer" "$blocks" "$seconds" || status=1
  fi
  echo
done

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

echo
echo "== Frame rate, desktop build (korvalen_bench in a window, llvmpipe)"
bench=$root/build/bench/korvalen_bench
if [ -x "$bench" ]; then
  "$bench" --only window --runs 3 --frames 300 | grep -E '^(window on|\| size|\|---|\| 800x600)' || status=1
else
  echo "build/bench/korvalen_bench not built (cmake --build build --target korvalen_bench)"
fi
exit "$status"
