#include "chords/Chord.h"

namespace brc
{
juce::String Chord::getDisplayName() const
{
    if (name.isNotEmpty())
        return name;

    return notes.isEmpty() ? juce::String ("?") : juce::String();
}

bool Chord::operator== (const Chord& other) const
{
    return notes == other.notes && name == other.name && startBeat == other.startBeat
           && endBeat == other.endBeat && noteStarts == other.noteStarts && velocities == other.velocities
           && noteLengths == other.noteLengths && root == other.root && voicings == other.voicings;
}
} // namespace brc
