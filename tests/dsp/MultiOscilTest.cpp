// The band-limited oscillator core: start, spectra against the Fourier series, aliasing against
// a naive wave, pitch over the whole range, the state kept per wave, and the saw's faster roads
// against the saw as first made.

#include "dsp/sources/MultiOscil.h"

#include "dsp/sources/BlepTables.h"

#include "OscillatorMeasurements.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using orvelle::test::bitsOf;
using brcdsp::MultiOscil;
using namespace orvelle::osctest;

constexpr double pi = juce::MathConstants<double>::pi;

/** A core with its per-sample inputs; renders in 64-sample blocks like the engine. */
struct CoreFixture
{
    explicit CoreFixture (double rate = 44100.0) : sampleRate (rate)
    {
        core.setSampleRate (static_cast<float> (rate));
        core.reset();
    }

    std::vector<float> render (int wave, float frequency, int numSamples, int skipSamples = 0)
    {
        std::vector<float> all;
        std::vector<float> out (64);

        for (int done = 0; done < skipSamples + numSamples; done += 64)
        {
            const int n = std::min (64, skipSamples + numSamples - done);
            core.process (out.data(), pitchMod.data(), trigger.data(), n, frequency, wave, false, 0);
            if (done >= skipSamples)
                all.insert (all.end(), out.begin(), out.begin() + n);
        }

        return all;
    }

    double sampleRate;
    MultiOscil core;
    std::vector<float> pitchMod = std::vector<float> (64, 0.0f);
    std::vector<float> trigger = std::vector<float> (64, 0.0f);
};

std::vector<float> naiveWave (int wave, double frequency, double sampleRate, int numSamples)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    double phase = 0.0;

    for (auto& v : out)
    {
        phase += frequency / sampleRate;
        phase -= std::floor (phase);

        if (wave == MultiOscil::saw)
            v = static_cast<float> (0.5 - phase);
        else if (wave == MultiOscil::pulse)
            v = phase < 0.5 ? 0.5f : -0.5f;
        else
            v = static_cast<float> (phase < 0.5 ? 2.0 * phase - 0.5 : 0.5 - 2.0 * (phase - 0.5));
    }

    return out;
}

//==============================================================================
TEST (OscillatorCore, FirstOutputAfterResetIsZero)
{
    for (const int wave : { MultiOscil::sine, MultiOscil::triangle, MultiOscil::saw, MultiOscil::pulse })
    {
        CoreFixture fixture;
        fixture.render (wave, 300.0f, 500);
        fixture.core.reset();
        const auto out = fixture.render (wave, 880.0f, 4);

        EXPECT_NEAR (out[0], 0.0f, wave == MultiOscil::sine ? 1e-7f : 0.0f) << "wave " << wave;
    }
}

TEST (OscillatorCore, AnUnknownWaveCodeLeavesTheOutputAlone)
{
    MultiOscil core;
    core.setSampleRate (48000.0f);
    core.reset();

    juce::AudioBuffer<float> out (1, 64), pitchMod (1, 64), trigger (1, 64);
    pitchMod.clear();
    trigger.clear();
    for (int i = 0; i < 64; ++i)
        out.setSample (0, i, 0.25f);

    for (const int wave : { -1, 4, 99 })
    {
        core.process (out, pitchMod, trigger, 64, 440.0f, wave, false, 0);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (out.getSample (0, i), 0.25f) << "wave " << wave;
    }
}

TEST (OscillatorCore, TheSineIsASineFromPhaseZero)
{
    CoreFixture fixture (48000.0);
    const auto out = fixture.render (MultiOscil::sine, 1000.0f, 480);

    // The recursion works with 6.28318 for a full turn.
    const double omega = 1000.0 * 6.28318 / 48000.0;
    for (size_t k = 0; k < out.size(); ++k)
        ASSERT_NEAR (out[k], std::sin (omega * static_cast<double> (k)), 2e-4) << "sample " << k;
}

/** A sine or saw block of one pitch without restarts runs a loop of its own; it must give the
    samples of the per-sample loop (taken here with restarts armed and no note start on the
    trigger) to the bit, over many blocks (the saw's wraps and its correction ring among
    them), for pitches that hold and one that moves every block, and keep the same state for
    the blocks after. The two highest pitches step the sine's phase by about 1e16 and
    1e23 a sample, far past the sine kernel's reduction limit from each block's second sample. */
