#!/usr/bin/env bash
# Starts Zelmora on a file under Xvfb + openbox inside a D-Bus session with
# the accessibility bus, and reads it as a screen reader does (read_window.py).
#   bash tests/atspi/check_screen_reader.sh [build/bin/zelmora] [display number]
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(realpath "${1:-build/bin/zelmora}")
display=":${2:-31}"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
printf 'first line\r\nsecond line\r\n' >"$work/letter.txt"
Xvfb "$display" -screen 0 1366x768x24 >/dev/null 2>&1 &
sleep 1
export DISPLAY=$display
openbox >/dev/null 2>&1 &
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  sleep 1
  "$0" "$1" >/dev/null 2>&1 &
  sleep 3
  /usr/bin/python3 "$2" letter.txt "first line" "first line"
  status=$?
  kill %2 2>/dev/null
  exit $status
' "$bin" "$work/letter.txt" "$PWD/tests/atspi/read_window.py"
