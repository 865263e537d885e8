#!/usr/bin/env bash
# The main job of Zarnell on the stand-in Designer: a sample infobase, a project with three
# insertion tasks, and an unattended run of jobs 1 to 5, as an administrator would start it; then
# the same run again, which finds every block in place. Then both runs once more with the project on
# an infobase of the stand-in's 1cv8 server. Exit code 0 only when every run ends with exit code 0,
# each first run puts the three blocks into its database configuration and each second changes
# nothing there.
#
# It runs the Windows build (Zarnell.exe) under Wine against 1cv8.exe, or the Linux build (zarnell)
# against 1cv8 where Wine or the Windows build is missing. The environment may set:
#   ZARNELL_DEMO_NATIVE=1   the Linux build even where Wine is there (the test run uses it so)
#   ZARNELL_DEMO_DIR=<dir>  the demo's folder, emptied first (default build/demo)
# The programs are those each build says it made, in build/<preset>/zarnell-programs.txt.
set -euo pipefail
ZARNELL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ZARNELL_ROOT"
source scripts/wine-session.sh

native=build/native
windows=build/windows
demo=${ZARNELL_DEMO_DIR:-$ZARNELL_ROOT/build/demo}

# The path of a program (by its target name) from the list that a build writes of what it made;
# nothing when that build, its list or the program is not there.
built_program() {
    local list=$1/zarnell-programs.txt line
    [ -f "$list" ] || return 0
    while IFS= read -r line; do
        if [ "${line%%=*}" = "$2" ] && [ -f "${line#*=}" ]; then
            echo "${line#*=}"
            return 0
        fi
    done <"$list"
}
zarnell_native=$(built_program "$native" zarnell)
sim_native=$(built_program "$native" designer_sim)
zarnell_windows=$(built_program "$windows" Zarnell)
sim_windows=$(built_program "$windows" designer_sim)

mode=native
if [ "${ZARNELL_DEMO_NATIVE:-}" != 1 ] && command -v wine >/dev/null 2>&1 && [ -n "$zarnell_windows" ] &&
    [ -n "$sim_windows" ]; then
    mode=wine
fi
if [ -z "$sim_native" ] || { [ $mode = native ] && [ -z "$zarnell_native" ]; }; then
    echo "demo: $native/zarnell-programs.txt names no zarnell and 1cv8 that are there: run make build" >&2
    exit 1
fi

rm -rf "$demo"
mkdir -p "$demo/base"
to_utf8() { iconv -f CP1251 -t UTF-8; }

echo "== Zarnell demo"
if [ $mode = wine ]; then
    echo "   running the Windows build (Zarnell.exe) under Wine, against the stand-in Designer 1cv8.exe"
elif [ "${ZARNELL_DEMO_NATIVE:-}" = 1 ]; then
    echo "   running the Linux build (zarnell) against the stand-in Designer, as ZARNELL_DEMO_NATIVE=1 asks"
elif ! command -v wine >/dev/null 2>&1; then
    echo "   Wine is not available: running the Linux build (zarnell) against the stand-in Designer"
else
    echo "   the Windows build is not there: running the Linux build (zarnell) against the stand-in Designer"
fi

echo
echo "== 1. A sample infobase made by the stand-in Designer from tools/designer-sim/sample"
"$sim_native" /sim-create-infobase "$demo/base" tools/designer-sim/sample /user "Администратор" /password "demo-pw"
echo "   modules of its configuration:"
"$sim_native" /sim-show "$demo/base" | sed 's/^/     /'

# The stand-in's servers: one folder per host, in it one folder per infobase.
servers=$demo/servers
server_base=$servers/app01/trade
"$sim_native" /sim-create-infobase "$server_base" tools/designer-sim/sample /user "Администратор" /password "demo-pw" >/dev/null

# Paths as the program sees them.
if [ $mode = wine ]; then
    cp "$sim_windows" "$demo/1cv8.exe"
    winpath() { echo "Z:${1//\//\\}"; }
    exe=$(winpath "$demo/1cv8.exe")
else
    cp "$sim_native" "$demo/1cv8"
    winpath() { echo "$1"; }
    exe=$(winpath "$demo/1cv8")
