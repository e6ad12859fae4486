// The feature model: the committed file is what its script writes, its frames, and its bins
// against sines of known frequency. The runtime tests skip when the inference runtime is missing.

#include "detect/onnx/OnnxRuntime.h"
#include "detect/transcription/Features.h"

#include "DetectTestSupport.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>

using namespace brc;

namespace
{
// Sample i is taken at i / 22050 seconds, so hz is a true frequency only for a model fed at that
// rate.
std::vector<float> sine (double hz, int samples, double amplitude = 0.5)
{
    std::vector<float> s (static_cast<size_t> (samples));
    for (int i = 0; i < samples; ++i)
        s[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 22050.0));
    return s;
}

// Bins are spaced 36 to the octave from 27.5 Hz: bin 36 is 55 Hz and the top bin, 263, about 4350
// Hz. The divisor must stay a floating-point number, or all bins of an octave would get one
// frequency.
double binFrequency (int c) { return 27.5 * std::pow (2.0, c / 36.0); }

/** Index of the largest value of harmonic channel 1 (the spectrum itself) in one frame. */
int peakBin (const float* frames, size_t frame)
{
    // Values lie frame by frame, then bin by bin, with the 8 channels of a bin side by side:
    // channel h of bin c is at c * 8 + h within its frame.
    const float* f = frames + frame * 264 * 8;
    int best = 0;
    // The strict comparison gives a tie to the lower bin, so a silent frame yields 0.
    for (int c = 1; c < 264; ++c)
        if (f[c * 8 + 1] > f[best * 8 + 1])
            best = c;
    return best;
}
} // namespace

TEST (FeatureModelFile, RegeneratingReproducesTheCommittedModels)
{
    const auto models = juce::File (ORVELLE_SOURCE_DIR).getChildFile ("resources/models");
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    juce::ChildProcess script;
    ASSERT_TRUE (script.start (juce::StringArray { "/usr/bin/python3", models.getChildFile ("make_detection_models.py").getFullPathName(),
                                                   folder.getFile().getFullPathName() }));
    // Reading to the end of the output waits for the script and keeps its pipe from filling up;
    // the exit code is asked for only after that.
    const auto output = script.readAllProcessOutput();
    ASSERT_EQ (script.getExitCode(), 0u) << output;

    for (const auto* name : { "features_model.ort", "mmi_220500.ort" })
    {
        juce::MemoryBlock fresh, committed;
        ASSERT_TRUE (folder.getFile().getChildFile (name).loadFileAsData (fresh)) << name;
        ASSERT_TRUE (models.getChildFile (name).loadFileAsData (committed)) << name;
        EXPECT_TRUE (fresh == committed) << name << " differs from what the script writes";
    }
    // The folder now holds files, and a folder that is not empty has to be deleted recursively.
    folder.getFile().deleteRecursively();
}

// Runs without the inference runtime, so the missing data has to be noticed before the runtime is
// needed. Constructing Features does not fail; the error comes with the first computeFeatures.
TEST (FeatureModel, AMissingModelIsARuntimeErrorAndLeavesNoSession)
{
    orvelle::test::detect::CapturingLogger log;
    Features features ([] { return std::pair<const void*, std::size_t> (nullptr, 0); });
    const std::vector<float> samples (4096, 0.0f);
    size_t frames = 0;

    try
    {
        features.computeFeatures (samples.data(), samples.size(), frames);
        FAIL() << "no error";
    }
    catch (const OnnxError&)
    {
        FAIL() << "the runtime's error type";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "Model data not accessible");
    }
    EXPECT_FALSE (features.isInitialised());
    EXPECT_TRUE (log.contains ("Exception: Model data not accessible"));
}

TEST (FeatureModel, BytesThatAreNoModelAreTheRuntimesError)
{
    ORVELLE_REQUIRE_RUNTIME();
    // Static, so that the lambda can use it without a capture. The pointer and size are valid
    // here, so the error must come from parsing the bytes, unlike the null data above.
    static const char junk[] = "not an onnx model at all";
    Features features ([] { return std::pair<const void*, std::size_t> (junk, sizeof (junk)); });
    const std::vector<float> samples (4096, 0.0f);
    size_t frames = 0;
    EXPECT_THROW (features.computeFeatures (samples.data(), samples.size(), frames), OnnxError);
    EXPECT_FALSE (features.isInitialised());
}

