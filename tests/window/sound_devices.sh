#!/usr/bin/env bash
# Sound devices come and go while the game plays, as headphones, USB speakers and a monitor's
# speakers do on a family's computer: a null sink of the test's own sound server stands for each.
# The music follows the desktop's default output, which the sound server moves the streams to; the
# game itself watches no device. Under a real X server at 1024 x 768, a level of "Zennet bed":
#   1. the pointer on the board, music playing; ten times a device comes, becomes the default
#      output and is heard playing the music, then goes: every other time the default is set back
#      before it goes, the other times it goes while it is the default (unplugged) and the server
#      chooses the default; each time the music is heard on the default output of the moment;
#   2. under the title menu (Esc) devices come and go and the music stays paused, heard nowhere;
#   3. devices come and go all the time while the board is finished and its closing copies burst
#      (the final track begins then): the game plays on, the final track heard afterwards;
#   4. Esc and Exit end the game with status 0, and nothing in its output is a warning or a
#      critical message of GLib, GStreamer or PulseAudio.
#
# Usage, from the build folder: sound_devices.sh PROGRAM
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi

readonly ROUNDS=10
# The bed's board at 1024 x 768: its cells begin at (272, 204), 4 x 3 of 120 x 120; the pointer
# rests on the middle of the second cell of the second row.
readonly CELLS_X=272 CELLS_Y=204 CELLS_W=480 CELLS_H=360
readonly ON_BOARD_X=392 ON_BOARD_Y=324
# What the libraries under the game print when something goes wrong in them: GLib's log
# (GLib, GObject, GStreamer and its plugins), libpulse's own log and its failed assertions.
readonly LIBRARY_COMPLAINTS='-(CRITICAL|WARNING) \*\*|^\*\* \((CRITICAL|WARNING)\)|^[EW]: \[|Assertion .* failed at .*pulse'

# device_comes NAME: a new output device; prints the module that makes it.
device_comes() {
    pactl load-module module-null-sink "sink_name=$1" || fail "cannot add the device $1"
}

device_goes() { # MODULE
    pactl unload-module "$1" || fail "cannot remove the device of module $1"
}

make_default() { # SINK
    pactl set-default-sink "$1" || fail "cannot make $1 the default output"
}

default_is() { [ "$(pactl get-default-sink)" = "$1" ]; }

menu_gone() { ! menu_on_screen; }

# While the file $tmp/churn exists, devices come, become the default and go, one after another;
# alone it ends once the sound server is gone (a test that failed ended it). The default is the
# test server's own sink whenever a device has gone.
churn_devices() {
    local n=0 module
    while [ -e "$tmp/churn" ]; do
        n=$((n + 1))
        module=$(pactl load-module module-null-sink "sink_name=churn$n") || return 0
        pactl set-default-sink "churn$n" || return 0
        sleep 0.2
        ((n % 2 == 0)) || pactl set-default-sink "$main_sink" || return 0
        pactl unload-module "$module" || return 0
        pactl set-default-sink "$main_sink" || return 0
        sleep 0.1
    done
}

window_test_begin window_sound_devices "$1"
start_sound_server
main_sink=$(pactl get-default-sink)
start_xvfb 1024x768
say "Xvfb on $DISPLAY, the game is $program, its own sound server at $PULSE_SERVER, default output $main_sink"

step="Zennet bed, the pointer on the board"
start_bed_course
xdotool mousemove "$ON_BOARD_X" "$ON_BOARD_Y"
expect_music playing "with the pointer on the board"
expect_heard "on $main_sink with the pointer on the board"
say "ok - $step: the level's track heard on $main_sink"

step="devices come and go while the music plays"
for ((round = 1; round <= ROUNDS; round++)); do
    device=hp$round
    module=$(device_comes "$device")
    make_default "$device"
    expect_music playing "once $device became the default output"
    expect_heard "on $device, the new default output (round $round)"
    if ((round % 2 == 0)); then
        make_default "$main_sink"
        device_goes "$module"
    else
        device_goes "$module"
        default_is "$main_sink" \
            || fail "the sound server chose $(pactl get-default-sink), not $main_sink, when $device went"
    fi
    expect_music playing "once $device went"
    expect_heard "on $main_sink once $device went (round $round)"
done
say "ok - $step: $ROUNDS devices came, each heard as the default output, and went (half of them while the default), the music heard on $main_sink after each"

step="devices come and go under the title menu"
xdotool key Escape
expect_menu
expect_music corked "under the title menu"
for round in 1 2 3; do
    device=menu$round
    module=$(device_comes "$device")
    make_default "$device"
    music_is corked || fail "the music plays under the title menu once $device became the default: '$(streams_seen)'"
    expect_unheard "under the title menu on $device"
    device_goes "$module"
    music_is corked || fail "the music plays under the title menu once $device went: '$(streams_seen)'"
    expect_unheard "under the title menu on $main_sink once $device went"
done
xdotool key Escape
wait_until "the title menu to close" menu_gone
xdotool mousemove $((ON_BOARD_X + 10)) "$ON_BOARD_Y"
expect_music playing "with the pointer on the board once the menu closed"
expect_heard "on $main_sink once the menu closed"
say "ok - $step: 3 devices came and went, the music stayed paused and unheard; heard again on the board"

step="devices come and go while the board is finished and its copies burst"
touch "$tmp/churn"
churn_devices &
churn_pid=$!
colour_zone "$CELLS_X" "$CELLS_Y" "$CELLS_W" "$CELLS_H"
park
forget_changes
wait_until "the closing copies to end" unchanged_for 2 0 0 "$SCREEN_W" "$SCREEN_H"
rm "$tmp/churn"
wait "$churn_pid" || true
default_is "$main_sink" || fail "the devices' changes left $(pactl get-default-sink) the default output"
game_ended && fail "the game ended while devices came and went during the closing"
expect_music playing "beside the finished board (the final track)"
expect_heard "on $main_sink after the closing (the final track)" "$REPEATS_S"
say "ok - $step: the game played on, the final track heard on $main_sink"

step="Esc and Exit after the devices' changes"
esc_and_exit
complaints=$(grep -E -- "$LIBRARY_COMPLAINTS" "$log" || true)
[ -z "$complaints" ] || fail "the libraries under the game complained: $complaints"
say "ok - $step: the game ended with status 0, no warning or critical message of GLib, GStreamer or PulseAudio in its output"
