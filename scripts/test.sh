#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests, and runs the
# whole suite headless: a normal build, an ASan+UBSan build and, where clang
# is present, the fuzzers for a bounded time. Tests that need an X display get
# an Xvfb with openbox started here; the end-to-end tests start their own.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" test || exit 1
jobs=$(nproc)

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -DKORVALEN_TESTS=ON "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j"$jobs" 2>&1 | grep -E 'error|warning|Error' ; return "${PIPESTATUS[0]}"
}

# One X display for the tests labelled x11.
display=""
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $wm_pid $xvfb_pid 2>/dev/null' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5
export DISPLAY=$display

status=0
echo "== Format"
bash "$root/scripts/check-format.sh" || status=1

export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== ASan+UBSan build"
configure_and_build "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DKORVALEN_SANITIZE=ON -DKORVALEN_BENCH=OFF || status=1
[ $status -eq 0 ] && { bash "$root/scripts/run-ctest.sh" "$root/build-asan/ctest.log" --test-dir "$root/build-asan" \
  -j"$jobs" -LE 'fuzz|e2e-slow' || status=1; }

if command -v clang++ >/dev/null; then
  echo "== Fuzzers (clang)"
  CC=clang CXX=clang++ configure_and_build "$root/build-fuzz" -DCMAKE_BUILD_TYPE=Debug -DKORVALEN_FUZZ=ON \
    -DKORVALEN_BENCH=OFF || status=1
  bash "$root/scripts/run-ctest.sh" "$root/build-fuzz/ctest.log" --test-dir "$root/build-fuzz" -L fuzz || status=1
fi

echo "== Release build: the whole suite"
configure_and_build "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_TOOLS=ON || status=1
bash "$root/scripts/run-ctest.sh" "$root/build/ctest.log" --test-dir "$root/build" -j"$jobs" -LE fuzz || status=1
bash "$root/scripts/test-windows.sh" || status=1  # the Windows build under Wine

echo "== The web page in headless chromium"
bash "$root/scripts/test-web.sh" 2>&1 | tail -n 60; [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
exit $status
