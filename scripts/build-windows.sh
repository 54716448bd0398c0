#!/usr/bin/env bash
# Installs what is missing and cross-builds the Windows program with mingw-w64
# (C and C++ runtimes linked in, only the system's DLLs needed), leaving in
# build-windows/: korvalen.exe, the 32-bit program users get; korvalen64.exe,
# the same for systems with a 64-bit d3d8.dll (built in build-windows/win64/);
# korvalen-windows.zip with both and data/; and the installer
# korvalen-<version>-setup.exe. KORVALEN_WINDOWS_TESTS=ON also builds the
# Windows test programs (32-bit).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" windows
build="$root/build-windows"

# Configures and builds one architecture: build directory, toolchain, tests ON/OFF.
build_one() {
  cmake -S "$root" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$2.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKORVALEN_TESTS="$3" >"$1.configure.log" 2>&1 ||
    { cat "$1.configure.log"; exit 1; }
  # The build's status itself: with pipefail, "build | grep || true" would hide a failed build.
  local status=0
  cmake --build "$1" -j8 >"$1.build.log" 2>&1 || status=$?
  grep -E 'error|warning|Error' "$1.build.log" || true
  [ "$status" -eq 0 ] || exit 1
}
build_one "$build" mingw-w64-i686 "${KORVALEN_WINDOWS_TESTS:-OFF}"
build_one "$build/win64" mingw-w64-x86_64 OFF
cp "$build/win64/korvalen64.exe" "$build/korvalen64.exe"

# The zip holds both programs and data/ side by side: they run from their own folder.
stage="$build/zip"
rm -rf "$stage" "$build/korvalen-windows.zip"
mkdir -p "$stage"
cp "$build/korvalen.exe" "$build/korvalen64.exe" "$stage/"
cp -r "$root/data" "$stage/data"
(cd "$stage" && cmake -E tar cf ../korvalen-windows.zip --format=zip korvalen.exe korvalen64.exe data)
echo "Built in $build: korvalen.exe, korvalen64.exe, korvalen-windows.zip and" \
  "$(cd "$build" && ls korvalen-*-setup.exe)"
