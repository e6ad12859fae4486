/*
 * Re-voices a chord by a named style within its palette and gives the result the rhythm of the
 * source chord. applyVoicingStyle builds a progression from the sibling chords, lets the style
 * loader voice it as a whole, and passes the entry at the item's own position to
 * applyPatternToChord. When triads are asked for, each chord first goes through
 * chordTriadFromSymbol, which parses the symbol twice: once to find the triad's name, once to get
 * its notes. Nothing is kept between calls.
 */
#include "chords/StyleVoicing.h"

#include "chords/ChordNoteLists.h"
#include "chords/ChordStyleLoader.h"
#include "chords/ChordTrees.h"
#include "chords/VoicingTransforms.h"
#include "core/Identifiers.h"
#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryInterval.h"
#include "theory/TheoryNote.h"

namespace brc
{
juce::String triadSymbolOf (const juce::String& symbol)
{
    if (symbol.trim().isEmpty())
        return {};

    const auto chord = theory::parseChordSymbol (symbol.toStdString());

    if (chord.set.empty || !chord.tonic.has_value() || chord.tonic->empty())
        return {};

    const auto tonic = juce::String::fromUTF8 (chord.tonic->c_str());

    switch (chord.quality)
    {
        case theory::chordQualityMinor: return tonic + "m";
        case theory::chordQualityAugmented: return tonic + "aug";
        case theory::chordQualityDiminished: return tonic + "dim";
        case theory::chordQualityMajor:
        case theory::chordQualityOther:
        default:
            return tonic;
    }
}

juce::Array<int> chordNotesFromSymbol (const juce::String& symbol)
{
    juce::Array<int> notes;
    const auto chord = theory::parseChordSymbol (symbol.toStdString());

    if (chord.set.empty || !chord.tonic.has_value())
        return notes;

    const auto tonic = theory::parseNote (*chord.tonic);

    if (tonic.isEmpty)
        return notes;

    for (const auto& name : chord.set.intervals)
    {
        const auto interval = theory::parseInterval (name);

        // An interval without a semitone count is skipped, so the result can be shorter than the
        // interval list. "G" has chroma 7 and gives 67, 71, 74.
        if (interval.semitones != theory::noIntervalValue)
            notes.add (60 + tonic.chroma + interval.semitones);
    }

    return notes;
}

Chord chordTriadFromSymbol (const ChordNoteData& notes)
{
    const auto& chord = notes.chord;
    const auto symbol = triadSymbolOf (chord.name);

    if (symbol.isEmpty())
        return chord;

    auto parsed = chordNotesFromSymbol (symbol);

    if (parsed.isEmpty())
        return chord;

    // The shift below is measured from the first note, which therefore has to be the lowest.
    parsed.sort();
    int target = -1;

    if (notes.root.has_value() && *notes.root >= 0)
    {
        target = *notes.root;
    }
    else
    {
        const auto shape = chordShapeFromNotes (chord, chord.root);

        if (shape.rootNote != -1 && !shape.intervals.isEmpty())
            target = shape.rootNote;
    }

    if (target < 0)
        target = parsed.getFirst();

    // Moves the whole triad so that its lowest note meets the target: "Cm7" with root 48 becomes
    // 60, 63, 67 shifted by -12, that is 48, 51, 55.
    const int shift = target - parsed.getFirst();
    Chord triad;

    for (const int n : parsed)
        triad.notes.add (n + shift);

    triad.name = symbol;
    triad.root = target;
    return triad;
}

ChordNoteData applyPatternToChord (const ChordNoteData& source, const Chord& voiced, std::optional<int> root)
{
    // Replaces the root the voiced chord carried, even when the given root is empty, so that chord
    // and record agree.
    auto withRoot = [root] (Chord chord)
    {
        chord.root = root;
        return ChordNoteData { std::move (chord), root };
    };

    const auto pattern = extractNotePattern (chordNoteEvents (source.chord));

    if (pattern.rowCount < 1 || pattern.events.empty() || voiced.notes.isEmpty())
        return withRoot (voiced);

    const std::vector<int> pitches (voiced.notes.begin(), voiced.notes.end());
    const auto events = applyNotePattern (pattern, pitches, false);

    if (events.empty())
        return withRoot (voiced);

    Chord result;

    // Every event adds one entry to each of the four arrays, so the same index describes the same
    // note in all of them.
    for (const auto& e : events)
    {
        result.notes.add (e.midi);
        result.noteStarts.add (e.startBeats);
        result.velocities.add (e.velocity);
        result.noteLengths.add (e.lengthBeats);
    }

    result.name = voiced.name;
    return withRoot (std::move (result));
}

ChordNoteData applyVoicingStyle (const juce::ValueTree& itemState, const ChordNoteData& notes,
                                 const juce::String& styleName, int variationIndex, const ChordStyleLoader& styles,
                                 bool voiceFromTriad)
{
    if (styleName.isEmpty())
        return notes;

    auto reduce = [voiceFromTriad] (const ChordNoteData& chord)
    {
        return voiceFromTriad ? chordTriadFromSymbol (chord) : chord.chord;
    };

    juce::Array<Chord> progression;
    int position = -1;
    const auto parent = itemState.getParent();

    if (parent.isValid())
    {
        for (const auto& child : parent)
        {
            if (!child.hasType (ids::CHORD_ITEM))
                continue;

            // Taken before the add, the size is the index this chord is about to get. Comparing
            // ValueTrees tests for the same node, not equal content, so a twin chord elsewhere in
            // the palette cannot match.
            if (child == itemState)
                position = progression.size();

            // The item's own entry also comes from its stored notes; the notes argument supplies
            // only rhythm and root in this case.
            progression.add (reduce (chordFromNoteList (child.getChildWithName (ids::NOTE_LIST),
                                                        child[ids::chord_name].toString())));
        }
    }

    // Still -1 when the item has no parent or is not a CHORD_ITEM; any siblings gathered are then
    // discarded.
    if (position < 0)
    {
        progression = { reduce (notes) };
        position = 0;
    }

    const auto styled = styles.applyStyle (progression, styleName, variationIndex);

    // A style may return fewer chords than it was given; an item past the end keeps its notes.
    if (position < styled.size())
        return applyPatternToChord (notes, styled.getReference (position), notes.root);

    return notes;
}
} // namespace brc
