#!/usr/bin/env bash
# The browser tests: builds the page (scripts/build-web.sh), the Linux
# reference frames (tests/web/reference_frame.cpp, in build/), installs the
# test driver (puppeteer-core, from tests/web/package-lock.json, no browser
# download) and runs tests/web/*.test.js in headless chromium.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build-web.sh" >"$root/build-web.log" 2>&1 || { tail -n 40 "$root/build-web.log"; exit 1; }

if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
cmake --build "$root/build" --target web_reference_frame -j8 >/dev/null || exit 1
# One Linux frame per fog equation: fog-1.ppm, fog-2.ppm, fog-3.ppm.
references=$(mktemp -d) || exit 1
trap 'rm -rf "$references"' EXIT
for equation in 1 2 3; do
  SDL_VIDEODRIVER=offscreen "$root/build/tests/web_reference_frame" "$root" "$references/fog-$equation.ppm" "$equation" ||
    { echo "the Linux reference frame for fog equation $equation could not be made" >&2; exit 1; }
done

cd "$root/tests/web" || exit 1
if [ ! -d node_modules/puppeteer-core ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null || exit 1
fi
KORVALEN_WEB_ROOT="$root/build-web" KORVALEN_REFERENCE_FRAMES="$references" \
  node --test ./*.test.js
