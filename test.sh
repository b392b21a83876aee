#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds and runs every test twice over: a debug
# build with clang, AddressSanitizer, UndefinedBehaviorSanitizer and warnings as errors (which also
# builds and runs the fuzz target), and a release build with GCC and warnings as errors (the
# optimiser finds other faults, and GCC warns about other things). Arguments go to both ctest runs.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh test

# Every C++ file as .clang-format wants it (clang-format -i on a file puts it right).
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

build=build/debug-sanitize
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSCORE_WERROR=ON -DSCORE_SANITIZE=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"

build=build/release-gcc
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DSCORE_WERROR=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
