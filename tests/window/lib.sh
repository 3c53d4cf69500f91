# shellcheck shell=bash
# Shared by the real-window tests, which run the game under an X server of their own (Xvfb),
# drive it with xdotool as a person would and read every result back from the screen.
#
# A test sources this file, then calls `window_test_begin NAME PROGRAM` from the build folder
# (music/ and help/ lie there). A failure names its step (set `step` before each one) and leaves
# NAME-failure.png (the screen), NAME.log (the game's output) and, where gdb is installed and the
# game still runs, NAME-threads.txt (where its threads were) in the build folder.
#
# Waits are generous (YARVEL_WINDOW_WAIT seconds, 120 by default): the sanitizer builds run
# several times slower, maybe on two cores.
#
# A test that plays music starts a sound server of its own (start_sound_server): the game's
# stream is read back with pactl and heard by recording the sink's monitor. The sinks a test adds,
# moves or removes so reach no other test's game.
set -euo pipefail

window_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
pictures=$window_lib/../../src/zennets/pictures
readonly window_lib pictures
readonly WAIT=${YARVEL_WINDOW_WAIT:-120}

# What the game shows on any screen.
readonly BACKGROUND="217,221,117"
# shellcheck disable=SC2034 # serves the tests that source this file
readonly BED_COLOURS=("200,221,117" "217,200,117" "217,221,100" "200,200,100")
readonly MENU_W=502 MENU_H=402 # the 500 x 400 title picture inside a one-pixel border
readonly BUTTON_COLUMN=235     # a column of the title picture inside the buttons, clear of captions
# The butterfly at (x, y) is drawn in the square of this size from (x - 53, y - 53), turned or not.
readonly BUTTERFLY_SIZE=113 BUTTERFLY_OFFSET=53

tmp=""
sound_server=""
xvfb_pid=""
desktop=""
desktop_pid=""
game_pid=""
step="setting up"
reported=""

# ---- reporting, waiting and cleaning up ---------------------------------------------------------

window_test_begin() { # NAME PROGRAM
    test_name=$1
    program=$(realpath "$2")
    build=$(pwd -P)
    log=$build/$test_name.log
    failure_shot=$build/$test_name-failure.png
    threads=$build/$test_name-threads.txt
    tmp=$(mktemp -d)
    screen=$tmp/screen.png
    trap window_test_cleanup EXIT
    trap 'exit 130' INT TERM
    local tool
    for tool in Xvfb xdotool import convert compare; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (packages xvfb, xdotool, imagemagick)"
    done
    : >"$log"
    make_opener
}

say() { echo "$test_name: $*"; }

fail() {
    echo "$test_name FAILED at step '$step': $*" >&2
    reported=yes
    exit 1
}

stop_process() { # PID
    kill "$1" 2>/dev/null || return 0
    local _
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

window_test_cleanup() {
    local status=$?
    set +e
    if [ "$status" -ne 0 ]; then
        [ -n "$reported" ] || echo "$test_name FAILED at step '$step' (exit status $status)" >&2
        if [ -n "$xvfb_pid" ] && import -window root "$failure_shot" 2>/dev/null; then
            echo "$test_name: the screen is in $failure_shot" >&2
        fi
        if [ -s "$log" ]; then
            echo "$test_name: the game's last output ($log):" >&2
            tail -n 30 "$log" >&2
        fi
        # A game that stopped answering is told from a slow one by where its threads wait.
        if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null && command -v gdb >/dev/null; then
            timeout 60 gdb -p "$game_pid" -batch -ex 'thread apply all bt' >"$threads" 2>&1 \
                && echo "$test_name: the game's threads at the failure are in $threads" >&2
        fi
    fi
    [ -z "$game_pid" ] || stop_process "$game_pid"
    stop_sound_server
    [ -z "$desktop_pid" ] || kill -- -"$desktop_pid" 2>/dev/null
    [ -z "$xvfb_pid" ] || stop_process "$xvfb_pid"
    [ -z "$tmp" ] || rm -rf "$tmp"
    exit "$status"
}

# poll SECONDS COMMAND...: runs COMMAND until it succeeds; false when the time is up.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.3
    done
}

# wait_until WHAT COMMAND...: polls COMMAND for up to $WAIT seconds; fails naming WHAT.
wait_until() {
    local what=$1
    shift
    poll "$WAIT" "$@" || fail "gave up after ${WAIT}s waiting for $what"
}

# ---- the sound server ---------------------------------------------------------------------------

