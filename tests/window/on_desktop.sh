#!/usr/bin/env bash
# The game on an ordinary desktop, a window manager with its panel, as a family runs it: every
# pixel of the screen belongs to the game, with the title menu up and during play; the title menu
# lies above the play window, centred, with the keyboard focus, also after a click beside it; task
# lists show one window, "Yarvel"; the intro flight leaves the pointer on the butterfly; Esc, and
# Alt+F4 (which the window manager turns into a close request) from play and from the menu, and
# Exit, each end the game cleanly, and nothing of it stays on the screen.
#
# Usage, from the build folder: on_desktop.sh PROGRAM xfwm4|openbox MONITOR...
# (MONITOR as WxH, side by side; several run on an Xorg server whose monitors are outputs of their
# own, which a window manager that spans them needs.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -lt 3 ]; then
    echo "usage: $0 PROGRAM xfwm4|openbox MONITOR..." >&2
    exit 2
fi

# The screen shows the game and nothing else: the background everywhere but in the given
# rectangles.
only_game_but() { # [X Y W H]...
    local outside
    outside=$(not_background_outside "$screen" "$@")
    [ "$outside" -eq 0 ] || fail "$outside pixels outside ($*) are not the game's background: a panel?"
}

# Nothing of the game shows: not a pixel of its background colour.
game_gone() {
    shot "$screen"
    [ "$(colour_count "$screen" 0 0 "$SCREEN_W" "$SCREEN_H" "$BACKGROUND" 0)" -eq 0 ]
}

expect_game_gone() {
    expect_clean_end
    wait_until "nothing of the game on the screen" game_gone
}

menu_gone() { ! menu_on_screen; }

panel_drawn() {
    shot "$screen"
    solid "$SCREEN_W" "$SCREEN_H" 0,0,0 "$tmp/black.png"
    [ "$(differing "$screen" "$tmp/black.png")" -gt 0 ]
}

expect_menu_with_focus() {
    expect_menu
    wait_until "the title menu to have the keyboard focus" menu_has_focus
}

program=$1 desktop_name=$2
shift 2
window_test_begin "window_desktop_${desktop_name}_$(tr ' ' _ <<<"$*")" "$program"
if [ $# -gt 1 ]; then start_xorg "$@"; else start_xvfb "$@"; fi
start_desktop "$desktop_name"
say "the desktop $desktop with its panel on $DISPLAY, ${SCREEN_W}x$SCREEN_H; the game is $program"

# The bed's framed board: (w/4, h/4, w/2, h/2), its frame's outline covering both end columns and
# rows.
readonly BOARD_X=$((SCREEN_W / 4)) BOARD_Y=$((SCREEN_H / 4))
readonly FRAME_W=$((SCREEN_W / 2 + 1)) FRAME_H=$((SCREEN_H / 2 + 1))

step="the desktop before the game"
wait_until "the panel on the black desktop" panel_drawn

# Run 1: the menu, a course, Esc, and Alt+F4 during play.
step="start-up"
start_game
expect_play_window
expect_menu_with_focus
expect_menu_on_background
tasks=$(task_names)
[ "$tasks" = Yarvel ] || fail "task lists show the windows '${tasks//$'\n'/', '}', not 'Yarvel' alone"
say "ok - $step: the play window at $placement; the menu centred at ($MENU_X, $MENU_Y) with the focus; no panel shows; one task, Yarvel"

step="a click on the play window beside the menu"
xdotool mousemove 10 10 click 1
sleep 1
expect_menu_with_focus
expect_menu_on_background
say "ok - $step: the menu stays above it, with the focus"

step="Esc closes the menu and brings it back"
xdotool key Escape
wait_until "the butterfly alone at the centre" only_butterfly_at $((SCREEN_W / 2)) $((SCREEN_H / 2))
xdotool key Escape
expect_menu_with_focus
expect_menu_on_background
say "ok - $step: the empty canvas, then the menu again with the focus"

step="Zennet bed"
read_buttons
click_button "$BED_BUTTON"
wait_until "the intro flight to put the pointer on the butterfly" \
    pointer_moved_from "$(button_x)" "${button_y[$BED_BUTTON]}"
read -r x y <<<"$(pointer_at)"
butterfly_at "$x" "$y" || fail "the pointer is at ($x, $y) after the intro flight, the butterfly is not"
xdotool mousemove $((x + 6)) $((y + 4))
wait_until "the butterfly to follow the first move" butterfly_at $((x + 6)) $((y + 4))
park
for edge in "$BOARD_X $((SCREEN_H / 2))" "$((BOARD_X + FRAME_W - 1)) $((SCREEN_H / 2))" \
    "$((SCREEN_W / 2)) $BOARD_Y" "$((SCREEN_W / 2)) $((BOARD_Y + FRAME_H - 1))"; do
    # shellcheck disable=SC2086 # a point
    [ "$(pixel "$screen" $edge)" != "$BACKGROUND" ] || fail "no frame at ($edge)"
done
# shellcheck disable=SC2046 # the square is four numbers
only_game_but "$BOARD_X" "$BOARD_Y" "$FRAME_W" "$FRAME_H" $(butterfly_square "$PARK_X" "$PARK_Y")
say "ok - $step: the pointer on the butterfly at ($x, $y) after the flight, and it follows; the board's frame at ($BOARD_X, $BOARD_Y) $FRAME_W x $FRAME_H; no panel shows"

step="Esc during play"
xdotool key Escape
expect_menu_with_focus
shot "$screen"
# shellcheck disable=SC2046 # the square is four numbers
only_game_but "$BOARD_X" "$BOARD_Y" "$FRAME_W" "$FRAME_H" $(butterfly_square "$PARK_X" "$PARK_Y") \
    "$MENU_X" "$MENU_Y" "$MENU_W" "$MENU_H"
xdotool key Escape
wait_until "the menu to close" menu_gone
say "ok - $step: the menu over the level with the focus, no panel shows"

step="Alt+F4 during play"
park
xdotool key alt+F4
expect_game_gone
say "ok - $step: the game ended with status 0, nothing of it left"

# Run 2: Alt+F4 in the menu.
step="Alt+F4 in the menu"
start_game
expect_play_window
expect_menu_with_focus
xdotool key alt+F4
expect_game_gone
say "ok - $step: the game ended with status 0, nothing of it left"

# Run 3: Exit.
step="Exit"
start_game
expect_play_window
expect_menu_with_focus
read_buttons
click_button "$EXIT_BUTTON"
expect_game_gone
say "ok - $step: the game ended with status 0, nothing of it left"
