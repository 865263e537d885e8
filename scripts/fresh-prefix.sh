#!/usr/bin/env bash
# The demo as a new user meets it: a Wine prefix that does not exist yet, in a folder of its own
# under build/, so nothing of the user's (their own prefix, build/wineprefix, build/demo) is touched.
# Passes only when the demo succeeds the first time, prefix creation included.
set -euo pipefail
ZARNELL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ZARNELL_ROOT"

fresh=$ZARNELL_ROOT/build/fresh-prefix
rm -rf "$fresh"
mkdir -p "$fresh"
export WINEPREFIX=$fresh/wineprefix
export ZARNELL_DEMO_DIR=$fresh/demo
unset ZARNELL_WINE_SESSION
bash scripts/demo.sh
