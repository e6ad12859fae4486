// The oscillator, filter and noise modules must not touch the heap on the audio thread: this
// executable counts every allocation made on a thread while that thread is marked as rendering.

#include "dsp/sources/AnalogFilter.h"
#include "dsp/sources/AnalogOscillator.h"
#include "dsp/sources/Noise.h"

#include "OscillatorTestSupport.h"

#include "support/AllocationCounting.h"

#include <gtest/gtest.h>

using orvelle::test::ScopedAllocationCount;

namespace
{
using namespace orvelle::osctest;

/** Runs blocks of varying length through the module, changing parameters between blocks so
    that ramps, the Super stack and both wave paths are exercised; counts allocations. */
int allocationsWhileRendering (brc::AudioModule& module, ModuleParams& params,
                               const std::vector<std::pair<const char*, std::vector<float>>>& sweeps)
{
    EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);
    // The buffers are created before counting starts, so their own allocations stay out of the
    // result.
    juce::Random random (9);

    // The input buffers are filled once and keep their samples, and the fixed seed makes each run
    // identical.
    for (auto* in : module.getInputs())
        for (int i = 0; i < 64; ++i)
            in->buffer.setSample (0, i, random.nextFloat() * 0.2f - 0.1f);

    ScopedAllocationCount count;

    for (int block = 0; block < 400; ++block)
    {
        {
            const ScopedAllocationCount::Pause pause; // parameter writes belong to the message thread

            // Each list is cycled by the block number. Lists of different lengths drift against
            // each other and form new combinations, while lists of equal length always move
            // together.
            for (const auto& [key, values] : sweeps)
                params.set (key, values[static_cast<size_t> (block) % values.size()]);
        }

        // 37 and 64 share no factor, so any 64 consecutive blocks use each length from 1 to 64
        // once, beginning with 1, 38 and 11.
        const int n = 1 + (block * 37) % 64;

        // The reset happens inside the counted region, at blocks 0, 97, 194, 291 and 388, so it
        // must not allocate either.
        if (block % 97 == 0)
            module.reset();

        if (module.isActive())
            module.processBlock (events, level, n);
        else
            module.processInactive (n, level);
    }

    return count.count();
}

TEST (OscillatorRealtime, TheOscillatorAllocatesNothingWhileRendering)
{
    ModuleParams params (recordFor ("Synth-Voice0-AnalogOscillator1"));
    params.set ("on", 1.0f);
    auto module = makeModule<brc::AnalogOscillator> (params);
    // Preparing may allocate, so it is done before counting begins. 64 is also the longest block
    // the helper renders.
    module->prepare (48000.0, 64);

    EXPECT_EQ (allocationsWhileRendering (*module, params,
                                          { { "wavetype", { 0, 1, 2, 3, 4, 4, 4 } },
                                            { "num_osc", { 1, 7, 3 } },
                                            { "stack", { 0, 2, 5 } },
                                            { "super_wave_type", { 0, 1, 2, 3 } },
                                            { "octave", { -4, 0, 2 } } }),
               0);
}

TEST (OscillatorRealtime, TheFilterAllocatesNothingWhileRendering)
{
    ModuleParams params (recordFor ("Synth-Voice0-AnalogFilter1"));
    auto module = makeModule<brc::AnalogFilter> (params);
    module->prepare (48000.0, 64);

    // The lists have three or four entries, so the combinations repeat after 12 blocks, and the
    // first type always meets zero resonance, zero drive and full wet.
    EXPECT_EQ (allocationsWhileRendering (*module, params,
                                          { { "type", { 0, 1, 2 } },
                                            { "cutoff", { 100, 5000, 12000, 300 } },
                                            { "res", { 0, 0.5f, 1 } },
                                            { "drive", { 0, 1, 0.3f } },
                                            { "drywet", { 1, 0, 0.5f } } }),
               0);
}

TEST (OscillatorRealtime, TheNoiseAllocatesNothingWhileRendering)
{
    ModuleParams params (recordFor ("InsertFx-InsertFx0-Noise1"));
    params.set ("on", 1.0f);
    auto module = makeModule<brc::Noise> (params);
    SourceModule envelope (1);
    // A constant envelope of 1 holds the gate open, so the player and the filters work on real
    // noise and not on silence.
    envelope.fill (0, 1.0f);
    connect (*envelope.getOutputs()[0], *module->getInput ("noiseADSRIn"));
    // At 44.1 kHz the 48 kHz recordings are read between frames, while type 6 advances by whole
    // frames, so one run covers both.
    module->prepare (44100.0, 64);

    // The type changes with each block, so moving from one recording to another is counted too.
    // The recordings are already in memory, as makeModule has run.
    EXPECT_EQ (allocationsWhileRendering (*module, params,
                                          { { "noise_type", { 0, 9, 4, 6, 2 } },
                                            { "low", { 6, 500 } },
                                            { "high", { 20000, 800 } },
                                            { "drywet", { 0.5f, 1, 0 } },
                                            { "amount", { 0.2f, 1 } } }),
               0);
}
} // namespace