fi
base=$(winpath "$demo/base/1Cv8.1CD")
export ZARNELL_SIM_SERVERS
ZARNELL_SIM_SERVERS=$(winpath "$servers")
# Zarnell's own state (the run locks, the records of server infobases) stays in the demo's folder
# instead of the user's ~/.local/state/zarnell or %LOCALAPPDATA%\Zarnell.
export ZARNELL_STATE_DIR
ZARNELL_STATE_DIR=$(winpath "$demo/state")

# A project file as a user leaves it: code page 1251, CR LF, line breaks of multi-line values as "®".
#   write_project <file> <c_path_1cd> <dump folder> [<c_extension>]
write_project() {
local ini=$1 base=$2 dump=$3 extension_line=
[ -z "${4:-}" ] || extension_line=$'\n'"c_extension=$4"
{
cat <<INI
[header]
ver=1.0.0.1

[values]
c_path_exe=$exe
c_path_1cd=$base
c_path_mod=$dump
c_path_cfg=
c_name=Администратор
c_pasw=demo-pw
b_dump=1
b_insert=1
b_load=1
b_check=1
b_update=1
b_loadcf=0$extension_line

[file]
1=Документ.Заказ.МодульОбъекта.txt
2=Справочник.Валюты.МодульМенеджера.txt
3=ОбщийМодуль.ОбщегоНазначения.Модуль.txt

[str1]
1=Процедура ПриЗаписи(Отказ)
2=Функция КодВалютыПоУмолчанию() Экспорт
3=Функция ВерсияМодуля() Экспорт

[insert]
1=	ЗаписьЖурналаРегистрации("Заказ.ПриЗаписи", УровеньЖурналаРегистрации.Информация, , Ссылка, "Запись заказа " + Номер);
2=	// Код валюты регламентированного учета хранится в константе.®	Возврат Константы.КодВалютыУчета.Получить();
3=	Возврат "1.1";

[str2]
1=
2=КонецФункции®®#КонецОбласти
3=КонецФункции

[check]
1=1
2=1
3=1

INI
} | sed 's/$/\r/' | iconv -f UTF-8 -t CP1251 > "$demo/$ini"
}

echo
echo "== 2. The project demo.ini with three insertion tasks"
write_project demo.ini "$base" "$(winpath "$demo/dump")"
to_utf8 < "$demo/demo.ini" | tr -d '\r' | sed -n '/^\[file\]/,$p' | sed 's/^/     /'

modules=("Документ.Заказ.МодульОбъекта" "Справочник.Валюты.МодульМенеджера" "ОбщийМодуль.ОбщегоНазначения.Модуль")
# A line of each task's block, as it stands in its module once the task is applied.
blocks=('	ЗаписьЖурналаРегистрации("Заказ.ПриЗаписи", УровеньЖурналаРегистрации.Информация, , Ссылка, "Запись заказа " + Номер);'
    '	Возврат Константы.КодВалютыУчета.Получить();'
    '	Возврат "1.1";')
problems=()
# The text of a module of the database configuration, as the native stand-in shows it (UTF-8, LF),
# of the infobase in $infobase.
infobase=$demo/base
# With $extension set: of that configuration extension of the infobase.
extension=
show_db() {
    if [ -n "$extension" ]; then
        "$sim_native" /sim-show "$infobase" /extension "$extension" /db "$1"
    else
        "$sim_native" /sim-show "$infobase" /db "$1"
    fi
}
for m in "${modules[@]}"; do show_db "$m" > "$demo/before-$m.txt"; done

if [ $mode = wine ]; then
    wine_session_start
    trap wine_session_stop EXIT
    cp "$zarnell_windows" "$demo/Zarnell.exe"
fi
run_zarnell() {
    local ini=${1:-demo.ini}
    set +e
    if [ $mode = wine ]; then
        (cd "$demo" && "$ZARNELL_ROOT/scripts/wine-run" Zarnell.exe /p "$ini")
    else
        (cd "$demo" && "$zarnell_native" /p "$ini")
    fi
    code=$?
    set -e
    echo "   exit code: $code"
    echo "   run log Zarnell.txt:"
    to_utf8 < "$demo/Zarnell.txt" | tr -d '\r' | sed 's/^/     | /'
}

