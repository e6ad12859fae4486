#pragma once

#include "chords/Chord.h"

#include <juce_core/juce_core.h>

namespace brc
{
class ChordPalette;
class Engine;

/** What "Add Chords" did. */
struct AddDetectedChordsResult
{
    bool written = false;       ///< the palette file was written (only then "Chords added!")
    juce::String relativePath;  ///< "My Chords/<file>.palette" from the Chords folder
    juce::String error;         ///< why nothing was written, for the page
};

/** The palette name for a detected file: its file name (after the last "/" or "\") up to the
    last "."; "Detected Chords" when that is empty. Any thread. */
juce::String detectedPaletteName (const juce::String& filePath);

/**
    "Add Chords" of the detection page: the current palette takes the chords (plain one-bar
    block chords when timingOff), the voicings chosen on the preview palette's items (style,
    inversion, random voicing by index), the session key and the file's name, and is written
    into "My Chords". A playlist transformer keeps the grooves it played: its palette file is
    kept (an unsaved palette is written first), and after the write it plays the new file.

    Files are never replaced: a name already taken gets the first free "-2", "-3" ... file, so
    adding twice from one file gives two palettes. A name whose safe stem is empty is refused
    before anything changes. The playlist's "tc_selected_palette_relative_path" only ever
    receives a path relative to the Chords folder. Each step is logged. The detected-chords
    cache is emptied whether or not the write succeeded. Message thread; writes files.
*/
AddDetectedChordsResult addDetectedChordsToPalette (Engine& engine, const juce::Array<Chord>& chords,
                                                    const juce::String& filePath, ChordPalette* previewPalette,
                                                    bool timingOff);
} // namespace brc
