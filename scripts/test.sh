#!/usr/bin/env bash
# Installs what is needed, builds everything (the three deliverables, the tests, the benchmarks)
# and runs every test. Tests that open windows get a virtual display from xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
./scripts/build.sh

build_dir="${BUILD_DIR:-build${ORVELLE_SANITIZE:+-$ORVELLE_SANITIZE}}"
cd "$build_dir"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --no-tests=error --parallel "$(nproc)" "$@"
