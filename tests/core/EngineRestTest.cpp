// The engine at rest: with the product's own modules, an instance renders nothing once no voice
// sounds and the master output has died away, and it wakes for a note or for audio at the
// standalone's input. Each case compares an instance that may rest with one that never does,
// both fed the same blocks: resting must change nothing that can be heard.

#include "EngineTestRig.h"
#include "PerformancePatches.h"

#include "core/Voice.h"
#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace
{
using orvelle::enginetest::EngineRig;

constexpr double rate = 48000.0;
constexpr int blockSize = 64;
constexpr int blocksPerSecond = (int) rate / blockSize;

/** An instance of the shipped modules playing the one-layer synth patch, prepared for blocks
    of 64 samples; resting as asked. */
struct Instance
{
    explicit Instance (bool mayRest, bool standalone = false, orvelle::patches::Patch patch = orvelle::patches::Patch::oneLayerSynth)
        : rig (standalone, brc::EngineOptions {})
    {
        rig.processor.setRateAndBufferSizeDetails (rate, blockSize);
        rig.processor.prepareToPlay (rate, blockSize);
        rig.engine().setRestingAllowed (mayRest);
        patched = orvelle::patches::apply (patch, rig.processor, rate);
        patched = patched && orvelle::test::pumpUntil ([this] { return rig.param ("Synth-AnalogOscillator1-On").get() == 1.0f; });
    }

    /** One block; the notes (note, velocity, 0 for a release) start at the given sample. */
    const juce::AudioBuffer<float>& block (std::initializer_list<std::pair<int, int>> notes = {}, int position = 0)
    {
        midi.clear();

        for (const auto& [note, velocity] : notes)
            midi.addEvent (velocity > 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity)
                                        : juce::MidiMessage::noteOff (1, note),
                           position);

        out.clear();
        rig.processor.processBlock (out, midi);
        return out;
    }

    bool resting() { return rig.engine().isResting(); }

    EngineRig rig;
    bool patched = false;
    juce::AudioBuffer<float> out { 2, blockSize };
    juce::MidiBuffer midi;
};

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return juce::jmax (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;

    return true;
}

/** Blocks until the instance rests, at most the given number; how many it took, or -1. */
int blocksUntilRest (Instance& instance, int ceiling, const std::function<void (const juce::AudioBuffer<float>&)>& onBlock = {})
{
    for (int b = 0; b < ceiling; ++b)
    {
        const auto& out = instance.block();

        if (onBlock)
            onBlock (out);

        if (instance.resting())
            return b + 1;
    }

    return -1;
}

TEST (EngineRest, RestsInSilenceAndANoteSoundsInTheBlockThatBringsIt)
{
    Instance resting (true), awake (false);
    ASSERT_TRUE (resting.patched && awake.patched);

    // A fresh instance renders until the master output has been silent for the hold.
    const int blocks = blocksUntilRest (resting, 10 * blocksPerSecond, [&] (const auto&) { awake.block(); });
    ASSERT_GT (blocks, 0) << "never rested";
    EXPECT_GE (blocks, (int) (brc::Engine::restHoldSeconds * blocksPerSecond));
    EXPECT_FALSE (awake.resting());

    // A long rest: nothing is rendered and nothing sounds.
    for (int b = 0; b < 10 * blocksPerSecond; ++b)
    {
        ASSERT_EQ (peakOf (resting.block()), 0.0f);
        awake.block();
    }

    ASSERT_TRUE (resting.resting());

    // The note at sample 20 of a block wakes the instance in that block, and from there it plays
    // exactly what the instance that never rested plays: the sound comes out once the master
    // limiter's look-ahead has passed, as it does there.
    const auto& first = resting.block ({ { 60, 100 } }, 20);
    EXPECT_FALSE (resting.resting()) << "the block of the note did not render";
    EXPECT_TRUE (sameSamples (first, awake.block ({ { 60, 100 } }, 20)));

    float loudest = 0.0f;
    int blocksUntilHeard = -1;

    for (int b = 0; b < blocksPerSecond / 2; ++b)
    {
        const auto& heard = resting.block();
        ASSERT_TRUE (sameSamples (heard, awake.block())) << "block " << b;
        loudest = juce::jmax (loudest, peakOf (heard));

        if (blocksUntilHeard < 0 && loudest > 1.0e-4f)
            blocksUntilHeard = b + 1;
    }

    EXPECT_GE (blocksUntilHeard, 0) << "the note never sounded";
    EXPECT_LE (blocksUntilHeard, (int) (0.02 * blocksPerSecond)) << "the note came late";
}

