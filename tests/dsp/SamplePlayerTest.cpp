// The sample player: reading positions, start and end points, the loop and its cross-fade, the
// restart fade, the base frequency. Most cases read a ramp sample (frame i holds i), so the
// output tells the position that was read exactly.
#include "SamplerTestSupport.h"

#include "core/Identifiers.h"
#include "dsp/sources/SamplePlayer.h"

namespace
{
using namespace orvelle::samplertest;
namespace ids = brc::ids;

/** One player and an output buffer; render() keeps the position and the playing flag. */
struct PlayerFixture : public ::testing::Test
{
    brc::SamplePlayer player;
    juce::AudioBuffer<float> out { 2, 256 };
    double position = 0.0;
    bool playing = false;

    std::vector<float> render (const brc::Sample& sample, int n, float ratio, bool restart = false,
                               const brc::Sample* oldSample = nullptr, bool wasPlaying = false, float oldRatio = 1.0f,
                               float oldLevel = 0.0f, int channel = 0)
    {
        out.clear();
        position = player.render (sample, oldSample, out, position, n, restart, wasPlaying, ratio, oldRatio, playing, oldLevel);
        return { out.getReadPointer (channel), out.getReadPointer (channel) + n };
    }
};

TEST_F (PlayerFixture, ReadsFramesAtTheRatioAndAdvancesByIt)
{
    // On a ramp the output is the position read: p + m r for output m, and the position ends at
    // p + n r. Whole positions at whole ratios read frames exactly; fractional ones interpolate.
    struct Case
    {
        double position;
        float ratio;
        int n;
        float tolerance;
    };

    const Case cases[] = { { 100.0, 1.0f, 64, 0.0f }, { 10.0, 2.0f, 64, 0.0f }, { 20.25, 0.5f, 32, 1.0e-4f } };
    auto sample = rampSample (1000);

    for (const auto& c : cases)
    {
        playing = true;
        position = c.position;

        const auto y = render (*sample, c.n, c.ratio);

        for (int m = 0; m < c.n; ++m)
            ASSERT_NEAR (y[(size_t) m], (float) c.position + c.ratio * (float) m, c.tolerance) << "ratio " << c.ratio << " output " << m;

        EXPECT_DOUBLE_EQ (position, c.position + c.n * (double) c.ratio) << "ratio " << c.ratio;
        EXPECT_TRUE (playing) << "ratio " << c.ratio;
    }
}

TEST_F (PlayerFixture, AMonoSamplePlaysOnBothChannels)
{
    auto sample = makeSample (sine (300.0, 44100.0, 2000, 0.5f, 1), 44100.0);
    playing = true;
    position = 3.5;
    render (*sample, 64, 1.3f);

    for (int m = 0; m < 64; ++m)
        ASSERT_EQ (out.getSample (0, m), out.getSample (1, m));

    EXPECT_GT (rms ({ out.getReadPointer (0), out.getReadPointer (0) + 64 }), 0.1);
}

TEST_F (PlayerFixture, WithoutRestartAStoppedPlayerRendersNothing)
{
    auto sample = rampSample (1000);
    playing = false;
    position = 40.0;
    out.clear();
    out.setSample (0, 0, 123.0f);

    const auto p = player.render (*sample, nullptr, out, position, 64, false, false, 1.0f, 1.0f, playing, 0.0f);

    EXPECT_EQ (p, 40.0);
    EXPECT_EQ (out.getSample (0, 0), 123.0f); // the caller's buffer stays as it was
}

TEST_F (PlayerFixture, ARestartBeginsAtTheStartPoint)
{
    auto sample = rampSample (1000, 2, { { ids::start, 0.25f } });
    position = 700.0;

    const auto y = render (*sample, 16, 1.0f, true);

    EXPECT_TRUE (playing);
    EXPECT_EQ (y[0], 250.0f);
    EXPECT_EQ (y[15], 265.0f);
}

TEST_F (PlayerFixture, ANonLoopingSampleStopsAtItsEndAndReadsSilenceBeyond)
{
    auto sample = rampSample (1000, 2, { { ids::end, 0.5f } });
    playing = true;
    position = 480.0;

    const auto y = render (*sample, 64, 1.0f);

    for (int m = 0; m < 20; ++m)
        EXPECT_EQ (y[(size_t) m], (float) (480 + m));

    for (int m = 20; m < 64; ++m)
        EXPECT_EQ (y[(size_t) m], 0.0f) << m;

    EXPECT_FALSE (playing);
}

TEST_F (PlayerFixture, ALoopNeverPassesItsEnd)
{
    // Loop [250, 750) of 1000 frames, played at an awkward ratio for a long time.
    auto sample = rampSample (1000, 2, { { ids::loopEnabled, true }, { ids::loopStart, 0.25f }, { ids::loopEnd, 0.75f } });
    playing = true;
    position = 200.0;

    for (int block = 0; block < 400; ++block)
    {
        const auto y = render (*sample, 64, 1.7f);

        for (int m = 0; m < 64; ++m)
            ASSERT_LE (y[(size_t) m], 750.0f) << block << ":" << m;

        if (block > 2)
        {
            ASSERT_GE (position, 250.0);
        }

        ASSERT_LT (position, 750.0);
        ASSERT_TRUE (playing);
    }
}

TEST_F (PlayerFixture, ALoopBeforeTheStartPointEndsTheNote)
{
    auto sample = rampSample (1000, 2, { { ids::loopEnabled, true }, { ids::loopStart, 0.1f }, { ids::loopEnd, 0.4f }, { ids::start, 0.3f } });
    render (*sample, 64, 1.0f, true);

    for (int block = 0; block < 4 && playing; ++block)
        render (*sample, 64, 1.0f);

    EXPECT_FALSE (playing);
}

TEST_F (PlayerFixture, ALoopReadsItsCrossfadeRegion)
{
    auto sample = rampSample (1000, 2, { { ids::loopEnabled, true }, { ids::loopStart, 0.25f }, { ids::loopEnd, 0.75f },
                                         { ids::loopCrossFade, 0.2f } });
    sample->rebuildLoopCrossfadeIfStale();
    playing = true;
    position = 660.0;

    const auto y = render (*sample, 64, 1.0f);

    // Loop [250, 750) with a cross-fade of L = 100 frames over [650, 750): frame 650 + k reads
    // (150 + k) k / L + (650 + k) (1 - k / L) = 650 - 4 k on the ramp.
    for (int m = 0; m < 64; ++m)
    {
        ASSERT_NEAR (y[(size_t) m], sample->getLoopCrossfadeFrame (0, 660 + m), 1.0e-3f) << m;
        ASSERT_NEAR (y[(size_t) m], 650.0f - 4.0f * (float) (10 + m), 1.0e-3f) << m;
    }
}

TEST (SamplePlayerBaseFrequency, FollowsRootNoteRatesAndFineTune)
{
    struct Case
    {
        int root;
        double fileRate, hostRate;
        float fineTune, expected;
    };

    const Case cases[] = {
        { 69, 44100.0, 44100.0, 0.0f, 440.0f },     { 60, 44100.0, 44100.0, 0.0f, 261.6256f },
        { 81, 48000.0, 48000.0, 0.0f, 880.0f },     { 69, 22050.0, 44100.0, 0.0f, 880.0f },
        { 69, 44100.0, 44100.0, 12.0f, 220.0f },    { -200, 44100.0, 44100.0, 0.0f, 1.0f },
        { 69, 0.0, 44100.0, 0.0f, 440.0f },
    };

    for (const auto& c : cases)
    {
        auto sample = makeSample (sine (100.0, c.fileRate > 0 ? c.fileRate : 44100.0, 16), c.fileRate,
                                  { { ids::rootNote, c.root }, { ids::fineTune, c.fineTune } });
        EXPECT_NEAR (brc::SamplePlayer::sampleBaseFrequency (*sample, c.hostRate), c.expected, c.expected * 1.0e-5f)
            << "root " << c.root << " rate " << c.fileRate;
    }
}

//==============================================================================
TEST_F (PlayerFixture, ARestartWithSilentOldLevelLeavesNoTail)
{
    auto oldNote = constantSample (1.0f, 2000);
    auto newNote = rampSample (1000);
    position = 300.0;

    const auto y = render (*newNote, 64, 1.0f, true, oldNote.get(), true, 1.0f, 0.0f);

    for (int m = 0; m < 64; ++m)
        ASSERT_EQ (y[(size_t) m], (float) m);

    EXPECT_EQ (player.getFadeLength(), 512);
}

TEST_F (PlayerFixture, ARestartFadesTheOldNoteOutOverTheNewOne)
{
    // Old note: a ramp read from 300 at ratio 2, sounding at level 0.8. The first raw frames of
    // the new note (a constant 0.5) carry the old tail faded from 0.8 to 0 over 512 frames.
    auto oldNote = rampSample (5000);
    auto newNote = constantSample (0.5f, 4000);
    position = 300.0;

    const auto y = render (*newNote, 64, 1.0f, true, oldNote.get(), true, 2.0f, 0.8f);

    ASSERT_TRUE (player.isFadeActive());
    ASSERT_EQ (player.getFadeLength(), 512);

    for (int k : { 0, 1, 100, 511 })
    {
        const float expected = (300.0f + 2.0f * (float) k) * 0.8f * (1.0f - (float) k / 512.0f) + 0.5f;
        EXPECT_NEAR (player.getFadeFrame (0, k), expected, 1.0e-3f) << k;
    }

    EXPECT_NEAR (y[10], (300.0f + 20.0f) * 0.8f * (1.0f - 10.0f / 512.0f) + 0.5f, 1.0e-3f);

    // Once the reading has passed the fade region it no longer applies.
    for (int block = 0; block < 9; ++block)
        render (*newNote, 64, 1.0f);

    EXPECT_FALSE (player.isFadeActive());
    EXPECT_EQ (render (*newNote, 64, 1.0f)[0], 0.5f);
}

TEST_F (PlayerFixture, ARestartNearTheOldSampleEndShortensTheFade)
{
    struct Case
    {
        double oldPosition;
        float oldRatio;
        int expectedLength;
    };

    // 1000 frames: 100 left after 900 give 100 frames at ratio 1 and 50 at ratio 2; 600 left
    // are more than a full fade at ratio 1.
    const Case cases[] = { { 900.0, 1.0f, 100 }, { 900.0, 2.0f, 50 }, { 400.0, 1.0f, 512 }, { 999.5, 4.0f, 0 } };
    auto oldNote = rampSample (1000);
    auto newNote = rampSample (1000);

    for (const auto& c : cases)
    {
        const int length = player.prepareRestartFade (*newNote, oldNote.get(), c.oldPosition, c.oldRatio, 1.0f, true);
        EXPECT_EQ (length, c.expectedLength) << c.oldPosition << " at " << c.oldRatio;
        EXPECT_EQ (player.isFadeActive(), c.expectedLength > 0);
    }

    EXPECT_EQ (player.prepareRestartFade (*newNote, nullptr, 100.0, 1.0f, 1.0f, true), 0);
    EXPECT_EQ (player.prepareRestartFade (*newNote, oldNote.get(), 100.0, 1.0f, 1.0f, false), 0);
}

TEST_F (PlayerFixture, TheFadeNeverGrowsBeyondItsBuiltLength)
{
    // A very slow old note near its end would ask for thousands of frames.
    auto oldNote = rampSample (1000);
    auto newNote = rampSample (1000);
    EXPECT_EQ (player.prepareRestartFade (*newNote, oldNote.get(), 998.0, 0.001f, 1.0f, true), 512);
}

//==============================================================================
TEST_F (PlayerFixture, NonFiniteFramesPassThroughAndAreReported)
{
    auto audio = sine (200.0, 44100.0, 1000);
    audio.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    auto sample = makeSample (audio, 44100.0);
    LogCapture log;

    playing = true;
    const auto y = render (*sample, 64, 1.0f);

    // Frame 10 is the second point of output 9 and the first of output 10. The reports share one
    // rate limit, so the first of them is the one that reaches the log.
    EXPECT_TRUE (std::isnan (y[9]));
    EXPECT_TRUE (std::isnan (y[10]));
    EXPECT_TRUE (std::isfinite (y[20]));
    EXPECT_TRUE (log.contains ("NaN/Inf in rawBuf y1 at ch=0 idx=10 n=9"));
    EXPECT_EQ (log.count ("NaN/Inf"), 1);
}

TEST_F (PlayerFixture, ExtremeRatiosAndBrokenInputsStayInsideTheSample)
{
    auto sample = rampSample (1000);

    playing = true;
    position = 0.0;
    auto y = render (*sample, 64, 5000.0f);
    EXPECT_EQ (y[0], 0.0f);
    EXPECT_EQ (y[1], 0.0f); // frame 5000 lies beyond the sample
    EXPECT_FALSE (playing);

    const float broken[] = { std::numeric_limits<float>::quiet_NaN(), -3.0f, std::numeric_limits<float>::infinity() };

    for (const auto ratio : broken)
    {
        playing = true;
        position = 10.0;
        y = render (*sample, 64, ratio);

        for (const auto v : y)
            ASSERT_TRUE (std::isfinite (v));
    }

    playing = true;
    position = std::numeric_limits<double>::quiet_NaN();
    y = render (*sample, 64, 1.0f);
    EXPECT_EQ (y[5], 5.0f);

    brc::Sample::Ptr unloaded (new brc::Sample());
    playing = true;
    y = render (*unloaded, 64, 1.0f, true, sample.get(), true, 1.0f, 1.0f);
    EXPECT_TRUE (std::isfinite (y[0]));
    EXPECT_FALSE (playing);
}
} // namespace
