/*
 * Picks a display name for a chord by falling back from the stored name to the notes, and compares
 * chords field by field.
 */
#include "chords/Chord.h"

#include "chords/ChordNoteLists.h"
#include "chords/ScaleModeNames.h"

namespace brc
{
juce::String Chord::getDisplayName() const
{
    if (name.isNotEmpty())
        return name;

    if (! hasNotes())
        return "?";

    if (const auto symbol = detectChordSymbol (notes); symbol.isNotEmpty())
        return symbol;

    const auto shape = chordShapeFromNotes (*this, root);
    return shape.rootNote >= 0 ? pitchClassName (shape.rootNote) : juce::String ("?");
}

bool Chord::operator== (const Chord& other) const
{
    // Arrays compare element by element in order, so the same pitches listed in another order make
    // a different chord.
    return notes == other.notes && name == other.name && startBeat == other.startBeat
           && endBeat == other.endBeat && noteStarts == other.noteStarts && velocities == other.velocities
           && noteLengths == other.noteLengths && root == other.root && voicings == other.voicings;
}
} // namespace brc
