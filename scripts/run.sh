#!/usr/bin/env bash
# Installs what is needed, builds the standalone application and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
./scripts/build.sh Orvelle_Standalone
exec "${BUILD_DIR:-build}/src/plugin/Orvelle_artefacts/${BUILD_TYPE:-RelWithDebInfo}/Standalone/Orvelle" "$@"
