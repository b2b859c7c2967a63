# The recipes of docs/farm.md as the tests run them; sourced by farm_recipes.sh and
# slurm_farm_test.sh. A recipe is the code block with a line "# NAME: ...", run as written but
# for the size, the frame count, where the frames go and which zelvane, so that a test follows
# the page as it changes and fails when a recipe no longer has what it replaces.

# recipe DOC NAME: the code block of DOC that names itself NAME.
recipe() {
    awk -v tag="# $2:" '
        /^```/ { if (inside && found) exit; inside = !inside; block = ""; next }
        inside { block = block $0 "\n"; if (index($0, tag) == 1) found = 1 }
        END { if (found) printf "%s", block; else exit 1 }' "$1" || {
        echo "$1 has no recipe $2" >&2
        return 1
    }
}

# needs FILE TEXT...: fails, naming the TEXT, unless FILE holds every TEXT.
needs() {
    file=$1
    shift
    for text in "$@"; do
        grep -qF -- "$text" "$file" || {
            echo "the recipe $file has no '$text' any more: change tests/tools/cli/farm_doc.sh" >&2
            return 1
        }
    done
}

# localised FILE SIZE_OPTIONS FRAMES: the recipe in FILE with its frames in "$ZOOM_DIR" and, if it
# renders, "$ZELVANE" for zelvane, SIZE_OPTIONS for its --size and FRAMES frames (its last key
# moved to the last of them).
localised() {
    needs "$1" /shared/zoom || return 1
    if grep -qF 'zelvane animate' "$1"; then
        needs "$1" '--size 1280x720' '--frames 250' '--key 249:' || return 1
    fi
    sed -e 's|zelvane animate|"$ZELVANE" animate|' -e 's|/shared/zoom|"$ZOOM_DIR"|g' \
        -e "s|--size 1280x720|$2|" -e "s|--frames 250|--frames $3|" \
        -e "s|--key 249:|--key $(($3 - 1)):|" "$1"
}
