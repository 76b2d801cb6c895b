#!/bin/sh
# Whole-process start-up of Pellucan on the benchmarks' calendar: the time
# from launch to the complete first month picture (headless, exiting once
# idle) and the peak resident memory, on calendars of 10 000 and 100 000
# events (or the sizes given), in both shapes of the generated calendar
# (mostly one-off events, many short series; SHAPES=one-offs picks one),
# with the schedule indicator, the month view icons and the year view's
# colouring on.
#   cold: the device folder holds only the calendar and the registry (no
#         identifiers, no index), as on the first start of a device;
#   warm: the same device folder again, as the cold start left it.
# The files stay in the page cache in both cases (dropping it needs root).
# Each figure is the median of three runs.
# Usage: bench/measure_start.sh [BUILD_DIR] [EVENTS...]   (BUILD_DIR: build-rel)
set -eu
build=${1:-build-rel}
[ $# -gt 0 ] && shift
sizes=${*:-10000 100000}
shapes=${SHAPES:-one-offs short-series}
for tool in "$build/pellucan" "$build/bench/generate_calendar"; do
    [ -x "$tool" ] || { echo "missing $tool (cmake --build $build)" >&2; exit 2; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pellucan-measure-XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM

# One run: prints "SECONDS PEAK_KB".
run() {
    PELLUCAN_HOME=$1 PELLUCAN_HEADLESS=1 PELLUCAN_EXIT_WHEN_IDLE=1 \
        /usr/bin/time -f '%e %M' -o "$scratch/time" "$build/pellucan" >/dev/null 2>&1
    cat "$scratch/time"
}
# The middle one of three lines "SECONDS PEAK_KB", by time.
median() { sort -n | sed -n 2p; }
forget() { find "$1" -mindepth 1 -maxdepth 1 ! -name calendar ! -name registry.reg -exec rm -rf {} +; }

printf '%8s %-13s %10s %10s %12s %12s\n' events shape cold_s warm_s cold_peak_MB warm_peak_MB
for shape in $shapes; do
    for events in $sizes; do
        home=$scratch/home-$events-$shape
        "$build/bench/generate_calendar" "$home" "$events" "$shape"
        cold=$(for i in 1 2 3; do forget "$home"; run "$home"; done | median)
        warm=$(for i in 1 2 3; do run "$home"; done | median)
        echo "$events $shape $cold $warm" | awk '{ printf "%8d %-13s %10.2f %10.2f %12.1f %12.1f\n", $1, $2, $3, $5, $4 / 1024, $6 / 1024 }'
        rm -rf "$home"
    done
done
