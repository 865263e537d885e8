#!/usr/bin/env bash
# The libFuzzer targets of fuzz/: builds them with clang in build/fuzz and runs each on its corpus.
#
#   scripts/fuzz.sh short   a bounded run of each fuzzer (20 s each; part of make test)
#   scripts/fuzz.sh long    a longer run of each (10 min each; make fuzz-long)
#   scripts/fuzz.sh merge   adds the inputs the runs found that reach new code to fuzz/corpus
#
# ZARNELL_FUZZ_SECONDS overrides the time per fuzzer. The runs start from the committed corpus
# fuzz/corpus/<fuzzer> and keep what they find in build/fuzz/corpus/<fuzzer>; a failing input is
# written to build/fuzz/artifacts/<fuzzer>/. Exit code 0 only when no fuzzer failed.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MODE=${1:-short}
BUILD=$ROOT/build/fuzz
FUZZERS=(fuzz_ini_load fuzz_apply_insert)

case "$MODE" in
short) SECONDS_EACH=${ZARNELL_FUZZ_SECONDS:-20} ;;
long) SECONDS_EACH=${ZARNELL_FUZZ_SECONDS:-600} ;;
merge) SECONDS_EACH=0 ;;
*)
    echo "usage: $0 short|long|merge" >&2
    exit 2
    ;;
esac

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ is missing (make deps installs it)" >&2
    exit 1
fi

# A build folder configured with another compiler cannot be switched: start it anew.
if [ -f "$BUILD/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' "$BUILD/CMakeCache.txt"; then
    rm -rf "$BUILD"
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARNELL_FUZZ=ON >/dev/null \
        || { echo "fuzz: configuring $BUILD failed" >&2; exit 1; }
fi
cmake --build "$BUILD" --target zarnell_fuzzers -j "$(nproc)" >"$BUILD/fuzz-build.log" 2>&1 \
    || { tail -40 "$BUILD/fuzz-build.log" >&2; echo "fuzz: building the fuzzers failed" >&2; exit 1; }

if [ "$MODE" = merge ]; then
    for fuzzer in "${FUZZERS[@]}"; do
        mkdir -p "$BUILD/corpus/$fuzzer"
        "$BUILD/fuzz/$fuzzer" -merge=1 -close_fd_mask=1 "$ROOT/fuzz/corpus/$fuzzer" "$BUILD/corpus/$fuzzer" \
            2>&1 | grep -E '^MERGE-OUTER: [0-9]+ new files' || true
    done
    exit 0
fi

# The fuzzers write their files in the current directory: a folder in memory where there is one,
# since the project file's save waits for the disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    WORK=$(mktemp -d /dev/shm/zarnell-fuzz.XXXXXX)
else
    WORK=$(mktemp -d "$BUILD/work.XXXXXX")
fi
trap 'rm -rf "$WORK"' EXIT

failed=()
for fuzzer in "${FUZZERS[@]}"; do
    mkdir -p "$BUILD/corpus/$fuzzer" "$BUILD/artifacts/$fuzzer"
    log=$BUILD/$fuzzer.log
    echo "fuzz: $fuzzer for ${SECONDS_EACH} s"
    (cd "$WORK" && "$BUILD/fuzz/$fuzzer" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$fuzzer/" \
        "$BUILD/corpus/$fuzzer" "$ROOT/fuzz/corpus/$fuzzer") >"$log" 2>&1
    status=$?
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$')
    units=$(find "$BUILD/corpus/$fuzzer" "$ROOT/fuzz/corpus/$fuzzer" -type f | wc -l)
    if [ $status -eq 0 ]; then
        echo "fuzz: $fuzzer passed: ${runs:-?} inputs run, corpus of $units inputs"
    else
        grep -v '^    #' "$log" | tail -25
        echo "fuzz: $fuzzer FAILED (exit $status); the input is in $BUILD/artifacts/$fuzzer/, the log in $log"
        failed+=("$fuzzer")
    fi
done

[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failed: ${failed[*]}"; exit 1; }
exit 0
