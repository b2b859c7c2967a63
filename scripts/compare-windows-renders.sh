#!/usr/bin/env bash
# Renders the same parameters with the Linux zelvane and with zelvane.exe under Wine, to .argb,
# and compares the files: every render must come out identical; a difference is reported with
# the pixels that differ and the largest channel difference. Every identical render is written
# again as PNG by both builds (each through the same zlib encoder, on its threads): the two
# files must be the same bytes, have the render's bit depth and decode to the same samples.
# FFmpeg decodes them, checking every chunk's CRC.
# Usage: scripts/compare-windows-renders.sh LINUX_BUILD WINDOWS_BUILD OUT_DIR
# Needs the Wine environment of scripts/test-windows.sh (WINEPREFIX, a running wineserver).
set -euo pipefail
linux=$1/zelvane
windows=$2/zelvane.exe
out=$3
wine=/usr/lib/wine/wine64
width=320
height=240
mkdir -p "$out"

palettes=(
    "Lightness Gradient"
    "Hue Wheel"
    "Black And White"
    "Solid Color"
    "Escape Angle"
    "Grayscale"
    "Apple ]["
)
# name | options. Every palette depends on the host's exp and log through the view's extent,
# exp(log(1e-17) * (m + 29) / 129) * 10000 for magnification m: a result one unit in the last
# place away moves the whole view, and pixels on an escape boundary change in every palette.
# The last three views are where MinGW's exp lost that unit while it ran under the host's 53-bit
# x87 word (docs/windows.md); they must match like the others.
views=(
    "default 8-bit|--depth 8"
    "default 16-bit|--depth 16"
    "julia z^3, zoomed|--set Julia --equation 2 --param julia_x=-0.4 --param julia_y=0.6 --param julia_magnification=7.3"
    "z^5 inverse, 16-bit|--depth 16 --set 2 --equation 3 --param mandel_magnification=-3.7 --param hue=123.4"
    "z^7 over julia, cycles|--set 3 --equation 4 --param cycle_steps=7 --param cycle_offset=33.3"
    "edges and overlay, 16-bit|--depth 16 --param edge_highlight=on --param overlay=on --param mandel_magnification=2.5"
    "high quality, oversampled|--quality high --param oversample_method=2 --param oversample_factor=3 --param mandel_magnification=4.5"
    "magnification 3.7|--param mandel_x=-0.7435 --param mandel_y=0.1314 --param mandel_magnification=3.7 --param mandel_escape_limit=1000"
    "magnification 9, 16-bit|--depth 16 --param mandel_x=-0.7435 --param mandel_y=0.1314 --param mandel_magnification=9 --param mandel_escape_limit=1000"
    "magnification 41.7, high q.|--quality high --param mandel_x=-0.7435 --param mandel_y=0.1314 --param mandel_magnification=41.7 --param mandel_escape_limit=900"
)

# "pixels max": pixels with any channel different, and the largest channel difference.
difference() {
    local unit=$1 a=$2 b=$3
    paste -d' ' <(od -An -v -tu"$unit" -w$((4 * unit)) "$a") \
        <(od -An -v -tu"$unit" -w$((4 * unit)) "$b") |
        awk '{d = 0; for (i = 1; i <= 4; i++) {x = $i - $(i + 4); if (x < 0) x = -x; if (x > d) d = x}
              if (d > 0) n++; if (d > m) m = d}
             END {print n + 0, m + 0}'
}

# The samples of PNG file $1 as raw big-endian RGBA, or a failure if it is not a valid RGBA PNG
# (colour type 6) of depth $2 as its header says.
png_samples() {
    local file=$1 depth=$2 header format=rgba
    header=$(od -An -v -tu1 -j 24 -N 2 "$file" | tr -s ' ')
    if [ "$header" != " $depth 6" ]; then
        echo "$file: depth and colour type '$header', expected '$depth 6'" >&2
        return 1
    fi
    [ "$depth" = 16 ] && format=rgba64be
    ffmpeg -nostdin -v error -err_detect crccheck+explode -xerror -i "$file" \
        -f rawvideo -pix_fmt "$format" -
}

failed=0
renders=0
same=0
pngs=0
pixels=$((width * height))
for view in "${views[@]}"; do
    IFS='|' read -r view_name view_rest <<<"$view"
    read -r -a view_options <<<"$view_rest"
    unit=1
    [[ " ${view_options[*]} " == *" --depth 16 "* ]] && unit=2
    for palette in "${palettes[@]}"; do
        file=$(tr -c 'A-Za-z0-9\n' '_' <<<"$view_name-$palette")
        args=(render --quiet --size "${width}x$height" "${view_options[@]}" --palette "$palette")
        "$linux" "${args[@]}" -o "$out/$file.linux.argb" >/dev/null
        "$wine" "$windows" "${args[@]}" -o "$out/$file.wine.argb" >/dev/null
        renders=$((renders + 1))
        if cmp -s "$out/$file.linux.argb" "$out/$file.wine.argb"; then
            result="identical"
            same=$((same + 1))
            "$linux" "${args[@]}" -o "$out/$file.linux.png" >/dev/null
            "$wine" "$windows" "${args[@]}" -o "$out/$file.wine.png" >/dev/null
            depth=$((unit * 8))
            if cmp -s "$out/$file.linux.png" "$out/$file.wine.png" &&
                png_samples "$out/$file.linux.png" "$depth" >"$out/$file.linux.rgba" &&
                png_samples "$out/$file.wine.png" "$depth" >"$out/$file.wine.rgba" &&
                [ "$(stat -c %s "$out/$file.wine.rgba")" -eq $((pixels * 4 * unit)) ] &&
                cmp -s "$out/$file.linux.rgba" "$out/$file.wine.rgba"; then
                result+=", PNG too"
                pngs=$((pngs + 1))
            else
                result+=", but the PNG files differ  <-- must be the same bytes"
                failed=1
            fi
        else
            read -r n m < <(difference "$unit" "$out/$file.linux.argb" "$out/$file.wine.argb")
            result="$n of $pixels pixels differ, by at most $m  <-- must be identical"
            failed=1
        fi
        printf '   %-30s %-20s %s\n' "$view_name" "$palette" "$result"
    done
done
echo "   $same of $renders renders identical, $pngs of them as PNG files too"
exit $failed
