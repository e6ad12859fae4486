// The second-order Butterworth filter: coefficients against an independent design, response,
// the cutoff limit below the Nyquist frequency and the per-block cutoff ramp.

#include "dsp/effects/ButterworthFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
using brcdsp::ButterworthFilter;

// The filter takes its type as a plain int, so a table row can store it, a loop can run over it,
// and AnUnknownTypeOutputsSilence can pass 7, which is neither value.
constexpr int lowPass = brcdsp::butterworthLowPass;
constexpr int highPass = brcdsp::butterworthHighPass;

// One expected design. There is no a0 field because the rows are divided by it. The signs follow 1
// + a1/z + a2/z^2 in the denominator, the form poleRadius also assumes. The first row shows the
// scaling: b0 + b1 + b2 = 0.018416 and 1 + a1 + a2 = 0.018416, so a constant passes a low-pass
// with gain one.
struct DesignRow
{
    int sampleRate;
    int cutoff;
    int type;
    double b0, b1, b2, a1, a2;
};

// scipy.signal.butter (2, cutoff, btype, fs = sampleRate), normalised to a0 = 1; printed by
// tests/dsp/ButterworthReference.py (Debian python3-scipy 1.10.1) and pasted here.
const DesignRow referenceDesigns[] = {
    { 44100, 1000, lowPass, 0.0046039984750224638, 0.0092079969500449277, 0.0046039984750224638, -1.7990964094846684, 0.81751240338475817 },
    { 44100, 1000, highPass, 0.90415220321735656, -1.8083044064347131, 0.90415220321735656, -1.7990964094846684, 0.81751240338475817 },
    { 48000, 6, highPass, 0.99944479381674323, -1.9988895876334865, 0.99944479381674323, -1.9988892793795567, 0.99888989588741606 },
    { 48000, 20000, lowPass, 0.68930616876758155, 1.3786123375351631, 0.68930616876758155, 1.2796324249978088, 0.47759225007251704 },
    { 96000, 20000, lowPass, 0.22019470027295873, 0.44038940054591746, 0.22019470027295873, -0.30756635979220975, 0.18834516088404465 },
    { 44100, 150, highPass, 0.98500175787241917, -1.9700035157448383, 0.98500175787241917, -1.96977855582618, 0.97022847566349757 },
    { 22050, 5000, lowPass, 0.25137999382825738, 0.50275998765651475, 0.25137999382825738, -0.17124139038429198, 0.17676136569732123 },
    { 32000, 14400, lowPass, 0.80059240346457028, 1.6011848069291406, 0.80059240346457028, 1.5610180758007179, 0.64135153805756295 },
    { 32000, 14400, highPass, 0.020083365564211253, -0.040166731128422506, 0.020083365564211253, 1.5610180758007179, 0.64135153805756295 },
    { 88200, 40, lowPass, 2.025853704717277e-06, 4.0517074094345539e-06, 2.025853704717277e-06, -1.9959701796428286, 0.99597828305764746 },
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DesignRow. Without it a failing row would be printed as raw bytes.
void PrintTo (const DesignRow& row, std::ostream* os)
{
    *os << (row.type == lowPass ? "low-pass " : "high-pass ") << row.cutoff << " Hz at " << row.sampleRate << " Hz";
}

class ButterworthDesign : public ::testing::TestWithParam<DesignRow> {};

TEST_P (ButterworthDesign, CoefficientsEqualTheReferenceDesign)
{
    // The rows keep the cutoff at or below 0.45 of the sample rate, the limit that
    // CutoffsAtOrBeyondNyquistAreHeldBelowIt expects, so the limit does not alter these designs:
    // 20000 Hz at 48000 Hz is under 21600 Hz, and 14400 Hz at 32000 Hz sits exactly on it.
    const auto& row = GetParam();
    ButterworthFilter filter (row.type);
    filter.setSampleRate (static_cast<float> (row.sampleRate));
    filter.setCutoff (static_cast<float> (row.cutoff));

    const auto c = filter.getCoefficients();
    // Near 1e-12 apart: the design writes the square root of two with eleven decimals.
    EXPECT_NEAR (c.b0, row.b0, 1e-9);
    // The tolerance is absolute, so it is loosest in relative terms for the 40 Hz row: b1 is about
    // 4.05e-6 there, and 1e-9 is one part in 4000 of it.
    EXPECT_NEAR (c.b1, row.b1, 1e-9);
    EXPECT_NEAR (c.b2, row.b2, 1e-9);
    EXPECT_NEAR (c.a1, row.a1, 1e-9);
    EXPECT_NEAR (c.a2, row.a2, 1e-9);
}

// The suffix must be unique within the suite and hold only letters, digits and underscores. Type,
// cutoff and rate are all needed: 1000 Hz at 44100 Hz occurs as LowPass1000At44100 and as
// HighPass1000At44100.
INSTANTIATE_TEST_SUITE_P (Butterworth, ButterworthDesign, ::testing::ValuesIn (referenceDesigns),
                          [] (const auto& paramInfo)
                          {
                              const auto& r = paramInfo.param;
                              return std::string (r.type == lowPass ? "LowPass" : "HighPass") + std::to_string (r.cutoff)
                                     + "At" + std::to_string (r.sampleRate);
                          });

//==============================================================================
/** Level in dB of a sine at `frequency` after the filter, measured over the second half of one
    second (past the transient). */
double measureGainDb (ButterworthFilter& filter, double sampleRate, double frequency, float cutoff)
{
    // One second of samples. At 48000 Hz that makes 750 blocks of 64.
    const int total = static_cast<int> (sampleRate);
    std::vector<float> block (64);
    double sumIn = 0.0, sumOut = 0.0;

    for (int start = 0; start < total; start += 64)
    {
        // The phase comes from start + i, so the sine runs on without a jump from block to block.
        // A restart at each block would add other frequencies to the measurement.
        for (int i = 0; i < 64; ++i)
            block[static_cast<size_t> (i)] = static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (start + i) / sampleRate));

        // The filter works in place, so the input has to be copied before the call to be summed
        // afterwards.
        std::vector<float> input = block;
        filter.process (block.data(), block.data(), 64, cutoff, true);

        // At 48000 Hz the sums begin with the block at sample 24000 and cover 375 blocks. Input
        // and output are summed over the same samples, so the level of the sine cancels out.
        if (start >= total / 2)
        {
            for (int i = 0; i < 64; ++i)
            {
                sumIn += input[static_cast<size_t> (i)] * input[static_cast<size_t> (i)];
                sumOut += block[static_cast<size_t> (i)] * block[static_cast<size_t> (i)];
            }
        }
    }

    // The sums are energies, hence the factor 10 and not 20: half the energy gives -3.01 dB. The
    // frequency must not be zero, since a silent input would make this 0 / 0.
    return 10.0 * std::log10 (sumOut / sumIn);
}

