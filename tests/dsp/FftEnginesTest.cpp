// The complex FFT engines against a direct DFT computed in double precision.

#include "dsp/sources/MixedRadixFft.h"
#include "dsp/sources/PowerOfTwoFft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
using Complex = std::complex<float>;
using ComplexD = std::complex<double>;

// The seed makes a signal repeatable. The order in which the two draws become real and imaginary
// part is left to the compiler, which does no harm because the expected values are computed from
// the same signal.
std::vector<Complex> randomSignal (int n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<Complex> x (static_cast<size_t> (n));
    for (auto& value : x)
        value = Complex (uniform (random), uniform (random));
    return x;
}

/** X[k] = sum_j x[j] exp(sign 2 pi i j k / n), in double. */
std::vector<ComplexD> directDft (const std::vector<Complex>& x, int sign)
{
    // The n roots of unity are computed once and indexed by j * k modulo n, since the exponential
    // repeats after n. For n = 4, sign -1, j = 3 and k = 3 the index is 9 % 4 = 1, the root -i.
    // This also keeps the angles within one turn, where they are most accurate.
    const auto n = x.size();
    std::vector<ComplexD> roots (n);
    for (size_t j = 0; j < n; ++j)
        roots[j] = std::polar (1.0, sign * 2.0 * juce::MathConstants<double>::pi * static_cast<double> (j) / static_cast<double> (n));

    std::vector<ComplexD> result (n);
    for (size_t k = 0; k < n; ++k)
    {
        // Starts at zero, and each bin sums n products. The cost grows with the square of n, about
        // 16.8 million products for 4096 points.
        ComplexD sum;
        for (size_t j = 0; j < n; ++j)
            sum += ComplexD (x[j]) * roots[(j * k) % n];
        result[k] = sum;
    }
    return result;
}

/** ||a - b|| / ||b|| over all bins. */
double relativeError (const std::vector<Complex>& a, const std::vector<ComplexD>& b)
{
    // std::norm is the squared magnitude, so these are energies and the root is taken once at the
    // end. The reference b must not be all zero, and a needs at least as many bins as b.
    double diff = 0.0, norm = 0.0;
    for (size_t k = 0; k < b.size(); ++k)
    {
        diff += std::norm (ComplexD (a[k]) - b[k]);
        norm += std::norm (b[k]);
    }
    return std::sqrt (diff / norm);
}

/** The largest error of one bin, relative to the RMS bin magnitude. */
double worstBinError (const std::vector<Complex>& a, const std::vector<ComplexD>& b)
{
    // Complements relativeError, which spreads one bad bin over the whole spectrum. With 4096
    // bins, an error of 0.005 RMS magnitudes in a single bin gives 0.005 / 64 = 7.8e-5 there and
    // passes the tolerance, but gives 0.005 here and fails.
    double worst = 0.0, norm = 0.0;
    for (size_t k = 0; k < b.size(); ++k)
    {
        worst = std::max (worst, std::abs (ComplexD (a[k]) - b[k]));
        norm += std::norm (b[k]);
    }
    return worst / std::sqrt (norm / static_cast<double> (b.size()));
}

// Holds a signal as separate real and imaginary arrays, the layout that forward and the split
// kernels take, while inverse takes interleaved complex values. Both arrays have the same length,
// which toComplex relies on.
struct SplitArrays
{
    explicit SplitArrays (const std::vector<Complex>& x)
    {
        for (const auto& value : x)
        {
            re.push_back (value.real());
            im.push_back (value.imag());
        }
    }

    // Makes an output of n zeros. The transforms receive bare pointers, so the arrays must have
    // their full size before the call.
    explicit SplitArrays (size_t n) : re (n, 0.0f), im (n, 0.0f) {}

    std::vector<Complex> toComplex() const
    {
        std::vector<Complex> x;
        for (size_t i = 0; i < re.size(); ++i)
            x.emplace_back (re[i], im[i]);
        return x;
    }

    std::vector<float> re, im;
};

// A relative limit, used for both error measures. It is roughly 800 times the spacing of float
// values near one, which leaves room for rounding to build up through the stages of the larger
// sizes.
constexpr double tolerance = 1e-4;

