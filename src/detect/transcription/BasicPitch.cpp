#include "detect/transcription/BasicPitch.h"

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

    std::size_t n = 0;
    const float* frames = features->computeFeatures (samples, static_cast<std::size_t> (std::max (numSamples, 0)), n);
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

    onsets.assign (n, std::vector<float> (88, 0.0f));
    notes.assign (n, std::vector<float> (88, 0.0f));
    contour.assign (n, std::vector<float> (264, 0.0f));

    networks->reset();
    const std::vector<float> zeroFrame (frameSize, 0.0f);

    for (std::size_t i = 0; i < L; ++i)
        networks->runCnnFrame (zeroFrame.data(), contour[0].data(), notes[0].data(), onsets[0].data());
    for (std::size_t i = 0; i < L; ++i)
        networks->runCnnFrame (frames + i * frameSize, contour[0].data(), notes[0].data(), onsets[0].data());

    for (std::size_t j = L; j < n; ++j)
    {
        networks->runCnnFrame (frames + j * frameSize, contour[j - L].data(), notes[j - L].data(), onsets[j - L].data());
        progress (static_cast<float> (j) / static_cast<float> (n));
    }

    for (std::size_t j = n; j < n + L; ++j)
        networks->runCnnFrame (zeroFrame.data(), contour[j - L].data(), notes[j - L].data(), onsets[j - L].data());

    noteEvents = NoteConverter::convert (notes, onsets, contour, conversionParams);
}
} // namespace brc
