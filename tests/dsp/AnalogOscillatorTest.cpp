// The analog oscillator module: pitch from octave, key follow, tune and modulation inputs; the
// normal and Super modes; volume; activity; and the factory that makes it.

#include "dsp/sources/AnalogFilter.h"
#include "dsp/sources/AnalogOscillator.h"
#include "dsp/sources/Noise.h"
#include "support/CataloguePorts.h"

#include "OscillatorMeasurements.h"
#include "OscillatorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace orvelle::osctest;
using brc::AnalogOscillator;
using brcdsp::MultiOscil;

constexpr double fs = 44100.0;
constexpr double r = 1.0594631; // the module's semitone ratio

struct OscillatorFixture
{
    OscillatorFixture() : params (recordFor ("Synth-Voice0-AnalogOscillator1"))
    {
        params.set ("on", 1.0f);
        params.set ("vol", 0.0f);
        module = makeModule<AnalogOscillator> (params);
        module->prepare (fs, 64);
    }

    double measurePitch (int numSamples = 1 << 15)
    {
        const auto out = renderModule (*module, numSamples + 2048);
        return peakFrequency (powerSpectrum (std::vector<float> (out.left.begin() + 2048, out.left.end()), fs));
    }

    ModuleParams params;
    std::unique_ptr<AnalogOscillator> module;
};

//==============================================================================
struct PitchCase
{
    const char* name;
    int octave;
    int pitch;
    float keyfollow, pitchModIn, detuneModIn, pitchModAudio;
    int wave;
    double expectedHz;
};

void PrintTo (const PitchCase& c, std::ostream* os) { *os << c.name; }

class AnalogOscillatorPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P (AnalogOscillatorPitch, PlaysTheExpectedFrequency)
{
    const auto& c = GetParam();
    OscillatorFixture f;
    f.params.set ("wavetype", static_cast<float> (c.wave));
    f.params.set ("octave", static_cast<float> (c.octave));
    f.params.set ("pitch", static_cast<float> (c.pitch));
    setInput (*f.module, "keyfollow_in", c.keyfollow);
    setInput (*f.module, "pitchModIn", c.pitchModIn);
    setInput (*f.module, "detuneModIn", c.detuneModIn);
    setInput (*f.module, "pitch_mod_in", c.pitchModAudio);

    EXPECT_NEAR (f.measurePitch(), c.expectedHz, 0.0005 * c.expectedHz);
}