//==============================================================================
// Every power of two up to 4096, both forms.
class PowerOfTwoSizes : public ::testing::TestWithParam<int> {};

TEST_P (PowerOfTwoSizes, BothFormsEqualTheDirectDft)
{
    const int n = GetParam();
    brcdsp::PowerOfTwoFft fft;
    ASSERT_TRUE (fft.setSize (n));

    // The size is part of the seed, so each size gets its own signal.
    const auto x = randomSignal (n, 100u + static_cast<unsigned> (n));
    const auto original = x;

    // The two forms differ in direction as well as in layout: inverse works on interleaved values
    // with a positive exponent, forward on split arrays with a negative one. Neither divides by n,
    // so both compare directly with the plain sums of directDft.
    std::vector<Complex> inverse (static_cast<size_t> (n));
    fft.inverse (x.data(), inverse.data());
    const auto inverseRef = directDft (x, +1);
    EXPECT_LT (relativeError (inverse, inverseRef), tolerance);
    EXPECT_LT (worstBinError (inverse, inverseRef), tolerance);
    EXPECT_EQ (x, original) << "the input is only read";

    SplitArrays in (x), out (static_cast<size_t> (n));
    fft.forward (in.re.data(), in.im.data(), out.re.data(), out.im.data());
    const auto forwardRef = directDft (x, -1);
    EXPECT_LT (relativeError (out.toComplex(), forwardRef), tolerance);
    EXPECT_LT (worstBinError (out.toComplex(), forwardRef), tolerance);
}

TEST_P (PowerOfTwoSizes, InverseOfForwardGivesNTimesTheInput)
{
    const int n = GetParam();
    brcdsp::PowerOfTwoFft fft;
    ASSERT_TRUE (fft.setSize (n));

    const auto x = randomSignal (n, 7u);
    // The round trip goes forward through the split form and back through the interleaved one, so
    // it also shows that the two agree on the order of the bins.
    SplitArrays in (x), spectrum (static_cast<size_t> (n));
    fft.forward (in.re.data(), in.im.data(), spectrum.re.data(), spectrum.im.data());

    const auto interleaved = spectrum.toComplex();
    std::vector<Complex> back (static_cast<size_t> (n));
    fft.inverse (interleaved.data(), back.data());

    // Neither direction scales, so the result is n times the input: for n = 8 a sample of 0.5
    // returns as 4. A caller who wants the signal itself has to divide by n.
    std::vector<ComplexD> expected;
    for (const auto& value : x)
        expected.push_back (static_cast<double> (n) * ComplexD (value));

    EXPECT_LT (relativeError (back, expected), tolerance);
}

// Size 1 is the smallest valid size. Its transform is a plain copy.
INSTANTIATE_TEST_SUITE_P (Fft, PowerOfTwoSizes,
                          ::testing::Values (1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096),
                          [] (const auto& paramInfo) { return "n" + std::to_string (paramInfo.param); });

//==============================================================================
// Sizes p * q: the odd factors 3 and 5 that the time-stretch transform sizes contain, and a
// few odd factors for the generic final pass.
class MixedRadixSizes : public ::testing::TestWithParam<int> {};

TEST_P (MixedRadixSizes, BothFormsEqualTheDirectDft)
{
    const int n = GetParam();
    brcdsp::MixedRadixFft fft;
    ASSERT_TRUE (fft.setSize (n));
    // The size is split into a power of two and an odd rest, for example 96 = 32 * 3 and 240 = 16
    // * 15. With the rest odd, every factor of two must be in the first part.
    EXPECT_EQ (fft.getPowerOfTwoPart() * fft.getOddPart(), n);
    EXPECT_EQ (fft.getOddPart() % 2, 1);

    // The base of 300 differs from the 100 of the power-of-two test, so a size that occurs in both
    // gets another signal.
    const auto x = randomSignal (n, 300u + static_cast<unsigned> (n));
    const auto original = x;

    std::vector<Complex> inverse (static_cast<size_t> (n));
    fft.inverse (x.data(), inverse.data());
    const auto inverseRef = directDft (x, +1);
    EXPECT_LT (relativeError (inverse, inverseRef), tolerance);
    EXPECT_LT (worstBinError (inverse, inverseRef), tolerance);
    EXPECT_EQ (x, original);

    SplitArrays in (x), out (static_cast<size_t> (n));
    fft.forward (in.re.data(), in.im.data(), out.re.data(), out.im.data());
    const auto forwardRef = directDft (x, -1);
    EXPECT_LT (relativeError (out.toComplex(), forwardRef), tolerance);
    EXPECT_LT (worstBinError (out.toComplex(), forwardRef), tolerance);

    // Round trip through both forms.
    const auto interleaved = out.toComplex();
    // The spectrum from the split form goes back through the interleaved one, unscaled as before,
    // so the result must be n times the input.
    std::vector<Complex> back (static_cast<size_t> (n));
    fft.inverse (interleaved.data(), back.data());
    std::vector<ComplexD> expected;
    for (const auto& value : x)
        expected.push_back (static_cast<double> (n) * ComplexD (value));
    EXPECT_LT (relativeError (back, expected), tolerance);
}

