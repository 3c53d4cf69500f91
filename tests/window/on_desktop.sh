#!/usr/bin/env bash
# The game on an ordinary desktop, a window manager with its panel, as a family runs it: every
# pixel of the screen belongs to the game, with the title menu up and during play; the title menu
# shows centred in the play window, with the keys, also after a click beside it; the window
# manager manages one window of the game, "Yarvel"; another program that takes the screen shows
# above the game, and once the game is chosen again as a task list does, the game covers every
# pixel again with the menu on top and the next key reaching it; the intro flight leaves the
# pointer on the butterfly; the pointer and a click on the board beside the menu change nothing;
# Esc, and Alt+F4 (which the window manager turns into a close request) from play and from the
# menu, and Exit, each end the game cleanly, and nothing of it stays on the screen.
#
# Usage, from the build folder: on_desktop.sh PROGRAM xfwm4|openbox MONITOR... [-- XVFB-OPTION...]
# (MONITOR as WxH, side by side; several run on an Xorg server whose monitors are outputs of their
# own, which a window manager that spans them needs. Options after -- go to Xvfb, such as
# "-extension RANDR" for a server without RandR and so without Xinerama.)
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

# The menu shows, and the game is the program in use: the menu takes its keys from the moment it
# shows (which Esc, closing it, tells).
expect_menu_in_use() {
    expect_menu
    wait_until "the game to be the program in use" game_active
}

# Esc reaches the title menu: it closes, and the butterfly shows alone at (X, Y).
esc_closes_menu() { # X Y
    xdotool key Escape
    wait_until "Esc to close the menu, the butterfly alone at ($1, $2)" only_butterfly_at "$1" "$2"
}

# The screen outside the menu is the same in both pictures.
same_beside_menu() { # PICTURE PICTURE
    local picture masked=()
    for picture in "$1" "$2"; do
        convert "$picture" -alpha off -fill black \
            -draw "rectangle $MENU_X,$MENU_Y,$((MENU_X + MENU_W - 1)),$((MENU_Y + MENU_H - 1))" \
            "$picture-masked.png"
        masked+=("$picture-masked.png")
    done
    [ "$(differing "${masked[@]}")" -eq 0 ]
}

# Another program's window, where it lies on the screen: sets other and other_area ("X Y W H").
other_shows() {
    local id
    id=$(xdotool search --onlyvisible --class '^xlogo$' 2>/dev/null | head -n 1) || return 1
    [ -n "$id" ] || return 1
    other=$id
    # xwininfo tells where a window that the window manager framed really lies.
    other_area=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { print x, y, w, h }')
}

# The other program's window shows whole: not a pixel of the game's background in it.
other_above_game() {
    shot "$screen"
    # shellcheck disable=SC2086 # the area is four numbers
    [ "$(colour_count "$screen" $other_area "$BACKGROUND" 0)" -eq 0 ]
}

# Nothing but the game on the screen, and the title menu at its place.
only_game_and_menu() {
    menu_on_screen && [ "$(not_background_outside "$screen" "$MENU_X" "$MENU_Y" "$MENU_W" "$MENU_H")" -eq 0 ]
}

program=$1 desktop_name=$2
shift 2
monitor_sizes=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    monitor_sizes+=("$1")
    shift
