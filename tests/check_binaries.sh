#!/usr/bin/env bash
# usage: check_binaries.sh LIBVORNMSG_SO VORNMSG_DLL
# Each library exports the three functions and nothing else, and the DLL needs only Windows itself.
set -euo pipefail

expect() {
    [[ $2 == "$3" ]] && return
    printf '%s: expected "%s", found "%s"\n' "$1" "$3" "$2" >&2
    exit 1
}

readonly EXPORTS="control fetch fetchOne"
expect "exports of $1" "$(nm -D --defined-only -j "$1" | xargs)" "$EXPORTS"

headers=$(x86_64-w64-mingw32-objdump -p "$2")
expect "format of $2" "$(awk '/file format/ { print $NF }' <<<"$headers")" pei-x86-64
expect "exports of $2" \
    "$(sed -n '/Ordinal\/Name Pointer/,/^$/s/.*\] //p' <<<"$headers" | tail -n +2 | xargs)" "$EXPORTS"
expect "foreign imports of $2" "$(awk '/DLL Name/ && tolower($NF) !~ \
    /^(advapi32|bcrypt|crypt32|kernel32|msvcrt|mswsock|user32|ws2_32)\.dll$/' <<<"$headers")" ""
