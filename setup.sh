#!/usr/bin/env bash
# Sets Yarvel up on a Debian machine: installs what is missing, builds, and then either starts the
# game ("play") or runs every test ("test": sanitizer builds first, the plain build last).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkgconf qt6-base-dev libgstreamer1.0-dev libgl-dev libx11-dev
          libxcb1-dev libxcb-xinerama0-dev libxcb-xkb-dev fonts-dejavu-core
          gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio)
# The real-window tests: an X server of their own (Xvfb, or Xorg whose dummy monitors are outputs
# of their own), driven and read back, and ordinary desktops to run the game on: two window
# managers with their panels, and a tiling one with its bar (i3), beside another program
# (zenity). A sound server of the tests' own, to hear the music through (pactl and parec read it
# back).
TEST_PACKAGES=(xvfb xdotool imagemagick x11-apps x11-utils xauth libxfixes-dev
               xfwm4 xfce4-panel openbox tint2 i3-wm zenity dbus-x11
               xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
               pulseaudio pulseaudio-utils)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() { # PACKAGE...
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        as_root apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

build() { # folder, extra cmake arguments...
    local folder=$1; shift
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$folder" -j"$(nproc)"
}

run_tests() { # folder, extra ctest arguments...
    local folder=$1; shift
    ctest --test-dir "$folder" --output-on-failure -j"$(nproc)" "$@"
}

case "${1:-play}" in
    play)
        install_missing "${PACKAGES[@]}"
        build build
        cd build && exec ./yarvel
        ;;
    test)
        install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        build build-asan -DYARVEL_SANITIZE=address
        run_tests build-asan
        build build-tsan -DYARVEL_SANITIZE=thread
        run_tests build-tsan
        build build
        run_tests build
        ;;
    *)
        echo "usage: $0 [play|test]" >&2
        exit 2
        ;;
esac
