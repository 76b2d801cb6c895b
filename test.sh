#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: once
# plainly, once under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the threaded tests (label "threads") under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --test
jobs=$(nproc)

build() {  # build folder, cmake options...
  local folder=$1
  shift
  cmake -S . -B "$folder" "$@" >/dev/null
  cmake --build "$folder" -j "$jobs"
}

build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Benchmarks must run too: one short pass each, so a broken one fails here.
for bench in build/bench/*_bench; do
  [ -x "$bench" ] && "$bench" --benchmark_min_time=0.01 >/dev/null
done
build build-asan -DCMAKE_BUILD_TYPE=Debug -DPELLUCAN_SANITIZE=ON -DPELLUCAN_BENCH=OFF
build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLUCAN_TSAN=ON -DPELLUCAN_BENCH=OFF

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 300) >build-asan/ctest.log 2>&1 \
  || { cat build-asan/ctest.log; echo "Sanitizer tests failed"; exit 1; }
tail -n 3 build-asan/ctest.log
(cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 300 -L threads) >build-tsan/ctest.log 2>&1 \
  || { cat build-tsan/ctest.log; echo "ThreadSanitizer tests failed"; exit 1; }
tail -n 3 build-tsan/ctest.log
# The plain run comes last, so CTest's summary closes the output.
cd build && ctest --output-on-failure -j "$jobs" --timeout 300