TEST (ButterworthResponse, MeasuredGainFollowsTheButterworthMagnitude)
{
    // |H|^2 = 1 / (1 + W^4) with W the prewarped frequency ratio tan (pi f / fs) / tan (pi fc / fs)
    // (its inverse for the high-pass): -3.01 dB at the cutoff, 12 dB per octave beyond.
    constexpr double fs = 48000.0, fc = 1000.0;
    // The warping matters at the upper frequencies. For a low-pass at 12000 Hz the ratio is 1 /
    // 0.06554 = 15.26, which gives -47.3 dB, while the plain ratio of 12 would give -43.2 dB, far
    // outside the tolerance of 0.05 dB.
    const auto warp = [] (double f) { return std::tan (juce::MathConstants<double>::pi * f / fs); };

    for (const int type : { lowPass, highPass })
    {
        for (const double f : { 62.5, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 12000.0 })
        {
            const double ratio = type == lowPass ? warp (f) / warp (fc) : warp (fc) / warp (f);
            const double expectedDb = -10.0 * std::log10 (1.0 + std::pow (ratio, 4.0));

            // A new filter for each frequency keeps the history of the previous sine out of this
            // measurement.
            ButterworthFilter filter (type);
            filter.setSampleRate (static_cast<float> (fs));
            EXPECT_NEAR (measureGainDb (filter, fs, f, static_cast<float> (fc)), expectedDb, 0.05)
                << (type == lowPass ? "low-pass at " : "high-pass at ") << f << " Hz";
        }
    }
}

TEST (ButterworthResponse, ConstantInputSettlesToOneOrZero)
{
    for (const int type : { lowPass, highPass })
    {
        ButterworthFilter filter (type);
        filter.setSampleRate (44100.0f);
        std::vector<float> block (64);

        // 200 blocks are 12800 samples, about 0.29 s, enough for the 500 Hz transient to die away.
        // Only the last sample is compared, because the earlier ones may still contain it.
        for (int b = 0; b < 200; ++b)
        {
            // The block is refilled each time because the call before overwrote it with its
            // output, which would otherwise be filtered again.
            std::fill (block.begin(), block.end(), 1.0f);
            filter.process (block.data(), block.data(), 64, 500.0f, true);
        }

        EXPECT_NEAR (block.back(), type == lowPass ? 1.0f : 0.0f, 1e-5f) << "type " << type;
    }
}

