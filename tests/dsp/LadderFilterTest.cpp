// The ladder filter: small-signal response against the closed form of four trapezoidal
// one-poles in a feedback loop, the feedback limit, drive and clipper, the parameter ramps, and
// the analog filter module around it.

#include "dsp/sources/AnalogFilter.h"
#include "dsp/sources/LadderFilterProcessor.h"

#include "OscillatorTestSupport.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using orvelle::test::bitsOf;
using brcdsp::LadderFilterProcessor;
using namespace orvelle::osctest;

constexpr double pi = juce::MathConstants<double>::pi;
using Cx = std::complex<double>;

/** A float's bits (telling -0 from +0). */

/** The closed-form response of a ladder of mode `mode` (0 low, 1 band, 2 high) at f, with the
    bilinear one-pole A(z) = g (1 + z^-1) / ((1 + g) - (1 - g) z^-1) (low) or
    (1 - z^-1) / ((1 + g) - (1 - g) z^-1) (high), g = tan (pi fc / fs), and the loop
    H = (1 + k) A^4 / (1 + k A^4). */
Cx ladderResponse (int mode, double f, double fc, double fs, double k)
{
    const Cx z1 = std::polar (1.0, -2.0 * pi * f / fs);
    const double g = std::tan (pi * fc / fs);
    const Cx denominator = (1.0 + g) - (1.0 - g) * z1;
    const Cx lowStage = g * (1.0 + z1) / denominator;
    const Cx highStage = (1.0 - z1) / denominator;

    auto loop = [k] (Cx a) { const Cx a4 = a * a * a * a; return (1.0 + k) * a4 / (1.0 + k * a4); };

    if (mode == 0)
        return loop (lowStage);
    if (mode == 2)
        return loop (highStage);
    return loop (highStage) * loop (lowStage);
}

/** A processor prepared with steady parameters (no ramps). */
struct LadderFixture
{
    LadderFixture (double rate, int mode, float cutoff, float resonance, float drive)
    {
        auto& p = ladder.getParameters();
        p.mode = mode;
        p.lowPassCutoff = cutoff;
        p.highPassCutoff = cutoff;
        p.lowPassResonance = resonance;
        p.highPassResonance = resonance;
        p.drive = drive;
        ladder.prepare (rate, 64);
        sampleRate = rate;
    }

    /** Gain in dB of a small sine at f (both channels equal), over the second half of a second. */
    double measureGainDb (double f, float amplitude = 0.001f)
    {
        const int total = static_cast<int> (sampleRate);
        juce::AudioBuffer<float> block (2, 64);
        double in = 0.0, out = 0.0;

        for (int start = 0; start < total; start += 64)
        {
            for (int i = 0; i < 64; ++i)
            {
                const auto x = static_cast<float> (amplitude * std::sin (2.0 * pi * f * (start + i) / sampleRate));
                block.setSample (0, i, x);
                block.setSample (1, i, x);
                if (start >= total / 2)
                    in += static_cast<double> (x) * x;
            }

            ladder.process (block, 64);

            if (start >= total / 2)
                for (int i = 0; i < 64; ++i)
                    out += static_cast<double> (block.getSample (0, i)) * block.getSample (0, i);
        }

        return 10.0 * std::log10 (out / in);
    }

    LadderFilterProcessor ladder;
    double sampleRate = 48000.0;
};

// With drive 0 the clipper is bypassed (d = 0) and the drive stage is the constant gain
// 10^(-9.6 / 20).
const double driveZeroDb = -9.6;

struct ResponseCase
{
    const char* name;
    int mode;
    float cutoff;
    float resonance;
};

void PrintTo (const ResponseCase& c, std::ostream* os) { *os << c.name; }

class LadderResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P (LadderResponse, SmallSignalResponseFollowsTheClosedForm)
{
    const auto& c = GetParam();
    constexpr double fs = 48000.0;
    const double k = LadderFilterProcessor::feedbackForResonance (c.resonance);

