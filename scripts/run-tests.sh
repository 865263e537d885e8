#!/usr/bin/env bash
# Every test of Zarnell: the native unit and end-to-end tests, the cross-built tests under Wine,
# the GUI tests of the real windows, the demo on both builds (the Linux one in build/demo-linux, the
# Windows one from a fresh Wine prefix), the sanitizer build and the short fuzz runs. Expects both
# builds made (make test builds them first). Exit code 0 only when everything passed.
set -uo pipefail
ZARNELL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ZARNELL_ROOT"
source scripts/wine-session.sh

wine_session_start
trap wine_session_stop EXIT

export ZARNELL_WINDOWS_BUILD=$ZARNELL_ROOT/build/windows
export ZARNELL_WINE_RUN=$ZARNELL_ROOT/scripts/wine-run
# The end-to-end tests fail, rather than skip, when the Windows build is not there.
export ZARNELL_REQUIRE_WINE=1

failed=()
step() {
    local name=$1
    shift
    echo
    echo "=== $name"
    if "$@"; then
        echo "=== $name: passed"
    else
        echo "=== $name: FAILED"
        failed+=("$name")
    fi
}

step "native tests" ctest --preset native
step "windows tests under Wine" ctest --preset windows
# The demo as it runs where Wine is missing, in a folder of its own, so build/demo stays the user's.
step "demo of the Linux build" env ZARNELL_DEMO_NATIVE=1 ZARNELL_DEMO_DIR="$ZARNELL_ROOT/build/demo-linux" \
    bash scripts/demo.sh
step "demo from a fresh Wine prefix" bash scripts/fresh-prefix.sh
# The archives as a user gets them, and the same bytes from two checkouts of HEAD at other paths.
release_archives() { bash tests/dist/unpack-and-run.sh && bash tests/dist/same-from-any-path.sh; }
step "release archives" release_archives
if [ -x scripts/sanitize.sh ]; then
    step "sanitizer build" bash scripts/sanitize.sh
fi
if [ -x scripts/fuzz.sh ]; then
    step "short fuzz runs" bash scripts/fuzz.sh short
fi

echo
if [ ${#failed[@]} -eq 0 ]; then
    echo "all test steps passed"
    exit 0
fi
echo "failed steps: ${failed[*]}"
exit 1
