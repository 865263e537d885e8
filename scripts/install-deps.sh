#!/usr/bin/env bash
# Installs what the build and the tests need, only what is missing (Debian, as root or with sudo).
set -euo pipefail

need=()
have() { command -v "$1" >/dev/null 2>&1; }
have g++ || need+=(g++)
have cmake || need+=(cmake)
have make || need+=(make)
have x86_64-w64-mingw32-g++-posix || need+=(g++-mingw-w64-x86-64-posix)
have x86_64-w64-mingw32-windres || need+=(binutils-mingw-w64-x86-64)
have wine || need+=(wine wine64)
have Xvfb || need+=(xvfb)
have xdotool || need+=(xdotool)
have import || need+=(imagemagick)
have xdpyinfo || need+=(x11-utils)
have clang++ || need+=(clang)
have locale-gen || need+=(locales)
have zip || need+=(zip)
have unzip || need+=(unzip)
# The end-to-end tests read the JUnit report with a real XML parser, Python's.
have python3 || need+=(python3)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
# The unified diff of a preview run: Debian's header-only dtl, used by both builds.
[ -f /usr/include/dtl/dtl.hpp ] || need+=(libdtl-dev)
# libFuzzer and the sanitizers' run time for clang.
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 \
    || need+=(libclang-rt-dev)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if [ ${#need[@]} -gt 0 ]; then
    echo "install-deps: installing ${need[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# Wine takes its ANSI (1251) and OEM (866) code pages from a Russian locale.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    echo "install-deps: generating the ru_RU.UTF-8 locale"
    $sudo sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
fi
exit 0