TEST (OscillatorCore, ASteadyPitchBlockGivesThePerSampleLoopsSamples)
{
    for (const int wave : { (int) MultiOscil::sine, (int) MultiOscil::saw })
    for (const float pitch : { 0.0f, 0.3f, -0.25f, 28.5f, 40.0f })
    {
        SCOPED_TRACE (testing::Message() << "wave " << wave << ", pitch " << pitch);
        MultiOscil steady, perSample;

        for (auto* core : { &steady, &perSample })
        {
            core->setSampleRate (48000.0f);
            core->reset();
        }

        std::vector<float> pitchMod (64, pitch), trigger (64, 2.0f), a (64), b (64);

        for (int block = 0; block < 400; ++block)
        {
            // The last case moves its pitch a little every block, always one value per block.
            if (pitch < 0.0f)
                std::fill (pitchMod.begin(), pitchMod.end(), pitch + 0.001f * (float) (block % 7));

            steady.process (a.data(), pitchMod.data(), trigger.data(), 64, 523.25f, wave, false, 0);
            perSample.process (b.data(), pitchMod.data(), trigger.data(), 64, 523.25f, wave, true, 1);

            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (a[(size_t) i], b[(size_t) i]) << "block " << block << ", sample " << i;
        }
    }
}

//==============================================================================
// Harmonic amplitudes against the Fourier series of each naive wave, through the core's fixed
// output stage: the one-pole smoother y += a (u - y), the make-up gain and, for the pulse, the
// DC blocker y = c y + (x - x_prev) with c = 1 - 126 / fs.
struct SeriesCase
{
    int wave;
    const char* name;
    double smoothing;
    double gain;
};

double seriesAmplitude (const SeriesCase& c, int k, double f0, double fs)
{
    const double omega = 2.0 * pi * k * f0 / fs;
    const std::complex<double> z1 = std::polar (1.0, -omega);
    double magnitude = c.gain * std::abs (c.smoothing / (1.0 - (1.0 - c.smoothing) * z1));

    if (c.wave == MultiOscil::saw)
        return magnitude / (pi * k);

    if (k % 2 == 0)
        return 0.0;

    if (c.wave == MultiOscil::pulse)
    {
        const double dc = 1.0 - 126.0 / fs;
        magnitude *= std::abs ((1.0 - z1) / (1.0 - dc * z1));
        return magnitude * 2.0 / (pi * k);
    }

    return magnitude * 4.0 / (pi * pi * k * k);
}

void PrintTo (const SeriesCase& c, std::ostream* os) { *os << c.name; }

class OscillatorSeries : public ::testing::TestWithParam<SeriesCase> {};

