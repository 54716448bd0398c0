#!/usr/bin/env bash
# The Windows tests, run by scripts/test.sh: cross-builds the programs, the
# installer and the test programs, builds the Linux helpers in
# build-windows-host/, and runs everything labelled wine under Wine in a private
# prefix (64-bit with its 32-bit side, WINEDEBUG=-all) with an Xvfb and openbox
# of its own; the e2e tests start their own displays.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
KORVALEN_WINDOWS_TESTS=ON bash "$root/scripts/build-windows.sh" || exit 1

host="$root/build-windows-host"
extra_corpus=""
[ -d "$root/build-fuzz/tests/fuzz/corpus/image" ] && extra_corpus="$root/build-fuzz/tests/fuzz/corpus/image"
cmake -S "$root" -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_TESTS=ON -DKORVALEN_BENCH=OFF \
  -DKORVALEN_WINE_TESTS=ON -DKORVALEN_WINDOWS_BUILD="$root/build-windows" \
  -DKORVALEN_EXTRA_CORPUS="$extra_corpus" >"$host.configure.log" 2>&1 || { cat "$host.configure.log"; exit 1; }
cmake --build "$host" -j8 --target korvalen_level_sums korvalen_wine_seeds korvalen_wine_e2e korvalen_frame_compare \
  korvalen_linux_frame_probe 2>&1 | grep -E 'error|warning|Error'
[ "${PIPESTATUS[0]}" -eq 0 ] || exit 1

prefix=$(mktemp -d /tmp/korvalen-wine-XXXXXX)
display=""
for n in $(seq 141 149); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display openbox >/dev/null 2>&1 &
wm_pid=$!
# A home of its own: Wine links the prefix's Pictures, Desktop and Documents to
# the home's, and the installer tests save pictures there. No menu entries on
# the host for the shortcuts the installer makes (winemenubuilder).
mkdir -p "$prefix/home"
export WINEPREFIX=$prefix/prefix WINEARCH=win64 WINEDEBUG=-all DISPLAY=$display HOME=$prefix/home \
  WINEDLLOVERRIDES=winemenubuilder.exe=d
cleanup() {
  wineserver -k 2>/dev/null
  kill $wm_pid $xvfb_pid 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT
echo "== Windows build under Wine"
wineboot -i >/dev/null 2>&1
# A crash ends the test program instead of waiting in a dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w
bash "$root/scripts/run-ctest.sh" "$host/ctest.log" --test-dir "$host" -L wine
