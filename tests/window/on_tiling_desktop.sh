#!/usr/bin/env bash
# The game under a tiling window manager with its bar, i3 with i3bar, as a family may run it.
#
# On one monitor the game is full screen: every pixel but the title menu's is the game's. Another
# program chosen takes the state away from it and shows; once the game is chosen again as a task
# list does, it covers every pixel again, the bar included, with the menu on top and the keys.
#
# On two monitors, which i3 does not span with a full-screen window, the title menu, read back
# from the screen, shows whole and centred in the play window, and the game is played from there:
# a course starts with its board whole on the screen, Esc brings the menu back at its place, Exit
# ends the game.
#
# Usage, from the build folder: on_tiling_desktop.sh PROGRAM MONITOR... (MONITOR as WxH, side by
# side; several run on an Xorg server whose monitors are outputs of their own, as i3 wants them.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -lt 2 ]; then
    echo "usage: $0 PROGRAM MONITOR..." >&2
    exit 2
fi

readonly OTHER_TITLE="Another program"
readonly TITLE_SKY="134,203,247"
readonly BOARD_FRAME="10,137,22"

# i3 with its bar, from a configuration of the test's own: i3's defaults and a bar whose status
# line is a word, written until the bar has gone. Returns once i3 has named itself on the root
# window and the bar shows.
start_i3() {
    local tool
    for tool in dbus-launch xprop xwininfo i3 i3bar zenity; do
        command -v "$tool" >/dev/null \
            || fail "$tool is not installed (packages dbus-x11, x11-utils, i3-wm, zenity)"
    done
    mkdir -p "$tmp/home" "$tmp/runtime"
    chmod 700 "$tmp/runtime"
    cat >"$tmp/i3.config" <<'CONFIG'
# i3 config file (v4)
font fixed
bar {
    status_command while echo Yarvel; do sleep 1; done
}
CONFIG
    HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CACHE_HOME=$tmp/home/.cache \
        XDG_RUNTIME_DIR=$tmp/runtime \
        setsid dbus-launch --exit-with-session i3 -c "$tmp/i3.config" >"$tmp/desktop.log" 2>&1 &
    desktop_pid=$!
    desktop=i3
    wait_until "i3 to run" window_manager_runs
    wait_until "the bar to show" bar_shows
}

bar_shows() {
    [ -n "$(xdotool search --onlyvisible --class '^i3bar$' 2>/dev/null)" ]
}

# Nothing but the game on the screen, and the title menu at its place.
only_game_and_menu() {
    menu_on_screen && [ "$(not_background_outside "$screen" "$MENU_X" "$MENU_Y" "$MENU_W" "$MENU_H")" -eq 0 ]
}

# Esc reaches the title menu: it closes, and the butterfly shows alone at (X, Y).
esc_closes_menu() { # X Y
    xdotool key Escape
    wait_until "Esc to close the menu, the butterfly alone at ($1, $2)" only_butterfly_at "$1" "$2"
}

