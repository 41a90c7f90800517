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

# No display: one line that says so and points to kestrine-cli, status 1, no settings written.
run_without_display() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$tmp/home" \
        XDG_CONFIG_HOME="$tmp/config" KESTRINE_USER_REGISTRY="$tmp/user.reg" \
        KESTRINE_MACHINE_REGISTRY="$tmp/machine.reg" "$@" timeout 30 "$exe" 2>&1
}
out=$(run_without_display)
status=$?
line="kestrine: no display to open the window on (DISPLAY is not set); kestrine-cli calculates without one."
[ "$status" -eq 1 ] || { echo "without a display: status $status, expected 1" >&2; echo "$out"; exit 1; }
[ "$out" = "$line" ] || { echo "without a display, printed:" >&2; echo "$out" >&2; exit 1; }
out=$(run_without_display QT_QPA_PLATFORM=xcb)
[ "$out" = "$line" ] || { echo "with the xcb platform named, printed:" >&2; echo "$out" >&2; exit 1; }
# A display that names no server: one line with the display, Qt's reason and the same advice,
# status 1 (not an abort).
out=$(run_without_display DISPLAY=:4242 XAUTHORITY=/dev/null)
status=$?
[ "$status" -eq 1 ] || { echo "unreachable display: status $status, expected 1" >&2; echo "$out"; exit 1; }
[ "$out" = "kestrine: the window system cannot be reached (DISPLAY is ':4242': could not connect to display :4242); kestrine-cli calculates without a display." ] || {
    echo "unreachable display, printed:" >&2
    echo "$out" >&2
    exit 1
}
[ ! -e "$tmp/user.reg" ] || { echo "settings written without a display" >&2; exit 1; }
