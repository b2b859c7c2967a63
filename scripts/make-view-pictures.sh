#!/usr/bin/env bash
# Renders the pictures of docs/view-model.md: docs/view-magnification.png (one view at four
# magnifications) and docs/view-julia.png (where a Julia set takes its constant and its view).
# Needs ImageMagick's montage (Debian: imagemagick); not part of CI.
# Usage: scripts/make-view-pictures.sh [ZELVANE]   (default build/zelvane)
set -euo pipefail
cd "$(dirname "$0")/.."
zelvane=${1:-build/zelvane}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
render() {  # FILE OPTIONS...
    local file=$1
    shift
    "$zelvane" render --size 320x180 --quiet -o "$work/$file" "$@" >/dev/null
}
tiles=()
for m in -3 0 3 6; do
    render "m$m.png" --param mandel_x=-0.75 --param mandel_y=0.1 \
        --param mandel_magnification=$m --palette hue
    tiles+=(-label "mandel_magnification=$m" "$work/m$m.png")
done
montage "${tiles[@]}" -tile 4x -geometry +4+4 -pointsize 14 docs/view-magnification.png

c="--param mandel_x=-0.1226 --param mandel_y=0.7449"
render mandel.png $c --param overlay=on
render julia.png --set julia $c
render julia-view.png --set julia $c --param julia_x=0.3 --param julia_y=0.2 \
    --param julia_magnification=4
montage -label "Mandelbrot, centre c, overlay on" "$work/mandel.png" \
    -label "Julia of c (set_choice=julia)" "$work/julia.png" \
    -label "the same, julia_x/y 0.3, 0.2, magnification 4" "$work/julia-view.png" \
    -tile 3x -geometry +4+4 -pointsize 14 docs/view-julia.png
echo "docs/view-magnification.png docs/view-julia.png"
