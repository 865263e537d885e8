#!/usr/bin/env bash
# The layer graph of docs/design.md against the tree: each part of the program includes headers of its
# own layer and of the layers the graph says it uses, and of no other; each use the graph states is made;
# and, given what CMake links, each part's library links exactly the layers it uses.
#
# One more rule: the task list control is a view of the dialog. Its headers (the control, its cells,
# the list-view interface and model) are included only by the seam that defines them and by the ui;
# the jobs, the project and the pipeline work with the task model (project/InsertTaskData.h).
#
#   scripts/check-layers.sh [tree [links]]
#
#   tree    the tree to check, with its own docs/design.md (default: the tree this script belongs to)
#   links   what CMake links, as tests/layers/CMakeLists.txt writes it into the build folder
#           (layer-links.txt); without it the link lines are not compared
#
# Prints every disagreement and exits with 1; exits with 0 when there is none, 2 when it cannot check.
# The graph is the fenced block marked "layers" in docs/design.md: one line a part, bottom to top,
#   <part> <library> <used part>...
# where a part is a folder (a layer) or one file (the source of a program that lives in a layer's
# folder), and every used part stands on a line above.
set -uo pipefail
tree=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
links=${2:-}
design=docs/design.md

cd "$tree" || exit 2
[ -f "$design" ] || { echo "$tree/$design: no such file"; exit 2; }
if [ -n "$links" ] && [ ! -f "$links" ]; then
    echo "$links: no such file"
    exit 2
fi

graph=$(awk '/^```layers[[:space:]]*$/ { inside = 1; next } inside && /^```/ { exit } inside' "$design" |
    sed 's/#.*//' | awk 'NF')
[ -n "$graph" ] || { echo "$design: no block \`\`\`layers with the layer graph"; exit 2; }

# The folders the graph names hold the files to check; a program's file lies in one of them.
folders=$(awk '$1 !~ /\.(cpp|h)$/ { print $1 }' <<<"$graph" | tr '\n' ' ')
includes=$(
    # shellcheck disable=SC2086
    find $folders -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort |
        xargs -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' 2>/dev/null)

view_headers="seam/ListCtrlStyled.h seam/TaskCell.h seam/ListView.h seam/ListViewModel.h"

awk -v graph="$graph" -v design="$design" -v links_file="$links" -v includes="$includes" -v view_headers="$view_headers" '
function fail(text) { print text; bad = 1 }
# The part a file of the tree belongs to: the program whose file it is, else the longest folder it lies in.
function part_of(path,    i, best) {
    if (path in is_program)
        return path
    best = ""
    for (i = 1; i <= count; ++i)
        if (!(names[i] in is_program) && index(path, names[i] "/") == 1 && length(names[i]) > length(best))
            best = names[i]
    return best
}
function folder_of(part) { if (part in is_program) sub(/\/[^\/]*$/, "", part); return part }
BEGIN {
    n = split(view_headers, v, " ")
    for (i = 1; i <= n; ++i)
        view[v[i]] = 1
    n = split(graph, lines, "\n")
    for (i = 1; i <= n; ++i) {
        k = split(lines[i], f, " ")
        part = f[1]
        if (part in place) { fail(design ": the part " part " stands twice in the layer graph"); continue }
        place[part] = ++count; names[count] = part
        if (part ~ /\.(cpp|h)$/) is_program[part] = 1
        if (k < 2) { fail(design ": the part " part " names no library"); continue }
        library[part] = f[2]; part_of_library[f[2]] = part
        for (j = 3; j <= k; ++j) {
            if (!(f[j] in place) || f[j] in is_program)
                fail(design ": " part " uses " f[j] ", which is no layer on a line above it")
            else
                uses[part, f[j]] = 1
        }
        uses_text[part] = ""
        for (j = 3; j <= k; ++j) uses_text[part] = uses_text[part] " " f[j]
    }
    for (i = 1; i <= count; ++i)
        if (system("test -e \"" names[i] "\"") != 0)
            fail(design ": the part " names[i] " of the layer graph is not in the tree")

    # The include lines: file:line:text.
    n = split(includes, lines, "\n")
    for (i = 1; i <= n; ++i) {
        if (lines[i] == "") continue
        file = lines[i]; sub(/:.*/, "", file)
        rest = substr(lines[i], length(file) + 2)
        line = rest; sub(/:.*/, "", line)
        header = rest; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
        own = part_of(file); target = part_of(header)
        if ((header in view) && own != "seam" && own !~ /^ui/) {
            fail(file ":" line ": includes \"" header "\", a header of the task list view, outside the seam and the ui")
            continue
        }
        if (target == "" || target == own)
            continue
        if ((own, target) in uses) { made[own, target] = 1; continue }
        fail(file ":" line ": includes \"" header "\" of the layer " target ", which " own \
             " does not use (the layer graph in " design ")")
    }
    for (key in uses)
        if (!(key in made)) {
            split(key, pair, SUBSEP)
            fail(design ": " pair[1] " uses " pair[2] ", but no file of " pair[1] " includes a header of it")
        }

    if (links_file == "") exit bad
    # What CMake links: "dir <folder>" for each folder the build entered, "target <name> <folder>
    # <linked item>..." for each library and program defined there, "source <name> <file>" for each
    # file it compiles.
    while ((getline entry < links_file) > 0) {
        k = split(entry, f, " ")
        if (f[1] == "dir") entered[f[2]] = 1
        if (f[1] == "source") { compiled_into[f[3]] = f[2]; compiles[f[2], f[3]] = 1 }
        if (f[1] != "target") continue
        defined[f[2]] = f[3]
        linked[f[2]] = ""
        for (j = 4; j <= k; ++j)
            if (f[j] in part_of_library) linked[f[2]] = linked[f[2]] " " part_of_library[f[j]]
        if (f[3] in place && !(f[2] in part_of_library))
            fail(links_file ": the layer " f[3] " defines the target " f[2] ", which the layer graph does not name")
    }
    close(links_file)
    for (i = 1; i <= count; ++i) {
        part = names[i]; t = library[part]
        if (t == "") continue
        if (!(t in defined)) {
            # A part of the other build only (ui/win32 natively, zarnell on Windows): that build compares it.
            if (part in is_program && part in compiled_into)
                fail(links_file ": the build compiles " part " into " compiled_into[part] ", not into " t)
            else if (!(part in is_program) && folder_of(part) in entered)
                fail(links_file ": the build defines no target " t " for the part " part)
            continue
        }
        if (part in is_program && !((t, part) in compiles))
            fail(links_file ": " t " does not compile " part)
        if (defined[t] != folder_of(part))
            fail(links_file ": " t " is defined in " defined[t] ", not in " folder_of(part))
        k = split(linked[t], f, " ")
        delete got
        for (j = 1; j <= k; ++j) {
            got[f[j]] = 1
            if (!((part, f[j]) in uses))
                fail(t " links " library[f[j]] ", but " part " does not use " f[j] " in the layer graph of " design)
        }
        k = split(uses_text[part], f, " ")
        for (j = 1; j <= k; ++j)
            if (!(f[j] in got))
                fail(t " does not link " library[f[j]] ", which " part " uses in the layer graph of " design)
    }
    exit bad
}'