// The number alone forms the test name, so a size may occur only once in the list, also when it is
// written as a product such as 7 * 64.
INSTANTIATE_TEST_SUITE_P (Fft, MixedRadixSizes,
                          ::testing::Values (
                              // 3 * 2^k and 5 * 2^k up to the sizes the 4096-point stretcher may plan
                              3, 6, 12, 24, 48, 96, 192, 384, 768, 1536, 3072,
                              5, 10, 20, 40, 80, 160, 320, 640, 1280, 2560,
                              // powers of two through the mixed-radix plan (one step)
                              1, 2, 64, 2048,
                              // generic odd factors
                              7, 9, 15, 21, 25, 27, 7 * 64, 9 * 32, 15 * 16, 11 * 8),
                          [] (const auto& paramInfo) { return "n" + std::to_string (paramInfo.param); });

//==============================================================================
TEST (MixedRadixPlan, StepsFollowTheFactorisation)
{
    using K = brcdsp::MixedRadixFft::StepKind;

    // Expected plan for one size. The kinds are held as int and are compared with the plan's own
    // kind values.
    struct Case
    {
        int n;
        std::vector<std::pair<int, int>> steps; // kind, offset
    };

    // With n = p * q and q odd and above 1, a plan has q + 3 steps: reorder into q planes of p
    // values, transform the first plane, transform the other q - 1, apply the twiddles and run the
    // final pass of radix q. The offsets are multiples of p, so 768 = 256 * 3 has planes at 0, 256
    // and 512 and six steps. With q = 1 a single direct transform is left.
    const Case cases[] = {
        { 1, { { K::directFft, 0 } } },
        { 1024, { { K::directFft, 0 } } },
        { 3 * 256, { { K::deinterleave3, 0 }, { K::firstPlaneFft, 0 }, { K::planeFft, 256 }, { K::planeFft, 512 },
                     { K::twiddle, 0 }, { K::finalRadix3, 0 } } },
        { 5 * 8, { { K::deinterleave5, 0 }, { K::firstPlaneFft, 0 }, { K::planeFft, 8 }, { K::planeFft, 16 },
                   { K::planeFft, 24 }, { K::planeFft, 32 }, { K::twiddle, 0 }, { K::finalRadix5, 0 } } },
        { 7, { { K::transposeGeneric, 0 }, { K::firstPlaneFft, 0 }, { K::planeFft, 1 }, { K::planeFft, 2 },
               { K::planeFft, 3 }, { K::planeFft, 4 }, { K::planeFft, 5 }, { K::planeFft, 6 }, { K::twiddle, 0 },
               { K::finalRadixGeneric, 0 } } },
    };

    for (const auto& c : cases)
    {
        brcdsp::MixedRadixFft fft;
        ASSERT_TRUE (fft.setSize (c.n));
        const auto& plan = fft.getPlan();
        // This must stop the test when the lengths differ, because the loop below indexes both
        // lists with the same counter.
        ASSERT_EQ (plan.size(), c.steps.size()) << "n = " << c.n;

        for (size_t i = 0; i < plan.size(); ++i)
        {
            EXPECT_EQ (plan[i].kind, c.steps[i].first) << "n = " << c.n << ", step " << i;
            EXPECT_EQ (plan[i].offset, c.steps[i].second) << "n = " << c.n << ", step " << i;
        }
    }
}