    for (const double ratio : { 0.125, 0.25, 0.5, 0.8, 1.0, 1.25, 2.0, 4.0 })
    {
        const double f = c.cutoff * ratio;
        if (f >= 20000.0)
            continue;

        LadderFixture fixture (fs, c.mode, c.cutoff, c.resonance, 0.0f);
        const double expected = 20.0 * std::log10 (std::abs (ladderResponse (c.mode, f, c.cutoff, fs, k))) + driveZeroDb;

        // Very deep stop-band values drown in float rounding; compare down to -100 dB.
        if (expected < -100.0)
            continue;

        EXPECT_NEAR (fixture.measureGainDb (f), expected, 0.5) << c.name << " at " << f << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (
    LadderFilter, LadderResponse,
    ::testing::Values (ResponseCase { "LowPass1kNoResonance", 0, 1000.0f, 0.0f },
                       ResponseCase { "LowPass1kHalfResonance", 0, 1000.0f, 0.5f },
                       ResponseCase { "LowPass500FullResonance", 0, 500.0f, 0.92f },
                       ResponseCase { "LowPass8k", 0, 8000.0f, 0.3f },
                       ResponseCase { "HighPass1k", 2, 1000.0f, 0.0f },
                       ResponseCase { "HighPass2kResonant", 2, 2000.0f, 0.7f },
                       ResponseCase { "BandPass1k", 1, 1000.0f, 0.4f }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
// Two equal channels run the steady map once, two samples per step; channels that differ run it
// side by side, one sample per step. With drive 0 the ladder is linear, so a negated copy of the
// signal in the second channel takes the one-step path and gives the same first channel: both
// forms must agree to the rounding of single precision, for every mode and for short blocks.
TEST (LadderForms, EqualChannelsMatchTheOneStepMapToTheLastBit)
{
    for (const int mode : { LadderFilterProcessor::lowPassMode, LadderFilterProcessor::bandPassMode, LadderFilterProcessor::highPassMode })
        for (const int blockLength : { 64, 17 })
        {
            LadderFixture mono (48000.0, mode, 1200.0f, 0.8f, 0.0f), stereo (48000.0, mode, 1200.0f, 0.8f, 0.0f);
            juce::AudioBuffer<float> a (2, 64), b (2, 64);
            juce::Random random (7);
            double peak = 0.0, worst = 0.0;
            int differing = 0, total = 0;

            for (int block = 0; block < 400; ++block)
            {
                for (int i = 0; i < blockLength; ++i)
                {
                    const float x = random.nextFloat() * 0.5f - 0.25f;
                    a.setSample (0, i, x);
                    a.setSample (1, i, x);
                    b.setSample (0, i, x);
                    b.setSample (1, i, -x);
                }

                mono.ladder.process (a, blockLength);
                stereo.ladder.process (b, blockLength);

                for (int i = 0; i < blockLength; ++i)
                {
                    ASSERT_EQ (a.getSample (0, i), a.getSample (1, i));
                    ASSERT_EQ (b.getSample (1, i), -b.getSample (0, i));
                    const double diff = std::abs ((double) a.getSample (0, i) - (double) b.getSample (0, i));
                    peak = juce::jmax (peak, std::abs ((double) b.getSample (0, i)));
                    worst = juce::jmax (worst, diff);
                    differing += diff > 0.0 ? 1 : 0;
                    ++total;
                }
            }

            EXPECT_GT (peak, 0.01) << "mode " << mode;
            EXPECT_LE (worst, 1.0e-6 * peak) << "mode " << mode << ", blocks of " << blockLength;
            EXPECT_LT (differing, total / 100) << "mode " << mode << ", blocks of " << blockLength;
        }
}

//==============================================================================
// The voices in lockstep leave the steady ladders of the same filter of every voice waiting in
// shared lanes, which run them four (AVX) or two (SSE2) to a vector. Each processor must come
// out exactly as its own block renders it alone, on both paths: eleven processors (two whole
// groups of four and three in a group padded with empty lanes) of every mode, each with its own
// cutoff, resonance and drive, the cutoffs moving now and then (ramping blocks run at once),
// two of them fed different channels (which never wait), blocks of odd lengths (the last
// sample takes the one-step map) and of one sample, and gatherings whose processors differ in
// length (the lanes run what waits before taking a run of another length).
TEST (LadderSteadyLanes, EveryProcessorComesOutAsItsOwnBlockDoes)
{
    struct Setting
    {
        int mode;
        float cutoff, resonance, drive;
    };

    const Setting settings[] = {
        { LadderFilterProcessor::lowPassMode, 800.0f, 0.5f, 0.0f },   { LadderFilterProcessor::lowPassMode, 2500.0f, 0.9f, 0.4f },
        { LadderFilterProcessor::bandPassMode, 1200.0f, 0.3f, 0.0f }, { LadderFilterProcessor::highPassMode, 300.0f, 0.7f, 1.0f },
        { LadderFilterProcessor::lowPassMode, 60.0f, 1.0f, 0.2f },    { LadderFilterProcessor::lowPassMode, 9000.0f, 0.0f, 0.0f },
        { LadderFilterProcessor::highPassMode, 4000.0f, 0.2f, 0.0f }, { LadderFilterProcessor::lowPassMode, 20000.0f, 0.6f, 0.7f },
        { LadderFilterProcessor::bandPassMode, 500.0f, 0.8f, 0.5f },  { LadderFilterProcessor::lowPassMode, 150.0f, 0.4f, 0.0f },
        { LadderFilterProcessor::lowPassMode, 3000.0f, 0.95f, 0.1f },
    };

    constexpr int numProcessors = (int) std::size (settings);
    const auto differentChannels = [] (int k) { return k == 4 || k == 9; };
    const int blockSizes[] = { 64, 64, 37, 64, 1, 64, 64, 13, 64, 2, 64 };

    for (const bool wide : { false, true })
    {
        if (wide && ! LadderFilterProcessor::hasWideVectors())
            continue;

        LadderFilterProcessor::allowWideVectors (wide);
        LadderFilterProcessor::SteadyLanes lanes;
        std::vector<std::unique_ptr<LadderFixture>> alone, together;

        for (const auto& c : settings)
        {
            alone.push_back (std::make_unique<LadderFixture> (48000.0, c.mode, c.cutoff, c.resonance, c.drive));
            together.push_back (std::make_unique<LadderFixture> (48000.0, c.mode, c.cutoff, c.resonance, c.drive));
            together.back()->ladder.setSteadyLanes (&lanes);
        }

        std::vector<juce::AudioBuffer<float>> expected ((size_t) numProcessors, juce::AudioBuffer<float> (2, 64));
        std::vector<juce::AudioBuffer<float>> actual ((size_t) numProcessors, juce::AudioBuffer<float> (2, 64));
        juce::Random random (11);
        int waitedBlocks = 0, rendered = 0;

        for (int block = 0; rendered < 24000; ++block)
        {
            const int n = blockSizes[(size_t) block % std::size (blockSizes)];
            // Every fifth block the odd processors render one sample fewer.
            const auto lengthOf = [&] (int k) { return block % 5 == 4 && k % 2 == 1 ? juce::jmax (1, n - 1) : n; };

            // Now and then a cutoff moves and ramps for 50 ms.
            if (block % 150 == 75)
                for (int k = block % 3; k < numProcessors; k += 3)
                    for (auto* list : { &alone, &together })
                    {
                        auto& p = (*list)[(size_t) k]->ladder.getParameters();
                        p.lowPassCutoff = p.lowPassCutoff * 1.3f;
                        p.highPassCutoff = p.highPassCutoff * 0.8f;
                    }

            for (int k = 0; k < numProcessors; ++k)
                for (int i = 0; i < 64; ++i)
                {
                    const float x = random.nextFloat() - 0.5f;
                    const float right = differentChannels (k) ? random.nextFloat() - 0.5f : x;
                    for (auto* buffers : { &expected, &actual })
                    {
                        (*buffers)[(size_t) k].setSample (0, i, x);
                        (*buffers)[(size_t) k].setSample (1, i, right);
                    }
                }

            for (int k = 0; k < numProcessors; ++k)
                alone[(size_t) k]->ladder.process (expected[(size_t) k], lengthOf (k));

            lanes.begin();

            for (int k = 0; k < numProcessors; ++k)
                together[(size_t) k]->ladder.process (actual[(size_t) k], lengthOf (k), true);

            // The last processor's run, when steady, is still waiting: its input is unchanged.
            const auto& last = actual[(size_t) numProcessors - 1];
            waitedBlocks += std::memcmp (last.getReadPointer (0), last.getReadPointer (1), sizeof (float) * 64) == 0
                                    && last.getSample (0, 0) != expected[(size_t) numProcessors - 1].getSample (0, 0)
                                ? 1
                                : 0;

            lanes.finish();

            for (int k = 0; k < numProcessors; ++k)
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 64; ++i)
                        ASSERT_EQ (actual[(size_t) k].getSample (ch, i), expected[(size_t) k].getSample (ch, i))
                            << (wide ? "AVX" : "SSE2") << ", processor " << k << ", channel " << ch << ", sample "
                            << rendered + i;

            // The states carry the last bits that the single-precision samples nearly never show.
            for (int k = 0; k < numProcessors; ++k)
                for (const bool ofHighPass : { false, true })
                    for (int ch = 0; ch < 2; ++ch)
                        ASSERT_EQ (together[(size_t) k]->ladder.getStageStates (ofHighPass, ch),
                                   alone[(size_t) k]->ladder.getStageStates (ofHighPass, ch))
                            << (wide ? "AVX" : "SSE2") << ", processor " << k << (ofHighPass ? ", high-pass" : ", low-pass")
                            << ", channel " << ch << ", after sample " << rendered + n;

            rendered += n;
        }

        EXPECT_GT (waitedBlocks, 100) << "the steady runs waited in the lanes";

        for (auto& fixture : together)
            fixture->ladder.setSteadyLanes (nullptr);
    }

    LadderFilterProcessor::allowWideVectors (true);
}

// The lanes keep the groups' maps from block to block while the same maps come back in the
// same lanes. When every filter of a chord moves at once (a knob turned, in a full block or a
// short one), no run waits while the streams ramp, and afterwards the same processors return
// to the same lanes with new maps: each must be heard with its new map from the first steady
// block on, to the bit, and the filters of the other set sharing the lanes with their own
// maps. A moved drive leaves the maps alone and must be heard too.
TEST (LadderSteadyLanes, FiltersMovedTogetherReturnToTheLanesWithTheirNewMaps)
{
    struct Move
    {
        const char* name;
        float cutoffRatio, resonance, drive;
        int blockLength;
    };

    const Move moves[] = {
        { "the cutoffs", 1.5f, 0.6f, 0.5f, 64 },
        { "the cutoffs, in short blocks", 0.7f, 0.6f, 0.5f, 21 },
        { "the resonances", 1.0f, 0.9f, 0.5f, 64 },
        { "the drive", 1.0f, 0.6f, 0.8f, 64 },
    };

    // Two sets of filters share the lanes, one gathering after the other in every block (the
    // two layers' filters of a graph); only the first set moves. The first set has six
    // low-pass filters (a group of four and one of two padded with empty lanes), the second
    // five high-pass ones.
    struct Set
    {
        int mode, count;
        float firstCutoff;
        bool moves;
    };

    const Set sets[] = { { LadderFilterProcessor::lowPassMode, 6, 300.0f, true }, { LadderFilterProcessor::highPassMode, 5, 150.0f, false } };

    for (const bool wide : { false, true })
    {
        if (wide && ! LadderFilterProcessor::hasWideVectors())
            continue;

        LadderFilterProcessor::allowWideVectors (wide);

        for (const auto& move : moves)
        {
            LadderFilterProcessor::SteadyLanes lanes;
            std::vector<std::vector<std::unique_ptr<LadderFixture>>> alone (std::size (sets)), together (std::size (sets));

            for (size_t set = 0; set < std::size (sets); ++set)
                for (int k = 0; k < sets[set].count; ++k)
                {
                    const float cutoff = sets[set].firstCutoff * (float) (k + 1);
                    alone[set].push_back (std::make_unique<LadderFixture> (48000.0, sets[set].mode, cutoff, 0.6f, 0.5f));
                    together[set].push_back (std::make_unique<LadderFixture> (48000.0, sets[set].mode, cutoff, 0.6f, 0.5f));
                    together[set].back()->ladder.setSteadyLanes (&lanes);
                }

            juce::AudioBuffer<float> expected (2, 64);
            juce::Random random (5);

            for (int block = 0; block < 200; ++block)
            {
                const int n = block >= 100 ? move.blockLength : 64;

                if (block == 100)
                    for (size_t set = 0; set < std::size (sets); ++set)
                        for (auto* list : { &alone[set], &together[set] })
                            for (auto& fixture : *list)
                                if (sets[set].moves)
                                {
                                    auto& p = fixture->ladder.getParameters();
                                    p.lowPassCutoff = p.lowPassCutoff * move.cutoffRatio;
                                    p.lowPassResonance = move.resonance;
                                    p.drive = move.drive;
                                }

                for (size_t set = 0; set < std::size (sets); ++set)
                {
                    const int count = sets[set].count;
                    std::vector<std::vector<float>> outputs ((size_t) count, std::vector<float> (64));
                    std::vector<juce::AudioBuffer<float>> blocks ((size_t) count, juce::AudioBuffer<float> (2, 64));

                    for (int k = 0; k < count; ++k)
                    {
                        for (int i = 0; i < 64; ++i)
                        {
                            const float x = random.nextFloat() - 0.5f;
                            expected.setSample (0, i, x);
                            expected.setSample (1, i, x);
                            blocks[(size_t) k].setSample (0, i, x);
                            blocks[(size_t) k].setSample (1, i, x);
                        }

                        alone[set][(size_t) k]->ladder.process (expected, n);
                        std::copy (expected.getReadPointer (0), expected.getReadPointer (0) + 64, outputs[(size_t) k].begin());
                    }

                    lanes.begin();

                    for (int k = 0; k < count; ++k)
                        together[set][(size_t) k]->ladder.process (blocks[(size_t) k], n, true);

                    lanes.finish();

                    for (int k = 0; k < count; ++k)
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ (bitsOf (blocks[(size_t) k].getSample (0, i)), bitsOf (outputs[(size_t) k][(size_t) i]))
                                << (wide ? "AVX" : "SSE2") << ", " << move.name << ", set " << set << ", processor " << k
                                << ", block " << block << ", sample " << i;
                }
            }

            for (auto& set : together)
                for (auto& fixture : set)
                    fixture->ladder.setSteadyLanes (nullptr);
        }
    }

    LadderFilterProcessor::allowWideVectors (true);
}

// A group of lanes whose filters all drive steadily clips the samples as they leave the lanes;
// a group with one filter whose drive is off or moving leaves every drive to its owner. Each
// filter must come out as its own block renders it, to the bit: groups of the default drive (its
// halved form), of drives that differ lane by lane (each lane its own gain and weights), with a
// drive of 0 among them, a group of three padded with an empty lane and a lone filter, loud
// enough for the clipper to bend; drives moved in the middle (ramping, then steady at their new
// values) and blocks of every length (the lanes clip only blocks of whole eights).
TEST (LadderSteadyLanes, DrivesOfEveryKindInOneGroupComeOutAsTheirOwnBlocks)
{
    struct Group
    {
        const char* name;
        std::vector<float> drives, movedTo;
    };

    const Group groups[] = {
        { "the default drive", { 0.5f, 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f, 0.5f } },
        { "drives lane by lane", { 0.5f, 0.8f, 0.3f, 1.0f }, { 0.9f, 0.5f, 0.3f, 0.05f } },
        { "a drive of 0 among them", { 0.2f, 0.0f, 0.6f, 0.5f }, { 0.2f, 0.4f, 0.6f, 0.5f } },
        { "three and an empty lane", { 0.9f, 0.45f, 0.5f }, { 0.0f, 0.45f, 0.5f } },
        { "one alone", { 0.7f }, { 0.5f } },
    };

    const int blockSizes[] = { 64, 40, 64, 36, 63, 8, 64, 16, 1, 64, 24 };

    for (const bool wide : { false, true })
    {
        if (wide && ! LadderFilterProcessor::hasWideVectors())
            continue;

        LadderFilterProcessor::allowWideVectors (wide);

        for (const auto& group : groups)
        {
            LadderFilterProcessor::SteadyLanes lanes;
            std::vector<std::unique_ptr<LadderFixture>> alone, together;

            for (size_t k = 0; k < group.drives.size(); ++k)
            {
                const float cutoff = 1500.0f + 1700.0f * (float) k;
                alone.push_back (std::make_unique<LadderFixture> (48000.0, LadderFilterProcessor::lowPassMode, cutoff, 0.5f, group.drives[k]));
                together.push_back (std::make_unique<LadderFixture> (48000.0, LadderFilterProcessor::lowPassMode, cutoff, 0.5f, group.drives[k]));
                together.back()->ladder.setSteadyLanes (&lanes);
            }

            const auto count = group.drives.size();
            std::vector<juce::AudioBuffer<float>> expected (count, juce::AudioBuffer<float> (2, 64));
            std::vector<juce::AudioBuffer<float>> actual (count, juce::AudioBuffer<float> (2, 64));
            juce::Random random (23);

            for (int block = 0; block < 260; ++block)
            {
                const int n = blockSizes[(size_t) block % std::size (blockSizes)];

                // The drives move once past the ramps of the start and ramp for 50 ms.
                if (block == 90)
                    for (size_t k = 0; k < count; ++k)
                        for (auto* list : { &alone, &together })
                            (*list)[k]->ladder.getParameters().drive = group.movedTo[k];

                for (size_t k = 0; k < count; ++k)
                    for (int i = 0; i < 64; ++i)
                    {
                        const float x = 4.0f * (random.nextFloat() - 0.5f);
                        for (auto* buffers : { &expected, &actual })
                        {
                            (*buffers)[k].setSample (0, i, x);
                            (*buffers)[k].setSample (1, i, x);
                        }
                    }

                for (size_t k = 0; k < count; ++k)
                    alone[k]->ladder.process (expected[k], n);

                lanes.begin();

                for (size_t k = 0; k < count; ++k)
                    together[k]->ladder.process (actual[k], n, true);

                lanes.finish();

                for (size_t k = 0; k < count; ++k)
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 64; ++i)
                            ASSERT_EQ (bitsOf (actual[k].getSample (ch, i)), bitsOf (expected[k].getSample (ch, i)))
                                << (wide ? "AVX" : "SSE2") << ", " << group.name << ", filter " << k << ", block " << block
                                << " of " << n << ", channel " << ch << ", sample " << i;
            }

            for (auto& fixture : together)
                fixture->ladder.setSteadyLanes (nullptr);
        }
    }

    LadderFilterProcessor::allowWideVectors (true);
}

// A processor handed its inputs apart from its channels reads them there and writes only the
// channels. It must give what the same processor gives working in place, in every mode (an
// unknown one leaves the signal unfiltered), while its cutoff ramps and while it is steady, on
// equal and on different channels, at once and waiting in the lanes, in blocks of odd lengths;
// the inputs are left as they were.
TEST (LadderInputs, InputsReadApartGiveWhatTheChannelsInPlaceGive)
{
    for (const int mode : { (int) LadderFilterProcessor::lowPassMode, (int) LadderFilterProcessor::bandPassMode,
                            (int) LadderFilterProcessor::highPassMode, 7 })
        for (const bool inLanes : { false, true })
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + (inLanes ? ", in the lanes" : ", at once"));
            LadderFixture inPlace (48000.0, mode, 900.0f, 0.6f, 0.4f), apart (48000.0, mode, 900.0f, 0.6f, 0.4f);
            LadderFilterProcessor::SteadyLanes lanes;
            apart.ladder.setSteadyLanes (&lanes);

            const int blockSizes[] = { 64, 64, 37, 64, 1, 64, 13, 64 };
            juce::Random random (5);
            juce::AudioBuffer<float> expected (2, 64), inputs (2, 64), actual (2, 64);
            int rendered = 0;

            for (int block = 0; rendered < 20000; ++block)
            {
                const int n = blockSizes[(size_t) block % std::size (blockSizes)];

                // The cutoff moves now and then (and ramps for 50 ms); the channels differ for
                // a while.
                if (block % 90 == 45)
                    for (auto* f : { &inPlace, &apart })
                    {
                        f->ladder.getParameters().lowPassCutoff = f->ladder.getParameters().lowPassCutoff * 1.5f;
                        f->ladder.getParameters().highPassCutoff = f->ladder.getParameters().highPassCutoff * 0.7f;
                    }

                const bool differ = block % 50 > 40;

                for (int i = 0; i < 64; ++i)
                {
                    const float x = random.nextFloat() - 0.5f;
                    inputs.setSample (0, i, x);
                    inputs.setSample (1, i, differ ? random.nextFloat() - 0.5f : x);
                    actual.setSample (0, i, 9.0f);
                    actual.setSample (1, i, 9.0f);
                }

                expected.makeCopyOf (inputs);
                const juce::AudioBuffer<float> inputsBefore (inputs);
                inPlace.ladder.process (expected, n);

                if (inLanes)
                    lanes.begin();

                apart.ladder.process (actual.getArrayOfWritePointers(), 2, n, inLanes, inputs.getArrayOfReadPointers());

                if (inLanes)
                    lanes.finish();

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i))
                            << "channel " << ch << ", sample " << rendered + i;
                        ASSERT_EQ (inputs.getSample (ch, i), inputsBefore.getSample (ch, i)) << "the input changed";
                    }

                rendered += n;
            }

            apart.ladder.setSteadyLanes (nullptr);
        }
}

