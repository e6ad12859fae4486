#!/usr/bin/env bash
# Fetches the inference runtime that chord detection runs its two ONNX models on, into a cache
# folder outside the checkout (ORVELLE_ONNXRUNTIME_DIR, default ~/.cache/orvelle/onnxruntime-1.30.0):
#
#   lib/libonnxruntime.so.1   from the npm package onnxruntime-node 1.30.0 (its linux x64 build)
#   include/*.h               the C API headers of Debian trixie's libonnxruntime-dev (1.21),
#                             fetched with apt-get download through a private sources list and
#                             unpacked with dpkg -x; nothing of trixie is installed into the system
#
# The 1.30 runtime serves the 1.21 headers through the C API's version table. The build finds the
# folder by the same default (or the same variable). When the registries cannot be reached the
# script says what is missing and how to get it, and fails: the test command needs the runtime
# for the chord-detection tests. ORVELLE_SKIP_DETECTION_RUNTIME=1 lets it go on without: the
# program still builds (chord detection from audio then reports that its runtime is missing),
# and the tests that need the runtime are skipped and listed at the end of the test command.
# Idempotent: with both parts in the cache it does nothing.
set -uo pipefail

runtime_version=1.30.0
dir="${ORVELLE_ONNXRUNTIME_DIR:-${HOME:-/root}/.cache/orvelle/onnxruntime-$runtime_version}"

if [ -f "$dir/lib/libonnxruntime.so.1" ] && [ -f "$dir/include/onnxruntime_c_api.h" ]; then
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

give_up() {
    if [ "${ORVELLE_SKIP_DETECTION_RUNTIME:-0}" = 1 ]; then
        echo "setup: onnxruntime could not be fetched ($1); going on without it as" \
             "ORVELLE_SKIP_DETECTION_RUNTIME=1 asks: the tests that need it are skipped" >&2
        exit 0
    fi
    echo "setup: onnxruntime could not be fetched ($1). Chord detection from audio and its tests" \
         "need it in $dir: the script fetches it from the npm registry (npm) and the Debian archive" \
         "(apt-get); with both reachable run ./scripts/fetch-onnxruntime.sh again, or set" \
         "ORVELLE_SKIP_DETECTION_RUNTIME=1 to go on without it" >&2
    exit 1
}

mkdir -p "$dir/lib" "$dir/include" || give_up "cannot create $dir"

if [ ! -f "$dir/lib/libonnxruntime.so.1" ]; then
    command -v npm >/dev/null 2>&1 || give_up "npm is not installed"
    (cd "$work" && timeout 600 npm pack --loglevel=error "onnxruntime-node@$runtime_version" >/dev/null 2>"$work/npm.log") \
        || give_up "npm pack onnxruntime-node@$runtime_version failed: $(tail -1 "$work/npm.log")"
    tar -xzf "$work/onnxruntime-node-$runtime_version.tgz" -C "$work" \
        package/bin/napi-v6/linux/x64/libonnxruntime.so.1 || give_up "the npm package has no linux x64 runtime"
    mv "$work/package/bin/napi-v6/linux/x64/libonnxruntime.so.1" "$dir/lib/libonnxruntime.so.1.partial" \
        && mv "$dir/lib/libonnxruntime.so.1.partial" "$dir/lib/libonnxruntime.so.1" || give_up "cannot write $dir/lib"
fi

if [ ! -f "$dir/include/onnxruntime_c_api.h" ]; then
    apt_dir="$work/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/etc/sources.list.d" "$apt_dir/etc/preferences.d"
    # The system's own Debian archive (the one its release comes from), asked for trixie.
    release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    mirror="$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2>/dev/null \
        | awk -v r="$release" '$2 == r { print $1; exit }')"
    [ -n "$mirror" ] || give_up "no Debian archive for the release \"$release\" in the system's package sources"
    echo "deb $mirror trixie main" >"$apt_dir/etc/sources.list"
    apt_options=(
        -o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
        -o "Dir::Etc::Preferences=$apt_dir/etc/preferences"
        -o "Dir::Etc::PreferencesParts=$apt_dir/etc/preferences.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root"
    )
    timeout 600 apt-get "${apt_options[@]}" -qq update >"$work/apt.log" 2>&1 \
        || give_up "the private trixie package list could not be read: $(tail -1 "$work/apt.log")"
    (cd "$work" && timeout 600 apt-get "${apt_options[@]}" -qq download libonnxruntime-dev >>"$work/apt.log" 2>&1) \
        || give_up "apt-get download libonnxruntime-dev failed: $(tail -1 "$work/apt.log")"
    dpkg -x "$work"/libonnxruntime-dev_*.deb "$work/deb" || give_up "the libonnxruntime-dev package could not be unpacked"
    [ -f "$work/deb/usr/include/onnxruntime/onnxruntime_c_api.h" ] || give_up "libonnxruntime-dev holds no C API header"
    cp "$work"/deb/usr/include/onnxruntime/*.h "$dir/include/" || give_up "cannot write $dir/include"
fi

echo "setup: onnxruntime $runtime_version is in $dir"
