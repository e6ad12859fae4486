#!/usr/bin/env bash
# Installs what is needed, builds the standalone application and the factory content (the
# instruments and previews it finds in the build tree's share/orvelle), and starts the
# application, which installs the factory presets into its data folder on its first start.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
./scripts/build.sh Orvelle_Standalone orvelle_content
exec "${BUILD_DIR:-build}/src/plugin/Orvelle_artefacts/${BUILD_TYPE:-RelWithDebInfo}/Standalone/Orvelle" "$@"
