// The noise insert: its recordings, the looped player (exact with a ramp recording), and the
// module's gating, balance, mix curve, ramps and stability.

#include "dsp/effects/EffectMixCurve.h"
#include "dsp/sources/Noise.h"
#include "dsp/sources/NoiseRecordingPlayer.h"
#include "dsp/sources/NoiseRecordings.h"

#include "OscillatorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using brc::Noise;
using brc::NoiseRecordingPlayer;
using brc::NoiseRecordings;
using namespace orvelle::osctest;

//==============================================================================
TEST (NoiseRecordingSet, TheTenEmbeddedRecordingsDecodeAsStereoAtTheirOwnRates)
{
    const auto recordings = NoiseRecordings::getShared();
    ASSERT_NE (recordings, nullptr);

    for (int type = 0; type < NoiseRecordings::numRecordings; ++type)
    {
        // The set is indexed from zero in the same order as the types, so the loop also checks
        // that each index yields a decoded recording.
        const auto& recording = (*recordings)[type];
        EXPECT_EQ (recording.audio.getNumChannels(), 2) << recording.fileName;
        EXPECT_GT (recording.audio.getNumSamples(), 48000) << recording.fileName << ": more than a second";
        // Index 6 is the one recording at 44.1 kHz. The ramp set below copies this exception,
        // because the player has to step through that type at a different speed.
        EXPECT_EQ (recording.sampleRate, type == 6 ? 44100.0 : 48000.0) << recording.fileName;
        // This overload looks at the left channel only and rejects a recording that decoded to
        // silence. The next one takes both channels together and rejects samples beyond full
        // scale.
        EXPECT_GT (recording.audio.getMagnitude (0, 0, recording.audio.getNumSamples()), 0.001f) << recording.fileName;
        EXPECT_LE (recording.audio.getMagnitude (0, recording.audio.getNumSamples()), 1.0f) << recording.fileName;
    }

    // File names count from one and indices from zero, so index 6 must hold the file numbered 7.
    // This catches a set stored in another order, such as an alphabetical one that puts 10 before
    // 2.
    EXPECT_EQ (juce::String ((*recordings)[6].fileName), "7 Dirty Vinyl.wav");
    EXPECT_EQ (juce::String ((*recordings)[9].fileName), "10 Space Wind.aif");
}

TEST (NoiseRecordingSet, EveryNoiseModuleSharesOneDecodedSet)
{
    ModuleParams a (recordFor ("InsertFx-InsertFx0-Noise1"));
    ModuleParams b (recordFor ("InsertFx-InsertFx1-Noise3"));
    auto first = makeModule<Noise> (a);
    auto second = makeModule<Noise> (b);
    EXPECT_EQ (first->getPlayer().getRecordings(), second->getPlayer().getRecordings());
    // Two null pointers would also compare equal, so the line above proves sharing only together
    // with this one.
    EXPECT_NE (first->getPlayer().getRecordings(), nullptr);
}

//==============================================================================
/** Recordings whose sample value is the frame index (left) and minus it (right). */
std::shared_ptr<NoiseRecordings> rampRecordings (int length, double rate = 48000.0, int shortType = -1, int shortLength = 0)
{
    auto set = std::make_shared<NoiseRecordings>();

    for (int type = 0; type < NoiseRecordings::numRecordings; ++type)
    {
        // With the default shortType of -1 no type matches and all recordings get the same length.
        // A shortLength of 0 leaves that one type without frames.
        const int n = type == shortType ? shortLength : length;
        auto& recording = (*set)[type];
        recording.audio.setSize (2, n);
        // Type 6 stays at 44.1 kHz whatever rate is passed in, as in the embedded set.
        recording.sampleRate = type == 6 ? 44100.0 : rate;

        for (int i = 0; i < n; ++i)
        {
            // With a ramp the output reveals the playhead: linear interpolation at position 9.25
            // gives 9.25 times the type gain. Whole numbers this small are exact in a float, so
            // tests can compare closely. The negated right channel shows up swapped channels.
            recording.audio.setSample (0, i, static_cast<float> (i));
            recording.audio.setSample (1, i, -static_cast<float> (i));
        }
    }

    return set;
}

