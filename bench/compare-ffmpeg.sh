#!/usr/bin/env bash
# Times, side by side, the whole `zelvane render` process for the default 1920x1080 frame
# (escape limit 300) and Debian ffmpeg's Mandelbrot source on the same frame, both pinned to one
# core, several runs each; prints every run, the medians and their ratio.
# Usage: bench/compare-ffmpeg.sh [runs] [core]   (build first: make build)
set -euo pipefail
export LC_NUMERIC=C  # bash writes its clock with the locale's decimal mark

runs=${1:-7}
core=${2:-2}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
zelvane=$build/zelvane
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

[ -x "$zelvane" ] || { echo "no $zelvane: run make build first" >&2; exit 1; }
command -v ffmpeg >/dev/null || "$here/scripts/install-deps.sh" ffmpeg

# Wall time of one run of the command, in seconds.
# The clock is bash's own, read without starting a process: a `date` on each side would add
# its own start and exit (about 2 ms a run) to both commands' times.
seconds() {
    local start end
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

z=()
f=()
for ((i = 1; i <= runs; i++)); do
    z+=("$(seconds taskset -c "$core" "$zelvane" render --quiet --size 1920x1080 -o "$out/frame.argb")")
    f+=("$(seconds taskset -c "$core" ffmpeg -nostdin -loglevel error -f lavfi \
        -i mandelbrot=s=1920x1080:maxiter=300:start_x=-0.703:start_y=0:start_scale=3.0154 \
        -frames:v 1 -f null -)")
done

zm=$(printf '%s\n' "${z[@]}" | median)
fm=$(printf '%s\n' "${f[@]}" | median)
printf 'zelvane render runs (s): %s\n' "${z[*]}"
printf 'ffmpeg mandelbrot runs (s): %s\n' "${f[*]}"
printf 'median zelvane %.3f s, ffmpeg %.3f s, ffmpeg / zelvane = %.2f (core %s, %s runs)\n' \
    "$zm" "$fm" "$(awk -v f="$fm" -v z="$zm" 'BEGIN { print f / z }')" "$core" "$runs"