TEST (LadderFeedback, FollowsTheResonanceCurveAndStopsAt092)
{
    EXPECT_EQ (LadderFilterProcessor::feedbackForResonance (0.0f), 0.0f);
    EXPECT_NEAR (LadderFilterProcessor::feedbackForResonance (0.5f), 4.0 * std::pow (0.5, 1.0 / 0.33), 1e-5);
    EXPECT_NEAR (LadderFilterProcessor::feedbackForResonance (0.92f), 3.107, 0.001);

    for (const float r : { 0.93f, 1.0f, 5.0f })
        EXPECT_EQ (LadderFilterProcessor::feedbackForResonance (r), LadderFilterProcessor::feedbackForResonance (0.92f)) << r;

    EXPECT_EQ (LadderFilterProcessor::feedbackForResonance (-1.0f), 0.0f);
    EXPECT_EQ (LadderFilterProcessor::feedbackForResonance (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (LadderFeedback, FullResonanceStaysStableOnNoise)
{
    for (const int mode : { 0, 1, 2 })
    {
        for (const float cutoff : { 50.0f, 1000.0f, 12000.0f })
        {
            LadderFixture fixture (44100.0, mode, cutoff, 1.0f, 0.0f);
            juce::AudioBuffer<float> block (2, 64);
            juce::Random random (5);
            float peak = 0.0f;

            for (int b = 0; b < 3000; ++b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 64; ++i)
                        block.setSample (ch, i, random.nextFloat() - 0.5f);

                fixture.ladder.process (block, 64);
                peak = std::max (peak, block.getMagnitude (0, 64));
            }

            EXPECT_TRUE (std::isfinite (peak)) << mode << " " << cutoff;
            EXPECT_LT (peak, 10.0f) << mode << " " << cutoff;
        }
    }
}

//==============================================================================
TEST (LadderDrive, GainMapsFromMinus96ToPlus24Decibels)
{
    EXPECT_NEAR (20.0 * std::log10 (LadderFilterProcessor::driveGainForDrive (0.0f)), -9.6, 1e-4);
    EXPECT_NEAR (20.0 * std::log10 (LadderFilterProcessor::driveGainForDrive (0.5f)), 7.2, 1e-4);
    EXPECT_NEAR (20.0 * std::log10 (LadderFilterProcessor::driveGainForDrive (1.0f)), 24.0, 1e-4);
}

TEST (LadderDrive, TheClipperIsARationalTanh)
{
    for (float x = -6.0f; x <= 6.0f; x += 0.01f)
    {
        const float t = LadderFilterProcessor::softClip (x);
        ASSERT_NEAR (t, std::tanh (x), 0.01f) << x;
        ASSERT_EQ (LadderFilterProcessor::softClip (-x), -t) << x;
    }

    for (const float x : { 20.0f, 1000.0f, 1.0e6f })
        EXPECT_NEAR (LadderFilterProcessor::softClip (x), 1.0f, 0.01f) << x;

    EXPECT_EQ (LadderFilterProcessor::softClip (0.0f), 0.0f);
}

TEST (LadderDrive, DriveAndClipperShapeASettledSignal)
{
    // A constant input passes the low-pass ladder unchanged (DC gain (1 + k) / (1 + k) = 1), so
    // the settled output is (1 - d / 2) (d T(G(d) x) + (1 - d) G(d) x).
    for (const float drive : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        for (const float x : { 0.01f, 0.2f, -0.5f, 1.0f })
        {
            LadderFixture fixture (48000.0, 0, 12000.0f, 0.6f, drive);
            juce::AudioBuffer<float> block (2, 64);

            for (int b = 0; b < 200; ++b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    juce::FloatVectorOperations::fill (block.getWritePointer (ch), x, 64);
                fixture.ladder.process (block, 64);
            }

            const float g = LadderFilterProcessor::driveGainForDrive (drive);
            const float expected = (1.0f - 0.5f * drive) * (drive * LadderFilterProcessor::softClip (g * x) + (1.0f - drive) * g * x);
            EXPECT_NEAR (block.getSample (0, 63), expected, 1e-4f * std::max (1.0f, std::abs (expected))) << drive << " " << x;
            EXPECT_EQ (block.getSample (0, 63), block.getSample (1, 63));
        }
    }
}

// A steady drive runs the clipper eight (AVX) or four (SSE2) samples at a time, the rest one
// by one: every path must give, to the bit, (1 - d / 2) (d T(G x) + (1 - d) G x) with T the
// scalar clipper, over large and tiny inputs (down to the smallest normal floats, and below
// them, which the block reads as zero), signed zeros, overflowing products and blocks with a
// tail. The drive of one half (the default) takes a form of its own.
TEST (LadderDrive, EveryPathGivesTheScalarClipperToTheBit)
{
    for (const bool wide : { false, true })
    {
        if (wide && ! LadderFilterProcessor::hasWideVectors())
            continue;

        LadderFilterProcessor::allowWideVectors (wide);

        for (const float drive : { 0.3f, 0.5f, 1.0f })
        {
            // An unknown mode leaves only the drive; past 0.1 s its streams are steady.
            LadderFixture fixture (48000.0, 7, 1000.0f, 0.0f, drive);
            juce::AudioBuffer<float> block (2, 64);
            juce::Random random (13);
            const float g = LadderFilterProcessor::driveGainForDrive (drive);
            constexpr float smallest = std::numeric_limits<float>::min();
            const float specials[] = { 0.0f,           -0.0f,         1.0e-30f,         -1.0e-30f,        1.0e6f,
                                       -1.0e6f,        1.0f / g,      -1.0f / g,        smallest,         -smallest,
                                       1.5f * smallest, smallest / g, 3.0f * smallest / g, smallest / 4.0f, 1.0e19f,
                                       -3.0e38f };

            for (int b = 0; b < 300; ++b)
            {
                const int n = b % 3 == 2 ? 13 : 64;
                std::vector<float> in ((size_t) n);

                for (int i = 0; i < n; ++i)
                    in[(size_t) i] = i < (int) std::size (specials) && b % 4 == 0 ? specials[i] : (random.nextFloat() - 0.5f) * 8.0f / g;

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        block.setSample (ch, i, in[(size_t) i] * (ch == 0 ? 1.0f : -1.0f));

                fixture.ladder.process (block, n);

                if (b < 100)
                    continue;

                // The expected samples under the flags the block runs with (denormals flushed
                // and read as zero); a sample that is not a number must stay one.
                const juce::ScopedNoDenormals asInTheBlock;

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        const float x = in[(size_t) i] * (ch == 0 ? 1.0f : -1.0f) * g;
                        const float expected = (1.0f - 0.5f * drive) * (drive * LadderFilterProcessor::softClip (x) + (1.0f - drive) * x);

                        if (std::isnan (expected))
                            ASSERT_TRUE (std::isnan (block.getSample (ch, i))) << "drive " << drive << ", sample " << i;
                        else
                            ASSERT_EQ (bitsOf (block.getSample (ch, i)), bitsOf (expected))
                                << (wide ? "AVX" : "SSE2") << ", drive " << drive << ", block " << b << ", sample " << i;
                    }
            }
        }
    }

    LadderFilterProcessor::allowWideVectors (true);
}

TEST (LadderModes, AnUnknownModeLeavesTheSignalUnfiltered)
{
    LadderFixture fixture (48000.0, 7, 100.0f, 0.5f, 0.0f);
    juce::AudioBuffer<float> block (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        block.setSample (0, i, std::sin (0.7f * static_cast<float> (i)));
        block.setSample (1, i, 0.5f);
    }
    juce::AudioBuffer<float> copy (block);

    fixture.ladder.process (block, 64);
    const float g = LadderFilterProcessor::driveGainForDrive (0.0f);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (block.getSample (0, i), g * copy.getSample (0, i), 1e-6f);
}

//==============================================================================
TEST (LadderStreams, AfterTheFirstPrepareTheCutoffRampsUpFromZeroIn50ms)
{
    LadderFilterProcessor ladder;
    ladder.prepare (48000.0, 64);
    ladder.getParameters().lowPassCutoff = 2000.0f;

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    const int rampBlocks = static_cast<int> (std::floor (48000.0 * 0.05)) / 64; // 2400 samples, 37.5 blocks

    ladder.process (block, 64);
    const auto& stream = ladder.getLowPassCutoffStream();
    EXPECT_TRUE (stream.isSmoothing());
    EXPECT_NEAR (stream.getSmoothedBuffer()[0], 2000.0f / 2400.0f, 1e-3f);

    for (int b = 1; b < rampBlocks; ++b)
        ladder.process (block, 64);
    EXPECT_LT (stream.getCurrentValue(), 2000.0f);

    ladder.process (block, 64);
    EXPECT_FLOAT_EQ (stream.getCurrentValue(), 2000.0f);
    ladder.process (block, 64);
    EXPECT_FALSE (stream.isSmoothing());
}

TEST (LadderStreams, ResetStartsFromTheLastValuesWithoutARamp)
{
    LadderFilterProcessor ladder;
    ladder.prepare (44100.0, 64);
    ladder.getParameters().lowPassCutoff = 900.0f;
    ladder.reset();
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    ladder.process (block, 64);
    EXPECT_FALSE (ladder.getLowPassCutoffStream().isSmoothing());
    EXPECT_EQ (ladder.getLowPassCutoffStream().getCurrentValue(), 900.0f);
}

// Steady blocks skip their streams while every parameter stays where it was: a parameter moved
// after a long steady run (in a block of the full size or in a shorter one) must still be heard
// in the block it moves in. Two twins play the same noise; only one of them has the parameter
// moved, so the first block after the move must differ.
TEST (LadderStreams, AParameterMovedAfterASteadyRunIsHeardInItsFirstBlock)
{
    using Parameters = LadderFilterProcessor::Parameters;

    struct Case
    {
        const char* name;
        int mode;
        float drive;
        std::atomic<float> Parameters::*parameter;
        float movedTo;
    };

    const Case cases[] = {
        { "low-pass cutoff", LadderFilterProcessor::lowPassMode, 0.3f, &Parameters::lowPassCutoff, 1300.0f },
        { "low-pass resonance", LadderFilterProcessor::lowPassMode, 0.3f, &Parameters::lowPassResonance, 0.9f },
        { "high-pass cutoff", LadderFilterProcessor::highPassMode, 0.3f, &Parameters::highPassCutoff, 700.0f },
        { "high-pass resonance", LadderFilterProcessor::highPassMode, 0.3f, &Parameters::highPassResonance, 0.9f },
        { "drive switched on", LadderFilterProcessor::lowPassMode, 0.0f, &Parameters::drive, 0.6f },
        { "drive moved", LadderFilterProcessor::bandPassMode, 0.3f, &Parameters::drive, 0.8f },
    };

    for (const auto& c : cases)
        for (const int movedBlockLength : { 64, 13 })
        {
            LadderFixture moved (48000.0, c.mode, 1000.0f, 0.4f, c.drive), still (48000.0, c.mode, 1000.0f, 0.4f, c.drive);
            juce::Random random (3);
            juce::AudioBuffer<float> a (2, 64), b (2, 64);

            const auto play = [&] (int n)
            {
                for (int i = 0; i < 64; ++i)
                {
                    const float x = random.nextFloat() - 0.5f;
                    for (auto* block : { &a, &b })
                    {
                        block->setSample (0, i, x);
                        block->setSample (1, i, x);
                    }
                }

                moved.ladder.process (a, n);
                still.ladder.process (b, n);
            };

            for (int block = 0; block < 40; ++block)
                play (64);

            ASSERT_EQ (std::memcmp (a.getReadPointer (0), b.getReadPointer (0), sizeof (float) * 64), 0) << c.name;

            (moved.ladder.getParameters().*c.parameter) = c.movedTo;
            play (movedBlockLength);

            EXPECT_NE (std::memcmp (a.getReadPointer (0), b.getReadPointer (0), sizeof (float) * (size_t) movedBlockLength), 0)
                << c.name << ", block of " << movedBlockLength;
        }
}

#if defined(__SSE2__)
// The block flushes denormals to zero whatever the caller's setting, and hands the control
// register back as it found it: off, half on, or on (as the plug-in's block sets it).
TEST (LadderStreams, TheBlockFlushesDenormalsAndLeavesTheControlRegisterAsItWas)
{
    constexpr unsigned int flushToZero = 0x8000, denormalsAreZero = 0x0040;
    const unsigned int original = _mm_getcsr();

    for (const unsigned int flags : { 0u, flushToZero, denormalsAreZero, flushToZero | denormalsAreZero })
    {
        LadderFixture fixture (48000.0, LadderFilterProcessor::lowPassMode, 1000.0f, 0.0f, 0.0f);
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        fixture.ladder.process (block, 64);

        // A denormal input is read as 0 inside the block: the stages stay exactly at rest.
        for (int i = 0; i < 64; ++i)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, std::numeric_limits<float>::denorm_min() * 3.0f);

        const unsigned int before = (original & ~(flushToZero | denormalsAreZero)) | flags;
        _mm_setcsr (before);
        fixture.ladder.process (block, 64);
        const unsigned int after = _mm_getcsr();
        _mm_setcsr (original);

        EXPECT_EQ (after, before) << "flags " << flags;
        EXPECT_EQ (fixture.ladder.getStageStates (false, 0), (std::array<double, 4> {})) << "flags " << flags;
    }
}
#endif

