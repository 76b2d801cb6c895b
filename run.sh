#!/usr/bin/env bash
# Sets up what is missing, builds Pellucan and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLUCAN_BENCH=OFF >/dev/null
cmake --build build --target pellucan -j "$(nproc)"
exec build/pellucan "$@"