# A sound server of the test's own (tests/sound_server.sh, in $tmp/sound), for the game and for
# pactl and parec here: PULSE_SERVER and PULSE_CLIENTCONFIG name it. Ended with the test, also
# when it fails.
start_sound_server() {
    command -v pactl >/dev/null && command -v parec >/dev/null \
        || fail "pactl or parec is not installed (package pulseaudio-utils)"
    sound_server=$tmp/sound
    bash "$window_lib/../sound_server.sh" start "$sound_server" >"$tmp/sound-server.out" 2>&1 \
        || fail "cannot start a sound server of the test's own: $(cat "$tmp/sound-server.out")"
    export PULSE_SERVER=unix:$sound_server/native PULSE_CLIENTCONFIG=$sound_server/client.conf
    pactl info >/dev/null 2>&1 || fail "no answer from the test's own sound server at $PULSE_SERVER"
}

stop_sound_server() {
    [ -n "$sound_server" ] || return 0
    bash "$window_lib/../sound_server.sh" stop "$sound_server"
    sound_server=""
}

# The game's streams as the sound server sees them, one line each: its index, then "playing", or
# "corked" while the game has paused it.
game_streams() {
    pactl list sink-inputs 2>/dev/null | awk -v pid="\"$game_pid\"" '
        /^Sink Input #/ { if (mine) print number, state; mine = 0; number = substr($3, 2) }
        /^\tCorked: / { state = $2 == "yes" ? "corked" : "playing" }
        /^\t\tapplication\.process\.id = / { mine = $3 == pid }
        END { if (mine) print number, state }'
}

# The game has one stream, in the given state.
music_is() { # playing|corked
    local streams
    streams=$(game_streams)
    [ "$(wc -l <<<"$streams")" -eq 1 ] && [ "${streams#* }" = "$1" ]
}

expect_music() { # playing|corked WHERE
    poll "$WAIT" music_is "$1" \
        || fail "after ${WAIT}s the game's music is not $1 $2: its streams are '$(streams_seen)'"
}

streams_seen() { game_streams | tr '\n' ' '; }

no_game_stream() { [ -z "$(game_streams)" ]; }

# No music is heard from the game: it has no stream, or its stream is paused.
music_silent() { no_game_stream || music_is corked; }

# Hearing the game: a recording of a sink's monitor is cut into windows of 50 ms, and a window
# has sound when its RMS reaches HEARD_LEVEL (of 32767). The game's tracks have sound in over 97 %
# of such windows, but the final one, 3 s long, in 91 %: its last quarter second fades out. On
# repeat, with a gap of a quarter second at each new start, it keeps some 83 %; a recording of a
# few seconds may catch one gap more or less, so it is heard for REPEATS_S, four times its length.
# A stream that plays but is silent much of the time, or plays on another sink, stays below
# HEARD_SHARE %: a player that took seconds to start the final track again was heard in 27 % of
# 40 s, but in 82 % of the 8 s after a level's end, where it had started it again at once.
# shellcheck disable=SC2034 # REPEATS_S serves the tests that source this file
readonly HEARD_LEVEL=100 HEARD_SHARE=70 LISTEN_S=4 REPEATS_S=12

# heard_share SINK SECONDS: records SECONDS of the sink's monitor; prints the share (whole %) of
# its windows of 50 ms that have sound, and the number of windows.
heard_share() {
    timeout "$2" parec --device="$1.monitor" --raw --format=s16le --channels=1 --rate=20000 \
        --latency-msec=50 >"$tmp/heard.raw" || [ $? -eq 124 ] || fail "cannot record the monitor of $1"
    od -An -v -td2 -w2 "$tmp/heard.raw" | awk -v level="$HEARD_LEVEL" '
        { sum += $1 * $1 }
        ++n == 1000 { windows++; if (sqrt(sum / n) >= level) loud++; sum = n = 0 }
        END { printf "%d %d\n", windows ? 100 * loud / windows : 0, windows }'
}