INSTANTIATE_TEST_SUITE_P (
    AnalogOscillator, AnalogOscillatorPitch,
    ::testing::Values (
        PitchCase { "OctaveMinus4", -4, 0, 0, 0, 0, 0, 0, 16.35 },
        PitchCase { "Octave0", 0, 0, 0, 0, 0, 0, 0, 261.63 },
        PitchCase { "Octave2", 2, 0, 0, 0, 0, 0, 2, 1046.502 },
        PitchCase { "KeyFollowQuarterIsAnOctave", 0, 0, 0.25f, 0, 0, 0, 1, 261.63 * std::pow (r, 12.0) },
        PitchCase { "PitchModInHalfIsAnOctave", 0, 0, 0, 0.5f, 0, 0, 3, 261.63 * std::pow (r, 12.0) },
        PitchCase { "TuneSevenSemitones", 0, 7, 0, 0, 0, 0, 2, 261.63 * std::pow (r, 7.0) },
        PitchCase { "NormalModeDetuneInputTransposesBy1059", 0, 0, 0, 0, 1.0f, 0, 0, 261.63 * 1.059 },
        PitchCase { "AudioRatePitchModHalfIsAnOctave", -1, 0, 0, 0, 0, 0.5f, 2, 130.81 * std::pow (r, 12.0) },
        // A note well above the former 2058 Hz ceiling: A7 through key follow from octave 0.
        PitchCase { "HighNotesKeepTheirPitch", 0, 0, 33.0f / 48.0f, 0, 0, 0, 2, 261.63 * std::pow (r, 33.0) },
        PitchCase { "HighNotesKeepTheirPitchPulse", 2, 0, 12.0f / 48.0f, 0, 0, 0, 3, 1046.502 * std::pow (r, 12.0) }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

TEST (AnalogOscillator, MidiNoteFromTheKeyFollowPlaysItsEqualTemperedFrequency)
{
    // The key follow's "follow" output is (note - 60) / 48; octave 0 is C4.
    for (const int note : { 48, 57, 69, 81, 96, 100 })
    {
        OscillatorFixture f;
        f.params.set ("wavetype", 2.0f);
        setInput (*f.module, "keyfollow_in", static_cast<float> (note - 60) / 48.0f);
        const double expected = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        EXPECT_NEAR (f.measurePitch(), expected, 0.001 * expected) << "note " << note;
    }
}

//==============================================================================
TEST (AnalogOscillator, VolumeScalesBothOutputsAndItsBottomIsSilence)
{
    OscillatorFixture loud;
    loud.params.set ("wavetype", 2.0f);
    const auto a = renderModule (*loud.module, 1024);
    EXPECT_GT (rms (a.left), 0.1);

    // The knob reads "-inf dB" at -60: silence there; one step above it and anywhere else on
    // the travel the gain is 10^(dB / 20).
    for (const float db : { -12.0f, -59.99f, -60.0f })
    {
        OscillatorFixture quiet;
        quiet.params.set ("wavetype", 2.0f);
        quiet.params.set ("vol", db);
        const auto b = renderModule (*quiet.module, 1024);
        const float gain = db <= -60.0f ? 0.0f : std::pow (10.0f, db / 20.0f);

        for (size_t i = 0; i < a.left.size(); ++i)
        {
            ASSERT_NEAR (b.left[i], gain * a.left[i], 1e-7f) << db << " dB, sample " << i;
            ASSERT_NEAR (b.right[i], gain * a.right[i], 1e-7f) << db << " dB, sample " << i;
        }

        if (gain == 0.0f)
        {
            EXPECT_EQ (rms (b.left), 0.0);
            EXPECT_EQ (rms (b.right), 0.0);
        }
    }
}

/** The normal mode's frequency and gain follow each of their inputs from the block it moves
    in: an oscillator that made them at the defaults in an empty block and then sees one moved
    plays, sample for sample, what one that saw it moved from the start plays. */
TEST (AnalogOscillator, EachBlockRateInputThatMovesIsHeardFromItsBlock)
{
    struct Move
    {
        const char* name;
        void (*apply) (OscillatorFixture&);
    };

    const Move moves[] = {
        { "pitch", [] (OscillatorFixture& f) { f.params.set ("pitch", 7.0f); } },
        { "octave", [] (OscillatorFixture& f) { f.params.set ("octave", 1.0f); } },
        { "volume", [] (OscillatorFixture& f) { f.params.set ("vol", -12.0f); } },
        { "volume to silence", [] (OscillatorFixture& f) { f.params.set ("vol", -60.0f); } },
        { "key follow", [] (OscillatorFixture& f) { setInput (*f.module, "keyfollow_in", 0.25f); } },
        { "pitch modulation", [] (OscillatorFixture& f) { setInput (*f.module, "pitchModIn", 0.5f); } },
        { "transposition", [] (OscillatorFixture& f) { setInput (*f.module, "detuneModIn", 1.0f); } },
    };

    for (const auto& move : moves)
        for (const int wave : { 0, 2 })
        {
            SCOPED_TRACE (std::string (move.name) + ", wave " + std::to_string (wave));
            OscillatorFixture fromTheStart, later;

            for (auto* f : { &fromTheStart, &later })
                f->params.set ("wavetype", static_cast<float> (wave));

            EventBuffer events;
            juce::AudioBuffer<float> levelBuffer (2, 64);
            later.module->processBlock (events, levelBuffer, 0);
            move.apply (fromTheStart);
            move.apply (later);

            const auto expected = renderModule (*fromTheStart.module, 256);
            const auto heard = renderModule (*later.module, 256);

            for (size_t i = 0; i < expected.left.size(); ++i)
            {
                ASSERT_EQ (heard.left[i], expected.left[i]) << "sample " << i;
                ASSERT_EQ (heard.right[i], expected.right[i]) << "sample " << i;
            }
        }
}

/** A port that carries the cleared mark holds zeros, and the module takes it so without reading
    its samples. Each input here is fed through a cable by a source that is cleared in some
    blocks, holds a value in others and bends within others (a pitch envelope at rest, then
    moving): the module must give, sample for sample, what those samples written out in full
    give. The pitch modulation is held against a plain core fed the samples (at octave 0 and
    0 dB the module's outputs are core 0's wave as it is), every wave; the block-rate inputs
    against a module whose unconnected input is written with the same samples every block. */
TEST (AnalogOscillator, ClearedInputsPlayAsTheZerosTheyHold)
{
    enum class Feed
    {
        cleared,
        steady,
        bend
    };

    const Feed pattern[] = { Feed::cleared, Feed::steady, Feed::cleared, Feed::bend, Feed::bend, Feed::cleared, Feed::steady, Feed::steady };
    constexpr int blocks = 3 * (int) std::size (pattern);

    const auto samplesOf = [] (Feed feed, float value)
    {
        std::vector<float> samples (64, feed == Feed::cleared ? 0.0f : value);

        if (feed == Feed::bend)
            for (size_t i = 20; i < samples.size(); ++i)
                samples[i] = value * (1.0f + 0.01f * (float) i);

        return samples;
    };

    const auto feedSource = [] (brc::Output& out, Feed feed, const std::vector<float>& samples)
    {
        if (feed == Feed::cleared)
            out.buffer.clear();
        else
            std::copy (samples.begin(), samples.end(), out.buffer.getWritePointer (0));
    };

    EventBuffer events;
    juce::AudioBuffer<float> bus (2, 64);

    for (const int wave : { MultiOscil::sine, MultiOscil::triangle, MultiOscil::saw, MultiOscil::pulse })
    {
        SCOPED_TRACE ("pitch modulation, wave " + std::to_string (wave));
        OscillatorFixture f;
        f.params.set ("wavetype", static_cast<float> (wave));
        SourceModule source (1);
        connect (*source.getOutput ("out0"), *f.module->getInput ("pitch_mod_in"));

        MultiOscil reference;
        reference.setSampleRate (static_cast<float> (fs));
        reference.reset();
        const auto frequency = static_cast<float> (AnalogOscillator::octaveBaseFrequencies[4]);
        std::vector<float> trigger (64, 0.0f), expected (64);

        for (int block = 0; block < blocks; ++block)
        {
            const Feed feed = pattern[(size_t) block % std::size (pattern)];
            const auto samples = samplesOf (feed, 0.05f);
            feedSource (*source.getOutput ("out0"), feed, samples);
            f.module->processBlock (events, bus, 64);
            reference.process (expected.data(), samples.data(), trigger.data(), 64, frequency, wave, false, 0);

            for (int i = 0; i < 64; ++i)
            {
                ASSERT_EQ (f.module->getOutput ("out0")->buffer.getSample (0, i), expected[(size_t) i]) << "block " << block << ", sample " << i;
                ASSERT_EQ (f.module->getOutput ("out1")->buffer.getSample (0, i), expected[(size_t) i]) << "block " << block << ", sample " << i;
            }
        }
    }

    struct BlockRateInput
    {
        const char* port;
        float value;
    };

    for (const auto& input : { BlockRateInput { "keyfollow_in", 0.25f }, BlockRateInput { "pitchModIn", 0.5f }, BlockRateInput { "detuneModIn", 1.0f } })
        for (const int wave : { 0, 2, 4 })
        {
            SCOPED_TRACE (std::string (input.port) + ", wave " + std::to_string (wave));
            OscillatorFixture fed, written;

            for (auto* f : { &fed, &written })
                f->params.set ("wavetype", static_cast<float> (wave));

            SourceModule source (1);
            connect (*source.getOutput ("out0"), *fed.module->getInput (input.port));

            for (int block = 0; block < blocks; ++block)
            {
                const Feed feed = pattern[(size_t) block % std::size (pattern)];
                const auto samples = samplesOf (feed, input.value);
                feedSource (*source.getOutput ("out0"), feed, samples);
                std::copy (samples.begin(), samples.end(), written.module->getInput (input.port)->buffer.getWritePointer (0));

                for (auto* f : { &fed, &written })
                    f->module->processBlock (events, bus, 64);

                for (const char* port : { "out0", "out1" })
                    for (int i = 0; i < 64; ++i)
                        ASSERT_EQ (fed.module->getOutput (port)->buffer.getSample (0, i),
                                   written.module->getOutput (port)->buffer.getSample (0, i))
                            << "block " << block << ", " << port << ", sample " << i;
            }
        }
}

/** The block-rate inputs (key follow, pitch, detune, and the super wave's mix) read what their
    cables deliver while cables are laid, taken away and their gains changed between blocks of a
    sounding note, and what was put into them while they have none: an oscillator whose inputs
    have the cables sounds, block for block, as a twin whose inputs are filled by hand with those
    values. */
TEST (AnalogOscillator, BlockRateInputsFollowTheirCablesAsTheyComeAndGo)
{
    EventBuffer events;
    juce::AudioBuffer<float> bus (2, 64);

    for (const int wave : { static_cast<int> (MultiOscil::sine), static_cast<int> (MultiOscil::saw), AnalogOscillator::superWave })
    {
        SCOPED_TRACE ("wave " + std::to_string (wave));
        OscillatorFixture cabled, written;

        for (auto* f : { &cabled, &written })
        {
            f->params.set ("wavetype", static_cast<float> (wave));
            f->params.set ("detune", 0.4f);
            f->params.set ("mix", -6.0f);
            f->params.set ("num_osc", 5.0f);
        }

        CableChangesBeside changes (*cabled.module, *written.module, { "keyfollow_in", "pitchModIn", "detuneModIn", "mixModIn" });

        for (int b = 0; b < changes.numBlocks(); ++b)
        {
            const auto what = changes.beginBlock (b);

            for (auto* f : { &cabled, &written })
                f->module->processBlock (events, bus, 64);

            for (const char* port : { "out0", "out1" })
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (cabled.module->getOutput (port)->buffer.getSample (0, i), written.module->getOutput (port)->buffer.getSample (0, i))
                        << what << ", " << port << ", sample " << i;
        }
    }
}

/** The volume reaches every sample of blocks of any length (whole vectors of eight, a part of
    one, a single sample), into both outputs: the wave does not depend on how the blocks fall,
    so blocks of odd lengths give what whole blocks give, sample for sample. */
TEST (AnalogOscillator, BlocksOfAnyLengthGiveWhatWholeBlocksGive)
{
    for (const float db : { 0.0f, -12.0f })
    {
        SCOPED_TRACE (db);
        OscillatorFixture whole, odd;
        for (auto* f : { &whole, &odd })
        {
            f->params.set ("wavetype", 2.0f);
            f->params.set ("vol", db);
        }

        const auto expected = renderModule (*whole.module, 64 * 5);
        EventBuffer events;
        juce::AudioBuffer<float> levelBuffer (2, 64);
        size_t position = 0;

        for (const int n : { 13, 1, 7, 8, 64, 61, 16, 3, 64, 83 - 64, 64 })
        {
            odd.module->processBlock (events, levelBuffer, n);
            const auto& left = odd.module->getOutput ("out0")->buffer;
            const auto& right = odd.module->getOutput ("out1")->buffer;

            for (int i = 0; i < n; ++i, ++position)
            {
                ASSERT_EQ (left.getSample (0, i), expected.left[position]) << "sample " << position;
                ASSERT_EQ (right.getSample (0, i), expected.right[position]) << "sample " << position;
            }
        }

        EXPECT_EQ (position, expected.left.size());
    }
}

TEST (AnalogOscillator, NormalModeFeedsBothOutputsAndIgnoresTheStackSettings)
{
    OscillatorFixture plain, tweaked;
    for (auto* f : { &plain, &tweaked })
        f->params.set ("wavetype", 3.0f);

    tweaked.params.set ("num_osc", 7.0f);
    tweaked.params.set ("stack", 4.0f);
    tweaked.params.set ("detune", 1.0f);
    tweaked.params.set ("mix", 0.0f);
    tweaked.params.set ("width", 1.0f);
    tweaked.params.set ("super_wave_type", 3.0f);

    const auto a = renderModule (*plain.module, 2048);
    const auto b = renderModule (*tweaked.module, 2048);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.left, a.right);
    EXPECT_EQ (b.left, b.right);
}

//==============================================================================
// Super mode.
struct SuperFixture : OscillatorFixture
{
    SuperFixture()
    {
        params.set ("wavetype", 4.0f);
        params.set ("super_wave_type", 1.0f); // saw
    }
};

TEST (AnalogOscillatorSuper, MixAtMinus100LeavesCoreZeroLoweredOneDecibelPerStackCore)
{
    for (const int voices : { 1, 3, 7 })
    {
        SuperFixture f;
        f.params.set ("num_osc", static_cast<float> (voices));
        f.params.set ("mix", -100.0f);
        const auto out = renderModule (*f.module, 1024, "out0", "out1", "scopeTriggerOut");
        const float compensation = std::pow (10.0f, -static_cast<float> (voices) / 20.0f);

        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], out.third[i] * compensation, 1e-6f) << voices << " voices";
            ASSERT_NEAR (out.right[i], out.third[i] * compensation, 1e-6f) << voices << " voices";
        }

        EXPECT_GT (rms (out.third), 0.1);
    }
}

