// The sampler module: normal-mode resampling at the key's pitch, the region fades, note starts
// inside a block, a busy lock, the speed factors, and warp mode's latency and tempo following.
#include "SamplerTestSupport.h"

#include "core/Identifiers.h"
#include "dsp/sources/Sampler.h"

#include <atomic>
#include <thread>

namespace
{
using namespace orvelle::samplertest;
namespace ids = brc::ids;

struct SamplerFixture : public ModuleBlockFixture<brc::Sampler>
{
    void SetUp() override
    {
        params.set ("Synth-Sampler1-On", 1.0f);
        params.set ("Synth-Sampler1-Keyfollow", 1.0f);
        params.set ("Synth-Sampler1-Attack", 0.0f);
        params.set ("Synth-Sampler1-Decay", 1.0f);
        params.set ("Synth-Sampler1-Warp_speed", 2.0f);
        module = makeSampler ("Synth-Voice0-Sampler1");
    }

    std::unique_ptr<brc::Sampler> makeSampler (const juce::String& id)
    {
        auto m = makeModule<brc::Sampler> (id, params.context());
        m->prepare (44100.0, 64);
        m->getStretcher().setSeed (3);
        return m;
    }

    Rendered play (int note, int blocks, brc::Sampler* m = nullptr)
    {
        Rendered r;
        playKey (note, m);
        block (r, { noteOn (note, 100, 0) }, m);

        for (int b = 1; b < blocks; ++b)
            block (r, {}, m);

        return r;
    }

