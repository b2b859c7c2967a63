#!/usr/bin/env bash
# Checks the module's dynamic symbols: exactly the three exports, and the import of
# Kel_TranslateAndReportException from the support library.
# Usage: scripts/check-exports.sh path/to/Zelvane.so
set -euo pipefail
module=${1:?usage: check-exports.sh MODULE}

expected=$'FilterMain\nPluginDataEntryFunction\nVEXO_Zelvane_G_zref'
actual=$(nm -D --defined-only "$module" | awk '{print $3}' | sort)
if [ "$actual" != "$expected" ]; then
    echo "exports of $module differ from the three expected:" >&2
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    exit 1
fi

if ! nm -D --undefined-only -C "$module" | grep -q 'Kel_TranslateAndReportException'; then
    echo "$module does not import Kel_TranslateAndReportException" >&2
    exit 1
fi
if ! readelf -d "$module" | grep -q 'NEEDED.*\[libkel\.so\]'; then
    echo "$module does not link the support library libkel.so" >&2
    exit 1
fi
echo "exports of $module: OK"
