#!/usr/bin/env bash
# Cross-builds Zelvane for Windows x86-64 with MinGW-w64, checks the module DLL's exports and
# imports, and runs the whole test suite under Wine in a prefix of its own, headless.
# Usage: scripts/test-windows.sh [build-dir]   (default build-windows)
# Renders are compared with those of the Linux build in $LINUX_BUILD (default build), which is
# configured and built (the zelvane command) when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-${BUILD_WINDOWS:-build-windows}}
case $build in /*) ;; *) build=$root/$build ;; esac

triple=x86_64-w64-mingw32
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
jobs=${JOBS:-$(nproc)}

step_start=0
step() {
    step_start=$(date +%s)
    echo "== $*"
}
step_done() { echo "   ($(($(date +%s) - step_start)) s)"; }
total_start=$(date +%s)

step "packages"
# The cross compiler, objdump, Wine, GoogleTest's sources to build for the target, and zlib
# built for it, through which zelvane.exe writes PNG files. Without its preloader Wine now and
# then fails to start a program ("failed to map the shared user data"), when the kernel has put
# something where Windows' fixed addresses must go.
scripts/install-deps.sh g++-mingw-w64-x86-64 mingw-w64-tools wine64 wine64-preloader googletest \
    libz-mingw-w64-dev
step_done

# Wine's own state lives inside the build folder; nothing is shown on any display, no
# debug chatter, and no offer to install Mono or Gecko.
mkdir -p "$build"
export WINEPREFIX=$build/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

stop_wine() { "$wineserver" -k 2>/dev/null || true; }
trap stop_wine EXIT
trap 'exit 130' INT TERM

# A persistent wineserver and a booted prefix, or every test waits ~3 s for Wine's background
# processes. Prefix creation is slow, so it runs while the build does.
step "wine prefix (in the background) and cross-build"
mkdir -p "$WINEPREFIX"
# Its output goes to the log, so that no pipe of the caller stays open behind it.
"$wineserver" -p >>"$build/wineserver.log" 2>&1 </dev/null
(
    boot_start=$(date +%s)
    "$wine" wineboot -i
    echo "wineboot -i: $(($(date +%s) - boot_start)) s"
) >"$build/wineboot.log" 2>&1 &
boot_pid=$!

# A build folder configured before zlib was linked in statically still has the import library
# of zlib1.dll in its cache, which CMake would keep: that entry is found anew.
forget_zlib=()
if grep -qs '^ZLIB_LIBRARY[A-Z_]*:FILEPATH=.*\.dll\.a$' "$build/CMakeCache.txt"; then
    forget_zlib=(-U 'ZLIB_LIBRARY*')
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${forget_zlib[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >"$build/configure.log" ||
    { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"
build_end=$(date +%s)
echo "   build: $((build_end - step_start)) s"

step "module exports and imports"
dll=$build/Zelvane.dll
dump=$(${triple}-objdump -p "$dll")
# Export names, sorted; the table lists "[ordinal] name" lines after "[Ordinal/Name Pointer]".
exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ {t = 1; next}
               t && /^[[:space:]]*\[ *[0-9]+\]/ {print $NF; next}
               t && NF == 0 {t = 0}' <<<"$dump" | sort | tr '\n' ' ')
expected="FilterMain PluginDataEntryFunction VEXO_Zelvane_G_zref "
if [ "$exports" != "$expected" ]; then
    echo "Zelvane.dll exports '${exports}', expected exactly '${expected}'" >&2
    exit 1
fi
# Imports: system DLLs only, plus the support library, which the module imports by design (the
# host ships it beside the module). Its name is ours, so it is allowed by that name alone.
kel_dll=$(basename "$(ls "$build"/*kel.dll)")
imports_of() { ${triple}-objdump -p "$1" | awk '/DLL Name:/ {print $3}' | sort -u; }
check_imports() {
    local name
    for name in $(imports_of "$1"); do
        case ${name,,} in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ntdll.dll | api-ms-win-*.dll) ;;
        "${kel_dll,,}") ;;
        *)
            echo "$(basename "$1") imports $name, which is neither a system DLL nor ours" >&2
            exit 1
            ;;
        esac
    done
}
for f in "$dll" "$build/$kel_dll" "$build"/*.exe; do
    if [ -e "$f" ]; then check_imports "$f"; fi
done
# From the support library the module takes only the library's own Kel_ functions.
kel_imports=$(awk -v dll="$kel_dll" '/DLL Name:/ {from_kel = ($3 == dll); next}
                                     from_kel && NF == 3 && $1 ~ /^[0-9a-f]+$/ {print $3}' \
    <<<"$dump" | ${triple}-c++filt)
while read -r name; do
    case $name in
    Kel_* | "") ;;
    *)
        echo "Zelvane.dll imports $name from $kel_dll, which is not one of the library's own" >&2
        exit 1
        ;;
    esac
done <<<"$kel_imports"
echo "   exports: $exports"
echo "   Zelvane.dll imports: $(imports_of "$dll" | tr '\n' ' ')"
echo "   from $kel_dll: $(tr '\n' ' ' <<<"$kel_imports")"
step_done

step "waiting for the wine prefix"
if ! wait "$boot_pid"; then
    cat "$build/wineboot.log" >&2
    exit 1
fi
echo "   $(tail -n 1 "$build/wineboot.log"), ready $(($(date +%s) - total_start)) s after start"

step "tests under Wine"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
step_done

# The same parameters rendered by the Linux build and under Wine, file against file.
step "Linux and Wine renders compared"
linux_build=${LINUX_BUILD:-$root/build}
if [ ! -f "$linux_build/build.ninja" ]; then
    cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$linux_build" --target zelvane -j "$jobs" >/dev/null
scripts/compare-windows-renders.sh "$linux_build" "$build" "$build/renders"
step_done

# The host's maths in both builds: one pixel's values and the results that differ (a report).
step "Linux and Wine host maths compared"
cmake --build "$linux_build" --target host_maths_probe -j "$jobs" >/dev/null
scripts/compare-host-maths.sh "$linux_build" "$build" "$build/host-maths"
step_done

echo "== test-windows: $(($(date +%s) - total_start)) s in all"
