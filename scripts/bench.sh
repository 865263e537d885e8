#!/usr/bin/env bash
# The benchmarks (make bench): builds a Release native build in build/bench, runs every benchmark
# and prints its figures after the machine they were measured on. docs/performance.md holds a
# table of such figures and says how to read them. Exit code 0 only when every benchmark ran.
#
#   ZARNELL_BENCH_BUILD   build folder (default build/bench)
#   ZARNELL_BENCH_QUICK=1 smaller inputs, for a quick look (the figures are then not the table's)
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${ZARNELL_BENCH_BUILD:-$ROOT/build/bench}
BENCHMARKS=(bench_apply bench_job_insert bench_clear_dump bench_pauses bench_pipeline bench_start)

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null || { echo "bench: configuring failed" >&2; exit 1; }
cmake --build "$BUILD" --target "${BENCHMARKS[@]}" -j "$(nproc)" >"$BUILD/bench-build.log" 2>&1 \
    || { tail -40 "$BUILD/bench-build.log" >&2; echo "bench: the build failed" >&2; exit 1; }

RUN=$BUILD/bench-run
mkdir -p "$RUN"
cd "$RUN"

echo "=== machine"
echo "cpus:     $(nproc)"
echo "cpu:      $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "memory:   $(awk '/MemTotal/ {printf "%.1f GB", $2 / 1048576}' /proc/meminfo)"
echo "os:       $( (. /etc/os-release && echo "$PRETTY_NAME") 2>/dev/null), kernel $(uname -r)"
echo "compiler: $(c++ --version | head -1)"
echo "disk:     $(df -T "$RUN" | awk 'NR == 2 {print $2 " file system at " $7}')"

if [ "${ZARNELL_BENCH_QUICK:-0}" = 1 ]; then
    APPLY_MB=(2 4) JOB_ARGS=(50 100 3) CLEAR_ARGS=(2000 3) PAUSE_ARGS=(500 50 1) PIPELINE_ARGS=(500 10)
    START_ARGS=(10000 1)
else
    APPLY_MB=(10 20) JOB_ARGS=() CLEAR_ARGS=() PAUSE_ARGS=() PIPELINE_ARGS=()
    START_ARGS=()
fi

failed=()
run() {
    local name=$1
    shift
    echo
    echo "=== $name"
    "$BUILD/bench/$name" "$@" >"$RUN/$name.out" 2>&1
    local status=$?
    # The stand-in Designer tells of every infobase it makes; that is not a figure.
    grep -v '^Создана информационная база' "$RUN/$name.out"
    [ $status -eq 0 ] || failed+=("$name")
}

# One task on a large module, then on one of twice the size for the growth.
apply_times=()
for mb in "${APPLY_MB[@]}"; do
    echo
    echo "=== bench_apply, module of $mb MB"
    out=$("$BUILD/bench/bench_apply" "$mb" 2>&1) || failed+=("bench_apply $mb")
    echo "$out"
    apply_times+=("$(echo "$out" | awk '/apply one task:/ {print $4; exit}')")
done
if [ ${#apply_times[@]} -eq 2 ] && [ -n "${apply_times[0]}" ] && [ -n "${apply_times[1]}" ]; then
    awk -v a="${apply_times[0]}" -v b="${apply_times[1]}" \
        'BEGIN {printf "growth of one task (anchor on the last lines) with twice the module size: %.2fx (linear growth: 2.00x)\n", b / a}'
fi

run bench_job_insert "${JOB_ARGS[@]}"
run bench_clear_dump "${CLEAR_ARGS[@]}"
run bench_pauses "${PAUSE_ARGS[@]}"
run bench_pipeline "${PIPELINE_ARGS[@]}"
run bench_start "${START_ARGS[@]}"

echo
if [ ${#failed[@]} -gt 0 ]; then
    echo "bench: failed: ${failed[*]}"
    exit 1
fi
echo "bench: every benchmark ran"
