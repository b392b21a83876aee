# Cross-compiling for 64-bit Windows (x86_64-w64-mingw32) from Debian with the MinGW-w64 compilers.
#
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
#         -DSCORE_WINDOWS_PREFIX=/path/to/prefix
#
# SCORE_WINDOWS_PREFIX (a CMake variable, or the environment variable of that name) is the folder
# the Windows builds of the dependencies are installed in (scripts/build-windows.sh deps makes it).
# Libraries, headers, CMake packages and pkg-config files are looked up there and in the MinGW-w64
# system folder only, never among the Debian machine's own; programs (pkg-config, Qt's host tools)
# are the machine's. Test executables run under Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SCORE_MINGW_TRIPLE x86_64-w64-mingw32)

# The -posix compilers: the -win32 ones have no std::thread, std::mutex or std::condition_variable.
set(CMAKE_C_COMPILER ${SCORE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SCORE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SCORE_MINGW_TRIPLE}-windres)

# The prefix: from the command line the first time, then from the cache. try_compile projects get
# it through the environment variable and CMAKE_TRY_COMPILE_PLATFORM_VARIABLES.
if(NOT SCORE_WINDOWS_PREFIX AND DEFINED ENV{SCORE_WINDOWS_PREFIX})
    set(SCORE_WINDOWS_PREFIX "$ENV{SCORE_WINDOWS_PREFIX}")
endif()
if(NOT SCORE_WINDOWS_PREFIX)
    message(FATAL_ERROR "Set SCORE_WINDOWS_PREFIX (-DSCORE_WINDOWS_PREFIX=... or the environment variable) to the "
                        "folder holding the Windows builds of the dependencies (scripts/build-windows.sh deps).")
endif()
set(ENV{SCORE_WINDOWS_PREFIX} "${SCORE_WINDOWS_PREFIX}")
set(SCORE_WINDOWS_PREFIX "${SCORE_WINDOWS_PREFIX}" CACHE PATH "Folder holding the Windows builds of the dependencies")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SCORE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${SCORE_WINDOWS_PREFIX}" /usr/${SCORE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's .pc files and no others; the paths in them are already the prefix's.
set(ENV{PKG_CONFIG_LIBDIR} "${SCORE_WINDOWS_PREFIX}/lib/pkgconfig:${SCORE_WINDOWS_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# The C and C++ runtimes are linked as DLLs (libstdc++-6.dll, libgcc_s_seh-1.dll,
# libwinpthread-1.dll), as in Qt's own MinGW builds: one copy of each is shared by the program and
# every DLL. SCORE_MINGW_RUNTIME_DIRS names their folders, for the tests and the installer.
set(SCORE_MINGW_RUNTIME_DIRS "")
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${runtime} is: is g++-mingw-w64-x86-64-posix installed?")
    endif()
    get_filename_component(runtime_dir "${runtime_path}" DIRECTORY)
    get_filename_component(runtime_dir "${runtime_dir}" REALPATH)
    list(APPEND SCORE_MINGW_RUNTIME_DIRS "${runtime_dir}")
endforeach()
list(REMOVE_DUPLICATES SCORE_MINGW_RUNTIME_DIRS)

# Qt's host tools (moc, rcc, uic) are those of Debian's own Qt 6 (qt6-base-dev-tools), which must be
# the same version as the cross-built Qt. Debian's layout: /usr/lib/qt6/libexec and /usr/lib/qt6/bin,
# the CMake packages in /usr/lib/x86_64-linux-gnu/cmake.
set(QT_HOST_PATH /usr CACHE PATH "Qt installation holding the host tools")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake packages of the host Qt")

# Executables built here run under Wine (cmake/wine-run.sh): CTest's tests, GoogleTest's test
# discovery (DISCOVERY_MODE PRE_TEST runs it through this emulator when CTest starts), and every
# add_custom_command that runs a target of the project. The DLLs are found in the prefix's bin and
# the runtime's folders.
list(JOIN SCORE_MINGW_RUNTIME_DIRS ":" runtime_dirs)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${SCORE_WINDOWS_PREFIX}/bin:${runtime_dirs}")