TEST (MixedRadixPlan, StepsRunOneByOneEqualTheWholeTransform)
{
    // A caller may spread the steps over several calls with other work in between.
    brcdsp::MixedRadixFft fft;
    ASSERT_TRUE (fft.setSize (3 * 64));
    const auto x = randomSignal (3 * 64, 11u);

    // The stepped output starts at 99 and not at zero, so a value that no step writes shows up in
    // the comparison.
    std::vector<Complex> whole (x.size()), stepped (x.size(), Complex (99.0f, 99.0f));
    fft.inverse (x.data(), whole.data());

    // A second engine runs between the steps with its own size and data. If the engines shared
    // working memory, it would overwrite the intermediate values of the first.
    brcdsp::MixedRadixFft other;
    ASSERT_TRUE (other.setSize (5));
    const auto y = randomSignal (5, 12u);
    std::vector<Complex> unrelated (5);

    // The steps run in plan order, as each one continues from what the earlier ones left in the
    // output or in the engine.
    for (const auto& step : fft.getPlan())
    {
        fft.runStep (step, x.data(), stepped.data());
        other.inverse (y.data(), unrelated.data());
    }

    // Exact equality is right here: the same steps on the same input must round the same way,
    // whether inverse runs them or the caller does.
    EXPECT_EQ (whole, stepped);
}

TEST (FftSizes, InvalidSizesAreRefused)
{
    brcdsp::PowerOfTwoFft pot;
    // The three sizes are refused for different reasons: zero, positive but not a power of two,
    // and negative. The engine stays at size 0 throughout.
    EXPECT_FALSE (pot.setSize (0));
    EXPECT_FALSE (pot.setSize (6));
    EXPECT_FALSE (pot.setSize (-4));
    EXPECT_EQ (pot.getSize(), 0);

    brcdsp::MixedRadixFft mixed;
    EXPECT_FALSE (mixed.setSize (0));
    EXPECT_TRUE (mixed.getPlan().empty());

    // Running an empty engine does nothing rather than touching memory.
    std::vector<Complex> in (4, Complex (1.0f, 0.0f)), out (4);
    pot.inverse (in.data(), out.data());
    mixed.inverse (in.data(), out.data());
    EXPECT_EQ (out, std::vector<Complex> (4));
}
//==============================================================================
// Plans with the factors of two kept in the factor: the executors' radix-2 and radix-4 kinds.
TEST (MixedRadixPlan, FactorsTwoAndFourRunTheirOwnKinds)
{
    using K = brcdsp::MixedRadixFft::StepKind;

    // inner is the length of each plane and factor the number of planes, so the size is their
    // product. The kinds are those expected for the first and last step of the plan.
    struct Case
    {
        int inner, factor, firstKind, finalKind;
    };

    // Factors 2 to 5 have their own reorder and final kinds, and 6 and 9 fall back to the generic
    // ones. An inner size of 1 is valid too: the planes then hold one value each and the final
    // pass does the transform.
    const Case cases[] = {
        { 4, 2, K::deinterleave2, K::finalRadix2 },
        { 2, 4, K::deinterleave4, K::finalRadix4 },
        { 16, 4, K::deinterleave4, K::finalRadix4 },
        { 1, 4, K::deinterleave4, K::finalRadix4 },
        { 2, 6, K::transposeGeneric, K::finalRadixGeneric },
        { 2, 9, K::transposeGeneric, K::finalRadixGeneric }, // 18 as the plan builder makes it
        { 4, 5, K::deinterleave5, K::finalRadix5 },           // 20
        { 4, 3, K::deinterleave3, K::finalRadix3 },           // 12
    };

    for (const auto& c : cases)
    {
        const int n = c.inner * c.factor;
        brcdsp::MixedRadixFft fft;
        // setFactors takes the split as given and does not derive it from the size. That is how 12
        // can run as 2 * 6 here, although its usual split is 4 * 3.
        ASSERT_TRUE (fft.setFactors (c.inner, c.factor));
        EXPECT_EQ (fft.getPlan().front().kind, c.firstKind) << n;
        EXPECT_EQ (fft.getPlan().back().kind, c.finalKind) << n;

        const auto x = randomSignal (n, 900u + static_cast<unsigned> (n));
        std::vector<Complex> inverse (static_cast<size_t> (n));
        fft.inverse (x.data(), inverse.data());
        // The order of the factors must not show in the result: whatever the split, the output is
        // the ordinary transform of size n with its bins in natural order.
        EXPECT_LT (worstBinError (inverse, directDft (x, +1)), tolerance) << c.inner << " x " << c.factor;

        SplitArrays in (x), out (static_cast<size_t> (n));
        fft.forward (in.re.data(), in.im.data(), out.re.data(), out.im.data());
        EXPECT_LT (worstBinError (out.toComplex(), directDft (x, -1)), tolerance) << c.inner << " x " << c.factor;
    }

    brcdsp::MixedRadixFft refused;
    // The inner transforms are powers of two, so an inner size of 3 is refused even though 3 * 4 =
    // 12 is a valid size for setSize. A factor of zero is refused as well.
    EXPECT_FALSE (refused.setFactors (3, 4)) << "the inner size is a power of two";
    EXPECT_FALSE (refused.setFactors (4, 0));
}