//==============================================================================
/** Largest pole radius of the current coefficients; below 1 means stable. */
double poleRadius (const ButterworthFilter::Coefficients& c)
{
    // The poles are the roots of z^2 + a1 z + a2. The root is taken in complex numbers because the
    // discriminant is negative for a conjugate pair, whose radius is then sqrt (a2): the 1000 Hz
    // design at 44100 Hz has a2 = 0.8175 and a radius of 0.904.
    const std::complex<double> disc = std::sqrt (std::complex<double> (c.a1 * c.a1 - 4.0 * c.a2));
    return std::max (std::abs ((-c.a1 + disc) * 0.5), std::abs ((-c.a1 - disc) * 0.5));
}

TEST (ButterworthLimit, CutoffsAtOrBeyondNyquistAreHeldBelowIt)
{
    // The noise effect's default high cut is 20 kHz; at 32 kHz that lies beyond the Nyquist
    // frequency, where tan (pi fc / fs) gave a2 = 3 and a diverging recursion.
    for (const float cutoff : { 14400.0f, 16000.0f, 20000.0f, 1.0e9f, std::numeric_limits<float>::infinity() })
    {
        for (const int type : { lowPass, highPass })
        {
            ButterworthFilter filter (type);
            filter.setSampleRate (32000.0f);
            filter.setCutoff (cutoff);

            // The comparison filter gets 0.45 times the rate, 14400 Hz here. The first cutoff in
            // the list is that same value, and the others must be reduced to it, including
            // infinity.
            ButterworthFilter limit (type);
            limit.setSampleRate (32000.0f);
            limit.setCutoff (0.45f * 32000.0f);

            const auto c = filter.getCoefficients();
            const auto l = limit.getCoefficients();
            EXPECT_DOUBLE_EQ (c.a1, l.a1) << cutoff;
            EXPECT_DOUBLE_EQ (c.a2, l.a2) << cutoff;
            // b0 stands for the whole numerator: in the reference designs b2 equals b0 and b1 is
            // twice b0, negative for the high-pass.
            EXPECT_DOUBLE_EQ (c.b0, l.b0) << cutoff;
            EXPECT_LT (poleRadius (c), 1.0) << cutoff;
        }
    }
}

TEST (ButterworthLimit, LowAndNonNumberCutoffsStayStable)
{
    // NaN needs its own case because every ordered comparison with it is false, so a limit made of
    // simple comparisons can let it through.
    for (const float cutoff : { 0.0f, -50.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        ButterworthFilter filter (highPass);
        filter.setSampleRate (44100.0f);

        std::vector<float> block (64);
        for (int b = 0; b < 100; ++b)
        {
            // A sawtooth between -0.3 and 0.3 with a period of seven samples. The output limit of
            // 2 below leaves ample room for overshoot.
            for (int i = 0; i < 64; ++i)
                block[static_cast<size_t> (i)] = (i % 7) * 0.1f - 0.3f;
            filter.process (block.data(), block.data(), 64, cutoff, true);
        }

        // Looking at the last block is enough, since a NaN that has entered the history of a
        // recursive filter stays there.
        for (const float v : block)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 2.0f) << cutoff;

        EXPECT_LT (poleRadius (filter.getCoefficients()), 1.0) << cutoff;
    }
}

TEST (ButterworthLimit, NoiseThroughTheDefaultHighCutAtLowRatesStaysBounded)
{
    for (const float rate : { 22050.0f, 32000.0f })
    {
        ButterworthFilter filter (lowPass);
        filter.setSampleRate (rate);
        // The fixed seed gives the same noise in every run, and also at both rates because the
        // generator is created inside the loop.
        juce::Random random (42);
        std::vector<float> block (64);
        float peak = 0.0f;

        for (int b = 0; b < 2000; ++b)
        {
            // nextFloat gives values from 0 up to but not including 1, so the noise lies in -1 to
            // 1. The 20000 Hz cutoff is beyond the Nyquist frequency at both rates, 11025 Hz and
            // 16000 Hz.
            for (auto& v : block)
                v = random.nextFloat() * 2.0f - 1.0f;
            filter.process (block.data(), block.data(), 64, 20000.0f, true);
            for (const float v : block)
                peak = std::max (peak, std::abs (v));
        }

        EXPECT_LT (peak, 4.0f) << rate;
    }
}

