#!/usr/bin/env bash
# Farm tasks measured as a farm runs them: a heavy zoom (the README's 250-frame 1280x720 zoom at
# escape limit 3000, whose last frames cost about three times its first) on N slots, four ways:
#   jobs     one `zelvane animate --jobs N` run
#   ranges   N tasks side by side, each a contiguous --frame-range of 250/N frames, --jobs 1
#   slices   N tasks side by side, each --slice K/N, --jobs 1
#   ranges5  5N contiguous ranges, N tasks at a time (xargs -P N), --jobs 1
# The time of tasks side by side is the slowest task's (they start together); "fastest" is the
# fastest task's, the spread the slicing leaves; a last line gives each slice's own time. Everything runs on the same N cores (taskset),
# the four ways in turn, RUNS rounds, so that a machine whose speed drifts weighs on each alike;
# medians and ranges, the load before each round. Frames are written as PNG files, as a farm's
# tasks write them.
# Usage: bench/farm-slices.sh [N [RUNS]]   (build first: make build; BUILD=dir for another build,
#        CPUS=list for the cores, default the last N)
set -euo pipefail

slots=${1:-10}
runs=${2:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
zelvane=$build/zelvane
[ -x "$zelvane" ] || { echo "no $zelvane: run make build first" >&2; exit 1; }
cores=$(nproc)
[ "$slots" -le "$cores" ] || { echo "$slots slots on $cores cores" >&2; exit 1; }
cpus=${CPUS:-$((cores - slots))-$((cores - 1))}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
frames=250

zoom() {
    taskset -c "$cpus" "$zelvane" animate --quiet --size 1280x720 --frames $frames \
        --param mandel_x=-0.743643887 --param mandel_y=0.131825904 \
        --param mandel_escape_limit=3000 --key 0:mandel_magnification=0 \
        --key 249:mandel_magnification=16 -o "$out/frames/zoom_%05d.png" "$@" >/dev/null
}
now() { date +%s%N; }
# One task, its seconds into $out/task.$1.
task() {
    local name=$1 start
    shift
    start=$(now)
    zoom --jobs 1 "$@"
    echo "$((($(now) - start) / 1000000))" >"$out/task.$name"
}
# "SECONDS FASTEST" of one way: the whole, and its fastest task (the whole for one command).
measure() {
    local way=$1 start k end
    rm -rf "$out/frames" "$out"/task.*
    mkdir "$out/frames"
    start=$(now)
    case $way in
        jobs) zoom --jobs "$slots" ;;
        ranges)
            for ((k = 0; k < slots; k++)); do
                task "$k" --frame-range "$((k * frames / slots))-$(((k + 1) * frames / slots - 1))" &
            done
            wait
            ;;
        slices)
            for ((k = 0; k < slots; k++)); do task "$k" --slice "$k/$slots" & done
            wait
            ;;
        ranges5)
            export -f zoom task now
            export zelvane cpus out frames
            for ((k = 0; k < 5 * slots; k++)); do
                echo "$k $((k * frames / (5 * slots)))-$(((k + 1) * frames / (5 * slots) - 1))"
            done | xargs -P "$slots" -n 2 bash -c 'task "$0" --frame-range "$1"'
            ;;
    esac
    end=$(now)
    [ "$(ls "$out/frames" | wc -l)" -eq $frames ] || { echo "$way made no $frames frames" >&2; exit 1; }
    local whole=$(((end - start) / 1000000)) fastest
    if [ "$way" = slices ]; then
        for ((k = 0; k < slots; k++)); do echo "$k $(cat "$out/task.$k")" >>"$out/by-slice"; done
    fi
    fastest=$(cat "$out"/task.* 2>/dev/null | sort -n | head -1 || true)
    echo "$whole ${fastest:-$whole}"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo / 1000, hi / 1000 }'; }

ways=(jobs ranges slices ranges5)
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $cores cores, $slots slots on cores $cpus, $runs rounds, $(uname -m)"
echo "the heavy zoom: 250 frames, 1280x720, escape limit 3000, magnification 0 to 16, PNG files"
declare -A whole fast
for ((i = 1; i <= runs; i++)); do
    echo "round $i, load before: $(uptime | sed 's/.*load average: //')"
    for way in "${ways[@]}"; do
        read -r w f < <(measure "$way")
        whole[$way]+="$w "
        fast[$way]+="$f "
    done
done
echo
# "/ jobs": the median, and range, of each round's time over that round's --jobs N run, so that a
# round the machine was busier in counts once, not twice.
printf '%-8s %10s %12s %14s %10s %12s\n' way "median s" "range s" "fastest task" "/ jobs" "range"
for way in "${ways[@]}"; do
    m=$(printf '%s\n' ${whole[$way]} | median)
    r=$(printf '%s\n' ${whole[$way]} | range)
    f=$(printf '%s\n' ${fast[$way]} | median)
    ratios=$(paste -d' ' <(printf '%s\n' ${whole[$way]}) <(printf '%s\n' ${whole[jobs]}) |
        awk '{ printf "%.4f\n", $1 / $2 }')
    q=$(median <<<"$ratios")
    qr=$(sort -g <<<"$ratios" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo, hi }')
    awk -v w="$way" -v m="$m" -v r="$r" -v f="$f" -v q="$q" -v qr="$qr" \
        'BEGIN { printf "%-8s %10.2f %12s %14.2f %10.2f %12s\n", w, m / 1000, r, f / 1000, q, qr }'
done
# Each slice's own time, the median of the rounds: the zoom's ramp (slice K's frames are K frames
# deeper than slice 0's) against what a busy core adds to one task.
echo
echo "slices, each task's median s, K = 0 to $((slots - 1)):" $(
    for ((k = 0; k < slots; k++)); do
        awk -v k=$k '$1 == k { print $2 }' "$out/by-slice" | median | awk '{ printf "%.2f", $1 / 1000 }'
        echo
    done)
