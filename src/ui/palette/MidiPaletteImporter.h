#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
class ChordGroovesList;
class ChordPalette;

/** What one MIDI file gave a palette. */
struct MidiImportResult
{
    int chordsAdded = 0;
    juce::String paletteName;
    juce::String error; ///< empty when none
};

/**
    Fills a chord palette from one MIDI file (one importer per file, discarded after use).

    The file is read and its chords found before the palette is touched: a file that cannot be
    read or holds no chord leaves the palette as it was (name included). Otherwise the palette
    is cleared and gets the file's name ("Untitled Chords" for an empty one), its key and mode
    (from the file name when it names both, else detected from the notes, the file name's hints
    winning), and at most 7 chords with notes, each with the file name's tempo (else 120 bpm)
    and a groove of its note onsets.

    Message thread; reads the file; allocates.
*/
class MidiPaletteImporter
{
public:
    static constexpr int maxChords = 7;

    explicit MidiPaletteImporter (const juce::String& path);

    MidiImportResult importInto (ChordPalette& palette, ChordGroovesList& grooves);

private:
    juce::String path;
    juce::String fileName;
};
} // namespace brc