//==============================================================================
// The module.
struct FilterFixture
{
    explicit FilterFixture (double rate = 48000.0) : params (recordFor ("Synth-Voice0-AnalogFilter1")), sampleRate (rate)
    {
        params.set ("cutoff", 1000.0f);
        params.set ("res", 0.0f);
        params.set ("drive", 0.0f);
        params.set ("keyfollow", 0.0f);
        params.set ("drywet", 1.0f);
        params.set ("type", 0.0f);
        module = makeModule<brc::AnalogFilter> (params);
    }

    /** Renders one block with the given signal in both inputs. */
    void block (const std::vector<float>& signal, size_t offset, int n = 64)
    {
        for (const char* port : { "in0", "in1" })
        {
            auto& buffer = module->getInput (port)->buffer;
            for (int i = 0; i < n; ++i)
                buffer.setSample (0, i, signal[offset + static_cast<size_t> (i)]);
        }

        EventBuffer events;
        juce::AudioBuffer<float> level (2, 64);
        module->processBlock (events, level, n);
    }

    ModuleParams params;
    double sampleRate;
    std::unique_ptr<brc::AnalogFilter> module;
};

TEST (AnalogFilterModule, CutoffFollowsModulationAndIsHeldToItsRange)
{
    struct Case
    {
        const char* name;
        double rate;
        float cutoff;
        float cutoffMod, keyfollowMod;
        bool keyfollow;
        float expected;
    };

    const Case cases[] = {
        { "plain", 48000.0, 1000.0f, 0, 0, false, 1000.0f },
        { "modulation of a quarter is an octave", 48000.0, 1000.0f, 0.25f, 0, false, 1000.0f * std::pow (1.0594631f, 12.0f) },
        { "key follow off ignores its input", 48000.0, 1000.0f, 0, 0.25f, false, 1000.0f },
        { "key follow on adds its input", 48000.0, 1000.0f, 0.1f, 0.15f, true, 1000.0f * std::pow (1.0594631f, 12.0f) },
        { "above the top", 48000.0, 1000.0f, 1.0f, 0, false, 12428.848f },
        { "below the bottom", 48000.0, 1000.0f, -2.0f, 0, false, 6.0f },
        { "not a number", 48000.0, 1000.0f, std::numeric_limits<float>::quiet_NaN(), 0, false, 6.0f },
        // Below about 27.6 kHz the fixed top lies beyond 0.45 of the rate.
        { "low rate holds below Nyquist", 22050.0, 20000.0f, 0, 0, false, 0.45f * 22050.0f },
        { "low rate keeps lower cutoffs", 22050.0, 5000.0f, 0, 0, false, 5000.0f },
    };

    for (const auto& c : cases)
    {
        FilterFixture f (c.rate);
        f.module->prepare (c.rate, 64);
        f.params.set ("cutoff", c.cutoff);
        f.params.set ("keyfollow", c.keyfollow ? 1.0f : 0.0f);
        setInput (*f.module, "cutoffModIn", c.cutoffMod);
        setInput (*f.module, "keyfollow_mod_in", c.keyfollowMod);
        f.block (std::vector<float> (64, 0.0f), 0);

        EXPECT_NEAR (f.module->getLadder().getParameters().lowPassCutoff.load(), c.expected, 1e-3f * c.expected) << c.name;
        EXPECT_EQ (f.module->getLadder().getParameters().highPassCutoff.load(), f.module->getLadder().getParameters().lowPassCutoff.load());
    }
}

