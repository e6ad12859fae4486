// The shared effect harness measured against closed forms, driving real modules through their
// ports, and the building blocks and kit processing without a single allocation.

#include "dsp/effects/BucketBrigadeDelay.h"
#include "dsp/effects/FirstOrderFilter.h"
#include "dsp/effects/LagrangeDelayLine.h"
#include "dsp/effects/LevelDetector.h"
#include "dsp/effects/RingDelay.h"
#include "dsp/effects/SmoothedBufferValue.h"
#include "dsp/effects/StateVariableFilter.h"
#include "dsp/effects/WdfAdaptors.h"
#include "dsp/effects/WdfRoots.h"
#include "dsp/effects/Widener.h"
#include "support/AllocationCounting.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orvelle::fxtest;

TEST (EffectHarnessMeasures, AgreeWithClosedForms)
{
    // One second at 48 kHz holds 1000 whole periods of the tone, and 3000 Hz also completes whole
    // periods in it. The window therefore leaks nothing from one into the other, which is why a
    // tolerance of 1e-6 holds for both the level and the zero.
    const double fs = 48000.0;
    const auto tone = sine (48000, 1000.0, fs, 0.5f);
    EXPECT_NEAR (rms (tone), 0.5 / std::sqrt (2.0), 1e-6);
    EXPECT_NEAR (peak (tone), 0.5, 1e-6);
    EXPECT_NEAR (amplitudeAt (tone, 1000.0, fs), 0.5, 1e-6);
    EXPECT_NEAR (amplitudeAt (tone, 3000.0, fs), 0.0, 1e-6);

    // 1500 Hz falls on bin 64 of a 2048-point spectrum at 48 kHz.
    const auto bins = spectrum (sine (4096, 1500.0, fs, 0.25f), 11);
    // The distance from begin() is the bin number: 64 x 48000 / 2048 = 1500 Hz. Order 11 reads
    // only the first 2048 of the 4096 samples.
    const auto loudest = std::max_element (bins.begin(), bins.end()) - bins.begin();
    EXPECT_EQ (loudest, 64);
    EXPECT_NEAR (bins[64], 0.25, 1e-3);

    // An exponential decay with time constant tau loses its energy 60 dB in tau ln (10^6) / 2.
    const double tau = 0.05;
    // One second is 20 time constants, so the energy cut off at the end is far too small to shift
    // the 60 dB point.
    Signal decay (48000);

    for (size_t n = 0; n < decay.size(); ++n)
        decay[n] = (float) std::exp (-(double) n / (tau * fs));

    // Energy is the square of the signal and so falls with tau / 2: 0.05 x 13.816 / 2 = 0.345 s,
    // near sample 16579. The tolerance is one sample period plus 0.1 ms.
    EXPECT_NEAR (decayTime (decay, fs, 60.0), tau * std::log (1.0e6) / 2.0, 1.0 / fs + 1e-4);
    // Silence has no energy to fall from, so the measure must give its "never" value.
    EXPECT_EQ (decayTime (silence (100), fs, 60.0), -1.0);

    EXPECT_EQ (firstIndexAbove (impulse (100, 1.0f, 37), 0.5f), 37);
    // The vectors compare sample by sample, so a seed must reproduce the whole signal exactly; a
    // different seed must change at least one sample.
    EXPECT_EQ (noise (64, 5), noise (64, 5));
    EXPECT_NE (noise (64, 5), noise (64, 6));
    EXPECT_LE (peak (noise (10000, 1, 0.3f)), 0.3);
}

TEST (EffectHarnessRig, RunsAModuleThroughItsPortsInShortSubBlocks)
{
    // The bypass module of a slot copies its inputs; a sub-block of 17 samples runs the ports
    // at odd offsets.
    EffectRig rig ("InsertFx-InsertFx0-Bypass1");
    // The block size stays at its default of 64, which is the upper limit for the sub-blocks of 17
    // and 64 used below.
    rig.prepare (44100.0);
    rig.set ("on", 1.0f);

    const auto left = noise (1000, 1);
    const auto right = noise (1000, 2);
    EffectRig::RunStats stats;
    auto out = rig.run ({ { "in0", left }, { "in1", right } }, 1000, 17, &stats);

    // Exact equality, no tolerance: joining the sub-blocks must lose, repeat or shift no sample.
    EXPECT_EQ (out["out0"], left);
    EXPECT_EQ (out["out1"], right);
    // 58 blocks of 17 cover 986 samples and a last one of 14 completes the 1000, so 59 in all.
    EXPECT_EQ (stats.activeBlocks, 59);
    EXPECT_EQ (stats.allocations, 0);

    // Switched off, the graph's way runs the inactive step: silent outputs.
    rig.set ("on", 0.0f);
    out = rig.run ({ { "in0", left } }, 128, 64, &stats);
    EXPECT_EQ (peak (out["out0"]), 0.0);
    // 128 / 64 = 2, and all 59 blocks of the first run were active ones.
    EXPECT_EQ (stats.inactiveBlocks, 2);
}

TEST (EffectHarnessRig, TheNoiseInsertAddsNoiseWithoutAllocating)
{
    EffectRig rig ("InsertFx-InsertFx0-Noise1");
    rig.prepare (48000.0);
    rig.set ("on", 1.0f);
    rig.set ("amount", 1.0f);
    rig.set ("drywet", 1.0f);

    EffectRig::RunStats stats;
    // Both audio inputs are silent, so a signal at the output can only come from the module
    // itself. The port "noiseADSRIn" is held at 1 for the whole run.
    auto out = rig.run ({ { "in0", silence (9600) }, { "in1", silence (9600) }, { "noiseADSRIn", Signal (9600, 1.0f) } },
                        9600, 64, &stats);

    // The first 4800 samples (0.1 s) are left out, so noise that sounds only at the start does not
    // pass.
    EXPECT_GT (rms (out["out0"], 4800), 1e-4);
    EXPECT_EQ (stats.allocations, 0);
}

