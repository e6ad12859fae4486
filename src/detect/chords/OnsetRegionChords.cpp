/*
 * Finds chords in a beat-based note list in two ways. The first averages close note starts into
 * onsets, treats the span between neighbouring onsets as a region, and lets regular sample points
 * vote for the pitch set sounding there. The second collects whole bars, so broken chords are
 * found too, and rejects bars that move like a melody. Both reduce octave doublings to the lowest
 * note of each pitch class and end by joining neighbouring records with the same pitch list. Notes
 * must be in start order before regions or bars are walked.
 */
#include "detect/chords/OnsetRegionChords.h"

#include "detect/DetectedChord.h"
#include "detect/chords/NoteCleanup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

namespace brc
{
namespace
{
constexpr double onsetTolerance = 0.15;
constexpr double shortestRegion = 0.25;
// An eighth of a beat is an exact binary fraction, so multiplying it by a point number adds no
// rounding of its own.
constexpr double sampleStep = 0.125;
constexpr int lowestPitch = 48;
constexpr int highestPitch = 84;
constexpr int smallestChord = 3;
constexpr double confidenceThreshold = 0.25;
constexpr double startSlack = 0.1;
constexpr int defaultVelocity = 80;
constexpr double mergeGap = 0.1;

/** juce::String compares character by character, as the tally's order needs. */
struct TextOrder
{
    bool operator() (const juce::String& a, const juce::String& b) const { return a.compare (b) < 0; }
};
} // namespace

std::vector<double> OnsetRegionChords::detectOnsets (const DetectionNotes& notes, double tolerance)
{
    std::vector<double> starts;
    starts.reserve (notes.size());
    for (const auto& n : notes)
        starts.push_back (n.startBeat);
    std::sort (starts.begin(), starts.end());

    std::vector<double> onsets;
    if (starts.empty())
        return onsets;

    double first = starts.front(), sum = 0.0;
    int size = 0;
    for (auto s : starts)
    {
        if (size > 0 && s - first > tolerance)
        {
            onsets.push_back (sum / size);
            first = s;
            sum = 0.0;
            size = 0;
        }
        sum += s;
        ++size;
    }
    // The last group has no later start to close it, so it is closed here.
    onsets.push_back (sum / size);
    return onsets;
}

juce::Array<int> OnsetRegionChords::lowestPitchPerPitchClass (const juce::Array<int>& pitches)
{
    auto sorted = pitches;
    // Ascending order makes the first pitch seen of each class its lowest and leaves the output
    // sorted: 72, 60, 64, 67 gives 60, 64, 67.
    sorted.sort();
    juce::Array<int> out;
    bool seen[12] {};
    for (auto p : sorted)
    {
        const int pc = ((p % 12) + 12) % 12;
        if (! seen[pc])
        {
            seen[pc] = true;
            out.add (p);
        }
    }
    return out;
}

void OnsetRegionChords::mergeDuplicateMidiChords (juce::Array<ChordInfo>& chords, double maxGap)
{
    if (chords.size() < 2)
        return;
    std::stable_sort (chords.begin(), chords.end(),
                      [] (const ChordInfo& a, const ChordInfo& b) { return a.startBeat < b.startBeat; });

    juce::Array<ChordInfo> result;
    for (int i = 0; i < chords.size();)
    {
        auto current = chords.getReference (i);
        int j = i + 1;
        // Compares the pitch text exactly and measures the gap from the end reached so far, so a
        // chain of repeats becomes one record. Chords at 0 to 4 and 4.05 to 8 with equal lists
        // give 0 to 8. The merged record keeps the note times and velocities of the first.
        while (j < chords.size() && chords.getReference (j).pitchList == current.pitchList
               && chords.getReference (j).startBeat - current.endBeat <= maxGap)
        {
            current.endBeat = chords.getReference (j).endBeat;
            ++j;
        }
        result.add (std::move (current));
        i = j;
    }
    chords = std::move (result);
}

namespace
{
/** The first k with e + k * sampleStep >= x: the sample points are computed so, and the old
    loop stepped through them one by one. Points that double precision cannot tell apart (a
    region at 10^16 beats) are counted from the estimate. */
std::int64_t firstPointAtOrAfter (double e, double x)
{
    if (! (x > e))
        return 0; // also for NaN
    // For e = 1.0 and x = 1.3 the quotient is 2.4, so k = 3 and the point lies at 1.375.
    const double estimate = std::ceil ((x - e) / sampleStep);
    // Caps the count before the cast, since converting a double beyond the 64-bit range is
    // undefined. The negated test also catches infinity and NaN.
    if (! (estimate < 1.0e15))
        return (std::int64_t) 1.0e15;
    auto k = (std::int64_t) estimate;
    // Rounding in the division can leave the estimate slightly off. Both loops test the very
    // expression used for the sample times, so the result agrees with the sweep; the limit of four
    // steps bounds them where neighbouring points round to the same double.
    for (int i = 0; i < 4 && k > 0 && e + (double) (k - 1) * sampleStep >= x; ++i)
        --k;
    for (int i = 0; i < 4 && ! (e + (double) k * sampleStep >= x); ++i)
        ++k;
    return k;
}

/** The voters sounding at a sample point: one count per note number lowestPitch..highestPitch. */
using Sounding = std::array<int, highestPitch - lowestPitch + 1>;

/** lowestPitchPerPitchClass of the sounding notes, from their counts. */
juce::Array<int> reducedSet (const Sounding& sounding)
{
    juce::Array<int> out;
    bool seen[12] {};
    // Walking upward finds the lowest note of each class first. All pitches here are positive, so
    // the plain modulo is a valid index.
    for (int p = lowestPitch; p <= highestPitch; ++p)
        if (sounding[(size_t) (p - lowestPitch)] > 0 && ! seen[p % 12])
        {
            seen[p % 12] = true;
            out.add (p);
        }
    return out;
}

// Limits only the log. Regions beyond it are still analysed and are counted in one closing line.
constexpr int maxRegionsLogged = 1000;
} // namespace

juce::Array<ChordInfo> OnsetRegionChords::extractChordsHybrid (DetectionNotes& notes, double bpm, const std::function<bool()>& shouldExit)
{
    juce::Logger::writeToLog ("=== extractChordsHybrid (MIDI) START ===");
    // The tempo is only logged; all times below are in beats.
    juce::Logger::writeToLog ("BPM: " + juce::String (bpm));

    // Reorders the caller's list. The search for note times further down and the use of the last
    // note both depend on this order.
    sortByStartBeat (notes);
    if (notes.empty())
    {
        juce::Logger::writeToLog ("No notes in MIDI list");
        return {};
    }
    juce::Logger::writeToLog ("Total notes: " + juce::String (static_cast<int> (notes.size())));

    // Onsets come from all notes, so a bass note below the sampled pitch range can still open a
    // region.
    const auto onsets = detectOnsets (notes, onsetTolerance);
    juce::Logger::writeToLog ("Detected onsets: " + juce::String (static_cast<int> (onsets.size())));

    // The notes in the sampled range sound at t when start <= t < end, so the sounding set only
    // changes where one of them starts or ends. One sweep over those edges gives every sample
    // point's vote; a run of points between two edges votes at once. The work grows with the
    // notes, never with the length of a region (a chord held for 268 million beats has 2^31
    // sample points).
    struct Edge
    {
        double time;
        int pitch, delta;
    };
    std::vector<Edge> edges;
    for (const auto& n : notes)
    {
        const double end = n.endBeat();
        // Notes without positive length never sound at a sample point and would only add edges
        // that cancel out.
        if (n.noteNumber >= lowestPitch && n.noteNumber <= highestPitch && n.startBeat < end)
        {
            edges.push_back ({ n.startBeat, n.noteNumber - lowestPitch, 1 });
            edges.push_back ({ end, n.noteNumber - lowestPitch, -1 });
        }
    }
    // Edges at equal times may come in any order, because soundUpTo applies all of them before the
    // counts are read. A note ending at 2 is therefore silent at 2, while one starting at 2
    // sounds.
    std::sort (edges.begin(), edges.end(), [] (const Edge& a, const Edge& b) { return a.time < b.time; });

    Sounding sounding {};
    size_t nextEdge = 0;
    // The edge position only moves forward, so calls must come with times that do not decrease.
    // Ascending onsets and sample points that stay below the region's end ensure this, and edges
    // in a skipped region are caught up by the next call.
    auto soundUpTo = [&] (double t)
    {
        for (; nextEdge < edges.size() && edges[nextEdge].time <= t; ++nextEdge)
            sounding[(size_t) edges[nextEdge].pitch] += edges[nextEdge].delta;
    };

    juce::Array<ChordInfo> chords;
    const double lastEnd = notes.back().endBeat();
    int logged = 0, unlisted = 0;

    for (size_t i = 0; i < onsets.size(); ++i)
    {
        // Polled once per 256 regions to keep the check cheap. A stop returns an empty list, not
        // the chords found so far.
        if ((i & 255) == 0 && shouldExit != nullptr && shouldExit())
            return {};

        const double e = onsets[i];
        // The last onset has no successor, so its region runs to the end of the note that starts
        // last.
        const double f = i + 1 < onsets.size() ? onsets[i + 1] : lastEnd;
        if (f - e < shortestRegion)
            continue;

        const bool listed = logged < maxRegionsLogged;
        if (listed)
        {
            ++logged;
            juce::Logger::writeToLog ("Region " + juce::String (static_cast<int> (i)) + ": [" + juce::String (e, 2) + " - "
                                      + juce::String (f, 2) + "]");
        }
        else
        {
            ++unlisted;
        }

        std::map<juce::String, std::int64_t, TextOrder> tally;
        std::int64_t qualifying = 0;
        // Points lie at e + k * sampleStep for k below this count, so the region's end is
        // excluded: a region from 0 to 2 has 16 points.
        const auto points = firstPointAtOrAfter (e, f);

        for (std::int64_t k = 0; k < points;)
        {
            soundUpTo (e + (double) k * sampleStep);
            // The sounding set stays the same up to the next edge, so all points before it share
            // one vote. If three pitch classes sound from 0 to 1.5 in a region from 0 to 2, the
            // first pass casts 12 votes at once.
            auto next = nextEdge < edges.size() ? juce::jmin (points, firstPointAtOrAfter (e, edges[nextEdge].time)) : points;
            // Ensures progress even where large beat values make the edge's point number come out
            // no higher than k.
            next = juce::jmax (next, k + 1);

            const auto reduced = reducedSet (sounding);
            // Points with fewer than three pitch classes count neither for a set nor in the total,
            // so silence and thin passages do not lower the confidence.
            if (reduced.size() >= smallestChord)
            {
                tally[pitchSetKey (reduced)] += next - k;
                qualifying += next - k;
            }
            k = next;
        }
        if (qualifying == 0)
            continue;

        auto winner = tally.begin();
        // The strict comparison keeps the earlier key on a tie, so the map's text order decides
        // and the result is repeatable.
        for (auto it = tally.begin(); it != tally.end(); ++it)
            if (it->second > winner->second)
                winner = it;
        const double confidence = static_cast<double> (winner->second) / static_cast<double> (qualifying);
        if (listed)
            juce::Logger::writeToLog ("  Best chord: " + winner->first + " (confidence: " + juce::String (confidence * 100.0, 1) + "%)");
        // The winner's share is at least one divided by the number of sets, so falling below a
        // quarter takes five or more different sets in one region.
        if (confidence < confidenceThreshold)
        {
            if (listed)
                juce::Logger::writeToLog ("  Skipped - low confidence");
            continue;
        }

        ChordInfo info;
        info.pitchList = winner->first;
        info.startBeat = e;
        info.endBeat = f;
        juce::StringArray numbers;
        // Comma and space each act as a separator, so the pair leaves an empty token between
        // numbers, which the next line removes.
        numbers.addTokens (winner->first, ", ", {});
        numbers.removeEmptyStrings();
        for (const auto& text : numbers)
        {
            const int p = text.getIntValue();
            const DetectionNote* found = nullptr;
            // An onset is a mean of several starts, so a note may begin slightly before it; the
            // search starts 0.1 beat earlier for that reason.
            auto it = std::lower_bound (notes.begin(), notes.end(), e - startSlack,
                                        [] (const DetectionNote& n, double beat) { return n.startBeat < beat; });
            for (; it != notes.end() && it->startBeat < f; ++it)
            {
                if (it->noteNumber == p)
                {
                    found = &*it;
                    break;
                }
            }
            // A pitch held over from an earlier region usually has no start in this range. It then
            // gets the region's bounds and the default velocity, which keeps the three arrays as
            // long as the pitch list.
            info.noteStarts.add (found != nullptr ? found->startBeat : e);
            info.noteEnds.add (found != nullptr ? found->endBeat() : f);
            info.velocities.add (found != nullptr ? found->velocity : defaultVelocity);
        }
        if (! numbers.isEmpty())
            info.rootPitch = numbers[0].getIntValue();
        chords.add (std::move (info));
    }

    if (unlisted > 0)
        juce::Logger::writeToLog ("... and " + juce::String (unlisted) + " more regions, not listed");
    juce::Logger::writeToLog ("Extracted " + juce::String (chords.size()) + " chords before merging");
    mergeDuplicateMidiChords (chords, mergeGap);
    juce::Logger::writeToLog ("Final chord count: " + juce::String (chords.size()));
    juce::Logger::writeToLog ("=== extractChordsHybrid (MIDI) END ===");
    return chords;
}

juce::Array<ChordInfo> OnsetRegionChords::extractChordsByBars (const DetectionNotes& notes, double beatsPerBar)
{
    juce::Array<ChordInfo> chords;
    // Also guards the divisions below against a bar length of zero.
    if (notes.empty() || beatsPerBar <= 0.0)
        return chords;

    auto sorted = notes;
    sortByStartBeat (sorted);

    for (size_t first = 0; first < sorted.size();)
    {
        // Rounding down keeps bars equal in width below beat zero as well. A note belongs to the
        // bar it starts in, however long it rings.
        const double bar = std::floor (sorted[first].startBeat / beatsPerBar);
        size_t end = first;
        juce::Array<int> pitches;
        double latestEnd = sorted[first].endBeat();
        while (end < sorted.size() && std::floor (sorted[end].startBeat / beatsPerBar) == bar)
        {
            pitches.add (sorted[end].noteNumber);
            latestEnd = std::max (latestEnd, sorted[end].endBeat());
            ++end;
        }

        // An arpeggio leaps from chord tone to chord tone; a melody moves mostly by steps.
        int moves = 0, steps = 0;
        for (size_t i = first + 1; i < end; ++i)
        {
            const int move = std::abs (sorted[i].noteNumber - sorted[i - 1].noteNumber);
            // Repeated notes are not moves. The run 60, 62, 64, 65, 67 has 4 moves and 4 steps,
            // and 12 is more than 4, so it is rejected below; 48, 52, 55, 60 has 3 moves and no
            // step and passes.
            moves += move != 0 ? 1 : 0;
            steps += (move == 1 || move == 2) ? 1 : 0;
        }

        const auto reduced = lowestPitchPerPitchClass (pitches);
        if (reduced.size() >= smallestChord && steps * 3 <= moves
            && detectChordSymbol (std::vector<int> (reduced.begin(), reduced.end())).isNotEmpty())
        {
            ChordInfo info;
            info.pitchList = pitchSetKey (reduced);
            info.startBeat = sorted[first].startBeat;
            info.endBeat = latestEnd;
            for (auto p : reduced)
            {
                // The search always succeeds, since each reduced pitch was taken from this same
                // bar, so the result is used without a check. Of repeated notes, the earliest one
                // supplies the times and velocity.
                const auto note = std::find_if (sorted.begin() + (std::ptrdiff_t) first, sorted.begin() + (std::ptrdiff_t) end,
                                                [p] (const DetectionNote& n) { return n.noteNumber == p; });
                info.noteStarts.add (note->startBeat);
                info.noteEnds.add (note->endBeat());
                info.velocities.add (note->velocity);
            }
            // Falls back to the lowest pitch when no root is recognised; the size test above
            // ensures that the list is not empty.
            info.rootPitch = detectChordRootPitch (reduced).value_or (reduced[0]);
            juce::Logger::writeToLog ("Bar " + juce::String (static_cast<int> (bar) + 1) + ": " + info.pitchList);
            chords.add (std::move (info));
        }
        first = end;
    }

    // Turns a chord repeated in consecutive bars into one longer record, provided the gap between
    // them is at most 0.1 beat.
    mergeDuplicateMidiChords (chords, mergeGap);
    return chords;
}
} // namespace brc