done
[ $# -eq 0 ] || shift
xvfb_options=("$@")
name="window_desktop_${desktop_name}_$(tr ' ' _ <<<"${monitor_sizes[*]}")"
[ $# -eq 0 ] || name+="_server$(tr -d ' ' <<<"$*")"
window_test_begin "$name" "$program"
start_sound_server
set -- "${monitor_sizes[@]}"
if [ $# -gt 1 ]; then start_xorg "$@"; else start_xvfb "$@"; fi
start_desktop "$desktop_name"
say "the desktop $desktop with its panel on $DISPLAY, ${SCREEN_W}x$SCREEN_H; the game is $program"

# The bed's framed board: (w/4, h/4, w/2, h/2), its frame's outline covering both end columns and
# rows.
readonly BOARD_X=$((SCREEN_W / 4)) BOARD_Y=$((SCREEN_H / 4))
readonly FRAME_W=$((SCREEN_W / 2 + 1)) FRAME_H=$((SCREEN_H / 2 + 1))

step="the desktop before the game"
wait_until "the panel on the black desktop" panel_drawn

# Run 1: the menu, another program taking the screen, a course, Esc, and Alt+F4 during play.
step="start-up"
start_game
expect_play_window
expect_menu_in_use
expect_menu_on_background
managed=$(managed_windows)
[ "$managed" = "[Yarvel]" ] \
    || fail "the window manager manages the game's windows ${managed//$'\n'/ }, not [Yarvel] alone"
expect_pointer_looks 10 10
say "ok - $step: the play window at $placement; the menu centred at ($MENU_X, $MENU_Y); the game in use; no panel shows; one managed window, Yarvel; the desktop's pointer over the menu, none beside it"

step="a click on the play window beside the menu"
xdotool click 1
expect_menu_in_use
expect_menu_on_background
esc_closes_menu $((SCREEN_W / 2)) $((SCREEN_H / 2))
xdotool key Escape
expect_menu_in_use
expect_menu_on_background
say "ok - $step: the menu stays, and Esc still closes it; Esc brings it back"

step="another program takes the screen"
xlogo -geometry 300x200+40+60 >/dev/null 2>&1 &
other_pid=$!
wait_until "the other program's window" other_shows
xdotool windowactivate "$other" 2>/dev/null || true
wait_until "the other program's window above the game, at $other_area" other_above_game
say "ok - $step: its window shows above the game at $other_area"

step="the game chosen again, as a task list does"
xdotool windowactivate "$window" 2>"$tmp/activate.err" || fail "xdotool windowactivate: $(cat "$tmp/activate.err")"
wait_until "the game over every pixel, the menu on top" only_game_and_menu
expect_menu_in_use
esc_closes_menu $((SCREEN_W / 2)) $((SCREEN_H / 2))
xdotool key Escape
expect_menu_in_use
stop_process "$other_pid"
say "ok - $step: the other window and the panels gone, the menu on top; Esc reaches it"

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
expect_menu_in_use
shot "$screen"
# shellcheck disable=SC2046 # the square is four numbers
only_game_but "$BOARD_X" "$BOARD_Y" "$FRAME_W" "$FRAME_H" $(butterfly_square "$PARK_X" "$PARK_Y") \
    "$MENU_X" "$MENU_Y" "$MENU_W" "$MENU_H"
say "ok - $step: the menu over the level, the game in use, no panel shows"

step="the pointer and a click on the board beside the menu"
cp "$screen" "$tmp/before.png"
moves=()
for ((y = BOARD_Y + 8; y < BOARD_Y + FRAME_H; y += 24)); do
    for ((x = BOARD_X + 8; x < BOARD_X + FRAME_W; x += 24)); do
        if ((x < MENU_X - 4 || x > MENU_X + MENU_W + 3 || y < MENU_Y - 4 || y > MENU_Y + MENU_H + 3)); then
            moves+=(mousemove "$x" "$y")
        fi
    done
done
[ "${#moves[@]}" -gt 0 ] || fail "no part of the board lies beside the menu"
expect_music corked "under the menu"
xdotool "${moves[@]}" click 1
# Nothing to wait for: the music must simply stay paused while the pointer rests there.
for _ in $(seq 8); do
    music_is corked || fail "the music plays with the pointer on the board beside the menu: $(streams_seen)"
    sleep 0.25
done
xdotool mousemove "$PARK_X" "$PARK_Y"
# The game takes Esc after the moves: once the menu has closed, it has seen them all.
xdotool key Escape
wait_until "the menu to close" menu_gone
shot "$screen"
same_beside_menu "$tmp/before.png" "$screen" \
    || fail "the board beside the menu changed under the pointer while the menu was up"
say "ok - $step: $((${#moves[@]} / 3)) moves and a click changed nothing, the music stayed paused"

step="Alt+F4 during play"
park
xdotool key alt+F4
expect_game_gone
say "ok - $step: the game ended with status 0, nothing of it left"

# Run 2: Alt+F4 in the menu.
step="Alt+F4 in the menu"
start_game
expect_play_window
expect_menu_in_use
xdotool key alt+F4
expect_game_gone
say "ok - $step: the game ended with status 0, nothing of it left"

# Run 3: Exit.
step="Exit"
start_game
expect_play_window
expect_menu_in_use
read_buttons
click_button "$EXIT_BUTTON"
expect_game_gone
say "ok - $step: the game ended with status 0, nothing of it left"
