#!/usr/bin/env bash
# Times, side by side, the whole `zelvane render` process for the default 1920x1080 frame
# (escape limit 300) and Debian ffmpeg's Mandelbrot source on the same frame, several runs each;
# prints every run, the medians and their ratio. Two pairs: the frame to .argb against FFmpeg's
# frame to its null output, both pinned to one core; and the frame to a PNG file against
# FFmpeg's frame to a PNG file (its own encoder, default settings), both pinned to the same
# cores, by default every core this shell may use (zelvane compresses PNG files on them).
# Usage: bench/compare-ffmpeg.sh [runs] [core] [png-cores]   (build first: make build)
#   png-cores: a taskset list such as 0-7 or 3; "-" skips the PNG pair
set -euo pipefail
export LC_NUMERIC=C  # bash writes its clock with the locale's decimal mark

runs=${1:-7}
core=${2:-2}
png_cores=${3:-$(taskset -pc $$ | sed 's/.*: //')}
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

mandelbrot=(-nostdin -loglevel error -f lavfi
    -i mandelbrot=s=1920x1080:maxiter=300:start_x=-0.703:start_y=0:start_scale=3.0154 -frames:v 1)

# pair NAME CORES ZELVANE_OUTPUT FFMPEG_OUTPUT...: the runs in turn, then the medians and ratio.
pair() {
    local name=$1 cores=$2 zout=$3 z=() f=() i zm fm
    shift 3
    for ((i = 1; i <= runs; i++)); do
        z+=("$(seconds taskset -c "$cores" "$zelvane" render --quiet --size 1920x1080 -o "$zout")")
        f+=("$(seconds taskset -c "$cores" ffmpeg "${mandelbrot[@]}" "$@")")
    done
    zm=$(printf '%s\n' "${z[@]}" | median)
    fm=$(printf '%s\n' "${f[@]}" | median)
    printf '%s: zelvane render runs (s): %s\n' "$name" "${z[*]}"
    printf '%s: ffmpeg mandelbrot runs (s): %s\n' "$name" "${f[*]}"
    printf '%s: median zelvane %.3f s, ffmpeg %.3f s, ffmpeg / zelvane = %.2f (cores %s, %s runs)\n' \
        "$name" "$zm" "$fm" "$(awk -v f="$fm" -v z="$zm" 'BEGIN { print f / z }')" "$cores" "$runs"
}

pair ".argb against null" "$core" "$out/frame.argb" -f null -
[ "$png_cores" = - ] || pair "PNG against PNG" "$png_cores" "$out/frame.png" -y "$out/ffmpeg.png"
