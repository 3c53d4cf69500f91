#!/usr/bin/env bash
# The game on two monitors joined into one desktop, 1024 x 768 on the left and 800 x 600 on the
# right (1824 x 768 in all), under a real X server: the play window covers both, the title menu
# is centred on the whole desktop, and a level of "Zennet bed" is laid out for the whole desktop
# and played across both monitors.
#
# Usage, from the build folder: all_monitors.sh PROGRAM
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi

# The bed's board on the 1824 x 768 desktop: (456, 192, 912, 384), framed (its outline covers both
# end columns and rows), with 7 x 3 cells of 120 from (492, 204).
readonly BOARD="456 192 913 385" CELLS_X=492 CELLS_Y=204 COLUMNS=7 ROWS=3 CELL=120

# Qt's own account of the screens it found, asked of it for the run, as one "name geometry
# primary" line per screen.
qt_screens() {
    sed -n 's/.*adding QXcbScreen(.*name="\([^"]*\)", geometry=\([^,]*\),.*(Primary: \([a-z]*\) ).*/\1 \2 \3/p' "$log"
}

# Every cell but the one the intro flight coloured shows its grey picture in its own place:
# one patch of grey in each of them, and no grey anywhere else.
grey_in_every_cell_but_one() {
    shot "$screen"
    local cells
    cells=$(grey_patches "$CELLS_X" "$CELLS_Y" $((COLUMNS * CELL)) $((ROWS * CELL)) \
        | awk -v x0="$CELLS_X" -v y0="$CELLS_Y" -v cell="$CELL" \
            '{ print int(($1 - x0) / cell) "," int(($2 - y0) / cell) }' | sort -u | wc -l)
    [ "$cells" -eq $((COLUMNS * ROWS - 1)) ] \
        && [ "$(grey_patches 0 0 "$SCREEN_W" "$SCREEN_H" | wc -l)" -eq $((COLUMNS * ROWS - 1)) ]
}

window_test_begin window_monitors "$1"
start_xvfb 1024x768 800x600
say "Xvfb on $DISPLAY with the monitors 1024x768+0+0 and 800x600+1024+0, the game is $program"

step="start-up"
export QT_LOGGING_RULES="qt.qpa.screen.debug=true"
start_game
expect_play_window
expect_menu
screens=$(qt_screens)
[ "$screens" = $'MONITOR-1 1024x768+0+0 true\nMONITOR-2 800x600+1024+0 false' ] \
    || fail "Qt did not find the two monitors side by side, the left one primary, but: ${screens//$'\n'/; }"
expect_menu_on_background
say "ok - $step: Qt found the two monitors; window \"Yarvel\" at $placement; the menu at ($MENU_X, $MENU_Y), centred on the desktop"

step="Zennet bed across both monitors"
click_button "$BED_BUTTON"
wait_until "the grey pictures of the bed's 7 x 3 cells from ($CELLS_X, $CELLS_Y)" grey_in_every_cell_but_one
wait_until "the intro flight to put the pointer on the butterfly" pointer_moved_from "$(button_x)" "${button_y[$BED_BUTTON]}"
park
[ "$(pixel "$screen" 464 384)" = "${BED_COLOURS[0]}" ] \
    || fail "the board's bed inside its frame at (464, 384) is $(pixel "$screen" 464 384), not ${BED_COLOURS[0]}"
colour_zone "$CELLS_X" "$CELLS_Y" $((COLUMNS * CELL)) $((ROWS * CELL))
forget_changes
wait_until "the closing copies to end" unchanged_for 2 0 0 "$SCREEN_W" "$SCREEN_H"
# shellcheck disable=SC2046,SC2086 # the rectangles are numbers
outside=$(not_background_outside "$screen" $BOARD $(butterfly_square "$PARK_X" "$PARK_Y"))
[ "$outside" -eq 0 ] || fail "$outside pixels outside the board ($BOARD) are not the background"
say "ok - $step: the board at (456, 192) 912 x 384 with 7 x 3 cells, coloured on both monitors, its copies inside it"

esc_and_exit
say "ok - $step: the menu centred again; the game ended with status 0"
