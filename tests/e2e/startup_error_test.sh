#!/usr/bin/env bash
# The real program with a malformed refrigerant library in its data folder: the start-up
# stops with the library's message and a non-zero status, before any window.
set -u
exe=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home/Documents" "$tmp/apps/Marrowfield/Common Files"
printf '[R22]\r\nlh=1,2,abc,4\r\n' >"$tmp/apps/Marrowfield/Common Files/RefLib8.rdf"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"ProgramFilesDir"="%s/apps"\r\n' \
    "$tmp" >"$tmp/machine.reg"
out=$(HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" KESTRINE_USER_REGISTRY="$tmp/user.reg" \
    KESTRINE_MACHINE_REGISTRY="$tmp/machine.reg" QT_QPA_PLATFORM=offscreen \
    timeout 30 "$exe" 2>&1)
status=$?
echo "$out"
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
    echo "expected a failed start-up, got status $status" >&2
    exit 1
fi
grep -qF "kestrine: $tmp/apps/Marrowfield/Common Files/RefLib8.rdf, [R22] lh: 'abc' is not a valid floating point value." <<<"$out" || {
    echo "the library's message is missing" >&2
    exit 1
}
# The settings of a run that never had a window are not written.
[ ! -e "$tmp/user.reg" ] || { echo "settings written by a failed start-up" >&2; exit 1; }
