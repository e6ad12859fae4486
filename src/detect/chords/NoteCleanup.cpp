/*
 * Cleans up transcribed notes in passes that share no state. One pass finds peaks in the onset
 * posteriorgram, pulls note starts onto them and uses the resulting clusters to drop weak
 * overtones. Another limits notes to a pitch range, then drops or shifts those outside a scale.
 * The last joins fragments of one pitch: a planning step returns only indices and lengths, and two
 * callers apply that plan, one to a plain note array and one to a MIDI list and its tree. A plan's
 * indices hold only for the exact order that was planned.
 */
#include "detect/chords/NoteCleanup.h"

#include "core/Identifiers.h"
#include "detect/MidiListNotes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace brc
{
namespace
{
// Working copy of one raw note. Its position in the working array equals the raw note's index,
// which the last loop of applyOnsetClustering relies on.
struct ClusterNote
{
    int pitch;
    float start;
    float end;
    float amplitude;
    // Index into the peak list, or -1 while no peak is near enough. Notes left at -1 take no part
    // in the ghost test.
    int cluster = -1;
    bool ghost = false;
};

float rowSum (const std::vector<float>& row)
{
    float s = 0.0f;
    // Counts at most 88 bins and accepts shorter rows, so an unexpected row width cannot cause a
    // read past the end.
    for (size_t i = 0; i < std::min<size_t> (88, row.size()); ++i)
        s += row[i];
    return s;
}
} // namespace

void sortByStartBeat (DetectionNotes& notes)
{
    std::stable_sort (notes.begin(), notes.end(),
                      [] (const DetectionNote& a, const DetectionNote& b) { return a.startBeat < b.startBeat; });
}

std::vector<double> NoteCleanup::detectOnsetPeaks (const NoteOptions& options, const Posteriorgram& onsets)
{
    std::vector<double> peaks;
    const int n = static_cast<int> (onsets.size());
    if (n == 0)
        return peaks;

    std::vector<float> strength (static_cast<size_t> (n)), smooth (static_cast<size_t> (n));
    for (int k = 0; k < n; ++k)
        strength[static_cast<size_t> (k)] = rowSum (onsets[static_cast<size_t> (k)]);
    // Three-frame mean. At both ends the window shrinks to the frames that exist and the divisor
    // shrinks with it, so edge frames are not pulled down: strengths 3, 3, 0 become 3, 2, 1.5.
    for (int k = 0; k < n; ++k)
    {
        float sum = 0.0f;
        int count = 0;
        for (int i = std::max (0, k - 1); i <= std::min (n - 1, k + 1); ++i, ++count)
            sum += strength[static_cast<size_t> (i)];
        smooth[static_cast<size_t> (k)] = sum / static_cast<float> (count);
    }

    auto s = [&smooth] (int i) { return smooth[static_cast<size_t> (i)]; };
    const int w = options.peakWindowFrames;
    std::vector<int> peakFrames;

    // Frame 0 has no left neighbour, so the threshold alone decides here. Without this case, notes
    // sounding from the very start would have no peak to snap to. The last frame gets no such
    // exception.
    if (s (0) > options.onsetPeakThreshold)
        peakFrames.push_back (0);

    for (int k = 1; k <= n - 2; ++k)
    {
        const float v = s (k);
        // Both comparisons are strict, so a flat top of two equal frames gives no peak.
        if (! (v > options.onsetPeakThreshold && v > s (k - 1) && v > s (k + 1)))
            continue;

        // The two walks find the lowest value on each side, up to w frames away, and stop early at
        // the first frame that is higher than the candidate.
        float leftMin = v;
        for (int i = k - 1; i >= std::max (k - w, 0); --i)
        {
            if (s (i) > v)
                break;
            leftMin = std::min (leftMin, s (i));
        }
        float rightMin = v;
        for (int i = k + 1; i <= std::min (k + w, n - 1); ++i)
        {
            if (s (i) > v)
                break;
            rightMin = std::min (rightMin, s (i));
        }
        // The candidate must rise at least 0.3 above the higher of the two side minima. With v =
        // 1.0, a left minimum of 0.2 and a right minimum of 0.8, the rise is only 0.2 and the
        // frame is rejected.
        if (! (v - std::max (leftMin, rightMin) >= 0.3f))
            continue;
        // Peaks closer than w frames are resolved in favour of the earlier one, even if the later
        // one is stronger.
        if (! peakFrames.empty() && k - peakFrames.back() < w)
            continue;
        peakFrames.push_back (k);
    }

    peaks.reserve (peakFrames.size());
    for (auto k : peakFrames)
        peaks.push_back (k / transcriptionFrameRate);
    return peaks;
}

std::vector<NoteEvent> NoteCleanup::applyOnsetClustering (const NoteOptions& options, const std::vector<NoteEvent>& raw,
                                                          const Posteriorgram& onsets)
{
    // Without an onset matrix there is nothing to cluster by, so the notes go back unchanged.
    if (raw.empty() || onsets.empty())
        return raw;

    std::vector<ClusterNote> work;
    work.reserve (raw.size());
    for (const auto& e : raw)
        work.push_back ({ e.pitch, static_cast<float> (e.startTime), static_cast<float> (e.endTime),
                          static_cast<float> (e.amplitude) });

    const auto peaks = detectOnsetPeaks (options, onsets);
    if (options.verbose)
        juce::Logger::writeToLog ("Found " + juce::String (static_cast<int> (peaks.size())) + " onset peaks");

    if (! peaks.empty())
    {
        for (auto& c : work)
        {
            const double start = c.start;
            // The search gives the first peak at or after the start. The step back is taken when
            // the peak before it is strictly nearer or no later peak exists, so a tie goes to the
            // later peak and idx is a valid index afterwards.
            auto idx = static_cast<size_t> (std::lower_bound (peaks.begin(), peaks.end(), start) - peaks.begin());
            if (idx > 0 && (idx == peaks.size() || std::abs (start - peaks[idx - 1]) < std::abs (peaks[idx] - start)))
                --idx;

            double tolerance = options.snapToleranceMs / 1000.0;
            // Only a first peak within the opening 0.1 s widens the tolerance: 150 ms becomes
            // 0.225 s for notes whose nearest peak it is.
            if (idx == 0 && peaks[0] < 0.1)
            {
                tolerance *= 1.5;
                if (options.verbose)
                    juce::Logger::writeToLog ("Using wider tolerance for first chord: " + juce::String (tolerance) + "s");
            }

            if (std::abs (start - peaks[idx]) < tolerance)
            {
                c.cluster = static_cast<int> (idx);
                c.start = static_cast<float> (peaks[idx]);
                if (options.verbose)
                    juce::Logger::writeToLog ("Correcting note " + juce::String (c.pitch) + " timing from " + juce::String (start)
                                              + "s to " + juce::String (peaks[idx]) + "s (diff=" + juce::String (peaks[idx] - start) + "s)");
            }
        }
    }

    // Groups note indices by peak. Peaks that attracted no note have no entry.
    std::map<int, std::vector<size_t>> clusters;
    for (size_t i = 0; i < work.size(); ++i)
        if (work[i].cluster >= 0)
            clusters[work[i].cluster].push_back (i);

    int ghosts = 0;
    for (const auto& [index, members] : clusters)
    {
        // A lone note has no louder partner to be an overtone of.
        if (members.size() < 2)
            continue;
        // On equal amplitudes the note that comes first in the raw order stays the loudest.
        size_t loudest = members.front();
        for (auto m : members)
            if (work[m].amplitude > work[loudest].amplitude)
                loudest = m;

        for (auto m : members)
        {
            if (m == loudest)
                continue;
            const int diff = work[m].pitch - work[loudest].pitch;
            // Only notes 7, 12, 19 or 24 semitones above the loudest can be ghosts. Other members
            // are never compared with each other, so an overtone of a quieter note stays.
            if (diff <= 0 || ! (diff == 7 || diff == 12 || diff == 19 || diff == 24))
                continue;
            // With the loudest at pitch 60 and amplitude 0.8 and a ratio of 0.4, the limit is
            // 0.32: pitch 72 at 0.3 is marked, at 0.35 it stays.
            if (work[m].amplitude < work[loudest].amplitude * options.ghostAmplitudeRatio)
            {
                work[m].ghost = true;
                ++ghosts;
                if (options.verbose)
                    juce::Logger::writeToLog ("Onset-based filter: Marked pitch=" + juce::String (work[m].pitch) + " as "
                                              + juce::String ((diff == 12 || diff == 24) ? "octave" : "fifth") + " ghost of pitch="
                                              + juce::String (work[loudest].pitch) + " in cluster " + juce::String (index));
            }
        }
    }

    std::vector<NoteEvent> out;
    out.reserve (raw.size());
    int unclustered = 0;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        const auto& c = work[i];
        // Notes far from any peak pass through untouched; clustering never drops them.
        if (c.cluster < 0)
        {
            out.push_back (raw[i]);
            ++unclustered;
            continue;
        }
        if (c.ghost)
            continue;

        auto e = raw[i];
        const double snapped = c.start;
        // A start within 1 ms of its peak keeps the raw values, so a difference that small does
        // not rewrite the times.
        if (std::abs (e.startTime - snapped) > 0.001)
        {
            const auto shift = static_cast<int> ((snapped - e.startTime) * transcriptionFrameRate);
            e.startTime = snapped;
            e.endTime = c.end;
            e.startFrame += shift;
            e.endFrame += shift;
        }
        out.push_back (std::move (e));
    }

    if (options.verbose)
        juce::Logger::writeToLog ("Onset-based filtering complete: " + juce::String (static_cast<int> (out.size())) + " notes kept, "
                                  + juce::String (ghosts) + " ghosts removed, " + juce::String (unclustered) + " unclustered");
    return out;
}