TEST_P (OscillatorSeries, HarmonicsFollowTheFourierSeries)
{
    const auto& c = GetParam();
    constexpr double fs = 44100.0, f0 = 441.0;
    CoreFixture fixture (fs);
    const auto spectrum = powerSpectrum (fixture.render (c.wave, static_cast<float> (f0), 1 << 16, 8192), fs);

    for (int k = 1; k <= 9; ++k)
    {
        const double expected = seriesAmplitude (c, k, f0, fs);
        const double measured = amplitudeAt (spectrum, k * f0);

        if (expected > 0.0)
        {
            EXPECT_NEAR (20.0 * std::log10 (measured / expected), 0.0, 0.1) << c.name << " harmonic " << k;
        }
        else
        {
            EXPECT_LT (measured, 1e-4) << c.name << " even harmonic " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (OscillatorCore, OscillatorSeries,
                          ::testing::Values (SeriesCase { MultiOscil::saw, "saw", 0.6, 1.84 },
                                             SeriesCase { MultiOscil::pulse, "pulse", 0.6, 1.45 },
                                             SeriesCase { MultiOscil::triangle, "triangle", 0.92, 1.95 }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
// Aliasing: the energy that falls between the harmonics. The thresholds are the first
// measurements (44.1 kHz, 65536 samples, Blackman-Harris window) plus 3 dB, kept so that a
// change to the tables or the correction code that lets more aliases through fails here.
struct AliasCase
{
    int wave;
    const char* name;
    float frequency;
    double thresholdDb;
};

void PrintTo (const AliasCase& c, std::ostream* os) { *os << c.name << " at " << c.frequency << " Hz"; }

class OscillatorAliasing : public ::testing::TestWithParam<AliasCase> {};

TEST_P (OscillatorAliasing, AliasesStayFarBelowTheNaiveWave)
{
    const auto& c = GetParam();
    constexpr double fs = 44100.0;
    CoreFixture fixture (fs);
    const auto corrected = aliasToHarmonicDb (powerSpectrum (fixture.render (c.wave, c.frequency, 1 << 16, 4096), fs), c.frequency);
    const auto naive = aliasToHarmonicDb (powerSpectrum (naiveWave (c.wave, c.frequency, fs, 1 << 16), fs), c.frequency);

    EXPECT_LT (corrected, c.thresholdDb) << c.name << " at " << c.frequency << " Hz (naive " << naive << " dB)";
    EXPECT_LT (corrected, naive - 50.0) << c.name << " at " << c.frequency << " Hz";
}

INSTANTIATE_TEST_SUITE_P (OscillatorCore, OscillatorAliasing,
                          ::testing::Values (
                              // The regression case: a saw at 1 kHz (naive: -15.6 dB).
                              AliasCase { MultiOscil::saw, "saw", 1000.0f, -101.0 },
                              AliasCase { MultiOscil::pulse, "pulse", 1000.0f, -103.0 },
                              AliasCase { MultiOscil::triangle, "triangle", 1000.0f, -107.0 },
                              // Far above the former ceiling of 2058 Hz the corrections still hold.
                              AliasCase { MultiOscil::saw, "saw", 5000.0f, -92.0 },
                              AliasCase { MultiOscil::saw, "saw", 12000.0f, -88.0 },
                              AliasCase { MultiOscil::pulse, "pulse", 7000.0f, -91.0 },
                              AliasCase { MultiOscil::triangle, "triangle", 9000.0f, -92.0 }),
                          [] (const auto& paramInfo)
                          {
                              return std::string (paramInfo.param.name) + std::to_string (static_cast<int> (paramInfo.param.frequency));
                          });

//==============================================================================
TEST (OscillatorPitch, EveryPitchBelowTheCeilingPlaysAsAsked)
{
    // C7, D7, C8 and beyond: the former 2058 Hz ceiling made them all one pitch.
    constexpr double fs = 44100.0;

    for (const int wave : { MultiOscil::sine, MultiOscil::triangle, MultiOscil::saw, MultiOscil::pulse })
    {
        for (const float f : { 261.63f, 2093.0f, 2349.3f, 4186.0f, 8000.0f, 15000.0f, 19000.0f })
        {
            CoreFixture fixture (fs);
            const auto measured = peakFrequency (powerSpectrum (fixture.render (wave, f, 1 << 15, 1024), fs));
            EXPECT_NEAR (measured, f, 0.0005 * f) << "wave " << wave << " at " << f << " Hz";
        }
    }
}

TEST (OscillatorPitch, FrequenciesAboveTheCeilingPlayAtTheCeiling)
{
    constexpr double fs = 44100.0;
    const double ceiling = 0.45 * fs;

    for (const int wave : { MultiOscil::triangle, MultiOscil::saw, MultiOscil::pulse })
    {
        for (const float f : { 21000.0f, 30000.0f, 1.0e7f, std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN() })
        {
            CoreFixture fixture (fs);
            const auto out = fixture.render (wave, f, 1 << 14, 1024);
            for (const float v : out)
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 2.0f) << "wave " << wave << " at " << f;

            EXPECT_NEAR (peakFrequency (powerSpectrum (out, fs)), ceiling, 2.0) << "wave " << wave << " at " << f;
        }
    }
}

TEST (OscillatorPitch, PitchModulationOfOneIsTwoOctaves)
{
    constexpr double fs = 48000.0;
    CoreFixture fixture (fs);
    std::fill (fixture.pitchMod.begin(), fixture.pitchMod.end(), 1.0f);
    EXPECT_NEAR (peakFrequency (powerSpectrum (fixture.render (MultiOscil::saw, 220.0f, 1 << 15, 1024), fs)), 880.0, 0.5);

    std::fill (fixture.pitchMod.begin(), fixture.pitchMod.end(), -0.5f);
    EXPECT_NEAR (peakFrequency (powerSpectrum (fixture.render (MultiOscil::pulse, 880.0f, 1 << 15, 1024), fs)), 440.0, 0.2);
}

TEST (OscillatorPitch, StackOffsetsTransposeAndDetuneAddHertz)
{
    constexpr double fs = 48000.0;
    CoreFixture fixture (fs);
    fixture.core.setPitchOffset (12.0f);
    fixture.core.setDetuneHz (3.5f);
    EXPECT_NEAR (peakFrequency (powerSpectrum (fixture.render (MultiOscil::triangle, 200.0f, 1 << 16, 1024), fs)),
                 400.0 * std::pow (1.0594631 / std::pow (2.0, 1.0 / 12.0), 12.0) + 3.5, 0.05);

    // reset keeps the stack settings.
    fixture.core.reset();
    EXPECT_EQ (fixture.core.getPitchOffset(), 12.0f);
    EXPECT_EQ (fixture.core.getDetuneHz(), 3.5f);
}

TEST (OscillatorPitch, NegativeAndHugeFrequenciesStayFinite)
{
    // Strong downward pitch modulation with a negative detune asks for a negative frequency;
    // the sine's phase must not stall on huge values either.
    for (const int wave : { MultiOscil::sine, MultiOscil::triangle, MultiOscil::saw, MultiOscil::pulse })
    {
        CoreFixture fixture;
        fixture.core.setDetuneHz (-2.5f);
        std::fill (fixture.pitchMod.begin(), fixture.pitchMod.end(), -4.0f);
        auto out = fixture.render (wave, 50.0f, 4096);

        std::fill (fixture.pitchMod.begin(), fixture.pitchMod.end(), 40.0f);
        const auto high = fixture.render (wave, 50.0f, 4096);
        out.insert (out.end(), high.begin(), high.end());

        for (const float v : out)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 3.0f) << "wave " << wave;
    }
}

//==============================================================================
TEST (OscillatorState, EachWaveResumesWhereItStopped)
{
    CoreFixture switching, steady;

    const auto first = switching.render (MultiOscil::saw, 523.0f, 640);
    switching.render (MultiOscil::pulse, 523.0f, 640);
    switching.render (MultiOscil::triangle, 300.0f, 640);
    const auto resumed = switching.render (MultiOscil::saw, 523.0f, 640);

    steady.render (MultiOscil::saw, 523.0f, 640);
    const auto continued = steady.render (MultiOscil::saw, 523.0f, 640);

    EXPECT_EQ (resumed, continued);
    EXPECT_NE (first, continued);
}

TEST (OscillatorState, ResetRestartsEveryWave)
{
    for (const int wave : { MultiOscil::sine, MultiOscil::triangle, MultiOscil::saw, MultiOscil::pulse })
    {
        CoreFixture used, fresh;
        used.render (wave, 700.0f, 1000);
        used.core.reset();
        EXPECT_EQ (used.render (wave, 440.0f, 512), fresh.render (wave, 440.0f, 512)) << "wave " << wave;
    }
}

TEST (OscillatorState, RestartOnANoteStartBeginsTheWaveAgain)
{
    // The module never enables this path; the core supports it for a phase-reset option.
    for (const int wave : { MultiOscil::sine, MultiOscil::saw })
    {
        MultiOscil core;
        core.setSampleRate (44100.0f);
        core.reset();

        std::vector<float> pitchMod (64, 0.0f), trigger (64, 2.0f), out (64);
        trigger[0] = 0.0f;
        trigger[20] = 3.0f;

        core.process (out.data(), pitchMod.data(), trigger.data(), 64, 1234.0f, wave, true, 1);
        const auto withRestart = out;

        MultiOscil plain;
        plain.setSampleRate (44100.0f);
        plain.reset();
        plain.process (out.data(), pitchMod.data(), trigger.data(), 64, 1234.0f, wave, false, 0);

        EXPECT_EQ (std::vector<float> (withRestart.begin(), withRestart.begin() + 20), std::vector<float> (out.begin(), out.begin() + 20));
        EXPECT_NE (withRestart, out) << "wave " << wave;

        if (wave == MultiOscil::sine)
        {
            EXPECT_NEAR (withRestart[20], 0.0f, 1e-6f);
        }
    }
}

TEST (OscillatorState, OnlyTriggerSamplesOfGateCodeThreeRestart)
{
    // Codes truncate toward zero (3.7 is a note start); values that are no gate code at all
    // (not a number, out of range) restart nothing.
    struct TriggerCase
    {
        float value;
        bool restarts;
    };

    const TriggerCase cases[] = { { 3.0f, true }, { 3.7f, true }, { 2.99f, false }, { 4.0f, false },
                                  { std::numeric_limits<float>::quiet_NaN(), false }, { 1.0e30f, false },
                                  { -1.0e30f, false }, { std::numeric_limits<float>::infinity(), false } };

    for (const int wave : { MultiOscil::sine, MultiOscil::triangle, MultiOscil::saw, MultiOscil::pulse })
    {
        for (const auto& c : cases)
        {
            std::vector<float> pitchMod (64, 0.0f), trigger (64, 2.0f), withTrigger (64), plain (64);
            trigger[20] = c.value;

            MultiOscil core;
            core.setSampleRate (44100.0f);
            core.reset();
            core.process (withTrigger.data(), pitchMod.data(), trigger.data(), 64, 1234.0f, wave, true, 1);

            MultiOscil reference;
            reference.setSampleRate (44100.0f);
            reference.reset();
            reference.process (plain.data(), pitchMod.data(), trigger.data(), 64, 1234.0f, wave, false, 0);

            EXPECT_EQ (withTrigger != plain, c.restarts) << "wave " << wave << ", trigger " << c.value;
        }
    }
}
} // namespace

//==============================================================================
// The saw lanes: every oscillator that waits in them comes out, sample for sample and in the
// state it carries on with, as its own block would have left it.
namespace
{
/** A block of one oscillator: filled at once, or by its finish once the lanes have run it. */
struct LanesBlock
{
    const float* output = nullptr;
    int numSamples = 0;
    int finishes = 0;
    std::vector<float> samples;
};

void finishLanesBlock (void* owner) noexcept
{
    auto& block = *static_cast<LanesBlock*> (owner);
    block.samples.assign (block.output, block.output + block.numSamples);
    ++block.finishes;
}
} // namespace

TEST (SawLanes, EveryOscillatorComesOutAsItsOwnBlockDoes)
{
    // Low and high notes wrap on different samples; a pair detuned by a few cents; 0 Hz never
    // wraps; above the ceiling (0.45 of the rate) the phase wraps almost every other sample.
    // Eleven oscillators fill one group of eight and part of a second.
    const float frequencies[] = { 32.7f, 440.0f, 441.3f, 1760.0f, 12000.0f, 30000.0f, 0.0f, 61.7f, 97.99f, 5000.0f, 3.0f };
    constexpr int count = (int) std::size (frequencies);
    const int blockSizes[] = { 64, 64, 37, 64, 1, 64, 64, 13, 64, 2, 64 };

    MultiOscil::SawLanes lanes;
    std::vector<std::unique_ptr<MultiOscil>> alone, together;

    for (int k = 0; k < count; ++k)
        for (auto* list : { &alone, &together })
        {
            list->push_back (std::make_unique<MultiOscil>());
            list->back()->setSampleRate (48000.0f);
            list->back()->reset();
        }

    for (auto& core : together)
        core->setSawLanes (&lanes);

    std::vector<std::vector<float>> expected ((size_t) count);
    std::vector<std::deque<LanesBlock>> blocks ((size_t) count);
    std::vector<float> pitchMod (64), trigger (64, 2.0f), ownBlock (64);
    std::vector<std::vector<float>> outputs ((size_t) 2 * count, std::vector<float> (64));
    int waited = 0, atOnce = 0;

    for (int block = 0, rendered = 0; rendered < 24000; ++block)
    {
        const int n = blockSizes[(size_t) block % std::size (blockSizes)];
        rendered += n;
        lanes.begin();

        for (int k = 0; k < count; ++k)
        {
            // Every fifth block the odd oscillators render one sample fewer (a block of another
            // length sends the waiting ones through first); now and then a pitch moves within
            // the block or a block restarts the wave (both render at once); oscillator 3 now and
            // then renders two blocks in one gathering.
            const int length = block % 5 == 4 && k % 2 == 1 ? std::max (1, n - 1) : n;
            const bool moving = (block + k) % 9 == 4;
            const bool restarting = (block + 2 * k) % 13 == 6;
            const int repeats = k == 3 && block % 4 == 1 ? 2 : 1;

            for (int i = 0; i < 64; ++i)
                pitchMod[(size_t) i] = 0.01f * (float) ((block + k) % 5) + (moving ? 0.0005f * (float) i : 0.0f);

            trigger[0] = restarting ? 3.0f : 2.0f;

            for (int r = 0; r < repeats; ++r)
            {
                alone[(size_t) k]->process (ownBlock.data(), pitchMod.data(), trigger.data(), length, frequencies[k],
                                            MultiOscil::saw, restarting, 1);
                expected[(size_t) k].insert (expected[(size_t) k].end(), ownBlock.begin(), ownBlock.begin() + length);

                auto& output = outputs[(size_t) (2 * k + r)];
                std::fill (output.begin(), output.end(), std::numeric_limits<float>::quiet_NaN());
                auto& mine = blocks[(size_t) k].emplace_back();
                mine.output = output.data();
                mine.numSamples = length;

                if (together[(size_t) k]->processOrWait (output.data(), pitchMod.data(), trigger.data(), length,
                                                         frequencies[k], MultiOscil::saw, restarting, 1,
                                                         &finishLanesBlock, &mine))
                {
                    ++atOnce;
                    finishLanesBlock (&mine);
                }
                else
                {
                    ++waited;
                }
            }
        }

        lanes.finish();
        EXPECT_FALSE (lanes.isGathering());
    }

    EXPECT_GT (waited, 3000);
    EXPECT_GT (atOnce, 300);

    // What each carries on with: a last stretch outside the lanes with a pitch that moves.
    for (int i = 0; i < 64; ++i)
        pitchMod[(size_t) i] = 0.002f * (float) i;

    for (int k = 0; k < count; ++k)
    {
        for (int b = 0; b < 8; ++b)
        {
            alone[(size_t) k]->process (ownBlock.data(), pitchMod.data(), trigger.data(), 64, frequencies[k], MultiOscil::saw,
                                        false, 0);
            expected[(size_t) k].insert (expected[(size_t) k].end(), ownBlock.begin(), ownBlock.end());

            auto& mine = blocks[(size_t) k].emplace_back();
            mine.output = outputs[0].data();
            mine.numSamples = 64;
            together[(size_t) k]->process (outputs[0].data(), pitchMod.data(), trigger.data(), 64, frequencies[k],
                                           MultiOscil::saw, false, 0);
            finishLanesBlock (&mine);
        }
    }

    for (int k = 0; k < count; ++k)
    {
        SCOPED_TRACE (testing::Message() << "oscillator " << k << " at " << frequencies[k] << " Hz");
        std::vector<float> actual;

        for (const auto& b : blocks[(size_t) k])
        {
            ASSERT_EQ (b.finishes, 1);
            actual.insert (actual.end(), b.samples.begin(), b.samples.end());
        }

        ASSERT_EQ (expected[(size_t) k].size(), actual.size());

        for (size_t i = 0; i < actual.size(); ++i)
            ASSERT_EQ (bitsOf (expected[(size_t) k][i]), bitsOf (actual[i]))
                << "sample " << i << " of " << actual.size();
    }
}

//==============================================================================
// The saw's roads against the saw as the core first made it: a reference written here with
// the phase summed in double precision and rounded back, and each step correction read entry
// by entry from the interleaved table. The core's own block (the steady loop and the
// per-sample loop) and the lanes, on AVX and without it, must give its samples to the bit.
namespace
{
/** The reference saw: one sample at a time, in the order the wave is defined. */
struct ReferenceSaw
{
    explicit ReferenceSaw (float rate) : sampleRate (rate), inverse (1.0f / rate) {}

    static void addStep (float* ring, int position, double offset, double increment, double height)
    {
        if (height == 0.0 || ! (increment > 0.0))
            return;

        const double x = brcdsp::blepPositionsPerSample * offset / increment;

        if (! std::isfinite (x))
            return;

        int e = static_cast<int> (std::nearbyint (x - 0.5));
        const double frac = x - e;

        while (e < 0)
        {
            e += brcdsp::blepPositionsPerSample;
            ++position;
        }

        for (int index = e; index < brcdsp::blepTableSize && position < MultiOscil::ringSize;
             index += brcdsp::blepPositionsPerSample, ++position)
            ring[position] += static_cast<float> (height * (brcdsp::blepTable[index][0] + frac * brcdsp::blepTable[index][1]));
    }

    float next (float pitchMod, float frequency, bool restart, bool& wrapped)
    {
        const float semitones = 24.0f * pitchMod + 0.0f;
        float f = std::exp2 (semitones * std::log2 (1.0594631f)) * frequency + 0.0f;
        const float ceiling = 0.45f * sampleRate;
        f = std::isnan (f) ? ceiling : std::min (ceiling, std::max (0.0f, f));
        const auto dt = static_cast<double> (f * inverse);

        if (restart)
            phase = 0.5f;

        phase = static_cast<float> (static_cast<double> (phase) + dt);
        wrapped = phase >= 1.0f;

        if (wrapped)
        {
            phase -= 1.0f;
            addStep (ring.data(), counter, phase, dt, 1.0);
        }

        const float u = ring[(size_t) counter];
        ring[(size_t) counter + 4] += 0.5f - phase;
        smoother += 0.6f * (u - smoother);

        if (++counter >= MultiOscil::ringCycle)
        {
            std::copy (ring.begin() + MultiOscil::ringCycle, ring.end(), ring.begin());
            std::fill (ring.begin() + (MultiOscil::ringSize - MultiOscil::ringCycle), ring.end(), 0.0f);
            counter = 0;
        }

        return 1.84f * smoother;
    }

    float sampleRate, inverse;
    float phase = 0.5f, smoother = 0.0f;
    std::array<float, MultiOscil::ringSize> ring {};
    int counter = 0;
};

struct SawRoadCase
{
    const char* name;
    float sampleRate;
    float frequency;
    std::vector<int> blockLengths; // taken in turn
    bool glides;                   // the pitch moves inside every block
    int restartEvery;              // every this many blocks a note start at sample 1 (0: never)
};

void expectSameBits (const std::vector<float>& expected, const std::vector<float>& actual, const char* road)
{
    ASSERT_EQ (expected.size(), actual.size()) << road;

    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ (bitsOf (expected[i]), bitsOf (actual[i])) << road << ", sample " << i << ": " << expected[i] << " against " << actual[i];
}
} // namespace

TEST (SawRoads, EveryRoadGivesTheReferenceSawToTheBit)
{
    // 256 Hz at 32768 Hz steps by exactly 2^-7, so the phase lands on 1 exactly, on the last
    // sample of a block or (with the lengths in turn) on the first; above the ceiling the phase
    // wraps about every other sample, several wraps a block.
    const std::vector<SawRoadCase> cases {
        { "a low held note", 48000.0f, 65.41f, { 64 }, false, 0 },
        { "wraps exactly on block edges", 32768.0f, 256.0f, { 64, 64, 63, 1, 64, 64 }, false, 0 },
        { "a very high note", 48000.0f, 15000.0f, { 64 }, false, 0 },
        { "above the ceiling", 48000.0f, 30000.0f, { 64, 37 }, false, 0 },
        { "a glide through every block", 44100.0f, 523.25f, { 64 }, true, 0 },
        { "a phase reset now and then", 48000.0f, 1234.0f, { 64 }, false, 5 },
        { "short blocks", 48000.0f, 2093.0f, { 1, 2, 3, 5, 13, 37, 64 }, false, 0 },
    };

    // A unison: ten voices a little apart (the lanes run them eight and two), every voice
    // with a reference of its own.
    constexpr int voices = 10;
    const std::vector<bool> wideRoads = MultiOscil::hasWideVectors() ? std::vector<bool> { true, false } : std::vector<bool> { false };

    for (const auto& c : cases)
    for (const bool wide : wideRoads)
    {
        SCOPED_TRACE (testing::Message() << c.name << (wide ? ", AVX" : ", without AVX"));
        MultiOscil::allowWideVectors (wide);

        std::vector<std::unique_ptr<ReferenceSaw>> references;
        std::vector<std::unique_ptr<MultiOscil>> alone, inLanes;
        MultiOscil::SawLanes lanes;

        for (int v = 0; v < voices; ++v)
        {
            references.push_back (std::make_unique<ReferenceSaw> (c.sampleRate));

            for (auto* list : { &alone, &inLanes })
            {
                list->push_back (std::make_unique<MultiOscil>());
                list->back()->setSampleRate (c.sampleRate);
                list->back()->reset();
            }

            inLanes.back()->setSawLanes (&lanes);
        }

        // A waiting block goes out times its gain (0 among them), the odd voices' into a second
        // output too: what an owner writes from the block's samples.
        const float gains[] = { 1.0f, 0.5f, 0.001f, 0.0f, 1.37f, 1.0f, 0.25f, 2.0f, 0.7071f, 1.0f };
        std::vector<std::vector<float>> expected (voices), ownBlocks (voices), laneBlocks (voices), secondBlocks (voices);
        std::vector<std::vector<float>> outputs (voices, std::vector<float> (64)), seconds (voices, std::vector<float> (64));
        std::vector<bool> waited (voices);
        std::vector<float> pitchMod (64), trigger (64), block (64);
        int firstSampleWraps = 0, lastSampleWraps = 0;

        for (int b = 0, done = 0; done < 6000; ++b)
        {
            const int n = c.blockLengths[(size_t) b % c.blockLengths.size()];
            const bool restart = c.restartEvery > 0 && b % c.restartEvery == c.restartEvery - 1;
            done += n;
            lanes.begin();

            for (int v = 0; v < voices; ++v)
            {
                const float frequency = c.frequency * (v == 0 ? 1.0f : 1.0f + 0.0037f * (float) v);

                for (int i = 0; i < 64; ++i)
                {
                    pitchMod[(size_t) i] = c.glides ? -0.2f + 0.5f * (float) ((b * 64 + i) % 640) / 640.0f : 0.01f * (float) ((b / 3 + v) % 4) * (v == 0 ? 0.0f : 1.0f);
                    trigger[(size_t) i] = restart && i == 1 ? 3.0f : 2.0f;
                }

                for (int i = 0; i < n; ++i)
                {
                    bool wrapped = false;
                    expected[(size_t) v].push_back (references[(size_t) v]->next (pitchMod[(size_t) i], frequency, trigger[(size_t) i] == 3.0f, wrapped));
                    firstSampleWraps += v == 0 && wrapped && i == 0 ? 1 : 0;
                    lastSampleWraps += v == 0 && wrapped && i == n - 1 ? 1 : 0;
                }

                alone[(size_t) v]->process (block.data(), pitchMod.data(), trigger.data(), n, frequency, MultiOscil::saw, restart, 1);
                ownBlocks[(size_t) v].insert (ownBlocks[(size_t) v].end(), block.begin(), block.begin() + n);

                auto& output = outputs[(size_t) v];
                auto& second = seconds[(size_t) v];
                std::fill (output.begin(), output.end(), std::numeric_limits<float>::quiet_NaN());
                std::fill (second.begin(), second.end(), std::numeric_limits<float>::quiet_NaN());

                MultiOscil::WaitingBlock waiting;
                waiting.output = output.data();
                waiting.secondOutput = v % 2 == 1 ? second.data() : nullptr;
                waiting.gain = gains[v];
                waited[(size_t) v] = ! inLanes[(size_t) v]->processOrWait (output.data(), pitchMod.data(), trigger.data(), n,
                                                                           frequency, MultiOscil::saw, restart, 1, waiting);
            }

            lanes.finish();

            for (int v = 0; v < voices; ++v)
            {
                // A block rendered at once is the plain wave; the owner scales it.
                const float gain = waited[(size_t) v] ? 1.0f : gains[v];

                for (int i = 0; i < n; ++i)
                {
                    laneBlocks[(size_t) v].push_back (outputs[(size_t) v][(size_t) i] * gain);

                    if (v % 2 == 1)
                        secondBlocks[(size_t) v].push_back (waited[(size_t) v] ? seconds[(size_t) v][(size_t) i] : outputs[(size_t) v][(size_t) i] * gain);
                }
            }
        }

        if (c.sampleRate == 32768.0f)
        {
            EXPECT_GT (firstSampleWraps, 3);
            EXPECT_GT (lastSampleWraps, 3);
        }

        for (int v = 0; v < voices; ++v)
        {
            SCOPED_TRACE (testing::Message() << "voice " << v << ", gain " << gains[v]);
            expectSameBits (expected[(size_t) v], ownBlocks[(size_t) v], "its own block");

            std::vector<float> scaled;
            for (const float x : expected[(size_t) v])
                scaled.push_back (x * gains[v]);

            expectSameBits (scaled, laneBlocks[(size_t) v], "in the lanes");

            if (v % 2 == 1)
                expectSameBits (scaled, secondBlocks[(size_t) v], "in the lanes, second output");
        }
    }

    MultiOscil::allowWideVectors (true);
}

TEST (StepCorrection, AddsWhatTheInterleavedTableGivesOnEveryRoad)
{
    // Offsets inside the sample (the saw's and the pulse's case), exactly on it and a hair
    // past it (a phase rounded up), several samples past it (the table ends early), before it
    // (whole samples move the correction on), corrections that run into the ring's end, and
    // heights of either sign; a height of 0 adds nothing.
    struct StepCase
    {
        int position;
        double offset, increment, height;
    };

    const StepCase cases[] = {
        { 0, 0.0, 0.01, 1.0 },        { 17, 0.004, 0.01, 1.0 },      { 100, 0.00999, 0.01, -1.0 },
        { 255, 0.3, 0.45, 1.0 },      { 3, 0.01, 0.01, 1.0 },        { 3, 0.0100001, 0.01, 1.0 },
        { 40, 0.07, 0.01, 0.37 },     { 40, 0.0737, 0.01, 1.0 },     { 40, 0.5, 0.001, 1.0 },       { 10, -0.013, 0.01, 1.0 },
        { 250, 0.002, 0.0071, -0.5 }, { 300, 0.002, 0.0071, 1.0 },   { 327, 0.002, 0.0071, 1.0 },
        { 12, 0.003, 0.01, 0.0 },     { 12, 0.003, 0.0, 1.0 },       { 12, 1.0e300, 1.0e-300, 1.0 },
    };

    const std::vector<bool> wideRoads = MultiOscil::hasWideVectors() ? std::vector<bool> { true, false } : std::vector<bool> { false };
    juce::Random random (7);

    for (const bool wide : wideRoads)
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (wide ? "AVX" : "without AVX") << ", position " << c.position << ", offset "
                                         << c.offset << ", increment " << c.increment << ", height " << c.height);
        MultiOscil::allowWideVectors (wide);

        std::vector<float> ring (MultiOscil::ringSize);
        for (auto& v : ring)
            v = random.nextFloat() - 0.5f;

        auto reference = ring;
        ReferenceSaw::addStep (reference.data(), c.position, c.offset, c.increment, c.height);
        MultiOscil::addBlep (ring.data(), c.position, c.offset, c.increment, c.height);

        for (size_t i = 0; i < ring.size(); ++i)
            ASSERT_EQ (bitsOf (reference[i]), bitsOf (ring[i])) << "ring sample " << i;
    }

    MultiOscil::allowWideVectors (true);
}
