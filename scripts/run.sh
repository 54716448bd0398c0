#!/usr/bin/env bash
# Installs what is missing, builds Korvalen and starts it from the repository
# root, where it finds data/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DKORVALEN_TESTS=OFF -DKORVALEN_BENCH=OFF >/dev/null
cmake --build "$root/build" --target korvalen -j"$(nproc)"
cd "$root"
exec "$root/build/korvalen"