# expect_heard WHERE [SECONDS]: the game is heard on the sound server's default sink of the
# moment, in at least HEARD_SHARE % of SECONDS (LISTEN_S unless given). A machine loaded far beyond
# its cores can starve the game's sound for a second (seen in the ThreadSanitizer build at a load
# of 40 on 8 cores, right after its stream was moved to another sink), a quarter of LISTEN_S: so
# a short recording that falls short is made once more, and a fault keeps the music silent, or
# silent much of the time, in both. A longer one stays above the line through such a second and
# is made once: a player slow to start the final track again may sound right in one of two.
expect_heard() {
    local sink share windows heard="" tries=2 try
    [ $# -lt 2 ] || tries=1
    sink=$(pactl get-default-sink) || fail "no default sink on the sound server"
    for ((try = 1; try <= tries; try++)); do
        read -r share windows <<<"$(heard_share "$sink" "${2:-$LISTEN_S}")"
        heard+="${heard:+, then }$share % of $windows"
        if [ "$share" -ge "$HEARD_SHARE" ]; then
            say "heard $1: sound in $heard windows of 50 ms on $sink"
            return 0
        fi
    done
    fail "the music is not heard $1: sound in $heard windows of 50 ms on the default sink $sink (at least $HEARD_SHARE %), the game's streams '$(streams_seen)'"
}

# expect_unheard WHERE: nothing of the game is heard on the default sink (at most a window or two).
expect_unheard() {
    local sink share windows
    sink=$(pactl get-default-sink) || fail "no default sink on the sound server"
    read -r share windows <<<"$(heard_share "$sink" 2)"
    [ "$share" -le 5 ] \
        || fail "music is heard $1: sound in $share % of $windows windows of 50 ms on the default sink $sink"
}

# ---- pictures and the screen --------------------------------------------------------------------

shot() { import -window root "$1"; }

# The number of pixels that differ between two pictures of one size; an optional fuzz in %.
differing() { # PICTURE PICTURE [FUZZ]
    local out status=0
    out=$(compare -metric AE ${3:+-fuzz "$3%"} "$1" "$2" null: 2>&1) || status=$?
    [ "$status" -le 1 ] || fail "compare $1 $2: $out"
    printf '%.0f\n' "$out"
}

crop() { # SOURCE X Y W H TARGET
    convert "$1" -crop "$4x$5+$2+$3" +repage -alpha off "$6"
}

solid() { # W H R,G,B TARGET
    convert -size "$1x$2" "xc:rgb($3)" "$4"
}

# One "(r,g,b)" line per pixel of the rectangle, row by row.
pixels() { # PICTURE X Y W H
    convert "$1" -crop "$4x$5+$2+$3" -alpha off -type TrueColor -depth 8 txt:- \
        | awk 'NR > 1 { print $2 }'
}

pixel() { # PICTURE X Y -> r,g,b
    pixels "$1" "$2" "$3" 1 1 | tr -d '()'
}

# Pixels of one colour (give or take FUZZ %) in a rectangle, which may run off the picture.
colour_count() { # PICTURE X Y W H R,G,B FUZZ
    convert "$1" -crop "$4x$5$(printf '%+d%+d' "$2" "$3")" +repage -alpha off -fuzz "$7%" \
        -fill black +opaque "rgb($6)" -fill white -opaque "rgb($6)" -format '%[fx:round(mean*w*h)]' info:
}

# Pixels outside the given rectangles that are not the background colour.
not_background_outside() { # PICTURE [X Y W H]...
    local picture=$1 draw=()
    shift
    while [ $# -ge 4 ]; do
        draw+=(-draw "rectangle $1,$2,$(($1 + $3 - 1)),$(($2 + $4 - 1))")
        shift 4
    done
    convert "$picture" -alpha off -fill "rgb($BACKGROUND)" "${draw[@]}" "$tmp/masked.png"
    solid "$SCREEN_W" "$SCREEN_H" "$BACKGROUND" "$tmp/solid.png"
    differing "$tmp/masked.png" "$tmp/solid.png"
}

# unchanged_for SECONDS X Y W H: true once that part of the screen has looked the same in every
# call for SECONDS. Call `forget_changes` before waiting on a new part.
unchanged_for() {
    shot "$screen"
    crop "$screen" "$2" "$3" "$4" "$5" "$tmp/part-now.png"
    if [ ! -e "$tmp/part-before.png" ] \
        || [ "$(differing "$tmp/part-now.png" "$tmp/part-before.png")" -ne 0 ]; then
        changed_at=$SECONDS
    fi
    mv "$tmp/part-now.png" "$tmp/part-before.png"
    [ $((SECONDS - changed_at)) -ge "$1" ]
}

forget_changes() { rm -f "$tmp/part-before.png"; }

# ---- the X server --------------------------------------------------------------------------------

# Builds $tmp/NAME, a small X client of the tests, from NAME.cpp here, with $CXX (default c++)
# against Xlib and the further libraries given, when first needed.
build_helper() { # NAME [LIBRARY...]
    local name=$1
    shift
    [ -x "$tmp/$name" ] && return
    "${CXX:-c++}" -o "$tmp/$name" "$window_lib/$name.cpp" -lX11 "${@/#/-l}" \
        || fail "cannot build the helper $name (needs a C++ compiler, Xlib and the libraries $*)"
}

# start_xvfb MONITOR...: an X server whose screen is a desktop of the given monitors (WxH each),
# side by side from left to right, their tops aligned. Several monitors are made RandR monitors of
# one screen, which is how a desktop of several monitors shows itself to programs (Xvfb's Xinerama
# cannot place its screens side by side: it stacks them all at 0,0); the server must not reset,
# which would drop them, when its last client leaves. Sets DISPLAY, SCREEN_W and SCREEN_H (the
# desktop's size), and MENU_X and MENU_Y (where the title menu belongs: centred on the desktop).
# The array xvfb_options, where set, gives the server further options.
start_xvfb() {
    desktop_of "$@"
    Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
        ${xvfb_options[@]+"${xvfb_options[@]}"} 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until "Xvfb to start" xvfb_ready
    DISPLAY=:$(head -n 1 "$tmp/display")
    export DISPLAY
    if [ $# -gt 1 ]; then
        build_helper set_monitors
        "$tmp/set_monitors" "${monitors[@]}" || fail "cannot make the monitors ${monitors[*]}"
    fi
}

# start_xorg MONITOR...: as start_xvfb, but an Xorg server with the dummy video driver, whose
# monitors are outputs of their own, as real monitors are: some window managers count only the
# monitors that have an output. Needs root.
start_xorg() {
    desktop_of "$@"
    local i=0 monitor size w h timings tool
    for tool in Xorg xrandr; do
        command -v "$tool" >/dev/null \
            || fail "$tool is not installed (packages xserver-xorg-core, xserver-xorg-video-dummy, x11-xserver-utils)"
    done
    cat >"$tmp/xorg.conf" <<CONF
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual $SCREEN_W $SCREEN_H
    EndSubSection
EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
EndSection
CONF
    Xorg -displayfd 3 -config "$tmp/xorg.conf" -logfile "$tmp/xorg.log" -nolisten tcp -noreset \
        -novtswitch -sharevts 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until "Xorg to start" xvfb_ready
    DISPLAY=:$(head -n 1 "$tmp/display")
    export DISPLAY
    for monitor in "${monitors[@]}"; do
        # Timings for 60 frames a second; a dummy monitor takes any.
        size=${monitor%%+*}
        read -r w h <<<"${size/x/ }"
        timings="$(((w + 160) * (h + 30) * 60 / 1000000)) $w $((w + 48)) $((w + 80)) $((w + 160))"
        timings+=" $h $((h + 3)) $((h + 7)) $((h + 30))"
        # shellcheck disable=SC2086 # the timings are many numbers
        xrandr --newmode "monitor$i" $timings && xrandr --addmode "DUMMY$i" "monitor$i" \
            && xrandr --output "DUMMY$i" --mode "monitor$i" --pos "$(tr + x <<<"${monitor#*+}")" \
            || fail "cannot make the monitor $monitor"
        i=$((i + 1))
    done
    # A dummy output counts as connected once it has a mode, but only after a probe: programs
    # that read the outputs without probing would see it disconnected until then.
    xrandr --output DUMMY0 --primary && xrandr >/dev/null || fail "cannot probe the monitors"
}

# Sets monitors (WxH+X+Y each, side by side), SCREEN_W, SCREEN_H, MENU_X and MENU_Y.
desktop_of() { # MONITOR...
    local size
    monitors=()
    SCREEN_W=0
    SCREEN_H=0
    for size in "$@"; do
        monitors+=("$size+$SCREEN_W+0")
        SCREEN_W=$((SCREEN_W + ${size%x*}))
        SCREEN_H=$((${size#*x} > SCREEN_H ? ${size#*x} : SCREEN_H))
    done
    MENU_X=$(((SCREEN_W - MENU_W) / 2 > 0 ? (SCREEN_W - MENU_W) / 2 : 0))
    MENU_Y=$(((SCREEN_H - MENU_H) / 2 > 0 ? (SCREEN_H - MENU_H) / 2 : 0))
}

xvfb_ready() {
    kill -0 "$xvfb_pid" 2>/dev/null || fail "the X server did not start: $(cat "$tmp/xvfb.log")"
    grep -q '^[0-9]' "$tmp/display"
}

# ---- a desktop: a window manager with its panel --------------------------------------------------

# start_desktop xfwm4|openbox: a window manager with its panel on the X server, as on a family's
# computer: xfwm4 with xfce4-panel, or openbox with tint2, each as it starts for a new user. Returns
# once the window manager has named itself on the root window and the panel shows. Sets desktop.
start_desktop() {
    desktop=$1
    local session tool
    case $desktop in
        xfwm4) session='xfwm4 --compositor=off & exec xfce4-panel' ;;
        openbox) session='openbox & exec tint2' ;;
        *) fail "no desktop $desktop (xfwm4 or openbox)" ;;
    esac
    for tool in dbus-launch xprop "${desktop}"; do
        command -v "$tool" >/dev/null \
            || fail "$tool is not installed (packages dbus-x11, x11-utils, xfwm4, xfce4-panel, openbox, tint2)"
    done
    mkdir -p "$tmp/home"
    HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CACHE_HOME=$tmp/home/.cache \
        setsid dbus-launch --exit-with-session sh -c "$session" >"$tmp/desktop.log" 2>&1 &
    desktop_pid=$!
    wait_until "the window manager $desktop to run" window_manager_runs
    wait_until "the panel to show" panel_shows
}

window_manager_runs() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

panel_shows() {
    [ -n "$(xdotool search --onlyvisible --class '^(xfce4-panel|tint2)$' 2>/dev/null)" ]
}

# The game is the program in use: the window manager's active window is the play window.
game_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]
}

# Every window the window manager manages but the panels and the desktop, one line "[NAME]" each
# ("[]" for a window without a name).
managed_windows() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST | sed 's/^[^#]*#//; s/,/ /g'); do
        xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -qE 'TYPE_DOCK|TYPE_DESKTOP' && continue
        echo "[$(xdotool getwindowname "$id" 2>/dev/null)]"
    done
}