std::vector<float> play (NoiseRecordingPlayer& player, int type, int numSamples, std::vector<float>* right = nullptr)
{
    // The buffers start at zero, so a type that plays nothing returns plain zeros, and any other
    // result is the player's own contribution at a gain of 1.
    std::vector<float> left (static_cast<size_t> (numSamples), 0.0f), r (static_cast<size_t> (numSamples), 0.0f);
    player.addFrames (type, left.data(), r.data(), numSamples, 1.0f);
    if (right != nullptr)
        *right = r;
    return left;
}

TEST (NoiseRecordingPlayer, At48kHzItAdvancesOneFramePerSampleAndWrapsSmoothly)
{
    NoiseRecordingPlayer player;
    player.setRecordings (rampRecordings (100));
    player.setSampleRate (48000.0);

    std::vector<float> right;
    // 250 samples over 100 frames pass the loop point twice: samples 100 and 200 read frame 0
    // again, and the last one, 249, reads frame 49.
    const auto left = play (player, 2, 250, &right); // type 2 has gain 1

    for (int k = 0; k < 250; ++k)
    {
        ASSERT_FLOAT_EQ (left[static_cast<size_t> (k)], static_cast<float> (k % 100)) << k;
        ASSERT_FLOAT_EQ (right[static_cast<size_t> (k)], -static_cast<float> (k % 100)) << k;
    }
}

TEST (NoiseRecordingPlayer, OtherRatesInterpolateAndTheLastFrameLeadsToTheFirst)
{
    NoiseRecordingPlayer player;
    player.setRecordings (rampRecordings (10));
    player.setSampleRate (96000.0); // half a frame per sample

    // Twenty samples make one loop of ten frames. Sample 19 stands at 9.5 and blends frame 9 with
    // frame 0 into 4.5; sample 20 is back at 0, and the last four repeat the start.
    const auto out = play (player, 2, 24);
    const float expected[] = { 0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 6.5f, 7, 7.5f, 8, 8.5f, 9,
                               4.5f /* halfway from frame 9 back to frame 0 */, 0, 0.5f, 1, 1.5f };
    for (size_t k = 0; k < 24; ++k)
        EXPECT_FLOAT_EQ (out[k], expected[k]) << k;
}

TEST (NoiseRecordingPlayer, TypeGainsScaleEachRecording)
{
    for (int type = 0; type < NoiseRecordings::numRecordings; ++type)
    {
        NoiseRecordingPlayer player;
        player.setRecordings (rampRecordings (100));
        // The player runs at the recording's own rate, so the first sample falls on a whole frame
        // and the gain is the only factor left.
        player.setSampleRate (type == 6 ? 44100.0 : 48000.0);
        // Frame 0 holds the value 0, which would hide any gain. Frame 10 makes it visible: type 0
        // must give 10 * 0.5 = 5.
        player.setPosition (10.0);
        EXPECT_FLOAT_EQ (play (player, type, 1)[0], 10.0f * NoiseRecordingPlayer::typeGains[static_cast<size_t> (type)]) << type;
    }

    // The loop above compares the player with its own table and would pass for any numbers in it.
    // These lines pin some of the values themselves.
    EXPECT_FLOAT_EQ (NoiseRecordingPlayer::typeGains[0], 0.5f);
    EXPECT_FLOAT_EQ (NoiseRecordingPlayer::typeGains[1], 0.92f);
    EXPECT_FLOAT_EQ (NoiseRecordingPlayer::typeGains[2], 1.0f);
    EXPECT_FLOAT_EQ (NoiseRecordingPlayer::typeGains[9], 0.85f);
}

