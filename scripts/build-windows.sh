#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows on Debian 12 and packs it into an installer.
#   scripts/build-windows.sh deps    installs the Debian packages it needs, then cross-builds the
#                                    dependencies (zlib, expat, SQLite, libzip, libxlsxwriter,
#                                    GoogleTest, Qt 6 qtbase) from Debian's source packages and
#                                    unpacks Qt's Chinese translations
#   scripts/build-windows.sh build   that, and builds the program into build/windows
#   scripts/build-windows.sh all [LINUX-BUILD]
#                                    that, runs the tests under Wine (on a virtual display: the
#                                    window's tests too) and makes the installer
#                                    build/windows/score-evaluation-VERSION.msi (the default), then
#                                    installs it under Wine and tries it; with LINUX-BUILD (a Linux
#                                    build folder, e.g. build/release-gcc) the installed program's
#                                    reports of the demonstration grade must equal that build's
#   scripts/build-windows.sh cache   prints the folder of the dependency cache and nothing else
# The dependencies go to a cache outside the clone, one folder per version of their recipes
# (scripts/windows/dependencies.sh) and of cmake/toolchain-mingw64.cmake:
#   ${SCORE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/score-windows}/HASH/prefix
# Each dependency leaves a stamp there when it is installed; a later run builds only those without
# one, so an interrupted run resumes. The logs of each step are in HASH/logs, its times in
# HASH/times.txt. SCORE_WINDOWS_JOBS sets the parallel compile jobs (default 2). The tests run in a
# Wine prefix of their own beside the caches, score-windows/wine; the installer's check in a new
# one each time.
set -euo pipefail
# The Linux build folder, as named from the caller's folder.
linux_build=""
if [ -n "${2:-}" ]; then
    linux_build=$(cd "$2" && pwd) || { echo "$0: no folder $2" >&2; exit 2; }
fi
cd "$(dirname "$0")/.."
top=$(pwd)

stage=${1:-all}
case "$stage" in
    deps|build|all|cache) ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    *) echo "usage: $0 [deps|build|all [LINUX-BUILD]|cache]" >&2; exit 2 ;;