# ---- the game ------------------------------------------------------------------------------------

# The desktop's opener, replaced by one that only notes what it was asked to open (in
# $tmp/opened) and the window system that Qt programs it starts would be told to use (in
# $tmp/opened-platform: QT_QPA_PLATFORM, or "(unset)").
make_opener() {
    mkdir -p "$tmp/bin"
    cat >"$tmp/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$tmp/opened"
printf '%s\n' "\${QT_QPA_PLATFORM-(unset)}" >>"$tmp/opened-platform"
EOF
    chmod +x "$tmp/bin/xdg-open"
}

# opened TEXT: the opener was asked for exactly TEXT (one line per request), nothing else.
opened() { [ "$(cat "$tmp/opened")" = "$1" ]; }

# start_game [FOLDER]: the game, started from FOLDER (the build folder unless given), its output
# added to the log. The sanitizer settings come from the test's environment (ctest gives every test
# the same ones); the defaults serve a run by hand. With game_session=wayland, started as in a
# Wayland session that offers XWayland, where the game picks X11 itself; otherwise told to use X11.
start_game() {
    local folder=${1:-$build} session=(QT_QPA_PLATFORM=xcb)
    [ "${game_session:-x11}" != wayland ] || session=(-u QT_QPA_PLATFORM WAYLAND_DISPLAY=yarvel-test)
    : >"$tmp/opened"
    : >"$tmp/opened-platform"
    mkdir -p "$tmp/runtime"
    chmod 700 "$tmp/runtime"
    (
        cd "$folder"
        exec env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_ENABLE_HIGHDPI_SCALING \
            "${session[@]}" PATH="$tmp/bin:$PATH" XDG_RUNTIME_DIR="$tmp/runtime" \
            TSAN_OPTIONS="${TSAN_OPTIONS:-ignore_noninstrumented_modules=1:die_after_fork=0}" \
            LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$window_lib/../lsan.supp}" \
            "$program"
    ) >>"$log" 2>&1 &
    game_pid=$!
}

