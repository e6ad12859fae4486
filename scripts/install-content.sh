#!/usr/bin/env bash
# Installs the factory content (Extras/Default.preset and the "Orvelle Starter" pack) into the
# data folder, leaving alone whatever is already there: the default preset is written only when
# the data folder has none, the pack only when its folder is absent. The content is generated
# from parameter values by the instrument itself (orvelle_factory_content), so it always matches
# the parameter set of this build.
#
# The data folder is the one the instrument uses: $ORVELLE_DATA_DIR when set, else
# $XDG_DATA_HOME/BRC/Orvelle when XDG_DATA_HOME is absolute, else ~/.local/share/BRC/Orvelle.
# Called by the run command and by the plug-in install step.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build}"

if [ -n "${ORVELLE_DATA_DIR:-}" ]; then
    data_dir="$ORVELLE_DATA_DIR"
elif [ "${XDG_DATA_HOME:-}" != "" ] && [ "${XDG_DATA_HOME#/}" != "$XDG_DATA_HOME" ]; then
    data_dir="$XDG_DATA_HOME/BRC/Orvelle"
else
    data_dir="$HOME/.local/share/BRC/Orvelle"
fi

default_preset="$data_dir/Extras/Default.preset"
pack_dir="$data_dir/Presets/Orvelle Starter"

if [ -e "$default_preset" ] && [ -e "$pack_dir" ]; then
    exit 0
fi

BUILD_DIR="$build_dir" ./scripts/build.sh orvelle_factory_content
staging="$(mktemp -d)"
trap 'rm -rf "$staging"' EXIT
# The generator runs an instrument of its own; its settings and log stay in the staging folder.
mkdir -p "$staging/work"
ORVELLE_DATA_DIR="$staging/work" "$build_dir/src/orvelle_factory_content" "$staging" >/dev/null

mkdir -p "$data_dir/Extras" "$data_dir/Presets"

if [ ! -e "$default_preset" ]; then
    cp "$staging/Extras/Default.preset" "$default_preset"
    echo "Installed $default_preset"
fi

if [ ! -e "$pack_dir" ]; then
    cp -R "$staging/Presets/Orvelle Starter" "$pack_dir"
    echo "Installed $pack_dir"
fi
