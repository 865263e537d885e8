#!/usr/bin/env bash
# The main job of Zarnell on the stand-in Designer: a sample infobase, a project with three
# insertion tasks, and an unattended run of jobs 1 to 5, as an administrator would start it.
set -euo pipefail
ZARNELL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ZARNELL_ROOT"
source scripts/wine-session.sh

native=build/native
windows=build/windows
demo=${ZARNELL_DEMO_DIR:-$ZARNELL_ROOT/build/demo}
rm -rf "$demo"
mkdir -p "$demo/base"

sim_native=$native/tools/designer-sim/1cv8
to_utf8() { iconv -f CP1251 -t UTF-8; }

mode=native
if command -v wine >/dev/null 2>&1 && [ -f "$windows/ui/win32/Zarnell.exe" ] && [ "${ZARNELL_DEMO_NATIVE:-}" != 1 ]; then
    mode=wine
fi

echo "== Zarnell demo"
if [ $mode = wine ]; then
    echo "   running the Windows build (Zarnell.exe) under Wine, against the stand-in Designer 1cv8.exe"
else
    echo "   Wine is not available: running the Linux build (zarnell) against the stand-in Designer"
fi

echo
echo "== 1. A sample infobase made by the stand-in Designer from tools/designer-sim/sample"
"$sim_native" /sim-create-infobase "$demo/base" tools/designer-sim/sample /user "Администратор" /password "demo-pw"
echo "   modules of its configuration:"
"$sim_native" /sim-show "$demo/base" | sed 's/^/     /'

# Paths as the program sees them.
if [ $mode = wine ]; then
    cp "$windows/tools/designer-sim/1cv8.exe" "$demo/1cv8.exe"
    winpath() { echo "Z:${1//\//\\}"; }
    exe=$(winpath "$demo/1cv8.exe")
else
    cp "$sim_native" "$demo/1cv8"
    winpath() { echo "$1"; }
    exe=$(winpath "$demo/1cv8")
fi
base=$(winpath "$demo/base/1Cv8.1CD")
dump=$(winpath "$demo/dump")

echo
echo "== 2. The project demo.ini with three insertion tasks"
# Written as a user's project file: code page 1251, CR LF, line breaks of multi-line values as "®".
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
b_loadcf=0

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
} | sed 's/$/\r/' | iconv -f UTF-8 -t CP1251 > "$demo/demo.ini"
to_utf8 < "$demo/demo.ini" | tr -d '\r' | sed -n '/^\[file\]/,$p' | sed 's/^/     /'

modules=("Документ.Заказ.МодульОбъекта" "Справочник.Валюты.МодульМенеджера" "ОбщийМодуль.ОбщегоНазначения.Модуль")
show_db() { "$sim_native" /sim-show "$demo/base" /db "$1"; }
for m in "${modules[@]}"; do show_db "$m" > "$demo/before-$m.txt"; done

if [ $mode = wine ]; then
    wine_session_start
    trap wine_session_stop EXIT
    cp "$windows/ui/win32/Zarnell.exe" "$demo/Zarnell.exe"
fi
run_zarnell() {
    set +e
    if [ $mode = wine ]; then
        (cd "$demo" && LC_ALL=ru_RU.UTF-8 wine Zarnell.exe /p demo.ini)
    else
        (cd "$demo" && "$ZARNELL_ROOT/$native/app/zarnell" /p demo.ini)
    fi
    code=$?
    set -e
    echo "   exit code: $code"
    echo "   run log Zarnell.txt:"
    to_utf8 < "$demo/Zarnell.txt" | tr -d '\r' | sed 's/^/     | /'
}

echo
echo "== 3. Unattended run: Zarnell /p demo.ini (jobs 1 to 5: dump, insert, load, check, update)"
run_zarnell
first=$code

echo
echo "== 4. What changed in the database configuration"
for m in "${modules[@]}"; do
    echo "   $m:"
    diff <(cat "$demo/before-$m.txt") <(show_db "$m") | sed 's/^/     /' || true
done

echo
echo "== 5. The same run again: every block is found by its fingerprint, nothing is loaded"
run_zarnell
second=$code

echo
if [ "$first" -eq 0 ] && [ "$second" -eq 0 ]; then
    echo "Demo finished: both runs succeeded (exit code 0). Files are in $demo"
else
    echo "Demo finished: a run FAILED (exit codes $first and $second). Files are in $demo"
    exit 1
fi
