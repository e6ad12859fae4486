#!/usr/bin/env bash
# Installs what is needed, builds everything (the three deliverables, the tests, the benchmarks)
# and runs every test. Tests that open windows get a virtual display from xvfb-run.
#
# Warnings in our own code are errors here (ORVELLE_WERROR=ON), in every tree it builds.
#
# After the main run, the tests of the code that shares state between threads (object model and
# message bus, graph and cables, theory caches, engine, chord cache, the controls' hand-over of
# parameter changes, the multiband compressor's crossover hand-over, two grains modules rendering
# at once, instrument and sample loading on their pools) are built and run once more under
# ThreadSanitizer, in build-thread. ORVELLE_SKIP_TSAN=1 skips that second pass. Then the tests of
# lifetimes and of the readers of outside input (object model, settings and the checked XML
# reader, parameters, theory parsers, files, the preset and plug-in state tests with their damaged
# state blocks and preset files, and the editor opened and closed while audio renders) are built
# and run under AddressSanitizer with UndefinedBehaviorSanitizer, in build-address
# (ORVELLE_SKIP_ASAN=1 skips it). Last, a Release tree is configured from a clean folder and a part
# of it built and tested (scripts/check-release-build.sh); ORVELLE_SKIP_RELEASE_CHECK=1 skips that.
#
# Nothing is skipped silently. A test that needs something from outside (the inference runtime,
# an OpenGL context, libjack, python3, immutable folders) fails when it is missing and says how
# to get it; setting its opt-out variable to 1 (ORVELLE_SKIP_DETECTION_RUNTIME, ORVELLE_SKIP_OPENGL,
# ORVELLE_SKIP_JACK, ORVELLE_SKIP_PYTHON, ORVELLE_SKIP_IMMUTABLE_FOLDERS) skips those tests
# instead. The run ends by listing every pass and test it skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

export ORVELLE_WERROR=ON

skipped_log="$(mktemp)"
skipped_passes=()

