#!/usr/bin/env bash
# The test run's own PulseAudio daemon, so that the music is tested as a family hears it: through
# a sound server, here one that plays into a null sink (whose monitor the tests can record).
#
#   sound_server.sh start FOLDER   starts it and returns once it answers
#   sound_server.sh stop FOLDER    ends it and removes FOLDER
#
# Everything of it lives in FOLDER: its socket ("native"; a unix socket path must stay short, so
# FOLDER lies in /tmp), its runtime and home folders, its log, and client.conf for the programs
# under test. They reach it through PULSE_SERVER=unix:FOLDER/native and
# PULSE_CLIENTCONFIG=FOLDER/client.conf, which also keeps libpulse from starting a daemon of its
# own; so nothing here touches the user's sound server or any other that runs on the machine.
# It runs as whoever runs the tests: as root PulseAudio warns, but runs (not as the system-wide
# daemon, which is another thing).
set -euo pipefail

if [ $# -ne 2 ] || [[ $1 != @(start|stop) ]]; then
    echo "usage: $0 start|stop FOLDER" >&2
    exit 2
fi
readonly folder=$2

pactl_here() {
    PULSE_SERVER=unix:$folder/native PULSE_CLIENTCONFIG=$folder/client.conf pactl "$@"
}

# Ends the daemon that FOLDER records, if it still runs; a run that was killed may have left one.
stop() {
    local pid _
    pid=$(cat "$folder/pid" 2>/dev/null) || return 0
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = pulseaudio ]; then
        kill "$pid"
        for _ in $(seq 100); do
            [ -d "/proc/$pid" ] || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$folder/pid"
}

start() {
    command -v pulseaudio >/dev/null && command -v pactl >/dev/null \
        || { echo "pulseaudio or pactl is not installed (packages pulseaudio, pulseaudio-utils)" >&2; exit 1; }
    stop
    rm -rf "$folder"
    mkdir -m 700 "$folder" "$folder/home" "$folder/runtime"
    printf 'autospawn = no\ncookie-file = %s/cookie\n' "$folder" >"$folder/client.conf"
    # A clean environment: no D-Bus session or X display of the caller's reaches the daemon.
    # No default script (-n): only the socket and the null sink, which becomes the default sink.
    # It never exits by itself, however long the tests leave it idle.
    env -i PATH="$PATH" HOME="$folder/home" XDG_RUNTIME_DIR="$folder/runtime" \
        XDG_CONFIG_HOME="$folder/home/.config" \
        setsid pulseaudio -n --daemonize=no --system=no --use-pid-file=no --exit-idle-time=-1 \
        --realtime=yes --high-priority=yes --log-target=stderr \
        --load="module-native-protocol-unix socket=$folder/native auth-anonymous=1" \
        --load="module-null-sink sink_name=yarvel_tests" \
        </dev/null >"$folder/log" 2>&1 &
    echo $! >"$folder/pid"
    local deadline=$((SECONDS + 60))
    until pactl_here info >/dev/null 2>&1; do
        if [ ! -d "/proc/$(cat "$folder/pid")" ] || [ "$SECONDS" -ge "$deadline" ]; then
            echo "the sound server did not start:" >&2
            cat "$folder/log" >&2
            stop
            exit 1
        fi
        sleep 0.1
    done
    pactl_here set-default-sink yarvel_tests
    echo "sound server $(cat "$folder/pid") at unix:$folder/native, default sink $(pactl_here get-default-sink)"
}

case $1 in
    start) start ;;
    stop)
        stop
        rm -rf "$folder"
        ;;
esac
