#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
/** The octave number the editor's keyboards give a MIDI note: middle C (note 60) is in octave
    3, so note 24 is C0, 48 C2 and 72 C4 (floor division, so notes below 12 get -2 and -1).
    Every keyboard of the editor names its keys with this numbering: the chromatic keys, the
    keyboard legend's range, the chord editor's keys beside the roll and the root-note field.
    Any thread. */
inline int keyboardOctaveOfNote (int note) noexcept
{
    return (note >= 0 ? note / 12 : (note - 11) / 12) - 2;
}

/** The name a keyboard gives a MIDI note: its sharp name and, when asked, its octave in the
    keyboards' numbering ("C3" for 60, "F#4" for 78). Any thread; allocates. */
inline juce::String keyboardNoteName (int note, bool withOctave = true)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const juce::String name (names[((note % 12) + 12) % 12]);
    return withOctave ? name + juce::String (keyboardOctaveOfNote (note)) : name;
}
} // namespace brc
