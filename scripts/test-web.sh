#!/usr/bin/env bash
# The web page's tests in headless chromium, against the command line the
# full build made:  bash scripts/test-web.sh [path/to/zelmora-convert]
# Installs what it needs (emscripten, node, chromium; the test driver through
# npm ci from web/package-lock.json), builds build-web/, and closes with
# "web: N passed, M failed".
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${1:-build/bin/zelmora-convert}"
[ -x "$cli" ] || { echo "web tests: $cli is missing: build the command line first" >&2; exit 1; }

bash scripts/install-web-deps.sh
bash web/build.sh build-web
(cd web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
node web/test/web_test.mjs "$cli" build-web build-web-test
