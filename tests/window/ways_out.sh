#!/usr/bin/env bash
# Every way out of the game, at every moment, many times in a row under one Xvfb at 1920 x 1080.
#
# The ways out: "Exit" in the title menu, Alt+F4 in the menu, Alt+F4 in play, and the play window
# closed by the window manager in play and with the menu up (where a window manager takes Alt+F4
# for itself). The moments:
#   start    before any course, the title menu up;
#   intro    during the intro flight of "Zennet bed", at a random point of it;
#   closing  while the completed board's closing copies appear (the board coloured by sweeping, all
#            but a cell under the title menu's place, which the way out colours as it begins);
#   track    mid-level, with the pointer on the board and the level's track playing, as the
#            sound server sees it, and heard on its output.
# A way that acts in the menu first brings it up with Esc (the track is then suspended; during the
# intro flight Esc waits for the flight, and the menu comes once it is over); a way that acts in
# play at the start first closes the menu with Esc.
#
# Every run must end with status 0, within a hang limit, with no sanitizer report, no stream of it
# left on the sound server, and nothing on the game's output. The time from the exit action to
# the end of the process is reported (median and worst); in a plain build it must be at most a
# second. The intro flight holds the UI thread, so an exit asked for during it waits for the
# flight's end, which may lie more than a second away on a large screen: there the second counts
# from the flight's end. A machine busy with other work may hold any process back for a moment,
# so a slower end is tried again, as a missed moment is: a game slow to end fails in every try.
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
readonly TRIES=4 # runs of a moment that passes, before a run that misses it every time fails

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

# Some of the given cells no longer look grey.
any_coloured() { # INDEX...
    local sums index
    mapfile -t sums < <(cell_sums)
    for index in "$@"; do
        [ "${sums[index]}" = "$grey" ] || return 0
    done
    return 1
}

# The parts of the board around the title menu, which covers its middle, as peek takes them.
board_around_menu() {
    echo "$BED_X" "$BED_Y" "$BED_W" $((MENU_Y - BED_Y)) \
        "$BED_X" "$MENU_Y" $((MENU_X - BED_X)) "$MENU_H" \
        $((MENU_X + MENU_W)) "$MENU_Y" $((BED_X + BED_W - MENU_X - MENU_W)) "$MENU_H" \
        "$BED_X" $((MENU_Y + MENU_H)) "$BED_W" $((BED_Y + BED_H - MENU_Y - MENU_H))
}

# The cells that the title menu covers when it shows.
cells_under_menu() {
    local index x y
    for ((index = 0; index < COLUMNS * ROWS; index++)); do
        read -r x y < <(cell_centre "$index")
        if ((x - CELL / 2 >= MENU_X && x + CELL / 2 <= MENU_X + MENU_W \
            && y - CELL / 2 >= MENU_Y && y + CELL / 2 <= MENU_Y + MENU_H)); then
            echo "$index"
        fi
    done
}

# The board around the menu's place changes: closing copies are coming. Nothing else changes
# there once every cell around it is coloured, with or without the menu up.
copies_coming() {
    # shellcheck disable=SC2046 # the parts are numbers
    [ "$(peek --changed 50 $(board_around_menu))" = changed ]
}

# The pixels of the bed's own colour on the board around the menu's place. The closing copies
# cover much of the bed; cells turning from grey to coloured, and the butterfly, little of it.
bed_pixels() {
    shot "$screen"
    convert "$screen" -fill black \
        -draw "rectangle $MENU_X,$MENU_Y,$((MENU_X + MENU_W - 1)),$((MENU_Y + MENU_H - 1))" \
        "$tmp/beside-menu.png"
    colour_count "$tmp/beside-menu.png" "$BED_X" "$BED_Y" "$BED_W" "$BED_H" "${BED_COLOURS[0]}" 0
}

# The copies lie on the board: a third of the bed seen after the intro flight is covered.
copies_laid() { [ "$(bed_pixels)" -lt $((bed_after_flight * 2 / 3)) ]; }

