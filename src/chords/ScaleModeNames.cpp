/*
 * Converts between mode numbers and names through one table, with mode m at index m - 1, and names
 * pitch classes.
 */
#include "chords/ScaleModeNames.h"

#include "core/Identifiers.h"

namespace brc
{
namespace
{
const char* const modeNames[] = { "Major",      "Minor",   "Ionian",  "Dorian",        "Phrygian",      "Lydian",
                                  "Mixolydian", "Aeolian", "Locrian", "Melodic Minor", "Harmonic Minor" };
} // namespace

juce::String scaleModeName (int mode)
{
    return (mode >= 1 && mode <= 11) ? juce::String (modeNames[mode - 1]) : juce::String();
}

int scaleModeFromName (const juce::String& name)
{
    for (int mode = 1; mode <= 11; ++mode)
        if (name == modeNames[mode - 1])
            return mode;

    return 1;
}

juce::String pitchClassName (int note)
{
    // Adding 12 before the second modulo keeps the index in 0..11: note -1 gives 11.
    return SharpNoteNames[((note % 12) + 12) % 12];
}
} // namespace brc
