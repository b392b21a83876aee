#!/usr/bin/env bash
# Packs a Windows build of the program into an installer, then tries the installer under Wine.
#   scripts/windows/make-installer.sh BUILD PREFIX [LINUX-BUILD]
# BUILD: the Windows build folder (scripts/build-windows.sh makes build/windows), holding
#   src/app/score-evaluation.exe, src/batch/score-report.exe and src/catalogue/catalogue-init.exe.
# PREFIX: the Windows builds of the dependencies (the DLLs, Qt's plugins and translations).
# Writes BUILD/score-evaluation-VERSION.msi (VERSION: the CMake project's). The files to install are
# gathered in BUILD/installer/files: the programs, the launcher the Start menu shortcut starts
# (built here from score-evaluation-launcher.c), every DLL the programs and plugins load that is
# found in PREFIX/bin or among the MinGW runtime's DLLs (following the DLLs' own imports), the Qt
# plugins platforms/qwindows.dll and styles/qwindowsvistastyle.dll, translations/qtbase_zh_CN.qm,
# qt.conf and README.md. wixl-heat lists that folder for the installer, so a new DLL needs no edit.
# The check under Wine installs the .msi into WINEPREFIX (a new one when unset), compares the
# installed files with the list, runs the installed catalogue-init and score-report from their
# folder and removes the installation again. With LINUX-BUILD (a Linux build of the same sources,
# holding score-report, catalogue-init and demo-scores), the installed score-report also writes the
# three reports of the demonstration grade into a folder with a Chinese name, and each must equal,
# byte for byte, the one the Linux build writes from the same catalogue and score workbook.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)

