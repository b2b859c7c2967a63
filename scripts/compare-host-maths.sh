#!/usr/bin/env bash
# Compares the simulated host's maths in the Linux build and in the Windows build under Wine,
# with tests/platform/host_maths_probe built in both: the host calls and intermediate values of
# one pixel that differed between the builds' renders (magnification 3.7, pixel 176, 2), and
# how many results of exp, log and atan2 differ over fixed sets of 300,000 arguments each,
# through the host's callbacks and, for comparison, with MinGW's routines called directly
# under the host's 53-bit word as the host did before 2027-01-03. Reports; fails only when a
# probe cannot run.
# Usage: scripts/compare-host-maths.sh LINUX_BUILD WINDOWS_BUILD OUT_DIR
# Needs the Wine environment of scripts/test-windows.sh (WINEPREFIX, a running wineserver).
set -euo pipefail
linux=$1/tests/platform/host_maths_probe
windows=$2/host_maths_probe.exe
out=$3
wine=/usr/lib/wine/wine64
mkdir -p "$out"

# Side by side, "#" where the two differ.
side_by_side() {
    paste -d'|' "$1" "$2" | awk -F'|' '{printf "     %-50s %s %s\n", $1, ($1 == $2 ? "|" : "#"), $2}'
}
"$linux" pixel 3.7 176 2 >"$out/pixel.linux.txt"
"$wine" "$windows" pixel 3.7 176 2 | tr -d '\r' >"$out/pixel.wine.txt"
"$wine" "$windows" pixel 3.7 176 2 --runtime-under-host-word | tr -d '\r' >"$out/pixel.wine-raw.txt"
echo "   one pixel, Linux | Windows, host callbacks:"
side_by_side "$out/pixel.linux.txt" "$out/pixel.wine.txt"
echo "   one pixel, Linux | Windows, the runtime under the host's 53-bit word:"
side_by_side "$out/pixel.linux.txt" "$out/pixel.wine-raw.txt"

"$linux" arguments "$out/arguments"  # for scripts/host-maths-rounding.py
"$linux" results "$out/results.linux"
"$wine" "$windows" results "$out/results.wine"
"$wine" "$windows" results "$out/results.wine-raw" --runtime-under-host-word

# Results that differ from Linux's, per set of 300,000.
count() {
    paste -d' ' <(od -An -v -tx8 -w8 "$out/results.linux") <(od -An -v -tx8 -w8 "$1") |
        awk 'BEGIN {split("exp_[-40,0) exp_[-700,700) log atan2", name)}
             {set = int((NR - 1) / 300000) + 1; if ($1 != $2) d[set]++}
             END {for (s = 1; s <= 4; s++) printf " %s %d", name[s], d[s] + 0; print ""}'
}
echo "   results that differ from Linux's, of 300,000 each:"
echo "     host callbacks:                          $(count "$out/results.wine")"
echo "     the runtime under the host's 53-bit word:$(count "$out/results.wine-raw")"
