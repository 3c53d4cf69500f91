#!/usr/bin/env bash
# Keys held down under a real X server at 1024 x 768 whose own auto-repeat is on (660 ms before
# the first repeat, then 25 a second), as on a family's computer: each key is held for 3 seconds,
# well into its repeats, while the screen is read every 50 ms. Nothing may change while a key is
# down, and its one action comes once it is let go:
#   Esc over the title menu at start-up closes it; Esc in the middle of a level of "Zennet bed"
#   brings the menu back, and Esc over it closes it again;
#   once the level is finished, Backspace shows the level before (nothing, at the first level)
#   and Backspace again the finished level, then space starts the next level;
#   Alt+F4 in that level ends the game, with status 0, only when F4 is let go.
# Under X11 auto-repeat a held key sends a release with every repeat unless the game asks the
# X server not to; on a busy machine the toolkit cannot tell those releases from real ones.
#
# Usage, from the build folder: held_keys.sh PROGRAM
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi

# The bed's board at 1024 x 768 is (256, 192, 512, 384); its cells begin 16 and 12 pixels in.
readonly ZONE="272 204 496 372"
readonly HOLD_SECONDS=3
readonly PARK_X=60 PARK_Y=60 # beside the board and the title menu

peek() { "$tmp/screen_peek" "$@"; }
whole_screen() { peek 0 0 "$SCREEN_W" "$SCREEN_H"; }
screen_is() { [ "$(whole_screen)" = "$1" ]; }

# hold KEY...: presses the keys in order and holds them for HOLD_SECONDS while the whole screen
# is read every 50 ms, then lets them go in the reverse order. Fails when the screen changed, or
# the game ended, while they were held: the screen must be at rest before.
hold() {
    local before changes readings keys=("$@") released=() i
    for ((i = ${#keys[@]} - 1; i >= 0; i--)); do released+=(keyup "${keys[i]}"); done
    before=$(whole_screen)
    for i in "${keys[@]}"; do xdotool keydown "$i"; done
    peek --watch 50 "$HOLD_SECONDS" 0 0 "$SCREEN_W" "$SCREEN_H" >"$tmp/held" \
        || { xdotool "${released[@]}"; fail "cannot read the screen while ${keys[*]} was held down"; }
    if game_ended; then
        xdotool "${released[@]}"
        fail "the game ended while ${keys[*]} was held down"
    fi
    xdotool "${released[@]}"
    readings=$(wc -l <"$tmp/held")
    # The changes from one reading to the next, counting from the screen before.
    changes=$( { echo "$before"; cat "$tmp/held"; } | uniq | wc -l)
    changes=$((changes - 1))
    [ "$changes" -eq 0 ] \
        || fail "the screen changed $changes times in $readings readings while ${keys[*]} was held down"
    say "held ${keys[*]} for ${HOLD_SECONDS}s: the screen stayed as it was in all $readings readings"
}

# The screen shows the background and the parked butterfly, nothing else: no menu, no board.
only_parked_butterfly() { only_butterfly_at "$PARK_X" "$PARK_Y"; }

# Level LEVEL of the bed: grey pictures on its board of its own colour.
bed_level_shown() { # LEVEL
    shot "$screen"
    # shellcheck disable=SC2086 # the zone is four numbers
    has_grey $ZONE && awk -v share="$(colour_share $ZONE "${BED_COLOURS[$1]}")" 'BEGIN { exit !(share >= 0.3) }'
}

# The condition stays true for a second: no second action follows the first.
stays() { # WHAT COMMAND...
    local what=$1 _
    shift
    for _ in 1 2 3 4 5; do
        sleep 0.2
        "$@" || fail "$what did not last: a second action followed the release"
    done
}

window_test_begin window_held_keys "$1"
start_sound_server
build_helper screen_peek
start_xvfb 1024x768
command -v xset >/dev/null || fail "xset is not installed (package x11-xserver-utils)"
xset r rate 660 25 && xset r on && [[ $(xset q) == *"auto repeat:  on"* ]] \
    || fail "cannot switch on the X server's auto-repeat: $(xset q | grep 'auto repeat')"
say "Xvfb on $DISPLAY with auto-repeat $(xset q | grep -o 'auto repeat delay:.*'), the game is $program"

step="Esc held over the title menu at start-up"
start_game
expect_play_window
expect_menu
read_buttons
hold Escape
# The butterfly waits at the middle of the screen, where the menu was, until the pointer moves.
wait_until "the title menu to close" only_butterfly_at $((SCREEN_W / 2)) $((SCREEN_H / 2))
stays "the closed menu" only_butterfly_at $((SCREEN_W / 2)) $((SCREEN_H / 2))
park
say "ok - $step: the menu closed once, at the release"

step="Esc held in the middle of a level"
xdotool key Escape
expect_menu
read_buttons
click_button "$BED_BUTTON"
wait_until "the first level of the bed" bed_level_shown 0
wait_until "the intro flight to put the pointer on the butterfly" \
    pointer_moved_from "$(button_x)" "${button_y[$BED_BUTTON]}"
park
level=$(whole_screen)
hold Escape
expect_menu
stays "the title menu" menu_on_screen
say "ok - $step: the menu came once, at the release"

step="Esc held over the menu in the middle of a level"
hold Escape
wait_until "the level behind the closed menu" screen_is "$level"
stays "the level without the menu" screen_is "$level"
say "ok - $step: the menu closed once, at the release"

step="the level finished"
# shellcheck disable=SC2086 # the zone is four numbers
colour_zone $ZONE
forget_changes
wait_until "the closing copies to end" unchanged_for 2 0 0 "$SCREEN_W" "$SCREEN_H"
finished=$(whole_screen)

step="Backspace held once the level is finished"
hold BackSpace
wait_until "the level before: nothing but the butterfly" only_parked_butterfly
stays "the level before" only_parked_butterfly
hold BackSpace
wait_until "the finished level again" screen_is "$finished"
stays "the finished level" screen_is "$finished"
say "ok - $step: each hold switched the levels once, at the release"

step="space held once the level is finished"
hold space
wait_until "the second level of the bed" bed_level_shown 1
wait_until "the intro flight to put the pointer on the butterfly" pointer_moved_from "$PARK_X" "$PARK_Y"
say "ok - $step: the next level came at the release"

step="Alt+F4 held in the second level"
park
hold Alt_L F4
expect_clean_end
say "ok - $step: the game ended at the release, with status 0"
