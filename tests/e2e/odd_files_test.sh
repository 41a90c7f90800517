#!/usr/bin/env bash
# Both real programs with settings and data files of odd shapes: a device, a FIFO, a key nested
# 20,000 levels, a symbolic link, and a refrigerant library that is a folder or too large. Each
# run must end by itself with its usual status (a timeout marks a hang) and say what it met.
set -u
cli=$1
window=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

mkdir -p "$tmp/home/Documents" "$tmp/apps/Marrowfield/Common Files" "$tmp/dotfiles"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"ProgramFilesDir"="%s/apps"\r\n' \
    "$tmp" >"$tmp/machine.reg"
mkfifo "$tmp/fifo.reg"
{
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER'
    for ((i = 0; i < 20000; i++)); do printf '\\k'; done
    printf ']\r\n"leaf"=dword:00000001\r\n'
} >"$tmp/deep.reg"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Marrowfield]\r\n"user"="Linked"\r\n' \
    >"$tmp/dotfiles/user.reg"
ln -s dotfiles/user.reg "$tmp/linked.reg"

# run <program> <user settings> [arguments]: status and standard error of one run.
run() {
    local program=$1 user=$2
    shift 2
    HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" KESTRINE_USER_REGISTRY="$user" \
        KESTRINE_MACHINE_REGISTRY="$tmp/machine.reg" timeout 30 "$program" "$@" 2>"$tmp/err" >"$tmp/out"
}

# kestrine-cli info reads every settings file without changing it.
for user in /dev/zero "$tmp/fifo.reg"; do
    run "$cli" "$user" info
    status=$?
    [ "$status" -eq 0 ] || fail "info with $user: status $status"
    grep -q "Cannot read settings file '$user': not a regular file; the settings start empty." "$tmp/err" ||
        fail "info with $user: no report: $(cat "$tmp/err")"
done
run "$cli" "$tmp/deep.reg" info
[ $? -eq 0 ] || fail "info with the deep key"
grep -q "line 3: the key is nested deeper than 512 levels" "$tmp/err" || fail "deep key not reported"
run "$cli" "$tmp/linked.reg" info
grep -q "^user: Linked$" "$tmp/out" || fail "info does not read through the link"

library="$tmp/apps/Marrowfield/Common Files/RefLib8.rdf"
mkdir "$library"
run "$cli" "$tmp/user.reg" info
[ $? -eq 0 ] || fail "info with a folder as the refrigerant library"
grep -q "kestrine-cli info: Refrigerant library treated as missing: '$library' is not a file" "$tmp/err" ||
    fail "folder library not reported: $(cat "$tmp/err")"
rmdir "$library"
printf '[R22]\r\nlh=1,2,abc,4\r\n' >"$library"
truncate -s 4194305 "$library"
run "$cli" "$tmp/user.reg" info
[ $? -eq 0 ] || fail "info with an oversized refrigerant library"
grep -q "Refrigerant library treated as missing: File '$library' is larger than 4194304 bytes" "$tmp/err" ||
    fail "oversized library not reported: $(cat "$tmp/err")"

# The window: started offscreen and closed with SIGTERM, as a session's end closes it. It saves
# its placement on the way out.
window_run() {
    local user=$1
    HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" KESTRINE_USER_REGISTRY="$user" \
        KESTRINE_MACHINE_REGISTRY="$tmp/machine.reg" QT_QPA_PLATFORM=offscreen \
        timeout 60 "$window" 2>"$tmp/err" &
    local pid=$!
    # Until the first save has made the program's key (or said it cannot).
    for ((i = 0; i < 100; i++)); do
        [ -f "$user" ] && grep -qs 'Marrowfield\\kestrine\]' "$user" && break
        grep -qs "not a regular file\|Cannot open lock file\|Cannot read settings file" "$tmp/err" && break
        sleep 0.2
    done
    sleep 1
    kill -TERM "$pid"
    wait "$pid"
}
for user in /dev/zero "$tmp/fifo.reg"; do
    window_run "$user"
    status=$?
    [ "$status" -eq 0 ] || fail "window with $user: status $status: $(cat "$tmp/err")"
    grep -q "the settings of this run are not saved" "$tmp/err" || fail "window with $user: $(cat "$tmp/err")"
done
[ -p "$tmp/fifo.reg" ] || fail "the FIFO was replaced"
ls "$tmp" | grep -q '^fifo\.reg\.' && fail "files made beside the FIFO: $(ls "$tmp")"
# A file that cannot be opened (a loop of links) is told once, not again by each save.
ln -s loop-b.reg "$tmp/loop-a.reg"
ln -s loop-a.reg "$tmp/loop-b.reg"
window_run "$tmp/loop-a.reg"
status=$?
[ "$status" -eq 0 ] || fail "window with a loop of links: status $status: $(cat "$tmp/err")"
[ "$(grep -c "loop-a.reg" "$tmp/err")" -eq 1 ] || fail "window with a loop of links: $(cat "$tmp/err")"
grep -q "the settings of this run are not saved" "$tmp/err" || fail "window with a loop of links: $(cat "$tmp/err")"
# A save that fails says why on standard error, not only in a box nobody may see.
printf 'Windows Registry Editor Version 5.00\r\n' >"$tmp/locked.reg"
mkdir "$tmp/locked.reg.lock"
window_run "$tmp/locked.reg"
status=$?
[ "$status" -eq 0 ] || fail "window with an unusable lock: status $status: $(cat "$tmp/err")"
grep -q "^kestrine: Cannot open lock file '$tmp/locked.reg.lock': Is a directory\.$" "$tmp/err" ||
    fail "window with an unusable lock: $(cat "$tmp/err")"
window_run "$tmp/deep.reg"
status=$?
[ "$status" -eq 0 ] || fail "window with the deep key: status $status"
ls "$tmp" | grep -q '^deep\.reg\.corrupt-' || fail "the deep file was not moved aside"
window_run "$tmp/linked.reg"
status=$?
[ "$status" -eq 0 ] || fail "window with the linked file: status $status"
[ -L "$tmp/linked.reg" ] || fail "the link was replaced"
grep -q '"WinState"' "$tmp/dotfiles/user.reg" || fail "the link's target holds no placement"
grep -q '"user"="Linked"' "$tmp/dotfiles/user.reg" || fail "the link's target lost its value"

exit $failed
