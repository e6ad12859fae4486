#pragma once

#include "chords/Chord.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace brc
{
class ChordStyleLoader;
}

namespace brc::factory
{
/** How the notes of one chord are spread over its bar. */
enum class Rhythm
{
    held,       ///< every note of the chord held for the whole bar
    stabs,      ///< off-beat pop piano: hits on 1, the and of 2, and 4
    pulse,      ///< eighth notes, the bass on the beats
    brokenUp,   ///< the voices one after another, upwards, then held
    gospel,     ///< a push before the bar and a run of hits
    halfBars    ///< two hits, on 1 and 3
};

/** One factory chord palette: seven chord symbols (the palette's white keys) in a key, with a
    style of voicing and a rhythm. The symbols are read by the theory library; the voicing (a
    bass below and three or four upper voices) is chosen for smooth voice leading. */
struct PaletteRecipe
{
    juce::String name;
    juce::String style;      ///< "Pop", "Jazz", "Neo-Soul", "Gospel", "Cinematic", "Lo-Fi", "EDM"
    int keyPitchClass = 0;   ///< 0 C .. 11 B
    bool minor = false;
    float tempo = 120.0f;
    juce::StringArray chords; ///< seven symbols such as "Cmaj7", "F#m7b5", "G/B"
    Rhythm rhythm = Rhythm::held;
};

/** One voiced chord: its display name and its notes (bass first, then upwards). */
struct VoicedChord
{
    juce::String name;
    std::vector<int> notes;
};

/** The factory palettes, in the order the packs list them. */
const std::vector<PaletteRecipe>& paletteRecipes();

/** The recipe of that name, or null. */
const PaletteRecipe* findPaletteRecipe (const juce::String& name);

/** The pitch classes of a chord symbol as the theory library reads it, the bass (the note after
    "/", else the root) first; empty when the symbol is not understood. Any thread. */
std::vector<int> chordPitchClasses (const juce::String& symbol);

/** Voices the chords one after another: the bass in the octave from E2 (40) up, the upper voices
    between G3 (55) and B5 (83), each chord's upper voices as close as the chord allows to the
    previous chord's (the sum of the voices' movements is the smallest), the first chord around
    the middle of that range. Unknown symbols give empty chords. Any thread. */
std::vector<VoicedChord> voiceChords (const juce::StringArray& symbols);

/** The notes of a voiced chord spread over one bar (four beats) by the rhythm. Chords whose
    notes start after 0 become grooves of the playlist transformer. */
juce::Array<ChordNote> notesWithRhythm (const VoicedChord& chord, Rhythm rhythm);

/** The recipe's palette as its file and a preset store it ("CHORD_PALETTE_LIST": name, key,
    mode and the seven voiced chords with their voicings). Message thread; allocates. */
juce::ValueTree buildPaletteTree (ChordStyleLoader& styles, const PaletteRecipe& recipe);

/** The folder of the palette below "Chords": the title of the pack its style belongs to. */
juce::String paletteFolder (const PaletteRecipe& recipe);

/** The palette's file below the "Chords" folder: "<folder>/<safe name>.palette". */
juce::String paletteRelativePath (const PaletteRecipe& recipe);
} // namespace brc::factory