TEST (AnalogFilterModule, NoiseThroughTheTopCutoffAtALowRateStaysBounded)
{
    FilterFixture f (22050.0);
    f.params.set ("cutoff", 20000.0f);
    f.params.set ("res", 1.0f);
    setInput (*f.module, "cutoffModIn", 1.0f);
    f.module->prepare (22050.0, 64);

    juce::Random random (3);
    std::vector<float> noise (64);
    float peak = 0.0f;

    for (int b = 0; b < 2000; ++b)
    {
        for (auto& v : noise)
            v = random.nextFloat() - 0.5f;
        f.block (noise, 0);
        peak = std::max (peak, f.module->getOutput ("out0")->buffer.getMagnitude (0, 64));
    }

    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 10.0f);
}

TEST (AnalogFilterModule, BandPassIsTheHighPassThenTheLowPass)
{
    FilterFixture band;
    band.params.set ("type", 1.0f);
    band.params.set ("res", 0.3f);
    band.module->prepare (48000.0, 64);

    LadderFixture reference (48000.0, 1, 1000.0f, 0.3f, 0.0f);

    // Same cutoff, resonance and drive: past the streams' first ramp the module's wet signal is
    // the processor's band-pass.
    std::vector<float> signal (48000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.1f * std::sin (0.05f * static_cast<float> (i)) + 0.05f * std::sin (0.6f * static_cast<float> (i));

    juce::AudioBuffer<float> block (2, 64);
    double maxDiff = 0.0;

    for (size_t start = 0; start + 64 <= signal.size(); start += 64)
    {
        band.block (signal, start);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal.data() + start, 64);
        reference.ladder.process (block, 64);

        if (start > 24000)
            for (int i = 0; i < 64; ++i)
                maxDiff = std::max (maxDiff, static_cast<double> (std::abs (band.module->getOutput ("out0")->buffer.getSample (0, i) - block.getSample (0, i))));
    }

    EXPECT_LT (maxDiff, 1e-5);
}