esac
if [ $# -gt 2 ] || { [ -n "$linux_build" ] && [ "$stage" != all ]; }; then
    echo "usage: $0 [deps|build|all [LINUX-BUILD]|cache]" >&2
    exit 2
fi

toolchain="$top/cmake/toolchain-mingw64.cmake"
recipes="$top/scripts/windows/dependencies.sh"
cache_root=${SCORE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/score-windows}
hash=$(cat "$recipes" "$toolchain" | sha256sum | cut -c1-16)
cache="$cache_root/$hash"
prefix="$cache/prefix"
jobs=${SCORE_WINDOWS_JOBS:-2}
if [ "$stage" = cache ]; then
    echo "$cache"
    exit 0
fi
echo "Dependency cache: $cache"

# Root runs apt-get itself; anyone else through sudo.
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    sudo=(false)
fi

# --- Debian packages --------------------------------------------------------------------------

packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    # Wine runs the tests (the window's on Xvfb's display) and tries the installer; wixl makes it,
    # msibuild (msitools) sets its code page.
    wine wine64 xvfb xauth wixl msitools
    cmake ninja-build pkg-config dpkg-dev make gcc
    # Qt's host tools (moc, rcc, uic), the same version as the qtbase that is cross-built.
    qt6-base-dev qt6-base-dev-tools
    # SQLite's build makes its amalgamation with tclsh; expat's configure script is made with the
    # autotools; Qt 6.4's syncqt is a Perl script.
    tcl autoconf automake libtool perl xz-utils
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

# apt-get source needs deb-src entries for the release and its updates; Debian 12 keeps its sources
# in deb822 form in /etc/apt/sources.list.d/debian.sources, older installations in
# /etc/apt/sources.list. An entry is added for each suite that has a deb entry and no deb-src one.
debian_sources=/etc/apt/sources.list.d/debian.sources
added_sources=/etc/apt/sources.list.d/score-windows-src.sources
needs_sources() {
    # True when one of Debian's suites has a deb entry and no deb-src one.
    apt-get indextargets --no-release-info --format '$(IDENTIFIER) $(SITE) $(RELEASE)' 2>/dev/null | awk '
        $2 !~ /debian/ { next }
        $1 == "Packages" { binary[$2 " " $3] = 1 } $1 == "Sources" { source[$2 " " $3] = 1 }
        END { for (s in binary) if (!(s in source)) exit 0; exit 1 }'
}
add_deb_src() {
    local entries=""
    if [ -f "$debian_sources" ]; then
        # Copies each stanza of the deb822 file whose Types has deb but not deb-src, as deb-src.
        entries=$(awk '
            BEGIN { RS = ""; FS = "\n" }
            {
                types = ""; keep = ""
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^Types:/) { types = $i } else if ($i !~ /^#/) { keep = keep $i "\n" }
                }
                if (types ~ /(^|[ \t])deb([ \t]|$)/ && types !~ /deb-src/) { printf "Types: deb-src\n%s\n", keep }
            }' "$debian_sources")
    fi
    local list_lines=""
    if [ -f /etc/apt/sources.list ]; then
        list_lines=$(awk '$1 == "deb" && $0 ~ /debian/ { $1 = "deb-src"; print }' /etc/apt/sources.list)
    fi
    if [ -n "$entries" ]; then
        echo "Adding Debian's source package entries: $added_sources"
        printf '%s\n' "$entries" | "${sudo[@]}" tee "$added_sources" >/dev/null
    fi
    if [ -n "$list_lines" ] && ! grep -q '^deb-src' /etc/apt/sources.list; then
        echo "Adding Debian's source package lines to /etc/apt/sources.list"
        printf '%s\n' "$list_lines" | "${sudo[@]}" tee -a /etc/apt/sources.list >/dev/null
    fi
}

updated=0
if needs_sources; then
    if [ "${sudo[0]:-}" = false ]; then
        echo "Debian's source packages are not reachable (no deb-src entries) and neither root nor sudo is available" >&2
        echo "to add them: add deb-src entries for bookworm, bookworm-updates and bookworm-security." >&2
        exit 1
    fi
    add_deb_src
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    updated=1
fi
# Entries that are there but were never read give apt-get source nothing either.
if [ "$updated" -eq 0 ] && [ -z "$(apt-cache showsrc --only-source zlib 2>/dev/null)" ]; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    updated=1
fi
if [ ${#missing[@]} -gt 0 ]; then
    if [ "${sudo[0]:-}" = false ]; then
        echo "These packages are missing and neither root nor sudo is available to install them:" >&2
        echo "  ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    [ "$updated" -eq 1 ] || "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- The dependencies -------------------------------------------------------------------------

mkdir -p "$cache"/{prefix,sources,builds,logs,stamps}
# shellcheck source=windows/dependencies.sh
source "$recipes"

# Runs one dependency's recipe unless its stamp is there; the output goes to its log, its time to
# times.txt.
build_dependency() {
    local name=$1
    local stamp="$cache/stamps/$name"
    if [ -e "$stamp" ]; then
        echo "  $name: cached"
        return
    fi
    local log="$cache/logs/$name.log"
    echo "  $name: building (log: $log)"
    local start=$SECONDS status
    # In a subshell of its own, outside any condition, so that the recipe stops at its first failure.
    set +e
    (
        set -euo pipefail
        shopt -s inherit_errexit
        "build_$name"
    ) >"$log" 2>&1
    status=$?
    set -e
    if [ "$status" -ne 0 ]; then
        echo "$name failed; the end of its log:" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
    local seconds=$((SECONDS - start))
    echo "$name $seconds s $(date -u +%FT%TZ)" >>"$cache/times.txt"
    echo "  $name: done in ${seconds} s"
    touch "$stamp"
    # What is installed is all that is kept of a build (Qt's build folder alone takes 800 MB).
    rm -rf "$cache/builds/$name"
}

echo "Dependencies (into $prefix):"
stage_start=$SECONDS
for dependency in "${dependencies[@]}"; do
    build_dependency "$dependency"
done
echo "Dependencies ready in $((SECONDS - stage_start)) s; the prefix holds $(du -sh "$prefix" | cut -f1)."
[ "$stage" = deps ] && exit 0

# --- The program ------------------------------------------------------------------------------

build="$top/build/windows"
# Wine keeps its own Windows installation (a "prefix") beside the dependency cache: the tests and the
# installer's check run there, not in the user's ~/.wine.
export WINEPREFIX="$cache_root/wine"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -e "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX"
    wineboot --init >/dev/null 2>&1 </dev/null
    wineserver --wait
fi

echo "Building the program into $build"
cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DSCORE_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
[ "$stage" = build ] && exit 0

echo "Running the tests under Wine"
tests_start=$SECONDS
# Each test program is one test; the window's run on Windows' own Qt platform, which needs a display.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "$jobs"
echo "The tests passed under Wine in $((SECONDS - tests_start)) s."

# --- The installer ----------------------------------------------------------------------------

# The installer is tried in a Wine prefix of its own, made for the check and removed after it, so that
# no earlier installation (another build's, with another product code) stands in its way.
env -u WINEPREFIX "$top/scripts/windows/make-installer.sh" "$build" "$prefix" ${linux_build:+"$linux_build"}
echo "Dependency cache: $cache"
