#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Orvelle needs (fluidsynth and
# the MuseScore General SoundFont among them: the build's content step renders the factory
# instruments from it, see scripts/make-content.sh). amsynth is only a reference load: the
# performance benchmark (bench/plugin/HostedLoadBench.cpp) drives its VST2 beside ours.
# Idempotent: when everything is present it prints nothing and exits at once. It also fetches the
# inference runtime of chord detection into a cache folder (scripts/fetch-onnxruntime.sh).
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git python3
    juce-modules-source juce-tools fst-dev
    libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl-dev libglu1-mesa-dev mesa-common-dev libgl1-mesa-dri
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libsqlite3-dev nlohmann-json3-dev libstb-dev
    python3-mido python3-sympy lame mpg123 twolame sox python3-onnx python3-numpy
    fluidsynth musescore-general-soundfont
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool x11-utils desktop-file-utils
    fonts-inter fonts-dejavu-core fonts-noto-mono
    amsynth
)

# Optional: training the transcription networks (tools/training/README.md) runs by hand, never in
# CI or the test command, and needs these besides the list above (numpy, onnx and mido are in
# it). Install them with
#   ./scripts/setup.sh --training
# The plain call leaves them out.
training_packages=(
    python3-torch timidity freepats
    timgm6mb-soundfont musescore-general-soundfont-small
    musescore-general-soundfont-lossless csound-soundfont opl3-soundfont
    grandorgue-demo wavpack setbfree lv2-dev
)
if [ "${1:-}" = "--training" ]; then
    packages+=("${training_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# The inference runtime of chord detection comes from the npm registry and a private trixie list
# (never installed into the system); see the script. When it cannot be fetched, setup fails and
# says how to get it, unless ORVELLE_SKIP_DETECTION_RUNTIME=1 lets it go on without.
fetch_runtime() { "$(dirname "$0")/fetch-onnxruntime.sh"; }

if [ ${#missing[@]} -eq 0 ]; then
    fetch_runtime
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

fetch_runtime