game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

# Waits for the game to end by itself, with status 0 and no sanitizer report; the sound server
# keeps no stream of it.
expect_clean_end() {
    wait_until "the game to end" game_ended
    local status=0
    wait "$game_pid" || status=$?
    wait_until "the sound server to drop the game's stream" no_game_stream
    game_pid=""
    [ "$status" -eq 0 ] || fail "the game ended with status $status"
    if grep -E 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: ThreadSanitizer|runtime error:' \
        "$log" >&2; then
        fail "sanitizer reports in the game's output ($log)"
    fi
}

# The game's output from OFFSET (a byte offset in the log): nothing at all, with a sound server or
# without one.
expect_quiet_output() { # [OFFSET]
    local unexpected
    unexpected=$(tail -c +$((${1:-0} + 1)) "$log")
    [ -z "$unexpected" ] || fail "the game printed: $unexpected"
}

# The title menu at its place with its border and buttons, and nothing but the background
# around it.
expect_menu_on_background() {
    check_menu_border
    local outside
    outside=$(not_background_outside "$screen" "$MENU_X" "$MENU_Y" "$MENU_W" "$MENU_H")
    [ "$outside" -eq 0 ] || fail "$outside pixels outside the menu are not the background ($BACKGROUND)"
    read_buttons
}

# Back to the title menu with Esc, which pauses the music, then its Exit: the game must end
# cleanly.
esc_and_exit() {
    step="Esc and Exit"
    xdotool key Escape
    expect_menu
    poll "$WAIT" music_silent || fail "the music plays on under the title menu: '$(streams_seen)'"
    read_buttons
    click_button "$EXIT_BUTTON"
    expect_clean_end
}

# The play window: the one titled exactly "Yarvel" (xdotool's search ignores case); sets window.
find_play_window() {
    local id
    game_ended && fail "the game ended early"
    for id in $(xdotool search --name '^Yarvel$' 2>/dev/null || true); do
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Yarvel ]; then
            window=$id
            return 0
        fi
    done
    return 1
}

