// Golden renders: fixed patches play a fixed phrase through the offline renderer, and the result
// must match the committed reference within 1e-6. The references keep, for every frame of 256
// samples and each channel, the RMS, the first sample and a sum of the samples with fixed
// pseudo-random signs: the signed sum moves by the full size of any one wrong sample (the RMS
// barely does), so a change anywhere in the sound shows while the files stay small.
//
// ORVELLE_UPDATE_GOLDEN=1 writes the references into the source tree instead of comparing; do
// that only for a change that is meant to change the sound, and say why in the commit.

#include "OfflineRenderer.h"
#include "PerformancePatches.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr double rate = 48000.0;
constexpr int frameLength = 256;
constexpr double tolerance = 1.0e-6;

/** A phrase that reaches every voice path: a chord and a bass note, a release inside a held
    chord, a pitch-wheel move and back, velocities from soft to hard, then a fast run that keeps
    more than 32 notes sounding so that voices are taken over (the chord's from their silent
    tails, later ones while still releasing), and the release of everything into the tails. */
juce::MidiMessageSequence phrase()
{
    juce::MidiMessageSequence s;
    const auto on = [&s] (double t, int note, int velocity) { s.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), t); };
    const auto off = [&s] (double t, int note) { s.addEvent (juce::MidiMessage::noteOff (1, note), t); };

    on (0.0, 60, 100);
    on (0.0, 64, 90);
    on (0.0, 67, 80);
    on (0.13, 43, 120);
    off (0.41, 64);
    s.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 0.45);
    s.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 0.62);
    off (0.7, 60);
    off (0.7, 67);
    off (0.9, 43);

    // 40 notes 15 ms apart, each held 0.3 s: once all 32 voices sound, the oldest are taken over.
    for (int i = 0; i < 40; ++i)
    {
        const double t = 0.95 + 0.015 * i;
        const int note = 36 + (i * 7) % 49;
        on (t, note, 20 + (i * 37) % 108);
        off (t + 0.3, note);
    }

    s.updateMatchedPairs();
    return s;
}

struct Frame
{
    double rms[2];
    double first[2];
    double signedSum[2];
};

std::vector<Frame> summarise (const juce::AudioBuffer<float>& audio)
{
    std::vector<Frame> frames;

    for (int start = 0; start < audio.getNumSamples(); start += frameLength)
    {
        const int n = juce::jmin (frameLength, audio.getNumSamples() - start);
        Frame frame {};

        for (int ch = 0; ch < 2; ++ch)
        {
            double sum = 0.0, signedSum = 0.0;
            std::uint32_t seed = 12345u;

            for (int i = 0; i < n; ++i)
            {
                const auto x = (double) audio.getSample (ch, start + i);
                seed = seed * 1664525u + 1013904223u;
                sum += x * x;
                signedSum += (seed & 0x80000000u) != 0 ? -x : x;
            }

            frame.rms[ch] = std::sqrt (sum / n);
            frame.first[ch] = audio.getSample (ch, start);
            frame.signedSum[ch] = signedSum;
        }

        frames.push_back (frame);
    }

    return frames;
}

juce::File referenceFile (orvelle::patches::Patch patch, int blockSize)
{
    return juce::File (ORVELLE_SOURCE_DIR).getChildFile ("tests/core/golden")
        .getChildFile (juce::String (orvelle::patches::nameOf (patch)) + "-" + juce::String (blockSize) + ".txt");
}

juce::String format (const std::vector<Frame>& frames)
{
    juce::String text;
    text << "# frame of " << frameLength << " samples, left then right: rms, first sample, signed sum\n";

    for (const auto& f : frames)
        for (int ch = 0; ch < 2; ++ch)
            text << juce::String (f.rms[ch], 9) << " " << juce::String (f.first[ch], 9) << " "
                 << juce::String (f.signedSum[ch], 9) << (ch == 0 ? " " : "\n");

    return text;
}

