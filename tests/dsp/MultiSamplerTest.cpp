// The multi-sampler: pitch from the key, round robin over the mapping's groups, the velocity
// curve, the alternating pan, the cut-off cross-fade, and silence (with a log line, never a
// crash) when there is no mapping, no sample or a busy mapping lock.
#include "SamplerTestSupport.h"

#include "core/Identifiers.h"
#include "dsp/sources/Adsr.h"
#include "dsp/sources/MultiSampler.h"

#include <atomic>
#include <thread>

namespace
{
using namespace orvelle::samplertest;
namespace ids = brc::ids;

/** Group g of the mapping holds one full-range sample of the given audio. */
brc::InstrumentMapping::Ptr mappingOf (const std::vector<brc::Sample::Ptr>& groupSamples, const juce::String& name = "Keys")
{
    brc::InstrumentMapping::Ptr mapping (new brc::InstrumentMapping (name));

    for (const auto& s : groupSamples)
        mapping->addSample (mapping->addGroup(), s);

    return mapping;
}

struct MultiSamplerFixture : public MultiSamplerBlockFixture
{
    Rendered play (int note, int velocity, int blocks)
    {
        Rendered r;
        playKey (note);
        block (r, { noteOn (note, velocity, 0) });

        for (int b = 1; b < blocks; ++b)
            block (r);

        return r;
    }
};

TEST_F (MultiSamplerFixture, PitchFollowsThePlayedKey)
{
    // A 440 Hz recording with root note 69: note 69 plays it at (almost exactly) its own pitch,
    // an octave up doubles it, an octave down halves it. Middle C is 261.62 Hz here.
    module->setMapping (mappingOf ({ makeSample (sine (440.0, 44100.0, 44100), 44100.0, { { ids::rootNote, 69 } }) }));

    const std::pair<int, double> cases[] = { { 69, 440.0 }, { 81, 880.0 }, { 57, 220.0 } };

    for (const auto& [note, expected] : cases)
    {
        const auto r = play (note, 127, 80);
        const auto f = dominantFrequency (r.left, 44100.0, expected * 0.9, expected * 1.1, 1024, 5120);
        EXPECT_NEAR (f, expected * 261.62 / 261.6256, expected * 0.001) << "note " << note;
    }
}

TEST_F (MultiSamplerFixture, TranspositionFineTuneAndPitchInputsAddInSemitones)
{
    // The played pitch is key + "pitch" (semitones) + "tune" (cents) + 24 semitones per unit on
    // "pitchModIn" and on "pitch_mod_in" + one semitone per unit on "tuneModIn", each offset
    // taken from the first sample of its input. Cents count once: 100 cents are one semitone.
    module->setMapping (mappingOf ({ makeSample (sine (440.0, 44100.0, 44100), 44100.0, { { ids::rootNote, 69 } }) }));

    struct Case
    {
        const char* what;
        float pitch, cents, pitchModIn, pitchModInput, tuneModIn;
        double semitones;
    };

    const Case cases[] = {
        { "octave up by transposition", 12.0f, 0.0f, 0.0f, 0.0f, 0.0f, 12.0 },
        { "octave down by transposition", -12.0f, 0.0f, 0.0f, 0.0f, 0.0f, -12.0 },
        { "100 cents", 0.0f, 100.0f, 0.0f, 0.0f, 0.0f, 1.0 },
        { "-50 cents", 0.0f, -50.0f, 0.0f, 0.0f, 0.0f, -0.5 },
        { "pitchModIn half a unit", 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 12.0 },
        { "pitch_mod_in a quarter unit", 0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 6.0 },
        { "tuneModIn three units", 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 3.0 },
        { "offsets that cancel", -12.0f, 0.0f, 0.25f, 0.25f, 0.0f, 0.0 },
    };

    for (const auto& c : cases)
    {
        params.set ("Synth-MultiSampler1-Pitch", c.pitch);
        params.set ("Synth-MultiSampler1-Tune", c.cents);
        fillPort (*module->getInput ("pitchModIn"), c.pitchModIn);
        fillPort (*module->getInput ("pitch_mod_in"), c.pitchModInput);
        fillPort (*module->getInput ("tuneModIn"), c.tuneModIn);

        const auto expected = 440.0 * std::pow (2.0, c.semitones / 12.0) * 261.62 / 261.6256;
        const auto r = play (69, 127, 80);
        const auto f = dominantFrequency (r.left, 44100.0, expected * 0.9, expected * 1.1, 1024, 4096);
        EXPECT_NEAR (f, expected, expected * 0.001) << c.what;
    }
}

TEST_F (MultiSamplerFixture, NotesCycleThroughTheRoundRobinGroups)
{
    module->setMapping (mappingOf ({ constantSample (0.5f, 20000), constantSample (0.25f, 20000) }));
    Rendered r;
    playKey (60);

    for (int note = 0; note < 4; ++note)
    {
        block (r, { noteOn (60, 127, 0) });
        block (r);
    }

    const float expected[] = { 0.5f, 0.25f, 0.5f, 0.25f };

    for (int note = 0; note < 4; ++note)
        for (int i : { 0, 63, 127 })
            EXPECT_NEAR (r.left[(size_t) (note * 128 + i)], expected[note], 1.0e-5f) << "note " << note << " sample " << i;
}

TEST_F (MultiSamplerFixture, TheNewestNoteOfABlockWins)
{
    module->setMapping (mappingOf ({ constantSample (0.5f, 20000), constantSample (0.25f, 20000) }));
    Rendered r;
    playKey (60);
    block (r, { noteOn (60, 127, 3), noteOn (62, 127, 40) });

    // Both note-ons advanced the round robin; the second one's sample plays from sample 0.
    EXPECT_NEAR (r.left[0], 0.25f, 1.0e-5f);
    EXPECT_NEAR (r.left[63], 0.25f, 1.0e-5f);
}

TEST_F (MultiSamplerFixture, VelocityFollowsItsCurve)
{
    module->setMapping (mappingOf ({ constantSample (1.0f, 20000) }));

    for (const int velocity : { 127, 100, 64, 1, 0 })
    {
        const auto r = play (60, velocity, 2);
        const double v = velocity;
        const double expected = (v * v * 123.0 / 16129.0 + 4.0) / 127.0;
        EXPECT_NEAR (r.left[70], expected, 1.0e-5) << "velocity " << velocity;
        EXPECT_NEAR (r.right[70], expected, 1.0e-5) << "velocity " << velocity;
    }
}

TEST_F (MultiSamplerFixture, VolumeScalesBothOutputs)
{
    module->setMapping (mappingOf ({ constantSample (1.0f, 20000) }));

    // The knob reads "-inf dB" at -60: silence there, 10^(dB / 20) one step above it.
    for (const float db : { 0.0f, -6.0f, 6.0f, -59.99f, -60.0f })
    {
        params.set ("Synth-MultiSampler1-Vol", db);
        const auto r = play (60, 127, 2);

        if (db <= -60.0f)
        {
            EXPECT_EQ (rms (r.left), 0.0) << db << " dB";
            EXPECT_EQ (rms (r.right), 0.0) << db << " dB";
        }
        else
        {
            const double expected = std::pow (10.0, db / 20.0);
            EXPECT_NEAR (r.left[70], expected, 1.0e-4 * expected) << db << " dB";
            EXPECT_NEAR (r.right[70], expected, 1.0e-4 * expected) << db << " dB";
        }
    }
}

TEST_F (MultiSamplerFixture, FullSpreadAlternatesHardLeftAndRight)
{
    params.set ("Synth-MultiSampler1-PanSpread", 1.0f);
    module->setMapping (mappingOf ({ constantSample (1.0f, 20000) }));

    const auto first = play (60, 127, 2);
    const auto second = play (60, 127, 2);

    // Equal-power law with +3 dB in the middle: one side carries sqrt 2, the other nothing.
    EXPECT_NEAR (first.left[70], 0.0, 1.0e-5);
    EXPECT_NEAR (first.right[70], std::sqrt (2.0), 1.0e-5);
    EXPECT_NEAR (second.left[70], std::sqrt (2.0), 1.0e-5);
    EXPECT_NEAR (second.right[70], 0.0, 1.0e-5);
}

TEST_F (MultiSamplerFixture, PanSidesAlternateAcrossTheVoicesOfAMapping)
{
    params.set ("Synth-MultiSampler1-PanSpread", 1.0f);
    auto other = makeModule<brc::MultiSampler> ("Synth-Voice1-MultiSampler1", params.context());
    other->prepare (44100.0, 64);

    auto mapping = mappingOf ({ constantSample (1.0f, 20000) });
    module->setMapping (mapping);
    other->setMapping (mapping);
    playKey (60);
    playKey (64, other.get());

    Rendered a, b;
    block (a, { noteOn (60, 127, 0) });
    block (b, { noteOn (64, 127, 0) }, other.get());

    EXPECT_NE (module->getPanSide(), other->getPanSide());
    EXPECT_NEAR (a.left[10] + b.left[10], std::sqrt (2.0), 1.0e-5);
    EXPECT_NEAR (a.right[10] + b.right[10], std::sqrt (2.0), 1.0e-5);
}

// The side is the mapping's, taken once per note-on that found a sample: two notes in one block
// take two sides (the newest sounds on the second), so the next note goes to the other side
// again, as if the two had come in blocks of their own.
TEST_F (MultiSamplerFixture, EveryNoteOnThatFindsASampleTakesTheNextSide)
{
    params.set ("Synth-MultiSampler1-PanSpread", 1.0f);
    module->setMapping (mappingOf ({ constantSample (1.0f, 20000) }));
    playKey (60);

    Rendered first, pair, next;
    block (first, { noteOn (60, 127, 0) });
    const bool firstSide = module->getPanSide();
    block (pair, { noteOn (60, 127, 3), noteOn (62, 127, 40) });
    EXPECT_EQ (module->getPanSide(), firstSide) << "two note-ons flip the side twice";
    block (next, { noteOn (64, 127, 0) });
    EXPECT_NE (module->getPanSide(), firstSide);

    // The sound follows the side: the pair's note is silent where the first was, the next one
    // on the other side.
    const auto silentLeft = [] (const Rendered& r) { return std::abs (r.left[60]) < 1.0e-4f && std::abs (r.right[60]) > 0.5f; };
    const auto silentRight = [] (const Rendered& r) { return std::abs (r.right[60]) < 1.0e-4f && std::abs (r.left[60]) > 0.5f; };
    ASSERT_TRUE (silentLeft (first) || silentRight (first));
    EXPECT_EQ (silentLeft (pair), silentLeft (first));
    EXPECT_EQ (silentRight (pair), silentRight (first));
    EXPECT_EQ (silentLeft (next), silentRight (first));
    EXPECT_EQ (silentRight (next), silentLeft (first));
}

TEST_F (MultiSamplerFixture, ACutOffNoteFadesFromTheEnvelopeLevel)
{
    // An envelope held at 1: a note that cuts off a sounding one carries the old note's tail,
    // fading from 1 to 0 over 512 samples, on top of its own first samples.
    params.set ("Synth-ADSR1-Attack", 0.001f);
    params.set ("Synth-ADSR1-Sustain", 1.0f);
    auto envelope = makeModule<brc::ADSR> ("Synth-Voice0-ADSR1", params.context());
    envelope->prepare (44100.0, 64);
    auto& gate = *envelope->getInput ("trigger_in");
    fillPort (gate, 2.0f);
    gate.buffer.setSample (0, 0, 3.0f);
    EventBuffer none;

    for (int b = 0; b < 4; ++b)
    {
        envelope->processBlock (none, levelBuffer, 64);
        fillPort (gate, 2.0f);
    }

    ASSERT_NEAR (envelope->getEnvelopeValue(), 1.0f, 1.0e-6f);

    module->setMapping (mappingOf ({ constantSample (1.0f, 20000) }));
    module->setAmpEnvelope (envelope.get());
    play (60, 127, 3);

    Rendered cut;
    block (cut, { noteOn (62, 127, 0) });
    block (cut);

    EXPECT_NEAR (cut.left[0], 2.0f, 1.0e-3f);
    EXPECT_NEAR (cut.left[64], 1.0f + (1.0f - 64.0f / 512.0f), 2.0e-3f);
    EXPECT_GT (cut.left[100], cut.left[110]); // still fading

    // Without the envelope link the cut-off note is at level 0 and leaves no tail.
    module->setAmpEnvelope (nullptr);
    play (60, 127, 3);
    Rendered clean;
    block (clean, { noteOn (62, 127, 0) });
    block (clean);
    EXPECT_NEAR (clean.left[0], 1.0f, 1.0e-5f);
    EXPECT_NEAR (clean.left[64], 1.0f, 1.0e-5f);
}

TEST_F (MultiSamplerFixture, ANoteWithoutSampleStopsThePreviousNoteAndIsLogged)
{
    auto mapping = mappingOf ({});
    mapping->addGroup();
    mapping->addSample (0, constantSample (1.0f, 20000, { { ids::loNote, 60 }, { ids::hiNote, 72 } }));
    module->setMapping (mapping);

    const auto sounding = play (64, 127, 2);
    ASSERT_NEAR (sounding.left[70], 1.0f, 1.0e-5f);

    LogCapture log;
    const auto silent = play (40, 100, 2);

    EXPECT_EQ (peakAbs (silent.left), 0.0);
    EXPECT_EQ (peakAbs (silent.right), 0.0);
    EXPECT_FALSE (module->isPlaying());
    EXPECT_TRUE (log.contains ("MultiSampler::processBlock - No sample found for MIDI note 40, velocity 100 (at offset 0)"));
}

TEST_F (MultiSamplerFixture, WithoutMappingTheLayerIsSilentAndSaysSo)
{
    LogCapture log;
    const auto r = play (60, 127, 50);

    EXPECT_EQ (peakAbs (r.left), 0.0);
    EXPECT_TRUE (log.contains ("MultiSampler::processBlock - No mapping loaded"));
    EXPECT_EQ (log.count ("No mapping loaded"), 1); // fifty blocks, one line
}

TEST_F (MultiSamplerFixture, ABusyMappingLockSilencesTheBlock)
{
    module->setMapping (mappingOf ({ constantSample (1.0f, 20000) }));
    const auto before = play (60, 127, 2);
    ASSERT_GT (peakAbs (before.left), 0.5);

    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&]
                        {
                            const juce::ScopedLock lock (module->getMappingLock());
                            held = true;

                            while (! release)
                                std::this_thread::yield();
                        });

    while (! held)
        std::this_thread::yield();

    LogCapture log;
    Rendered busy;
    block (busy);
    block (busy, { noteOn (62, 127, 0) });
    release = true;
    holder.join();

    EXPECT_EQ (peakAbs (busy.left), 0.0);
    EXPECT_EQ (peakAbs (busy.right), 0.0);
    EXPECT_TRUE (log.contains ("MultiSampler::processBlock - Failed to acquire mappingLock"));

    // The note that was held back plays on once the lock is free.
    Rendered after;
    block (after);
    EXPECT_NEAR (after.left[10], 1.0f, 1.0e-5f);
}