TEST (NoiseRecordingPlayer, DirtyVinylPlaysAtItsOwnRate)
{
    // The 44.1 kHz recording, read at 44.1 kHz, advances one frame per sample; read as if it
    // were 48 kHz it would run 8.8 % fast.
    NoiseRecordingPlayer player;
    player.setRecordings (rampRecordings (1000));
    player.setSampleRate (44100.0);

    // 0.85 below is the gain of type 6, so sample 99 must be close to 84.15.
    const auto vinyl = play (player, 6, 100);
    for (size_t k = 0; k < 100; ++k)
        ASSERT_NEAR (vinyl[k], 0.85f * static_cast<float> (k), 1e-4f) << k;

    // A 48 kHz recording at 44.1 kHz steps 48000 / 44100 frames per sample.
    player.setPosition (0.0);
    const auto white = play (player, 2, 100);
    // The step is rounded to float first and then widened for the comparison. It is about 1.0884,
    // so sample 99 should lie near frame 107.76.
    const double step = static_cast<double> (static_cast<float> (48000.0 / 44100.0));
    for (size_t k = 0; k < 100; ++k)
        ASSERT_NEAR (white[k], step * static_cast<double> (k), 1e-3) << k;
}

TEST (NoiseRecordingPlayer, SwitchingToAShorterRecordingWrapsThePositionFirst)
{
    // The shared position may lie past the end of the next recording; it is wrapped into its
    // length before anything is read, so no frame beyond its end is touched.
    NoiseRecordingPlayer player;
    // Only type 4 is short, with 30 frames; the others have 1000.
    player.setRecordings (rampRecordings (1000, 48000.0, 4, 30));
    player.setSampleRate (48000.0);

    // One position serves all types, so playing type 2 for 500 samples puts it far beyond the 30
    // frames of type 4.
    play (player, 2, 500);
    EXPECT_DOUBLE_EQ (player.getPosition(), 500.0);

    const auto shortOne = play (player, 4, 40);
    // 500 % 30 is 20, so the first sample is 0.85 * 20 = 17, and the loop point comes ten samples
    // later.
    for (size_t k = 0; k < 40; ++k)
        ASSERT_FLOAT_EQ (shortOne[k], 0.85f * static_cast<float> ((500 + k) % 30)) << k;

    // Exactly at the end of the shorter recording as well.
    player.setPosition (30.0);
    EXPECT_FLOAT_EQ (play (player, 4, 1)[0], 0.0f);
    // 29.5 is still inside the recording and must not be wrapped. It lies halfway between frame 29
    // and frame 0, which gives 14.5 before the gain.
    player.setPosition (29.5);
    EXPECT_FLOAT_EQ (play (player, 4, 1)[0], 0.85f * 14.5f);
}

TEST (NoiseRecordingPlayer, UnknownTypesAndMissingRecordingsAreSilent)
{
    NoiseRecordingPlayer player;
    // Type 3 exists but has no frames, so it covers the empty recording, while -1, 10 and 1000
    // below cover indices outside the set.
    player.setRecordings (rampRecordings (100, 48000.0, 3, 0));
    player.setSampleRate (48000.0);
    player.setPosition (12.0);

    for (const int type : { -1, 3, 10, 1000 })
    {
        const auto out = play (player, type, 16);
        for (const float v : out)
            EXPECT_EQ (v, 0.0f) << type;
        // A type that cannot play must not move the playhead either, so a later valid type goes on
        // from where the last one stopped.
        EXPECT_DOUBLE_EQ (player.getPosition(), 12.0) << type;
    }

    // This player was given neither recordings nor a sample rate, and must still return silence.
    NoiseRecordingPlayer empty;
    EXPECT_EQ (play (empty, 0, 4), std::vector<float> (4, 0.0f));
}

