#!/usr/bin/env bash
# Plants one include at a time into a copy of the tree and checks the layer check's verdict on it.
set -uo pipefail
top=$1
check=$top/scripts/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# file the include is planted in | the included header | expected exit code of the check
cases="
project/IniFile.cpp|app/RunLog.h|1
project/ProjectFile.cpp|ui/resource.h|1
platform/WholeFile.cpp|base/TextValues.h|1
patch/JobInsert.cpp|designer/DesignerJobs.h|1
designer/Jobs.cpp|patch/InsertJob.h|1
seam/TaskCell.cpp|project/IniFile.h|1
ui/MyZarnellDlg.cpp|ui/headless/HeadlessUi.h|1
ui/headless/HeadlessUi.cpp|ui/win32/Win32Ui.h|1
app/RunAll.cpp|patch/InsertJob.h|0
ui/headless/HeadlessUi.cpp|ui/MyZarnellDlg.h|0
patch/JobInsert.cpp|patch/ModuleText.h|0
"
while IFS='|' read -r file header expected; do
    [ -n "$file" ] || continue
    rm -rf "$work/tree"
    mkdir -p "$work/tree"
    (cd "$top" && cp -r platform base seam project patch designer app ui "$work/tree/")
    printf '#include "%s"\n' "$header" >>"$work/tree/$file"
    output=$(bash "$check" "$work/tree")
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAILED: $file including $header: exit code $status, expected $expected"
        failures=$((failures + 1))
    elif [ "$expected" -eq 1 ] && ! grep -qF "$file:" <<<"$output"; then
        echo "FAILED: $file including $header: the report does not name the file: $output"
        failures=$((failures + 1))
    fi
done <<<"$cases"
[ "$failures" -eq 0 ] && echo "every planted include judged as expected"
exit $((failures > 0))