[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 BUILD PREFIX [LINUX-BUILD]" >&2; exit 2; }
build=$(cd "$1" && pwd)
prefix=$(cd "$2" && pwd)
linux_build=""
if [ $# -eq 3 ]; then
    linux_build=$(cd "$3" && pwd)
    for program in src/batch/score-report src/catalogue/catalogue-init src/tools/demo-scores; do
        [ -x "$linux_build/$program" ] || { echo "$linux_build/$program is missing: build it first" >&2; exit 1; }
    done
fi
triple=x86_64-w64-mingw32

programs=(src/app/score-evaluation.exe src/batch/score-report.exe src/catalogue/catalogue-init.exe)
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll)
for program in "${programs[@]}"; do
    [ -f "$build/$program" ] || { echo "$build/$program is missing: build the program first" >&2; exit 1; }
done
for plugin in "${plugins[@]}"; do
    [ -f "$prefix/plugins/$plugin" ] || { echo "$prefix/plugins/$plugin is missing" >&2; exit 1; }
done

# The version: the project's (CMakeLists.txt) in the first two parts, and the number of commits
# behind the build in the third, as Windows Installer wants them. Windows Installer compares only
# these three parts, and each build gets a new product code: with the commit count, a later build
# is a newer version, so that installing it replaces an earlier one (MajorUpgrade) instead of
# going beside it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no CMAKE_PROJECT_VERSION in $build/CMakeCache.txt" >&2; exit 1; }
IFS=. read -r major minor _ <<< "$version"
commits=$(git -C "$top" rev-list --count HEAD 2>/dev/null || echo 0)
msi_version="$major.${minor:-0}.$((commits > 65535 ? 65535 : commits))"
echo "Installer version $msi_version"
msi="$build/score-evaluation-$version.msi"

# --- The files --------------------------------------------------------------------------------

work="$build/installer"
files="$work/files"
rm -rf "$work"
mkdir -p "$files"/{platforms,styles,translations}

for program in "${programs[@]}"; do
    cp "$build/$program" "$files/"
done
"$triple-gcc-posix" -std=c11 -O2 -Wall -Wextra -municode -mwindows \
    -o "$files/score-evaluation-launcher.exe" "$here/score-evaluation-launcher.c" -lshell32 -lole32 -luuid
for plugin in "${plugins[@]}"; do
    cp "$prefix/plugins/$plugin" "$files/$plugin"
done
cp "$prefix/translations/qtbase_zh_CN.qm" "$files/translations/"
cp "$top/README.md" "$files/"
# Qt's folders relative to the program's: plugins in platforms\ and styles\ beside it, translations in
# translations\. (Qt would look beside the program for the plugins without it; the translation path
# and anything else Qt looks up would point to the build machine's prefix.)
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$files/qt.conf"

# The DLLs: each import of a program, plugin or DLL already gathered that is in the prefix, or is one
# of the MinGW runtime's DLLs, goes beside the programs; the others are Windows' own.
runtime_dlls=(libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
find_dll() {
    local name=$1 runtime
    find "$prefix/bin/" -maxdepth 1 -iname "$name" -print -quit | grep . && return
    for runtime in "${runtime_dlls[@]}"; do
        if [ "${name,,}" = "${runtime,,}" ]; then
            realpath "$("$triple-g++-posix" -print-file-name="$runtime")"
        fi
    done
}
queue=()
while IFS= read -r -d '' binary; do
    queue+=("$binary")
done < <(find "$files" -name '*.exe' -print0 -o -name '*.dll' -print0)
while [ ${#queue[@]} -gt 0 ]; do
    binary=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r name; do
        [ -n "$(find "$files" -maxdepth 1 -iname "$name" -print -quit)" ] && continue
        source=$(find_dll "$name")
        [ -n "$source" ] || continue
        cp "$source" "$files/$name"
        queue+=("$files/$name")
    done < <("$triple-objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

echo "Files of the installer ($files):"
(cd "$files" && find . -type f | sort | sed 's|^\./|  |')

# --- The installer ----------------------------------------------------------------------------

find "$files" -type f | sort |
    wixl-heat --prefix "$files/" --var var.SourceDir --directory-ref INSTALLDIR --component-group ProgramFiles \
        --win64 >"$work/files.wxs"
# make_msi VERSION FILE: the installer of the files with that version.
# wixl finds a File's Source relative to its working folder only. Both tools encode the tables'
# strings in the Windows code page of WINDOWS_LANGUAGE, and the table _ForceCodepage tells Windows
# Installer which one that is (see score-evaluation.wxs).
make_msi() {
    local msi_version=$1 target=$2
    rm -f "$target"
    (
        cd "$files"
        WINDOWS_LANGUAGE=zh_CN wixl --arch x64 -D Version="$msi_version" -D SourceDir=. -D Win64=yes \
            -o "$target" "$here/score-evaluation.wxs" "$work/files.wxs"
    )
    mkdir -p "$work/codepage"
    printf '\r\n\r\n936\t_ForceCodepage\r\n' >"$work/codepage/_ForceCodepage.idt"
    (cd "$work/codepage" && WINDOWS_LANGUAGE=zh_CN msibuild "$target" -i _ForceCodepage.idt)
}
make_msi "$msi_version" "$msi"
echo "Installer: $msi ($(du -h "$msi" | cut -f1))"

# --- The check under Wine ---------------------------------------------------------------------

if ! command -v wine >/dev/null 2>&1; then
    echo "Wine is not installed: the installer was not tried."
    exit 0
fi
temporary_prefix=""
if [ -z "${WINEPREFIX:-}" ]; then
    temporary_prefix=$(mktemp -d)
    export WINEPREFIX="$temporary_prefix/wine"
fi
scratch=$(mktemp -d)
cleanup() {
    [ -z "$temporary_prefix" ] || wineserver --kill >/dev/null 2>&1 || true
    rm -rf "$scratch" ${temporary_prefix:+"$temporary_prefix"}
}
trap cleanup EXIT
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Only what the installer put there may be found: no WINEPATH to the prefix or the runtime.
unset WINEPATH

echo "Installing it under Wine (WINEPREFIX=$WINEPREFIX)"
if [ ! -e "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 </dev/null
fi
# Wine's own services start with the first program of a session and keep its standard output open:
# every Wine program here writes to a file.
# An earlier build is installed first: the new one must replace it, so that the removal below
# leaves nothing behind.
if [ "$commits" -gt 0 ]; then
    make_msi "$major.${minor:-0}.$((commits - 1))" "$work/earlier.msi"
    if ! wine msiexec /i "$(winepath -w "$work/earlier.msi")" /qn >"$work/install-earlier.log" 2>&1 </dev/null; then
        cat "$work/install-earlier.log" >&2
        echo "msiexec could not install the earlier build's installer" >&2
        exit 1
    fi
    echo "  an earlier build ($major.${minor:-0}.$((commits - 1))) installed first"
fi
if ! wine msiexec /i "$(winepath -w "$msi")" /qn >"$work/install.log" 2>&1 </dev/null; then
    cat "$work/install.log" >&2
    echo "msiexec could not install $msi" >&2
    exit 1
fi
installed="$WINEPREFIX/drive_c/Program Files/睿衡达成绩评估系统"
missing=0
while read -r file; do
    if [ ! -f "$installed/$file" ]; then
        echo "  not installed: $file" >&2
        missing=1
    elif ! cmp -s "$files/$file" "$installed/$file"; then
        echo "  installed with other content: $file" >&2
        missing=1
    fi
done < <(cd "$files" && find . -type f | sed 's|^\./||')
[ "$missing" -eq 0 ] || { echo "The installation is incomplete." >&2; exit 1; }
echo "  every file is in $installed"
shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name '睿衡达成绩评估系统.lnk' -print -quit)
[ -n "$shortcut" ] || { echo "The Start menu shortcut is missing." >&2; exit 1; }
echo "  shortcut: ${shortcut#"$WINEPREFIX/"}"

# The installed programs start with the installed DLLs alone.
(
    cd "$scratch"
    wine "$installed/catalogue-init.exe" Data.mdb >"$work/catalogue-init.log" 2>&1 </dev/null ||
        { cat "$work/catalogue-init.log" >&2; echo "The installed catalogue-init failed." >&2; exit 1; }
    [ -s Data.mdb ] || { echo "The installed catalogue-init made no catalogue." >&2; exit 1; }
    wine "$installed/score-report.exe" --help >"$work/score-report.log" 2>&1 </dev/null ||
        { cat "$work/score-report.log" >&2; echo "The installed score-report failed." >&2; exit 1; }
)
echo "  the installed catalogue-init and score-report run"

# The demonstration grade's reports, written by the installed score-report and by the Linux build.
# Wine passes the command line to a Windows program in the Unix locale's encoding: UTF-8 here, so
# that the Chinese names arrive as they are.
if [ -n "$linux_build" ]; then
    grade="$scratch/成绩 报表"
    mkdir -p "$grade/linux" "$grade/windows"
    "$linux_build/src/tools/demo-scores" "$grade/初二成绩.xls" >/dev/null
    reports=(--scores ../初二成绩.xls --percent 90 --student-report 010201=学生成绩表.xls
             --class-report 班级评估表.xls --teacher-report 教师评估表.xls)
    (
        cd "$grade/linux"
        "$linux_build/src/catalogue/catalogue-init" --demo Data.mdb >/dev/null
        "$linux_build/src/batch/score-report" "${reports[@]}" >"$work/reports-linux.log"
    )
    (
        cd "$grade/windows"
        export LC_ALL=C.UTF-8
        wine "$installed/catalogue-init.exe" --demo Data.mdb >"$work/reports-windows.log" 2>&1 </dev/null &&
            wine "$installed/score-report.exe" "${reports[@]}" >>"$work/reports-windows.log" 2>&1 </dev/null ||
            { cat "$work/reports-windows.log" >&2; echo "The installed score-report failed on the demonstration grade." >&2; exit 1; }
    )
    differ=0
    for report in 学生成绩表.xls 班级评估表.xls 教师评估表.xls; do
        if [ ! -f "$grade/windows/$report" ]; then
            echo "  the installed score-report wrote no $report" >&2
            differ=1
        elif ! cmp "$grade/linux/$report" "$grade/windows/$report" >&2; then
            echo "  $report differs from the Linux build's" >&2
            differ=1
        fi
    done
    [ "$differ" -eq 0 ] || { cat "$work/reports-windows.log" >&2; exit 1; }
    echo "  the installed score-report writes the demonstration grade's three reports byte for byte as Linux's"
fi

if ! wine msiexec /x "$(winepath -w "$msi")" /qn >"$work/uninstall.log" 2>&1 </dev/null; then
    cat "$work/uninstall.log" >&2
    echo "msiexec could not remove the installation" >&2
    exit 1
fi
if [ -e "$installed/catalogue-init.exe" ]; then
    echo "Removing the installation left its files behind." >&2
    exit 1
fi
echo "  removed again"
