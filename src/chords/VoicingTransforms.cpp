/*
 * Two groups of functions work on notes here. Inversions sort the notes, shift them by octaves in
 * applyInversionSteps and carry a source index along, so that chordFromVoicedNotes can give each
 * moved note its old rhythm. Note patterns replace pitches with row numbers in extractNotePattern,
 * and applyNotePattern turns the rows back into other pitches. No state is kept between calls.
 */
#include "chords/VoicingTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace brc
{
std::vector<int> sortAndRemoveDuplicates (const std::vector<int>& values)
{
    auto result = values;
    std::sort (result.begin(), result.end());
    result.erase (std::unique (result.begin(), result.end()), result.end());
    return result;
}

std::vector<int> extendChordByOctaves (const std::vector<int>& notes, int count)
{
    auto result = notes;

    // Without notes no round could add anything, and the loop below would never reach a positive
    // count.
    if (notes.empty())
        return result;

    // Each round raises the original notes, not the ones already added. {60, 72} with count 4
    // skips 72, adds 84, then skips 84 and adds 96. The result is not sorted again: {48, 67} with
    // 4 gives {48, 67, 60, 79}. A count below the number of notes removes nothing.
    for (int octave = 1; static_cast<int> (result.size()) < count; ++octave)
    {
        for (const int note : notes)
        {
            if (static_cast<int> (result.size()) >= count)
                break;

            const int raised = note + 12 * octave;

            if (std::find (result.begin(), result.end(), raised) == result.end())
                result.push_back (raised);
        }
    }

    return result;
}

namespace
{
// Step j of an inversion on n notes (m = n - 1) moves position m - 1 - (j mod m); the first
// upward step also raises position m. The steps are counted, not taken one by one: after
// |amount| steps position m - 1 - k has moved |amount| / m times, once more when
// k < |amount| mod m. A stored amount may be anything up to the int range, so it is bounded first
// (see maxInversionSteps).
void applyInversionSteps (juce::Array<int>& r, int amount)
{
    const int m = r.size() - 1;

    if (m < 1 || amount == 0)
        return;

    // Widened before std::abs, since the magnitude of the lowest int does not fit an int.
    const auto steps = juce::jmin<juce::int64> (std::abs ((juce::int64) amount), maxInversionSteps (r.size()));
    const int direction = amount > 0 ? 12 : -12;
    // For {67, 64, 60} and amount 3, m is 2, so rounds and rest are both 1: position 1 rises 24,
    // position 0 rises 12 and the last position 12, giving {79, 88, 72}.
    const auto rounds = steps / m;
    const auto rest = steps % m;

    // A note read from a file may itself lie anywhere in the int range: the sums saturate.
    auto move = [&r] (int position, juce::int64 by)
    {
        const auto moved = (juce::int64) r[position] + by;
        r.set (position, (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), moved));
    };

    for (int k = 0; k < m; ++k)
        move (m - 1 - k, direction * (rounds + (k < rest ? 1 : 0)));

    if (amount > 0)
        move (m, 12);
}
} // namespace

juce::int64 maxInversionSteps (int noteCount)
{
    // Three notes give 24 steps, which is 12 rounds with no rest. jmax keeps the limit positive
    // for an empty or single-note chord.
    return 12 * (juce::int64) juce::jmax (1, noteCount - 1);
}

juce::Array<int> applyInversion (const juce::Array<int>& notes, int amount, juce::Array<int>* sourceIndexOut)
{
    auto r = notes;
    const int n = notes.size();

    if (sourceIndexOut != nullptr)
    {
        sourceIndexOut->clearQuick();

        for (int i = 0; i < n; ++i)
            sourceIndexOut->add (i);
    }

    // Amount 0 returns the notes in their input order, not sorted, which is why the identity
    // mapping is written first.
    if (n == 0 || amount == 0)
        return r;

    std::vector<int> order (static_cast<size_t> (n));
    std::iota (order.begin(), order.end(), 0);
    // Sorts indices instead of pitches, so each note's origin is known; equal pitches keep their
    // input order. {60, 64, 67} gives the order {2, 1, 0}.
    std::stable_sort (order.begin(), order.end(), [&notes] (int a, int b) { return notes[a] > notes[b]; });

    for (int i = 0; i < n; ++i)
    {
        r.set (i, notes[order[static_cast<size_t> (i)]]);

        if (sourceIndexOut != nullptr)
            sourceIndexOut->set (i, order[static_cast<size_t> (i)]);
    }

    // Changes pitches but not positions, so sourceIndexOut still matches the result.
    applyInversionSteps (r, amount);
    return r;
}

juce::Array<int> applyStrumVoicing (const juce::Array<int>& notes, int amount)
{
    auto r = notes;
    applyInversionSteps (r, amount);
    return r;
}