std::vector<Frame> parse (const juce::String& text)
{
    std::vector<Frame> frames;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.startsWith ("#") || line.trim().isEmpty())
            continue;

        const auto fields = juce::StringArray::fromTokens (line, " ", "");

        if (fields.size() != 6)
            return {};

        frames.push_back ({ { fields[0].getDoubleValue(), fields[3].getDoubleValue() },
                            { fields[1].getDoubleValue(), fields[4].getDoubleValue() },
                            { fields[2].getDoubleValue(), fields[5].getDoubleValue() } });
    }

    return frames;
}

struct GoldenCase
{
    orvelle::patches::Patch patch;
    int blockSize;
};

class GoldenRender : public ::testing::TestWithParam<GoldenCase> {};

TEST_P (GoldenRender, MatchesTheCommittedReference)
{
    const auto [patch, blockSize] = GetParam();

    orvelle::render::RenderOptions options;
    options.sampleRate = rate;
    options.blockSize = blockSize;
    options.tailSeconds = 1.5;
    // The references are of the patch on a fresh instance's own state: a processor made without
    // the factory content's first start, whose first preset would sound under the patch.
    options.makeProcessor = [] { return std::make_unique<PluginProcessor> (false, brc::EngineOptions {}); };
    bool applied = false;
    options.configure = [&] (juce::AudioProcessor& processor) { applied = orvelle::patches::apply (patch, processor, rate); };

    const auto result = orvelle::render::render (options, phrase());
    ASSERT_TRUE (result.ok()) << result.error;
    ASSERT_TRUE (applied);

    const auto frames = summarise (result.audio);

    // The phrase must sound, or the comparison proves nothing.
    double loudest = 0.0;

    for (const auto& f : frames)
        loudest = juce::jmax (loudest, f.rms[0], f.rms[1]);

    ASSERT_GT (loudest, 0.01);

    const auto file = referenceFile (patch, blockSize);

    if (std::getenv ("ORVELLE_UPDATE_GOLDEN") != nullptr)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (format (frames)));
        GTEST_SKIP() << "wrote " << file.getFullPathName();
    }

    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    const auto reference = parse (file.loadFileAsString());
    ASSERT_EQ (reference.size(), frames.size());

    int mismatches = 0;

    for (size_t i = 0; i < frames.size() && mismatches < 5; ++i)
    {
        const auto& got = frames[i];
        const auto& want = reference[i];

        for (int ch = 0; ch < 2; ++ch)
        {
            if (std::abs (got.rms[ch] - want.rms[ch]) > tolerance || std::abs (got.first[ch] - want.first[ch]) > tolerance
                || std::abs (got.signedSum[ch] - want.signedSum[ch]) > tolerance)
            {
                ++mismatches;
                ADD_FAILURE() << "frame " << i << " (" << (double) (i * frameLength) / rate << " s) channel " << ch
                              << ": rms " << got.rms[ch] << " vs " << want.rms[ch] << ", first " << got.first[ch]
                              << " vs " << want.first[ch] << ", signed sum " << got.signedSum[ch] << " vs "
                              << want.signedSum[ch];
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Patches, GoldenRender,
                          ::testing::Values (GoldenCase { orvelle::patches::Patch::oneLayerSynth, 64 },
                                             GoldenCase { orvelle::patches::Patch::oneLayerSynth, 200 },
                                             GoldenCase { orvelle::patches::Patch::bothLayers, 512 },
                                             GoldenCase { orvelle::patches::Patch::sampler, 64 },
                                             GoldenCase { orvelle::patches::Patch::otherWaves, 96 }),
                          [] (const ::testing::TestParamInfo<GoldenCase>& caseInfo)
                          {
                              auto name = juce::String (orvelle::patches::nameOf (caseInfo.param.patch)).replace ("-", "_");
                              return (name + "_" + juce::String (caseInfo.param.blockSize)).toStdString();
                          });
} // namespace