//==============================================================================
/** Runs `body` over 64 blocks and returns the allocations it made. */
template <typename Body>
int allocationsOf (Body&& body)
{
    // The count starts here, after the caller has built and prepared its block, and is read while
    // the object still lives. Whatever a test wants excluded must happen before it calls this
    // function.
    const orvelle::test::ScopedAllocationCount count;

    for (int block = 0; block < 64; ++block)
        body (block);

    return count.count();
}

TEST (EffectBlocksRealtime, NoBlockAllocatesWhileProcessing)
{
    // Input and output storage exist before the first count, so the bodies below only read and
    // write memory that is already there.
    const auto input = noise (64, 4);
    Signal work (64);

    brcdsp::StateVariableFilter svf;
    svf.prepare ({ 48000.0, 64, 2 });
    // The cutoff climbs from 200 to 3350 Hz over the 64 blocks, so changing it is counted along
    // with the processing. i & 1 alternates between the two prepared channels.
    EXPECT_EQ (allocationsOf ([&] (int block) {
                   svf.setCutoffFrequency (200.0f + (float) block * 50.0f);
                   for (int i = 0; i < 64; ++i)
                       work[(size_t) i] = svf.processLowPass (i & 1, input[(size_t) i]);
               }),
               0);

    brcdsp::FirstOrderFilter firstOrder;
    firstOrder.setNumChannels (2);
    firstOrder.setHighPass (20.0, 48000.0);
    EXPECT_EQ (allocationsOf ([&] (int) { firstOrder.processBlock (input.data(), work.data(), 64, 1); }), 0);

    brcdsp::RingDelay ring;
    ring.prepare ({ 48000.0, 64, 1 });
    ring.setDelayTime (0.005f);
    EXPECT_EQ (allocationsOf ([&] (int) {
                   // Both vectors hold 64 samples, so the assignment copies into existing storage.
                   // It renews the input for each block because ring processes in place.
                   work = input;
                   float* channels[] { work.data() };
                   juce::dsp::AudioBlock<float> audio (channels, 1, 64);
                   ring.process (juce::dsp::ProcessContextReplacing<float> (audio));
               }),
               0);

    brcdsp::Widener widener;
    widener.prepare ({ 48000.0, 64, 1 });
    widener.reset();
    juce::AudioBuffer<float> l (1, 64), r (1, 64), yl (1, 64), yr (1, 64);
    // The last argument varies from 64 down to 58, and the one before it flips between 0 and 1, so
    // neither stays constant from block to block.
    EXPECT_EQ (allocationsOf ([&] (int block) { widener.process (l, r, yl, yr, (float) (block % 2), 64 - block % 7); }), 0);

    brcdsp::LagrangeDelayLine<float> line (1 << 16);
    line.prepare (2);
    EXPECT_EQ (allocationsOf ([&] (int block) {
                   for (int i = 0; i < 64; ++i)
                   {
                       line.pushSample (0, input[(size_t) i]);
                       // The delay changes with every sample and is mostly fractional, from 100 up
                       // to 163.63 samples, far within the 65536 the line is made with.
                       work[(size_t) i] = line.popSample (0, 100.0f + (float) block + 0.01f * (float) i);
                   }
               }),
               0);

    brcdsp::BucketBrigadeDelay<1024> bbd;
    bbd.prepare (48000.0);
    EXPECT_EQ (allocationsOf ([&] (int block) {
                   bbd.setDelay (200.0f + (float) block);
                   for (int i = 0; i < 64; ++i)
                       work[(size_t) i] = bbd.process (input[(size_t) i]);
               }),
               0);

    brcdsp::SmoothedBufferValue<float> ramp;
    ramp.prepare (48000.0, 64);
    ramp.setRampLength (0.01);
    // The target cycles through 0, 1 and 2. A ramp of 0.01 s is 480 samples, longer than a block,
    // so each new target arrives before a full ramp could have run.
    EXPECT_EQ (allocationsOf ([&] (int block) { ramp.process ((float) (block % 3), 64); }), 0);

    brcdsp::LevelDetector<float> detector;
    detector.prepare (48000.0);
    detector.setParameters (0.01f, 40.0f);
    const float* channels[] { input.data(), input.data() };
    EXPECT_EQ (allocationsOf ([&] (int) { detector.process (channels, 2, work.data(), 64); }), 0);

    namespace wdf = brcdsp::wdf;
    // The tree is built from the leaves up, since node refers to source and capacitor, and diode
    // to node.
    wdf::ResistiveVoltageSource<float> source (4700.0f);
    wdf::Capacitor<float> capacitor (4.7e-8f, 48000.0f);
    wdf::WDFParallel<float, decltype (source), decltype (capacitor)> node (source, capacitor);
    wdf::Diode<float, decltype (node)> diode (node, 2.52e-9f);
    EXPECT_EQ (allocationsOf ([&] (int) {
                   for (int i = 0; i < 64; ++i)
                   {
                       // The order matters: the source voltage must be set before the wave travels
                       // up through node to the diode, and the diode's answer must come back down
                       // before the capacitor's voltage is read for this sample.
                       source.setVoltage (input[(size_t) i]);
                       diode.incident (node.reflected());
                       node.incident (diode.reflected());
                       work[(size_t) i] = wdf::voltage (capacitor);
                   }
               }),
               0);
}
} // namespace