# The play window covers the whole desktop: full screen under a window manager that can cover it
# so (one monitor, or spanning offered), and elsewhere with its border just off the screen. Sets
# placement.
play_window_placed() {
    # shellcheck disable=SC2034 # xdotool's answer sets them all
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    placement="($X, $Y) size $WIDTH x $HEIGHT"
    [ "$placement" = "$(expected_placement)" ]
}

expected_placement() {
    if [ -n "$desktop" ] && { [ "${#monitors[@]}" -eq 1 ] \
        || xprop -root _NET_SUPPORTED | grep -q _NET_WM_FULLSCREEN_MONITORS; }; then
        echo "(0, 0) size $SCREEN_W x $SCREEN_H"
    else
        echo "(-2, -2) size $((SCREEN_W + 4)) x $((SCREEN_H + 4))"
    fi
}

expect_play_window() {
    wait_until 'the play window "Yarvel"' find_play_window
    poll "$WAIT" play_window_placed \
        || fail "the play window is at $placement, not $(expected_placement)"
}

# Closes the play window the way a window manager does (WM_DELETE_WINDOW); no window manager runs
# under Xvfb.
close_play_window() {
    build_helper close_window
    "$tmp/close_window" "$window" || fail "the play window would not take WM_DELETE_WINDOW"
}

# ---- the pointer and the butterfly ---------------------------------------------------------------

# The butterfly's square at (X, Y), as "X Y W H".
butterfly_square() { # X Y
    echo $(($1 - BUTTERFLY_OFFSET)) $(($2 - BUTTERFLY_OFFSET)) "$BUTTERFLY_SIZE" "$BUTTERFLY_SIZE"
}

# The butterfly is told by the light blue of its wings, which no picture of the game has much
# of; a butterfly half off the screen still shows some hundred such pixels.
readonly WING_BLUE="106,150,247"

butterfly_at() { # X Y
    shot "$screen"
    # shellcheck disable=SC2046 # the square is four numbers
    [ "$(colour_count "$screen" $(butterfly_square "$1" "$2") "$WING_BLUE" 8)" -ge 100 ]
}

# The screen shows the background, and the butterfly at (X, Y), and nothing else.
only_butterfly_at() { # X Y
    # shellcheck disable=SC2046 # the square is four numbers
    butterfly_at "$1" "$2" \
        && [ "$(not_background_outside "$screen" $(butterfly_square "$1" "$2"))" -eq 0 ]
}

# How many pixels of the pointer show where it is now: none for the game's own over the canvas.
pointer_pixels() {
    build_helper cursor_peek Xfixes
    "$tmp/cursor_peek" || fail "cannot read the pointer"
}

pointer_hidden() { [ "$(pointer_pixels)" -eq 0 ]; }
pointer_shows() { [ "$(pointer_pixels)" -gt 0 ]; }

# With the title menu up, the pointer over it is the desktop's, and beside it, over the play
# canvas, the game's, which shows nothing. Leaves the pointer at (X, Y).
expect_pointer_looks() { # X Y
    xdotool mousemove $((MENU_X + 20)) $((MENU_Y + 20))
    wait_until "the desktop's pointer over the title menu" pointer_shows
    xdotool mousemove 20 20
    wait_until "no pointer beside the title menu" pointer_hidden
    xdotool mousemove "$1" "$2"
}

pointer_at() { # -> x y
    # shellcheck disable=SC2034 # xdotool's answer sets them all
    local X Y SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell)"
    echo "$X $Y"
}

pointer_moved_from() { # X Y
    [ "$(pointer_at)" != "$1 $2" ]
}

# A place for the pointer that no board's cell reaches on any course, with the butterfly still
# mostly on the screen; a test may choose another.
PARK_X=20 PARK_Y=24

# The pointer goes to (PARK_X, PARK_Y) once the game has dealt with every move before: the
# butterfly, which follows the last move the game has seen, shows there. Only the intro flight of
# a level moves the pointer by itself, so a pointer that leaves the place means a level began.
park() {
    xdotool mousemove "$PARK_X" "$PARK_Y"
    wait_until "the butterfly at the parked pointer ($PARK_X, $PARK_Y)" parked
}

parked() {
    pointer_moved_from "$PARK_X" "$PARK_Y" \
        && fail "the pointer left ($PARK_X, $PARK_Y) for ($(pointer_at)) by itself: a level's intro flight began"
    butterfly_at "$PARK_X" "$PARK_Y"
}

# ---- the title menu ------------------------------------------------------------------------------

