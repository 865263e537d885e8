#!/usr/bin/env bash
# The release archives as a user gets them: make dist twice gives the same bytes; the Windows archive,
# unpacked into an empty folder, runs its sample project under Wine against the stand-in Designer
# (jobs 1 to 5, then a second run that finds every block in place), and the Linux archive's program
# answers --version with the archive's version. Expects both builds made; run by scripts/run-tests.sh
# inside its Wine session, or on its own (it then starts one).
set -euo pipefail
ZARNELL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$ZARNELL_ROOT"
source scripts/wine-session.sh
if [ "${ZARNELL_WINE_SESSION:-}" != 1 ]; then
    wine_session_start
    trap wine_session_stop EXIT
fi

fail() { echo "dist test: $*" >&2; exit 1; }

bash scripts/dist.sh >/dev/null
first=$(cd build/dist && sha256sum -- *)
# The second run another second, in another time zone and with another umask: none of them may show.
sleep 1
(umask 077 && TZ=Asia/Almaty bash scripts/dist.sh >/dev/null)
second=$(cd build/dist && sha256sum -- *)
[ "$first" = "$second" ] || fail "two runs of make dist differ:"$'\n'"$first"$'\n'"$second"

version=$(build/native/ui/headless/zarnell --version | awk '{ print $2 }')
zip=build/dist/Zarnell-$version-windows-x64.zip
tgz=build/dist/zarnell-$version-linux-x86_64.tar.gz
[ -f "$zip" ] && [ -f "$tgz" ] || fail "archives named with the version $version are missing"

work=$ZARNELL_ROOT/build/dist-test
rm -rf "$work"
mkdir -p "$work/unpacked" "$work/linux"
(cd "$work/unpacked" && unzip -q "$ZARNELL_ROOT/$zip")
app=$work/unpacked/Zarnell-$version-windows-x64
for f in Zarnell.exe README.md LICENSE sample.ini; do
    [ -f "$app/$f" ] || fail "$f is not in the Windows archive"
done
tar -xzf "$tgz" -C "$work/linux"
[ "$("$work/linux/zarnell-$version-linux-x86_64/zarnell" --version)" = "zarnell $version" ] ||
    fail "the Linux archive's program does not answer --version with $version"

# The infobase and the Designer of this machine stand where the administrator's would; the sample
# is pointed at them as its comments in the README say, by its three paths and nothing else.
sim=build/native/tools/designer-sim/1cv8
"$sim" /sim-create-infobase "$work/base" tools/designer-sim/sample /user "Администратор" /password "" >/dev/null
cp build/windows/tools/designer-sim/1cv8.exe "$work/1cv8.exe"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
set_value() {
    local key=$1 value=$2
    value=${value//\\/\\\\}
    sed -i "s|^$key=.*\r\$|$key=$value\r|" "$app/sample.ini"
}
set_value c_path_exe "$(winpath "$work/1cv8.exe")"
set_value c_path_1cd "$(winpath "$work/base/1Cv8.1CD")"
set_value c_path_mod "$(winpath "$work/dump")"

module=Документ.Заказ.МодульОбъекта
before=$("$sim" /sim-show "$work/base" /db "$module")
run() {
    set +e
    (cd "$app" && timeout 300 "$ZARNELL_ROOT/scripts/wine-run" Zarnell.exe /p sample.ini </dev/null >/dev/null 2>&1)
    local code=$?
    set -e
    echo "$code"
}
code=$(run)
[ "$code" = 0 ] || { iconv -f CP1251 -t UTF-8 < "$app/Zarnell.txt" >&2 || true; fail "the sample run ended with $code"; }
after=$("$sim" /sim-show "$work/base" /db "$module")
[ "$before" != "$after" ] || fail "the sample run left the database configuration unchanged"
grep -q 'ЗаписьЖурналаРегистрации("Заказ.ПриЗаписи"' <<<"$after" || fail "the sample's block is not in $module"
code=$(run)
[ "$code" = 0 ] || fail "the second sample run ended with $code"
iconv -f CP1251 -t UTF-8 < "$app/Zarnell.txt" | grep -q "не требуется" || fail "the second run did not find its blocks in place"
echo "dist test: both archives reproducible; the Windows archive's sample ran twice under Wine (exit code 0)"
rm -rf "$work"
