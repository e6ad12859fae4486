#!/usr/bin/env bash
# Configures and builds Orvelle with Ninja on every core. Extra arguments name the targets.
# BUILD_DIR (default build), BUILD_TYPE (default RelWithDebInfo) and ORVELLE_JOBS (default: every
# core) may be set; ORVELLE_SANITIZE
# set to 'address' or 'thread' builds an instrumented tree in build-<sanitizer>.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize="${ORVELLE_SANITIZE:-}"
build_dir="${BUILD_DIR:-build${sanitize:+-$sanitize}}"
build_type="${BUILD_TYPE:-RelWithDebInfo}"

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DORVELLE_SANITIZE="$sanitize" >/dev/null
fi

cmake --build "$build_dir" --parallel "${ORVELLE_JOBS:-$(nproc)}" ${1:+--target "$@"}
