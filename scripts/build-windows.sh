#!/usr/bin/env bash
# Installs what is missing and cross-builds the 64-bit Windows program with
# mingw-w64: build-windows/korvalen.exe (C and C++ runtimes linked in, only the
# system's DLLs needed) and build-windows/korvalen-windows.zip with the program
# and data/. KORVALEN_WINDOWS_TESTS=ON also builds the Windows test programs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" windows
build="$root/build-windows"

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKORVALEN_TESTS="${KORVALEN_WINDOWS_TESTS:-OFF}" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j8 2>&1 | grep -E 'error|warning|Error' || true
[ "${PIPESTATUS[0]}" -eq 0 ] || exit 1

# The zip holds korvalen.exe and data/ side by side: the program runs from its own folder.
stage="$build/zip"
rm -rf "$stage" "$build/korvalen-windows.zip"
mkdir -p "$stage"
cp "$build/korvalen.exe" "$stage/"
cp -r "$root/data" "$stage/data"
(cd "$stage" && cmake -E tar cf ../korvalen-windows.zip --format=zip korvalen.exe data)
echo "Built $build/korvalen.exe and $build/korvalen-windows.zip"
