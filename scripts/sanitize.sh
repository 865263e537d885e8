#!/usr/bin/env bash
# The native unit and end-to-end tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (the CMake preset "sanitize", build folder build/sanitize), without the GUI tests. A sanitizer
# report fails the test it happens in. Ends with the summary of the fault-injection suite.
# Exit code 0 only when everything passed.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"

# Every report is an error that ends the program; leaks are reported as well.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The end-to-end tests run the sanitized Linux programs only; the Windows build has its own step.
unset ZARNELL_WINDOWS_BUILD ZARNELL_REQUIRE_WINE

cmake --preset sanitize >/dev/null || { echo "sanitize: configuring failed" >&2; exit 1; }
cmake --build --preset sanitize --parallel "$(nproc)" >build/sanitize/sanitize-build.log 2>&1 \
    || { tail -40 build/sanitize/sanitize-build.log >&2; echo "sanitize: the build failed" >&2; exit 1; }
ctest --preset sanitize -LE gui
status=$?

faults=build/sanitize/tests/faults/fault_tests
if [ -x "$faults" ]; then
    "$faults" --gtest_brief=1 | grep 'all campaigns' || status=1
fi
exit $status
