#!/usr/bin/env bash
# The game under a real X server, played as a person plays it: xdotool moves the pointer and
# presses keys, and every check reads the screen back. Two runs on one Xvfb at 1024 x 768:
#   1. start-up: the play window, the title menu, the butterfly; then the window closed the way
#      a window manager closes it;
#   2. a game of "Zennet bed": two levels coloured, Backspace, Esc, the help page, the site, Exit;
#      the game started as in a Wayland session, where it picks X11 for itself alone: the programs
#      it opens get the session's own environment.
#
# The music is followed on a sound server of the test's own: none before a course; the level's
# track playing with the pointer on the board, and heard there; paused beside it and under the
# title menu; the final track playing and heard wherever the pointer is; nothing left once the
# game has ended.
#
# Usage, from the build folder (music/ and help/ lie there): play_in_window.sh PROGRAM
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi

# The bed's board at 1024 x 768: (256, 192, 512, 384); its frame's outline covers both end
# columns and rows.
readonly BOARD_X=256 BOARD_Y=192 FRAME_W=513 FRAME_H=385
readonly CELL_X=272 CELL_Y=204 CELL=120 COLUMNS=4 ROWS=3
readonly MARGIN_X=264 MARGIN_Y=384 # inside the board's frame, left of the cells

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

count() { # LETTER STRING
    local only=${2//[^$1]/}
    echo "${#only}"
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
    park
    states=""
    poll "$WAIT" intro_coloured_one "$1" \
        || fail "after the intro flight the cells are '$states' (c coloured, g grey), not one coloured"
}

# The closing copies: the coloured cells no longer all show at their places, no cell is grey,
# and the board has not changed for 3 seconds (a copy comes every 10 ms until the last).
copies_settled() { # LEVEL
    shot "$screen"
    states=$(cell_states "$screen" "$1")
    [[ $states != *g* ]] || fail "a grey cell after colouring: '$states'"
    [ "$(count c "$states")" -lt $((COLUMNS * ROWS)) ] || return 1
    unchanged_for 3 "$BOARD_X" "$BOARD_Y" "$FRAME_W" "$FRAME_H"
}

# Also: nothing lies outside the board. Keeps the finished board's picture in FINISHED-BOARD.
expect_closing_copies() { # LEVEL FINISHED-BOARD
    forget_changes
    wait_until "the closing copies to fill the board" copies_settled "$1"
    local outside
    # shellcheck disable=SC2046 # the square is four numbers
    outside=$(not_background_outside "$screen" "$BOARD_X" "$BOARD_Y" "$FRAME_W" "$FRAME_H" \
        $(butterfly_square "$PARK_X" "$PARK_Y"))
    [ "$outside" -eq 0 ] || fail "$outside pixels outside the board are not the background"
    crop "$screen" "$BOARD_X" "$BOARD_Y" "$FRAME_W" "$FRAME_H" "$2"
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

# ---- the runs ------------------------------------------------------------------------------------

window_test_begin window_play "$1"
[ -f "$build/help/zennets.html" ] || fail "no help/zennets.html in the build folder $build"
for level in 0 1; do prepare_level "$level"; done
start_sound_server
start_xvfb 1024x768
say "Xvfb on $DISPLAY, the game is $program"

# Run 1: start-up, and the window closed as a window manager closes it.
step="start-up"
xdotool mousemove $((SCREEN_W / 2)) $((SCREEN_H / 2))
start_game
expect_play_window
expect_menu
expect_menu_on_background
expect_pointer_looks $((SCREEN_W / 2)) $((SCREEN_H / 2))
no_game_stream || fail "the game plays something before any course: $(game_streams)"
say "ok - $step: window \"Yarvel\" at $placement, background, menu at ($MENU_X, $MENU_Y) with six buttons, no music; the desktop's pointer over the menu, none beside it"

step="Esc closes the menu"
xdotool key Escape
wait_until "the butterfly alone at the centre on the background" \
    only_butterfly_at $((SCREEN_W / 2)) $((SCREEN_H / 2))
say "ok - $step: the butterfly at the centre on the background"

step="the window closed by the window manager"
close_play_window
expect_clean_end
say "ok - $step: the game ended with status 0"

# Run 2: a game of "Zennet bed".
step="Zennet bed, first level"
game_session=wayland start_game
wait_until 'the play window "Yarvel"' find_play_window
expect_menu
read_buttons
click_button "$BED_BUTTON"
expect_level_start 0 "$(button_x)" "${button_y[$BED_BUTTON]}"
expect_music corked "with the pointer beside the board"
xdotool mousemove $((CELL_X + CELL / 2)) $((CELL_Y + CELL / 2))
expect_music playing "with the pointer on the board"
expect_heard "with the pointer on the board"
colour_zone "$CELL_X" "$CELL_Y" $((COLUMNS * CELL)) $((ROWS * CELL))
expect_closing_copies 0 "$tmp/finished-0.png"
expect_music playing "beside the finished board (the final track)"
expect_heard "beside the finished board (the final track)" "$REPEATS_S"
say "ok - $step: one cell coloured by the intro flight, the others by the pointer, closing copies; the track heard on the board, paused beside it, the final track heard beside it"

step="Backspace with no earlier level"
xdotool key BackSpace
wait_until "the empty canvas (there is no earlier level)" only_butterfly_at "$PARK_X" "$PARK_Y"
xdotool key BackSpace
wait_until "the finished first level again" board_is "$tmp/finished-0.png"
say "ok - $step: the empty canvas, then the finished level again"

step="space: the next level"
press_for_next_level 1
expect_level_start 1 "$PARK_X" "$PARK_Y"
colour_zone "$CELL_X" "$CELL_Y" $((COLUMNS * CELL)) $((ROWS * CELL))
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
expect_music corked "under the title menu"
read_buttons
xdotool key Escape
wait_until "the level as it was, once the menu is closed" board_is "$tmp/finished-1.png"
xdotool key Escape
wait_until "the title menu again" menu_on_screen
say "ok - $step: the menu at its place over the level, which stays as it was; the music paused under it"

step="Instructions and Visit site"
help_url="file://$build/help/zennets.html"
site_url="https://yarvel.example.org/"
click_button "$HELP_BUTTON"
poll "$WAIT" opened "$help_url" \
    || fail "the opener was asked for '$(cat "$tmp/opened")', not the help page $help_url"
click_button "$SITE_BUTTON"
poll "$WAIT" opened "$help_url"$'\n'"$site_url" \
    || fail "the opener was asked for '$(cat "$tmp/opened")', not the help page and then $site_url"
sleep 1 # the opener ran inside the click handlers: a menu they closed would be gone by now
menu_on_screen || fail "the menu went away after the help page and the site were opened"
[ "$(sort -u "$tmp/opened-platform")" = "(unset)" ] \
    || fail "the opener was told QT_QPA_PLATFORM=$(sort -u "$tmp/opened-platform" | tr '\n' ' '), which the session did not set"
say "ok - $step: the opener asked for $help_url and $site_url with the session's own window system, the menu stays"

step="Exit"
click_button "$EXIT_BUTTON"
expect_clean_end
say "ok - $step: the game ended with status 0, no stream of it left on the sound server"
