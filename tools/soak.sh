#!/usr/bin/env bash
# A soak of the built game under Xvfb at 1920 x 1080: for MINUTES minutes, random pointer motion
# (sweeps that colour whole boards, and wandering), random keys (any key for the next level,
# Backspace, Esc and a course chosen in the title menu, or the menu closed again) across the three
# courses. Never Alt+F4 or Exit until the end, which is Alt+F4 and must be a clean end.
#
# The game's resident memory (VmRSS) is sampled every few seconds. The baseline is taken once the
# first level has been played through; the end is the mean of the last samples. It fails when
# the memory grows by more than GROWTH_LIMIT percent, or when the game crashes, prints a
# sanitizer report or does not end cleanly.
#
# Usage: tools/soak.sh [BUILD-FOLDER [MINUTES]]   (default: build, 5 minutes)
# Not a test: a manual tool. A sanitizer build may be soaked for crashes and reports, but its
# memory says little: AddressSanitizer holds on to freed memory for a while.
set -euo pipefail

tools=$(cd "$(dirname "$0")" && pwd -P)
folder=${1:-$tools/../build}
minutes=${2:-5}
[ -x "$folder/yarvel" ] || { echo "usage: $0 [BUILD-FOLDER [MINUTES]]: no program $folder/yarvel" >&2; exit 2; }
cd "$folder"
# shellcheck source=tests/window/lib.sh
source "$tools/../tests/window/lib.sh"

readonly SAMPLE_EVERY=5 GROWTH_LIMIT=5 LAST_SAMPLES=6
readonly COURSES=("$FIELD_BUTTON" "$GLADE_BUTTON" "$BED_BUTTON")

window_test_begin soak ./yarvel
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$tools/../tests/lsan.supp}:print_suppressions=0"
start_xvfb 1920x1080

rss_kb() {
    game_ended && fail "the game is gone (crashed?)"
    awk '$1 == "VmRSS:" { print $2 }' "/proc/$game_pid/status"
}

samples=()
sampled_at=0
sample() {
    [ $((SECONDS - sampled_at)) -ge "$SAMPLE_EVERY" ] || return 0
    sampled_at=$SECONDS
    samples+=("$(rss_kb)")
}

# The pointer over the whole screen, row by row, 60 pixels apart and 40 pixels a move: every
# cell of every board (120 pixels a side) is passed over. Slow enough that no move is folded
# into the next.
sweep_screen() {
    local x y path=()
    for ((y = 30; y < SCREEN_H; y += 60)); do
        for ((x = 20; x < SCREEN_W; x += 40)); do
            path+=(mousemove "$x" "$y" sleep 0.002)
        done
    done
    xdotool "${path[@]}"
}

# Up to a hundred moves from where the pointer is, in random directions.
wander() {
    local x y path=() _
    read -r x y < <(pointer_at)
    for _ in $(seq $((RANDOM % 100 + 1))); do
        x=$(((x + RANDOM % 201 - 100 + SCREEN_W) % SCREEN_W))
        y=$(((y + RANDOM % 201 - 100 + SCREEN_H) % SCREEN_H))
        path+=(mousemove "$x" "$y" sleep 0.005)
    done
    xdotool "${path[@]}"
}

choose_course() { # BUTTON
    click_button "$1"
    wait_until "the title menu to go" menu_gone
}

menu_gone() { ! menu_on_screen; }

# Esc: the title menu comes (after an intro flight under way, if one is); from it a course is
# chosen, or it is closed again by Esc.
menu_round() {
    xdotool key Escape
    expect_menu
    if [ $((RANDOM % 5)) -eq 0 ]; then
        xdotool key Escape
        wait_until "the title menu to close" menu_gone
    else
        choose_course "${COURSES[RANDOM % 3]}"
    fi
}

step="start-up"
start_game
expect_play_window
expect_menu
read_buttons

step="the first level"
choose_course "$FIELD_BUTTON"
sleep 3 # the intro flight
sweep_screen
sweep_screen
sleep 5 # the closing copies
samples+=("$(rss_kb)")
baseline=${samples[0]}
say "after the first level: $((baseline / 1024)) MB resident"

step="the soak"
ends_at=$((SECONDS + minutes * 60))
rounds=0
declare -A done_count
while [ "$SECONDS" -lt "$ends_at" ]; do
    case $((RANDOM % 20)) in
    0 | 1 | 2 | 3 | 4) action=sweeps && sweep_screen ;;
    5 | 6 | 7 | 8 | 9) action=wanderings && wander ;;
    10 | 11 | 12 | 13 | 14) action="other keys" && xdotool key "$(shuf -n 1 -e space a Return 1 Tab)" ;;
    15 | 16) action=Backspaces && xdotool key BackSpace ;;
    17 | 18) action="title menus" && menu_round ;;
    19) action=pauses && sleep 1 ;;
    esac
    done_count[$action]=$((${done_count[$action]:-0} + 1))
    rounds=$((rounds + 1))
    sample
done

step="the end"
# The game may be in the menu or in play; Alt+F4 ends it in either.
xdotool keydown Alt_L key F4 keyup Alt_L
expect_clean_end

end=$(printf '%s\n' "${samples[@]: -LAST_SAMPLES}" | awk '{ s += $1 } END { printf "%d", s / NR }')
low=$(printf '%s\n' "${samples[@]}" | sort -n | head -n 1)
high=$(printf '%s\n' "${samples[@]}" | sort -n | tail -n 1)
growth=$(awk -v b="$baseline" -v e="$end" 'BEGIN { printf "%.1f", (e - b) * 100 / b }')
say "$rounds rounds of random play in $minutes min: $(for action in "${!done_count[@]}"; do
    printf '%s %s, ' "${done_count[$action]}" "$action"; done)${#samples[@]} samples every ${SAMPLE_EVERY}s"
say "resident memory: after the first level $((baseline / 1024)) MB, lowest $((low / 1024)) MB, highest $((high / 1024)) MB, at the end $((end / 1024)) MB (mean of the last $LAST_SAMPLES)"
say "resident memory minute by minute (MB, mean of the samples): $(printf '%s\n' "${samples[@]}" \
    | awk -v per=$((60 / SAMPLE_EVERY)) '{ s += $1; n++ } n == per { printf "%.1f ", s / n / 1024; s = n = 0 }
        END { if (n) printf "%.1f", s / n / 1024 }')"
say "growth after the first level: $growth %"
step="memory"
awk -v g="$growth" -v limit="$GROWTH_LIMIT" 'BEGIN { exit !(g <= limit) }' \
    || fail "resident memory grew by $growth %, more than $GROWTH_LIMIT %"
say "ok - the game ended cleanly and its memory stayed within $GROWTH_LIMIT % of the first level's"