# The title picture at its place inside the border: everything of it but the column of buttons
# below their top matches the screen exactly.
menu_on_screen() {
    game_ended && fail "the game ended early"
    shot "$screen"
    local part x y w h
    for part in "0 0 230 400" "430 0 70 400" "230 0 200 150"; do
        read -r x y w h <<<"$part"
        crop "$screen" $((MENU_X + 1 + x)) $((MENU_Y + 1 + y)) "$w" "$h" "$tmp/menu-part.png"
        crop "$pictures/title.png" "$x" "$y" "$w" "$h" "$tmp/title-part.png"
        [ "$(differing "$tmp/menu-part.png" "$tmp/title-part.png")" -eq 0 ] || return 1
    done
}

expect_menu() {
    wait_until "the title picture at ($((MENU_X + 1)), $((MENU_Y + 1)))" menu_on_screen
}

# Where the screen differs from the title picture along its column BUTTON_COLUMN: one line
# "top bottom" (screen rows) per button.
find_buttons() { # SCREENSHOT
    paste -d ' ' \
        <(pixels "$1" $((MENU_X + 1 + BUTTON_COLUMN)) $((MENU_Y + 1)) 1 400) \
        <(pixels "$pictures/title.png" "$BUTTON_COLUMN" 0 1 400) \
        | awk -v top=$((MENU_Y + 1)) '
            { differs = $1 != $2 }
            differs && !inside { start = NR; inside = 1 }
            !differs && inside { print top + start - 1, top + NR - 2; inside = 0 }
            END { if (inside) print top + start - 1, top + NR - 1 }'
}

# The first and last column of the title picture where a screen row differs from it.
row_span() { # SCREENSHOT Y
    paste -d ' ' \
        <(pixels "$1" $((MENU_X + 1)) "$2" 500 1) \
        <(pixels "$pictures/title.png" 0 $(($2 - MENU_Y - 1)) 500 1) \
        | awk '$1 != $2 { if (first == "") first = NR - 1; last = NR - 1 } END { print first, last }'
}

# The border: each side one colour, not the background's.
check_menu_border() {
    local side x y w h colours
    for side in "$MENU_X $MENU_Y $MENU_W 1" "$MENU_X $((MENU_Y + MENU_H - 1)) $MENU_W 1" \
        "$MENU_X $MENU_Y 1 $MENU_H" "$((MENU_X + MENU_W - 1)) $MENU_Y 1 $MENU_H"; do
        read -r x y w h <<<"$side"
        colours=$(pixels "$screen" "$x" "$y" "$w" "$h" | sort -u)
        if [ "$(wc -l <<<"$colours")" -ne 1 ] || [ "$colours" = "($BACKGROUND)" ]; then
            fail "the menu's border at ($side) is not a line of its own colour: ${colours//$'\n'/ }"
        fi
    done
}

