#!/usr/bin/env bash
# Runs a Windows executable under Wine for CTest and GoogleTest's test discovery: the emulator that
# cmake/toolchain-mingw64.cmake sets (CMAKE_CROSSCOMPILING_EMULATOR).
#   cmake/wine-run.sh DLL-FOLDERS PROGRAM.exe [ARGUMENT...]
# DLL-FOLDERS: the folders holding the DLLs the program loads (the dependency prefix's bin, the
# MinGW runtime's), separated by colons; they go into WINEPATH, Wine's PATH.
# WINEPREFIX is used as set (scripts/build-windows.sh sets its own); WINEDEBUG defaults to -all.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 DLL-FOLDERS PROGRAM.exe [ARGUMENT...]" >&2; exit 2; }
folders=$1
shift

# Wine's PATH takes Windows paths: Z: is the Unix root in every Wine prefix.
winepath=""
IFS=: read -r -a unix_folders <<< "$folders"
for folder in "${unix_folders[@]}"; do
    [ -n "$folder" ] || continue
    winepath+="${winepath:+;}Z:${folder//\//\\}"
done
export WINEPATH="$winepath${WINEPATH:+;$WINEPATH}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: Wine would otherwise offer to download them when it makes a new prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Wine hands no QT_ variable of the Linux side to Windows programs (they would give a Windows Qt the
# machine's own settings), only one named WINEQT_..., as QT_...: the tests' QT_QPA_PLATFORM=offscreen
# and Qt's own debugging switches get through that way.
for name in QT_QPA_PLATFORM QT_DEBUG_PLUGINS QT_LOGGING_RULES; do
    if [ -n "${!name+set}" ]; then
        export "WINE$name=${!name}"
    fi
done

wine=$(command -v wine || command -v wine64) || { echo "$0: wine is not installed" >&2; exit 127; }

# Wine starts its own services (services.exe, winedevice.exe, ...) with the first program of a
# session, and they inherit that program's standard output and error: through a pipe, CTest would
# wait for them until the session ends. So the program writes to files, shown when it has ended.
# A session that stays a minute after its last program spares the next test starting one.
wineserver -p60 </dev/null >/dev/null 2>&1 || true
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
status=0
"$wine" "$@" >"$output" 2>"$errors" || status=$?

# A Windows program writes its lines with CR LF. GoogleTest's discovery reads the list of tests line
# by line and would keep the CR in the names of the suites, so the list loses its CRs.
list_tests=0
for argument in "$@"; do
    [ "$argument" = --gtest_list_tests ] && list_tests=1
done
if [ "$list_tests" -eq 1 ]; then
    tr -d '\r' <"$output"
else
    cat "$output"
fi
cat "$errors" >&2
exit "$status"
