#!/usr/bin/env bash
# Installs every Debian package the build, tests, benchmarks and window checks need.
# Idempotent: when everything is present it prints nothing and exits at once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl1-mesa-dev qt6-translations-l10n libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  fonts-dejavu-core fonts-noto-core fonts-noto-ui-core fonts-liberation2
  xvfb xauth xdotool imagemagick openbox
  time
  # GNU FriBidi: the independent layout the reading-order tests check against
  libfribidi-bin
  clang libclang-rt-14-dev
  parallel
  # real dBASE readers the table tests read converted tables back with
  python3-dbfread gdal-bin
  # the library's packages end to end: pandas through the Python codecs, a real
  # PostgreSQL server and SQLite for converted tables
  python3-pandas postgresql sqlite3
  # the Debian packages, their manual pages and the checks of what they install
  dpkg-dev file help2man man-db desktop-file-utils appstream
)

bash "$(dirname "$0")/apt-install-missing.sh" "${packages[@]}"
