#!/usr/bin/env bash
# make dist: the two release archives in build/dist/, made from the tree and the two builds alone.
#
#   Zarnell-<version>-windows-x64.zip      Zarnell.exe, README.md (the user's guide), sample.ini, LICENSE
#   zarnell-<version>-linux-x86_64.tar.gz  zarnell and the same documents
#
# Two runs on one commit give byte-identical archives: the programs are built without time stamps,
# every file of an archive gets the commit's time, a fixed owner and fixed permissions, and the
# entries are in a fixed order. Expects both builds made (make dist builds them first).
set -euo pipefail
ZARNELL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ZARNELL_ROOT"

native=build/native/ui/headless/zarnell
windows=build/windows/ui/win32/Zarnell.exe
for program in "$native" "$windows"; do
    [ -x "$program" ] || { echo "dist: $program is missing: build first (make build)" >&2; exit 1; }
done

version=$("$native" --version | awk '{ print $2 }')
# The commit's time, so that nothing of the day of the build gets into an archive.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}

out=build/dist
rm -rf "$out"
mkdir -p "$out/stage"
windows_name=Zarnell-$version-windows-x64
linux_name=zarnell-$version-linux-x86_64

# Zarnell.exe comes stripped from its release build (strip would stamp a PE file with the time of
# the day); the Linux program is stripped here.
stage() {
    local folder=$1 program=$2 strip=$3
    mkdir -p "$folder"
    cp "$program" "$folder/"
    [ -z "$strip" ] || "$strip" --strip-all "$folder/$(basename "$program")"
    cp README.md LICENSE release/sample.ini "$folder/"
    chmod 0644 "$folder"/*
    chmod 0755 "$folder/$(basename "$program")" "$folder"
    find "$folder" -exec touch -h -d "@$epoch" {} +
}
stage "$out/stage/$windows_name" "$windows" ""
stage "$out/stage/$linux_name" "$native" strip

# zip stores local times: UTC makes them the same on every machine. -X leaves out the owner and
# the extra time fields, -D the folder entries; the names come sorted on standard input.
(cd "$out/stage" && find "$windows_name" -type f | LC_ALL=C sort |
    TZ=UTC zip -q -X -D -@ "../$windows_name.zip")
(cd "$out/stage" && tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --format=gnu -cf - "$linux_name" | gzip -9 -n > "../$linux_name.tar.gz")
rm -rf "$out/stage"

echo "dist: version $version"
(cd "$out" && sha256sum -- *.zip *.tar.gz | sed 's/^/dist: /')
