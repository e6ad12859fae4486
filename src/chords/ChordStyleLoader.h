#pragma once

#include "chords/Chord.h"

#include <juce_core/juce_core.h>

namespace brc
{
/**
    The chord-style library that chord items re-voice their chords with ("applied_transformation
    _type" 1). It holds no styles yet: applying a style leaves a progression as it is, so a chord
    with a style applied plays its own notes.

    Message thread.
*/
class ChordStyleLoader
{
public:
    ChordStyleLoader() = default;

    /** One chord per input chord, in the same order. With no style of that name (and so far
        there are none) the progression itself. Allocates. */
    juce::Array<Chord> applyStyle (const juce::Array<Chord>& progression, const juce::String& styleName,
                                   int variationIndex) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordStyleLoader)
};
} // namespace brc
