#!/usr/bin/env bash
# Brings the second half of docs/command-reference.md up to date: everything after its marker
# line is replaced by the --help of every command that `zelvane --help` lists, so the page
# shows each option exactly as the command explains it. Run after changing a command's help.
# Usage: scripts/make-command-reference.sh [ZELVANE]   (default build/zelvane)
set -euo pipefail
cd "$(dirname "$0")/.."
zelvane=${1:-build/zelvane}
page=docs/command-reference.md
marker='<!-- Everything below is the output of scripts/make-command-reference.sh. -->'
grep -qxF "$marker" "$page" || { echo "$page has no marker line" >&2; exit 1; }
{
    sed "/^$(printf '%s' "$marker" | sed 's/[][\/.*^$]/\\&/g')\$/q" "$page"
    echo
    echo '## Every option, as `--help` gives it'
    for command in $("$zelvane" --help | sed -n 's/^  \([a-z][a-z-]*\)  .*/\1/p'); do
        echo
        echo "### zelvane $command --help"
        echo
        echo '```'
        "$zelvane" "$command" --help
        echo '```'
    done
} > "$page.new"
mv "$page.new" "$page"
echo "$page: the help of $("$zelvane" --help | grep -c '^  [a-z]') commands"
