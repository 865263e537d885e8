#!/usr/bin/env bash
# The release archives do not depend on where the tree was checked out: the committed HEAD, cloned
# into two folders of different paths, builds the two programs in each (nothing else: the archives
# need only them), and make dist's step gives byte-identical archives in both. Neither program, even
# before strip, holds the path of its checkout. Needs no Wine; run by scripts/run-tests.sh.
set -euo pipefail
ZARNELL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$ZARNELL_ROOT"

fail() { echo "dist path test: $*" >&2; exit 1; }

commit=$(git rev-parse --verify --quiet "HEAD^{commit}") || fail "$ZARNELL_ROOT is not a git checkout with a commit"
jobs=$(nproc 2>/dev/null || echo 2)
# Paths of different lengths, so that a path that got into a program would also shift what follows it.
checkouts=("$ZARNELL_ROOT/build/dist-path-a" "$ZARNELL_ROOT/build/dist-path-b/deeper")
rm -rf build/dist-path-a build/dist-path-b

for dir in "${checkouts[@]}"; do
    mkdir -p "$(dirname "$dir")"
    # --shared borrows the objects of this repository, so a clone costs no copy of the history.
    git clone --quiet --shared --no-checkout "$ZARNELL_ROOT" "$dir"
    git -C "$dir" checkout --quiet --detach "$commit"
    (
        cd "$dir"
        log=$dir/build/dist-path.log
        mkdir -p build
        { cmake --preset native && cmake --build --preset native -j"$jobs" --target zarnell &&
          cmake --preset windows && cmake --build --preset windows -j"$jobs" --target Zarnell &&
          bash scripts/dist.sh; } >"$log" 2>&1 || { tail -n 30 "$log" >&2; exit 1; }
    ) || fail "the release of $commit could not be made in $dir"
    for program in build/native/ui/headless/zarnell build/windows/ui/win32/Zarnell.exe; do
        ! grep -q -a -F "$dir" "$dir/$program" || fail "$program built in $dir holds that path"
    done
done

a=${checkouts[0]}/build/dist
b=${checkouts[1]}/build/dist
names_a=$(cd "$a" && ls)
names_b=$(cd "$b" && ls)
[ "$names_a" = "$names_b" ] || fail "the two checkouts made different archives:"$'\n'"$names_a"$'\n'"$names_b"
[ "$(wc -l <<<"$names_a")" = 2 ] || fail "expected the two archives, found:"$'\n'"$names_a"
while read -r name; do
    cmp -s "$a/$name" "$b/$name" || fail "$name differs between ${checkouts[0]} and ${checkouts[1]}"
done <<<"$names_a"
echo "dist path test: both archives of $commit are byte-identical from two checkout paths"
rm -rf build/dist-path-a build/dist-path-b