TEST (AnalogOscillatorSuper, IdenticalStackCoresAddAtHalfGainEachWhenCentred)
{
    // No detune, no transposition, width 0: every stack core plays core 0's wave, so each side
    // is c0 (1 + w N / 2) 10^(-N / 20).
    for (const int voices : { 1, 2, 5, 7 })
    {
        SuperFixture f;
        f.params.set ("num_osc", static_cast<float> (voices));
        f.params.set ("detune", 0.0f);
        f.params.set ("stack", 0.0f);
        f.params.set ("width", 0.0f);
        f.params.set ("mix", -6.0f);
        const auto out = renderModule (*f.module, 512, "out0", "out1", "scopeTriggerOut");

        const float w = std::pow (10.0f, -6.0f / 20.0f);
        const float expectedGain = (1.0f + w * static_cast<float> (voices) * 0.5f) * std::pow (10.0f, -static_cast<float> (voices) / 20.0f);

        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], out.third[i] * expectedGain, 1e-5f) << voices;
            ASSERT_NEAR (out.right[i], out.third[i] * expectedGain, 1e-5f) << voices;
        }
    }
}

TEST (AnalogOscillatorSuper, TheStackMixSoundsAtEveryLevelAboveItsBottom)
{
    // One centred stack core playing core 0's wave: each side is c0 (1 + w / 2) 10^(-1 / 20),
    // so the part the stack adds, measured against core 0, is w / 2 with w = 10^(mix / 20),
    // down to -99 dB (the band that reads like silence on a knob ending at -60), and exactly
    // nothing at the -100 dB bottom.
    for (const float mixDb : { -40.0f, -60.0f, -80.0f, -99.0f, -100.0f })
    {
        SuperFixture f;
        f.params.set ("num_osc", 1.0f);
        f.params.set ("detune", 0.0f);
        f.params.set ("stack", 0.0f);
        f.params.set ("width", 0.0f);
        f.params.set ("mix", mixDb);
        const auto out = renderModule (*f.module, 2048, "out0", "out1", "scopeTriggerOut");
        const double compensation = std::pow (10.0, -1.0 / 20.0);
        double added = 0.0, core = 0.0;

        for (size_t i = 0; i < out.left.size(); ++i)
        {
            const double c0 = (double) out.third[i] * compensation;
            added += ((double) out.left[i] - c0) * ((double) out.left[i] - c0);
            core += c0 * c0;
        }

        ASSERT_GT (core, 0.0);
        const double expected = mixDb <= -100.0f ? 0.0 : 0.5 * std::pow (10.0, mixDb / 20.0);
        EXPECT_NEAR (std::sqrt (added / core), expected, 0.03 * expected + 1.0e-7) << mixDb << " dB";
    }
}

