#!/usr/bin/env bash
# The installed program on a real X server: real key events into a box, then the window's
# pixels. Skips (status 77) where Xvfb or xdotool is missing.
set -u
build=$1
for tool in Xvfb xdotool xwd convert; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
tmp=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null || fail "install"
[ -f "$tmp/prefix/bin/Help/Index.htm" ] || fail "help page not installed beside the program"
[ -f "$tmp/prefix/share/applications/kestrine.desktop" ] || fail "desktop entry not installed"

exec 3<>"$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$tmp/displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/displayfd")"
[ "$DISPLAY" != ":" ] || fail "Xvfb did not start"

mkdir -p "$tmp/home"
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" KESTRINE_USER_REGISTRY="$tmp/user.reg" \
    KESTRINE_MACHINE_REGISTRY="$tmp/machine.reg" LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:${LSAN_OPTIONS:-}" \
    "$tmp/prefix/bin/kestrine" >"$tmp/app.log" 2>&1 &
app=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kestrine 1\.0\.1\.0$' | head -n1)
[ -n "$wid" ] || { cat "$tmp/app.log"; fail "no window"; }
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y: the client area's corner

pixel() {  # colour of the client pixel (x, y) as "r,g,b"
    xwd -root -silent | convert xwd:- -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | tail -n1
}
wait_pixel() {  # x, y, colour: true once the pixel shows it (the program paints on its own time)
    for _ in $(seq 50); do
        [ "$(pixel "$1" "$2")" = "$3" ] && return 0
        sleep 0.2
    done
    return 1
}
# The teal frame round the diagram, and the hot inlet's marker for 35.0 (row 45 of the image).
wait_pixel 200 248 "0,128,128" || fail "teal frame: $(pixel 200 248)"
wait_pixel 108 293 "255,0,0" || fail "hot inlet marker at start-up: $(pixel 108 293)"

# Click into Hot 1, clear it, type 80 and leave with Tab: the pass redraws the diagram.
xdotool mousemove --window "$wid" 150 58 click 1
xdotool key --window "$wid" End BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --window "$wid" --delay 20 80
xdotool key --window "$wid" Tab
# Hot 1 at 80 maps to row 32: the marker moved up.
wait_pixel 108 280 "255,0,0" || fail "hot inlet marker after typing 80: $(pixel 108 280)"
[ "$(pixel 108 293)" != "255,0,0" ] || fail "the old marker is still there"

# A session's end closes the window as the user would: the placement is saved, status 0.
kill -TERM "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "still running after SIGTERM"
wait "$app"
status=$?
app=
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '"Left"=' "$tmp/user.reg" || fail "placement not saved"
echo "PASS"
