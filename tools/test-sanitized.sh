#!/usr/bin/env bash
# Builds every target with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs
# the whole test suite there. Arguments go to ctest (for example -R server/ or -L e2e).
# Reports of every process, the server's too, are collected in build-asan/sanitizer/; the ctest
# test sanitizer/reports prints them and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
# Debug keeps assertions on; at -O0 the sanitized build compiles a third faster than at -O1 and
# the tests still run well inside their time limits.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTELMORA_SANITIZE=ON >/dev/null
cmake --build build-asan --parallel "$(nproc)"
cd build-asan
ctest --output-on-failure --parallel "$(nproc)" "$@"
