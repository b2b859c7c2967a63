#!/bin/sh
# The render-farm recipes of docs/animation.md on one machine, at a small size: a job array (one
# --frame-range per task index) and GNU parallel (one range per job) each make exactly the files
# of one whole run.
# Usage: farm_recipes.sh ZELVANE
set -eu
zelvane=$1
command -v parallel >/dev/null || { echo "GNU parallel is missing: run scripts/install-deps.sh" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames=40
per_task=7  # does not divide 40: the last range is short
zoom() {
    "$zelvane" animate --size 64x36 --quiet --frames $frames --param mandel_x=-0.743643887 \
        --param mandel_y=0.131825904 --key 0:mandel_magnification=0:ease-in \
        --key 39:mandel_magnification=12 "$@"
}

mkdir "$work/whole" "$work/array" "$work/parallel"
zoom -o "$work/whole/zoom_%05d.png" >/dev/null

# The job array: the scheduler runs the task script once per index 0..5.
tasks=$(( (frames + per_task - 1) / per_task ))
task=0
while [ $task -lt $tasks ]; do
    first=$((task * per_task))
    last=$((first + per_task - 1))
    [ $last -lt $frames ] || last=$((frames - 1))
    zoom --jobs 1 --frame-range "$first-$last" -o "$work/array/zoom_%05d.png" >/dev/null
    task=$((task + 1))
done

# GNU parallel: one range per job, as many jobs at once as it likes.
export zelvane
for first in $(seq 0 $per_task $((frames - 1))); do
    last=$((first + per_task - 1))
    [ $last -lt $frames ] || last=$((frames - 1))
    echo "$first-$last"
done | parallel --will-cite --halt now,fail=1 "\"\$zelvane\" animate --size 64x36 --quiet --frames $frames \
    --param mandel_x=-0.743643887 --param mandel_y=0.131825904 \
    --key 0:mandel_magnification=0:ease-in --key 39:mandel_magnification=12 --jobs 1 \
    --frame-range {} -o '$work/parallel/zoom_%05d.png' >/dev/null"

status=0
for dir in array parallel; do
    if ! diff -r "$work/whole" "$work/$dir" >/dev/null; then
        echo "the $dir recipe made other files than one whole run" >&2
        status=1
    fi
done
[ "$(ls "$work/whole" | wc -l)" -eq $frames ] || { echo "the whole run made no $frames files" >&2; status=1; }
exit $status
