#!/usr/bin/env bash
# Every way out of the game, at every moment, many times in a row under one Xvfb at 1920 x 1080.
#
# The ways out: "Exit" in the title menu, Alt+F4 in the menu, Alt+F4 in play, and the play window
# closed by the window manager in play and with the menu up (where a window manager takes Alt+F4
# for itself). The moments:
#   start    before any course, the title menu up;
#   intro    during the intro flight of "Zennet bed", at a random point of it;
#   closing  while the completed board's closing copies appear (the board coloured by sweeping);
#   track    mid-level, with the pointer on the board and the level's track playing, as the
#            sound server sees it, and heard on its output.
# A way that acts in the menu first brings it up with Esc (the track is then suspended; during the
# intro flight Esc waits for the flight, and the menu comes once it is over); a way that acts in
# play at the start first closes the menu with Esc.
#
# Every run must end with status 0, within a hang limit, with no sanitizer report, no stream of it
# left on the sound server, and nothing on the game's output but the lines Qt prints when it finds
# no sound server. The time from the
# exit action to the end of the process is reported (median and worst); in a plain build it must
# be at most a second. The intro flight holds the UI thread, so an exit asked for during it waits
# for the flight's end, which may lie more than a second away on a large screen: there the second
# counts from the flight's end.
#
# Usage, from the build folder (music/ and help/ lie there): ways_out.sh PROGRAM
# YARVEL_WAYS_OUT_RUNS sets the number of runs: by default 60 (every combination three times),
# 20 for a sanitizer build.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi

readonly WAYS=(exit alt-f4-in-menu alt-f4-in-play close-in-play close-in-menu)
readonly MOMENTS=(start intro closing track)
readonly PARK_X=60 PARK_Y=60 # a place for the pointer away from the board and the menu
readonly CELL=120

window_test_begin ways_out "$1"
start_sound_server
# LeakSanitizer's tally of the suppressed leaks of the system's libraries is no report.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$window_lib/../lsan.supp}:print_suppressions=0"
if [[ $(ldd "$program") =~ lib[at]san ]]; then
    runs=${YARVEL_WAYS_OUT_RUNS:-20}
    hang_limit=60
    exit_limit_ms="" # a sanitizer's own work at exit takes its time
else
    runs=${YARVEL_WAYS_OUT_RUNS:-60}
    hang_limit=10
    exit_limit_ms=1000
fi
build_helper screen_peek
build_helper close_window # now, so that no exit time includes the compiler
start_xvfb 1920x1080

# The bed's board: framed, its cells edge to edge, centred in the middle quarter of the screen.
readonly BED_X=$((SCREEN_W / 4)) BED_Y=$((SCREEN_H / 4)) BED_W=$((SCREEN_W / 2)) BED_H=$((SCREEN_H / 2))
readonly COLUMNS=$((BED_W / CELL)) ROWS=$((BED_H / CELL))
readonly CELLS_X=$((BED_X + (BED_W - COLUMNS * CELL) / 2)) CELLS_Y=$((BED_Y + (BED_H - ROWS * CELL) / 2))
readonly MARGIN_X=$((SCREEN_W / 2)) MARGIN_Y=$((BED_Y + (CELLS_Y - BED_Y) / 2)) # above the cells

peek() { "$tmp/screen_peek" "$@"; }