TEST_F (MultiSamplerFixture, TheHandOverLogsWithTheMappingLockFree)
{
    // The audio thread only tries the lock: a log line written under it would silence blocks
    // for as long as the log file takes.
    struct LockProbe : public juce::Logger
    {
        explicit LockProbe (juce::CriticalSection& l) : lock (l), previous (juce::Logger::getCurrentLogger())
        {
            juce::Logger::setCurrentLogger (this);
        }

        ~LockProbe() override { juce::Logger::setCurrentLogger (previous); }

        void logMessage (const juce::String&) override
        {
            std::thread audio ([this] { const juce::ScopedTryLock sl (lock); lockedWhileLogging += sl.isLocked() ? 0 : 1; });
            audio.join();
            ++lines;
        }

        juce::CriticalSection& lock;
        juce::Logger* previous;
        int lines = 0, lockedWhileLogging = 0;
    };

    LockProbe probe (module->getMappingLock());
    module->setMapping (mappingOf ({ constantSample (1.0f, 20000) }));
    module->setMapping (nullptr);

    EXPECT_GT (probe.lines, 0);
    EXPECT_EQ (probe.lockedWhileLogging, 0);
}

TEST_F (MultiSamplerFixture, InstallingAMappingStopsThePlayingNoteAndReleasesTheOldOne)
{
    LogCapture log;
    module->setMapping (mappingOf ({ constantSample (1.0f, 20000) }, "First"));
    play (60, 127, 2);
    ASSERT_TRUE (module->isPlaying());

    module->setMapping (mappingOf ({ constantSample (0.5f, 20000) }, "Second"));
    EXPECT_FALSE (module->isPlaying());
    EXPECT_TRUE (log.contains ("InstrumentMapping released: First"));
    EXPECT_TRUE (log.contains ("MultiSampler::setMapping: Second"));
    EXPECT_TRUE (log.contains ("MultiSampler::setMapping - Mapping set successfully with 1 groups"));

    Rendered r;
    block (r);
    EXPECT_EQ (peakAbs (r.left), 0.0);

    const auto next = play (60, 127, 2);
    EXPECT_NEAR (next.left[70], 0.5f, 1.0e-5f);

    // The same mapping again also stops the note; null removes the mapping.
    module->setMapping (module->getMapping());
    EXPECT_FALSE (module->isPlaying());
    module->setMapping (nullptr);
    EXPECT_EQ (module->getMapping(), nullptr);
}

