#!/usr/bin/env bash
# Builds the web page into build-web/ and serves it on 127.0.0.1.
#   bash scripts/web.sh           build, then serve on port 8000
#   bash scripts/web.sh 8080      another port
#   bash scripts/web.sh --build   build only
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-web-deps.sh
bash web/build.sh build-web

[ "${1:-}" = "--build" ] && exit 0
port="${1:-8000}"
echo "Zelmora's web page: http://127.0.0.1:$port/  (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
