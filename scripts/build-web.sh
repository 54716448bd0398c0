#!/usr/bin/env bash
# Builds Korvalen as a web page: installs what is missing (scripts/setup.sh
# web, and the JavaScript optimiser pinned in scripts/web-tools), configures
# the emscripten build in build-web-cmake/ and writes build-web/ with
# index.html, korvalen.js, korvalen.wasm and korvalen.data.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" web
# emcc's JavaScript tools find Debian's node modules only through NODE_PATH
# when the node on the PATH is not Debian's own.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
# emcc's --closure 1 runs the optimiser its configuration names; Debian's
# emscripten comes without one.
tools=$root/scripts/web-tools
if [ ! -x "$tools/node_modules/.bin/google-closure-compiler" ]; then
  (cd "$tools" && npm ci --no-audit --no-fund >/dev/null)
fi
export EM_CLOSURE_COMPILER=$tools/node_modules/.bin/google-closure-compiler
emcmake cmake -S "$root" -B "$root/build-web-cmake" -DCMAKE_BUILD_TYPE=Release -DKORVALEN_WEB_SMALL=ON \
  >"$root/build-web-cmake.configure.log" 2>&1 ||
  { cat "$root/build-web-cmake.configure.log"; exit 1; }
cmake --build "$root/build-web-cmake" --target korvalen -j8
mkdir -p "$root/build-web"
for f in index.html korvalen.js korvalen.wasm korvalen.data; do
  cp "$root/build-web-cmake/$f" "$root/build-web/$f"
done
echo "Web page written to $root/build-web (serve it with: bash scripts/serve-web.sh)"
