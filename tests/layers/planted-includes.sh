#!/usr/bin/env bash
# Plants one disagreement at a time into a copy of the tree (an include line, an edit of the layer
# graph) or of what the build links, and checks the layer check's verdict and report on it.
#   planted-includes.sh <tree> <layer-links.txt of a build>
set -uo pipefail
top=$1
links=$2
check=$top/scripts/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# $1 what was planted, $2 expected exit code, $3 a text the report must hold ("" when it must be empty),
# $4 the tree, $5 the links file or "".
judge() {
    local what=$1 expected=$2 text=$3 output status
    output=$(bash "$check" "$4" ${5:+"$5"})
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAILED: $what: exit code $status, expected $expected: $output"
        failures=$((failures + 1))
    elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$output"; then
        echo "FAILED: $what: the report does not say \"$text\": $output"
        failures=$((failures + 1))
    elif [ -z "$text" ] && [ -n "$output" ]; then
        echo "FAILED: $what: a report where none was due: $output"
        failures=$((failures + 1))
    fi
}
planted_nothing() {
    echo "FAILED: the edit $1 changed nothing"
    failures=$((failures + 1))
}
fresh_tree() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree/docs"
    (cd "$top" && cp -r platform base seam project patch designer app ui "$work/tree/" &&
        cp docs/design.md "$work/tree/docs/")
}

# file the include is planted in | the included header | expected exit code of the check
includes="
project/IniFile.cpp|app/RunLog.h|1
project/ProjectFile.cpp|ui/resource.h|1
platform/WholeFile.cpp|base/TextValues.h|1
base/TextValues.cpp|platform/Platform.h|1
patch/JobInsert.cpp|designer/DesignerJobs.h|1
designer/Jobs.cpp|patch/InsertJob.h|1
seam/TaskCell.cpp|project/IniFile.h|1
ui/MyZarnellDlg.cpp|ui/headless/HeadlessUi.h|1
ui/headless/HeadlessUi.cpp|ui/win32/Win32Ui.h|1
ui/headless/HeadlessUi.cpp|ui/MyZarnellDlg.h|1
ui/win32/WinMain.cpp|app/Usage.h|1
app/RunAll.cpp|patch/InsertJob.h|0
ui/headless/main_posix.cpp|ui/MyZarnellDlg.h|0
patch/JobInsert.cpp|seam/ListCtrlStyled.h|1
project/ProjectFile.h|seam/ListCtrlStyled.h|1
app/RunAll.cpp|seam/TaskCell.h|1
designer/Jobs.cpp|seam/ListView.h|1
project/JobContext.cpp|seam/ListViewModel.h|1
ui/TaskList.cpp|seam/ListCtrlStyled.h|0
ui/headless/HeadlessUi.cpp|seam/ListViewModel.h|0
seam/TaskCell.cpp|seam/ListView.h|0
project/JobContext.h|seam/WindowSeam.h|0
patch/JobInsert.cpp|patch/ModuleText.h|0
"
while IFS='|' read -r file header expected; do
    [ -n "$file" ] || continue
    fresh_tree
    printf '#include "%s"\n' "$header" >>"$work/tree/$file"
    if [ "$expected" -eq 1 ]; then text="$file:"; else text=""; fi
    judge "$file including $header" "$expected" "$text" "$work/tree" ""
done <<<"$includes"

# an edit of the graph's line of one part (sed) | expected exit code | what the report says
graph_edits="
s#^base  *zarnell_base *\$#base zarnell_base platform#|1|base uses platform, but no file of base includes
s#^seam  *zarnell_seam .*#seam zarnell_seam base platform project#|1|seam uses project, which is no layer on a line above it
s#^designer  *zarnell_designer .*#designer zarnell_designer project base platform patch#|1|designer uses patch, but no file
s#^project  *zarnell_project .*#project zarnell_project seam base#|1|includes \"platform/
s#^app  *zarnell_app .*#app zarnell_app patch designer project seam base platform ui/headless/main_posix.cpp#|1|which is no layer
s#^ui/win32  *.*#&\nui/win32 zarnell_win32 ui seam platform#|1|the part ui/win32 stands twice
s#^ui/headless  *.*#&\nui/console zarnell_console seam#|1|the part ui/console of the layer graph is not in the tree
"
while IFS='|' read -r edit expected text; do
    [ -n "$edit" ] || continue
    fresh_tree
    sed -i "$edit" "$work/tree/docs/design.md" || failures=$((failures + 1))
    cmp -s "$top/docs/design.md" "$work/tree/docs/design.md" && planted_nothing "$edit"
    judge "the graph edited by $edit" "$expected" "$text" "$work/tree" ""
done <<<"$graph_edits"
fresh_tree
sed -i 's|^```layers|```text|' "$work/tree/docs/design.md"
judge "a design page without the graph" 2 "no block" "$work/tree" ""

# an edit of what the build links (sed) | expected exit code | what the report says
link_edits="
s#^target zarnell_base base *\$#& zarnell_platform#|1|zarnell_base links zarnell_platform, but base does not use platform
s#^\(target zarnell_patch .*\) zarnell_seam#\1#|1|zarnell_patch does not link zarnell_seam, which patch uses
s#^target zarnell_designer .*#& zarnell_patch#|1|zarnell_designer links zarnell_patch
s#^target zarnell_ui .*##|1|the build defines no target zarnell_ui for the part ui
s#^target zarnell_seam seam#target zarnell_seam project#|1|zarnell_seam is defined in project, not in seam
s#^dir seam\$#&\ntarget zarnell_seam_extra seam zarnell_base#|1|the layer seam defines the target zarnell_seam_extra
s#^target zarnell_headless .*#& winmm m pthread#|0|
s#^source zarnell ui/headless/main_posix.cpp#source zarnell ui/headless/HeadlessUi.cpp#|1|zarnell does not compile ui/headless/main_posix.cpp
s#^target zarnell ui/headless .*##;s#^source zarnell #source zarnell_cli #|1|compiles ui/headless/main_posix.cpp into zarnell_cli, not into zarnell
s#^target zarnell ui/headless .*##;s#^source zarnell .*##|0|
"
while IFS='|' read -r edit expected text; do
    [ -n "$edit" ] || continue
    sed "$edit" "$links" >"$work/links.txt" || failures=$((failures + 1))
    cmp -s "$links" "$work/links.txt" && planted_nothing "$edit"
    judge "the links edited by $edit" "$expected" "$text" "$top" "$work/links.txt"
done <<<"$link_edits"
judge "the links of the build" 0 "" "$top" "$links"
judge "a links file that is missing" 2 "no such file" "$top" "$work/missing.txt"

[ "$failures" -eq 0 ] && echo "every planted disagreement judged as expected"
exit $((failures > 0))