//==============================================================================
TEST (NoiseMixCurve, PassesThroughItsPointsAndClampsOutside)
{
    struct Case
    {
        float x;
        float expected;
    };

    // The points lie at twelfths of the range, with straight lines between them: 4.5 / 12 is
    // midway between 0.5 and 0.8 and gives 0.65. At one half the curve is at 0.999 and reaches 1
    // only at 7 / 12. Values outside the range clamp, and NaN counts as 0.
    const Case cases[] = {
        { 0.0f, 0.0f },   { 1.0f / 12.0f, 0.05f }, { 2.0f / 12.0f, 0.1f }, { 3.0f / 12.0f, 0.2f }, { 4.0f / 12.0f, 0.5f },
        { 5.0f / 12.0f, 0.8f }, { 0.5f, 0.999f }, { 7.0f / 12.0f, 1.0f }, { 0.9f, 1.0f }, { 1.0f, 1.0f }, { 3.0f, 1.0f },
        { 4.5f / 12.0f, 0.65f }, { 0.5f / 12.0f, 0.025f }, { -0.01f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (brc::effectMixCurve (c.x), c.expected, 1e-5f) << c.x;
}

//==============================================================================
/** A Noise module with a source of voice envelopes cabled to "noiseADSRIn". */
struct NoiseFixture
{
    explicit NoiseFixture (double rate = 48000.0, int numEnvelopes = 1)
        : params (recordFor ("InsertFx-InsertFx0-Noise1")), envelopes (numEnvelopes), sampleRate (rate)
    {
        params.set ("on", 1.0f);
        params.set ("amount", 1.0f);
        params.set ("balance", 0.5f);
        params.set ("low", 6.0f);
        params.set ("high", 20000.0f);
        params.set ("drywet", 1.0f);
        params.set ("noise_type", 0.0f);
        module = makeModule<Noise> (params);

        // All envelopes are cabled to the same input, as several voices would be. With
        // numEnvelopes at 0 the input has no cable at all.
        for (int i = 0; i < numEnvelopes; ++i)
            connect (*envelopes.getOutputs()[i], *module->getInput ("noiseADSRIn"));

        // Preparing comes after the parameters are set and the cables laid, so a test starts from
        // these values and not from a ramp towards them.
        module->prepare (rate, 64);
    }

    void setEnvelope (int index, float value) { envelopes.fill (index, value); }

    void setInputs (float left, float right)
    {
        // These inputs have no cable and keep their samples, so one call holds for all blocks
        // rendered afterwards.
        setInput (*module, "in0", left);
        setInput (*module, "in1", right);
    }

    Capture render (int numSamples) { return renderModule (*module, numSamples); }

    ModuleParams params;
    SourceModule envelopes;
    double sampleRate;
    // Declared last and therefore destroyed first, while the parameters it looked up and the
    // envelope outputs its cables point at still exist.
    std::unique_ptr<Noise> module;
};

TEST (NoiseModule, VoiceEnvelopesGateTheNoise)
{
    NoiseFixture f (48000.0, 3);
    f.setInputs (0.0f, 0.0f);

    // No voice sounds: silence.
    EXPECT_EQ (rms (f.render (4800).left), 0.0);

    // The largest envelope opens the gate through a 5 ms follower.
    f.setEnvelope (0, 0.2f);
    f.setEnvelope (1, -3.0f);
    // The target must be the maximum, 1. A sum would give -1.8, and the largest magnitude would be
    // 3.
    f.setEnvelope (2, 1.0f);
    // 240 samples are 5 ms at 48 kHz, one time constant, so the follower should have covered 1 -
    // 1/e of the way, about 0.632.
    f.render (240);
    EXPECT_NEAR (f.module->getEnvelope(), 1.0f - std::exp (-1.0f), 0.01f);

    const auto open = f.render (9600);
    EXPECT_GT (rms (open.left), 0.01);
    EXPECT_GT (rms (open.right), 0.01);

    // The voices end: the noise is gone within a few milliseconds.
    for (int i = 0; i < 3; ++i)
        f.setEnvelope (i, 0.0f);
    const auto closing = f.render (4800);
    // Only the last 480 samples are measured. They begin 90 ms after the envelopes fell, which is
    // 18 time constants, so what remains is far below the limit.
    EXPECT_LT (rms (closing.left, 4800 - 480), 1e-4 * rms (open.left));
}

TEST (NoiseModule, NothingConnectedMeansNoNoise)
{
    NoiseFixture f (48000.0, 0);
    f.setInputs (0.0f, 0.0f);
    const auto out = f.render (9600);
    EXPECT_EQ (rms (out.left), 0.0);
    EXPECT_EQ (rms (out.right), 0.0);
}

TEST (NoiseModule, BalanceZeroPutsTheNoiseLeftOnly)
{
    NoiseFixture f;
    // The module is not prepared again, so the exact zero on the right also requires the new
    // balance to hold from the first block.
    f.params.set ("balance", 0.0f);
    f.setInputs (0.0f, 0.0f);
    f.setEnvelope (0, 1.0f);

    const auto out = f.render (9600);
    EXPECT_GT (rms (out.left), 0.01);
    EXPECT_EQ (rms (out.right), 0.0);
}

TEST (NoiseModule, DryWetZeroPassesTheInputAndOneHalfScalesBothBy0999)
{
    {
        NoiseFixture f;
        f.params.set ("drywet", 0.0f);
        // A changed mix normally ramps over half a second. Preparing again makes the module start
        // at the new value, which the exact comparison from sample 0 depends on.
        f.module->prepare (48000.0, 64);
        f.setEnvelope (0, 1.0f);
        f.setInputs (0.25f, -0.5f);
        const auto out = f.render (4800);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            // The gate is open here, so exact equality means that the noise is multiplied by zero
            // and the dry signal by exactly one.
            ASSERT_EQ (out.left[i], 0.25f);
            ASSERT_EQ (out.right[i], -0.5f);
        }
    }

    {
        // No voice: the wet side is silent, so the output is the dry side alone.
        NoiseFixture f;
        f.params.set ("drywet", 0.5f);
        f.module->prepare (48000.0, 64);
        f.setInputs (0.25f, -0.5f);
        const auto out = f.render (4800);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_FLOAT_EQ (out.left[i], 0.999f * 0.25f);
            ASSERT_FLOAT_EQ (out.right[i], 0.999f * -0.5f);
        }
    }

    {
        // drywet 1 with no voice: silent.
        NoiseFixture f;
        f.setInputs (0.25f, -0.5f);
        EXPECT_EQ (rms (f.render (4800).left), 0.0);
    }
}