    static brc::Sample::Ptr a440 (int frames = 88200, float bpm = 120.0f)
    {
        return makeSample (sine (440.0, 44100.0, frames), 44100.0, { { ids::rootNote, 69 }, { ids::bpm, bpm } });
    }
};

TEST_F (SamplerFixture, NormalModePlaysThePitchOfTheKey)
{
    module->setSample (a440());
    const std::pair<int, double> cases[] = { { 69, 440.0 }, { 81, 880.0 }, { 64, 440.0 * std::pow (2.0, -5.0 / 12.0) } };

    for (const auto& [note, expected] : cases)
    {
        const auto r = play (note, 80);
        const auto f = dominantFrequency (r.left, 44100.0, expected * 0.9, expected * 1.1, 512, 5120);
        EXPECT_NEAR (f, expected * 261.62 / 261.6256, expected * 0.001) << "note " << note;
        EXPECT_NEAR (rms (r.right, 512, 5120), 0.5 / std::sqrt (2.0), 0.01) << "note " << note;
    }
}

TEST_F (SamplerFixture, WithoutKeyFollowTheSamplePlaysAtItsOwnPitchMovedOnlyByTune)
{
    params.set ("Synth-Sampler1-Keyfollow", 0.0f);
    module->setSample (a440());
    fillPort (*module->getInput ("tuneModIn"), 5.0f);
    fillPort (*module->getInput ("pitch_mod_in"), 0.5f);

    auto r = play (84, 80);
    EXPECT_NEAR (dominantFrequency (r.left, 44100.0, 400.0, 480.0, 512, 5120), 440.0, 0.2);

    params.set ("Synth-Sampler1-Tune", 100.0f);
    r = play (84, 80);
    EXPECT_NEAR (dominantFrequency (r.left, 44100.0, 440.0, 500.0, 512, 5120), 440.0 * 1.0594631, 0.3);
}

TEST (SamplerSpeedFactor, FollowsTheChoiceAndFallsBackToOne)
{
    const std::pair<int, float> cases[] = { { 0, 0.25f }, { 1, 0.5f }, { 2, 1.0f }, { 3, 1.5f }, { 4, 2.0f },
                                            { 5, 3.0f }, { 6, 4.0f }, { -1, 1.0f }, { 7, 1.0f }, { 100, 1.0f } };

    for (const auto& [index, factor] : cases)
        EXPECT_EQ (brc::Sampler::warpSpeedFactor (index), factor) << index;
}

TEST (SamplerFadeGain, RisesOverTheAttackAndFallsOverTheRestOfTheRegion)
{
    struct Case
    {
        double x;
        float attack, decay, expected;
    };

    // Region 0..1000.
    const Case cases[] = {
        { -10.0, 0.0f, 1.0f, 0.0f },  { 0.0, 0.0f, 1.0f, 1.0f },  { 999.0, 0.0f, 1.0f, 1.0f }, // no fades
        { 250.0, 0.5f, 0.5f, 0.5f },  { 600.0, 0.5f, 0.5f, 1.0f }, { 875.0, 0.5f, 0.5f, 0.5f }, // fade out from 750
        { 500.0, 0.0f, 0.0f, 0.5f },  { 0.0, 0.2f, 1.0f, 0.0f },  { 1000.0, 0.5f, 0.5f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (brc::Sampler::fadeGain (c.x, 0.0f, 1000.0f, c.attack, c.decay), c.expected, 1.0e-6f)
            << "x " << c.x << " attack " << c.attack << " decay " << c.decay;
}

TEST_F (SamplerFixture, TheRegionFadesShapeTheNote)
{
    params.set ("Synth-Sampler1-Attack", 0.5f);
    params.set ("Synth-Sampler1-Decay", 0.5f);
    module->setSample (constantSample (1.0f, 1024));

    const auto r = play (60, 20);

    // Linear rise over the first 512 frames, full level, then the fall from 768 to 1024 (the
    // ratio is 261.62 / 261.6256, so frame positions run a hair behind sample indices).
    EXPECT_NEAR (r.left[256], 0.5f, 2.0e-3f);
    EXPECT_NEAR (r.left[600], 1.0f, 1.0e-5f);
    EXPECT_NEAR (r.left[896], 0.5f, 3.0e-3f);
    EXPECT_EQ (peakAbs (r.left, 1030), 0.0);
}

TEST_F (SamplerFixture, VolumeAppliesInNormalMode)
{
    module->setSample (constantSample (1.0f, 200000, { { ids::bpm, 120.0f } }));

    // The knob reads "-inf dB" at -60: silence there, 10^(dB / 20) one step above it.
    for (const float db : { 0.0f, -6.0f, -59.99f, -60.0f })
    {
        // Past the fade from the previous note.
        params.set ("Synth-Sampler1-Vol", db);
        const auto r = play (60, 12);

        if (db <= -60.0f)
        {
            EXPECT_EQ (rms (r.left), 0.0);
            EXPECT_EQ (rms (r.right), 0.0);
        }
        else
        {
            const double expected = std::pow (10.0, db / 20.0);
            EXPECT_NEAR (r.left[700], expected, 1.0e-4 * expected) << db;
        }
    }
}

TEST_F (SamplerFixture, VolumeAppliesInWarpModeAsInNormalMode)
{
    // One held note per volume, each on a fresh sampler with the same stretcher seed, so the
    // stretched signal is the same and only the volume differs: every sample of the note is the
    // 0 dB render times 10^(dB / 20), silence at the knob's "-inf dB" bottom.
    params.set ("Synth-Sampler1-Warp", 1.0f);

    const auto render = [this] (float db)
    {
        params.set ("Synth-Sampler1-Vol", db);
        auto m = makeSampler ("Synth-Voice1-Sampler1");
        m->setSample (a440());
        return play (69, 80, m.get());
    };

    const auto reference = render (0.0f);
    ASSERT_GT (rms (reference.left, 3000), 0.3);

    for (const float db : { -6.0f, -20.0f, 6.0f, -59.99f, -60.0f })
    {
        const auto r = render (db);
        const double gain = db <= -60.0f ? 0.0 : std::pow (10.0, db / 20.0);

        if (gain == 0.0)
        {
            EXPECT_EQ (rms (r.left), 0.0) << db;
            EXPECT_EQ (rms (r.right), 0.0) << db;
            continue;
        }

        EXPECT_NEAR (gainToDb (rms (r.left, 3000) / rms (reference.left, 3000)), db, 0.01) << db;
        double worst = 0.0;

        for (size_t i = 0; i < reference.left.size(); ++i)
            worst = std::max ({ worst, std::abs (r.left[i] - reference.left[i] * gain), std::abs (r.right[i] - reference.right[i] * gain) });

        EXPECT_LT (worst, 1.0e-6 * std::max (1.0, gain)) << db;
    }
}

//==============================================================================
TEST_F (SamplerFixture, ANoteStartsAtItsOwnPositionInTheBlock)
{
    // Regression pair: an earlier event in the same block must not move the note's start. With
    // a controller at 20 and the note at 40, the note starts at 40, as it does alone.
    module->setSample (constantSample (1.0f, 20000));

    for (const bool withEarlierEvent : { false, true })
    {
        auto fresh = makeSampler ("Synth-Voice1-Sampler1");
        fresh->setSample (constantSample (1.0f, 20000));
        playKey (60, fresh.get());

        Rendered r;

        if (withEarlierEvent)
            block (r, { controller (1, 64, 20), noteOn (60, 100, 40) }, fresh.get());
        else
            block (r, { noteOn (60, 100, 40) }, fresh.get());

        EXPECT_EQ (peakAbs (r.left, 0, 40), 0.0) << withEarlierEvent;
        EXPECT_NEAR (r.left[40], 1.0f, 1.0e-5f) << withEarlierEvent;
        EXPECT_NEAR (r.left[63], 1.0f, 1.0e-5f) << withEarlierEvent;
    }
}

TEST_F (SamplerFixture, BeforeANewNoteThePreviousOneContinues)
{
    // The cut-off note continues up to the new note's position, then fades out under it from
    // the level it had (no envelope link: level 1).
    module->setSample (constantSample (1.0f, 20000));
    play (60, 3);

    Rendered r;
    block (r, { noteOn (60, 100, 32) });

    EXPECT_NEAR (r.left[0], 1.0f, 1.0e-5f);
    EXPECT_NEAR (r.left[31], 1.0f, 1.0e-5f);
    EXPECT_NEAR (r.left[32], 2.0f, 1.0e-3f);
    EXPECT_GT (r.left[40], r.left[60]);
}

TEST_F (SamplerFixture, ABusyLockGivesSilenceNotTheLastBlockAgain)
{
    module->setSample (constantSample (0.7f, 20000));
    const auto before = play (60, 2);
    ASSERT_NEAR (before.left[100], 0.7f, 1.0e-5f);

    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&]
                        {
                            const juce::ScopedLock lock (module->getLock());
                            held = true;

                            while (! release)
                                std::this_thread::yield();
                        });

    while (! held)
        std::this_thread::yield();

    Rendered busy;
    block (busy);
    release = true;
    holder.join();

    EXPECT_EQ (peakAbs (busy.left), 0.0);
    EXPECT_EQ (peakAbs (busy.right), 0.0);

    Rendered after;
    block (after);
    EXPECT_NEAR (after.left[10], 0.7f, 1.0e-5f);
}

TEST_F (SamplerFixture, WithoutSampleTheOutputsAreSilent)
{
    const auto r = play (60, 4);
    EXPECT_EQ (peakAbs (r.left), 0.0);

    module->setSample (constantSample (1.0f, 100));
    module->setSample (nullptr);
    EXPECT_EQ (peakAbs (play (60, 4).left), 0.0);
}

TEST_F (SamplerFixture, HandingOverASampleMovesThePlayHeadToItsStart)
{
    auto sample = constantSample (1.0f, 1000, { { ids::start, 0.25f } });
    module->setSample (sample);

    EXPECT_EQ (module->getSample(), sample);
    EXPECT_DOUBLE_EQ (module->getPlayPosition(), 250.0);
    EXPECT_FLOAT_EQ (module->getPlayHead(), 0.25f);

    play (60, 3);
    EXPECT_TRUE (module->isPlaying());
    EXPECT_GT (module->getPlayHead(), 0.25f);

    module->processInactive (64, levelBuffer);
    EXPECT_FALSE (module->isPlaying());
    EXPECT_DOUBLE_EQ (module->getPlayPosition(), 250.0);
    EXPECT_FLOAT_EQ (module->getPlayHead(), 0.25f);
    EXPECT_TRUE (module->getOutput ("out0")->buffer.hasBeenCleared());
}

TEST_F (SamplerFixture, ASampleOutlivingItsSamplerForgetsIt)
{
    auto sample = constantSample (1.0f, 1000);
    {
        auto transient = makeSampler ("Synth-Voice2-Sampler1");
        transient->setSample (sample);
    }

    // The sample's tree must no longer call the destroyed module.
    sample->state.setProperty (ids::loopEnd, 0.5f, nullptr);
    EXPECT_FLOAT_EQ (sample->getLoopEnd(), 0.5f);
}

TEST_F (SamplerFixture, ActivityFollowsItsSwitchNotItsSample)
{
    EXPECT_TRUE (module->isActive());
    params.set ("Synth-Sampler1-On", 0.0f);
    EXPECT_FALSE (module->isActive());
}

//==============================================================================
TEST_F (SamplerFixture, WarpModeIsSilentForTheLatencyThenPlaysTheNote)
{
    params.set ("Synth-Sampler1-Warp", 1.0f);
    module->setSample (a440());

    const auto r = play (69, 120);

    // 2048 samples of latency are 32 blocks of 64, the note-on block included; the note's
    // start follows at once, at its full level.
    const auto full = 0.5 / std::sqrt (2.0);
    EXPECT_EQ (peakAbs (r.left, 0, 32 * 64), 0.0);
    EXPECT_NEAR (gainToDb (rms (r.left, 32 * 64, 40 * 64) / full), 0.0, 1.0);

    EXPECT_NEAR (gainToDb (rms (r.left, 48 * 64, 120 * 64) / full), 0.0, 0.5);
    EXPECT_NEAR (dominantFrequency (r.left, 44100.0, 400.0, 480.0, 48 * 64, 120 * 64), 440.0 * 261.62 / 261.6256, 440.0 * 0.005);
}

TEST_F (SamplerFixture, WarpModeFollowsTheHostTempoAtTheKeysPitch)
{
    params.set ("Synth-Sampler1-Warp", 1.0f);

    struct Case
    {
        float tempo, sampleBpm;
        int speedIndex;
        double expectedSpeed;
    };

    const Case cases[] = { { 120.0f, 120.0f, 2, 1.0 }, { 240.0f, 120.0f, 2, 2.0 }, { 90.0f, 120.0f, 2, 0.75 }, { 120.0f, 120.0f, 4, 2.0 },
                           { 120.0f, 0.0f, 2, 1.0 }, { 120.0f, -30.0f, 2, 1.0 } };

    for (const auto& c : cases)
    {
        auto m = makeSampler ("Synth-Voice3-Sampler1");
        params.set ("Synth-Sampler1-Warp_speed", (float) c.speedIndex);
        m->setSample (a440 (441000, c.sampleBpm));
        m->setTempo (c.tempo);

        auto r = play (69, 40, m.get());
        const auto positionAt40 = m->getPlayPosition();

        for (int b = 0; b < 100; ++b)
            block (r, {}, m.get());

        // After the latency, every block reads speed x 64 frames of the sample.
        const auto framesPerBlock = (m->getPlayPosition() - positionAt40) / 100.0;
        EXPECT_NEAR (framesPerBlock, c.expectedSpeed * 64.0, 1.0) << c.tempo << " bpm on " << c.sampleBpm;

        const auto f = dominantFrequency (r.left, 44100.0, 400.0, 480.0, 48 * 64, 140 * 64);
        EXPECT_NEAR (f, 440.0 * 261.62 / 261.6256, 440.0 * 0.005) << c.tempo << " bpm on " << c.sampleBpm;
    }
}

TEST_F (SamplerFixture, WarpModePitchFollowsTheKey)
{
    params.set ("Synth-Sampler1-Warp", 1.0f);
    module->setSample (a440());

    const auto r = play (76, 120);
    const double expected = 440.0 * std::pow (2.0, 7.0 / 12.0) * 261.62 / 261.6256;
    EXPECT_NEAR (dominantFrequency (r.left, 44100.0, expected * 0.9, expected * 1.1, 48 * 64, 120 * 64), expected, expected * 0.005);
}

TEST_F (SamplerFixture, TurningWarpOnMidNoteRestartsTheStretcherOnce)
{
    module->setSample (a440 (441000));
    auto r = play (69, 10);
    ASSERT_GT (rms (r.left, 0, 640), 0.2);

    params.set ("Synth-Sampler1-Warp", 1.0f);
    Rendered warped;

    for (int b = 0; b < 300; ++b)
        block (warped);

    // The edge resets the stretcher once: after its delay the note plays on, level and pitch
    // intact, instead of staying silent.
    EXPECT_EQ (peakAbs (warped.left, 0, 64), 0.0);
    EXPECT_NEAR (gainToDb (rms (warped.left, 200 * 64, 300 * 64) / (0.5 / std::sqrt (2.0))), 0.0, 1.0);
}
} // namespace
