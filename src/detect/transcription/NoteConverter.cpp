/*
 * Finds notes in the activity of 88 pitch bins over time and returns them as events with frames,
 * seconds, pitch and mean activity. convert works on a copy of the activity: both passes zero the
 * cells of the notes they find there, so later searches see only what is left. The events are then
 * sorted by start, which the merging and the overlap test rely on to stop early. Bends come last,
 * because merging can still change the frames a note covers.
 */
#include "detect/transcription/NoteConverter.h"

#include <algorithm>
#include <cmath>

namespace brc
{
namespace
{
constexpr int numBins = 88;
// Three contour bins to each of the 88 pitch bins; addPitchBends relies on this factor.
constexpr int numContourBins = 264;
constexpr double secondsPerFrame = 256.0 / 22050.0;

/** A cell of the activity: its value and frame * 88 + bin (8 bytes, not 12: twelve minutes hold
    5.5 million of them). */
struct Candidate
{
    float value;
    int cell;

    // Frame 2, bin 5 is cell 2 * 88 + 5 = 181, and 181 / 88 = 2, 181 % 88 = 5 give them back.
    int frame() const noexcept { return cell / numBins; }
    int bin() const noexcept { return cell % numBins; }
};

void clearCellAndNeighbours (Posteriorgram& remaining, int frame, int bin)
{
    // Bins 0 and 87 have a neighbour on one side only, hence the two tests.
    auto& row = remaining[static_cast<size_t> (frame)];
    row[static_cast<size_t> (bin)] = 0.0f;
    if (bin < numBins - 1)
        row[static_cast<size_t> (bin + 1)] = 0.0f;
    if (bin > 0)
        row[static_cast<size_t> (bin - 1)] = 0.0f;
}

NoteEvent makeEvent (int startFrame, int endFrame, int bin, double amplitude)
{
    NoteEvent e;
    e.startFrame = startFrame;
    e.endFrame = endFrame;
    // endFrame is exclusive, so a note's length is endFrame - startFrame. Frame 86 lies at 86 *
    // 256 / 22050 = 0.998 s.
    e.startTime = startFrame * secondsPerFrame;
    e.endTime = endFrame * secondsPerFrame;
    // Bin 0 is MIDI pitch 21 and bin 87 is pitch 108.
    e.pitch = bin + 21;
    e.amplitude = amplitude;
    return e;
}

/** The rows read as N x 88, with short rows padded so that no read leaves a row. */
Posteriorgram padded (const Posteriorgram& rows, size_t numRows)
{
    Posteriorgram out (numRows, std::vector<float> (numBins, 0.0f));
    for (size_t r = 0; r < std::min (numRows, rows.size()); ++r)
        std::copy_n (rows[r].begin(), std::min<size_t> (numBins, rows[r].size()), out[r].begin());
    return out;
}

/** The rows read as N x 88: the rows themselves when each of the first numRows holds 88 values
    (as the networks give them), else a padded copy kept in storage. */
const Posteriorgram& fullRows (const Posteriorgram& rows, size_t numRows, Posteriorgram& storage)
{
    // The size test must come first: with fewer rows the end iterator of all_of would lie past the
    // vector. The result refers either to rows or to storage, so both must outlive its use.
    const bool full = rows.size() >= numRows
                      && std::all_of (rows.begin(), rows.begin() + static_cast<std::ptrdiff_t> (numRows),
                                      [] (const std::vector<float>& row) { return row.size() >= static_cast<size_t> (numBins); });
    if (full)
        return rows;
    storage = padded (rows, numRows);
    return storage;
}
} // namespace

int NoteConverter::hzToMidi (float hz)
{
    // 880 Hz is one octave above 440 Hz: 12 * 1 + 69 = 81.
    const float semis = 12.0f * (std::log2 (hz) - std::log2 (440.0f)) + 69.0f;
    return static_cast<int> (std::round (semis));
}

int NoteConverter::msToFrameCount (float milliseconds)
{
    // The default minimum of 47 ms gives 47 / 23.22 = 2.02, so 2; as notes must be longer than
    // that, the shortest kept has 3 frames.
    return static_cast<int> (std::round (milliseconds / 23.219954f));
}

Posteriorgram NoteConverter::getInferredOnsets (const Posteriorgram& onsetsIn, const Posteriorgram& framesIn, int lagCount)
{
    const size_t n = framesIn.size();
    Posteriorgram framesCopy, onsetsCopy;
    const auto& frames = fullRows (framesIn, n, framesCopy);
    const auto& onsets = fullRows (onsetsIn, n, onsetsCopy);

    // Each cell ends up as the smallest rise over all lags, so the start value has to be at the
    // top of the range. Activity of 0.1, 0.2, 0.7 in successive frames gives rises of 0.5 (lag 2)
    // and 0.6 (lag 1), and 0.5 stays.
    Posteriorgram d (n, std::vector<float> (numBins, 1.0f));
    float maxD = 0.0f, maxOn = 0.0f;

    for (int lag = 1; lag <= lagCount; ++lag)
    {
        const bool lastLag = lag == lagCount;
        for (size_t k = 0; k < n; ++k)
        {
            for (int m = 0; m < numBins; ++m)
            {
                const auto mi = static_cast<size_t> (m);
                const float before = static_cast<int> (k) - lag >= 0 ? frames[k - static_cast<size_t> (lag)][mi] : 0.0f;
                const float diff = frames[k][mi] - before;
                auto& cell = d[k][mi];
                // A fall counts as no rise. The first lagCount frames get 0 instead of the
                // difference, because the frames before the start read as 0 and steady activity
                // would look like an onset there.
                if (cell > diff)
                    cell = static_cast<int> (k) < lagCount ? 0.0f : std::max (diff, 0.0f);
                // The cells hold their final minimum only in the last lag, so the maxima are taken
                // then.
                if (lastLag)
                {
                    maxD = std::max (maxD, cell);
                    maxOn = std::max (maxOn, onsets[k][mi]);
                }
            }
        }
    }

    for (size_t k = 0; k < n; ++k)
    {
        for (size_t m = 0; m < numBins; ++m)
        {
            // 0 / 0 when the activity never rises: the NaN is kept on purpose (it passes every
            // peak test and the notes it starts are too short to keep).
            const float scaled = maxOn * d[k][m] / maxD;
            const float on = onsets[k][m];
            // The order of the comparison matters: any comparison with NaN is false, so a NaN in
            // scaled is what gets stored.
            d[k][m] = scaled < on ? on : scaled;
        }
    }
    return d;
}

void NoteConverter::mergeOverlappingSamePitchNotes (std::vector<NoteEvent>& events)
{
    for (size_t i = 0; i < events.size(); ++i)
    {
        auto& a = events[i];
        size_t j = i + 1;
        // a.endFrame is read afresh on each turn, so a note that has grown can reach further ones:
        // 10-20 and 15-30 become 10-30, which then also takes in one starting at 25. Notes that
        // merely touch stay apart.
        while (j < events.size() && events[j].startFrame < a.endFrame)
        {
            const auto& b = events[j];
            if (b.pitch == a.pitch)
            {
                a.startFrame = std::min (a.startFrame, b.startFrame);
                a.startTime = std::min (a.startTime, b.startTime);
                a.endFrame = std::max (a.endFrame, b.endFrame);
                a.endTime = std::max (a.endTime, b.endTime);
                a.amplitude = std::max (a.amplitude, b.amplitude);
                // j stays put, since the next event has moved into its place. The reference a
                // remains valid because erase affects only elements from j on.
                events.erase (events.begin() + static_cast<std::ptrdiff_t> (j));
            }
            else
            {
                ++j;
            }
        }
    }
}

void NoteConverter::addPitchBends (std::vector<NoteEvent>& events, const Posteriorgram& contour, int t)
{
    std::vector<float> weights (static_cast<size_t> (2 * t + 1));
    // A Gaussian with a standard deviation of 5 bins, centred at y = t: the weight is 1 at the
    // note's own bin and 0.61 five bins away.
    for (int y = 0; y <= 2 * t; ++y)
        weights[static_cast<size_t> (y)] = static_cast<float> (std::exp (-static_cast<double> ((y - t) * (y - t)) / 50.0));

    for (auto& e : events)
    {
        // The window is cut at the ends of the contour, and g and shift make up for it. Pitch 60
        // has c = 117 and, with t = 25, bins 92 to 142, shift 25, g 0. Pitch 21 has c = 0 and bins
        // 0 to 25, so g = 25 puts the peak weight on bin 0 and shift is 0.
        const int c = 3 * (e.pitch - 21);
        const int lo = std::max (c - t, 0);
        const int hi = std::min (c + t + 1, numContourBins);
        const int shift = std::min (c, t);
        const int g = std::max (t - c, 0);

        e.pitchBends.clear();
        for (int f = e.startFrame; f < e.endFrame; ++f)
        {
            int best = 0;
            float bestProduct = 0.0f;
            if (f >= 0 && static_cast<size_t> (f) < contour.size())
            {
                const auto& row = contour[static_cast<size_t> (f)];
                for (int x = 0; x < hi - lo; ++x)
                {
                    const auto bin = static_cast<size_t> (lo + x);
                    const auto wi = static_cast<size_t> (x + g);
                    if (bin >= row.size() || wi >= weights.size())
                        break;
                    const float product = row[bin] * weights[wi];
                    // The strict test keeps the lowest of equally strong bins.
                    if (product > bestProduct)
                    {
                        bestProduct = product;
                        best = x;
                    }
                }
            }
            // Bends are in contour bins, a third of a pitch step each: x = 27 with shift 25 is a
            // bend of +2.
            e.pitchBends.push_back (best - shift);
        }
    }
}

void NoteConverter::dropOverlappingPitchBends (std::vector<NoteEvent>& events)
{
    // Pitch plays no part here. The inner loop may stop at the first event that starts at or after
    // the end of event i only because the list is sorted by start.
    for (size_t i = 0; i < events.size(); ++i)
        for (size_t j = i + 1; j < events.size() && events[j].startFrame < events[i].endFrame; ++j)
        {
            events[i].pitchBends.clear();
            events[j].pitchBends.clear();
        }
}

std::vector<NoteEvent> NoteConverter::convert (const Posteriorgram& framesIn, const Posteriorgram& onsetsIn,
                                               const Posteriorgram& contour, NoteConversionParams params)
{
    std::vector<NoteEvent> events;
    const int n = static_cast<int> (framesIn.size());
    if (n == 0)
        return events;

    // The inputs are read in place when their rows are whole; only the activity the passes
    // clear is copied.
    Posteriorgram framesCopy, onsetsCopy;
    const auto& frames = fullRows (framesIn, static_cast<size_t> (n), framesCopy);
    // Both branches are lvalues, so onsets refers to existing rows and nothing is copied for it.
    const auto& onsets = params.inferOnsets ? (onsetsCopy = getInferredOnsets (onsetsIn, frames, 2))
                                            : fullRows (onsetsIn, static_cast<size_t> (n), onsetsCopy);
    // A real copy, since auto drops the reference. frames must stay intact: the energy pass takes
    // its amplitudes from it after clearing cells in remaining.
    auto remaining = frames;
    events.reserve (1000);

    // A limit of 440 Hz is MIDI 69 and so bin 48; limits outside the 88 bins are clamped to the
    // nearest end.
    const int top = params.maxFrequency < 0.0f ? numBins - 1 : juce::jlimit (0, numBins - 1, hzToMidi (params.maxFrequency) - 21);
    const int bottom = params.minFrequency < 0.0f ? 0 : juce::jlimit (0, numBins - 1, hzToMidi (params.minFrequency) - 21);
    const int tolerance = msToFrameCount (params.energyToleranceMs);
    const int minLength = msToFrameCount (params.minNoteLengthMs);
    const float thr = params.frameThreshold;

    std::vector<Candidate> candidates;
    if (params.energyPass)
        candidates.reserve (static_cast<size_t> (std::max (0, n - 1)) * static_cast<size_t> (top - bottom + 1));

    auto at = [] (Posteriorgram& p, int f, int j) -> float& { return p[static_cast<size_t> (f)][static_cast<size_t> (j)]; };
    auto value = [] (const Posteriorgram& p, int f, int j) { return p[static_cast<size_t> (f)][static_cast<size_t> (j)]; };

    // Onset pass.
    for (int frame = n - 2; frame >= 0; --frame)
    {
        // Time runs backwards, so a later note has already cleared its cells when an earlier one
        // of the same pitch is followed. Those cells read 0, which counts as silence for a
        // positive threshold and ends the earlier note there.
        for (int j = top; j >= bottom; --j)
        {
            // Stands before the peak test so that every visited cell becomes a candidate. The
            // value is filled in after this pass, when the clearing is done.
            if (params.energyPass)
                candidates.push_back ({ 0.0f, frame * numBins + j });

            const float o = value (onsets, frame, j);
            // Frame 0 has no predecessor and is compared with itself, which always passes. Equal
            // neighbours pass too, so a flat peak can start a note at more than one frame.
            const float prev = frame == 0 ? o : value (onsets, frame - 1, j);
            const float next = value (onsets, frame + 1, j);
            if (params.onsetThreshold > o || prev > o || next > o)
                continue;

            int i = frame + 1, k = 0;
            while (i < n - 1 && k < tolerance)
            {
                k = value (remaining, i, j) < thr ? k + 1 : 0;
                ++i;
            }
            // k counts the quiet frames in a row at the end, which are taken off again. An onset
            // at 10, activity up to 19 and a tolerance of 3 stop the loop at i = 23 with k = 3, so
            // e = 20.
            const int e = i - k;
            // Nothing has been cleared yet, so the activity of a note that is too short stays
            // available to the energy pass.
            if (e - frame <= minLength)
                continue;

            double sum = 0.0;
            for (int f = frame; f < e; ++f)
            {
                // Must be read before the cell is cleared, or the mean would come out as 0.
                sum += value (remaining, f, j);
                clearCellAndNeighbours (remaining, f, j);
            }
            events.push_back (makeEvent (frame, e, j, sum / (e - frame)));
        }
    }

    // Energy pass, seeded by the strongest activity the onset pass left.
    if (params.energyPass)
    {
        for (auto& c : candidates)
            c.value = value (remaining, c.frame(), c.bin());
        std::sort (candidates.begin(), candidates.end(),
                   [] (const Candidate& a, const Candidate& b) { return a.value > b.value; });

        for (const auto& c : candidates)
        {
            // Read again because a note found since the sort may have cleared this cell.
            const float v = value (remaining, c.frame(), c.bin());
            if (v == 0.0f)
                continue;
            // Cells only ever change to 0, so a non-zero one still has its sorted value, and no
            // later candidate can be above the threshold either.
            if (v <= thr)
                break;

            const int j = c.bin(), start = c.frame();
            at (remaining, start, j) = 0.0f;

            int i = start + 1, k = 0;
            while (i < n - 1 && k < tolerance)
            {
                // The value is kept before clearing; read afterwards, each frame would look
                // silent.
                const float read = value (remaining, i, j);
                clearCellAndNeighbours (remaining, i, j);
                k = read < thr ? k + 1 : 0;
                ++i;
            }
            const int e = i - 1 - k;

            i = start - 1;
            k = 0;
            while (i > 0 && k < tolerance)
            {
                const float read = value (remaining, i, j);
                clearCellAndNeighbours (remaining, i, j);
                k = read < thr ? k + 1 : 0;
                --i;
            }
            // Undoes the last step and the quiet frames: activity back to frame 5 with a tolerance
            // of 3 stops at i = 1, k = 3, so s = 5.
            const int s = i + 1 + k;
            // Unlike in the onset pass, the cells of a rejected note are already cleared and
            // cannot seed another.
            if (e - s <= minLength)
                continue;

            double sum = 0.0;
            // Summed from frames, as these cells are 0 in remaining by now.
            for (int f = s; f < e; ++f)
                sum += value (frames, f, j);
            events.push_back (makeEvent (s, e, j, sum / (e - s)));
        }
    }

    std::sort (events.begin(), events.end(), [] (const NoteEvent& a, const NoteEvent& b) {
        return a.startFrame != b.startFrame ? a.startFrame < b.startFrame : a.endFrame < b.endFrame;
    });
    mergeOverlappingSamePitchNotes (events);

    if (params.pitchBendMode != 0)
    {
        // Runs after the merge so that each event gets one bend for each frame of its final range.
        // 25 contour bins are a little over eight pitch steps either way.
        addPitchBends (events, contour, 25);
        if (params.pitchBendMode == 1)
            dropOverlappingPitchBends (events);
    }
    return events;
}
} // namespace brc
