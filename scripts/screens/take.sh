#!/usr/bin/env bash
# Takes a picture of every screen: take.sh PROGRAM FOLDER runs each script
# here on a fresh device folder holding this folder's calendar, at a fixed
# time, locale and zone, and leaves the PNGs in FOLDER. Two runs of the same
# program give the same pictures, so a refactoring can be compared byte for
# byte (cmp) before and after.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
for script in "$here"/*.txt; do
  home=$(mktemp -d)
  cp -r "$here/calendar" "$home/calendar"
  (cd "$out" && env -u DISPLAY -u WAYLAND_DISPLAY PELLUCAN_HOME="$home" XDG_RUNTIME_DIR="$home" \
    PELLUCAN_CALENDAR="$home/calendar" PELLUCAN_TEST_TIME=2026-12-15T09:30:00 \
    PELLUCAN_HEADLESS=1 LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 TZ=Europe/Berlin \
    PELLUCAN_SCRIPT="$script" timeout 60 "$program") || echo "$(basename "$script"): exit $?"
  rm -rf "$home"
done