# Where a window lies on the screen, "X Y W H", as xwininfo tells it.
area_of() { # WINDOW
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

# The other program's window; sets other.
other_found() {
    other=$(xdotool search --name "^$OTHER_TITLE\$" 2>/dev/null | head -n 1) && [ -n "$other" ]
}

other_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$other" ]; }

# The other program's window shows whole: not a pixel of the game's background in it.
other_above_game() {
    shot "$screen"
    # shellcheck disable=SC2046 # the area is four numbers
    [ "$(colour_count "$screen" $(area_of "$other") "$BACKGROUND" 0)" -eq 0 ]
}

# The box around a colour's pixels in a picture, "WxH+X+Y".
colour_box() { # PICTURE R,G,B
    convert "$1" -alpha off -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" -format '%@' info:
}

# The title menu shows whole, centred on the part of the play window that shows: its canvas, two
# pixels in from the window's edges. The title picture is found on the screen by a blue of its
# sky, which reaches its left and right edges and no other picture of the game has: the box
# around it must be the picture's own. Sets MENU_X and MENU_Y from the screen, shown (the play
# window's place) and sky (the box on the screen).
menu_whole_in_window() {
    game_ended && fail "the game ended early"
    local x y w h title_w title_h title_x title_y sky_w sky_h sky_x sky_y
    read -r x y w h <<<"$(area_of "$window")"
    shown="($x, $y) size $w x $h"
    shot "$screen"
    sky=$(colour_box "$screen" "$TITLE_SKY")
    IFS='x+' read -r sky_w sky_h sky_x sky_y <<<"$sky"
    IFS='x+' read -r title_w title_h title_x title_y <<<"$(colour_box "$pictures/title.png" "$TITLE_SKY")"
    [ "$sky_w" -eq "$title_w" ] && [ "$sky_h" -eq "$title_h" ] || return 1
    MENU_X=$((sky_x - title_x - 1))
    MENU_Y=$((sky_y - title_y - 1))
    [ "$MENU_X" -eq $((x + 2 + (w - 4 - MENU_W) / 2)) ] && [ "$MENU_Y" -eq $((y + 2 + (h - 4 - MENU_H) / 2)) ] \
        && menu_on_screen
}

expect_menu_whole() {
    poll "$WAIT" menu_whole_in_window \
        || fail "the title picture's sky shows at $sky, the menu not whole and centred in the play window at $shown"
}

# Nothing of the game shows: not a pixel of its background colour.
game_gone() {
    shot "$screen"
    [ "$(colour_count "$screen" 0 0 "$SCREEN_W" "$SCREEN_H" "$BACKGROUND" 0)" -eq 0 ]
}

expect_exit_ends_game() {
    step="Exit"
    read_buttons
    click_button "$EXIT_BUTTON"
    expect_clean_end
    wait_until "nothing of the game on the screen" game_gone
    say "ok - $step: the game ended with status 0, nothing of it left"
}

program=$1
shift
window_test_begin "window_desktop_i3_$(tr ' ' _ <<<"$*")" "$program"
if [ $# -gt 1 ]; then start_xorg "$@"; else start_xvfb "$@"; fi
start_i3
say "i3 with its bar on $DISPLAY, ${SCREEN_W}x$SCREEN_H; the game is $program"

step="start-up"
start_game
wait_until 'the play window "Yarvel"' find_play_window

if [ $# -eq 1 ]; then
    wait_until "the game over every pixel, the menu on top" only_game_and_menu
    wait_until "the game to be the program in use" game_active
    say "ok - $step: the game covers the screen, the bar too; the menu centred at ($MENU_X, $MENU_Y)"

    step="another program takes the screen"
    NO_AT_BRIDGE=1 zenity --info --title "$OTHER_TITLE" --text "$OTHER_TITLE" >/dev/null 2>&1 &
    other_pid=$!
    wait_until "the other program's window" other_found
    xdotool windowactivate "$other" 2>/dev/null || true
    wait_until "the other program in use" other_active
    wait_until "the other program's window above the game" other_above_game
    say "ok - $step: its window shows above the game at ($(area_of "$other"))"

    step="the game chosen again, as a task list does"
    xdotool windowactivate "$window" 2>"$tmp/activate.err" || fail "xdotool windowactivate: $(cat "$tmp/activate.err")"
    wait_until "the game over every pixel, the menu on top" only_game_and_menu
    wait_until "the game to be the program in use" game_active
    esc_closes_menu $((SCREEN_W / 2)) $((SCREEN_H / 2))
    xdotool key Escape
    expect_menu
    stop_process "$other_pid"
    say "ok - $step: the game covers the screen again, the bar too, the menu on top; Esc reaches it"
else
    expect_menu_whole
    check_menu_border
    read_buttons
    wait_until "the game to be the program in use" game_active
    say "ok - $step: the play window at $shown; the menu whole at ($MENU_X, $MENU_Y), centred in it"

    step="Zennet bed from there"
    click_button "$BED_BUTTON"
    wait_until "the intro flight to put the pointer on the butterfly" \
        pointer_moved_from "$(button_x)" "${button_y[$BED_BUTTON]}"
    read -r x y <<<"$(pointer_at)"
    butterfly_at "$x" "$y" || fail "the pointer is at ($x, $y) after the intro flight, the butterfly is not"
    park
    # The bed's framed board, (w/4, h/4, w/2, h/2) of the desktop on the canvas, its outline
    # covering both end columns and rows: each edge on the screen.
    read -r left top _ _ <<<"$(area_of "$window")"
    for edge in "$((SCREEN_W / 4)) $((SCREEN_H / 2))" "$((SCREEN_W * 3 / 4)) $((SCREEN_H / 2))" \
        "$((SCREEN_W / 2)) $((SCREEN_H / 4))" "$((SCREEN_W / 2)) $((SCREEN_H * 3 / 4))"; do
        read -r x y <<<"$edge"
        [ "$(pixel "$screen" $((left + 2 + x)) $((top + 2 + y)))" = "$BOARD_FRAME" ] \
            || fail "no frame of the board at ($((left + 2 + x)), $((top + 2 + y))) on the screen"
    done
    xdotool key Escape
    expect_menu_whole
    say "ok - $step: the pointer on the butterfly after the flight, and it follows; the board whole on the screen; Esc brings the menu back at ($MENU_X, $MENU_Y)"
fi

expect_exit_ends_game
