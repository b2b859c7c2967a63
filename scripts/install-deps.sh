#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# Usage: scripts/install-deps.sh [--fuzz | --browser] [extra-package ...]
set -euo pipefail

packages=(cmake ninja-build g++ binutils pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev)
# `zelvane view`: its embedded web server and JSON library.
packages+=(libcpp-httplib-dev nlohmann-json3-dev)
# The frei0r plug-in's header, and the three hosts its tests run it in (GStreamer's frei0r
# wrapper is among its "bad" plug-ins).
packages+=(frei0r-plugins-dev ffmpeg melt gstreamer1.0-tools gstreamer1.0-plugins-bad)
# The tests of the Kdenlive description read it with Python's XML parser; the Shotcut template
# mixes its tracks with Debian's own frei0r effects (cairoblend).
packages+=(python3 frei0r-plugins)
# The OBS source module's headers and libobs (with its OpenGL renderer), and its test's X server
# with Mesa's software OpenGL.
packages+=(libobs-dev xvfb libgl1-mesa-dri)
# The render-farm recipes of docs/farm.md: GNU parallel on one machine, and Slurm as a cluster of
# one node that the test starts in a scratch directory (the packages' own services stay unused).
packages+=(parallel slurmctld slurmd slurm-client munge)
# The locale sources from which the number tests make a locale with a decimal comma.
packages+=(locales)
# make fuzz: clang with its sanitizer and libFuzzer runtimes.
if [ "${1:-}" = "--fuzz" ]; then
    shift
    packages+=(clang libclang-rt-14-dev)
fi
# make test-browser: Debian's Chromium, driven by playwright-core from npm (tests/browser).
if [ "${1:-}" = "--browser" ]; then
    shift
    packages+=(chromium)
    command -v npm >/dev/null || packages+=(nodejs npm)
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# A download that fails once is tried again, and another apt or dpkg that runs meanwhile (a
# fresh machine's own updates) is waited for rather than failing the build.
apt_options=(-o Acquire::Retries=3 -o DPkg::Lock::Timeout=600)
apt-get "${apt_options[@]}" update -qq
apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}"
