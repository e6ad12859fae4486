#include "chords/ChordStyleLoader.h"

namespace brc
{
juce::Array<Chord> ChordStyleLoader::applyStyle (const juce::Array<Chord>& progression, const juce::String&, int) const
{
    return progression;
}
} // namespace brc