# The two runs on the infobase in $infobase: the change, then the run that finds every block in place.
#   two_runs <project> <first step number>
two_runs() {
    local ini=$1 n=$2 i m
    echo
    echo "== $n. Unattended run: Zarnell /p $ini (jobs 1 to 5: dump, insert, load, check, update)"
    run_zarnell "$ini"
    first=$code
    [ "$first" -eq 0 ] || problems+=("the first run of $ini ended with exit code $first")

    echo
    echo "== $((n + 1)). What changed in the database configuration"
    for i in "${!modules[@]}"; do
        m=${modules[$i]}
        show_db "$m" >"$demo/after-$m.txt"
        echo "   $m:"
        diff "$demo/before-$m.txt" "$demo/after-$m.txt" | sed 's/^/     /' || true
        if cmp -s "$demo/before-$m.txt" "$demo/after-$m.txt" || ! grep -qxF -- "${blocks[$i]}" "$demo/after-$m.txt"; then
            problems+=("the first run of $ini did not put its block into $m")
        fi
    done

    echo
    echo "== $((n + 2)). The same run again: every block is found by its fingerprint, nothing is loaded"
    run_zarnell "$ini"
    second=$code
    [ "$second" -eq 0 ] || problems+=("the second run of $ini ended with exit code $second")
    for m in "${modules[@]}"; do
        if ! cmp -s "$demo/after-$m.txt" <(show_db "$m"); then
            problems+=("the second run of $ini changed $m")
        fi
    done
}

two_runs demo.ini 3

echo
echo "== 6. The same project on an infobase of a 1cv8 server: demo-server.ini"
echo "   the stand-in's server app01 keeps the infobase trade in $server_base (ZARNELL_SIM_SERVERS)"
write_project demo-server.ini 'Srvr="app01";Ref="trade";' "$(winpath "$demo/dump-server")"
to_utf8 < "$demo/demo-server.ini" | tr -d '\r' | grep '^c_path_1cd=' | sed 's/^/     /'
echo "   its copy before the load is the Designer's dump app01_1541_trade-008c69430a02d770.dt in the start folder"
infobase=$server_base
for m in "${modules[@]}"; do show_db "$m" > "$demo/before-$m.txt"; done
two_runs demo-server.ini 7
[ -f "$demo/app01_1541_trade-008c69430a02d770.dt" ] ||
    problems+=("the server run made no copy app01_1541_trade-008c69430a02d770.dt")

echo
echo "== 10. The same tasks in a configuration extension: demo-extension.ini (c_extension=Исправления)"
echo "   an infobase whose extension Исправления holds the sample's modules; the configuration itself stays as it is"
"$sim_native" /sim-create-infobase "$demo/base-ext" tools/designer-sim/sample /user "Администратор" /password "demo-pw" \
    /extension "Исправления" tools/designer-sim/sample >/dev/null
write_project demo-extension.ini "$(winpath "$demo/base-ext/1Cv8.1CD")" "$(winpath "$demo/dump-ext")" "Исправления"
to_utf8 < "$demo/demo-extension.ini" | tr -d '\r' | grep '^c_extension=' | sed 's/^/     /'
infobase=$demo/base-ext
configuration_before=$(for m in "${modules[@]}"; do "$sim_native" /sim-show "$infobase" "$m"; "$sim_native" /sim-show "$infobase" /db "$m"; done)
extension=Исправления
for m in "${modules[@]}"; do show_db "$m" > "$demo/before-$m.txt"; done
two_runs demo-extension.ini 11
configuration_after=$(for m in "${modules[@]}"; do "$sim_native" /sim-show "$infobase" "$m"; "$sim_native" /sim-show "$infobase" /db "$m"; done)
[ "$configuration_before" = "$configuration_after" ] ||
    problems+=("the run on the extension changed the configuration itself")
to_utf8 < "$demo/Zarnell.txt" | tr -d '\r' | grep -qx 'Расширение конфигурации: Исправления' ||
    problems+=("the run log of the extension's run does not name the extension")

echo
if [ ${#problems[@]} -eq 0 ]; then
    echo "Demo finished: every run succeeded (exit code 0), on the file infobase, on the server's and in an extension. Files are in $demo"
else
    echo "Demo finished: FAILED. Files are in $demo"
    printf '   - %s\n' "${problems[@]}"
    exit 1
fi
