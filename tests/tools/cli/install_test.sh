#!/bin/sh
# Installs the build into a fresh prefix and runs the command from there, as a user would after
# `cmake --install build --prefix P`: it must find its module and support library in P/lib
# without the build tree, and --module and ZELVANE_MODULE must win over that.
# Usage: install_test.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
z=$prefix/bin/zelvane
for f in bin/zelvane lib/zelvane/Zelvane.so lib/zelvane/libkel.so share/man/man1/zelvane.1 \
         share/doc/zelvane/README.md; do
    test -f "$prefix/$f" || fail "nothing installed at $f"
done
if [ -f "$build/frei0r/zelvane.so" ]; then
    test -f "$prefix/lib/frei0r-1/zelvane.so" || fail "no frei0r plug-in in lib/frei0r-1"
fi
# Kdenlive's generator description, as the build made it, and readable as XML.
generator=share/kdenlive/generators/frei0r_zelvane.xml
if [ -f "$build/$generator" ]; then
    cmp -s "$build/$generator" "$prefix/$generator" || fail "no Kdenlive description at $generator"
    if command -v python3 >/dev/null; then
        python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' \
            "$prefix/$generator" || fail "$generator is not XML"
    fi
fi
if [ -f "$build/share/zelvane/zelvane-zoom.mlt" ]; then
    cmp -s "$build/share/zelvane/zelvane-zoom.mlt" "$prefix/share/zelvane/zelvane-zoom.mlt" ||
        fail "no Shotcut template at share/zelvane/zelvane-zoom.mlt"
fi
# The OBS source module in the layout of a per-user plug-in folder, its neighbours beside it.
if [ -f "$build/obs-plugins/zelvane/bin/64bit/zelvane.so" ]; then
    for f in zelvane.so Zelvane.so libkel.so; do
        test -f "$prefix/lib/obs-plugins/zelvane/bin/64bit/$f" ||
            fail "no $f in lib/obs-plugins/zelvane/bin/64bit"
    done
    test -d "$prefix/lib/obs-plugins/zelvane/data" || fail "no lib/obs-plugins/zelvane/data"
fi
# The support library comes from the prefix, not from the build tree.
ldd "$z" | grep -q "libkel.so => $prefix/bin/../lib/zelvane/libkel.so" ||
    fail "bin/zelvane does not take libkel.so from the prefix: $(ldd "$z" | grep libkel)"
grep -q '^\.SH "ZELVANE render"' "$prefix/share/man/man1/zelvane.1" ||
    fail "the man page has no section for render"

cd "$prefix"
unset ZELVANE_MODULE
"$z" info | grep -q 'match name' || fail "info from the prefix"
"$z" render --size 32x18 --quiet -o "$prefix/frame.png" >/dev/null || fail "render from the prefix"
test -s frame.png || fail "render wrote no frame.png"
"$z" animate --size 32x18 --frames 3 --key 0:mandel_magnification=0 --key 2:mandel_magnification=3 --quiet \
    -o "$prefix/zoom_%d.argb" >/dev/null 2>&1 || fail "animate from the prefix"
for n in 0 1 2; do
    test "$(wc -c < "zoom_$n.argb")" -eq $((32 * 18 * 4)) || fail "zoom_$n.argb"
done
cmp -s zoom_0.argb zoom_2.argb && fail "the animation does not move"
# `zelvane view` runs in a program of its own, found in the prefix.
if [ -f "$build/zelvane-view" ]; then
    "$z" view --help | grep -q -- '--port' || fail "view from the prefix"
    ldd "$z" | grep -q httplib && fail "bin/zelvane links the view's server library"
fi

# The environment names another module; --module names one over it.
if ZELVANE_MODULE=/nonexistent/Zelvane.so "$z" info >/dev/null 2>&1; then
    fail "ZELVANE_MODULE is not taken"
fi
ZELVANE_MODULE=/nonexistent/Zelvane.so "$z" info --module "$prefix/lib/zelvane/Zelvane.so" \
    >/dev/null || fail "--module does not win over ZELVANE_MODULE"
exit 0
