#!/usr/bin/env bash
# The installed program on a real X server, as a person meets it: with no window manager and
# under openbox, driven by real clicks, keys and wheel notches. Checks the window's pixels, its
# title property, the placement it saves and brings back start after start, the notice about an
# unreadable settings file and, where D-Bus, the AT-SPI bus and pyatspi are installed, what a
# screen reader reads. Drives every action by its key too, and looks at the diagram at twice
# the pixels (QT_SCALE_FACTOR=2). Skips (status 77) where Xvfb or xdotool is missing.
set -u
build=$1
here=$(cd "$(dirname "$0")" && pwd)

# A screen reader listens on the session bus: this test brings its own.
if [ -z "${KESTRINE_E2E_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
    export KESTRINE_E2E_BUS=1
    exec dbus-run-session -- "$0" "$@"
fi
for tool in Xvfb xdotool xwd xwininfo xprop convert; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

tmp=$(mktemp -d)
mode=setup
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    [ -n "${bus:-}" ] && kill "$bus" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL ($mode): $*" >&2; exit 1; }
# Runs the command until it succeeds, for at most ten seconds.
poll() {
    for _ in $(seq 50); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}
# For a server or window manager starting on a loaded machine (a sanitizer build beside it).
poll_slow() {
    for _ in $(seq 150); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null || fail "install"
[ -f "$tmp/prefix/share/kestrine/Help/Index.htm" ] || fail "help page not installed in the share folder"
for size in 16 32 48 256; do
    [ -f "$tmp/prefix/share/icons/hicolor/${size}x$size/apps/kestrine.png" ] ||
        fail "no $size x $size icon installed"
done
[ -e "$tmp/prefix/bin/Help" ] && fail "a help folder installed beside the program"
entry=$tmp/prefix/share/applications/kestrine.desktop
[ -f "$entry" ] || fail "desktop entry not installed"
grep -qx 'Exec=kestrine' "$entry" || fail "desktop entry: $(grep '^Exec=' "$entry")"

screen_reader=
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -x /usr/libexec/at-spi-bus-launcher ] &&
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    screen_reader=1
else
    echo "no AT-SPI bus or pyatspi: screen-reader checks skipped"
fi
# A fresh X server (and accessibility bus) for each way of running: what one run leaves in the
# server's input state must not decide the next. The screen is 1024 x 768 unless given.
# Without -noreset the server starts over each time its last client leaves (the program between
# two starts, with no window manager), and a program connecting meanwhile is turned away.
start_display() {
    rm -f "$tmp/displayfd"
    exec 3<>"$tmp/displayfd"
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
    xvfb=$!
    poll_slow test -s "$tmp/displayfd" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$tmp/displayfd")"
    poll_slow xprop -root >/dev/null 2>&1 || fail "no connection to Xvfb on $DISPLAY"
    if [ -n "$screen_reader" ]; then
        /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
        bus=$!
    fi
}
# Starts openbox on the display; a start that never shows the window manager (seen now and
# then on a loaded machine) is given up and tried again.
start_wm() {
    for _ in 1 2 3; do
        openbox >"$tmp/openbox.log" 2>&1 &
        wm=$!
        poll has_wm && return 0
        kill "$wm" 2>/dev/null
        wait "$wm" 2>/dev/null
    done
    cat "$tmp/openbox.log" >&2
    fail "openbox did not start"
}
stop_display() {
    for pid in ${wm:-} ${bus:-} $xvfb; do
        kill "$pid"
        wait "$pid" 2>/dev/null
    done
    wm= bus= xvfb=
}

# The desktop's document handler, standing in: it notes its working folder and its document;
# or, on a desktop with no program for the page, it fails as xdg-open does.
mkdir -p "$tmp/bin" "$tmp/home"
opener_opens() {
    printf '#!/bin/sh\necho "$(pwd) $1" >"%s/opened"\n' "$tmp" >"$tmp/bin/xdg-open"
    chmod +x "$tmp/bin/xdg-open"
}
opener_fails() {
    printf '#!/bin/sh\necho "xdg-open: no method available for opening $1" >&2\nexit 3\n' \
        >"$tmp/bin/xdg-open"
}
opener_opens
# The message box the program shows, once it is there; and when it has gone.
# The first visible window named $1, looked for again and again for up to 20 s: one search can
# fail outright (BadWindow) when another window goes away while it walks the tree.
find_window() {
    local id
    for _ in $(seq 100); do
        id=$(timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
}
message_box() { find_window '^Kestrine$'; }
box_gone() { ! xdotool search --onlyvisible --name '^Kestrine$' >/dev/null; }
# Return on the box, typed as a person types it. A key sent to the box alone (key --window)
# closes it on the press and loses the release, and then the accessibility bus holds back the
# next program's message box.
close_box() {
    xdotool windowfocus --sync "$1" key Return
    poll box_gone || fail "the message box did not close"
}

# The icon theme the program sees is the test's own, never the machine's (whose icon cache may be
# rewritten while the test runs): by default none at all, so that the window shows the picture
# built into the program; a hicolor theme with a test picture of one colour; and one whose
# pictures cannot be read (empty files, as a theme in the middle of being written).
builtin_icon=$here/../../resources/icons/kestrine-48.png
mkdir -p "$tmp/share-none"
for size in 16 32 48; do
    folder=$tmp/share-theme/icons/hicolor/${size}x$size/apps
    mkdir -p "$folder" "${folder/share-theme/share-broken}"
    convert -size "${size}x$size" xc:'#3c9a1e' "$folder/kestrine.png"
    : >"${folder/share-theme/share-broken}/kestrine.png"
done
theme_icon=$tmp/share-theme/icons/hicolor/48x48/apps/kestrine.png
for share in share-theme share-broken; do
    printf '[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,32x32/apps,48x48/apps\n' \
        >"$tmp/$share/icons/hicolor/index.theme"
    for size in 16 32 48; do
        printf '\n[%sx%s/apps]\nSize=%s\nType=Fixed\n' "$size" "$size" "$size" \
            >>"$tmp/$share/icons/hicolor/index.theme"
    done
done
data_dirs=$tmp/share-none

# Starts the program on the settings file $reg, at the display scale $scale when one is set,
# with the data folders $data_dirs; sets app and wid.
scale=
start() {
    HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_DIRS="$data_dirs" \
        KESTRINE_USER_REGISTRY="$reg" \
        KESTRINE_MACHINE_REGISTRY="$tmp/machine.reg" PATH="$tmp/bin:$PATH" \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        LSAN_OPTIONS="suppressions=$here/lsan.supp:${LSAN_OPTIONS:-}" \
        env ${scale:+QT_SCALE_FACTOR=$scale} "$tmp/prefix/bin/kestrine" >"$tmp/app.log" 2>&1 &
    app=$!
    # A sanitizer build may take longer than one search's 20 s to show its window.
    for _ in 1 2 3; do
        wid=$(find_window '^Kestrine 1\.0\.1\.0$')
        [ -n "$wid" ] && break
    done
    [ -n "$wid" ] || {
        cat "$tmp/app.log"
        kill -0 "$xvfb" 2>/dev/null || { cat "$tmp/xvfb.log"; fail "no window: Xvfb has gone"; }
        fail "no window"
    }
}
gone() { ! kill -0 "$app" 2>/dev/null; }
# A session's end closes the window as the user would: the placement is saved, status 0.
stop() {
    kill -TERM "$app"
    poll gone || fail "still running after SIGTERM"
    wait "$app"
    local status=$?
    app=
    [ "$status" -eq 0 ] || { cat "$tmp/app.log"; fail "exit status $status"; }
}

# The window's 48 x 48 icon, from _NET_WM_ICON (for each size: the width, the height, then as
# many ARGB pixels), in ImageMagick's text form of an image.
window_icon() {
    xprop -id "$wid" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON | sed 's/^[^=]*=//' |
        tr -d ' ' | tr ',' '\n' | awk '
        BEGIN { print "# ImageMagick pixel enumeration: 48,48,255,srgba" }
        state == 0 { w = $1; state = 1; next }
        state == 1 { h = $1; n = w * h; i = 0; state = w == 48 && h == 48 ? 3 : 2; next }
        state == 2 { if (++i == n) state = 0; next }
        state == 3 {
            a = int($1 / 16777216); r = int($1 / 65536) % 256; g = int($1 / 256) % 256
            printf "%d,%d: (%d,%d,%d,%d)\n", i % 48, int(i / 48), r, g, $1 % 256, a
            if (++i == n) state = 0
        }'
}
# Whether the window's icon at 48 x 48 is the picture in the file $1.
shows_icon() {
    window_icon >"$tmp/icon.txt"
    [ "$(compare -metric AE -fuzz 1% "$1" "txt:$tmp/icon.txt" null: 2>&1)" = 0 ]
}

# The client area: X, Y its corner on the screen, W, H its size.
client() {
    eval "$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {print "X=" $4}
        /Absolute upper-left Y/ {print "Y=" $4} /^  Width/ {print "W=" $2}
        /^  Height/ {print "H=" $2}')"
}
sized() {
    client
    [ "$W" = "$1" ] && [ "$H" = "$2" ]
}
# The window manager's frame round the client: "left right top bottom", zeros with none.
frame() {
    local extents
    extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')
    echo "${extents:-0 0 0 0}"
}
# A number of the window's saved placement.
saved() {
    local hex
    hex=$(tr -d '\r' <"$reg" | sed -n "s/^\"$1\"=dword:\([0-9a-f]*\)$/\1/p")
    [ -n "$hex" ] && echo $((16#$hex))
}
# Where the client pixel (x, y) is on the screen; the mouse's actions there.
at() { echo "$((X + $1)) $((Y + $2))"; }
click() { xdotool mousemove $(at "$1" "$2") click 1; }
# The pointer settles over the track bar before the notch: a notch in the same breath as the
# pointer's entry into the window is not always taken as one.
wheel_up() {
    xdotool mousemove $(at 32 300)
    poll pointer_at $(at 32 300)
    xdotool click 4
}
pointer_at() { [ "$(xdotool getmouselocation --shell | head -n2 | tr '\n' ' ')" = "X=$1 Y=$2 " ]; }
pixel() {  # colour of the client pixel (x, y) as "r,g,b"
    xwd -root -silent | convert xwd:- -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | tail -n1
}
shows() { [ "$(pixel "$1" "$2")" = "$3" ]; }
# A fingerprint of the caption of the check box at the given top (bold and regular differ).
caption() { xwd -id "$wid" -silent | convert xwd:- -crop "34x17+25+$1" +repage rgb:- | md5sum; }
differs() { [ "$(caption "$1")" != "$2" ]; }
same() { [ "$(caption "$1")" = "$2" ]; }
# A line "role|name|text" of what the screen reader reads (a grep pattern, whole line).
reads() { /usr/bin/python3 "$here/atspi_tree.py" Kestrine | sed 's/^ *//' | grep -qx -- "$1"; }
expect_read() {
    [ -n "$screen_reader" ] || return 0
    poll reads "$1" || {
        /usr/bin/python3 "$here/atspi_tree.py" Kestrine >&2
        fail "the screen reader never reads: $1"
    }
}

# The same with each object's description: "role|name|text|description".
describes() {
    /usr/bin/python3 "$here/atspi_tree.py" Kestrine --described | sed 's/^ *//' | grep -qx -- "$1"
}
expect_described() {
    [ -n "$screen_reader" ] || return 0
    poll describes "$1" || {
        /usr/bin/python3 "$here/atspi_tree.py" Kestrine --described >&2
        fail "the screen reader never describes: $1"
    }
}
# Keys as a person types them, to the window with the focus.
keys() { xdotool key --delay 40 "$@"; }
# The dialog that asks where to save the picture: once it is there, and when it has gone.
save_dialog() { find_window '^Save picture as$'; }
dialog_gone() { ! xdotool search --onlyvisible --name '^Save picture as$' >/dev/null; }
# Answers the dialog, now open, with the file name $1 (the program adds ".png").
save_as() {
    local dialog
    dialog=$(save_dialog)
    [ -n "$dialog" ] || fail "no Save picture as dialog"
    xdotool windowfocus --sync "$dialog" type --delay 10 "$1"
    xdotool key Return
    poll dialog_gone || fail "the Save picture as dialog did not close"
    poll test -s "$1.png" || fail "no picture saved to $1.png"
}
cancel_dialog() {
    local dialog
    dialog=$(save_dialog)
    [ -n "$dialog" ] || fail "no Save picture as dialog"
    xdotool windowfocus --sync "$dialog" key Escape
    poll dialog_gone || fail "the Save picture as dialog did not close"
}
# The saved picture $2 is the diagram as the screen shows it, $1 device pixels per pixel: all
# of it inside the frame, which the window draws over the picture's outer pixels.
as_on_screen() {
    local w=$(((377 - 2) * $1)) h=$(((241 - 2) * $1))
    xwd -root -silent | convert xwd:- -crop "${w}x$h+$((X + 57 * $1))+$((Y + 249 * $1))" +repage \
        "$tmp/screen.png"
    convert "$2" -crop "${w}x$h+$1+$1" +repage "$tmp/file.png"
    [ "$(compare -metric AE "$tmp/screen.png" "$tmp/file.png" null: 2>&1)" = 0 ]
}
# Whether the label at the given top shows a pixel of the colour "r,g,b" (a stroke's core).
label_shows() {
    xwd -root -silent | convert xwd:- -crop "110x14+$((X + 208))+$((Y + $1))" +repage \
        -format %c histogram:info: | grep -q "($2)"
}
# Whether some object reaches the screen reader without a name ("role||...").
nameless() { /usr/bin/python3 "$here/atspi_tree.py" Kestrine | sed 's/^ *//' | grep -E '^[^|]*\|\|'; }

# Every action by its key, with the mouse only to put the focus somewhere first.
keyboard_minute() {
    client
    poll shows_icon "$builtin_icon" || fail "the window's icon is not the built-in picture"
    poll shows 108 293 "255,0,0" || fail "hot inlet marker at start-up: $(pixel 108 293)"
    if [ -n "$screen_reader" ] && nameless >&2; then fail "objects without a name"; fi
    expect_described 'image|Temperature profiles||Counter-flow: the hot stream (red) runs from Hot 1 35.0 on the left to Hot 2 12.0 on the right; the cold stream (blue) runs from Cold 1 5.0 on the right to Cold 2 11.0 on the left.'

    # Alt+1 clears Hot 1's known mark and Alt+5 ticks the LMTD's, in the Hot 1 box, typing
    # nothing and computing nothing; an LMTD of 10 typed then gives Hot 1 = 24.8 (row 54).
    click 150 58
    keys alt+1 alt+5
    expect_read 'text|Hot 1|35.0'
    keys Tab Tab Tab Tab
    xdotool type --delay 20 10
    keys Tab
    expect_read 'text|Hot 1|24.8'
    poll shows 108 302 "255,0,0" || fail "hot inlet marker for 24.8: $(pixel 108 302)"
    expect_described 'image|Temperature profiles||Counter-flow: the hot stream (red) runs from Hot 1 24.8 on the left to Hot 2 12.0 on the right; the cold stream (blue) runs from Cold 1 5.0 on the right to Cold 2 11.0 on the left.'
    # Back: Hot 1 known, the LMTD not; Ctrl+R puts back the temperatures and recalculates.
    keys alt+1 alt+5 ctrl+r
    expect_read 'text|LMTD|13.8'
    poll shows 108 293 "255,0,0" || fail "hot inlet marker after Ctrl+R: $(pixel 108 293)"

    # F5 recalculates with what the box shows: 80 typed, not yet left.
    click 150 58
    xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace
    xdotool type --delay 20 80
    keys F5
    expect_read 'text|LMTD|27.1'
    poll shows 108 280 "255,0,0" || fail "hot inlet marker after F5: $(pixel 108 280)"
    # A negative difference (Hot 1 10, dth = -2.0) in the readable tone of its dusky pink.
    xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace
    xdotool type --delay 20 10
    keys F5
    expect_read 'label|dth = -2.0|'
    poll label_shows 180 "133,101,101" || fail "the negative difference's colour"
    keys ctrl+r
    expect_read 'text|Hot 1|35.0'

    # F1 opens the help page.
    rm -f "$tmp/opened"
    keys F1
    poll test -s "$tmp/opened" || fail "help page not opened by F1"

    # Ctrl+Shift+C copies the results; pasted into Hot 2 they reach the screen reader, and
    # Escape puts Hot 2 back.
    keys ctrl+shift+c Tab ctrl+v
    expect_read $'35.0\t12.0\t5.0\t11.0\t13.8\tCounter-flow\t24.0\t7.0\t23.0\t6.0\t30.0\tSolved\\.\\.\\.\t0\\.2\t.*'
    keys Escape
    expect_read 'text|Hot 2|12.0'

    # Ctrl+S saves the picture, the one on the screen.
    rm -f "$tmp/saved.png"
    keys ctrl+s
    save_as "$tmp/saved"
    [ "$(identify -format %wx%h "$tmp/saved.png")" = 377x241 ] || fail "saved picture's size"
    poll as_on_screen 1 "$tmp/saved.png" || fail "the saved picture is not the one on the screen"

    # On the chosen arrangement, Shift+F10 opens the diagram's menu with its first entry chosen:
    # the next is Save picture as. The Menu key opens it too; two down is Copy results.
    click 410 59
    keys shift+F10 Down Return
    cancel_dialog
    keys Menu Down Down Return Tab ctrl+v
    expect_read $'35.0\t12.0\t5.0\t11.0\t13.8\tCounter-flow\t24.0\t7.0\t23.0\t6.0\t30.0\tSolved\\.\\.\\.\t0\\.2\t.*'
    keys Escape
    expect_read 'text|Hot 1|35.0'
}

# What a user does in the first minute; the window has just started on $reg.
first_minute() {
    client
    # The teal frame round the diagram, and the hot inlet's marker for 35.0 (row 45 of the image).
    poll shows 200 248 "0,128,128" || fail "teal frame: $(pixel 200 248)"
    poll shows 108 293 "255,0,0" || fail "hot inlet marker at start-up: $(pixel 108 293)"
    expect_read 'label|Solved...|'
    expect_read 'label|dta = 24.0|'

    # A wheel notch over the track bar before any click scales Hot 1 (1.1 times 35).
    wheel_up
    expect_read 'text|Hot 1|38.5'

    # The first click goes to Hot 2: Hot 2 turns bold; Hot 1 is regular.
    local hot2
    hot2=$(caption 90)
    click 150 98
    poll differs 90 "$hot2" || fail "Hot 2 never turned bold"
    local regular
    regular=$(caption 50)
    # The next notch scales Hot 2 from its own value: 1.2 times 12.
    wheel_up
    expect_read 'text|Hot 2|14.4'
    expect_read 'text|Hot 1|38.5'
    # Hot 1 turns bold when entered, and regular again when left.
    click 150 58
    poll differs 50 "$regular" || fail "Hot 1 never turned bold"
    click 150 138
    poll same 50 "$regular" || fail "Hot 1 stayed bold after Cold 1 was clicked"

    # Reset (second tool button), then cross-flow by a click far right of its caption: the
    # caption with the correction factor reaches the screen reader.
    click 46 15
    expect_read 'text|Hot 1|35.0'
    click 410 110
    expect_read 'radio button|Cross-flow  Ft(P 0.20, R 3.83) = 0.851|'
    expect_read 'text|LMTD|11.7'
    click 410 59
    expect_read 'text|LMTD|13.8'

    # Hot 1: clear it, type 80 and leave with Tab; the pass redraws the diagram (row 32).
    click 150 58
    xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace
    xdotool type --delay 20 80
    xdotool key Tab
    poll shows 108 280 "255,0,0" || fail "hot inlet marker after typing 80: $(pixel 108 280)"
    shows 108 293 "255,0,0" && fail "the old marker is still there"

    # Help (third tool button) opens the installed page, none being beside the program, in its
    # own folder.
    rm -f "$tmp/opened"
    click 77 15
    poll test -s "$tmp/opened" || fail "help page not opened"
    local help=$tmp/prefix/share/kestrine/Help
    [ "$(cat "$tmp/opened")" = "$help $help/Index.htm" ] ||
        fail "help opened as: $(cat "$tmp/opened")"

    # Where nothing can open the page, the error box says which page and why.
    opener_fails
    click 77 15
    box=$(message_box)
    [ -n "$box" ] || fail "no error box for a help page that cannot be opened"
    expect_read "label|The help page '$help/Index.htm' cannot be opened: xdg-open ended with status 3: no program to open it was found.|"
    close_box "$box"
    opener_opens
}

modes=(none)
if command -v openbox >/dev/null; then modes+=(openbox); else echo "no openbox: run without a window manager only"; fi
has_wm() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

for mode in "${modes[@]}"; do
    start_display
    if [ "$mode" = openbox ]; then
        start_wm
    fi
    reg=$tmp/$mode.reg

    # Start after start on one settings file: the same client area and the same saved values.
    first=
    for run in 1 2 3; do
        start
        poll sized 447 529 || fail "run $run: client area ${W}x$H"
        title=$(xprop -id "$wid" _NET_WM_NAME)
        [ "$title" = '_NET_WM_NAME(UTF8_STRING) = "Kestrine 1.0.1.0"' ] || fail "title: $title"
        read -r left right top bottom < <(frame)
        [ "$run" = 2 ] && first_minute
        [ "$run" = 3 ] && keyboard_minute
        stop
        [ "$(saved Width)" = $((447 + left + right)) ] || fail "run $run: saved Width $(saved Width)"
        [ "$(saved Height)" = $((529 + top + bottom)) ] || fail "run $run: saved Height $(saved Height)"
        values="$(saved Left) $(saved Top) $(saved Width) $(saved Height)"
        [ -z "$first" ] && first=$values
        [ "$values" = "$first" ] || fail "run $run saved $values, run 1 $first"
    done

    # A saved size of nothing gives a window that can be used, and is saved as such.
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Marrowfield\\kestrine\\MainForm]\r\n"Width"=dword:00000000\r\n"Height"=dword:00000000\r\n' >"$reg"
    start
    poll sized 160 80 || fail "from a saved size of 0: client area ${W}x$H"
    read -r left right top bottom < <(frame)
    stop
    [ "$(saved Width)" = $((160 + left + right)) ] || fail "saved Width $(saved Width) after 0"

    # An unreadable settings file is moved aside, and the user is told so in a message box.
    echo "not settings" >"$reg"
    start
    box=$(message_box)
    [ -n "$box" ] || fail "no message box about the settings file"
    aside=$(ls "$reg".corrupt-* 2>/dev/null)
    [ -n "$aside" ] || fail "the unreadable file was not moved aside"
    expect_read "label|Settings file '$reg' cannot be read (.*); it was moved to '$aside' and its settings start empty.|"
    close_box "$box"
    stop

    # A file shared with other programs, a few bytes below what can be read: the start-up save
    # would grow it past that. It stays as it is, and the user is told so.
    rm -f "$reg".corrupt-*
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n"pad"="'
        head -c $((16777216 - 128)) /dev/zero | tr '\0' p
        printf '"\r\n\r\n'
    } >"$reg"
    cp "$reg" "$tmp/shared.reg"
    start
    box=$(message_box)
    [ -n "$box" ] || fail "no message box about the settings that cannot be saved"
    expect_read "label|Settings file '$reg' would grow to [0-9]* bytes, more than the 16777216 that can be read back; it is kept as it is and the settings of this run are not saved.|"
    close_box "$box"
    stop
    cmp -s "$reg" "$tmp/shared.reg" || fail "the shared settings file changed"
    [ -z "$(ls "$reg".corrupt-* 2>/dev/null)" ] || fail "the shared settings file was moved aside"
    stop_display
done

# The icon theme's picture where the theme gives one, else the built-in one, whatever the theme
# says it holds.
mode=icon
start_display
reg=$tmp/icon.reg
for case in "share-theme $theme_icon" "share-broken $builtin_icon" "share-none $builtin_icon"; do
    read -r share picture <<<"$case"
    data_dirs=$tmp/$share
    start
    poll shows_icon "$picture" || fail "$share: the window's icon is not $picture"
    stop
done
data_dirs=$tmp/share-none
stop_display

# The Exchanger panel by its key: F6 opens it beside the calculator; the temperature cross
# 100 -> 40 against 30 -> 80 in cross-flow, typed and chosen by keys, tells a screen reader why
# through the status line's description; F6 inside the panel closes it. Its state is kept with
# the placement. A screenshot of the open panel is left in the build folder.
mode=panel
start_display 1280x800
if [ "${modes[-1]}" = openbox ]; then
    start_wm
fi
reg=$tmp/panel.reg
start
poll sized 447 529 || fail "client area before the panel: ${W}x$H"
click 150 58
keys F6
poll sized 777 529 || fail "client area with the panel: ${W}x$H"
if [ -n "$screen_reader" ] && nameless >&2; then fail "objects of the panel without a name"; fi
click 150 58
keys ctrl+a
xdotool type --delay 20 100
keys Tab
xdotool type --delay 20 40
keys Tab
xdotool type --delay 20 30
keys Tab
xdotool type --delay 20 80
# The LMTD box, then the chosen arrangement (counter-flow), and two down is cross-flow.
keys Tab Tab Down Down
expect_read 'radio button|Cross-flow  Ft(P 0.71, R 1.20) = 0.000|'
expect_described 'label|Impossible\.\.\.||No correction factor exists for 1 shell.*4 shells give Ft 0\.825.*The streams cross: Cold 2 is 40 above Hot 2\.'
xwd -id "$wid" -silent | convert xwd:- "$build/e2e-window-panel.png"
echo "the window with the panel: $build/e2e-window-panel.png"
# F6 goes into the open panel; there it closes it.
keys F6 F6
poll sized 447 529 || fail "client area after closing the panel: ${W}x$H"
keys F6
poll sized 777 529 || fail "client area with the panel again: ${W}x$H"
read -r left right top bottom < <(frame)
stop
[ "$(saved Panel)" = 1 ] || fail "saved Panel $(saved Panel)"
[ "$(saved Width)" = $((447 + left + right)) ] || fail "saved Width with the panel $(saved Width)"
start
poll sized 777 529 || fail "the panel not open again at the next start: ${W}x$H"
stop
stop_display

# At twice the pixels the diagram is drawn for them, as sharp as the rest of the window: the
# middle of the hot line (column 377 of 754, row 206 of 482) is pure red, where the picture of
# half the pixels, enlarged, has only blends (its line passes column 188 between rows 102 and
# 103). Saving gives that sharp picture, as on the screen. A screenshot is left in the build
# folder to look at.
mode=scale2
start_display 1280x1200
if [ "${modes[-1]}" = openbox ]; then
    start_wm
fi
reg=$tmp/scale2.reg
scale=2
start
poll sized 894 1058 || fail "client area at scale 2: ${W}x$H"
xdotool windowfocus --sync "$wid"
poll shows 489 702 "255,0,0" || fail "the hot line at twice the pixels: $(pixel 489 702)"
xwd -id "$wid" -silent | convert xwd:- "$build/e2e-window-scale-2.png"
echo "the window at scale 2: $build/e2e-window-scale-2.png"
keys ctrl+s
save_as "$tmp/sharp"
[ "$(identify -format %wx%h "$tmp/sharp.png")" = 754x482 ] || fail "saved picture's size at scale 2"
poll as_on_screen 2 "$tmp/sharp.png" || fail "the saved picture is not the one on the screen at scale 2"
# Ctrl+Shift+G opens the Charts window: the hot stream's red and the cold stream's blue of the
# temperature-duty chart are on the screen.
keys ctrl+shift+g
charts=$(find_window '^Charts$')
if [ -z "$charts" ]; then
    fail "no Charts window from Ctrl+Shift+G"
else
    has_colour() { xwd -id "$charts" -silent | convert xwd:- -format %c histogram:info:- |
        grep -q "($1)"; }
    poll has_colour "208,0,0" || fail "the Charts window shows no hot stream"
    poll has_colour "0,64,208" || fail "the Charts window shows no cold stream"
    xwd -id "$charts" -silent | convert xwd:- "$build/e2e-charts-scale-2.png"
    echo "the Charts window at scale 2: $build/e2e-charts-scale-2.png"
fi
stop
scale=
stop_display
echo "PASS"
