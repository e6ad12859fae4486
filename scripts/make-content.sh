#!/usr/bin/env bash
# The content step: makes the factory content that is too large for the program to carry, into
# a content folder that `cmake --install` copies to <prefix>/share/orvelle:
#   - the multi-sampled instruments and the samplers' single samples, rendered from Debian's
#     MuseScore General SoundFont with fluidsynth (scripts/render-instruments.py);
#   - the audio preview of every factory preset, rendered offline by the instrument itself
#     (orvelle_factory_content --previews), with its waveform summary.
# Only what changed is made again: the instruments when the render script or the soundfont
# changed, a preview when its preset or the instruments changed. Prints how long it took.
#
#   make-content.sh <content folder> <orvelle_factory_content>
#
# Run by the build (the orvelle_content target) and so by the test and run commands. Without
# fluidsynth or the soundfont (scripts/setup.sh installs both) the instruments are left out with
# a warning and the presets that play them get no preview.
set -euo pipefail

content="$1"
tool="$2"
here="$(cd "$(dirname "$0")" && pwd)"
soundfont="${ORVELLE_SOUNDFONT:-/usr/share/sounds/sf3/MuseScore_General_Full.sf3}"
started=$(date +%s)
mkdir -p "$content"

have_renderer=1
for need in fluidsynth /usr/bin/python3; do
    command -v "$need" >/dev/null 2>&1 || have_renderer=0
done
[ -f "$soundfont" ] || have_renderer=0
if [ "$have_renderer" = 1 ] && ! /usr/bin/python3 -c "import numpy, mido" 2>/dev/null; then
    have_renderer=0
fi

# The instruments' stamp: the render script and the soundfont it reads.
instruments_stamp=""
if [ "$have_renderer" = 1 ]; then
    instruments_stamp="$( (cat "$here/render-instruments.py"; stat -c '%s %Y' "$soundfont") | md5sum | cut -c1-32)"
fi

if [ "$have_renderer" = 0 ]; then
    echo "content: fluidsynth, python3-numpy, python3-mido or $soundfont missing: no factory instruments (run scripts/setup.sh)" >&2
elif [ "$(cat "$content/.instruments-stamp" 2>/dev/null || true)" != "$instruments_stamp" ] \
        || [ ! -f "$content/Instruments/factory.xml" ]; then
    instruments_started=$(date +%s)
    /usr/bin/python3 -W ignore::DeprecationWarning "$here/render-instruments.py" "$content" --soundfont "$soundfont" \
        --jobs "${ORVELLE_CONTENT_JOBS:-3}"
    echo "$instruments_stamp" > "$content/.instruments-stamp"
    echo "content: instruments rendered in $(( $(date +%s) - instruments_started )) s"
fi

previews_started=$(date +%s)
# The renderer needs no display, but JUCE's desktop (which the log's system report asks for)
# connects to ":0.0" when DISPLAY is unset: a display that comes and goes there would end the run.
# An unset DISPLAY is therefore given a name no server answers to.
if ! DISPLAY="${DISPLAY:-:orvelle-headless}" "$tool" --previews "$content"; then
    if [ "$have_renderer" = 1 ]; then
        echo "content: rendering the previews failed" >&2
        exit 1
    fi
    echo "content: the presets that play the missing instruments have no preview" >&2
fi
echo "content: previews done in $(( $(date +%s) - previews_started )) s"
echo "content: the content step took $(( $(date +%s) - started )) s ($content, $(du -sh "$content" | cut -f1))"