# quick_poll SECONDS COMMAND...: as poll, but checks every 20 ms, for moments that pass quickly.
quick_poll() {
    local deadline=$((${EPOCHREALTIME/./} + $1 * 1000000))
    shift
    until "$@"; do
        game_ended && fail "the game ended early"
        [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# ---- the board -----------------------------------------------------------------------------------

cell_centre() { # INDEX -> x y
    echo $((CELLS_X + CELL / 2 + CELL * ($1 % COLUMNS))) $((CELLS_Y + CELL / 2 + CELL * ($1 / COLUMNS)))
}

# One checksum per cell, of its inside, clear of the board's frame under the outer cells. Cells
# lie on a plain grid on one bed colour, so every grey cell looks the same there.
cell_sums() {
    local index x y inside=$((CELL - 20)) parts=()
    for ((index = 0; index < COLUMNS * ROWS; index++)); do
        read -r x y < <(cell_centre "$index")
        parts+=($((x - inside / 2)) $((y - inside / 2)) "$inside" "$inside")
    done
    peek "${parts[@]}"
}

board_shown() { [ "$(peek "$MARGIN_X" "$MARGIN_Y")" = "${BED_COLOURS[0]}" ]; }

# After the intro flight every cell but one is grey: learns how a grey cell looks.
learn_grey() {
    grey=$(cell_sums | sort | uniq -c | sort -rn | awk 'NR == 1 && $1 > 1 { print $2 }')
    [ -n "$grey" ] || fail "no two cells of the board look alike after the intro flight"
}

grey_cells() { # -> the indices of the cells still grey, one a line
    cell_sums | awk -v grey="$grey" '$1 == grey { print NR - 1 }'
}

# Moves the pointer over the given cells, one every 20 ms.
sweep() { # INDEX...
    local index x y path=()
    for index in "$@"; do
        read -r x y < <(cell_centre "$index")
        path+=(mousemove "$x" "$y" sleep 0.02)
    done
    xdotool "${path[@]}"
}

fewer_grey_than() { # COUNT
    [ "$(grey_cells | wc -l)" -lt "$1" ]
}

none_grey() { [ -z "$(grey_cells)" ]; }

board_changing() {
    local before
    before=$(peek "$BED_X" "$BED_Y" "$BED_W" "$BED_H")
    sleep 0.05
    [ "$(peek "$BED_X" "$BED_Y" "$BED_W" "$BED_H")" != "$before" ]
}

# The parts of the board around the title menu, which covers its middle.
board_around_menu() {
    peek "$BED_X" "$BED_Y" "$BED_W" $((MENU_Y - BED_Y)) \
        "$BED_X" "$MENU_Y" $((MENU_X - BED_X)) "$MENU_H" \
        $((MENU_X + MENU_W)) "$MENU_Y" $((BED_X + BED_W - MENU_X - MENU_W)) "$MENU_H" \
        "$BED_X" $((MENU_Y + MENU_H)) "$BED_W" $((BED_Y + BED_H - MENU_Y - MENU_H))
}

copies_behind_menu() {
    local before
    before=$(board_around_menu)
    sleep 0.05
    [ "$(board_around_menu)" != "$before" ]
}

# ---- reaching each moment ------------------------------------------------------------------------

# Chooses "Zennet bed" and waits for its board, which the intro flight paints as it sets off.
choose_bed() {
    click_button "$BED_BUTTON"
    click_x=$(button_x)
    click_y=${button_y[$BED_BUTTON]}
    quick_poll "$WAIT" board_shown || fail "no board of \"Zennet bed\" after choosing it"
}

# The flight holds the UI thread and ends by putting the pointer on the butterfly: while the
# pointer is where the click left it, the flight is still under way.
in_flight() { [ "$(pointer_at)" = "$click_x $click_y" ]; }

expect_in_flight() { # WHAT
    in_flight || fail "the intro flight was over before $1 (the test was too slow to catch it)"
}

reach_start() { :; }

reach_intro() {
    choose_bed
    sleep "0.$((RANDOM % 5))" # somewhere along the flight
    expect_in_flight "the moment was reached"
}

reach_closing() {
    choose_bed
    wait_until "the intro flight to end" pointer_moved_from "$click_x" "$click_y"
    learn_grey
    local _ left
    for _ in 1 2 3 4 5; do
        mapfile -t left < <(grey_cells)
        [ "${#left[@]}" -gt 0 ] || break
        sweep "${left[@]}"
        # Off the board the butterfly hides no cell; a slow build may still be colouring.
        xdotool mousemove "$PARK_X" "$PARK_Y"
        quick_poll 5 none_grey && break
    done
    none_grey || fail "cells still grey after five sweeps: $(grey_cells | tr '\n' ' ')"
    quick_poll 5 board_changing || fail "no closing copies appear on the completed board"
}

reach_track() {
    choose_bed
    wait_until "the intro flight to end" pointer_moved_from "$click_x" "$click_y"
    learn_grey
    local left
    mapfile -t left < <(grey_cells)
    sweep "${left[@]:0:3}"
    quick_poll "$WAIT" fewer_grey_than $((${#left[@]} - 2)) \
        || fail "the pointer coloured no cells of the board"
    expect_music playing "with the pointer on the board"
    expect_heard "with the pointer on the board"
}

# ---- the ways out --------------------------------------------------------------------------------

menu_gone() { [ "$(peek $((MENU_X + 101)) $((MENU_Y + 101)))" = "$BACKGROUND" ]; }

# The title picture above the buttons, read once the whole menu has been seen.
menu_top() { peek $((MENU_X + 1)) $((MENU_Y + 1)) 500 150; }
menu_top_shown() { [ "$(menu_top)" = "$menu_top_sum" ]; }

# A way out through the title menu brings it up with Esc, unless it is up already.
into_menu() {
    if [ "$moment" != start ]; then
        xdotool key Escape
        [ "$moment" != intro ] || expect_in_flight "Esc was pressed"
    fi
    if [ "$moment" = closing ]; then
        # The copies last a second or two: they are looked for as soon as the top of the title
        # picture shows, before the slower check of the whole picture.
        quick_poll 5 menu_top_shown || fail "no title menu after Esc"
        quick_poll 5 copies_behind_menu || missed_moment=yes
    fi
    expect_menu
}

# A way out in play closes the menu first at the start; during the flight it must still be on.
into_play() {
    case $moment in
    start)
        xdotool key Escape
        wait_until "the title menu to close" menu_gone
        ;;
    intro) expect_in_flight "the exit" ;;
    esac
}

# Alt+F4 as a person presses it: F4 let go while Alt is still held (the game acts on release).
# Alt goes down before the timing starts.
press_alt() { xdotool keydown Alt_L; }
f4_and_release_alt() { xdotool key F4 keyup Alt_L; }

# Times the command that exits: from just before it to the process's end (elapsed_ms), and from
# the later of that start and the end of an intro flight under way to the process's end
# (after_flight_ms).
timed_exit() { # COMMAND...
    local started=${EPOCHREALTIME/./}
    "$@"
    local now=${EPOCHREALTIME/./} flight_seen=$started
    while kill -0 "$game_pid" 2>/dev/null; do
        if [ "$moment" = intro ] && in_flight; then
            flight_seen=${EPOCHREALTIME/./}
        fi
        if [ $((now - started)) -gt $((hang_limit * 1000000)) ]; then
            if command -v gdb >/dev/null; then
                gdb -p "$game_pid" -batch -ex 'thread apply all bt' >>"$log" 2>&1 || true
            fi
            fail "the game has not ended ${hang_limit}s after the exit (its threads are in $log)"
        fi
        sleep 0.005
        now=${EPOCHREALTIME/./}
    done
    elapsed_ms=$(((now - started) / 1000))
    after_flight_ms=$(((now - flight_seen) / 1000))
}

leave() { # WAY
    case $1 in
    exit)
        into_menu
        # A button acts when it is let go.
        xdotool mousemove "$(button_x)" "${button_y[$EXIT_BUTTON]}" mousedown 1
        timed_exit xdotool mouseup 1
        ;;
    alt-f4-in-menu)
        into_menu
        press_alt
        timed_exit f4_and_release_alt
        ;;
    alt-f4-in-play)
        into_play
        press_alt
        timed_exit f4_and_release_alt
        ;;
    close-in-play)
        into_play
        timed_exit close_play_window
        ;;
    close-in-menu)
        into_menu
        timed_exit close_play_window
        ;;
    esac
}

