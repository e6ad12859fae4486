#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
/** "Major", "Minor", "Ionian" ... "Harmonic Minor" for modes 1..11; empty outside. Any thread. */
juce::String scaleModeName (int mode);

/** The mode number 1..11 of the exact (case-sensitive) name; 1 ("Major") for any other text. */
int scaleModeFromName (const juce::String& name);

/** The sharp name ("C", "C#" ... "B") of note mod 12; notes below 0 fold upwards too. */
juce::String pitchClassName (int note);
} // namespace brc