# The butterfly shows at (X, Y), off the board and the menu: an empty square of its size, at the
# top right of the screen, reads differently.
butterfly_shows_at() { # X Y
    # shellcheck disable=SC2046 # the squares are numbers
    [ "$(peek $(butterfly_square "$1" "$2") $((SCREEN_W - BUTTERFLY_SIZE - 8)) 8 "$BUTTERFLY_SIZE" "$BUTTERFLY_SIZE" | uniq | wc -l)" -eq 2 ]
}

# ---- reaching each moment ------------------------------------------------------------------------
#
# The intro flight and the closing copies last a second or two, and on a loaded machine the test
# may come too late for them. A run that finds its moment over, the flight ended or the copies all
# laid, notes it and goes on to its end as any run does; it is then tried again, and fails only
# when it has missed its moment in each of TRIES tries. What no late test explains, such as a
# completed board that gets no copies, fails at once.

missed() { # WHAT
    [ -n "$missed_moment" ] || missed_moment=$1
}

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

# Seen after an action, the flight under way proves that the action came during it.
check_in_flight() { # WHAT
    in_flight || missed "the intro flight was over $1"
}

reach_start() { :; }

reach_intro() {
    choose_bed
    sleep "0.$((RANDOM % 5))" # somewhere along the flight
    check_in_flight "before the moment was reached"
}

# Colours every cell but one that the title menu covers when it shows, and leaves that one grey
# (last_cell) for the way out to colour as it begins: the closing copies begin then, just before
# the test looks for them.
reach_closing() {
    choose_bed
    wait_until "the intro flight to end" pointer_moved_from "$click_x" "$click_y"
    learn_grey
    bed_after_flight=$(bed_pixels)
    local round left
    last_cell=$(grey_cells | grep -xF -f <(cells_under_menu) | tail -n 1 || true)
    [ -n "$last_cell" ] || fail "no grey cell under the menu's place after the intro flight"
    for round in 1 2 3 4 5; do
        mapfile -t left < <(grey_cells | grep -vxF "$last_cell")
        [ "${#left[@]}" -gt 0 ] || break
        sweep "${left[@]}"
        # Off the board the butterfly hides no cell, and once it shows there the game has dealt
        # with every move of the sweep. Each round parks it somewhere else, where it was not.
        local park_y=$((PARK_Y + round % 2 * 150))
        xdotool mousemove "$PARK_X" "$park_y"
        quick_poll "$WAIT" butterfly_shows_at "$PARK_X" "$park_y" \
            || fail "the butterfly did not follow the pointer to ($PARK_X, $park_y)"
        quick_poll 5 only_last_grey && break # a slow build may still be colouring
    done
    only_last_grey || fail "cells still grey after five sweeps: $(grey_cells | tr '\n' ' ') (cell $last_cell left for last)"
}

only_last_grey() { [ "$(grey_cells)" = "$last_cell" ]; }

# The move that colours the last grey cell, sent with the given keys. The butterfly stays on the
# cell, inside the menu's place.
finish_board() { # [KEY...]
    local x y
    read -r x y < <(cell_centre "$last_cell")
    xdotool mousemove "$x" "$y" ${1:+key "$@"}
}

# Copies coming around the menu's place are the moment; copies laid there and over are a moment
# missed; a board that gets none fails.
expect_copies() {
    quick_poll "$WAIT" copies_coming_or_laid \
        || fail "no closing copies appear on the completed board: around the menu's place its bed shows $(bed_pixels) pixels, $bed_after_flight after the intro flight"
}

copies_coming_or_laid() {
    copies_coming && return 0
    copies_laid || return 1
    missed "the closing copies were all laid before the test looked"
}

