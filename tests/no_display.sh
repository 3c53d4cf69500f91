#!/usr/bin/env bash
# The game started where no X server can be reached: DISPLAY unset, naming a display where no
# server runs, or nonsense, with X11 chosen by the toolkit or named by the user. Each start must
# end at once with exactly one line naming what failed and the status 1: no abort, no core dump,
# none of the toolkit's own lines. The user's own choice of another window system still runs
# without a display: the offscreen platform, named in the environment or as an option.
#
# Usage: no_display.sh PROGRAM
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi
program=$(realpath "$1")
failed=0

# A display number with no server: neither its socket nor its lock file exists.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

# Sets `game`: the command that starts the game with nothing of the user's session but what a
# case sets.
game_with() { # ENVIRONMENT... -- ARGUMENT...
    local settings=()
    while [ "$1" != -- ]; do settings+=("$1"); shift; done
    shift
    game=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE
          ${settings[@]+"${settings[@]}"} "$program" "$@")
}

# The case's start ends with status 1 and prints exactly the expected line.
expect_refusal() { # NAME EXPECTED-LINE ENVIRONMENT... -- ARGUMENT...
    local name=$1 expected=$2 output status=0
    shift 2
    game_with "$@"
    output=$("${game[@]}" 2>&1) || status=$?
    if [ "$status" -eq 1 ] && [ "$output" = "$expected" ]; then
        echo "ok - $name: status 1, \"$output\""
    else
        echo "FAILED - $name: status $status (1 expected), printed:" >&2
        printf '%s\n' "$output" | sed 's/^/    /' >&2
        echo "  instead of exactly: $expected" >&2
        failed=1
    fi
}

# A game that refuses to start ends at once; one that runs is still running 5 seconds later,
# and is then ended by timeout (status 124) having said nothing of its own.
expect_running() { # NAME ENVIRONMENT... -- ARGUMENT...
    local name=$1 output status=0
    shift
    game_with "$@"
    output=$(timeout 5 "${game[@]}" 2>&1) || status=$?
    if [ "$status" -eq 124 ] && ! grep -q '^yarvel:' <<<"$output"; then
        echo "ok - $name: the game runs"
    else
        echo "FAILED - $name: status $status, where it should have run on; printed:" >&2
        printf '%s\n' "$output" | sed 's/^/    /' >&2
        failed=1
    fi
}

expect_refusal "DISPLAY unset" "yarvel: cannot open a display: DISPLAY is not set" --
expect_refusal "DISPLAY names no server" "yarvel: cannot open the display :$free" DISPLAY=":$free" --
expect_refusal "DISPLAY is nonsense" "yarvel: cannot open the display nonsense" DISPLAY=nonsense --
expect_refusal "X11 named by the user, DISPLAY unset" \
    "yarvel: cannot open a display: DISPLAY is not set" QT_QPA_PLATFORM=xcb --
expect_refusal "X11 and a display of no server named as options" \
    "yarvel: cannot open the display :$free" DISPLAY=nonsense -- -platform xcb -display ":$free"
expect_running "offscreen named by the user, DISPLAY unset" QT_QPA_PLATFORM=offscreen --
expect_running "offscreen named as an option, DISPLAY of no server" DISPLAY=":$free" -- -platform offscreen

exit "$failed"
