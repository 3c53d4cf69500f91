#!/usr/bin/env bash
# The game under a real X server, played as a person plays it: xdotool moves the pointer and
# presses keys, and every check reads the screen back. Two runs on one Xvfb at 1024 x 768:
#   1. start-up: the play window, the title menu, the butterfly; then the window closed the way
#      a window manager closes it;
#   2. a game of "Zennet bed": two levels coloured, Backspace, Esc, the help page, the site, Exit.
# A failure names its step and leaves window-test-failure.png and the game's output
# (window-test-yarvel.log) in the build folder.
#
# Usage, from the build folder (music/ and help/ lie there): play_in_window.sh PROGRAM
# The helper that closes a window is compiled with $CXX (default c++) against Xlib.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi
program=$(realpath "$1")
build=$(pwd -P)
here=$(cd "$(dirname "$0")" && pwd -P)
pictures=$here/../../src/zennets/pictures
readonly program build here pictures

# What the game shows at 1024 x 768.
readonly SCREEN_W=1024 SCREEN_H=768
readonly BACKGROUND="217,221,117"
readonly MENU_X=261 MENU_Y=183 MENU_W=502 MENU_H=402 # the title picture inside a 1-pixel border
readonly BUTTON_COLUMN=235 # a column of the title picture inside the buttons, clear of captions
# The board (256, 192, 512, 384); its frame's outline covers both end columns and rows.
readonly BOARD_X=256 BOARD_Y=192 FRAME_W=513 FRAME_H=385
readonly CELL_X=272 CELL_Y=204 CELL=120 COLUMNS=4 ROWS=3
readonly MARGIN_X=264 MARGIN_Y=384 # inside the board's frame, left of the cells
readonly BED_COLOURS=("200,221,117" "217,200,117") # the first and the second level
readonly PARK_X=60 PARK_Y=60 # a place for the pointer away from the board and the menu

# Generous waits: the sanitizer builds run several times slower, maybe on two cores.
readonly WAIT=${YARVEL_WINDOW_WAIT:-120}

log=$build/window-test-yarvel.log
failure_shot=$build/window-test-failure.png
tmp=$(mktemp -d)
screen=$tmp/screen.png
xvfb_pid=""
game_pid=""
step="setting up"
reported=""

say() { echo "window test: $*"; }

fail() {
    echo "window test FAILED at step '$step': $*" >&2
    reported=yes
    exit 1
}