TEST (EngineRest, TheVoiceCountsFollowTheVoicesThatSoundAndStandStillAtRest)
{
    // Three held notes below the palette's keys sound three voices in every sub-block; released,
    // the voices ring out and stop counting once their tails are silent; at rest nothing renders,
    // so nothing is counted. The VST2 vendor call answers the same counts.
    Instance instance (true);
    ASSERT_TRUE (instance.patched);
    auto& engine = instance.rig.engine();
    auto& processor = instance.rig.processor;
    const auto counts = [&] { return std::make_pair (engine.getRenderedSubBlocks(), engine.getSoundedVoiceSubBlocks()); };

    instance.block ({ { 24, 100 }, { 30, 100 }, { 36, 100 } });
    const auto held = counts();

    for (int b = 0; b < 20; ++b)
        instance.block();

    const auto heldLater = counts();
    EXPECT_EQ (heldLater.first - held.first, 20u);
    EXPECT_EQ (heldLater.second - held.second, 60u);

    EXPECT_EQ ((std::uint64_t) processor.handleVstManufacturerSpecific (PluginProcessor::voiceCountsOpcode, 0, nullptr, 0.0f), heldLater.first);
    EXPECT_EQ ((std::uint64_t) processor.handleVstManufacturerSpecific (PluginProcessor::voiceCountsOpcode, 1, nullptr, 0.0f), heldLater.second);
    EXPECT_EQ (processor.handleVstManufacturerSpecific (PluginProcessor::voiceCountsOpcode + 1, 1, nullptr, 0.0f), 0);
    EXPECT_EQ (processor.handleVstManufacturerSpecific (PluginProcessor::voiceCountsOpcode, 2, nullptr, 0.0f), 0);

    // The release and the silent tails: the voices stop counting before the engine rests.
    instance.block ({ { 24, 0 }, { 30, 0 }, { 36, 0 } });
    const int blocks = blocksUntilRest (instance, 20 * blocksPerSecond);
    ASSERT_GT (blocks, 0) << "never rested";
    const auto rested = counts();

    for (int b = 0; b < 4 * blocksPerSecond; ++b)
        instance.block();

    EXPECT_EQ (counts(), rested);

    // A voice in its silent tail renders (to count the tail down) but adds no sound.
    std::uint64_t lastSounded = 0;
    bool tailCounted = false;
    instance.block ({ { 24, 100 } });
    instance.block ({ { 24, 0 } });

    for (int b = 0; b < 10 * blocksPerSecond && ! instance.resting(); ++b)
    {
        const auto before = counts();
        instance.block();
        const auto after = counts();
        lastSounded = after.second - before.second;
        tailCounted = tailCounted || (lastSounded > 0 && engine.getPolyVoice (0)->isTailFrozen());
    }

    EXPECT_EQ (lastSounded, 0u);
    EXPECT_FALSE (tailCounted);
}

/** Puts the effect into the master chain's first slot and waits until its working memory
    has come (the engine hands it out at the next message). */
void insertMasterEffect (Instance& instance, const char* effect)
{
    auto& master = *instance.rig.engine().getFXManager().getFXList ("MasterFx-MasterFx0");
    master.insertFx (effect, -1);
    master.flushPendingResync();
    auto* module = instance.rig.engine().getGraph().findModule ("MasterFx-MasterFx0-" + juce::String (effect) + "1");
    ASSERT_NE (module, nullptr);
    ASSERT_TRUE (orvelle::test::pumpUntil ([module] { return module->hasWorkingMemory(); }));
}

/** Master effects whose tails outlast the voices: each instance gets the same chain, plays a
    short note and renders on until it rests. */
struct TailCase
{
    const char* name;
    const char* effect;
    std::vector<std::pair<const char*, float>> settings;
};

void PrintTo (const TailCase& c, std::ostream* os) { *os << c.name; }

class EngineRestTail : public testing::TestWithParam<TailCase>
{
protected:
    static void addEffect (Instance& instance, const TailCase& c)
    {
        insertMasterEffect (instance, c.effect);

        for (const auto& [id, value] : c.settings)
            instance.rig.set (id, value);
    }
};

