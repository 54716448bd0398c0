#!/usr/bin/env bash
# Serves build-web/ (made by scripts/build-web.sh) on localhost and prints the
# address to open. Usage: scripts/serve-web.sh [port]   (default 8080)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8080}
[ -f "$root/build-web/index.html" ] || { echo "No page yet: run bash scripts/build-web.sh first" >&2; exit 1; }
echo "Korvalen: http://localhost:$port/index.html   (Ctrl+C stops the server)"
cd "$root/build-web"
exec python3 -m http.server "$port" --bind 127.0.0.1