TEST (AnalogOscillatorSuper, FullWidthPutsOddCoresRightAndEvenCoresLeft)
{
    // One stack core at width 1: it plays only on the right; the left carries core 0 alone.
    SuperFixture one;
    one.params.set ("num_osc", 1.0f);
    one.params.set ("width", 1.0f);
    one.params.set ("mix", 0.0f);
    auto out = renderModule (*one.module, 2048, "out0", "out1", "scopeTriggerOut");
    const float c1 = std::pow (10.0f, -1.0f / 20.0f);

    double rightExtra = 0.0;
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_NEAR (out.left[i], out.third[i] * c1, 1e-6f);
        rightExtra += std::abs (out.right[i] - out.third[i] * c1);
    }
    EXPECT_GT (rightExtra / static_cast<double> (out.left.size()), 0.01);

    // Two stack cores: core 2 goes hard left, so right = (c0 + c1) c and left = (c0 + c2) c.
    SuperFixture two;
    two.params.set ("num_osc", 2.0f);
    two.params.set ("width", 1.0f);
    two.params.set ("mix", 0.0f);
    two.params.set ("detune", 1.0f);
    auto& oscillators = two.module->getOscillators();
    const float c2 = std::pow (10.0f, -2.0f / 20.0f);
    EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);

    for (int block = 0; block < 20; ++block)
    {
        two.module->processBlock (events, level, 64);
        const float* l = two.module->getOutput ("out0")->buffer.getReadPointer (0);
        const float* rr = two.module->getOutput ("out1")->buffer.getReadPointer (0);

        for (int i = 0; i < 64; ++i)
        {
            ASSERT_NEAR (l[i], (oscillators.getCoreBuffer (0)[i] + oscillators.getCoreBuffer (2)[i]) * c2, 1e-5f);
            ASSERT_NEAR (rr[i], (oscillators.getCoreBuffer (0)[i] + oscillators.getCoreBuffer (1)[i]) * c2, 1e-5f);
        }
    }
}

