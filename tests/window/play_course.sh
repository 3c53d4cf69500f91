#!/usr/bin/env bash
# One course played through under a real X server at 1024 x 768, as a child plays it: its four
# levels and back to the first, every board coloured by sweeping the pointer over it, its closing
# copies, and the next level started by a key. Every level must show its pictures on their beds.
# A key pressed with the move that colours a level's last grey cell is ignored, as the closing
# copies are still coming; in the glade the four boards are finished one at a time, in a
# different order on every level, and a key pressed after each of the first three is ignored too.
# The music, on a sound server of the test's own: the level's track plays and is heard with the
# pointer on a board, and beside it pauses in the bed (the one framed board) but plays on in the
# field and the glade (boards without a frame want music everywhere); the final track plays and is
# heard wherever the pointer is; the title menu pauses it; nothing is left once the game has
# ended. Heard means recorded from the sink's monitor, with sound most of the time: a stream may
# play and still be silent.
#
# Usage, from the build folder: play_course.sh PROGRAM bed|field|glade
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -ne 2 ] || [[ $2 != @(bed|field|glade) ]]; then
    echo "usage: $0 PROGRAM bed|field|glade" >&2
    exit 2
fi
readonly course=$2
if [ "$course" = bed ]; then beside_board=corked; else beside_board=playing; fi
readonly beside_board

# A colour of each picture, coloured, that the other three have (next to) none of: the sun's
# brown outline, the ladybird's red, the fish's blue, the flower's pink.
readonly PICTURE_COLOURS=("100,44,0" "228,36,33" "52,141,234" "236,75,159")
# The keys that start levels 2, 3, 4 and then the first again.
readonly LEVEL_KEYS=(space Return a Right)
# The glade's quarters in the order they are finished, level by level.
readonly GLADE_ORDERS=("0 1 2 3" "3 2 1 0" "1 3 0 2" "2 0 3 1" "3 1 2 0")

# Fills zones, beds and board_pictures with the boards of level LEVEL (0 to 3) at 1024 x 768: each
# board's zone, its bed colour and the index of its picture. The bed's framed board (256, 192,
# 512, 384) has its grid of 4 x 3 cells 16 and 12 pixels in; the field's board (102, 76, 819, 614)
# 5 x 4 cells, 49 and 19 pixels in; the glade's quarters 3 x 2 cells each, 40 and 48 pixels in,
# with the level's picture at the top left and the next ones in reading order. Sets last_rows:
# the rows of 48 pixels that cover all but the bottom row of cells.
level_boards() { # LEVEL
    local quarter picture
    case $course in
        bed)
            zones=("272 204 496 372") beds=("${BED_COLOURS[$1]}") board_pictures=("$1") last_rows=5 ;;
        field)
            zones=("151 95 770 595") beds=("$BACKGROUND") board_pictures=("$1") last_rows=8 ;;
        glade)
            zones=() beds=() board_pictures=() last_rows=2
            for quarter in 0 1 2 3; do
                picture=$((($1 + quarter) % 4))
                zones+=("$((512 * (quarter % 2) + 40)) $((384 * (quarter / 2) + 48)) 472 336")
                beds+=("${BED_COLOURS[$picture]}")
                board_pictures+=("$picture")
            done
            ;;
    esac
}

# The level has come: every board has grey pictures on its own bed. Notes each bed's share.
level_shown() {
    local board
    shot "$screen"
    for board in "${!zones[@]}"; do
        # shellcheck disable=SC2086 # a zone is four numbers
        has_grey ${zones[board]} || return 1
        # shellcheck disable=SC2086
        bed_share[board]=$(colour_share ${zones[board]} "${beds[board]}")
        awk -v share="${bed_share[board]}" 'BEGIN { exit !(share >= 0.3) }' || return 1
    done
}

# Waits for level LEVEL (0 to 4) and its intro flight, which ends by putting the pointer on the
# butterfly; the pointer was at (X, Y).
expect_level() { # LEVEL X Y
    level_boards $(($1 % 4))
    wait_until "level $(($1 + 1)): grey pictures on every board, on the beds ${beds[*]}" level_shown
    wait_until "the intro flight to put the pointer on the butterfly" pointer_moved_from "$2" "$3"
}

# Counts, in a zone of the screen, the pixels of each picture's own colour: "n0 n1 n2 n3".
picture_counts() { # X Y W H
    local colour counts=()
    for colour in "${PICTURE_COLOURS[@]}"; do
        counts+=("$(colour_count "$screen" "$@" "$colour" 6)")
    done
    echo "${counts[*]}"
}