TEST_P (EngineRestTail, TheTailRingsOutBeforeTheEngineRests)
{
    const auto& c = GetParam();
    Instance resting (true), awake (false);
    ASSERT_TRUE (resting.patched && awake.patched);
    addEffect (resting, c);
    addEffect (awake, c);

    // A short note, then everything that follows: the release, the voice's silent tail and the
    // effect's tail.
    ASSERT_TRUE (sameSamples (resting.block ({ { 64, 120 } }), awake.block ({ { 64, 120 } })));

    for (int b = 0; b < blocksPerSecond / 10; ++b)
    {
        resting.block();
        awake.block();
    }

    resting.block ({ { 64, 0 } });
    awake.block ({ { 64, 0 } });

    float loudestAfterVoices = 0.0f;
    int restedAt = -1;

    for (int b = 0; b < 60 * blocksPerSecond && restedAt < 0; ++b)
    {
        const auto& heard = resting.block();
        const auto& reference = awake.block();
        ASSERT_TRUE (sameSamples (heard, reference)) << "block " << b << " of the tail differs";

        // The voices end 3 s after their release; what sounds later is the effect's tail.
        if (b > 4 * blocksPerSecond)
            loudestAfterVoices = juce::jmax (loudestAfterVoices, peakOf (reference));

        if (resting.resting())
            restedAt = b;
    }

    ASSERT_GE (restedAt, 0) << "never rested";
    EXPECT_GT (loudestAfterVoices, 1.0e-3f) << "the case's effect has no tail past its voices";

    // What the instance that never rests still plays is below the threshold of silence.
    for (int b = 0; b < 20 * blocksPerSecond; ++b)
    {
        EXPECT_EQ (peakOf (resting.block()), 0.0f);
        ASSERT_LT (peakOf (awake.block()), brc::Engine::restThreshold) << (double) b / blocksPerSecond << " s after the rest";
    }
}