TEST (AnalogOscillatorSuper, StackPatternAndDetuneReachTheCores)
{
    // "12 (2x)" with seven voices: cores 3 and 6 two octaves up, 2 and 5 one octave up.
    SuperFixture f;
    f.params.set ("num_osc", 7.0f);
    f.params.set ("stack", 2.0f);
    f.params.set ("detune", 0.5f);
    setInput (*f.module, "detuneModIn", 0.5f); // detune amount (1 - 0.5) * 0.5 = 0.25
    renderModule (*f.module, 64);

    auto& oscillators = f.module->getOscillators();
    const float expectedOffsets[] = { 0, 12, 24, 0, 12, 24, 0 };
    const float detuneFactors[] = { 3.5f, -1.5f, 0.5f, -2.5f, 1.0f, -1.5f, 2.5f };

    for (int k = 1; k <= 7; ++k)
    {
        EXPECT_EQ (oscillators.getCore (k).getPitchOffset(), expectedOffsets[k - 1]) << "core " << k;
        EXPECT_FLOAT_EQ (oscillators.getCore (k).getDetuneHz(), 0.25f * detuneFactors[k - 1]) << "core " << k;
        EXPECT_TRUE (oscillators.getCore (k).isEnabled());
    }

    EXPECT_EQ (oscillators.getCore (0).getPitchOffset(), 0.0f);
    EXPECT_EQ (oscillators.getCore (0).getDetuneHz(), 0.0f);

    // The detune input at 1 removes the detune altogether.
    setInput (*f.module, "detuneModIn", 1.0f);
    renderModule (*f.module, 64);
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ (oscillators.getCore (k).getDetuneHz(), 0.0f);

    // Fewer voices disable the upper cores.
    f.params.set ("num_osc", 3.0f);
    renderModule (*f.module, 64);
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ (oscillators.getCore (k).isEnabled(), k <= 3) << "core " << k;
}