# ---- the runs ------------------------------------------------------------------------------------

# Median and worst of a list of milliseconds.
summary() { # MS...
    printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END {
        printf "median %d ms, worst %d ms (%d runs)", (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[NR], NR }'
}

declare -A times_of
button_y=()
all_times=()
flight_times=()
for ((run = 1; run <= runs; run++)); do
    way=${WAYS[(run - 1) % ${#WAYS[@]}]}
    moment=${MOMENTS[(run - 1) / ${#WAYS[@]} % ${#MOMENTS[@]}]}
    step="run $run: $way at $moment"
    # The closing copies last a second or two, and on a loaded machine the title menu may come
    # after them: the run is then tried again, and fails only when they are over every time.
    for try in 1 2 3; do
        missed_moment=""
        xdotool mousemove "$PARK_X" "$PARK_Y"
        offset=$(stat -c %s "$log")
        start_game
        wait_until 'the play window "Yarvel"' find_play_window
        expect_menu
        [ "${#button_y[@]}" -eq 6 ] || read_buttons
        [ -n "${menu_top_sum:-}" ] || menu_top_sum=$(menu_top)
        "reach_$moment"
        leave "$way"
        expect_clean_end
        expect_quiet_output "$offset"
        [ -n "$missed_moment" ] || break
        say "run $run, try $try: the closing copies were over before the menu came"
    done
    [ -z "$missed_moment" ] || fail "the closing copies were over before the menu came, in three tries"
    if [ -n "$exit_limit_ms" ] && [ "$after_flight_ms" -gt "$exit_limit_ms" ]; then
        fail "the game took $after_flight_ms ms to end (more than $exit_limit_ms ms)"
    fi
    flight_note=""
    [ "$moment" != intro ] || flight_note=" ($after_flight_ms ms after the flight's end)"
    say "ok - $step: ended with status 0 in $elapsed_ms ms$flight_note"
    times_of[$moment]+=" $elapsed_ms"
    all_times+=("$elapsed_ms")
    [ "$moment" != intro ] || flight_times+=("$after_flight_ms")
done

step="report"
for moment in "${MOMENTS[@]}"; do
    # shellcheck disable=SC2086 # a list of numbers
    [ -z "${times_of[$moment]:-}" ] || say "exit times at $moment: $(summary ${times_of[$moment]})"
done
[ "${#flight_times[@]}" -eq 0 ] \
    || say "exit times at intro, from the flight's end: $(summary "${flight_times[@]}")"
say "exit times, all: $(summary "${all_times[@]}")"
