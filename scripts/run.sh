#!/usr/bin/env bash
# Installs what is needed, builds the standalone application, installs the factory content
# into the data folder when it is absent, and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
./scripts/build.sh Orvelle_Standalone
./scripts/install-content.sh
exec "${BUILD_DIR:-build}/src/plugin/Orvelle_artefacts/${BUILD_TYPE:-RelWithDebInfo}/Standalone/Orvelle" "$@"