TEST (AnalogOscillatorSuper, EveryCorePlaysTheSuperWaveShape)
{
    // Core 0 in Super mode is a plain core of the "super_wave_type" wave.
    const int codes[] = { MultiOscil::triangle, MultiOscil::saw, MultiOscil::pulse, MultiOscil::sine };

    for (int choice = 0; choice < 4; ++choice)
    {
        SuperFixture f;
        f.params.set ("super_wave_type", static_cast<float> (choice));
        const auto out = renderModule (*f.module, 640, "out0", "out1", "scopeTriggerOut");

        MultiOscil reference;
        reference.setSampleRate (static_cast<float> (fs));
        reference.reset();
        std::vector<float> zeros (64, 0.0f), expected (64);

        for (size_t block = 0; block < 10; ++block)
        {
            reference.process (expected.data(), zeros.data(), zeros.data(), 64, 261.63f, codes[choice], false, 0);
            for (size_t i = 0; i < 64; ++i)
                ASSERT_NEAR (out.third[block * 64 + i], expected[i], 1e-5f) << "choice " << choice;
        }
    }
}

TEST (AnalogOscillatorSuper, MixModulationScalesTheStack)
{
    SuperFixture full, cut;
    for (auto* f : { &full, &cut })
    {
        f->params.set ("num_osc", 4.0f);
        f->params.set ("mix", 0.0f);
    }
    setInput (*cut.module, "mixModIn", 1.0f); // (1 - 1) silences the stack

    const auto a = renderModule (*cut.module, 512, "out0", "out1", "scopeTriggerOut");
    const float compensation = std::pow (10.0f, -4.0f / 20.0f);
    for (size_t i = 0; i < a.left.size(); ++i)
        ASSERT_NEAR (a.left[i], a.third[i] * compensation, 1e-6f);

    const auto b = renderModule (*full.module, 512, "out0", "out1", "scopeTriggerOut");
    EXPECT_GT (std::abs (rms (b.left) - rms (b.third) * compensation), 0.01);
}

//==============================================================================
TEST (AnalogOscillatorActivity, OnlyAnExactOnAndANonZeroEnableMakeItActive)
{
    OscillatorFixture f;
    EXPECT_TRUE (f.module->isActive());

    f.params.set ("on", 0.0f);
    EXPECT_FALSE (f.module->isActive());

    // The layer switch the engine installs replaces the enable parameter; "on" still counts.
    ModuleParams layer (recordFor ("Synth-Voice0-Engines1"));
    f.params.set ("on", 1.0f);
    f.module->setEnableParam (&layer["on"]);
    layer.set ("on", 0.0f);
    EXPECT_FALSE (f.module->isActive());
    layer.set ("on", 1.0f);
    EXPECT_TRUE (f.module->isActive());
    f.params.set ("on", 0.0f);
    EXPECT_FALSE (f.module->isActive());
}

