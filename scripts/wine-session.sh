# Sourced by the test and demo scripts: a display and a persistent Wine server for the run, stopped
# by the same script at its end (wine_session_stop, usually from a trap).
ZARNELL_ROOT=${ZARNELL_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${WINEPREFIX:-$ZARNELL_ROOT/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
ZARNELL_XVFB_PID=""

wine_session_start() {
    # A private X display for the message boxes and dialogs of the Windows build.
    if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
        local n
        for n in 99 98 97 96 95; do
            if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
                Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
                ZARNELL_XVFB_PID=$!
                export DISPLAY=":$n"
                break
            fi
        done
        local i
        for i in $(seq 1 50); do
            xdpyinfo >/dev/null 2>&1 && break
            sleep 0.1
        done
    fi
    # The persistent server comes first, so that every Wine program of the session, wineboot
    # included, connects to it. Started after wineboot it would find wineboot's own server still
    # running and exit with 2 (fatal under "set -e"), which happened on every first run on a fresh
    # machine. wineserver does not make the prefix folder itself.
    mkdir -p "$WINEPREFIX"
    wine_session_persistent_server
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine: creating the prefix $WINEPREFIX (once)"
        LC_ALL=ru_RU.UTF-8 wineboot -i >/dev/null 2>&1 || true
    fi
    # The first Wine program of a session starts Wine's own services, which inherit its standard
    # streams and outlive it: start them here with no streams, so that no test runner waits for a
    # pipe that a service still holds open.
    LC_ALL=ru_RU.UTF-8 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    export ZARNELL_WINE_SESSION=1
}

# A wine server of this prefix that is already running (a Wine program that has just ended, or
# wineboot of another script) makes "wineserver -p" exit with 2. Such a server ends by itself a few
# seconds after its last program: wait for it, then start ours. One that does not end in time is
# persistent itself, and the session uses it.
wine_session_persistent_server() {
    if LC_ALL=ru_RU.UTF-8 wineserver -p 2>/dev/null; then
        return 0
    fi
    timeout 60 wineserver -w >/dev/null 2>&1 || true
    if LC_ALL=ru_RU.UTF-8 wineserver -p 2>/dev/null; then
        return 0
    fi
    echo "wine: using the wine server that is already running for $WINEPREFIX"
    return 0
}

wine_session_stop() {
    wineserver -k >/dev/null 2>&1 || true
    if [ -n "$ZARNELL_XVFB_PID" ]; then
        kill "$ZARNELL_XVFB_PID" >/dev/null 2>&1 || true
        wait "$ZARNELL_XVFB_PID" 2>/dev/null || true
        ZARNELL_XVFB_PID=""
    fi
}