TEST (AnalogFilterModule, DryWetAtZeroOrFullyModulatedPassesTheInput)
{
    for (const bool useModulation : { false, true })
    {
        FilterFixture f;
        f.params.set ("drywet", useModulation ? 1.0f : 0.0f);
        f.module->prepare (48000.0, 64);
        if (useModulation)
            setInput (*f.module, "drywetModIn", 1.0f);

        std::vector<float> signal (24000);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = 0.3f * std::sin (0.3f * static_cast<float> (i));

        double maxDiff = 0.0;
        for (size_t start = 0; start + 64 <= signal.size(); start += 64)
        {
            f.block (signal, start);
            if (start >= 4800) // past the mixer's 50 ms gain ramp
                for (int i = 0; i < 64; ++i)
                    maxDiff = std::max (maxDiff, static_cast<double> (std::abs (f.module->getOutput ("out1")->buffer.getSample (0, i) - signal[start + static_cast<size_t> (i)])));
        }

        EXPECT_LT (maxDiff, 1e-6) << (useModulation ? "modulated" : "drywet 0");
    }
}

// The filters of the voices share one set of lanes. A fully wet, settled filter leaves its
// steady ladder waiting there; one whose dry/wet mixer blends or still ramps runs at once, since
// its mixer follows the ladder. Either way every filter sounds as it does alone.
TEST (AnalogFilterModule, FiltersSharingLanesSoundAsTheyDoAlone)
{
    struct Setting
    {
        float cutoff, res, drive, drywet;
        int type;
    };

    const Setting settings[] = {
        { 1000.0f, 0.3f, 0.0f, 1.0f, 0 }, { 400.0f, 0.8f, 0.5f, 0.5f, 0 }, { 2500.0f, 0.6f, 0.2f, 1.0f, 1 },
        { 700.0f, 0.0f, 0.0f, 0.0f, 0 },  { 5000.0f, 0.9f, 1.0f, 1.0f, 2 },
    };

    std::vector<std::unique_ptr<FilterFixture>> alone, together;
    std::vector<brc::AudioModule*> shared;

    for (const auto& c : settings)
        for (auto* list : { &alone, &together })
        {
            auto f = std::make_unique<FilterFixture>();
            f->params.set ("cutoff", c.cutoff);
            f->params.set ("res", c.res);
            f->params.set ("drive", c.drive);
            f->params.set ("drywet", c.drywet);
            f->params.set ("type", (float) c.type);
            f->module->prepare (48000.0, 64);
            list->push_back (std::move (f));
        }

    for (auto& f : together)
        shared.push_back (f->module.get());

    brc::AnalogFilter::shareSteadyLanes (shared);
    auto* lanes = brc::AnalogFilter::steadyLanesOf (together[3]->module.get());
    ASSERT_NE (lanes, nullptr);
    ASSERT_EQ (brc::AnalogFilter::steadyLanesOf (together[0]->module.get()), lanes) << "one set of lanes for all";
    ASSERT_EQ (brc::AnalogFilter::steadyLanesOf (alone[0]->module.get()), nullptr);

    std::vector<float> signal (48000);
    juce::Random random (17);
    for (auto& v : signal)
        v = random.nextFloat() - 0.5f;

    int waited = 0;

    for (size_t start = 0; start + 64 <= signal.size(); start += 64)
    {
        // The first filter blends for a while: its mixer ramps, then settles fully wet again.
        if (start == 19200 || start == 28800)
            for (auto* list : { &alone, &together })
                (*list)[0]->params.set ("drywet", start == 19200 ? 0.7f : 1.0f);

        for (auto& f : alone)
            f->block (signal, start);

        lanes->begin();

        for (auto& f : together)
            f->block (signal, start);

        // A waiting filter's first output does not hold its block's result yet.
        waited += together[0]->module->getOutput ("out0")->buffer.getSample (0, 5)
                          != alone[0]->module->getOutput ("out0")->buffer.getSample (0, 5)
                      ? 1
                      : 0;
        lanes->finish();

        for (size_t k = 0; k < std::size (settings); ++k)
            for (const char* port : { "out0", "out1" })
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (together[k]->module->getOutput (port)->buffer.getSample (0, i),
                               alone[k]->module->getOutput (port)->buffer.getSample (0, i))
                        << "filter " << k << ", " << port << ", sample " << start + (size_t) i;
    }

    EXPECT_GT (waited, 300) << "the fully wet filter's runs waited in the lanes";
    EXPECT_LT (waited, 700) << "while it blended it ran at once";
}

