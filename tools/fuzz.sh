#!/bin/sh
# Builds the libFuzzer targets of tests/fuzz with clang (address sanitizer) in their own build
# directory and runs each for a bounded time.
#
#   tools/fuzz.sh [-t SECONDS] [TARGET...]      TARGET: hexcoz, records, ... (default: all)
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz in the source tree), FUZZ_JOBS (default 2).
# New inputs go to $FUZZ_BUILD_DIR/corpus/<target>; crashes to $FUZZ_BUILD_DIR/artifacts/. A
# finding worth keeping is copied into tests/fuzz/corpus/<target>/ so the gcc build replays it.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-2}
seconds=60

if [ "${1:-}" = "-t" ]; then
    seconds=$2
    shift 2
fi

if [ $# -eq 0 ]; then
    set --
    for src in "$root"/tests/fuzz/fuzz_*.cpp; do
        name=$(basename "$src" .cpp)
        set -- "$@" "${name#fuzz_}"
    done
fi

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (packages clang, libclang-rt-14-dev)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELMORA_FUZZ=ON \
    "-DCMAKE_C_FLAGS=-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer" \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer" >/dev/null

targets=""
for t in "$@"; do
    targets="$targets fuzz_$t"
done
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j "$jobs"

status=0
for t in "$@"; do
    corpus="$build/corpus/$t"
    mkdir -p "$corpus" "$build/artifacts"
    seeds="$root/tests/fuzz/corpus/$t"
    [ -d "$seeds" ] || seeds=""
    echo "== fuzz_$t for ${seconds}s"
    # shellcheck disable=SC2086
    if ! "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$corpus" $seeds; then
        echo "fuzz_$t: finding saved under $build/artifacts/" >&2
        status=1
    fi
done
exit $status
