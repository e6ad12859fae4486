// The samplers' audio-thread work must not touch the heap, whatever the notes, the mapping, the
// sample's tempo or the host's tempo: this executable counts every allocation made on a thread
// while that thread is marked as rendering.
#include "SamplerTestSupport.h"

#include "core/Identifiers.h"
#include "dsp/sources/MultiSampler.h"
#include "dsp/sources/Sampler.h"

#include "support/AllocationCounting.h"

#include <random>

using orvelle::test::ScopedAllocationCount;

namespace
{
using namespace orvelle::samplertest;
namespace ids = brc::ids;

/** Note-ons at varying positions and velocities, every few blocks. */
void fillEvents (EventBuffer& events, std::mt19937& gen, int blockIndex)
{
    events.clear();

    // Four blocks in five get an empty buffer, so notes are also rendered on without a new start.
    // The controller and the note draw their positions separately, so either may come first in the
    // block.
    if (blockIndex % 5 == 0)
    {
        // Positions 0 to 63 stay inside the 64-sample block.
        std::uniform_int_distribution<int> note (30, 100), position (0, 63), velocity (0, 127);
        events.addEvent (controller (1, 10, position (gen)));
        events.addEvent (noteOn (note (gen), velocity (gen), position (gen)));
    }
}

TEST (SamplersRealtime, TheMultiSamplerRendersWithoutAllocating)
{
    // Declared before the module because context() captures a pointer to it, so it has to outlive
    // the module's lookups.
    ParamSet params;
    params.set ("Synth-MultiSampler1-On", 1.0f);
    params.set ("Synth-MultiSampler1-PanSpread", 1.0f);
    auto module = makeModule<brc::MultiSampler> ("Synth-Voice0-MultiSampler1", params.context());
    module->prepare (48000.0, 64);

    brc::InstrumentMapping::Ptr mapping (new brc::InstrumentMapping ("Keys"));
    mapping->addGroup();
    mapping->addGroup();
    // Neither sample's rate is the 48 kHz the module is prepared at.
    mapping->addSample (0, makeSample (sine (220.0, 44100.0, 30000), 44100.0, { { ids::loNote, 30 }, { ids::hiNote, 80 } }));
    mapping->addSample (1, makeSample (sine (330.0, 22050.0, 3000), 22050.0));
    module->setMapping (mapping);

    EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);
    std::mt19937 gen (11);
    LogCapture log; // the missing notes are reported

    auto& keyInput = *module->getInput ("keyfollow_in");
    // Outlives the counter's scope, so the assertion runs once counting has ended.
    int allocations = 0;
    {
        ScopedAllocationCount counter;

        for (int b = 0; b < 2000; ++b)
        {
            fillEvents (events, gen, b);
            // On playKey's scale of (note - 60) / 48, this steps through keys 60 to 66.
            fillPort (keyInput, (float) (b % 7) / 48.0f);

            // Blocks 299, 599 and so on carry no events (299 % 5 is 4), and the block after each
            // one brings a note, so notes also start straight from the inactive state.
            if (b % 300 == 299)
                module->processInactive (64, level);
            else
                module->processBlock (events, level, 64);
        }

        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0);

    // Swapped outside the counter, so only the block without a mapping is counted. The events are
    // empty here, as block 1999 cleared them.
    module->setMapping (nullptr);
    {
        ScopedAllocationCount counter;
        module->processBlock (events, level, 64);
        EXPECT_EQ (counter.count(), 0);
    }
}

TEST (SamplersRealtime, TheSamplerRendersWithoutAllocatingInEitherMode)
{
    ParamSet params;
    params.set ("Synth-Sampler1-On", 1.0f);
    params.set ("Synth-Sampler1-Keyfollow", 1.0f);
    auto module = makeModule<brc::Sampler> ("Synth-Voice0-Sampler1", params.context());
    module->prepare (44100.0, 64);

    EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);
    std::mt19937 gen (12);
    auto& keyInput = *module->getInput ("keyfollow_in");
    const auto& left = module->getOutput ("out0")->buffer;

    struct Case
    {
        float sampleBpm, hostTempo;
        // Index for warpSpeedFactor: 0 gives 0.25, 2 gives 1, 6 gives 4.
        int speedIndex;
        bool loop;
    };

    // Tempos that ask for more input than any block should: a sample tempo of 0 or below, and
    // a fast host with the fastest speed.
    const Case cases[] = { { 120.0f, 120.0f, 2, false }, { 0.0f, 120.0f, 2, true }, { -10.0f, 999.0f, 6, false },
                           { 1.0f, 999.0f, 6, true }, { 120.0f, 30.0f, 0, false } };

    for (const auto& c : cases)
    {
        module->setSample (makeSample (sine (440.0, 44100.0, 44100), 44100.0,
                                       { { ids::rootNote, 69 }, { ids::bpm, c.sampleBpm }, { ids::loopEnabled, c.loop },
                                         { ids::loopStart, 0.2f }, { ids::loopEnd, 0.6f }, { ids::loopCrossFade, 0.3f } }));
        // At 1 bpm, a 999 bpm host and factor 4, the plain ratio is 3996, or 255744 frames for one
        // 64-sample block, from a sample of 44100.
        module->setTempo (c.hostTempo);
        params.set ("Synth-Sampler1-Warp_speed", (float) c.speedIndex);

        for (const bool warpOn : { false, true })
        {
            // Set before the counter starts, since building the juce::String id allocates. The
            // warp pass takes over the module as the normal pass left it.
            params.set ("Synth-Sampler1-Warp", warpOn ? 1.0f : 0.0f);
            ScopedAllocationCount counter;

            for (int b = 0; b < 600; ++b)
            {
                fillEvents (events, gen, b);
                fillPort (keyInput, (float) (b % 13 - 6) / 48.0f);

                if (b % 250 == 249)
                    module->processInactive (64, level);
                else
                    module->processBlock (events, level, 64);
            }

            EXPECT_EQ (counter.count(), 0) << "bpm " << c.sampleBpm << " tempo " << c.hostTempo << (warpOn ? " warp" : " normal");

            // Checks the left output of the last block only; block 599 went through processBlock,
            // not processInactive.
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (left.getSample (0, i)));
        }
    }
}
} // namespace
