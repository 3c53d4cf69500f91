#!/usr/bin/env bash
# Whole-process figures of the built game under Xvfb at 1920 x 1080, against these targets:
#   - time to the first visible window: from starting the program to its play window mapped
#     (the X server's MapNotify, seen by a client listening on the root window) and to its first
#     paint (the canvas's colour on the screen); median and worst of several starts; target 0.4 s;
#   - CPU time per pointer move while colouring: on "Zennet field" after the intro flight, MOVES
#     pointer moves at a steady pace (every 5 ms) back and forth along rows of grey cells (the
#     last row left alone, so that the board never completes and no closing sequence runs); the
#     game's utime + stime from /proc/PID/stat before and after, less what it spends idle over
#     as long, divided by the moves; target 0.2 ms;
#   - peak resident memory (VmHWM from /proc/PID/status) at the end; target 80 MB.
# Not a test: it reports, and says which figures miss their targets.
#
# Usage: tools/bench_game.sh [BUILD-FOLDER [MOVES]]   (default: build, 2000 moves)
# The build folder holds the program and its music/ and help/; use a plain RelWithDebInfo build.
set -euo pipefail

tools=$(cd "$(dirname "$0")" && pwd -P)
folder=${1:-$tools/../build}
move_count=${2:-2000}
[ -x "$folder/yarvel" ] || { echo "usage: $0 [BUILD-FOLDER [MOVES]]: no program $folder/yarvel" >&2; exit 2; }
cd "$folder"
# shellcheck source=tests/window/lib.sh
source "$tools/../tests/window/lib.sh"

readonly STARTS=5 PACE=0.005 PARK_X=60 PARK_Y=60
readonly TARGET_WINDOW_MS=400 TARGET_MOVE_US=200 TARGET_MEMORY_KB=$((80 * 1024))
hz=$(getconf CLK_TCK)

window_test_begin bench_game ./yarvel
if [[ $(ldd "$program") =~ lib[at]san ]]; then
    say "warning: $program is a sanitizer build; its figures say little"
fi
"${CXX:-c++}" -O2 -o "$tmp/first_window" "$tools/first_window.cpp" -lX11 \
    || fail "cannot build the helper that watches for the first window (needs a C++ compiler and Xlib)"
start_xvfb 1920x1080

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
system_ticks() { awk '{ print $15 }' "/proc/$game_pid/stat"; }
memory_kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$game_pid/status"; }

# Alt+F4 in the title menu, and the game's end.
end_game() {
    xdotool keydown Alt_L key F4 keyup Alt_L
    expect_clean_end
}

# Median and worst of a list of numbers.
summary() {
    printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END {
        printf "median %d, worst %d", (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[NR] }'
}

verdict() { # VALUE TARGET
    if [ "$1" -le "$2" ]; then echo "meets the target"; else echo "MISSES the target"; fi
}

# ---- the first window ----------------------------------------------------------------------------

step="the first window"
mapped_ms=()
painted_ms=()
for ((start = 1; start <= STARTS; start++)); do
    xdotool mousemove "$PARK_X" "$PARK_Y"
    coproc watch { exec "$tmp/first_window" Yarvel 10 10 "$BACKGROUND"; }
    if ! read -r -t 10 ready <&"${watch[0]}" || [ "$ready" != ready ]; then
        fail "the window watcher did not start"
    fi
    started=${EPOCHREALTIME/./}
    start_game
    read -r -t "$WAIT" mapped painted <&"${watch[0]}" \
        || fail "no play window within ${WAIT}s"
    # shellcheck disable=SC2154 # set by coproc
    wait "$watch_PID" || true
    mapped_ms+=($(((mapped - started) / 1000)))
    painted_ms+=($(((painted - started) / 1000)))
    expect_menu
    end_game
done
say "first window mapped after: $(summary "${mapped_ms[@]}") ms of $STARTS starts"
say "first window painted after: $(summary "${painted_ms[@]}") ms; $(verdict "$(printf '%s\n' "${painted_ms[@]}" | sort -n | tail -n 1)" "$TARGET_WINDOW_MS") of $TARGET_WINDOW_MS ms"

# ---- pointer moves while colouring ---------------------------------------------------------------

step="pointer moves"
start_game
expect_play_window
expect_menu
read_buttons
click_button "$FIELD_BUTTON"
wait_until "the intro flight to end" pointer_moved_from "$(button_x)" "${button_y[$FIELD_BUTTON]}"
xdotool mousemove "$PARK_X" "$PARK_Y"
sleep 1

# The field's cells: a grid 144 pixels apart inside (W/10, H/10, 8W/10, 8H/10), each cell moved
# by up to 36 pixels; the rows' middles lie about 72 + 144 k below the board's top. The path
# runs along the first five rows (of six at 1080 pixels) and back, 8 pixels a move, weaving up
# and down as a hand does, so that the butterfly turns a little at every move.
board_x=$((SCREEN_W / 10)) board_y=$((SCREEN_H / 10)) board_w=$((8 * SCREEN_W / 10))
mapfile -t path < <(awk -v count="$move_count" -v left="$board_x" -v right=$((board_x + board_w)) \
    -v top=$((board_y + 72)) -v pace="$PACE" 'BEGIN {
        x = left; row = 0; direction = 8
        for (move = 0; move < count; move++) {
            printf "mousemove\n%d\n%d\nsleep\n%s\n", x, top + 144 * row + int(24 * sin(move * 0.35)), pace
            x += direction
            if (x >= right || x < left) { direction = -direction; x += direction; row = (row + 1) % 5 }
        }
    }')

before=$(cpu_ticks)
system_before=$(system_ticks)
started=${EPOCHREALTIME/./}
xdotool "${path[@]}"
took_us=$((${EPOCHREALTIME/./} - started))
sleep 0.2 # the last moves handled
busy=$(($(cpu_ticks) - before))
system=$(($(system_ticks) - system_before))

# Idle for as long: the music watchdog and the player run all the same.
before=$(cpu_ticks)
sleep "$((took_us / 1000000)).$(printf '%06d' $((took_us % 1000000)))"
sleep 0.2
idle=$(($(cpu_ticks) - before))

per_move_us=$(((busy - idle) * 1000000 / hz / move_count))
say "$move_count pointer moves in $((took_us / 1000)) ms: $((busy * 1000 / hz)) ms of CPU ($((system * 1000 / hz)) ms of it in the kernel), $((idle * 1000 / hz)) ms when idle as long"
say "CPU per pointer move while colouring: $per_move_us us; $(verdict "$per_move_us" "$TARGET_MOVE_US") of $TARGET_MOVE_US us"

# ---- memory --------------------------------------------------------------------------------------

step="memory"
peak=$(memory_kb VmHWM)
say "resident memory: now $(($(memory_kb VmRSS) / 1024)) MB, peak $((peak / 1024)) MB; $(verdict "$peak" "$TARGET_MEMORY_KB") of 80 MB"
xdotool key Escape
expect_menu
end_game
