# The recipes for the Windows builds of the program's dependencies, read by scripts/build-windows.sh
# (not run on its own). Each dependency NAME has a function build_NAME that builds it from Debian's
# source package of the bookworm release with the MinGW-w64 compilers and installs it into $prefix;
# `dependencies` lists them in the order they are built. The functions use the caller's variables
#   top        the clone
#   toolchain  cmake/toolchain-mingw64.cmake
#   cache      the cache folder: sources/ (Debian's source packages), builds/, prefix/
#   prefix     where the dependencies are installed
#   jobs       parallel compile jobs
# The cache folder is named by a hash of this file and of the toolchain: a change here starts a new
# cache.

dependencies=(zlib expat sqlite3 libzip libxlsxwriter googletest qtbase qt_translations)

triple=x86_64-w64-mingw32
# The compilers and tools for the builds that are not CMake builds.
cross_tools=(
    CC="$triple-gcc-posix" CXX="$triple-g++-posix" AR="$triple-ar" RANLIB="$triple-ranlib"
    STRIP="$triple-strip" RC="$triple-windres" WINDRES="$triple-windres"
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
)

# fetch_source PACKAGE: unpacks Debian's source package PACKAGE of bookworm (with Debian's patches
# applied) into $cache/sources/PACKAGE once, and prints the folder of the unpacked source.
fetch_source() {
    local package=$1
    local folder="$cache/sources/$package"
    if [ ! -e "$folder/.unpacked" ]; then
        rm -rf "$folder"
        mkdir -p "$folder"
        (cd "$folder" && apt-get source -qq "$package/bookworm" >&2)
        touch "$folder/.unpacked"
    fi
    find "$folder" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# cmake_dependency SOURCE NAME [CMAKE-OPTION...]: configures, builds and installs a CMake project
# with the toolchain, in a fresh build folder $cache/builds/NAME.
cmake_dependency() {
    local source=$1 name=$2
    shift 2
    local build="$cache/builds/$name"
    rm -rf "$build"
    cmake -S "$source" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DSCORE_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release \
        "$@"
    cmake --build "$build" -j "$jobs"
    cmake --install "$build"
}

# zlib 1.2.13: zlib1.dll, its import library libz.dll.a, libz.a and zlib.pc, named as zlib's own
# MinGW makefile names them. Debian's source leaves out that makefile (win32/) and zlib's CMake
# build needs its resource file, so the few sources are compiled here as that makefile does.
build_zlib() {
    local source build="$cache/builds/zlib"
    source=$(fetch_source zlib)
    rm -rf "$build"
    mkdir -p "$build"
    local sources=(adler32 compress crc32 deflate gzclose gzlib gzread gzwrite
                   infback inffast inflate inftrees trees uncompr zutil)
    local name
    for name in "${sources[@]}"; do
        "$triple-gcc-posix" -O2 -Wall -I"$source" -c "$source/$name.c" -o "$build/$name.o"
    done
    "$triple-gcc-posix" -shared -o "$build/zlib1.dll" -Wl,--out-implib,"$build/libz.dll.a" \
        -Wl,--enable-auto-image-base "$build"/*.o
    "$triple-strip" --strip-unneeded "$build/zlib1.dll"
    "$triple-ar" rcs "$build/libz.a" "$build"/*.o
    mkdir -p "$prefix"/{bin,include,lib/pkgconfig}
    cp "$build/zlib1.dll" "$prefix/bin/"
    cp "$build/libz.dll.a" "$build/libz.a" "$prefix/lib/"
    cp "$source/zlib.h" "$source/zconf.h" "$prefix/include/"
    local version
    version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"$/\1/p' "$source/zlib.h")
    sed -e "s|@prefix@|$prefix|g" -e "s|@exec_prefix@|$prefix|g" \
        -e "s|@libdir@|$prefix/lib|g" -e "s|@sharedlibdir@|$prefix/lib|g" \
        -e "s|@includedir@|$prefix/include|g" -e "s|@VERSION@|$version|g" \
        "$source/zlib.pc.in" >"$prefix/lib/pkgconfig/zlib.pc"
}

# expat 2.5: the library only, libexpat-1.dll. Built with its configure script as Debian builds it:
# Debian's security fixes test XML_DTD for 1, which expat's CMake build defines empty.
build_expat() {
    local source build="$cache/builds/expat"
    source=$(fetch_source expat)
    rm -rf "$build"
    cp -a "$source/expat" "$build"
    (
        cd "$build"
        ./buildconf.sh
        ./configure --host="$triple" --build="$(gcc -dumpmachine)" --prefix="$prefix" \
            --enable-shared --disable-static \
            --without-xmlwf --without-examples --without-tests --without-docbook \
            "${cross_tools[@]}" CFLAGS="-O2"
    )
    make -C "$build" -j "$jobs"
    make -C "$build" install
}

# SQLite 3.40: libsqlite3-0.dll, its import library libsqlite3.dll.a and sqlite3.pc. SQLite's
# configure script cannot cross-build (it takes the target for Unix and builds its generators with
# the cross compiler), so the amalgamation sqlite3.c is made by a build for this machine, which is
# the same for every system, and compiled for Windows on its own, with the options of Debian's
# package that need no other parser.
build_sqlite3() {
    local source build="$cache/builds/sqlite3"
    source=$(fetch_source sqlite3)
    rm -rf "$build"
    mkdir -p "$build"
    (
        cd "$build"
        "$source/configure" --disable-tcl --disable-readline --disable-editline
    )
    make -C "$build" sqlite3.c sqlite3.h
    local options=(
        -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA
        -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1
        -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_ENABLE_DBSTAT_VTAB
        -DSQLITE_ALLOW_ROWID_IN_VIEW -DSQLITE_ENABLE_JSON1 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS
        -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS3_TOKENIZER=1 -DSQLITE_USE_URI=1
        -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_ENABLE_PREUPDATE_HOOK -DSQLITE_ENABLE_SESSION
        -DSQLITE_ENABLE_STMTVTAB -DSQLITE_MAX_VARIABLE_NUMBER=250000 -DSQLITE_ENABLE_MATH_FUNCTIONS
    )
    "$triple-gcc-posix" -O2 "${options[@]}" "-DSQLITE_API=__declspec(dllexport)" -shared \
        -o "$build/libsqlite3-0.dll" "$build/sqlite3.c" -Wl,--out-implib,"$build/libsqlite3.dll.a"
    "$triple-strip" --strip-unneeded "$build/libsqlite3-0.dll"
    mkdir -p "$prefix"/{bin,include,lib/pkgconfig}
    cp "$build/libsqlite3-0.dll" "$prefix/bin/"
    cp "$build/libsqlite3.dll.a" "$prefix/lib/"
    cp "$build/sqlite3.h" "$source/src/sqlite3ext.h" "$prefix/include/"
    local version
    version=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"$/\1/p' "$build/sqlite3.h")
    cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
}

# libzip, over the prefix's zlib; Windows' own crypto (bcrypt) for encrypted archives, no other
# compression libraries and none of the tools.
build_libzip() {
    local source
    source=$(fetch_source libzip)
    cmake_dependency "$source" libzip \
        -DBUILD_SHARED_LIBS=ON -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
        -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
        -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_WINDOWS_CRYPTO=ON
}

# libxlsxwriter, with its own minizip over the prefix's zlib.
build_libxlsxwriter() {
    local source
    source=$(fetch_source libxlsxwriter)
    cmake_dependency "$source" libxlsxwriter \
        -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF
}

# GoogleTest and GoogleMock, static libraries as on Debian.
build_googletest() {
    local source
    source=$(fetch_source googletest)
    cmake_dependency "$source" googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -DBUILD_SHARED_LIBS=OFF
}

# Qt 6.4 qtbase: Core, Gui, Widgets and Test as DLLs, the windows and offscreen platform plugins and
# the windowsvista style. The host tools (moc, rcc, uic) are Debian's qt6-base-dev-tools, which is
# the same 6.4.2. Without OpenGL, Vulkan, D-Bus, SQL, Network, XML, Concurrent, PrintSupport and ICU;
# zlib is the prefix's, the other third-party code Qt's bundled copy. Without tablet events: Debian's
# source leaves out the Wintab header (src/3rdparty/wintab) that the windows plugin needs for them.
# Without Direct2D, and so without the DirectWrite 3 font database, which Qt 6.4 builds only with
# Direct2D but its windows plugin wants with DirectWrite 3 alone (an option there; GDI's is the
# default).
build_qtbase() {
    local source host_version
    source=$(fetch_source qt6-base)
    host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
    case "$host_version" in
        6.4.2*) ;;
        *) echo "qt6-base-dev-tools is $host_version: the host tools must be Qt 6.4.2" >&2; return 1 ;;
    esac
    cmake_dependency "$source" qtbase \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
        -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF \
        -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_icu=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_zstd=OFF \
        -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF \
        -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_zlib=ON -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF
}

# Qt's simplified Chinese translations: the .qm files of Debian's qt6-translations-l10n (the same
# on every system) into $prefix/translations.
build_qt_translations() {
    local folder="$cache/sources/qt6-translations-l10n"
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" && apt-get download -qq qt6-translations-l10n/bookworm >&2)
    dpkg-deb -x "$folder"/qt6-translations-l10n_*.deb "$folder/unpacked"
    mkdir -p "$prefix/translations"
    find "$folder/unpacked" -name '*_zh_CN.qm' -exec cp {} "$prefix/translations/" \;
    ls "$prefix/translations/qtbase_zh_CN.qm"
}
