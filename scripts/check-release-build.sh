#!/usr/bin/env bash
# Builds as a user or a packager does: a new tree from a clean folder at the Release build type,
# with warnings in our own code as errors; it builds the system library and one test executable
# and runs that test. The compiler cache keeps repeated runs cheap.
#
# CC and CXX choose the compiler (for example CC=clang CXX=clang++); the tree is
# build-check-release, or build-check-release-<compiler> for another compiler than cc/c++.
set -euo pipefail
cd "$(dirname "$0")/.."

compiler="$(basename "${CXX:-c++}")"
build_dir="build-check-release"
if [ "$compiler" != c++ ]; then
    build_dir="$build_dir-$compiler"
fi

rm -rf "$build_dir"
BUILD_DIR="$build_dir" BUILD_TYPE=Release ORVELLE_WERROR=ON ./scripts/build.sh orvelle_system test_library_files

(cd "$build_dir" && xvfb-run -a ctest --output-on-failure --no-tests=error -R '^library_files\.' --parallel "$(nproc)")
