#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the threaded tests
# (label "threads") under ThreadSanitizer. The benchmarks are built and run
# once briefly, so a broken one fails here. Ends with CTest's summary and
# the check of the README's pictures, and fails if the tests or benchmarks
# left anything in their temporary folder.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --test
jobs=$(nproc)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

configure() {  # build folder, cmake options...
  local folder=$1
  shift
  if [ -f "$folder/CMakeCache.txt" ]; then
    cmake -S . -B "$folder" "$@" >/dev/null
  else
    cmake -S . -B "$folder" "${generator[@]}" "$@" >/dev/null
  fi
}

# Tests and benchmarks make their folders in a private temporary folder,
# which they must leave empty.
TMPDIR=$(mktemp -d)
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
check_left_behind() {
  if [ -n "$(ls -A "$TMPDIR")" ]; then
    echo "Left behind in the temporary folder by $1:"
    ls -A "$TMPDIR"
    exit 1
  fi
}

# Every C++ file as .clang-format lays it out.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror ||
  { echo "Formatting differs from .clang-format: run clang-format -i on the files above"; exit 1; }

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# ThreadSanitizer: only the test programs labelled "threads" (and the
# program they start) are built.
configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DPELLUCAN_TSAN=ON -DPELLUCAN_BENCH=OFF
mapfile -t thread_tests < <(grep -rhoE \
  'gtest_discover_tests\([a-z_]+ PROPERTIES LABELS "[a-z]+-threads"' tests \
  | sed -E 's/gtest_discover_tests\(([a-z_]+).*/\1/')
cmake --build build-tsan -j "$jobs" --target pellucan "${thread_tests[@]}"
(cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 300 -L threads) \
  >build-tsan/ctest.log 2>&1 || { cat build-tsan/ctest.log; echo "ThreadSanitizer tests failed"; exit 1; }
grep -E 'tests passed|tests failed' build-tsan/ctest.log | sed 's/^/ThreadSanitizer: /'
check_left_behind "the ThreadSanitizer tests"

# The fuzz targets, built by clang with the libraries instrumented as the
# README's fuzz build makes them (so a warning only clang gives fails here):
# only they are built, and each runs every seed of its corpus once.
configure build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPELLUCAN_FUZZ=ON -DPELLUCAN_SANITIZE=ON -DPELLUCAN_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
build-fuzz/fuzz/fuzz_seeds build-fuzz/fuzz/generated
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  seeds=("$corpus"*)
  [ -d "build-fuzz/fuzz/generated/$target" ] && seeds+=("build-fuzz/fuzz/generated/$target"/*)
  "build-fuzz/fuzz/fuzz_$target" "${seeds[@]}" >"build-fuzz/fuzz_$target.log" 2>&1 ||
    { cat "build-fuzz/fuzz_$target.log"; echo "Fuzz target $target failed on its seeds"; exit 1; }
done
echo "Fuzz targets: built by clang, every seed replayed"

configure build-asan -DCMAKE_BUILD_TYPE=Debug -DPELLUCAN_SANITIZE=ON -DPELLUCAN_BENCH=ON
cmake --build build-asan -j "$jobs"

# The bug-prone checks of .clang-tidy on the program's sources changed since
# this branch left main (on main: by its last commit).
base=$(git merge-base HEAD main 2>/dev/null || true)
[ -n "$base" ] && [ "$base" != "$(git rev-parse HEAD)" ] || base=HEAD~1
mapfile -t changed < <(git diff --name-only --diff-filter=AMR "$base" -- \
  'core/*.cpp' 'month/*.cpp' 'day/*.cpp' 'edit/*.cpp' 'options/*.cpp' 'app/*.cpp')
if [ ${#changed[@]} -gt 0 ]; then
  clang-tidy -p build-asan --quiet --extra-arg=-Wno-unknown-warning-option "${changed[@]}" \
    >build-asan/tidy.log 2>&1 || { cat build-asan/tidy.log; echo "clang-tidy found faults"; exit 1; }
fi

# The benchmarks' smoke run: small calendars, few iterations (the measuring
# runs are the README's).
for bench in build-asan/bench/*_bench; do
  [ -x "$bench" ] || continue
  PELLUCAN_BENCH_SMOKE=1 "$bench" --benchmark_min_time=0.001 >/dev/null ||
    { echo "Benchmark failed: $bench"; exit 1; }
done
check_left_behind "the benchmarks"
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 300)
check_left_behind "the tests"

# The README's pictures, made again by the program just tested.
docs/make-pictures.sh --check build-asan/pellucan
check_left_behind "the pictures"