# Reads the six buttons off the screen into button_y (their middles) and checks their layout:
# x = 230..429 of the title picture, the first at y = 150, each 8 pixels below the one above,
# all of one height.
read_buttons() {
    local rows top bottom height="" expected_top=$((MENU_Y + 1 + 150))
    rows=$(find_buttons "$screen")
    local found=${rows//$'\n'/, }
    button_y=()
    while read -r top bottom; do
        [ "$top" -eq "$expected_top" ] \
            || fail "a button starts at y = $top, not $expected_top (buttons at: $found)"
        [ -z "$height" ] || [ $((bottom - top + 1)) -eq "$height" ] \
            || fail "the buttons differ in height (buttons at: $found)"
        height=$((bottom - top + 1))
        expected_top=$((bottom + 1 + 8))
        button_y+=($(((top + bottom) / 2)))
    done <<<"$rows"
    [ "${#button_y[@]}" -eq 6 ] || fail "${#button_y[@]} buttons instead of 6 (at: $found)"
    [ "$(row_span "$screen" "${button_y[0]}")" = "230 429" ] \
        || fail "the first button spans x = $(row_span "$screen" "${button_y[0]}") of the title picture, not 230 429"
}

# The buttons, top to bottom.
# shellcheck disable=SC2034
readonly FIELD_BUTTON=0 GLADE_BUTTON=1 BED_BUTTON=2 HELP_BUTTON=3 SITE_BUTTON=4 EXIT_BUTTON=5

button_x() { echo $((MENU_X + 1 + 330)); }

click_button() { # INDEX
    xdotool mousemove "$(button_x)" "${button_y[$1]}" click 1
}

# Starts the game and chooses "Zennet bed" from its title menu; returns once the intro flight has
# put the pointer on the butterfly.
start_bed_course() {
    start_game
    expect_play_window
    expect_menu
    read_buttons
    click_button "$BED_BUTTON"
    wait_until "the intro flight to put the pointer on the butterfly" \
        pointer_moved_from "$(button_x)" "${button_y[$BED_BUTTON]}"
}

# ---- boards: grey pictures, colouring by the pointer, closing copies -----------------------------
#
# The functions below take a board's zone, "X Y W H": the part of the screen where the board's
# cells begin (its rectangle less the margin that centres its grid). Wherever cells are jittered,
# a cell may reach past its board's right and bottom edges, never before the zone; so the pointer
# in a zone touches no other board's cell, and every cell's middle lies in its zone.

# The patches of grey (not yet coloured) pictures in a zone of $screen: one line per patch, "X Y
# LEFT TOP WIDTH HEIGHT", its middle and its bounding box in screen coordinates. Grey is next to no
# saturation at a middle lightness; of that the coloured pictures and the butterfly have only white
# highlights and thin edges, which the lightness bound and the erosion leave out.
grey_patches() { # X Y W H
    convert "$screen" -crop "$3x$4+$1+$2" +repage -alpha off -colorspace HSL -separate -delete 0 \
        \( -clone 0 -threshold 10% -negate \) \( -clone 1 -threshold 40% \) \
        \( -clone 1 -threshold 95% -negate \) -delete 0,1 -evaluate-sequence multiply \
        -morphology Erode Disk:1.5 \
        -define connected-components:verbose=true -connected-components 8 null: \
        | awk -v x0="$1" -v y0="$2" '
            $NF == "gray(255)" && $4 >= 20 {
                split($2, box, /[x+]/)
                split($3, middle, ",")
                printf "%d %d %d %d %d %d\n", x0 + middle[1], y0 + middle[2],
                    x0 + box[3], y0 + box[4], box[1], box[2]
            }'
}

has_grey() { # X Y W H
    [ -n "$(grey_patches "$@")" ]
}

# The share (0 to 1) of the zone's pixels that are exactly one colour.
colour_share() { # X Y W H R,G,B
    convert "$screen" -crop "$3x$4+$1+$2" +repage -alpha off \
        -fill black +opaque "rgb($5)" -fill white -opaque "rgb($5)" -format '%[fx:mean]' info:
}

# sweep X Y W H: the pointer crosses the zone row by row, a point every 48 pixels each way, so
# that two rows and two points of a row fall on every cell of 120 x 120 inside it. A short pause
# after each move keeps the toolkit from folding moves into one.
sweep() {
    local x y moves=() row=0
    for ((y = $2 + 24; y < $2 + $4; y += 48)); do
        if ((row++ % 2 == 0)); then
            for ((x = $1 + 24; x < $1 + $3; x += 48)); do moves+=(mousemove "$x" "$y" sleep 0.01); done
        else
            for ((x = $1 + $3 - 24; x > $1; x -= 48)); do moves+=(mousemove "$x" "$y" sleep 0.01); done
        fi
    done
    xdotool "${moves[@]}"
}

# touch_up X Y W H [KEY]: moves the pointer onto each patch of grey left in the zone until none is
# left: to the patch's middle, and when that was tried before (it may lie where a coloured cell
# overlaps the grey one and takes the pointer), to a random point of its box. With a KEY, one patch
# at a time, each move sent together with the KEY while the game is held still: the move that
# colours the last grey cell and the key reach it as one, so that it handles the key before that
# board's closing copies can end, however busy the machine.
touch_up() {
    local patches x y left top width height moves
    local -A tried=()
    for _ in $(seq 40); do
        park
        patches=$(grey_patches "$1" "$2" "$3" "$4")
        [ -n "$patches" ] || return 0
        moves=()
        while read -r x y left top width height; do
            if [ -n "${tried[$x,$y]:-}" ]; then
                x=$((left + RANDOM % width))
                y=$((top + RANDOM % height))
            fi
            tried[$x,$y]=yes
            moves+=(mousemove "$x" "$y" sleep 0.05 ${5:+key "$5"})
            [ -z "${5:-}" ] || break
        done <<<"$patches"
        ${5:+with_game_held} xdotool "${moves[@]}"
    done
    fail "grey pictures left in the zone ($*) after 40 rounds: $(wc -l <<<"$patches") patches"
}

# with_game_held COMMAND...: runs COMMAND with the game stopped; what it sends the game waits in
# order in the game's connection, and the game takes it all at once when it goes on.
with_game_held() {
    local status=0
    kill -STOP "$game_pid"
    "$@" || status=$?
    kill -CONT "$game_pid"
    return "$status"
}

# colour_zone X Y W H [ROWS [KEY]]: sweeps the zone (only its first ROWS rows of 48 pixels when
# given, to leave cells for touch_up), then touches up what is left (with KEY, as touch_up does).
colour_zone() {
    sweep "$1" "$2" "$3" $((${5:-0} > 0 ? ${5:-0} * 48 : $4))
    touch_up "$1" "$2" "$3" "$4" "${6:-}"
}
