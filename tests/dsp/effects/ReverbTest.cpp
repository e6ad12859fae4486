// The reverb and shimmer modules: the linear dry/wet of the reverb and the shimmer's mix curve,
// the output gain on the wet signal only, separate streams, the inert damping controls, the
// modulation inputs (decay, pitch with its truncation, grain length), the shimmer path itself,
// the inactive step, and no allocation at any block length.

#include "dsp/effects/Reverb.h"
#include "dsp/effects/Shimmer.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orvelle::fxtest;

// The id picks the module an EffectRig builds. Tests that cast the module with rig.as, such as the
// modulation ones, depend on this id giving brc::Reverb and the next giving brc::Shimmer.
const juce::String reverbId ("MasterFx-MasterFx0-Reverb1");
const juce::String shimmerId ("MasterFx-MasterFx0-Shimmer2");

using Settings = std::vector<std::pair<const char*, float>>;

/** Runs one module switched on with the settings (made before prepare, so the smoothers start
    there) on noise in stream A and silence or noise in stream B. */
std::map<juce::String, Signal> runModule (const juce::String& id, const Settings& settings, int length,
                                          std::map<juce::String, Signal> extra = {}, bool streamB = false,
                                          EffectRig::RunStats* stats = nullptr)
{
    EffectRig rig (id);
    rig.set ("on", 1.0f);
    for (const auto& [key, value] : settings)
        rig.set (key, value);
    rig.prepare (48000.0);

    // The burst is 4800 samples however long the run, so a run of 9600 leaves a second half that
    // holds only the tail. The seed is fixed at 11: tests call noise (4800, 11, 0.5f) again to get
    // the same samples for their expected values.
    const auto a = noise (4800, 11, 0.5f);
    const auto b = streamB ? noise (4800, 12, 0.5f) : silence (length);
    // These assignments replace whatever the caller put under the same names, so extra can only
    // add other ports, such as modulation inputs.
    extra["in0"] = a;
    extra["in1"] = a;
    extra["in2"] = b;
    extra["in3"] = b;
    return rig.run (extra, length, 64, stats);
}

TEST (Reverb, TheMixIsLinearBetweenTheDrySignalAndTheFullyWetOne)
{
    // Both runs use a fresh rig and the same noise, so their outputs can stand as the two ends of
    // the mix and be blended sample by sample below.
    const auto wet = runModule (reverbId, { { "drywetA", 1.0f }, { "outGain", 0.0f } }, 9600);
    const auto dry = runModule (reverbId, { { "drywetA", 0.0f }, { "outGain", 0.0f } }, 9600);
    const auto in = noise (4800, 11, 0.5f);

    for (size_t i = 0; i < 9600; ++i)
        ASSERT_EQ (dry.at ("out0")[i], i < in.size() ? in[i] : 0.0f) << i; // dry passes unchanged

    EXPECT_GT (rms (wet.at ("out0"), 4800), 1e-3); // the tail after the input ends

    for (const float mix : { 0.25f, 0.5f, 0.8f })
    {
        const auto out = runModule (reverbId, { { "drywetA", mix }, { "outGain", 0.0f } }, 9600);

        // Steps of 7 share no factor with the block length of 64, so the checked samples fall on
        // every position within a block. At mix 0.25 the expected value is 0.75 of the dry sample
        // plus 0.25 of the wet one.
        for (size_t i = 0; i < 9600; i += 7)
            ASSERT_NEAR (out.at ("out1")[i], (1.0f - mix) * dry.at ("out1")[i] + mix * wet.at ("out1")[i], 1e-5f)
                << mix << " " << i;
    }
}

TEST (Reverb, TheOutputGainActsOnTheWetSignalOnly)
{
    const auto full = runModule (reverbId, { { "drywetA", 1.0f }, { "outGain", 0.0f } }, 4800);
    const auto quiet = runModule (reverbId, { { "drywetA", 1.0f }, { "outGain", -40.0f } }, 4800);
    // The gain is in decibels: -40 dB is 10^(-40 / 20) = 0.01, the ratio expected here.
    EXPECT_NEAR (rms (quiet.at ("out0")) / rms (full.at ("out0")), 1e-2, 1e-4);

    // Were the gain applied after the mix, -60 dB would bring this output down to a thousandth of
    // the input's level.
    const auto dryOnly = runModule (reverbId, { { "drywetA", 0.0f }, { "outGain", -60.0f } }, 4800);
    EXPECT_NEAR (rms (dryOnly.at ("out0")), rms (noise (4800, 11, 0.5f)), 1e-6);
}

