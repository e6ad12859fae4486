/*
 * Groups transcribed notes into chords built around the sustained ones. extractChordsFromLongNotes
 * clusters long notes by start, settles the cluster boundaries, and only then assigns short notes
 * and passes them through validateShortNotes. Each cluster that keeps enough notes becomes a
 * ChordInfo in beats, and mergeDuplicateChords joins equal neighbours at the end. Note times are
 * still absolute in that result; makeNoteTimesRelativeToChord converts them as a separate step.
 */
#include "detect/chords/LongNoteChords.h"

#include "detect/chords/ShortNoteValidation.h"

#include <algorithm>
#include <set>

namespace brc
{
namespace
{
constexpr double octaveAmplitudeRatio = 0.25;
constexpr double minShortNoteDuration = 0.08;

void log (const juce::String& line)
{
    juce::Logger::writeToLog (line);
}

juce::String d2 (double v)
{
    return juce::String (v, 2);
}

bool contains (const std::vector<const NoteEvent*>& list, const NoteEvent* n)
{
    // Compares addresses, so the same event is not added twice, while two events of equal pitch
    // stay separate.
    return std::find (list.begin(), list.end(), n) != list.end();
}

int pitchClass (int pitch)
{
    return ((pitch % 12) + 12) % 12;
}

void sortChordsByStart (juce::Array<ChordInfo>& chords)
{
    std::stable_sort (chords.begin(), chords.end(),
                      [] (const ChordInfo& a, const ChordInfo& b) { return a.startBeat < b.startBeat; });
}
} // namespace

void mergeDuplicateChords (juce::Array<ChordInfo>& chords, double maxGap)
{
    log ("mergeDuplicateChords START - Input chords: " + juce::String (chords.size()));
    if (chords.size() < 2)
    {
        log ("Too few chords to merge");
        return;
    }

    sortChordsByStart (chords);
    juce::Array<ChordInfo> result;
    int merges = 0;
    for (int i = 0; i < chords.size();)
    {
        auto current = chords.getReference (i);
        int j = i + 1;
        // The gap is measured from the end extended so far, so joins chain: with maxGap 0.25,
        // equal chords at 0 to 2, 2.2 to 4 and 4.1 to 6 become one from 0 to 6. A different chord
        // in between stops the run.
        while (j < chords.size() && chords.getReference (j).pitchList == current.pitchList
               && chords.getReference (j).startBeat - current.endBeat <= maxGap)
        {
            current.endBeat = chords.getReference (j).endBeat;
            ++merges;
            ++j;
        }
        result.add (std::move (current));
        i = j;
    }
    chords = std::move (result);
    log ("mergeDuplicateChords END - Output: " + juce::String (chords.size()) + ", merged: " + juce::String (merges));
}

void makeNoteTimesRelativeToChord (juce::Array<ChordInfo>& chords)
{
    for (auto& c : chords)
    {
        // Must run once per record, since a second pass would subtract the chord start again. In a
        // chord at beat 4, a note from 2 to 6 becomes 0 to 2.
        for (auto& s : c.noteStarts)
            s = std::max (s, c.startBeat) - c.startBeat;
        for (auto& e : c.noteEnds)
            e -= c.startBeat;
    }
}

// The clusters hold pointers into notes, so notes must stay unchanged during the call; the result
// holds only values. minNotesPerChord must be at least 1, because an empty cluster would otherwise
// pass the size checks and leave no lowest pitch to read.
juce::Array<ChordInfo> extractChordsFromLongNotes (const ChordExtractionParams& params, const std::vector<NoteEvent>& notes,
                                                   double bpm)
{
    log ("=== extractChordsFromLongNotes START ===");
    log ("BPM: " + juce::String (bpm));
    log ("Input notes: " + juce::String (static_cast<int> (notes.size())));
    log ("Parameters:");
    log ("  Long note threshold: " + juce::String (params.longNoteThreshold) + "s");
    log ("  Cluster tolerance: " + juce::String (params.clusterTolerance) + "s");
    log ("  Ghost amplitude threshold: " + juce::String (params.ghostAmplitudeThreshold));
    log ("  Min notes per chord: " + juce::String (params.minNotesPerChord));
    log ("  Spanning note min overlap: " + juce::String (params.spanningNoteMinOverlap) + "s");
    log ("  Octave amplitude ratio threshold: " + juce::String (octaveAmplitudeRatio));

    log ("Step 1: Separating long vs short notes...");
    std::vector<const NoteEvent*> longNotes, shortNotes;
    for (const auto& n : notes)
    {
        if (n.pitch < 36 || n.pitch > 96)
            continue;
        (n.endTime - n.startTime >= params.longNoteThreshold ? longNotes : shortNotes).push_back (&n);
    }
    log ("  Long notes: " + juce::String (static_cast<int> (longNotes.size())));
    log ("  Short notes: " + juce::String (static_cast<int> (shortNotes.size())));
    if (longNotes.empty())
    {
        log ("No long notes found - cannot extract chords");
        return {};
    }

    log ("Step 2: Clustering long notes by start time...");
    std::stable_sort (longNotes.begin(), longNotes.end(),
                      [] (const NoteEvent* a, const NoteEvent* b) { return a->startTime < b->startTime; });

    std::vector<NoteCluster> clusters;
    NoteCluster current;
    // Far before the note times, so that the first note opens a cluster; the empty one closed at
    // that moment is too small to be stored.
    current.start = -999.0;
    auto close = [&] {
        if (static_cast<int> (current.longNotes.size()) >= params.minNotesPerChord)
            clusters.push_back (current);
    };
    for (const auto* n : longNotes)
    {
        // The distance runs from the cluster's first note, not the previous one: with tolerance
        // 0.15, starts 0.00, 0.10 and 0.20 give a cluster of two and a new one at 0.20. If that
        // one stays too small, its notes can still enter a chord in step 3b.
        if (n->startTime - current.start > params.clusterTolerance)
        {
            close();
            current = NoteCluster {};
            current.start = n->startTime;
            current.end = n->endTime;
        }
        current.longNotes.push_back (n);
        current.end = std::max (current.end, n->endTime);
    }
    // The loop closes a cluster only when the next one opens, so the last needs its own call.
    close();
    log ("  Initial clusters: " + juce::String (static_cast<int> (clusters.size())));
    if (clusters.empty())
    {
        log ("No valid chord clusters found");
        return {};
    }

    log ("Step 3: Handling overlapping notes and defining boundaries...");
    for (size_t i = 0; i + 1 < clusters.size(); ++i)
    {
        auto& a = clusters[i];
        auto& b = clusters[i + 1];
        if (a.end <= b.start)
            continue;
        log ("  Chord " + juce::String (static_cast<int> (i)) + " overlaps with chord " + juce::String (static_cast<int> (i + 1))
             + " - truncating at " + juce::String (b.start));
        // Ending each cluster no later than the next one's start keeps the time ranges disjoint,
        // which step 4 relies on.
        a.end = b.start;
        for (const auto* n : a.longNotes)
        {
            // With the 0.1 s minimum, a note ending at 2.3 s joins a cluster starting at 2.0 s,
            // and one ending at 2.05 s does not. The added note does not extend b.end.
            if (n->endTime - b.start >= params.spanningNoteMinOverlap && ! contains (b.longNotes, n))
            {
                b.longNotes.push_back (n);
                log ("    Note pitch " + juce::String (n->pitch) + " spans both chords (overlap: " + d2 (n->endTime - b.start)
                     + "s) - added to next");
            }
        }
    }

    log ("Step 3b: Checking for unclustered long notes within chord boundaries...");
    for (auto& c : clusters)
    {
        for (const auto* n : longNotes)
        {
            // Negative when the two ranges do not meet. This needs the truncated ends from step 3,
            // and it also picks up long notes whose own cluster was too small to be stored.
            const double overlap = std::min (n->endTime, c.end) - std::max (n->startTime, c.start);
            if (overlap >= params.spanningNoteMinOverlap && ! contains (c.longNotes, n))
            {
                c.longNotes.push_back (n);
                log ("  Added unclustered long note pitch " + juce::String (n->pitch) + " to chord [" + d2 (c.start) + "s - "
                     + d2 (c.end) + "s] (overlap: " + d2 (overlap) + "s)");
            }
        }
    }

    log ("Step 4: Assigning short notes to chords...");
    for (const auto* n : shortNotes)
    {
        for (auto& c : clusters)
        {
            // Half-open, so a note starting exactly on a shared boundary goes to the later chord.
            // A short note that starts in a gap between chords belongs to none and is dropped.
            if (c.start <= n->startTime && n->startTime < c.end)
            {
                c.shortNotes.push_back (n);
                break;
            }
        }
    }
    for (size_t i = 0; i < clusters.size(); ++i)
        log ("  Chord " + juce::String (static_cast<int> (i)) + ": " + juce::String (static_cast<int> (clusters[i].shortNotes.size()))
             + " short notes");

    log ("Step 5: Validating short notes (ghost detection)...");
    log ("  Ghost amplitude threshold: " + juce::String (params.ghostAmplitudeThreshold));
    log ("  Min short note duration: " + juce::String (minShortNoteDuration) + "s");
    for (size_t i = 0; i < clusters.size(); ++i)
    {
        log ("  Processing Chord " + juce::String (static_cast<int> (i)) + ":");
        // Step 6 takes short notes from validatedShortNotes alone, so this has to run before it.
        validateShortNotes (clusters[i], params.ghostAmplitudeThreshold, minShortNoteDuration);
    }

    log ("Step 6: Building ChordInfo array...");
    const double beatsPerSecond = bpm / 60.0;
    juce::Array<ChordInfo> result;
    for (size_t i = 0; i < clusters.size(); ++i)
    {
        const auto& c = clusters[i];
        std::vector<const NoteEvent*> candidates = c.longNotes;
        candidates.insert (candidates.end(), c.validatedShortNotes.begin(), c.validatedShortNotes.end());

        std::vector<const NoteEvent*> kept;
        for (const auto* n : candidates)
        {
            const NoteEvent* lower = nullptr;
            // Finds the loudest lower note of the same pitch class, not the nearest. With pitch 48
            // at 0.8, 60 at 0.16 and 72 at 0.15, 72 is measured against 48 (ratio 0.19), not 60
            // (0.94), and is dropped. Searching candidates rather than kept means that notes
            // already filtered out still count.
            for (const auto* m : candidates)
                if (pitchClass (m->pitch) == pitchClass (n->pitch) && m->pitch < n->pitch
                    && (lower == nullptr || m->amplitude > lower->amplitude))
                    lower = m;

            if (lower != nullptr)
            {
                const double ratio = n->amplitude / lower->amplitude;
                if (ratio >= octaveAmplitudeRatio)
                {
                    kept.push_back (n);
                    log ("    Keeping pitch " + juce::String (n->pitch) + " (ratio " + d2 (ratio) + " >= " + juce::String (octaveAmplitudeRatio)
                         + " vs lower " + juce::String (lower->pitch) + ")");
                }
                else
                {
                    log ("    Filtering pitch " + juce::String (n->pitch) + " (ratio " + d2 (ratio) + " < " + juce::String (octaveAmplitudeRatio)
                         + " vs lower " + juce::String (lower->pitch) + ") - likely harmonic");
                }
            }
            else
            {
                kept.push_back (n);
                log ("    Keeping pitch " + juce::String (n->pitch) + " (lowest of pitch class " + juce::String (pitchClass (n->pitch))
                     + ", amp: " + d2 (n->amplitude) + ")");
            }
        }

        if (static_cast<int> (kept.size()) < params.minNotesPerChord)
        {
            log ("  Chord " + juce::String (static_cast<int> (i)) + " skipped - only " + juce::String (static_cast<int> (kept.size()))
                 + " notes after filtering");
            continue;
        }

        // The set orders the pitches and removes repeats, so equal chords give the same text, such
        // as "48, 52, 55", which mergeDuplicateChords compares.
        std::set<int> pitches;
        for (const auto* n : kept)
            pitches.insert (n->pitch);

        ChordInfo info;
        juce::StringArray parts;
        for (auto p : pitches)
        {
            parts.add (juce::String (p));
            // The search cannot fail, since the pitches came from kept. Long notes precede short
            // ones there, so a pitch present as both takes its times and velocity from the long
            // note.
            const auto* first = *std::find_if (kept.begin(), kept.end(), [p] (const NoteEvent* n) { return n->pitch == p; });
            info.noteStarts.add (first->startTime * beatsPerSecond);
            info.noteEnds.add (first->endTime * beatsPerSecond);
            info.velocities.add (static_cast<int> (first->amplitude * 127.0));
        }
        info.pitchList = parts.joinIntoString (", ");
        info.startBeat = c.start * beatsPerSecond;
        info.endBeat = c.end * beatsPerSecond;
        info.rootPitch = *pitches.begin();
        log ("  Chord " + juce::String (static_cast<int> (i)) + ": " + info.pitchList + " [" + d2 (info.startBeat) + " - "
             + d2 (info.endBeat) + "]");
        result.add (std::move (info));
    }

    log ("Extracted " + juce::String (result.size()) + " chords before merging");
    // mergeGap is in beats, unlike the other times in params, so it is applied after the
    // conversion: 0.25 beats is 0.125 s at 120 bpm.
    mergeDuplicateChords (result, params.mergeGap);
    log ("Final chord count: " + juce::String (result.size()));
    log ("=== extractChordsFromLongNotes END ===");
    return result;
}
} // namespace brc
