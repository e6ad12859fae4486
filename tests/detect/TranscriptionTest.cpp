// The note transcription driver: frame alignment at the lookahead's edge, progress, and runs
// that do not depend on what ran before.

#include "detect/transcription/BasicPitch.h"

#include "DetectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brc;

namespace
{
// Sine of amplitude 0.4 at 261.63 Hz for a rate of 22050. The phase comes from the sample index
// alone, so a shorter tone equals the start of a longer one.
std::vector<float> tone (int samples)
{
    std::vector<float> s (static_cast<size_t> (samples));
    for (int i = 0; i < samples; ++i)
        s[static_cast<size_t> (i)] = 0.4f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 261.63 * i / 22050.0));
    return s;
}
} // namespace

TEST (Transcription, FrameCountsAtTheLookaheadsEdge)
{
    ORVELLE_REQUIRE_RUNTIME();
    BasicPitch pitch;

    struct Case
    {
        // The frame count expected below is samples / 256 + 1 in integer division: 9 * 256 - 1 =
        // 2303 gives 8 + 1 = 9, and 12 * 256 + 7 = 3079 gives 12 + 1 = 13.
        int samples;
        size_t frames;
        // Fractions in call order, frame index over frame count, starting at index 10. With 13
        // frames the indices 10, 11 and 12 report; with 10 frames there is no such index, so the
        // callback must stay silent.
        std::vector<float> progress;
    };
    for (const auto& c : { Case { 9 * 256 - 1, 9, {} },            // one frame short: nothing to run
                           Case { 9 * 256, 10, {} },                // main pass empty, rows from the tail
                           Case { 10 * 256, 11, { 10.0f / 11.0f } },
                           Case { 12 * 256 + 7, 13, { 10.0f / 13.0f, 11.0f / 13.0f, 12.0f / 13.0f } } })
    {
        SCOPED_TRACE (c.samples);
        const auto samples = tone (c.samples);
        std::vector<float> seen;
        pitch.transcribe (samples.data(), c.samples, [&seen] (float x) { seen.push_back (x); });
        EXPECT_EQ (pitch.getNumFrames(), c.frames);
        // Compared without tolerance, so the driver has to arrive at the same single-precision
        // quotients.
        EXPECT_EQ (seen, c.progress);

        // Below 10 frames the frame count is still reported, but the posteriorgrams hold no rows.
        const size_t rows = c.frames < 10 ? 0 : c.frames;
        EXPECT_EQ (pitch.getContourPosteriorgram().size(), rows);
        EXPECT_EQ (pitch.getNotePosteriorgram().size(), rows);
        EXPECT_EQ (pitch.getOnsetPosteriorgram().size(), rows);
        for (const auto& row : pitch.getNotePosteriorgram())
            for (float v : row)
                ASSERT_TRUE (v > 0.0f && v < 1.0f); // sigmoid output: every row was written
    }
}

// Short, long, short on one object: state carried over from the 259-frame run would show in the
// second 87-frame result.
TEST (Transcription, RunsAreIndependentOfTheRunBefore)
{
    ORVELLE_REQUIRE_RUNTIME();
    BasicPitch pitch;
    const auto shortSignal = tone (22050), longSignal = tone (3 * 22050);

    pitch.transcribe (shortSignal.data(), 22050, [] (float) {});
    // Plain auto makes copies, so the later runs cannot overwrite these references.
    const auto contour = pitch.getContourPosteriorgram();
    const auto notes = pitch.getNotePosteriorgram();
    const auto onsets = pitch.getOnsetPosteriorgram();
    const auto events = pitch.getNoteEvents();

    pitch.transcribe (longSignal.data(), 3 * 22050, [] (float) {});
    EXPECT_EQ (pitch.getNotePosteriorgram().size(), static_cast<size_t> (3 * 22050 / 256 + 1));

    pitch.transcribe (shortSignal.data(), 22050, [] (float) {});
    EXPECT_EQ (pitch.getContourPosteriorgram(), contour);
    EXPECT_EQ (pitch.getNotePosteriorgram(), notes);
    EXPECT_EQ (pitch.getOnsetPosteriorgram(), onsets);
    // Fatal on a mismatch, because the loop below indexes both lists by the first run's size.
    ASSERT_EQ (pitch.getNoteEvents().size(), events.size());
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ (pitch.getNoteEvents()[i].pitch, events[i].pitch);
        EXPECT_EQ (pitch.getNoteEvents()[i].startFrame, events[i].startFrame);
        EXPECT_EQ (pitch.getNoteEvents()[i].endFrame, events[i].endFrame);
    }
}

TEST (Transcription, AFailingFeatureModelLeavesTheLastOutcomeUntouched)
{
    // A model that cannot be had fails at the features, short signals and those featured in
    // windows alike, before any posteriorgram is resized.
    for (const size_t frames : { size_t { 40 }, BasicPitch::featureWindowFrames + 40 })
    {
        SCOPED_TRACE (frames);
        // A new object per length, so the last outcome here is the initial, empty one.
        BasicPitch pitch (std::make_unique<CnnModelSet>(), std::make_unique<Features> (Features::ModelSource {}));
        const std::vector<float> samples (frames * 256, 0.1f);
        try
        {
            pitch.transcribe (samples.data(), static_cast<int> (samples.size()), [] (float) {});
            // Records the failure without throwing, so the checks after the catch still run.
            ADD_FAILURE() << "transcribed without a model";
        }
        catch (const std::runtime_error& e)
        {
            // Compares the text, not the pointers. An exception of another type is not caught here
            // and fails the test.
            EXPECT_STREQ (e.what(), "Model data not accessible");
        }
        EXPECT_TRUE (pitch.getNotePosteriorgram().empty());
        EXPECT_TRUE (pitch.getOnsetPosteriorgram().empty());
        EXPECT_TRUE (pitch.getContourPosteriorgram().empty());
        EXPECT_TRUE (pitch.getNoteEvents().empty());
    }
}