TEST (FeatureModel, FramesAreCentredEvery256SamplesAndLogTheirSteps)
{
    ORVELLE_REQUIRE_RUNTIME();
    orvelle::test::detect::CapturingLogger log;
    Features features;

    // One Features object serves all lengths. 2304 is exactly 9 * 256 and gives 10 frames, as does
    // 2305; 22050 gives 87 and 110251 gives 431.
    for (const int n : { 2304, 2305, 22050, 110251 })
    {
        SCOPED_TRACE (n);
        // Without this the set-up lines of the first round would still be found in the later ones,
        // where they must be absent because the session is reused.
        log.clear();
        const auto samples = sine (440.0, n);
        size_t frames = 0;
        const float* data = features.computeFeatures (samples.data(), samples.size(), frames);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (frames, static_cast<size_t> (n / 256 + 1));
        EXPECT_EQ (features.getInputShape()[1], n);

        // Normalised to 0..1 over the whole signal, both ends reached: channel 1 is the
        // spectrum itself, every bin of every frame.
        float low = 1.0f, high = 0.0f;
        for (size_t i = 1; i < frames * 264 * 8; i += 8)
        {
            low = std::min (low, data[i]);
            high = std::max (high, data[i]);
        }
        EXPECT_EQ (low, 0.0f);
        EXPECT_NEAR (high, 1.0f, 1e-6f);

        EXPECT_EQ (log.contains ("=== Initializing ONNX Runtime Session ==="), n == 2304);
        EXPECT_EQ (log.contains ("MemoryInfo initialized"), n == 2304);
        EXPECT_TRUE (log.contains ("computeFeatures: Output frames: " + juce::String (frames)));
    }
}

TEST (FeatureModel, BinCPeaksForASineAtItsFrequency)
{
    ORVELLE_REQUIRE_RUNTIME();
    Features features;

    // From the lowest octave (decimated seven times) to the top bin at full rate.
    for (const int c : { 0, 5, 11, 12, 30, 47, 48, 100, 135, 171, 200, 227, 228, 240, 263 })
    {
        SCOPED_TRACE (c);
        const auto samples = sine (binFrequency (c), 3 * 22050);
        size_t frames = 0;
        const float* data = features.computeFeatures (samples.data(), samples.size(), frames);
        ASSERT_GT (frames, 200u);
        // Three seconds give 259 frames, so frames 86, 129 and 172 are looked at, well away from
        // both ends of the signal.
        for (const size_t frame : { frames / 3, frames / 2, 2 * frames / 3 })
            EXPECT_EQ (peakBin (data, frame), c) << "frame " << frame;
    }
}

TEST (FeatureModel, HarmonicChannelsAreTheSpectrumShiftedByTheHarmonicsInterval)
{
    ORVELLE_REQUIRE_RUNTIME();
    Features features;
    const auto samples = sine (binFrequency (150), 22050);
    size_t frames = 0;
    const float* data = features.computeFeatures (samples.data(), samples.size(), frames);
    const float* f = data + (frames / 2) * 264 * 8;

    // 36 * log2 of the harmonic, rounded, for 0.5 and 1 to 7: the third gives 57.06, so 57, and
    // the fifth 83.59, so 84.
    const int shifts[8] = { -36, 0, 36, 57, 72, 84, 93, 101 };
    for (int h = 0; h < 8; ++h)
        for (int c = 0; c < 264; ++c)
        {
            // Channel 2 at bin 200 must equal the spectrum at bin 236; at bin 240 the source would
            // be 276, past the last bin, so 0 is expected. The comparison is exact because the
            // values are shifted, not computed anew.
            const int source = c + shifts[h];
            const float expected = source >= 0 && source < 264 ? f[source * 8 + 1] : 0.0f;
            ASSERT_EQ (f[c * 8 + h], expected) << "channel " << h << " bin " << c;
        }
}
