#!/usr/bin/env bash
# Installs the Debian packages Pellucan builds, runs and tests with; quick
# when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libfreetype-dev libfontconfig-dev libicu-dev libical-dev libsqlite3-dev libpng-dev libglib2.0-dev
  fonts-wine fonts-dejavu-core tzdata
)
if [ "${1:-}" = "--test" ]; then
  packages+=(clang-format clang-tidy khal desktop-file-utils appstream radicale vdirsyncer dbus-daemon xvfb dunst sqlite3
    clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
