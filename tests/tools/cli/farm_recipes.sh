#!/bin/sh
# The render-farm recipes of docs/farm.md on one machine, at a small size: GNU parallel's (one
# --slice per job, without -S) and Grid Engine's (the script run once per task id 1 to 10, with
# the variables Grid Engine sets) each make exactly the files of one whole run, and FFmpeg's line
# makes a video of every frame. (tests/tools/cli/slurm_farm_test.sh runs the Slurm recipe on a
# real cluster.)
# Usage: farm_recipes.sh ZELVANE DOCS_FARM_MD
set -eu
ZELVANE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
doc=$2
export ZELVANE
. "$(dirname "$0")/farm_doc.sh"
command -v parallel >/dev/null || { echo "GNU parallel is missing: run scripts/install-deps.sh" >&2; exit 1; }
command -v ffprobe >/dev/null || { echo "FFmpeg is missing: run scripts/install-deps.sh" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames=40  # in 10 slices of 4
size="--size 64x36 --quiet"
recipe "$doc" zoom.sge >"$work/recipe.sge"
localised "$work/recipe.sge" "$size" $frames >"$work/zoom.sge"
recipe "$doc" zoom-parallel.sh >"$work/recipe-parallel.sh"
needs "$work/recipe-parallel.sh" '-S node1,node2,node3 '
# On one machine: no -S.
localised "$work/recipe-parallel.sh" "$size" $frames | sed 's/-S node1,node2,node3 //' \
    >"$work/zoom-parallel.sh"
recipe "$doc" zoom-video.sh >"$work/recipe-video.sh"
localised "$work/recipe-video.sh" "" $frames >"$work/zoom-video.sh"

mkdir "$work/whole" "$work/sge" "$work/parallel"
# One whole run: the Grid Engine script as the one task of an array of one.
ZOOM_DIR=$work/whole SGE_TASK_ID=1 SGE_TASK_LAST=1 NSLOTS=1 sh "$work/zoom.sge" >/dev/null

# Grid Engine: task ids 1 to 10, as `qsub -t 1-10` numbers them, one slot each.
task=1
while [ $task -le 10 ]; do
    ZOOM_DIR=$work/sge SGE_TASK_ID=$task SGE_TASK_LAST=10 NSLOTS=1 sh "$work/zoom.sge" >/dev/null
    task=$((task + 1))
done

ZOOM_DIR=$work/parallel sh "$work/zoom-parallel.sh" >/dev/null

status=0
for dir in sge parallel; do
    if ! diff -r "$work/whole" "$work/$dir" >/dev/null; then
        echo "the $dir recipe made other files than one whole run" >&2
        status=1
    fi
done
[ "$(ls "$work/whole" | wc -l)" -eq $frames ] || { echo "the whole run made no $frames files" >&2; status=1; }

# The video, in a directory of its own (zoom-video.sh writes zoom.mp4 where it runs).
mkdir "$work/video"
(cd "$work/video" && ZOOM_DIR=$work/parallel sh "$work/zoom-video.sh" </dev/null >/dev/null 2>"$work/ffmpeg.err") ||
    { cat "$work/ffmpeg.err" >&2; echo "the FFmpeg recipe failed" >&2; status=1; }
count=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$work/video/zoom.mp4" 2>/dev/null || true)
[ "$count" = $frames ] || { echo "the video has '$count' frames, not $frames" >&2; status=1; }
exit $status
