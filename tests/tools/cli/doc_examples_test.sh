#!/bin/sh
# Runs every zelvane command that README.md, docs/command-reference.md, docs/view-model.md and
# docs/editors.md show in their code blocks, so that an example a user copies works: render and
# animate at a small size (appended, so it wins), standard output discarded, a pipe into another
# program cut off. Lines with placeholders (FILE, [OPTIONS]) or a description after the command are
# synopses, not examples.
# Usage: doc_examples_test.sh ZELVANE SOURCE_DIR
set -eu
zelvane=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-docs.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs"
cp "$src/docs/orbit-session.txt" "$work/docs/"
cd "$work"

failed=0
ran=0
for doc in README.md docs/command-reference.md docs/view-model.md docs/editors.md; do
    # Code blocks only, a shell prompt dropped, continued lines joined, a pipe cut off.
    awk '/^```/ { inside = !inside; next } inside' "$src/$doc" | sed 's/^\$ //' |
        awk '{ if (sub(/\\$/, "")) { line = line $0; next } print line $0; line = "" }' |
        grep -E '^ *zelvane (info|render|animate|interact|presets)( |$)' |
        grep -v -E '\[|(^| )[A-Z][A-Z]+( |$)|^ *zelvane [a-z]+   ' | cut -d'|' -f1 > examples ||
        true
    while IFS= read -r example; do
        args=${example#*zelvane}
        eval "set -- $args"
        case $1 in
            render | animate) set -- "$@" --size 48x27 --quiet ;;
        esac
        ran=$((ran + 1))
        if ! "$zelvane" "$@" > /dev/null 2> error; then
            echo "$doc: this example fails:" >&2
            echo "  $example" >&2
            sed 's/^/  /' error >&2
            failed=$((failed + 1))
        fi
    done < examples
done
echo "$ran examples run, $failed failed"
test "$ran" -gt 0 && test "$failed" -eq 0