TEST (Reverb, StreamsAreSeparateAndStreamBStaysSilentWithoutInput)
{
    for (const auto& id : { reverbId, shimmerId })
    {
        // Stream B is fully wet as well, so anything leaking over from A would be heard at full
        // level. Its peak must be exactly zero, not merely small.
        const auto out = runModule (id, { { "drywetA", 1.0f }, { "drywetB", 1.0f } }, 9600);
        EXPECT_GT (rms (out.at ("out0")), 1e-3) << id;
        EXPECT_EQ (peak (out.at ("out2")), 0.0) << id;
        EXPECT_EQ (peak (out.at ("out3")), 0.0) << id;
    }
}

TEST (Reverb, TheDampingControlsWithoutAMeaningChangeNothing)
{
    struct Case
    {
        juce::String id;
        const char* key;
        float a, b;
    };

    for (const auto& c : { Case { reverbId, "lowdamp", 1.0f, 10.0f }, Case { shimmerId, "lowdamp", 1.0f, 10.0f },
                           Case { shimmerId, "highdamp", 1.0f, 10.0f } })
    {
        // The two runs differ in this one setting and are fully wet, so the whole-signal
        // comparison fails on a single sample that the control alters.
        const auto a = runModule (c.id, { { "drywetA", 1.0f }, { c.key, c.a } }, 9600);
        const auto b = runModule (c.id, { { "drywetA", 1.0f }, { c.key, c.b } }, 9600);
        EXPECT_EQ (a.at ("out0"), b.at ("out0")) << c.id << " " << c.key;
    }

    // The reverb's "highdamp" does shorten the highs.
    const auto soft = runModule (reverbId, { { "drywetA", 1.0f }, { "highdamp", 1.0f } }, 24000);
    // The amplitudes are taken from sample 14400 to 24000, 0.3 to 0.5 s, well after the burst ends
    // at 0.1 s, so they compare the tails and not the input's own highs.
    const auto hard = runModule (reverbId, { { "drywetA", 1.0f }, { "highdamp", 10.0f } }, 24000);
    EXPECT_LT (amplitudeAt (hard.at ("out0"), 9000.0, 48000.0, 14400, 24000),
               0.5 * amplitudeAt (soft.at ("out0"), 9000.0, 48000.0, 14400, 24000));
}

TEST (Reverb, ModulationInputsReachTheEngines)
{
    {
        EffectRig rig (reverbId);
        rig.set ("on", 1.0f);
        rig.set ("decay", 0.5f);
        rig.prepare (48000.0);
        // One modulation input serves both streams: held at 1, it must take the decay from 0.5 to
        // 30 in engine 0 and engine 1 alike.
        rig.run ({ { "decayModIn", Signal (9600, 1.0f) } }, 9600);
        EXPECT_NEAR (rig.as<brc::Reverb>().getEngine (0).decay.value, 30.0, 1e-3);
        EXPECT_NEAR (rig.as<brc::Reverb>().getEngine (1).decay.value, 30.0, 1e-3);
    }

    // The sum of pitch and modulation is cut toward zero. The cases tell this from other
    // roundings: -0.5 gives 0 where a floor would give -1, 0.9 gives 0 where rounding to nearest
    // would give 1, and -5 - 1.5 = -6.5 gives -6 where a floor would give -7.
    struct PitchCase
    {
        float pitch, modulation;
        int semitones;
    };

    // The pitch range spans 24 semitones: a modulation of -0.5 / 24 is half a semitone down.
    for (const auto c : { PitchCase { 0.0f, -0.5f / 24.0f, 0 }, PitchCase { 12.0f, -1.0f, -12 }, PitchCase { 3.0f, 0.0f, 3 },
                          PitchCase { 0.0f, 0.9f / 24.0f, 0 }, PitchCase { -5.0f, -1.5f / 24.0f, -6 } })
    {
        EffectRig rig (shimmerId);
        rig.set ("on", 1.0f);
        rig.set ("pitch", c.pitch);
        rig.prepare (48000.0);
        rig.run ({ { "pitchModIn", Signal (9600, c.modulation) } }, 9600);
        EXPECT_EQ (rig.as<brc::Shimmer>().getEngine (0).shimmerSemitones.value, c.semitones) << c.pitch << " " << c.modulation;
    }

    // "delayMsModIn" moves the grain length like the other modulation inputs.
    EffectRig rig (shimmerId);
    rig.set ("on", 1.0f);
    // The setting is in seconds and the engine's grain length in milliseconds, so 0.1 must arrive
    // as 100.
    rig.set ("delayMs", 0.1f);
    rig.prepare (48000.0);
    rig.run ({}, 64);
    EXPECT_NEAR (rig.as<brc::Shimmer>().getEngine (0).grainMs.value, 100.0, 0.01);
    // The same rig runs on without another prepare, and the modulated length must be reached
    // within these 64 samples.
    rig.run ({ { "delayMsModIn", Signal (64, 1.0f) } }, 64);
    EXPECT_NEAR (rig.as<brc::Shimmer>().getEngine (0).grainMs.value, 500.0, 0.01);
}