TEST (AnalogOscillatorActivity, TheInactiveStepSilencesBothOutputs)
{
    OscillatorFixture f;
    f.params.set ("wavetype", 2.0f);
    renderModule (*f.module, 256);
    EXPECT_GT (std::abs (f.module->getOutput ("out0")->buffer.getSample (0, 10)), 0.0f);

    f.params.set ("on", 0.0f);
    const auto out = renderModule (*f.module, 128);
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_EQ (out.left[i], 0.0f);
        ASSERT_EQ (out.right[i], 0.0f);
    }
}

TEST (AnalogOscillatorActivity, FirstSampleAfterPrepareIsZero)
{
    for (const int wave : { 0, 1, 2, 3, 4 })
    {
        OscillatorFixture f;
        f.params.set ("wavetype", static_cast<float> (wave));
        renderModule (*f.module, 1000);
        f.module->prepare (fs, 64);
        const auto out = renderModule (*f.module, 64);

        // The corrected waves start from an empty ring; the recursive sine from sin (0), up to
        // its rounding.
        const float tolerance = wave == 0 ? 1e-7f : 0.0f;
        EXPECT_NEAR (out.left[0], 0.0f, tolerance) << "wave " << wave;
        EXPECT_NEAR (out.right[0], 0.0f, tolerance) << "wave " << wave;
    }
}

//==============================================================================
// The factory makes the real modules with their types' ports (support/CataloguePorts), so the
// default wiring finds every port it cables.
/** The voices in lockstep leave the steady saws of the same oscillator of every voice waiting
    in the shared lanes, and the modules write their outputs when the lanes have run. Each
    module must come out as it does alone: saws at several pitches and volumes (the bottom of
    the volume silent), a sine and a Super stack among them (both render at once), and a saw whose
    pitch now and then moves within a block (that block renders at once). */
TEST (AnalogOscillatorSawLanes, EachModuleComesOutAsItsOwnBlockDoes)
{
    struct Setting
    {
        float wave, octave, pitch, vol;
    };

    const Setting settings[] = { { 2, 0, 0, 0 },  { 2, -2, 3, -6 }, { 2, 2, -5, 3 },  { 0, 0, 0, 0 },  { 4, 0, 0, 0 },
                                 { 2, 1, 7, -60 }, { 2, -4, 0, -1 }, { 2, 3, 11, -20 }, { 2, -1, 1, 2 }, { 2, 0, 4, -3 } };
    constexpr int count = (int) std::size (settings);
    std::vector<std::unique_ptr<ModuleParams>> params;
    std::vector<std::unique_ptr<AnalogOscillator>> alone, together;
    std::vector<brc::AudioModule*> list;

    for (int k = 0; k < count; ++k)
    {
        params.push_back (std::make_unique<ModuleParams> (recordFor ("Synth-Voice" + juce::String (k) + "-AnalogOscillator1")));
        auto& p = *params.back();
        p.set ("on", 1.0f);
        p.set ("wavetype", settings[k].wave);
        p.set ("octave", settings[k].octave);
        p.set ("pitch", settings[k].pitch);
        p.set ("vol", settings[k].vol);

        for (auto* modules : { &alone, &together })
        {
            modules->push_back (makeModule<AnalogOscillator> (p));
            modules->back()->prepare (fs, 64);
        }

        list.push_back (together.back().get());
    }

    AnalogOscillator::shareSawLanes (list);
    auto* lanes = AnalogOscillator::sawLanesOf (together[4].get());
    ASSERT_NE (lanes, nullptr);
    ASSERT_EQ (AnalogOscillator::sawLanesOf (together[0].get()), lanes) << "one set of lanes for all";
    ASSERT_EQ (AnalogOscillator::sawLanesOf (alone[0].get()), nullptr);

    const int blockSizes[] = { 64, 64, 37, 64, 1, 64, 13 };
    EventBuffer events;
    juce::AudioBuffer<float> bus (4, 64);
    int rendered = 0;

    for (int block = 0; rendered < 12000; ++block)
    {
        const int n = blockSizes[(size_t) block % std::size (blockSizes)];

        for (int k = 0; k < count; ++k)
            for (auto* modules : { &alone, &together })
            {
                auto& module = *(*modules)[(size_t) k];
                setInput (module, "keyfollow_in", 0.01f * (float) (k % 4));
                setInput (module, "pitch_mod_in", 0.02f * (float) ((block / 3) % 4));

                // Oscillator 6 now and then bends within a block.
                if (k == 6 && block % 5 == 2)
                    module.getInput ("pitch_mod_in")->buffer.setSample (0, n / 2, 0.3f);
            }

        for (auto& module : alone)
            module->processBlock (events, bus, n);

        lanes->begin();

        for (auto& module : together)
            module->processBlock (events, bus, n);

        lanes->finish();

        for (int k = 0; k < count; ++k)
            for (const char* port : { "out0", "out1" })
            {
                const auto& expected = alone[(size_t) k]->getOutput (port)->buffer;
                const auto& actual = together[(size_t) k]->getOutput (port)->buffer;

                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (actual.getSample (0, i), expected.getSample (0, i))
                        << "oscillator " << k << ", " << port << ", sample " << rendered + i;
            }

        rendered += n;
    }
}

