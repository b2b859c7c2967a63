#!/usr/bin/env bash
# Worker processes, measured as a user runs them: the frame rate of the README's 250-frame
# 1280x720 zoom (escape limit 300, raw video to /dev/null) at --jobs 1, 2, 4, 8 and every core;
# that zoom with every core against FFmpeg's Mandelbrot source making the same zoom with its
# threads; the same zoom as independent single-process commands side by side (what the machine
# gives when every core is busy); and a 3840x2160 Brute Force 8 frame at --jobs 1 and every
# core, to .argb and to PNG. Each figure is the median of RUNS runs (the counts compared run in
# turn) and comes with the load (uptime) before it.
# Usage: bench/jobs-scaling.sh [runs]   (build first: make build; BUILD=dir for another build)
set -euo pipefail

runs=${1:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
zelvane=$build/zelvane
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

[ -x "$zelvane" ] || { echo "no $zelvane: run make build first" >&2; exit 1; }
command -v ffmpeg >/dev/null || "$here/scripts/install-deps.sh" ffmpeg
cores=$(nproc)

# "WALL CPU" of one run: wall seconds, and the user + system seconds of the command and its
# workers. The CPU seconds barely depend on the machine's load: if they stay flat as --jobs grows,
# a quiet machine scales by the wall time over CPU time of one job.
seconds() {
    local TIMEFORMAT='%R %U %S'
    { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.4f %.4f", $1, $2 + $3 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# "WALL CPU", the medians of RUNS runs of a command.
timed() {
    local w=() c=() r
    for ((i = 1; i <= runs; i++)); do
        r=$(seconds "$@")
        w+=("${r% *}")
        c+=("${r#* }")
    done
    echo "$(printf '%s\n' "${w[@]}" | median) $(printf '%s\n' "${c[@]}" | median)"
}
load() { uptime | sed 's/.*load average: //'; }

zoom() {
    "$zelvane" animate --quiet --size 1280x720 --frames 250 --param mandel_x=-0.743643887 \
        --param mandel_y=0.131825904 --key 0:mandel_magnification=0 \
        --key 249:mandel_magnification=16 --raw-video "$@" >/dev/null
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $cores cores, $runs runs each, $(uname -m)"
echo
# The job counts in turn, RUNS rounds of them, so that a machine whose speed drifts over the
# minutes weighs on every count alike; medians per count.
echo "animate: the README's 250-frame 1280x720 zoom, --raw-video >/dev/null (load before: $(load))"
printf '%-6s %9s %9s %9s %9s %9s\n' jobs seconds fps speedup "/ jobs" "cpu s"
counts=()
for jobs in 1 2 4 8 "$cores"; do [ "$jobs" -le "$cores" ] && counts+=("$jobs"); done
declare -A walls cpus
for ((i = 1; i <= runs; i++)); do
    for jobs in "${counts[@]}"; do
        r=$(seconds zoom --jobs "$jobs")
        walls[$jobs]+="${r% *} "
        cpus[$jobs]+="${r#* } "
    done
done
base=$(printf '%s\n' ${walls[1]} | median)
base_cpu=$(printf '%s\n' ${cpus[1]} | median)
for jobs in "${counts[@]}"; do
    s=$(printf '%s\n' ${walls[$jobs]} | median)
    cpu=$(printf '%s\n' ${cpus[$jobs]} | median)
    awk -v j="$jobs" -v s="$s" -v b="$base" -v c="$cpu" \
        'BEGIN { printf "%-6s %9.2f %9.1f %9.2f %9.2f %9.2f\n", j, s, 250 / s, b / s, b / s / j, c }'
done
zoom_all=$s

echo
# The same work without workers: N independent --jobs 1 commands side by side, each over its
# share of the frames (--frame-range), to /dev/null. What their CPU seconds grow by from one
# command alone is the machine (cores that run slower when all of them are busy), not --jobs;
# the wall time is that of the slowest share (the deep frames cost more). The CPU seconds of one
# command over theirs is the ceiling: the most speedup / jobs that N processes doing this work
# can reach on this machine now, whatever feeds them.
echo "the zoom as N independent --jobs 1 commands side by side, one frame range each"
printf '%-6s %9s %9s %9s   %s\n' N seconds "cpu s" ceiling "load before"
side_by_side() {
    local n=$1 k first last
    for ((k = 0; k < n; k++)); do
        first=$((k * 250 / n))
        last=$(((k + 1) * 250 / n - 1))
        zoom --jobs 1 --frame-range "$first-$last" &
    done
    wait
}
for n in 8 "$cores"; do
    [ "$n" -le "$cores" ] || continue
    l=$(load)
    read -r s cpu < <(timed side_by_side "$n")
    awk -v n="$n" -v s="$s" -v c="$cpu" -v b="$base_cpu" -v l="$l" \
        'BEGIN { printf "%-6s %9.2f %9.2f %9.2f   %s\n", n, s, c, b / c, l }'
done

echo
# FFmpeg's source: scale is the height of the view; magnification 0 shows 2 x 1.5077 = 3.0154,
# magnification 16 shows 2 x exp(log(1e-17) x 45/129) x 10000 = 0.023458; between them the
# scale moves geometrically over end_pts = 249 frames, as a linear magnification zooms.
l=$(load)
read -r f fcpu < <(timed ffmpeg -nostdin -loglevel error -f lavfi -i \
    "mandelbrot=s=1280x720:rate=25:maxiter=300:start_x=-0.743643887:start_y=0.131825904:start_scale=3.0154:end_scale=0.023458:end_pts=249" \
    -frames:v 250 -f null -)
awk -v f="$f" -v fc="$fcpu" -v z="$zoom_all" -v c="$cores" -v l="$l" 'BEGIN {
    printf "the zoom: zelvane --jobs %d %.2f s, ffmpeg mandelbrot %.2f s (%.2f cpu s), ffmpeg / zelvane = %.2f   (load before: %s)\n", c, z, f, fc, f / z, l }'

echo
frame() {
    "$zelvane" render --quiet --size 3840x2160 --quality high --param oversample_method=2 \
        --param oversample_factor=8 "$@"
}
# --jobs 1 and every core in turn, as above; to the raw file, then to a PNG (which the command
# compresses as the bands come in).
for ext in argb png; do
    echo "render: 3840x2160, high quality, Brute Force 8, -o frame.$ext"
    l=$(load)
    w1=() wn=() u1=() un=()
    for ((i = 1; i <= runs; i++)); do
        r=$(seconds frame -o "$out/frame.$ext" --jobs 1)
        w1+=("${r% *}") u1+=("${r#* }")
        r=$(seconds frame -o "$out/frame.$ext" --jobs "$cores")
        wn+=("${r% *}") un+=("${r#* }")
    done
    r1=$(printf '%s\n' "${w1[@]}" | median) c1=$(printf '%s\n' "${u1[@]}" | median)
    rn=$(printf '%s\n' "${wn[@]}" | median) cn=$(printf '%s\n' "${un[@]}" | median)
    awk -v a="$r1" -v ca="$c1" -v b="$rn" -v cb="$cn" -v c="$cores" -v l="$l" 'BEGIN {
        printf "--jobs 1 %.2f s, %.2f cpu s\n--jobs %d %.2f s, %.2f cpu s (load before: %s)\nspeedup %.2f, / jobs %.2f\n", a, ca, c, b, cb, l, a / b, a / b / c }'
done