print_skipped() {
    local opted=()
    for v in ORVELLE_SKIP_DETECTION_RUNTIME ORVELLE_SKIP_OPENGL ORVELLE_SKIP_JACK ORVELLE_SKIP_PYTHON \
             ORVELLE_SKIP_IMMUTABLE_FOLDERS; do
        [ "${!v:-0}" = 1 ] && opted+=("$v=1")
    done
    if [ ${#opted[@]} -gt 0 ] || [ ${#skipped_passes[@]} -gt 0 ] || [ -s "$skipped_log" ]; then
        echo "== Skipped =="
        [ ${#opted[@]} -gt 0 ] && echo "opted out: ${opted[*]}"
        for p in "${skipped_passes[@]}"; do echo "pass: $p"; done
        [ -s "$skipped_log" ] && sort -u "$skipped_log" | sed 's/^/test: /'
    fi
    rm -f "$skipped_log"
}
trap print_skipped EXIT

./scripts/setup.sh

run_ctest() {
    local dir="$1"; shift
    local out
    out="$(mktemp)"
    local status=0
    (cd "$dir" && xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --output-on-failure --no-tests=error --parallel "${CTEST_JOBS:-$(nproc)}" "$@") 2>&1 | tee "$out" || status=$?
    # ctest lists the tests that did not run at its end: "  12 - name (Skipped)".
    grep -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$out" | sed -E "s/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1 (in $dir)/" >>"$skipped_log" || true
    rm -f "$out"
    return "$status"
}

# An AddressSanitizer test process can take about 2 GB, so that pass runs as many at a time as
# a third of the available memory in GB allows (at least one, at most one per core).
asan_jobs() {
    local available_gb
    available_gb=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo)
    local jobs=$(( available_gb / 3 ))
    [ "$jobs" -lt 1 ] && jobs=1
    [ "$jobs" -gt "$(nproc)" ] && jobs="$(nproc)"
    echo "$jobs"
}

# The AddressSanitizer runs: a test halts at the first report of either sanitizer; undefined
# behaviour found inside JUCE itself is named in tests/ubsan-suppressions.txt.
run_asan_ctest() {
    ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/ubsan-suppressions.txt" \
        CTEST_JOBS="$(asan_jobs)" run_ctest "$@"
}

./scripts/build.sh
if [ "${ORVELLE_SANITIZE:-}" = address ]; then
    run_asan_ctest "${BUILD_DIR:-build-address}" "$@"
else
    run_ctest "${BUILD_DIR:-build${ORVELLE_SANITIZE:+-$ORVELLE_SANITIZE}}" "$@"
fi

[ "${ORVELLE_SKIP_TSAN:-0}" = 1 ] && skipped_passes+=("ThreadSanitizer")
[ "${ORVELLE_SKIP_ASAN:-0}" = 1 ] && skipped_passes+=("AddressSanitizer and UndefinedBehaviorSanitizer")
[ "${ORVELLE_SKIP_RELEASE_CHECK:-0}" = 1 ] && skipped_passes+=("Release build from a clean folder")

if [ -z "${ORVELLE_SANITIZE:-}" ] && [ "${ORVELLE_SKIP_TSAN:-0}" != 1 ] && [ $# -eq 0 ]; then
    echo "== ThreadSanitizer pass =="
    ORVELLE_SANITIZE=thread BUILD_DIR=build-thread ./scripts/build.sh \
        test_core_model test_graph test_theory test_core_engine test_chords test_chords_road test_chords_render \
        test_ui_toolkit test_dsp_effects test_dsp_grains test_library_instruments test_library_samples
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        run_ctest build-thread -R '^(core_model|graph|theory|core_engine|chords|chords_road|chords_render|ui_toolkit\.(ParamControls|SafeAsyncCalls|EnvelopeControl)|dsp_effects\.OTTCompressor|dsp_grains\.GrainsConcurrent|library_instruments|library_samples\.(SampleLoading|PreviewLoadJob|PresetPreviews|AudioPreviews))\.'
fi

if [ -z "${ORVELLE_SANITIZE:-}" ] && [ "${ORVELLE_SKIP_ASAN:-0}" != 1 ] && [ $# -eq 0 ]; then
    echo "== AddressSanitizer and UndefinedBehaviorSanitizer pass =="
    ORVELLE_SANITIZE=address BUILD_DIR=build-address ./scripts/build.sh \
        test_library_presets test_core_model test_core_settings test_params test_theory test_library_files \
        test_ui_editor
    run_asan_ctest build-address -R '^(library_presets|core_model|core_settings|params|theory|library_files|ui_editor\.(EditorWindow|MainWindowTest))\.'
fi

# The readers of hostile files under both sanitizers, in the same tree: the MP3 decoder's tests
# with the fuzz run at 100,000 mutated inputs (all three layers decoded to samples), and the
# bounded mutation runs of the SFZ reader, of pack import, of the audio readers (WAV, RF64,
# AIFF, FLAC, Ogg Vorbis and MP3 through the screen to samples) and of the MIDI reader with
# every chord grouping (10,000 inputs each, every input within a time and a memory bound).
if [ -z "${ORVELLE_SANITIZE:-}" ] && [ "${ORVELLE_SKIP_ASAN:-0}" != 1 ] && [ $# -eq 0 ]; then
    echo "== MP3 decoder, SFZ reader, pack import, audio and MIDI readers under AddressSanitizer and UndefinedBehaviorSanitizer =="
    ORVELLE_SANITIZE=address BUILD_DIR=build-address ./scripts/build.sh test_detect_mp3 test_library_fuzz
    ORVELLE_MP3_FUZZ_ITERATIONS=100000 run_asan_ctest build-address -R '^detect_mp3\.'
    ORVELLE_FUZZ_ITERATIONS=10000 run_asan_ctest build-address -R '^library_fuzz\.'
fi

if [ -z "${ORVELLE_SANITIZE:-}" ] && [ "${ORVELLE_SKIP_RELEASE_CHECK:-0}" != 1 ] && [ $# -eq 0 ]; then
    echo "== Release build from a clean folder =="
    ./scripts/check-release-build.sh
fi