//==============================================================================
TEST (OscillatorFactory, MakesTheRealModulesWithTheirTypesPorts)
{
    struct Case
    {
        const char* moduleId;
        const char* type;
    };

    const Case cases[] = {
        { "Synth-Voice3-AnalogOscillator2", "AnalogOscillator" },
        { "Synth-Voice0-AnalogFilter1", "AnalogFilter" },
        { "InsertFx-InsertFx1-Noise2", "Noise" },
    };

    for (const auto& c : cases)
    {
        const auto record = recordFor (c.moduleId);
        ASSERT_EQ (record.type, juce::String (c.type));

        auto real = brc::createOscillatorModule (record, {});
        ASSERT_NE (real, nullptr) << c.type;
        const auto* expected = orvelle::test::findTypePorts (record.type);
        ASSERT_NE (expected, nullptr);

        ASSERT_EQ ((size_t) real->getInputs().size(), expected->inputs.size()) << c.type;
        for (int i = 0; i < real->getInputs().size(); ++i)
            EXPECT_EQ (real->getInputs()[i]->id, record.id + "-" + expected->inputs[(size_t) i]) << c.type;

        ASSERT_EQ ((size_t) real->getOutputs().size(), expected->outputs.size()) << c.type;
        for (int i = 0; i < real->getOutputs().size(); ++i)
            EXPECT_EQ (real->getOutputs()[i]->id, record.id + "-" + expected->outputs[(size_t) i]) << c.type;
    }

    EXPECT_NE (dynamic_cast<brc::AnalogOscillator*> (brc::createModule (recordFor ("Synth-Voice0-AnalogOscillator1"), {}).get()), nullptr);
    EXPECT_NE (dynamic_cast<brc::AnalogFilter*> (brc::createModule (recordFor ("Synth-Voice0-AnalogFilter2"), {}).get()), nullptr);
    EXPECT_NE (dynamic_cast<brc::Noise*> (brc::createModule (recordFor ("InsertFx-InsertFx0-Noise1"), {}).get()), nullptr);

    for (const char* other : { "Synth-Voice0-ADSR1", "Synth-Voice0-Sampler1", "MasterFx-MasterFx0-Reverb1" })
        EXPECT_EQ (brc::createOscillatorModule (recordFor (other), {}), nullptr) << other;
}
} // namespace

namespace
{
/** The held power answers the power of the arguments of every call, whether it makes it again or
    not: after a hold, after a change of either argument and back, and for the arguments whose
    bits matter (a zero base of either sign under a negative odd exponent, a NaN). */
TEST (HeldPower, AnswersThePowerOfEachCallsArguments)
{
    struct Call
    {
        float base, exponent;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Call calls[] = { { 1.0594631f, 0.5f }, { 1.0594631f, 0.5f }, { 1.0594631f, 12.0f }, { 1.0594631f, 0.5f },
                           { 10.0f, 0.5f },      { 0.0f, -1.0f },      { -0.0f, -1.0f },      { -0.0f, -1.0f },
                           { 2.0f, nan },        { 2.0f, nan },        { 2.0f, 0.0f },        { 2.0f, -0.0f } };

    brc::HeldPower power;

    for (size_t k = 0; k < std::size (calls); ++k)
    {
        const auto [base, exponent] = calls[k];
        const float expected = std::pow (base, exponent);
        const float actual = power (base, exponent);

        if (std::isnan (expected))
            EXPECT_TRUE (std::isnan (actual)) << "call " << k;
        else
            EXPECT_EQ (actual, expected) << "call " << k;

        EXPECT_EQ (std::signbit (actual), std::signbit (expected)) << "call " << k;
    }
}
} // namespace