//==============================================================================
TEST (ButterworthSmoothing, TheCutoffRampTakesOneStepPerBlock)
{
    ButterworthFilter filter (lowPass);
    filter.setSampleRate (44100.0f);
    // This sets the start of the ramp and the next line its length of 44 steps. The target arrives
    // with the first process call.
    filter.setCutoffImmediately (1000.0f);
    filter.resetCutoffSmoother (44);

    std::vector<float> block (64, 0.0f);

    // Counting from 1 makes the number equal to the steps taken. A step belongs to a call and not
    // to a sample: 44 calls of 64 samples finish the ramp, and after 43 it must still be below the
    // target.
    for (int call = 1; call <= 44; ++call)
    {
        filter.process (block.data(), block.data(), 64, 2000.0f, false);
        if (call < 44)
        {
            EXPECT_LT (filter.getSmoothedCutoff(), 2000.0f) << "call " << call;
        }
    }

    EXPECT_FLOAT_EQ (filter.getSmoothedCutoff(), 2000.0f);

    // The coefficients of the last call are those of the new cutoff.
    ButterworthFilter reference (lowPass);
    reference.setSampleRate (44100.0f);
    reference.setCutoff (2000.0f);
    EXPECT_DOUBLE_EQ (filter.getCoefficients().b0, reference.getCoefficients().b0);

    // Skipping the smoothing uses the given cutoff and leaves the smoother alone.
    filter.process (block.data(), block.data(), 64, 500.0f, true);
    // The smoother still reports 2000 Hz although the coefficients now belong to 500 Hz, so
    // getSmoothedCutoff does not describe the active design after a call that skips the smoothing.
    EXPECT_FLOAT_EQ (filter.getSmoothedCutoff(), 2000.0f);
    reference.setCutoff (500.0f);
    EXPECT_DOUBLE_EQ (filter.getCoefficients().a1, reference.getCoefficients().a1);
}

TEST (ButterworthSmoothing, WithoutARampANewCutoffAppliesAtOnce)
{
    // Neither setCutoffImmediately nor resetCutoffSmoother is called here, so the first smoothed
    // call has no ramp to follow and must take 300 Hz as it is.
    ButterworthFilter filter (highPass);
    filter.setSampleRate (48000.0f);
    std::vector<float> block (64, 0.0f);
    filter.process (block.data(), block.data(), 64, 300.0f, false);
    EXPECT_FLOAT_EQ (filter.getSmoothedCutoff(), 300.0f);
}

TEST (ButterworthTypes, AnUnknownTypeOutputsSilence)
{
    ButterworthFilter filter (7);
    filter.setSampleRate (44100.0f);
    // The input is not zero, so a filter that merely left the block untouched would fail with 0.5.
    std::vector<float> block (64, 0.5f);
    filter.process (block.data(), block.data(), 64, 1000.0f, true);

    for (const float v : block)
        EXPECT_EQ (v, 0.0f);
}

TEST (ButterworthTypes, ProcessBufferFiltersChannelZeroAndMarksTheOutput)
{
    juce::AudioBuffer<float> in (1, 64), out (1, 64);
    in.clear();
    // An impulse, so the 64 compared values are the start of the impulse response.
    in.setSample (0, 0, 1.0f);
    out.clear();
    // Clearing sets a flag in the JUCE buffer that lets other code treat it as silent. The flag
    // has to be set here for the later check to show that processBuffer resets it when it writes.
    ASSERT_TRUE (out.hasBeenCleared());

    // Two filters with equal settings, because a second pass through the same one would start from
    // the history of the first.
    ButterworthFilter a (lowPass), b (lowPass);
    a.setSampleRate (44100.0f);
    b.setSampleRate (44100.0f);
    a.processBuffer (in, out, 64, 3000.0f, true);

    // The input is copied after processBuffer has run, so the comparison also relies on that call
    // leaving its input alone.
    std::vector<float> expected (in.getReadPointer (0), in.getReadPointer (0) + 64);
    b.process (expected.data(), expected.data(), 64, 3000.0f, true);

    EXPECT_FALSE (out.hasBeenCleared());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (out.getSample (0, i), expected[static_cast<size_t> (i)]);
}

TEST (ButterworthTypes, ClearStateForgetsTheHistory)
{
    ButterworthFilter filter (lowPass);
    filter.setSampleRate (44100.0f);
    std::vector<float> block (64, 1.0f);
    // A block of ones leaves a history that is not zero. Without clearState the zeros that follow
    // would come out as a decaying tail.
    filter.process (block.data(), block.data(), 64, 1000.0f, true);
    filter.clearState();

    std::fill (block.begin(), block.end(), 0.0f);
    filter.process (block.data(), block.data(), 64, 1000.0f, true);
    for (const float v : block)
        EXPECT_EQ (v, 0.0f);
}
} // namespace