TEST (MixedRadixPlan, UnknownStepKindsDoNothing)
{
    brcdsp::MixedRadixFft fft;
    // The engine is given a valid size first, so that the unknown kind is the only reason for a
    // step to do nothing.
    ASSERT_TRUE (fft.setSize (12));
    const auto x = randomSignal (12, 5u);
    std::vector<Complex> out (12, Complex (7.0f, 7.0f));
    SplitArrays split (x), splitOut (12);

    // A negative kind and two large ones are tried in both executors. Neither may touch the
    // output, which keeps its 7s in the interleaved form and its zeros in the split form.
    for (int kind : { -1, 14, 99 })
    {
        fft.runStep ({ kind, 0 }, x.data(), out.data());
        fft.runSplitStep ({ kind, 0 }, split.re.data(), split.im.data(), splitOut.re.data(), splitOut.im.data());
    }

    EXPECT_EQ (out, std::vector<Complex> (12, Complex (7.0f, 7.0f)));
    EXPECT_EQ (splitOut.re, std::vector<float> (12, 0.0f));
}

//==============================================================================
// The three arithmetic kernels.
TEST (FftKernels, SplitCombine4OfFourSamplesIsTheForwardFourPointTransform)
{
    brcdsp::PowerOfTwoFft fft;
    ASSERT_TRUE (fft.setSize (4));
    // An impulse at index 1, so output k is the k-th power of -i: 1, -i, -1, i. These values
    // depend on the direction of the transform, while an impulse at index 0 would give 1 in every
    // bin.
    const float inRe[4] { 0, 1, 0, 0 }, inIm[4] {};
    float outRe[4] {}, outIm[4] {};
    fft.splitCombine4 (4, 1, inRe, inIm, outRe, outIm);

    const Complex expected[4] { { 1, 0 }, { 0, -1 }, { -1, 0 }, { 0, 1 } };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (outRe[k], expected[k].real(), 1e-7f) << k;
        EXPECT_NEAR (outIm[k], expected[k].imag(), 1e-7f) << k;
    }
}

TEST (FftKernels, SplitCombine4BelowFourWritesNothing)
{
    brcdsp::PowerOfTwoFft fft;
    // The engine is set to 8 so that it is ready for use, and the small size argument is what
    // makes the kernel do nothing.
    ASSERT_TRUE (fft.setSize (8));
    const float inRe[8] { 1, 2, 3, 4, 5, 6, 7, 8 }, inIm[8] { 1, 1, 1, 1, 1, 1, 1, 1 };

    // Sizes below four do not hold a full group for a four-way combine.
    for (int size : { 1, 2, 3 })
    {
        float outRe[8], outIm[8];
        // The arrays start uninitialised, so they are filled with a marker value that can be
        // compared afterwards.
        std::fill (std::begin (outRe), std::end (outRe), 42.0f);
        std::fill (std::begin (outIm), std::end (outIm), 42.0f);
        fft.splitCombine4 (size, 1, inRe, inIm, outRe, outIm);
        EXPECT_EQ (std::vector<float> (outRe, outRe + 8), std::vector<float> (8, 42.0f)) << size;
        EXPECT_EQ (std::vector<float> (outIm, outIm + 8), std::vector<float> (8, 42.0f)) << size;
    }
}

