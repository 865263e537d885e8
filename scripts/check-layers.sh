#!/usr/bin/env bash
# The layers of the program and the one rule between them: a file includes headers of its own layer
# and of the layers below it, never of a layer above nor of a neighbour on the same level.
#
#   scripts/check-layers.sh [tree]     (default: the tree this script belongs to)
#
# Prints every include line that breaks the rule and exits with 1; exits with 0 when there is none.
# The build enforces the same order (each layer's library sees only the layers it links); this check
# says it in words a reviewer can read, and also covers the neighbours that share a level.
set -uo pipefail
tree=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

# Folder, then its level, bottom to top. Folders of one level must not include each other.
layers="
platform    0
base        1
seam        2
project     3
patch       4
designer    4
app         5
ui          6
ui/headless 7
ui/win32    7
"

cd "$tree" || exit 2
folders=$(awk 'NF == 2 { print $1 }' <<<"$layers" | tr '\n' ' ')
# shellcheck disable=SC2086
find $folders -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort |
    xargs grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' 2>/dev/null |
    awk -v layers="$layers" '
    BEGIN {
        n = split(layers, lines, "\n")
        for (i = 1; i <= n; ++i)
            if (split(lines[i], f, " ") == 2) { level[f[1]] = f[2]; names[++count] = f[1] }
    }
    # The layer of a path: the longest layer folder it lies in ("" outside every layer).
    function layer_of(path,    i, best) {
        best = ""
        for (i = 1; i <= count; ++i)
            if (index(path, names[i] "/") == 1 && length(names[i]) > length(best))
                best = names[i]
        return best
    }
    {
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        line = rest; sub(/:.*/, "", line)
        header = rest; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
        own = layer_of(file); target = layer_of(header)
        if (target == "" || target == own)
            next
        if (level[target] < level[own])
            next
        printf "%s:%s: includes \"%s\" of the layer %s, which is not below %s\n", file, line, header, target, own
        bad = 1
    }
    END { exit bad }'
