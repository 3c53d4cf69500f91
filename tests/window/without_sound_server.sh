#!/usr/bin/env bash
# The game on a machine without a sound server, under a real X server at 1024 x 768: a level of
# "Zennet bed" is played with the pointer on the board, where the music would play. The game
# plays on silently; its music player keeps asking the track to play, which must not keep a core
# busy: the game's CPU time over 10 s with the pointer on the board stays under a fifth of a core
# (a watchdog that no longer sleeps between its cycles takes a third of one on a loaded machine).
# Then Esc and Exit end it with status 0, and nothing was printed.
#
# Usage, from the build folder: without_sound_server.sh PROGRAM
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi

readonly MEASURE_S=10 CPU_LIMIT_PERCENT=20
# A cell of the bed's board at 1024 x 768, whose cells begin at (272, 204), 120 x 120 each.
readonly ON_BOARD_X=392 ON_BOARD_Y=324

# The CPU time the game has used so far, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$game_pid/stat"
}

window_test_begin window_without_sound_server "$1"
# LeakSanitizer's tally of the suppressed leaks of the system's libraries is no report.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$window_lib/../lsan.supp}:print_suppressions=0"
# No sound server where the game looks for one, and none started for it.
export PULSE_SERVER=unix:$tmp/no-sound-server/native PULSE_CLIENTCONFIG=$tmp/client.conf
echo "autospawn = no" >"$PULSE_CLIENTCONFIG"
start_xvfb 1024x768
say "Xvfb on $DISPLAY, the game is $program, no sound server at $PULSE_SERVER"

step="Zennet bed without a sound server"
start_bed_course
xdotool mousemove "$ON_BOARD_X" "$ON_BOARD_Y"
wait_until "the butterfly to follow the pointer onto the board" butterfly_at "$ON_BOARD_X" "$ON_BOARD_Y"
ticks=$(cpu_ticks)
sleep "$MEASURE_S" # the measurement itself
game_ended && fail "the game ended while the pointer was on the board"
used=$(($(cpu_ticks) - ticks))
percent=$((used * 100 / ($(getconf CLK_TCK) * MEASURE_S)))
[ "$percent" -lt "$CPU_LIMIT_PERCENT" ] \
    || fail "the game used $percent% of a core over ${MEASURE_S}s with the pointer on the board (at most $CPU_LIMIT_PERCENT%)"
say "ok - $step: the game played on silently, using $percent% of a core over ${MEASURE_S}s with the pointer on the board"

esc_and_exit
expect_quiet_output
say "ok - $step: the game ended with status 0, printing nothing"
