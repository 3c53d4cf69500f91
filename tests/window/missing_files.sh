#!/usr/bin/env bash
# The game started from an empty folder, so without its music/ and help/, under a real X server
# at 1024 x 768: the help button hands the desktop's opener the page's address and shows nothing,
# the menu stays usable, a level of "Zennet field" is played to its end without music, the next
# level comes with a key, and Exit ends the game with status 0. The game says nothing of its own.
#
# Usage, from the build folder: missing_files.sh PROGRAM
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi

# The field's board at 1024 x 768 is (102, 76, 819, 614); its cells begin 49 and 19 pixels in.
readonly ZONE="151 95 770 595"

# The level is on the screen, its pictures grey but the one the intro flight coloured.
level_shown() {
    shot "$screen"
    # shellcheck disable=SC2086 # the zone is four numbers
    has_grey $ZONE
}

# Nothing on the screen but the title menu over the background.
only_the_menu() {
    menu_on_screen && [ "$(not_background_outside "$screen" "$MENU_X" "$MENU_Y" "$MENU_W" "$MENU_H")" -eq 0 ]
}

window_test_begin window_missing_files "$1"
start_xvfb 1024x768
folder=$(mktemp -d "$tmp/empty.XXXX")
say "Xvfb on $DISPLAY, the game is $program, started from the empty folder $folder"

step="the help page that is not there"
start_game "$folder"
expect_play_window
expect_menu
read_buttons
click_button "$HELP_BUTTON"
help_url="file://$folder/help/zennets.html"
poll "$WAIT" opened "$help_url" \
    || fail "the opener was asked for '$(cat "$tmp/opened")', not the missing help page $help_url"
sleep 1 # what the click might have opened or closed would show by now
only_the_menu || fail "the screen shows more than the title menu after the help button"
say "ok - $step: the opener was asked for $help_url; nothing else shows, the menu stays"

step="Zennet field without music"
click_button "$FIELD_BUTTON"
wait_until "the field's grey pictures" level_shown
wait_until "the intro flight to put the pointer on the butterfly" pointer_moved_from "$(button_x)" "${button_y[$FIELD_BUTTON]}"
# shellcheck disable=SC2086 # the zone is four numbers
colour_zone $ZONE
forget_changes
wait_until "the closing copies to end" unchanged_for 2 0 0 "$SCREEN_W" "$SCREEN_H"
xdotool key space
wait_until "the second level's grey pictures after a key" level_shown
say "ok - $step: the level coloured, its closing copies ended, the next level came with a key"

esc_and_exit
if grep '^yarvel:' "$log" >&2; then
    fail "the game printed a message of its own ($log)"
fi
say "ok - $step: the game ended with status 0 and said nothing of its own"