std::array<int, 7> NoteCleanup::buildScale (int keyRoot, int scaleType)
{
    static constexpr std::array<int, 7> major { 0, 2, 4, 5, 7, 9, 11 };
    static constexpr std::array<int, 7> minor { 0, 2, 3, 5, 7, 8, 10 };

    std::array<int, 7> scale {};
    // Any other type leaves seven zeros, which as a set would mean pitch class C alone.
    // postProcessNotes therefore handles type 0 before it asks whether a note is in the scale.
    if (scaleType != 1 && scaleType != 2)
        return scale;

    // Converts a root counted from A to one counted from C: 0 gives 9 (A), 3 gives 0 (C), 11 gives
    // 8 (G#). The second modulo keeps a negative keyRoot within 0 to 11.
    const int root = (((keyRoot + 9) % 12) + 12) % 12;
    const auto& steps = scaleType == 1 ? major : minor;
    for (size_t i = 0; i < 7; ++i)
        scale[i] = (root + steps[i]) % 12;
    return scale;
}

std::vector<NoteEvent> NoteCleanup::postProcessNotes (const NoteOptions& options, const std::vector<NoteEvent>& notes)
{
    std::vector<NoteEvent> out;
    const auto scale = buildScale (options.keyRoot, options.scaleType);
    auto inScale = [&scale] (int pitch) {
        const int pc = ((pitch % 12) + 12) % 12;
        return std::find (scale.begin(), scale.end(), pc) != scale.end();
    };

    for (const auto& note : notes)
    {
        if (note.pitch < options.minMidiNote || note.pitch > options.maxMidiNote)
            continue;
        if (options.scaleType == 0)
        {
            out.push_back (note);
            continue;
        }
        if (options.outOfScaleMode == 1)
        {
            if (inScale (note.pitch))
                out.push_back (note);
            continue;
        }

        auto moved = note;
        // Neighbouring steps of both scales are at most two semitones apart, so a pitch outside
        // the scale has a scale tone on either side and one semitone is enough: in C major, 61
        // becomes 60 or 62.
        if (! inScale (note.pitch))
        {
            const int bendSum = std::accumulate (note.pitchBends.begin(), note.pitchBends.end(), 0);
            // The summed pitch bends choose the direction: a negative sum goes down, zero or more
            // goes up. The next two tests reverse that near the ends of the piano range, so 21 is
            // not lowered and 107 or above is not raised.
            bool down = bendSum < 0;
            if (down && note.pitch <= 21)
                down = false;
            else if (! down && note.pitch >= 107)
                down = true;
            moved.pitch += down ? -1 : 1;
        }
        out.push_back (std::move (moved));
    }
    return out;
}