TEST (FftKernels, SplitCombine4StridedSetsEqualEachSetAlone)
{
    // The four-at-a-time road over the stride and the one-at-a-time road give the same bits:
    // combine s interleaved sets at once, then each set alone with stride 1. The stage reads its
    // twiddles at the step table size / N, so one object serves both calls with the same entries.
    brcdsp::PowerOfTwoFft fft;
    ASSERT_TRUE (fft.setSize (64));
    const int N = 16;

    // The strides cover both roads: 1 and 2 are too few for a group of four, 4 and 16 divide
    // evenly, and 5 and 7 leave one and three sets over.
    for (int s : { 1, 2, 4, 5, 7, 16 })
    {
        // N * s samples hold s sets side by side. With s = 16 that is 256 samples, more than the
        // engine's size of 64, which is possible because the twiddles depend on N and not on the
        // stride.
        const auto x = randomSignal (N * s, 40u + static_cast<unsigned> (s));
        SplitArrays in (x), out (static_cast<size_t> (N * s));
        fft.splitCombine4 (N, s, in.re.data(), in.im.data(), out.re.data(), out.im.data());

        for (int j = 0; j < s; ++j)
        {
            SplitArrays set (static_cast<size_t> (N)), setOut (static_cast<size_t> (N));
            for (int k = 0; k < N; ++k)
            {
                // Sample k of set j sits at k * s + j: with s = 4, sample 2 of set 1 is at index
                // 9. The output uses the same layout, which the comparison below relies on.
                set.re[(size_t) k] = in.re[(size_t) (k * s + j)];
                set.im[(size_t) k] = in.im[(size_t) (k * s + j)];
            }

            fft.splitCombine4 (N, 1, set.re.data(), set.im.data(), setOut.re.data(), setOut.im.data());

            for (int k = 0; k < N; ++k)
            {
                // Compared exactly, so the result of a set cannot depend on the road that handled
                // it.
                EXPECT_EQ (out.re[(size_t) (k * s + j)], setOut.re[(size_t) k]) << "s " << s << " set " << j;
                EXPECT_EQ (out.im[(size_t) (k * s + j)], setOut.im[(size_t) k]) << "s " << s << " set " << j;
            }
        }
    }
}

TEST (FftKernels, SplitPassOfAnImpulseAtOneGivesTheRootsOfUnity)
{
    brcdsp::PowerOfTwoFft fft;
    ASSERT_TRUE (fft.setSize (8));
    // With the impulse at index 1, bin k is the k-th root itself, for example 0.7071 - 0.7071i for
    // k = 1. A reversed direction or swapped bins would therefore be visible.
    const float inRe[8] { 0, 1, 0, 0, 0, 0, 0, 0 }, inIm[8] {};
    float outRe[8], outIm[8];
    fft.forward (inRe, inIm, outRe, outIm);

    for (int k = 0; k < 8; ++k)
    {
        const auto expected = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * k / 8.0);
        EXPECT_NEAR (outRe[k], expected.real(), 1e-6) << k;
        EXPECT_NEAR (outIm[k], expected.imag(), 1e-6) << k;
    }
}

TEST (FftKernels, TwiddleProductsAndTheirConjugates)
{
    // The two kernels differ by more than layout: split expects a * b, interleaved expects a times
    // the conjugate of b. This matches the opposite exponents of forward and inverse.
    struct Case
    {
        Complex a, b, split, interleaved;
    };

    // The last row shows both: (2 + 3i)(4 - 5i) = 23 + 2i, and with the conjugate (2 + 3i)(4 + 5i)
    // = -7 + 22i. Small whole numbers are exact in float, so the results can be compared for
    // equality.
    const Case cases[] = {
        { { 1, 0 }, { 0, 1 }, { 0, 1 }, { 0, -1 } },
        { { 0, 1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } },
        { { 2, 3 }, { 4, -5 }, { 23, 2 }, { -7, 22 } },
    };

    for (const auto& c : cases)
    {
        float outRe = 0, outIm = 0;
        const float aRe = c.a.real(), aIm = c.a.imag(), bRe = c.b.real(), bIm = c.b.imag();
        brcdsp::applySplitTwiddles (&outRe, &outIm, &aRe, &aIm, &bRe, &bIm, 1);
        EXPECT_EQ (Complex (outRe, outIm), c.split);

        Complex out;
        brcdsp::applyTwiddles (&out, &c.a, &c.b, 1);
        EXPECT_EQ (out, c.interleaved);
    }
}