// Filters fed by cables read their inputs where they lie; a steady run that waits in the lanes
// reads them there and writes only the outputs. Each filter must still sound as it does alone:
// blocks of odd lengths and of one sample (a last odd sample after the lanes), a filter fed
// different channels, one blending (its mixer needs the inputs in its outputs first) and one
// whose input falls silent now and then (silence is read as zeros).
TEST (AnalogFilterModule, FiltersReadingTheirInputsThroughCablesSoundAsTheyDoAlone)
{
    struct Setting
    {
        float cutoff, res, drive, drywet;
        int type;
    };

    const Setting settings[] = {
        { 1200.0f, 0.4f, 0.3f, 1.0f, 0 }, { 300.0f, 0.7f, 0.0f, 1.0f, 2 }, { 2000.0f, 0.5f, 0.6f, 1.0f, 1 },
        { 800.0f, 0.2f, 0.5f, 0.6f, 0 },  { 6000.0f, 0.9f, 0.1f, 1.0f, 0 }, { 450.0f, 0.0f, 0.0f, 1.0f, 0 },
    };
    constexpr size_t numFilters = std::size (settings);
    const auto differentChannels = [] (size_t k) { return k == 1; };
    const auto fallsSilent = [] (size_t k, int block) { return k == 4 && block % 7 == 3; };

    std::vector<std::unique_ptr<SourceModule>> sources;
    std::vector<std::unique_ptr<FilterFixture>> alone, together;
    std::vector<brc::AudioModule*> shared;

    for (const auto& c : settings)
    {
        sources.push_back (std::make_unique<SourceModule> (2));

        for (auto* list : { &alone, &together })
        {
            auto f = std::make_unique<FilterFixture>();
            f->params.set ("cutoff", c.cutoff);
            f->params.set ("res", c.res);
            f->params.set ("drive", c.drive);
            f->params.set ("drywet", c.drywet);
            f->params.set ("type", (float) c.type);
            f->module->prepare (48000.0, 64);
            connect (*sources.back()->getOutput ("out0"), *f->module->getInput ("in0"));
            connect (*sources.back()->getOutput ("out1"), *f->module->getInput ("in1"));
            list->push_back (std::move (f));
        }
    }

    for (auto& f : together)
        shared.push_back (f->module.get());

    brc::AnalogFilter::shareSteadyLanes (shared);
    auto* lanes = brc::AnalogFilter::steadyLanesOf (together[0]->module.get());
    ASSERT_NE (lanes, nullptr);

    const int blockSizes[] = { 64, 37, 64, 1, 64, 13, 2, 64 };
    juce::Random random (23);
    EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);
    int rendered = 0;

    for (int block = 0; rendered < 30000; ++block)
    {
        const int n = blockSizes[(size_t) block % std::size (blockSizes)];

        for (size_t k = 0; k < numFilters; ++k)
        {
            auto& left = sources[k]->getOutput ("out0")->buffer;
            auto& right = sources[k]->getOutput ("out1")->buffer;

            if (fallsSilent (k, block))
            {
                left.clear();
                right.clear();
                continue;
            }

            for (int i = 0; i < 64; ++i)
            {
                const float x = random.nextFloat() - 0.5f;
                left.setSample (0, i, x);
                right.setSample (0, i, differentChannels (k) ? random.nextFloat() - 0.5f : x);
            }
        }

        for (auto& f : alone)
            f->module->processBlock (events, level, n);

        lanes->begin();

        for (auto& f : together)
            f->module->processBlock (events, level, n);

        lanes->finish();

        for (size_t k = 0; k < numFilters; ++k)
            for (const char* port : { "out0", "out1" })
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (together[k]->module->getOutput (port)->buffer.getSample (0, i),
                               alone[k]->module->getOutput (port)->buffer.getSample (0, i))
                        << "filter " << k << ", " << port << ", sample " << i << " of the block at " << rendered;

        rendered += n;
    }
}

