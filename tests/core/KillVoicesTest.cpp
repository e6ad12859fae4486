// Killing every voice (the top bar's "Kill"): held notes of the shipped sound stop at once, with
// no release, where letting the keys go leaves the release sounding; the synth's held-note count
// and start stamps count from 0 again, and the next note plays as before.

#include "EngineTestRig.h"
#include "PerformancePatches.h"

#include "core/Voice.h"
#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "graph/AudioModule.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using orvelle::enginetest::EngineRig;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct Instance
{
    Instance() : rig (false, brc::EngineOptions {})
    {
        rig.processor.setRateAndBufferSizeDetails (rate, blockSize);
        rig.processor.prepareToPlay (rate, blockSize);
        // Silence must come from the voices, not from the engine resting.
        rig.engine().setRestingAllowed (false);
        patched = orvelle::patches::apply (orvelle::patches::Patch::oneLayerSynth, rig.processor, rate);
        patched = patched && orvelle::test::pumpUntil ([this] { return rig.param ("Synth-AnalogOscillator1-On").get() == 1.0f; });
    }

    /** One block; notes (note, velocity; 0 is a release) at its first sample. */
    const juce::AudioBuffer<float>& block (std::initializer_list<std::pair<int, int>> notes = {})
    {
        midi.clear();

        for (const auto& [note, velocity] : notes)
            midi.addEvent (velocity > 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity) : juce::MidiMessage::noteOff (1, note), 0);

        out.clear();
        rig.processor.processBlock (out, midi);
        return out;
    }

    int soundingVoices()
    {
        int n = 0;

        for (int i = 0; i < rig.engine().getNumPolyVoices(); ++i)
            n += rig.engine().getPolyVoice (i)->isSounding() ? 1 : 0;

        return n;
    }

    EngineRig rig;
    bool patched = false;
    juce::AudioBuffer<float> out { 2, blockSize };
    juce::MidiBuffer midi;
};

/** The loudest sample of both channels from the given sample to the end of the block. */
float peakFrom (const juce::AudioBuffer<float>& b, int start)
{
    return juce::jmax (b.getMagnitude (0, start, b.getNumSamples() - start), b.getMagnitude (1, start, b.getNumSamples() - start));
}

TEST (KillVoices, HeldNotesStopAtOnceWhereReleasingThemLeavesATail)
{
    // The master limiter looks ahead 5 ms (240 samples at 48 kHz): what the voices played before
    // the kill still leaves through it at the start of the next block, and nothing after that.
    constexpr int lookAhead = (int) (0.005 * rate);

    struct Case
    {
        const char* name;
        bool kill;
    };

    for (const auto& c : { Case { "kill", true }, Case { "release", false } })
    {
        SCOPED_TRACE (c.name);
        Instance instance;
        ASSERT_TRUE (instance.patched);
        auto& synth = instance.rig.engine();

        instance.block ({ { 60, 100 }, { 64, 100 }, { 67, 100 } });

        for (int b = 0; b < 20; ++b)
            instance.block();

        ASSERT_GT (peakFrom (instance.out, 0), 0.01f) << "the chord does not sound";
        ASSERT_EQ (instance.soundingVoices(), 3);
        EXPECT_EQ (synth.getNumHeldNotes(), 3);
        EXPECT_EQ (synth.getNextStartStamp(), 3u);

        if (c.kill)
            synth.killAllVoices();

        const auto& next = instance.block (c.kill ? std::initializer_list<std::pair<int, int>> {}
                                                  : std::initializer_list<std::pair<int, int>> { { 60, 0 }, { 64, 0 }, { 67, 0 } });

        if (c.kill)
        {
            EXPECT_EQ (instance.soundingVoices(), 0);
            EXPECT_EQ (peakFrom (next, lookAhead), 0.0f) << "a voice kept sounding after the kill";
            EXPECT_EQ (peakFrom (instance.block(), 0), 0.0f);
            EXPECT_EQ (synth.getNumHeldNotes(), 0);
            EXPECT_EQ (synth.getNextStartStamp(), 0u);
            EXPECT_EQ (instance.rig.describeVoices(), "");
        }
        else
        {
            EXPECT_GT (peakFrom (next, lookAhead), 0.001f) << "the release should still sound";
            EXPECT_EQ (synth.getNumHeldNotes(), 0);
        }
    }
}

// A kill resets the voices, not the effects after them: with a reverb in the master chain and
// a four-second release, what the master chain receives from the voices (the crossfader's four
// outputs) is silent from the first block after the kill, while the reverb's own tail rings on
// and dies away. Letting the keys go instead leaves the release in the crossfader.
TEST (KillVoices, WhatRingsAfterAKillIsTheEffectsTailNotAVoice)
{
    for (const bool kill : { true, false })
    {
        SCOPED_TRACE (kill ? "kill" : "release");
        Instance instance;
        ASSERT_TRUE (instance.patched);
        auto& engine = instance.rig.engine();
        instance.rig.param ("Synth-ADSR1-Release").setValueAndStore (4.0f, 1);
        auto* master = engine.getFXManager().getFXList (juce::String ("MasterFx-MasterFx0"));
        ASSERT_NE (master, nullptr);
        ASSERT_NE (master->insertFx ("Reverb", -1), nullptr);
        master->flushPendingResync();
        auto* crossfader = engine.getGraph().findModule ("MasterFx-MasterFx0-Crossfader1");
        ASSERT_NE (crossfader, nullptr);

        const auto fromTheVoices = [crossfader]
        {
            float peak = 0.0f;

            for (const auto* port : { "out0", "out1", "out2", "out3" })
                peak = juce::jmax (peak, crossfader->getOutput (port)->buffer.getMagnitude (0, 0, crossfader->getOutput (port)->buffer.getNumSamples()));

            return peak;
        };

        instance.block ({ { 60, 100 }, { 64, 100 }, { 67, 100 } });

        for (int b = 0; b < 40; ++b)
            instance.block();

        ASSERT_GT (fromTheVoices(), 0.01f);

        if (kill)
            engine.killAllVoices();
        else
            instance.block ({ { 60, 0 }, { 64, 0 }, { 67, 0 } });

        float voicesAfter = 0.0f, firstTail = 0.0f, lastTail = 0.0f;

        for (int b = 0; b < 40; ++b)
        {
            const auto& out = instance.block();
            voicesAfter = juce::jmax (voicesAfter, fromTheVoices());
            (b < 4 ? firstTail : lastTail) = juce::jmax (b < 4 ? firstTail : lastTail, peakFrom (out, 0));
        }

        if (kill)
        {
            EXPECT_EQ (voicesAfter, 0.0f) << "a voice's release survived the kill";
            EXPECT_GT (firstTail, 1.0e-4f) << "the reverb keeps its tail";
            EXPECT_LT (lastTail, firstTail) << "and it dies away";
        }
        else
        {
            EXPECT_GT (voicesAfter, 0.01f) << "the release sounds";
        }
    }
}

TEST (KillVoices, ANoteAfterTheKillPlaysAsBefore)
{
    Instance instance;
    ASSERT_TRUE (instance.patched);
    instance.block ({ { 62, 100 } });
    instance.rig.engine().killAllVoices();
    instance.block();

    instance.block ({ { 69, 100 } });

    for (int b = 0; b < 10; ++b)
        instance.block();

    EXPECT_GT (peakFrom (instance.out, 0), 0.01f);
    EXPECT_EQ (instance.soundingVoices(), 1);
    EXPECT_EQ (instance.rig.engine().getNumHeldNotes(), 1);
    EXPECT_EQ (instance.rig.engine().getNextStartStamp(), 1u);
}
} // namespace