TEST (FftKernels, TwiddleCountsWriteExactlyThatManyValues)
{
    // The counts include none, fewer than four, exactly four, and four or eight with one left
    // over. The arrays hold 12 values, so at least three lie beyond the count and would show a
    // write that goes too far.
    for (int count : { 0, 1, 2, 3, 4, 5, 9 })
    {
        const auto a = randomSignal (12, 1u), b = randomSignal (12, 2u);
        SplitArrays sa (a), sb (b), out (12);
        std::fill (out.re.begin(), out.re.end(), 42.0f);
        std::fill (out.im.begin(), out.im.end(), 42.0f);
        brcdsp::applySplitTwiddles (out.re.data(), out.im.data(), sa.re.data(), sa.im.data(), sb.re.data(), sb.im.data(), count);

        std::vector<Complex> interleaved (12, Complex (42.0f, 42.0f));
        brcdsp::applyTwiddles (interleaved.data(), a.data(), b.data(), count);

        for (int k = 0; k < 12; ++k)
        {
            const bool written = k < count;
            const auto splitValue = Complex (out.re[(size_t) k], out.im[(size_t) k]);
            if (written)
            {
                // A small tolerance is needed because the library's complex product may round
                // differently from the kernel.
                EXPECT_NEAR (std::abs (splitValue - a[(size_t) k] * b[(size_t) k]), 0.0f, 1e-6f) << count << " " << k;
                EXPECT_NEAR (std::abs (interleaved[(size_t) k] - a[(size_t) k] * std::conj (b[(size_t) k])), 0.0f, 1e-6f);
            }
            else
            {
                EXPECT_EQ (splitValue, Complex (42.0f, 42.0f)) << count << " " << k;
                EXPECT_EQ (interleaved[(size_t) k], Complex (42.0f, 42.0f));
            }
        }
    }
}

TEST (FftKernels, SplitTwiddlesInPlaceEqualThePackedRoadBitForBit)
{
    // 4 and 64 are whole groups of four, while 7 and 255 leave three values for the one-at-a-time
    // products.
    for (int count : { 4, 7, 64, 255 })
    {
        const auto a = randomSignal (count, 70u), b = randomSignal (count, 71u);
        SplitArrays sa (a), sb (b), separate (static_cast<size_t> (count));
        brcdsp::applySplitTwiddles (separate.re.data(), separate.im.data(), sa.re.data(), sa.im.data(), sb.re.data(),
                                    sb.im.data(), count);

        SplitArrays inPlace (a);
        // The output is also the first operand, so both parts of a value must be read before
        // either is written. For 2 + 3i times 4 - 5i the real part becomes 23. An imaginary part
        // computed from that new value would be 3 * 4 - 23 * 5 = -103 where 2 is right.
        brcdsp::applySplitTwiddles (inPlace.re.data(), inPlace.im.data(), inPlace.re.data(), inPlace.im.data(),
                                    sb.re.data(), sb.im.data(), count);

        EXPECT_EQ (separate.re, inPlace.re) << count;
        EXPECT_EQ (separate.im, inPlace.im) << count;

        // Both calls above may take the packed road; each value must still carry the bits of
        // the one-at-a-time products (each rounded before its sum).
        for (size_t k = 0; k < static_cast<size_t> (count); ++k)
        {
            // Each product is rounded to float on its own before the sum. A fused multiply-add
            // rounds once and can differ in the last bit, which the exact comparison below would
            // report.
            const float productRe = sa.re[k] * sb.re[k], crossIm = sa.im[k] * sb.im[k];
            const float imRe = sa.im[k] * sb.re[k], reIm = sa.re[k] * sb.im[k];
            EXPECT_EQ (inPlace.re[k], productRe - crossIm) << count << " " << k;
            EXPECT_EQ (inPlace.im[k], imRe + reIm) << count << " " << k;
        }
    }
}
} // namespace