/** The block-rate inputs (cutoff, key follow, drive, dry/wet) read what their cables deliver
    while cables are laid, taken away and their gains changed between blocks of a sounding note,
    and what was put into them while they have none: a filter whose inputs have the cables
    sounds, block for block, as a twin whose inputs are filled by hand with those values. */
TEST (AnalogFilterModule, ModulationInputsFollowTheirCablesAsTheyComeAndGo)
{
    FilterFixture cabled, written;

    for (auto* f : { &cabled, &written })
    {
        f->params.set ("keyfollow", 1.0f);
        f->params.set ("drive", 0.6f);
        f->params.set ("drywet", 0.8f);
        f->params.set ("res", 0.5f);
        f->module->prepare (48000.0, 64);
    }

    CableChangesBeside changes (*cabled.module, *written.module, { "cutoffModIn", "keyfollow_mod_in", "driveModIn", "drywetModIn" });
    std::vector<float> signal (64);
    juce::Random random (5);

    for (int b = 0; b < changes.numBlocks(); ++b)
    {
        const auto what = changes.beginBlock (b);

        for (auto& x : signal)
            x = random.nextFloat() - 0.5f;

        cabled.block (signal, 0);
        written.block (signal, 0);

        const auto& heard = cabled.module->getLadder().getParameters();
        const auto& expected = written.module->getLadder().getParameters();
        ASSERT_EQ (heard.lowPassCutoff.load(), expected.lowPassCutoff.load()) << what;
        ASSERT_EQ (heard.drive.load(), expected.drive.load()) << what;

        for (const char* port : { "out0", "out1" })
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (cabled.module->getOutput (port)->buffer.getSample (0, i), written.module->getOutput (port)->buffer.getSample (0, i))
                    << what << ", " << port << ", sample " << i;
    }
}

TEST (AnalogFilterModule, TheModelChoiceChangesNothing)
{
    std::vector<std::vector<float>> outputs;
    std::vector<float> signal (4096);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.4f * std::sin (0.11f * static_cast<float> (i)) * std::sin (0.003f * static_cast<float> (i));

    for (const float model : { 0.0f, 1.0f, 2.0f })
    {
        FilterFixture f;
        f.params.set ("model", model);
        f.params.set ("res", 0.6f);
        f.params.set ("drive", 0.4f);
        f.module->prepare (48000.0, 64);
        std::vector<float> out;
        for (size_t start = 0; start < signal.size(); start += 64)
        {
            f.block (signal, start);
            out.insert (out.end(), f.module->getOutput ("out0")->buffer.getReadPointer (0), f.module->getOutput ("out0")->buffer.getReadPointer (0) + 64);
        }
        outputs.push_back (out);
    }

    EXPECT_EQ (outputs[0], outputs[1]);
    EXPECT_EQ (outputs[0], outputs[2]);
}

TEST (AnalogFilterModule, SilentInputsAreReadAsZeros)
{
    FilterFixture f;
    f.module->prepare (48000.0, 64);
    f.module->getInput ("in0")->buffer.setSample (0, 0, 5.0f);
    f.module->getInput ("in0")->buffer.clear(); // marked silent; its stale samples must not leak
    EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);
    f.module->processBlock (events, level, 64);
    EXPECT_EQ (f.module->getOutput ("out0")->buffer.getMagnitude (0, 64), 0.0f);
}

TEST (AnalogFilterModule, HasNoEnableParameterAndTheInactiveStepSilences)
{
    FilterFixture f;
    f.module->prepare (48000.0, 64);
    EXPECT_EQ (f.module->getEnableParam(), nullptr);
    EXPECT_TRUE (f.module->isActive());

    std::vector<float> signal (64, 0.5f);
    f.block (signal, 0);
    juce::AudioBuffer<float> level (2, 64);
    f.module->processInactive (64, level);
    EXPECT_EQ (f.module->getOutput ("out0")->buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (f.module->getOutput ("out1")->buffer.getMagnitude (0, 64), 0.0f);
}
} // namespace