TEST (Shimmer, TheMixFollowsTheEffectsMixCurve)
{
    struct Case
    {
        // The gains expected on the dry and the wet signal at this mix. They are not complementary
        // as in the reverb: at 0.5 both are 0.999, and at 0.25 the dry signal is still at full
        // level while the wet one is at 0.2.
        float mix, dryGain, wetGain;
    };

    // The fully wet run serves as the wet signal itself, which holds only if no dry signal is left
    // at mix 1. The length stays at 4800 because the loop below reads in[i] without a bounds
    // check.
    const auto wet = runModule (shimmerId, { { "drywetA", 1.0f }, { "outGain", 0.0f } }, 4800);
    const auto in = noise (4800, 11, 0.5f);

    for (const auto c : { Case { 0.25f, 1.0f, 0.2f }, Case { 0.5f, 0.999f, 0.999f }, Case { 0.75f, 0.2f, 1.0f }, Case { 0.0f, 1.0f, 0.0f } })
    {
        const auto out = runModule (shimmerId, { { "drywetA", c.mix }, { "outGain", 0.0f } }, 4800);

        for (size_t i = 0; i < 4800; i += 5)
            ASSERT_NEAR (out.at ("out0")[i], c.dryGain * in[i] + c.wetGain * wet.at ("out0")[i], 2e-5f) << c.mix << " " << i;
    }
}

TEST (Shimmer, TheTailRisesAnOctaveOnlyWhileTheShiftersFeedIt)
{
    // A 500 Hz tone for 0.3 s; in the tail, the share at 1 kHz against 500 Hz.
    const auto octaveShare = [] (float inputAmount, float feedbackAmount, float pitch)
    {
        EffectRig rig (shimmerId);
        for (const auto& [key, value] : Settings { { "on", 1.0f }, { "drywetA", 1.0f }, { "input", inputAmount },
                                                   { "feedback", feedbackAmount }, { "pitch", pitch }, { "decay", 4.0f },
                                                   { "tone", 20000.0f }, { "delayMs", 0.08f } })
            rig.set (key, value);
        rig.prepare (48000.0);
        const auto tone = sine (14400, 500.0, 48000.0, 0.5f);
        const auto out = rig.run ({ { "in0", tone }, { "in1", tone } }, 72000).at ("out0");
        // The window, 1.0 to 1.5 s, lies well past the tone's end at 0.3 s. Dividing by the 500 Hz
        // amplitude keeps a louder or longer tail from passing for a raised octave.
        return amplitudeAt (out, 1000.0, 48000.0, 48000, 72000) / amplitudeAt (out, 500.0, 48000.0, 48000, 72000);
    };

    // The baseline is what the measurement finds at 1 kHz with both shimmer paths at zero. The
    // next two checks open one path at a time, so each has to raise the octave by itself.
    const double none = octaveShare (0.0f, 0.0f, 12.0f);
    EXPECT_GT (octaveShare (0.0f, 2.0f, 12.0f), 10.0 * none);
    EXPECT_GT (octaveShare (1.0f, 0.0f, 12.0f), 10.0 * none);
    EXPECT_LT (octaveShare (1.0f, 2.0f, 0.0f), 10.0 * none); // pitch 0: fixed copies, no shift
}