TEST_F (MultiSamplerFixture, ANonLoopingSampleEndsByItself)
{
    module->setMapping (mappingOf ({ constantSample (1.0f, 300) }));
    const auto r = play (60, 127, 8);

    EXPECT_FALSE (module->isPlaying());
    EXPECT_NEAR (r.left[100], 1.0f, 1.0e-5f);
    EXPECT_EQ (peakAbs (r.left, 320), 0.0);
}

TEST_F (MultiSamplerFixture, AnInactiveStretchStopsTheNote)
{
    module->setMapping (mappingOf ({ constantSample (1.0f, 20000) }));
    play (60, 127, 2);
    module->processInactive (64, levelBuffer);

    EXPECT_FALSE (module->isPlaying());
    EXPECT_TRUE (module->getOutput ("out0")->buffer.hasBeenCleared());

    Rendered r;
    block (r);
    EXPECT_EQ (peakAbs (r.left), 0.0);
}

TEST_F (MultiSamplerFixture, ActivityNeedsTheSwitchAndTheLayer)
{
    EXPECT_TRUE (module->isActive());

    params.set ("Synth-MultiSampler1-On", 0.0f);
    EXPECT_FALSE (module->isActive());

    params.set ("Synth-MultiSampler1-On", 1.0f);
    auto* layer = params.find ("Synth-Engines1-On");
    ASSERT_NE (layer, nullptr);
    module->setEnableParam (layer);
    params.set ("Synth-Engines1-On", 0.0f);
    EXPECT_FALSE (module->isActive());
    params.set ("Synth-Engines1-On", 1.0f);
    EXPECT_TRUE (module->isActive());
}
} // namespace