NoteCleanup::Consolidation NoteCleanup::planFragmentConsolidation (const DetectionNotes& notes, double maxGap)
{
    Consolidation plan;
    // Sorts indices instead of notes, so fragments of one pitch become neighbours while the plan
    // still refers to the caller's order.
    std::vector<size_t> order (notes.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    std::stable_sort (order.begin(), order.end(), [&notes] (size_t a, size_t b) {
        if (notes[a].noteNumber != notes[b].noteNumber)
            return notes[a].noteNumber < notes[b].noteNumber;
        return notes[a].startBeat < notes[b].startBeat;
    });

    // Running lengths. The survivor's entry grows with each merge, so a chain is measured from its
    // extended end and the input stays unchanged.
    std::vector<double> lengths (notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
        lengths[i] = notes[i].lengthInBeats;

    size_t survivor = 0;
    for (size_t pos = 0; pos < order.size(); ++pos)
    {
        const auto b = order[pos];
        if (pos == 0 || notes[b].noteNumber != notes[survivor].noteNumber)
        {
            survivor = b;
            continue;
        }
        const double survivorEnd = notes[survivor].startBeat + lengths[survivor];
        const double gap = notes[b].startBeat - survivorEnd;
        // The small negative bound accepts rounding overlap; a deeper overlap counts as a separate
        // note. With maxGap 0.1, a note from 0 to 1 takes in one from 1.05 to 1.55 and gets length
        // 1.55; a further one at 1.6 then has a gap of 0.05 and joins too.
        if (gap >= -0.001 && gap <= maxGap)
        {
            // The maximum keeps the survivor from shrinking when the fragment ends before it does.
            lengths[survivor] = std::max (survivorEnd, notes[b].endBeat()) - notes[survivor].startBeat;
            plan.removed.push_back (b);
            ++plan.merges;
            juce::Logger::writeToLog ("Merged notes at pitch " + juce::String (notes[b].noteNumber) + " (gap: " + juce::String (gap) + " beats)");
        }
        else
        {
            survivor = b;
        }
    }

    // Only survivors' entries were ever changed, so no index appears both here and in the removed
    // list.
    for (size_t i = 0; i < notes.size(); ++i)
        if (lengths[i] != notes[i].lengthInBeats)
            plan.newLengths.emplace_back (i, lengths[i]);
    return plan;
}

void NoteCleanup::consolidateFragmentedNotes (DetectionNotes& notes, double maxGap)
{
    juce::Logger::writeToLog ("=== consolidateFragmentedNotes START ===");
    // Sort before planning: the plan's indices are applied to this array below, so its order must
    // not change in between.
    sortByStartBeat (notes);
    juce::Logger::writeToLog ("Input notes: " + juce::String (static_cast<int> (notes.size())));
    if (notes.empty())
        return;

    const auto plan = planFragmentConsolidation (notes, maxGap);
    for (const auto& [index, length] : plan.newLengths)
        notes[index].lengthInBeats = length;

    // Marking first and copying afterwards keeps the indices valid; erasing one by one would shift
    // the later ones.
    std::vector<bool> gone (notes.size(), false);
    for (auto i : plan.removed)
        gone[i] = true;
    DetectionNotes kept;
    kept.reserve (notes.size() - plan.removed.size());
    for (size_t i = 0; i < notes.size(); ++i)
        if (! gone[i])
            kept.push_back (notes[i]);
    notes = std::move (kept);
    sortByStartBeat (notes);

    juce::Logger::writeToLog ("Output notes: " + juce::String (static_cast<int> (notes.size())));
    juce::Logger::writeToLog ("Merged: " + juce::String (plan.merges));
    juce::Logger::writeToLog ("=== consolidateFragmentedNotes END ===");
}

void NoteCleanup::consolidateFragmentedNotes (MidiList& list, double maxGap)
{
    juce::Logger::writeToLog ("=== consolidateFragmentedNotes START ===");
    const auto sorted = list.getSortedNotes(); // a copy of the pointers, in start order
    juce::Logger::writeToLog ("Input notes: " + juce::String (sorted.size()));
    if (sorted.isEmpty())
        return;

    // The plan's indices are used on the sorted pointers, so notesOf must deliver the notes in
    // that same order.
    const auto plan = planFragmentConsolidation (MidiListNotes::notesOf (list), maxGap);
    for (const auto& [index, length] : plan.newLengths)
    {
        auto* note = sorted[static_cast<int> (index)];
        // The length is held in the note object and in its tree, and both are written. The null
        // undo manager keeps the change out of any undo history.
        note->lengthBeats = length;
        note->state.setProperty (ids::note_length_in_beats, length, nullptr);
    }
    // Removal comes after the lengths are written, and each removed pointer is used just once,
    // because taking the state out of the tree also takes the note out of the list.
    for (auto index : plan.removed)
        list.parent.removeChild (sorted[static_cast<int> (index)]->state, nullptr);
    list.getSortedNotes();

    juce::Logger::writeToLog ("Output notes: " + juce::String (list.size()));
    juce::Logger::writeToLog ("Merged: " + juce::String (plan.merges));
    juce::Logger::writeToLog ("=== consolidateFragmentedNotes END ===");
}
} // namespace brc