reach_track() {
    choose_bed
    wait_until "the intro flight to end" pointer_moved_from "$click_x" "$click_y"
    learn_grey
    local left
    mapfile -t left < <(grey_cells)
    sweep "${left[@]:0:3}"
    # The first two, once the butterfly rests on the third: on its way it hides them for a
    # moment. Not a count of grey cells, as the butterfly, where the flight left it, may have
    # hidden one that shows once it has gone. A slow build may see the pointer leap over one.
    local x y
    read -r x y < <(cell_centre "${left[2]}")
    quick_poll "$WAIT" butterfly_at "$x" "$y" \
        || fail "the butterfly did not follow the pointer to ($x, $y)"
    quick_poll "$WAIT" any_coloured "${left[@]:0:2}" \
        || fail "cells ${left[*]:0:2} stayed grey with the pointer passed over them"
    expect_music playing "with the pointer on the board"
    expect_heard "with the pointer on the board"
}

# ---- the ways out --------------------------------------------------------------------------------

menu_gone() { [ "$(peek $((MENU_X + 101)) $((MENU_Y + 101)))" = "$BACKGROUND" ]; }

# The title picture above the buttons, read once the whole menu has been seen.
menu_top() { peek $((MENU_X + 1)) $((MENU_Y + 1)) 500 150; }
menu_top_shown() { [ "$(menu_top)" = "$menu_top_sum" ]; }

# A way out through the title menu brings it up with Esc, unless it is up already. At the closing
# the Esc comes with the move that completes the board, and the copies are looked for as soon as
# the top of the title picture shows, before the slower check of the whole picture.
into_menu() {
    case $moment in
    intro)
        xdotool key Escape
        check_in_flight "when Esc was pressed"
        ;;
    closing)
        finish_board Escape
        quick_poll "$WAIT" menu_top_shown || fail "no title menu after Esc"
        expect_copies
        ;;
    track) xdotool key Escape ;;
    esac
    expect_menu
}

# A way out in play closes the menu first at the start, and completes the board at the closing.
into_play() {
    case $moment in
    start)
        xdotool key Escape
        wait_until "the title menu to close" menu_gone
        ;;
    closing)
        finish_board
        expect_copies
        ;;
    esac
}

# During the flight the exit must come while it is still under way.
exit_in_play() { # COMMAND...
    timed_exit "$@"
    [ "$moment" != intro ] || [ -n "$flight_after_exit" ] || missed "the intro flight was over when the exit came"
}

# Alt+F4 as a person presses it: F4 let go while Alt is still held (the game acts on release).
# Alt goes down before the timing starts.
press_alt() { xdotool keydown Alt_L; }
f4_and_release_alt() { xdotool key F4 keyup Alt_L; }

# Times the command that exits: from just before it to the process's end (elapsed_ms), and from
# the later of that start and the end of an intro flight under way to the process's end
# (after_flight_ms). flight_after_exit tells whether the flight was seen under way after the
# command.
timed_exit() { # COMMAND...
    local started=${EPOCHREALTIME/./}
    "$@"
    local now=${EPOCHREALTIME/./} flight_seen=$started
    flight_after_exit=""
    while kill -0 "$game_pid" 2>/dev/null; do
        if [ "$moment" = intro ] && in_flight; then
            flight_seen=${EPOCHREALTIME/./}
            flight_after_exit=yes
        fi
        if [ $((now - started)) -gt $((hang_limit * 1000000)) ]; then
            fail "the game has not ended ${hang_limit}s after the exit"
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
        exit_in_play f4_and_release_alt
        ;;
    close-in-play)
        into_play
        exit_in_play close_play_window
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
    for ((try = 1; try <= TRIES; try++)); do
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
        retry=$missed_moment
        if [ -z "$retry" ] && [ -n "$exit_limit_ms" ] && [ "$after_flight_ms" -gt "$exit_limit_ms" ]; then
            retry="the game took $after_flight_ms ms to end (more than $exit_limit_ms ms)"
        fi
        [ -n "$retry" ] || break
        say "run $run, try $try: $retry; tried again"
    done
    [ -z "$retry" ] \
        || fail "in each of $TRIES tries the test came too late for its moment or the game was slow to end, the last time: $retry"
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