INSTANTIATE_TEST_SUITE_P (MasterEffects, EngineRestTail,
                          testing::Values (TailCase { "LongReverb", "Reverb",
                                                      { { "MasterFx-MasterFx0-Reverb1-Decay", 8.0f },
                                                        { "MasterFx-MasterFx0-Reverb1-DrywetA", 1.0f } } },
                                           TailCase { "DelayFeedback", "Delay",
                                                      { { "MasterFx-MasterFx0-Delay1-DelayTimeMs", 2.0f },
                                                        { "MasterFx-MasterFx0-Delay1-Feedback", 0.3f },
                                                        { "MasterFx-MasterFx0-Delay1-DrywetA", 1.0f } } }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (EngineRest, AnActiveDelayHoldsTheEngineForItsLine)
{
    // The same short note with and without a delay in the chain whose echoes are silent (no
    // feedback, no wet signal): the delay alone keeps the engine rendering for its line length.
    Instance plain (true), delayed (true);
    ASSERT_TRUE (plain.patched && delayed.patched);
    insertMasterEffect (delayed, "Delay");
    delayed.rig.set ("MasterFx-MasterFx0-Delay1-DrywetA", 0.0f);

    for (auto* instance : { &plain, &delayed })
    {
        instance->block ({ { 64, 120 } });
        instance->block ({ { 64, 0 } });
    }

    const int plainBlocks = blocksUntilRest (plain, 60 * blocksPerSecond);
    const int delayedBlocks = blocksUntilRest (delayed, 60 * blocksPerSecond);
    ASSERT_GT (plainBlocks, 0);
    ASSERT_GT (delayedBlocks, 0);
    EXPECT_GE (delayedBlocks - plainBlocks, (int) (4.0 * blocksPerSecond)) << "the delay line is not waited for";
}

TEST (EngineRest, AudioAtTheStandalonesInputWakesIt)
{
    Instance standalone (true, true);
    ASSERT_TRUE (standalone.patched);
    ASSERT_EQ (standalone.rig.processor.getTotalNumInputChannels(), 2);
    ASSERT_GT (blocksUntilRest (standalone, 10 * blocksPerSecond), 0);

    // Silent input keeps it resting; a block with input renders, and the quiet that follows
    // brings the rest back after the hold.
    standalone.block();
    EXPECT_TRUE (standalone.resting());

    standalone.midi.clear();
    standalone.out.clear();
    standalone.out.setSample (1, 40, 0.25f);
    standalone.rig.processor.processBlock (standalone.out, standalone.midi);
    EXPECT_FALSE (standalone.resting());

    const int blocks = blocksUntilRest (standalone, 10 * blocksPerSecond);
    EXPECT_GE (blocks, (int) (brc::Engine::restHoldSeconds * blocksPerSecond) - 1);
}

/** The oscilloscope's amplifier taps show what the newest voice's amplifiers made in its last
    sub-block: each layer's filter output times its amplitude envelope, sample for sample. Two
    voices take turns at being the newest (the newer one is released and ends while the older
    holds), so a tap is read both in the blocks its voice is shown and after blocks it was not;
    once a tail froze its taps are silent. */
TEST (EngineRest, TheAmplifierTapsShowTheShownVoicesLastProducts)
{
    Instance instance (false, false, orvelle::patches::Patch::bothLayers);
    ASSERT_TRUE (instance.patched);
    auto& engine = instance.rig.engine();

    using Products = std::array<std::array<float, blockSize>, 2>;
    std::map<const brc::SynthVoice*, Products> made;
    int checked = 0;

    const auto step = [&] (std::initializer_list<std::pair<int, int>> notes, int b)
    {
        instance.block (notes);

        // What every voice's amplifiers made in this block, from their inputs' sources.
        for (int v = 0; v < engine.getNumActivePolyVoices(); ++v)
        {
            auto* voice = engine.getActiveSynthVoice (v);

            if (voice == nullptr || ! voice->isSounding())
                continue;

            auto& products = made[voice];

            for (int layer = 0; layer < 2; ++layer)
            {
                const auto suffix = juce::String (layer + 1);
                const auto* filter = voice->getModule ("AnalogFilter" + suffix)->getOutput ("out0");
                const auto* envelope = voice->getModule (layer == 0 ? "ADSR1" : "ADSR4")->getOutput ("adsr_out");

                for (int i = 0; i < blockSize; ++i)
                    products[(size_t) layer][(size_t) i] = voice->isTailFrozen() ? 0.0f
                                                                                 : filter->buffer.getSample (0, i) * envelope->buffer.getSample (0, i);
            }
        }

        auto* newest = engine.getMostRecentVoice();

        if (newest == nullptr)
            return;

        const auto& products = made.at (newest);

        for (int layer = 0; layer < 2; ++layer)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (newest->getScopeTap (2 * layer)[i], products[(size_t) layer][(size_t) i])
                    << "block " << b << ", layer " << layer << ", sample " << i;

        ++checked;
    };

    int b = 0;
    step ({ { 48, 100 } }, b++);

    for (int k = 0; k < blocksPerSecond / 4; ++k)
        step ({}, b++);

    step ({ { 67, 100 } }, b++);

    for (int k = 0; k < blocksPerSecond / 4; ++k)
        step ({}, b++);

    // The newer note ends: the held one is shown again.
    step ({ { 67, 0 } }, b++);
    auto* newer = engine.getMostRecentVoice();

    for (int k = 0; k < 10 * blocksPerSecond && newer->isSounding() && engine.getMostRecentVoice() == newer; ++k)
        step ({}, b++);

    ASSERT_NE (engine.getMostRecentVoice(), newer) << "the newer voice never ended";

    for (int k = 0; k < blocksPerSecond / 4; ++k)
        step ({}, b++);

    // The held note released too: its taps through the release and into the frozen tail.
    step ({ { 48, 0 } }, b++);

    for (int k = 0; k < 10 * blocksPerSecond && engine.getMostRecentVoice() != nullptr; ++k)
        step ({}, b++);

    EXPECT_GT (checked, blocksPerSecond);
}

TEST (EngineRest, AVoiceTakenOverFromItsSilentTailStartsAfresh)
{
    // One voice each: two instances play different first notes for different times, so their
    // oscillators and filters are left in different states; the second note takes over the
    // frozen tail of the first. Both start it from the same reset state, so both play it alike.
    Instance first (true), second (true);
    ASSERT_TRUE (first.patched && second.patched);

    struct Run
    {
        Instance& instance;
        int note;
        int heldBlocks;
    };

    for (const auto& run : { Run { first, 48, blocksPerSecond / 4 }, Run { second, 74, blocksPerSecond * 3 / 5 } })
    {
        auto& instance = run.instance;
        instance.rig.setVoiceSettings (1, 1);
        auto* voice = instance.rig.engine().getPolyVoice (0);

        // Past the start-up ramps of the output level and the filter.
        for (int b = 0; b < 2 * blocksPerSecond; ++b)
            instance.block();

        instance.block ({ { run.note, 100 } });

        for (int b = 0; b < run.heldBlocks; ++b)
            instance.block();

        instance.block ({ { run.note, 0 } });

        for (int b = 0; ! voice->isTailFrozen() && b < 10 * blocksPerSecond; ++b)
        {
            instance.block();
            ASSERT_TRUE (voice->isSounding());
        }

        ASSERT_TRUE (voice->isTailFrozen()) << "the release never froze";
        EXPECT_TRUE (voice->isSounding()) << "a frozen tail still counts as sounding";

        // Frozen, the voice adds nothing: both VCAs' products (its oscilloscope taps) are silent.
        for (int b = 0; b < blocksPerSecond / 2; ++b)
        {
            instance.block();

            for (const int tap : { 0, 2 })
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (voice->getScopeTap (tap)[i], 0.0f) << "block " << b;
        }
    }

    for (int b = 0; b < blocksPerSecond / 2; ++b)
    {
        const auto& a = b == 0 ? first.block ({ { 67, 100 } }, 5) : first.block();
        const auto& f = b == 0 ? second.block ({ { 67, 100 } }, 5) : second.block();
        ASSERT_FALSE (first.rig.engine().getPolyVoice (0)->isTailFrozen());

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (a.getSample (c, i), f.getSample (c, i), 1.0e-5f) << "block " << b << " sample " << i;
    }

    EXPECT_GT (peakOf (first.out), 0.01f);
}
} // namespace