TEST (NoiseModule, AMixChangeTakesHalfASecondOfBlocks)
{
    NoiseFixture f (48000.0);
    f.params.set ("drywet", 0.0f);
    f.module->prepare (48000.0, 64);
    f.setInputs (1.0f, 1.0f);
    // With an input of 1 and no voice sounding, the output is the dry gain itself, which the
    // checks below read directly.
    f.render (640);

    f.params.set ("drywet", 1.0f);
    const int steps = static_cast<int> (std::floor (0.5 / 64.0 * 48000.0)); // 375 blocks
    // Four blocks beyond the ramp show that the dry signal stays away once it has gone.
    const auto out = f.render (64 * (steps + 4));

    // Before the last step some dry signal remains; from the block after it, none.
    EXPECT_GT (out.left[static_cast<size_t> (64 * (steps - 2))], 0.0f);
    for (size_t i = static_cast<size_t> (64 * steps); i < out.left.size(); ++i)
        ASSERT_EQ (out.left[i], 0.0f) << i;

    // The dry gain falls monotonically along the curve (no click from a jump).
    for (size_t i = 1; i < static_cast<size_t> (64 * steps); ++i)
        ASSERT_LE (out.left[i], out.left[i - 1] + 1e-6f) << i;
}

TEST (NoiseModule, ACutChangeTakesTenMillisecondsOfBlocks)
{
    // floor (rate * 0.01 / 64) blocks: 7 at 48 kHz, 6 at 44.1 kHz; the cutoff moves in equal steps.
    for (const double rate : { 48000.0, 44100.0 })
    {
        NoiseFixture f (rate);
        f.setInputs (0.0f, 0.0f);
        f.setEnvelope (0, 1.0f);
        f.render (640);

        f.params.set ("low", 500.0f);
        f.params.set ("high", 1000.0f);
        const int steps = static_cast<int> (std::floor (rate * 0.01 / 64.0));

        // The two extra blocks check that the cutoffs stop at their targets, since the expected
        // progress is held at 1.
        for (int b = 1; b <= steps + 2; ++b)
        {
            f.render (64);
            // The first block already takes a step: at 48 kHz the high cut goes from 20000 to
            // about 17285.7 Hz, and the low cut from 6 to about 76.6 Hz.
            const float progress = (float) juce::jmin (b, steps) / (float) steps;

            for (int channel = 0; channel < 2; ++channel)
            {
                // getCut takes true for the high cut and false for the low cut. Each channel has
                // its own filter, and both must move alike.
                EXPECT_NEAR (f.module->getCut (true, channel).getSmoothedCutoff(), 20000.0f + (1000.0f - 20000.0f) * progress, 0.05f)
                    << rate << " block " << b << " channel " << channel;
                EXPECT_NEAR (f.module->getCut (false, channel).getSmoothedCutoff(), 6.0f + (500.0f - 6.0f) * progress, 0.01f)
                    << rate << " block " << b << " channel " << channel;
            }
        }
    }
}