TEST (Shimmer, DirectionReversesOnlyTheInputShifters)
{
    for (const bool reversed : { false, true })
    {
        EffectRig rig (shimmerId);
        rig.set ("on", 1.0f);
        rig.set ("pitch", -12.0f);
        rig.set ("direction", reversed ? 1.0f : 0.0f);
        rig.prepare (48000.0);
        rig.run ({}, 64);
        const auto& engine = rig.as<brc::Shimmer>().getEngine (0);
        // Twelve semitones down is a rate of 2^(-12 / 12) = 0.5, and a negative rate plays the
        // grains backwards. Shifters 0 and 1 take the direction; 2 and 3, on the feedback side,
        // must keep the positive rate.
        EXPECT_FLOAT_EQ (engine.getShifter (0).getRate(), reversed ? -0.5f : 0.5f);
        EXPECT_FLOAT_EQ (engine.getShifter (1).getRate(), reversed ? -0.5f : 0.5f);
        EXPECT_FLOAT_EQ (engine.getShifter (2).getRate(), 0.5f);
        EXPECT_FLOAT_EQ (engine.getShifter (3).getRate(), 0.5f);
    }
}

TEST (Reverb, SwitchedOffTheFirstInactiveBlockClearsEveryPort)
{
    for (const auto& id : { reverbId, shimmerId })
    {
        EffectRig rig (id);
        rig.set ("on", 1.0f);
        rig.set ("drywetA", 1.0f);
        rig.prepare (48000.0);
        // Sound goes through all four inputs first, so that there is a tail and filled buffers to
        // clear when the module is switched off.
        const auto a = noise (640, 3, 0.5f);
        rig.run ({ { "in0", a }, { "in1", a }, { "in2", a }, { "in3", a } }, 640);
        rig.set ("on", 0.0f);
        EffectRig::RunStats stats;
        const auto out = rig.run ({}, 128, 64, &stats);
        // 128 samples in blocks of 64 make two blocks, and both must count as inactive.
        EXPECT_EQ (stats.inactiveBlocks, 2);
        EXPECT_EQ (peak (out.at ("out0")), 0.0) << id;
        EXPECT_EQ (peak (out.at ("out3")), 0.0) << id;

        for (const char* port : { "in0", "in1", "in2", "in3" })
        {
            // The input buffers must be emptied too, not just the outputs.
            const auto& buffer = rig.module().getInput (port)->buffer;
            EXPECT_EQ (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.0f) << id << " " << port;
        }
    }
}

TEST (Reverb, BlocksAllocateNothingAtAnyLengthRateOrSetting)
{
    for (const auto& id : { reverbId, shimmerId })
        for (const double rate : { 44100.0, 96000.0 })
            for (const int block : { 64, 37, 1 })
            {
                EffectRig rig (id);
                rig.set ("on", 1.0f);
                rig.prepare (rate);
                // 2000 is a multiple of neither 64 nor 37 (31 x 64 = 1984, 54 x 37 = 1998), so
                // those runs also have 16 or 2 samples left over for a shorter last block.
                const auto a = noise (2000, 5, 0.5f);
                EffectRig::RunStats stats;
                rig.run ({ { "in0", a }, { "in1", a }, { "in2", a }, { "in3", a } }, 2000, block, &stats);
                EXPECT_EQ (stats.allocations, 0) << id << " " << rate << " " << block;
                // The settings change on a rig that is already running and is not prepared again,
                // so memory taken for the new delay set would be counted in the second run.
                rig.set ("room", 0.05f); // a crossfade between delay sets
                rig.set ("decay", 8.0f);
                const auto out = rig.run ({ { "in0", a }, { "in1", a } }, 2000, block, &stats);
                EXPECT_EQ (stats.allocations, 0) << id << " " << rate << " " << block;
                EXPECT_TRUE (std::isfinite (peak (out.at ("out0"))));
            }
}
} // namespace
