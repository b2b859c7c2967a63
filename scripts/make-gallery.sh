#!/usr/bin/env bash
# Renders every preset of `zelvane presets` and lays them out on one labelled contact sheet,
# docs/gallery.png. Needs ImageMagick's montage (Debian: imagemagick); not part of CI.
# Usage: scripts/make-gallery.sh [ZELVANE [OUTPUT]]   (defaults: build/zelvane, docs/gallery.png)
set -euo pipefail
cd "$(dirname "$0")/.."
zelvane=${1:-build/zelvane}
output=${2:-docs/gallery.png}
if ! command -v montage >/dev/null; then
    echo "make-gallery: montage not found (Debian: apt-get install imagemagick)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tiles=()
for name in $("$zelvane" presets --names); do
    "$zelvane" render --preset "$name" --size 320x180 --quality high --quiet \
        -o "$work/$name.png" >/dev/null
    tiles+=(-label "$name" "$work/$name.png")
done
montage "${tiles[@]}" -tile 4x -geometry +4+4 -pointsize 14 -background white "$output"
echo "$output: $(( ${#tiles[@]} / 3 )) presets"