TEST (NoiseModule, TheDefaultHighCutStaysStableAtLowSampleRates)
{
    // At these rates half the sample rate is 11025 and 16000 Hz, so the default high cut of 20 kHz
    // lies above what the filter can represent.
    for (const double rate : { 22050.0, 32000.0 })
    {
        NoiseFixture f (rate);
        f.setInputs (0.0f, 0.0f);
        f.setEnvelope (0, 1.0f);
        const auto out = f.render (static_cast<int> (rate) * 2);

        float peak = 0.0f;
        for (const float v : out.left)
            peak = std::max (peak, std::abs (v));

        EXPECT_TRUE (std::isfinite (peak)) << rate;
        EXPECT_LT (peak, 2.0f) << rate;
        // The lower bound keeps a silent module from passing as a stable one.
        EXPECT_GT (peak, 0.01f) << rate;
    }
}

TEST (NoiseModule, TheCutsShapeTheNoise)
{
    // A low-pass at 200 Hz takes far more energy out of white noise than one at 20 kHz.
    NoiseFixture wide, narrow;
    narrow.params.set ("high", 200.0f);
    narrow.module->prepare (48000.0, 64);

    for (auto* f : { &wide, &narrow })
    {
        f->setInputs (0.0f, 0.0f);
        f->setEnvelope (0, 1.0f);
    }

    // The first 4800 samples are left out, so the opening of the gate does not count towards
    // either level.
    const double wideLevel = rms (wide.render (48000).left, 4800);
    const double narrowLevel = rms (narrow.render (48000).left, 4800);
    // For ideal filters on white noise the level follows the square root of the bandwidth: 200 Hz
    // against 20 kHz gives about 0.1. The limit of 0.2 leaves room for a real filter slope.
    EXPECT_LT (narrowLevel, 0.2 * wideLevel);
}

TEST (NoiseModule, ANewNoiseTypeContinuesFromTheSharedPosition)
{
    NoiseFixture f;
    f.setInputs (0.0f, 0.0f);
    f.setEnvelope (0, 1.0f);
    f.render (6400);
    // At 48 kHz type 0 advances one frame per sample. The recording is longer than 48000 frames,
    // so the position has not wrapped yet.
    EXPECT_DOUBLE_EQ (f.module->getPlayer().getPosition(), 6400.0);

    f.params.set ("noise_type", 2.0f);
    f.render (64);
    // 64 further frames on top of 6400: choosing another type does not rewind the playhead.
    EXPECT_DOUBLE_EQ (f.module->getPlayer().getPosition(), 6464.0);
}

TEST (NoiseModule, OnIsTheEnableParameterAndTheInactiveStepSilences)
{
    NoiseFixture f;
    f.setInputs (0.5f, 0.5f);
    f.params.set ("drywet", 0.0f);
    f.module->prepare (48000.0, 64);
    EXPECT_EQ (f.module->getEnableParam(), &f.params["on"]);

    f.render (64);
    f.params.set ("on", 0.0f);
    EXPECT_FALSE (f.module->isActive());
    // An inactive module is rendered through processInactive. At drywet 0 the block before carried
    // the input of 0.5, so zeros here rule out both stale output and a dry signal passed through.
    const auto out = f.render (64);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_EQ (out.left[i], 0.0f);
}
} // namespace
