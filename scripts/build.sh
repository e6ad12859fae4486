#!/usr/bin/env bash
# Configures and builds Orvelle with Ninja on every core. Extra arguments name the targets.
# BUILD_DIR (default build), BUILD_TYPE (default RelWithDebInfo) and ORVELLE_JOBS (default: every
# core) may be set; ORVELLE_SANITIZE set to 'address' or 'thread' builds an instrumented tree in
# build-<sanitizer>. ORVELLE_WERROR=ON (or OFF) sets whether warnings in our own code are errors,
# in a new tree or an existing one; unset, a new tree leaves them warnings.
#
# The compiler cache (ccache, when installed) treats paths under the folder that holds this
# checkout as relative, and leaves the build folder out of its hashes, so a clone in another
# folder reuses what this one compiled. CCACHE_BASEDIR and CCACHE_(NO)HASHDIR, when set, win.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize="${ORVELLE_SANITIZE:-}"
build_dir="${BUILD_DIR:-build${sanitize:+-$sanitize}}"
build_type="${BUILD_TYPE:-RelWithDebInfo}"
werror="${ORVELLE_WERROR:-}"

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"
if [ -z "${CCACHE_HASHDIR:-}" ] && [ -z "${CCACHE_NOHASHDIR:-}" ]; then
    export CCACHE_NOHASHDIR=1
fi

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DORVELLE_SANITIZE="$sanitize" \
        ${werror:+-DORVELLE_WERROR="$werror"} >/dev/null
elif [ -n "$werror" ] && ! grep -qx "ORVELLE_WERROR:BOOL=$werror" "$build_dir/CMakeCache.txt"; then
    cmake -S . -B "$build_dir" -DORVELLE_WERROR="$werror" >/dev/null
fi

cmake --build "$build_dir" --parallel "${ORVELLE_JOBS:-$(nproc)}" ${1:+--target "$@"}