# The board in the zone shows picture PICTURE, coloured: many pixels of its colour and few of the
# other pictures' colours.
shows_picture() { # PICTURE X Y W H
    local counts
    counts=$(picture_counts "${@:2}")
    awk -v expected="$1" -v counts="$counts" 'BEGIN {
        n = split(counts, count, " ")
        if (count[expected + 1] < 1000) exit 1
        for (i = 1; i <= n; i++) if (i != expected + 1 && count[i] > count[expected + 1] / 10) exit 1
    }'
}

# The level's boards after all their closing copies: no grey anywhere (a level started early by a
# key would show grey pictures), each board's picture coloured, and much of each bed covered by
# the copies.
check_finished_level() { # LEVEL
    local board share
    for board in "${!zones[@]}"; do
        # shellcheck disable=SC2086 # a zone is four numbers
        ! has_grey ${zones[board]} \
            || fail "grey pictures on board $board after the level was finished: did a key start the next level before the closing copies ended?"
        # shellcheck disable=SC2086
        shows_picture "${board_pictures[board]}" ${zones[board]} \
            || fail "board $board does not show picture $((board_pictures[board] + 1)) (pixels of each picture's colour: $(picture_counts ${zones[board]}))"
        # shellcheck disable=SC2086
        share=$(colour_share ${zones[board]} "${beds[board]}")
        awk -v now="$share" -v before="${bed_share[board]}" 'BEGIN { exit !(now < before * 2 / 3) }' \
            || fail "the closing copies did not cover board $board: its bed's share went from ${bed_share[board]} to $share"
    done
}

# The closing copies have all been placed: the screen stays as it is for 2 seconds.
expect_copies_ended() {
    forget_changes
    wait_until "the closing copies to end" unchanged_for 2 0 0 "$SCREEN_W" "$SCREEN_H"
}

# Colours every board of the level, one at a time in the given order. Once each but the last is
# coloured, a key is pressed, which the unfinished level must ignore. The last is swept but for
# its bottom row of cells, which are coloured by moves that each come with a key.
colour_level() { # BOARD...
    local board done_boards=()
    while [ $# -gt 1 ]; do
        # shellcheck disable=SC2086 # a zone is four numbers
        colour_zone ${zones[$1]}
        xdotool key space
        done_boards+=("$1")
        shift
        park
        for board in "${done_boards[@]}"; do
            # shellcheck disable=SC2086
            ! has_grey ${zones[board]} || fail "board $board is grey again after a key while the level was unfinished"
        done
    done
    # shellcheck disable=SC2086
    colour_zone ${zones[$1]} "$last_rows" space
}

window_test_begin "window_course_$course" "$1"
start_sound_server
start_xvfb 1024x768
say "Xvfb on $DISPLAY, the game is $program, the course is \"Zennet $course\""

step="the title menu"
start_game
expect_play_window
expect_menu
read_buttons

case $course in
    bed) button=$BED_BUTTON ;;
    field) button=$FIELD_BUTTON ;;
    glade) button=$GLADE_BUTTON ;;
esac
click_button "$button"
from="$(button_x) ${button_y[$button]}"
for level in 0 1 2 3 4; do
    step="level $((level + 1))"
    # shellcheck disable=SC2086 # the pointer's place is two numbers
    expect_level "$level" $from
    expect_music playing "with the pointer on the board after the intro flight"
    expect_heard "with the pointer on the board after the intro flight"
    park
    expect_music "$beside_board" "with the pointer beside the boards"
    if [ "$course" = glade ]; then
        # shellcheck disable=SC2086 # the order is a list
        colour_level ${GLADE_ORDERS[level]}
    else
        colour_level 0
    fi
    expect_copies_ended
    check_finished_level "$level"
    expect_music playing "beside the finished boards (the final track)"
    expect_heard "beside the finished boards (the final track)" "$REPEATS_S"
    say "ok - $step: pictures ${board_pictures[*]} on beds ${beds[*]}, coloured, closing copies; the music heard on the board, $beside_board beside it, the final track heard after"
    if [ "$level" -lt 4 ]; then
        # Where the pointer stands is read before the key: read after it, on a busy machine, it
        # may already be where the next level's intro flight left it.
        from="$(pointer_at)"
        xdotool key "${LEVEL_KEYS[level]}"
    fi
done

esc_and_exit
say "ok - $step: the game ended with status 0"