Chord chordFromVoicedNotes (const ChordNoteData& source, const juce::Array<int>& voiced,
                            const juce::Array<int>& sourceIndex, std::optional<int> root)
{
    const auto& from = source.chord;
    Chord chord;
    chord.notes = voiced;

    for (int p = 0; p < voiced.size(); ++p)
    {
        // sourceIndex needs an entry for each voiced note: juce::Array returns 0 past its end,
        // which would pick the first note's rhythm.
        const int s = sourceIndex[p];

        if (s < 0)
            continue;

        if (s < from.noteStarts.size())
            chord.noteStarts.add (from.noteStarts[s]);
        if (s < from.velocities.size())
            chord.velocities.add (from.velocities[s]);
        if (s < from.noteLengths.size())
            chord.noteLengths.add (from.noteLengths[s]);
    }

    chord.name = from.name;
    chord.startBeat = from.startBeat;
    chord.endBeat = from.endBeat;
    chord.root = root;
    return chord;
}

ChordNoteData applyInversionVoicing (const ChordNoteData& notes, int amount)
{
    if (amount == 0 || notes.chord.notes.isEmpty())
        return notes;

    juce::Array<int> sourceIndex;
    const auto voiced = applyInversion (notes.chord.notes, amount, &sourceIndex);

    if (voiced.isEmpty())
        return notes;

    // The record's root goes into the chord as well, replacing the root the chord had.
    return { chordFromVoicedNotes (notes, voiced, sourceIndex, notes.root), notes.root };
}

int randomInversionSteps (juce::Random& random)
{
    // The range's end is exclusive, so this draws -3 to 3. A zero is turned into 1 or -1, which
    // makes those two likelier than the others.
    const int steps = random.nextInt (juce::Range<int> (-3, 4));
    return steps != 0 ? steps : (random.nextBool() ? 1 : -1);
}

ChordNoteData applyRandomVoicing (const ChordNoteData& notes, int seed)
{
    if (notes.chord.notes.isEmpty())
        return notes;

    juce::Random random (static_cast<juce::int64> (seed));
    return applyInversionVoicing (notes, randomInversionSteps (random));
}

NotePattern extractNotePattern (const std::vector<ChordNoteEvent>& events)
{
    NotePattern pattern;

    if (events.empty())
        return pattern;

    std::vector<int> pitches;
    pitches.reserve (events.size());

    for (const auto& event : events)
        pitches.push_back (event.midi);

    const auto rows = sortAndRemoveDuplicates (pitches);
    pattern.rowCount = static_cast<int> (rows.size());

    for (const auto& event : events)
    {
        // Each pitch is present in rows, so lower_bound finds its exact index. Pitches 64, 60, 64
        // become rows 1, 0, 1.
        const auto row = std::lower_bound (rows.begin(), rows.end(), event.midi) - rows.begin();
        pattern.events.push_back ({ event.startBeats, event.velocity, event.lengthBeats, static_cast<int> (row) });
    }

    return pattern;
}

std::vector<ChordNoteEvent> applyNotePattern (const NotePattern& pattern, const std::vector<int>& pitches,
                                              bool extendPitches)
{
    std::vector<ChordNoteEvent> result;

    if (pattern.rowCount < 1 || pattern.events.empty() || pitches.empty())
        return result;

    auto targets = sortAndRemoveDuplicates (pitches);
    const int rowCount = pattern.rowCount;
    const int targetCount = static_cast<int> (targets.size());
    // NotePattern is a plain struct that a caller can fill freely, so a row outside 0 to rowCount
    // - 1 is pulled to the nearest end before it is used as an index.
    const auto clampRow = [rowCount] (int row) { return juce::jlimit (0, rowCount - 1, row); };

    // Here each event keeps its place in the pattern's order and none is dropped, as the extended
    // targets hold a pitch for each row.
    if (extendPitches && rowCount >= targetCount)
    {
        targets = extendChordByOctaves (targets, rowCount);

        for (const auto& event : pattern.events)
            result.push_back ({ targets[static_cast<size_t> (clampRow (event.row))], event.velocity,
                                event.startBeat, event.lengthBeats });

        return result;
    }

    // The buckets point into pattern.events, which stays unchanged while they are in use.
    std::vector<std::vector<const NotePatternEvent*>> buckets (static_cast<size_t> (rowCount));

    for (const auto& event : pattern.events)
        buckets[static_cast<size_t> (clampRow (event.row))].push_back (&event);

    for (int i = 0; i < targetCount; ++i)
    {
        // Spreads the targets evenly over the rows. With 3 rows and 2 targets, rows 0 and 2 are
        // used and row 1 is dropped; with 2 rows and 3 targets, the rows are 0, 1, 1, so row 1
        // sounds twice. A single target takes row 0, as the formula would divide by zero. The
        // output is grouped by target pitch, not by onset.
        const int row = targetCount == 1
                            ? 0
                            : static_cast<int> (std::lround (static_cast<double> (rowCount - 1) * i / (targetCount - 1)));

        for (const auto* event : buckets[static_cast<size_t> (clampRow (row))])
            result.push_back ({ targets[static_cast<size_t> (i)], event->velocity, event->startBeat, event->lengthBeats });
    }

    return result;
}
} // namespace brc
