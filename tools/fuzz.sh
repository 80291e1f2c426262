#!/bin/sh
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own build directory and runs each in turn.
#
#   tools/fuzz.sh [-t SECONDS] [-r RUNS] [-m] [TARGET...]   TARGET: hexcoz, records, wire, ... (default: all)
#
#   -t SECONDS  stop a target after this long (default 60; no limit when only -r is given)
#   -r RUNS     stop a target after this many executions
#   -m          afterwards merge what the run found into tests/fuzz/corpus/<target>/ (-merge=1: only
#               inputs that add coverage are copied; the seeds already there stay)
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz in the source tree), FUZZ_JOBS (default 2).
# New inputs go to $FUZZ_BUILD_DIR/corpus/<target>; crashes to $FUZZ_BUILD_DIR/artifacts/, the
# run's log to $FUZZ_BUILD_DIR/logs/<target>.log. A finding worth keeping is copied into
# tests/fuzz/corpus/<target>/ once fixed, so the gcc build replays it.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-2}
seconds=""
runs=""
merge=0

while [ $# -gt 0 ]; do
    case $1 in
    -t) seconds=$2; shift 2 ;;
    -r) runs=$2; shift 2 ;;
    -m) merge=1; shift ;;
    --) shift; break ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ -z "$seconds" ]; then
    if [ -n "$runs" ]; then seconds=0; else seconds=60; fi
fi

if [ $# -eq 0 ]; then
    set --
    for src in "$root"/tests/fuzz/fuzz_*.cpp; do
        name=$(basename "$src" .cpp)
        set -- "$@" "${name#fuzz_}"
    done
fi

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (packages clang, libclang-rt-14-dev)" >&2; exit 1; }

# Undefined behaviour ends the run like a memory error does, so libFuzzer keeps the input.
sanitize="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELMORA_FUZZ=ON \
    "-DCMAKE_C_FLAGS=$sanitize" "-DCMAKE_CXX_FLAGS=$sanitize" >/dev/null

targets=""
for t in "$@"; do
    targets="$targets fuzz_$t"
done
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# What system libraries keep to the end (fontconfig, which Qt's GUI application loads) is not a finding.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/cmake/lsan.supp:print_suppressions=0}
status=0
for t in "$@"; do
    corpus="$build/corpus/$t"
    mkdir -p "$corpus" "$build/artifacts" "$build/logs"
    seeds="$root/tests/fuzz/corpus/$t"
    [ -d "$seeds" ] || seeds=""
    limit="-max_total_time=$seconds"
    [ -n "$runs" ] && limit="$limit -runs=$runs"
    echo "== fuzz_$t ($limit)"
    # shellcheck disable=SC2086
    if ! "$build/tests/fuzz/fuzz_$t" $limit -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$corpus" $seeds 2>"$build/logs/$t.log"; then
        tail -n 40 "$build/logs/$t.log" >&2
        echo "fuzz_$t: finding saved under $build/artifacts/" >&2
        status=1
        continue
    fi
    grep -E '^stat::|Done [0-9]+ runs' "$build/logs/$t.log" || true
    if [ "$merge" = 1 ]; then
        mkdir -p "$root/tests/fuzz/corpus/$t"
        "$build/tests/fuzz/fuzz_$t" -merge=1 "$root/tests/fuzz/corpus/$t" "$corpus" 2>>"$build/logs/$t.log"
        echo "fuzz_$t: $(ls "$root/tests/fuzz/corpus/$t" | wc -l) seeds in tests/fuzz/corpus/$t"
    fi
done
exit $status
