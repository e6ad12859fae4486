#include "detect/transcription/BasicPitch.h"

#include <stdexcept>

namespace brc
{
namespace
{
std::unique_ptr<CnnModelSet> loadCnnModels()
{
    auto set = std::make_unique<CnnModelSet>();
    set->loadEmbeddedWeights();
    return set;
}
} // namespace

BasicPitch::BasicPitch() : BasicPitch (loadCnnModels(), std::make_unique<Features>()) {}

BasicPitch::BasicPitch (std::unique_ptr<CnnModelSet> networksToUse, std::unique_ptr<Features> featuresToUse)
    : features (std::move (featuresToUse)), networks (std::move (networksToUse))
{
}

BasicPitch::~BasicPitch() = default;

void BasicPitch::transcribe (const float* samples, int numSamples, std::function<void (float)> progress)
{
    constexpr auto L = static_cast<std::size_t> (CnnModelSet::lookahead);
    constexpr auto frameSize = static_cast<std::size_t> (CnnModelSet::featureBins * CnnModelSet::featureChannels);
    constexpr std::size_t hop = 256;
    const auto total = static_cast<std::size_t> (std::max (numSamples, 0));

    // Up to half a minute the frames come from one run of the model over all samples. Longer audio
    // is taken in windows of featureWindowFrames, each computed from its samples with
    // featureContextFrames of context on either side (half the transform's longest kernel and
    // more), so that frame j stays centred on sample 256 j: the model's output for the whole
    // signal would hold 8.4 kB a frame (0.5 GB for twelve minutes) and its workings as much again.
    std::size_t n = 0, windowEnd = 0, windowOffset = 0;
    const float* window = nullptr;
    const bool windowed = total / hop + 1 > featureWindowFrames;
    if (windowed)
        n = total / hop + 1;
    else
        window = features->computeFeatures (samples, total, n);
    if (! windowed)
        windowEnd = n;

    auto frameAt = [&] (std::size_t j)
    {
        if (j >= windowEnd)
        {
            const std::size_t first = (j / featureWindowFrames) * featureWindowFrames;
            windowEnd = std::min (first + featureWindowFrames, n);
            const std::size_t from = (first > featureContextFrames ? first - featureContextFrames : 0) * hop;
            const std::size_t to = std::min (total, (windowEnd + featureContextFrames) * hop);
            std::size_t got = 0;
            window = features->computeFeatures (samples + from, to - from, got);
            windowOffset = from / hop;
            if (got + windowOffset < windowEnd)
                throw std::runtime_error ("The feature model gave too few frames for its window");
        }
        return window + (j - windowOffset) * frameSize;
    };
    numFrames = n;

    if (n < L)
    {
        // Too short for the networks' lookahead: nothing to transcribe.
        onsets.clear();
        notes.clear();
        contour.clear();
        noteEvents.clear();
        return;
    }

    // The first window is computed before anything of the last run is replaced, so a failing
    // feature model (no session, no model) leaves the posteriorgrams and notes as they were.
    if (windowed)
        frameAt (0);

    onsets.assign (n, std::vector<float> (88, 0.0f));
    notes.assign (n, std::vector<float> (88, 0.0f));
    contour.assign (n, std::vector<float> (264, 0.0f));

    networks->reset();
    const std::vector<float> zeroFrame (frameSize, 0.0f);

    for (std::size_t i = 0; i < L; ++i)
        networks->runCnnFrame (zeroFrame.data(), contour[0].data(), notes[0].data(), onsets[0].data());
    for (std::size_t i = 0; i < L; ++i)
        networks->runCnnFrame (frameAt (i), contour[0].data(), notes[0].data(), onsets[0].data());

    for (std::size_t j = L; j < n; ++j)
    {
        networks->runCnnFrame (frameAt (j), contour[j - L].data(), notes[j - L].data(), onsets[j - L].data());
        progress (static_cast<float> (j) / static_cast<float> (n));
    }

    for (std::size_t j = n; j < n + L; ++j)
        networks->runCnnFrame (zeroFrame.data(), contour[j - L].data(), notes[j - L].data(), onsets[j - L].data());

    noteEvents = NoteConverter::convert (notes, onsets, contour, conversionParams);
}
} // namespace brc