stop_process() {
    kill "$1" 2>/dev/null || return 0
    local _
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

cleanup() {
    local status=$?
    set +e
    if [ "$status" -ne 0 ]; then
        [ -n "$reported" ] || echo "window test FAILED at step '$step' (exit status $status)" >&2
        if [ -n "$xvfb_pid" ] && import -window root "$failure_shot" 2>/dev/null; then
            echo "window test: the screen is in $failure_shot" >&2
        fi
        if [ -s "$log" ]; then
            echo "window test: the game's last output ($log):" >&2
            tail -n 30 "$log" >&2
        fi
    fi
    [ -z "$game_pid" ] || stop_process "$game_pid"
    [ -z "$xvfb_pid" ] || stop_process "$xvfb_pid"
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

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

# ---- pictures and the screen --------------------------------------------------------------------

shot() { import -window root "$1"; }

# The number of pixels that differ between two pictures of one size; an optional fuzz in %.
differing() {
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

# Pixels in the rectangle that are not the background colour.
not_background_in() { # PICTURE X Y W H
    crop "$@" "$tmp/part.png"
    solid "$4" "$5" "$BACKGROUND" "$tmp/solid.png"
    differing "$tmp/part.png" "$tmp/solid.png"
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

# The butterfly's square (113 x 113 around its position) shows more than the background.
butterfly_at() { # X Y
    shot "$screen"
    [ "$(not_background_in "$screen" $(($1 - 53)) $(($2 - 53)) 113 113)" -gt 500 ]
}

# The screen shows the background, and the butterfly at (X, Y), and nothing else.
only_butterfly_at() { # X Y
    butterfly_at "$1" "$2" \
        && [ "$(not_background_outside "$screen" $(($1 - 53)) $(($2 - 53)) 113 113)" -eq 0 ]
}

pointer_moved_from() { # X Y
    # shellcheck disable=SC2034 # xdotool's answer sets them all
    local X Y SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell)"
    [ "$X" -ne "$1" ] || [ "$Y" -ne "$2" ]
}

# ---- the X server, the game and its windows ------------------------------------------------------

start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset \
        3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until "Xvfb to start" xvfb_ready
    DISPLAY=:$(head -n 1 "$tmp/display")
    export DISPLAY
}

xvfb_ready() {
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
    grep -q '^[0-9]' "$tmp/display"
}

# The desktop's opener, replaced by one that only notes what it was asked to open.
make_opener() {
    mkdir -p "$tmp/bin"
    cat >"$tmp/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$tmp/opened"
EOF
    chmod +x "$tmp/bin/xdg-open"
}

# The sanitizer builds instrument the game, not the system's Qt, GLib, GStreamer and PulseAudio.
# ThreadSanitizer cannot see those libraries' locks, so it is told to leave their memory calls
# alone; the game's own accesses stay checked. Their leaks are listed in lsan.supp.
start_game() {
    : >"$tmp/opened"
    mkdir -p "$tmp/runtime"
    chmod 700 "$tmp/runtime"
    env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_ENABLE_HIGHDPI_SCALING \
        PATH="$tmp/bin:$PATH" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$tmp/runtime" \
        TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}ignore_noninstrumented_modules=1" \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../lsan.supp" \
        "$program" >>"$log" 2>&1 &
    game_pid=$!
}

game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

# Waits for the game to end by itself, with status 0 and no sanitizer report.
expect_clean_end() {
    wait_until "the game to end" game_ended
    local status=0
    wait "$game_pid" || status=$?
    game_pid=""
    [ "$status" -eq 0 ] || fail "the game ended with status $status"
    if grep -E 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: ThreadSanitizer|runtime error:' \
        "$log" >&2; then
        fail "sanitizer reports in the game's output ($log)"
    fi
}

# The play window: the one titled exactly "Yarvel" (xdotool's search ignores case).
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

play_window_placed() {
    # shellcheck disable=SC2034 # xdotool's answer sets them all
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    placement="($X, $Y) size $WIDTH x $HEIGHT"
    [ "$placement" = "(-2, -2) size 1028 x 772" ]
}

# ---- the title menu ------------------------------------------------------------------------------

# The title picture at its place inside the border: everything of it but the column of buttons
# below their top matches the screen exactly.
menu_on_screen() {
    game_ended && fail "the game ended early"
    shot "$screen"
    local x y w h
    for part in "0 0 230 400" "430 0 70 400" "230 0 200 150"; do
        read -r x y w h <<<"$part"
        crop "$screen" $((MENU_X + 1 + x)) $((MENU_Y + 1 + y)) "$w" "$h" "$tmp/menu-part.png"
        crop "$pictures/title.png" "$x" "$y" "$w" "$h" "$tmp/title-part.png"
        [ "$(differing "$tmp/menu-part.png" "$tmp/title-part.png")" -eq 0 ] || return 1
    done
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

click_button() { # INDEX (0 "Zennet field" .. 5 "Exit")
    xdotool mousemove $((MENU_X + 1 + 330)) "${button_y[$1]}" click 1
}

# ---- the board -----------------------------------------------------------------------------------

# For each level: its picture in colour on its bed, and the picture's opaque parts.
prepare_level() { # LEVEL
    local picture=$pictures/zenno$(($1 + 1)).png
    solid "$CELL" "$CELL" "${BED_COLOURS[$1]}" "$tmp/coloured-$1.png"
    convert "$tmp/coloured-$1.png" "$picture" -composite -alpha off "$tmp/coloured-$1.png"
    convert "$picture" -alpha extract "$tmp/opaque-$1.png"
    opaque_mean[$1]=$(convert "$tmp/opaque-$1.png" -format '%[fx:mean]' info:)
}

# One letter per cell, row by row: c for the coloured picture, g for a grey one (next to no
# saturation where the picture is opaque), ? for anything else.
cell_states() { # SCREENSHOT LEVEL
    local states="" index saturation
    convert "$1" -crop "$((COLUMNS * CELL))x$((ROWS * CELL))+$CELL_X+$CELL_Y" +repage -alpha off \
        -crop "${CELL}x$CELL" +repage "$tmp/cell-%d.png"
    for ((index = 0; index < COLUMNS * ROWS; index++)); do
        if [ "$(differing "$tmp/cell-$index.png" "$tmp/coloured-$2.png" 6)" -lt 300 ]; then
            states+=c
            continue
        fi
        saturation=$(convert "$tmp/cell-$index.png" -colorspace HSL -channel G -separate +channel \
            "$tmp/opaque-$2.png" -compose multiply -composite -format '%[fx:mean]' info:)
        if awk -v s="$saturation" -v o="${opaque_mean[$2]}" 'BEGIN { exit !(s < 0.1 * o) }'; then
            states+=g
        else
            states+="?"
        fi
    done
    echo "$states"
}

cell_centre() { # INDEX -> x y
    echo $((CELL_X + CELL / 2 + CELL * ($1 % COLUMNS))) $((CELL_Y + CELL / 2 + CELL * ($1 / COLUMNS)))
}

count() { # LETTER STRING
    local only=${2//[^$1]/}
    echo "${#only}"
}

# The pointer goes off the board, and the butterfly with it.
park_pointer() {
    xdotool mousemove "$PARK_X" "$PARK_Y"
    wait_until "the butterfly at the parked pointer ($PARK_X, $PARK_Y)" butterfly_at "$PARK_X" "$PARK_Y"
}

board_shown() { # LEVEL: the fresh board's bed in the level's colour
    shot "$screen"
    [ "$(pixel "$screen" "$MARGIN_X" "$MARGIN_Y")" = "${BED_COLOURS[$1]}" ]
}

# After the intro flight: one cell coloured with the level's picture, every other one grey.
intro_coloured_one() { # LEVEL
    shot "$screen"
    states=$(cell_states "$screen" "$1")
    [ "$(count c "$states")" -eq 1 ] && [ "$(count g "$states")" -eq $((COLUMNS * ROWS - 1)) ]
}

# Waits for the board of LEVEL, the intro flight's end (the pointer is put on the butterfly)
# and its one coloured cell. The pointer is at (X, Y) when the level begins.
expect_level_start() { # LEVEL X Y
    wait_until "the board of level $(($1 + 1)) with its bed colour ${BED_COLOURS[$1]}" board_shown "$1"
    wait_until "the intro flight to put the pointer on the butterfly" pointer_moved_from "$2" "$3"
    park_pointer
    states=""
    poll "$WAIT" intro_coloured_one "$1" \
        || fail "after the intro flight the cells are '$states' (c coloured, g grey), not one coloured"
}

# Sweeps the pointer over every grey cell until none is left. The pointer visits each cell
# once per sweep; a move the toolkit folds into the next one is caught by the next sweep.
colour_board() { # LEVEL
    local round index x y
    for round in 1 2 3 4 5 6; do
        park_pointer
        shot "$screen"
        states=$(cell_states "$screen" "$1")
        [[ $states == *g* ]] || return 0
        for ((index = 0; index < ${#states}; index++)); do
            [ "${states:index:1}" = g ] || continue
            read -r x y < <(cell_centre "$index")
            xdotool mousemove "$x" "$y"
            sleep "0.$round"
        done
    done
    fail "cells still grey after six sweeps: '$states' (c coloured, g grey)"
}

# The closing copies: the coloured cells no longer all show at their places, no cell is grey,
# and the board has not changed for 3 seconds (a copy comes every 10 ms until the last).
copies_settled() { # LEVEL
    shot "$screen"
    states=$(cell_states "$screen" "$1")
    [[ $states != *g* ]] || fail "a grey cell after colouring: '$states'"
    [ "$(count c "$states")" -lt $((COLUMNS * ROWS)) ] || return 1
    crop "$screen" "$BOARD_X" "$BOARD_Y" "$FRAME_W" "$FRAME_H" "$tmp/board-now.png"
    if [ ! -e "$tmp/board-before.png" ] \
        || [ "$(differing "$tmp/board-now.png" "$tmp/board-before.png")" -ne 0 ]; then
        changed_at=$SECONDS
    fi
    mv "$tmp/board-now.png" "$tmp/board-before.png"
    [ $((SECONDS - changed_at)) -ge 3 ]
}

# Also: nothing lies outside the board. Keeps the finished board's picture in FINISHED-BOARD.
expect_closing_copies() { # LEVEL FINISHED-BOARD
    rm -f "$tmp/board-before.png"
    wait_until "the closing copies to fill the board" copies_settled "$1"
    local outside
    outside=$(not_background_outside "$screen" "$BOARD_X" "$BOARD_Y" "$FRAME_W" "$FRAME_H" \
        $((PARK_X - 53)) $((PARK_Y - 53)) 113 113)
    [ "$outside" -eq 0 ] || fail "$outside pixels outside the board are not the background"
    mv "$tmp/board-before.png" "$2"
}

board_is() { # FINISHED-BOARD
    shot "$screen"
    crop "$screen" "$BOARD_X" "$BOARD_Y" "$FRAME_W" "$FRAME_H" "$tmp/board-now.png"
    [ "$(differing "$tmp/board-now.png" "$1")" -eq 0 ]
}

# A level shows only once its closing copies are all placed; until then the key is ignored, so
# it is pressed again while the next board has not come.
press_for_next_level() { # LEVEL
    local attempt
    for attempt in 1 2 3; do
        xdotool key space
        poll 20 board_shown "$1" && return 0
    done
    fail "no board of level $(($1 + 1)) after pressing space $attempt times"
}

opened() { [ "$(cat "$tmp/opened")" = "$1" ]; }

# ---- the runs ------------------------------------------------------------------------------------

for tool in Xvfb xdotool import convert compare; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (packages xvfb, xdotool, imagemagick)"
done
"${CXX:-c++}" -o "$tmp/close_window" "$here/close_window.cpp" -lX11 \
    || fail "cannot build the helper that closes a window (needs a C++ compiler and Xlib)"
[ -f "$build/help/zennets.html" ] || fail "no help/zennets.html in the build folder $build"
: >"$log"
make_opener
for level in 0 1; do prepare_level "$level"; done
start_xvfb
say "Xvfb on $DISPLAY, the game is $program"

# Run 1: start-up, and the window closed as a window manager closes it.
step="start-up"
xdotool mousemove $((SCREEN_W / 2)) $((SCREEN_H / 2))
start_game
wait_until 'the play window "Yarvel"' find_play_window
poll "$WAIT" play_window_placed || fail "the play window is at $placement, not (-2, -2) size 1028 x 772"
wait_until "the title picture at ($((MENU_X + 1)), $((MENU_Y + 1)))" menu_on_screen
check_menu_border
outside=$(not_background_outside "$screen" "$MENU_X" "$MENU_Y" "$MENU_W" "$MENU_H")
[ "$outside" -eq 0 ] || fail "$outside pixels outside the menu are not the background ($BACKGROUND)"
read_buttons
say "ok - $step: window \"Yarvel\" at (-2, -2) 1028 x 772, background, menu at ($MENU_X, $MENU_Y) with six buttons"

step="Esc closes the menu"
xdotool key Escape
wait_until "the butterfly alone at the centre on the background" \
    only_butterfly_at $((SCREEN_W / 2)) $((SCREEN_H / 2))
say "ok - $step: the butterfly at the centre on the background"

step="the window closed by the window manager"
"$tmp/close_window" "$window" || fail "the play window would not take WM_DELETE_WINDOW"
expect_clean_end
say "ok - $step: the game ended with status 0"

# Run 2: a game of "Zennet bed".
step="Zennet bed, first level"
start_game
wait_until 'the play window "Yarvel"' find_play_window
wait_until "the title menu" menu_on_screen
read_buttons
click_button 2
expect_level_start 0 $((MENU_X + 1 + 330)) "${button_y[2]}"
colour_board 0
expect_closing_copies 0 "$tmp/finished-0.png"
say "ok - $step: one cell coloured by the intro flight, the others by the pointer, closing copies"

step="Backspace with no earlier level"
xdotool key BackSpace
wait_until "the empty canvas (there is no earlier level)" only_butterfly_at "$PARK_X" "$PARK_Y"
xdotool key BackSpace
wait_until "the finished first level again" board_is "$tmp/finished-0.png"
say "ok - $step: the empty canvas, then the finished level again"

step="space: the next level"
press_for_next_level 1
expect_level_start 1 "$PARK_X" "$PARK_Y"
colour_board 1
expect_closing_copies 1 "$tmp/finished-1.png"
say "ok - $step: the second picture on its own bed, coloured, closing copies"

step="Backspace between the finished levels"
xdotool key BackSpace
wait_until "the finished first level with its copies" board_is "$tmp/finished-0.png"
xdotool key BackSpace
wait_until "the finished second level with its copies" board_is "$tmp/finished-1.png"
say "ok - $step: the first level with its copies, then the second again"

step="Esc during play"
xdotool key Escape
wait_until "the title menu over the level" menu_on_screen
read_buttons
xdotool key Escape
wait_until "the level as it was, once the menu is closed" board_is "$tmp/finished-1.png"
xdotool key Escape
wait_until "the title menu again" menu_on_screen
say "ok - $step: the menu at its place over the level, which stays as it was"

step="Instructions and Visit site"
help_url="file://$build/help/zennets.html"
site_url="https://yarvel.example.org/"
click_button 3
poll "$WAIT" opened "$help_url" \
    || fail "the opener was asked for '$(cat "$tmp/opened")', not the help page $help_url"
click_button 4
poll "$WAIT" opened "$help_url"$'\n'"$site_url" \
    || fail "the opener was asked for '$(cat "$tmp/opened")', not the help page and then $site_url"
sleep 1 # the opener ran inside the click handlers: a menu they closed would be gone by now
menu_on_screen || fail "the menu went away after the help page and the site were opened"
say "ok - $step: the opener asked for $help_url and $site_url, the menu stays"

step="Exit"
click_button 5
expect_clean_end
say "ok - $step: the game ended with status 0"
