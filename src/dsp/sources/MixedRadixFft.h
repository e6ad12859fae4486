#pragma once

#include "dsp/sources/PowerOfTwoFft.h"

#include <vector>

namespace brcdsp
{
/**
    Complex FFT of any size n = p * q, with p the largest power of two dividing n and q odd, run
    as a list of plan steps so that a caller can spread one transform over several calls.

    As with PowerOfTwoFft, the interleaved form computes the inverse transform (exp(+2 pi i j k
    / n)) and the split form the forward transform (exp(-2 pi i j k / n)); neither scales, both
    use natural order. Running every step of getPlan() in order with the same input and output
    arrays transforms the input into the output; only the first steps read the input, which is
    never written. Input and output must not overlap.

    The plan: q = 1 is one power-of-two transform. Otherwise the input is split into q planes of
    p values (plane b holds x[a * q + b]), each plane is transformed by the power-of-two FFT, the
    planes b >= 1 are multiplied by the twiddles W[a + p (b - 1)] = exp(-2 pi i a b / n)
    (conjugated in the inverse form), and a final q-point DFT across the planes gives
    X[a + m p]. The final DFT has its own code for q = 3 and q = 5 and a generic one for every
    other odd q.

    Threads: setSize allocates (set-up only); the steps never allocate, lock or log.
*/
class MixedRadixFft
{
public:
    using Complex = std::complex<float>;

    /** Plan step kinds. setSize never plans kinds 1, 3, 9 and 11 (factors 2 and 4), since it
        moves every factor of two into p; setFactors plans them, and the executors run all. */
    enum StepKind
    {
        directFft = 0,          ///< the power-of-two FFT from input to output (q = 1)
        deinterleave2 = 1,      ///< work[b p + a] = input[a q + b], q = 2
        deinterleave3 = 2,      ///< the same, q = 3
        deinterleave4 = 3,      ///< the same, q = 4
        deinterleave5 = 4,      ///< the same for q = 5
        transposeGeneric = 5,   ///< the same for any q
        firstPlaneFft = 6,      ///< the FFT of work plane 0 into output[0 .. p - 1]
        planeFft = 7,           ///< the FFT of the work plane at the step's offset into the output there
        twiddle = 8,            ///< output[b p + a] *= W[a + p (b - 1)] (conjugated when inverse), b >= 1
        finalRadix2 = 9,        ///< the 2-point DFT across the planes, in place on the output
        finalRadix3 = 10,       ///< the 3-point DFT across the planes
        finalRadix4 = 11,       ///< the 4-point DFT across the planes
        finalRadix5 = 12,       ///< the 5-point DFT across the planes
        finalRadixGeneric = 13  ///< the q-point DFT across the planes
    };

    struct PlanStep
    {
        int kind = directFft;
        int offset = 0; ///< complex values from the start of the arrays (kind 7 only)
    };

    MixedRadixFft() = default;

    /** Factors n, sets up the power-of-two FFT of size p, the twiddles, the scratch of a generic
        q and the plan. Answers false and leaves the object empty for n < 1. Allocates. */
    bool setSize (int n);

    /** A plan of n = innerSize * factor with the given split: innerSize a power of two, factor
        any whole number of at least 1 (factors 2 and 4 get their own deinterleave and final
        kinds, other factors above 5 the generic ones). Answers false and leaves the object
        empty for other arguments. Allocates. */
    bool setFactors (int innerSize, int factor);

    int getSize() const noexcept { return size; }
    int getPowerOfTwoPart() const noexcept { return p; }
    int getOddPart() const noexcept { return q; }
    const std::vector<PlanStep>& getPlan() const noexcept { return plan; }

    /** One step of the inverse transform on interleaved complex arrays. */
    void runStep (const PlanStep& step, const Complex* input, Complex* output) noexcept;

    /** One step of the forward transform on split arrays. */
    void runSplitStep (const PlanStep& step, const float* inputRe, const float* inputIm, float* outputRe,
                       float* outputIm) noexcept;

    /** Every step of the plan in order. */
    void inverse (const Complex* input, Complex* output) noexcept;
    void forward (const float* inputRe, const float* inputIm, float* outputRe, float* outputIm) noexcept;

    /** The power-of-two FFT of size p from one array to another (a copy for p = 1). */
    void runInnerFft (const Complex* input, Complex* output) noexcept;
    void runSplitInnerFft (const float* inputRe, const float* inputIm, float* outputRe, float* outputIm) noexcept;

private:
    void deinterleave (const Complex* input) noexcept;
    void splitDeinterleave (const float* inputRe, const float* inputIm) noexcept;
    void finalPass2 (Complex* output) const noexcept;
    void splitFinalPass2 (float* outputRe, float* outputIm) const noexcept;
    void finalPass4 (Complex* output) const noexcept;
    void splitFinalPass4 (float* outputRe, float* outputIm) const noexcept;
    void finalPass3 (Complex* output) const noexcept;
    void splitFinalPass3 (float* outputRe, float* outputIm) const noexcept;
    void finalPass5 (Complex* output) const noexcept;
    void splitFinalPass5 (float* outputRe, float* outputIm) const noexcept;
    void finalPassGeneric (Complex* output) noexcept;
    void splitFinalPassGeneric (float* outputRe, float* outputIm) noexcept;

    float* splitWorkRe() noexcept { return reinterpret_cast<float*> (work.data()); }
    float* splitWorkIm() noexcept { return reinterpret_cast<float*> (work.data()) + size; }

    int size = 0, p = 0, q = 0;
    PowerOfTwoFft inner;
    std::vector<Complex> work;        // n complex values, or two float arrays of n in the split form
    std::vector<Complex> twiddles;    // W[a + p (b - 1)], (q - 1) p values
    std::vector<float> twiddlesRe, twiddlesIm;
    std::vector<Complex> scratch;     // q values for the generic final pass
    std::vector<Complex> pointTwiddles; // Tq[j] = exp(-2 pi i j / q)
    std::vector<PlanStep> plan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixedRadixFft)
};

/** destination[k] = source[k] * conj(W[k]) for k < count (interleaved; may be in place). Every
    input of element k is read before its output is written; a loop unrolled by four, then the
    rest one at a time. Any thread; no allocation. */
void applyTwiddles (std::complex<float>* destination, const std::complex<float>* source,
                    const std::complex<float>* twiddles, int count) noexcept;

/** destination[k] = source[k] * W[k] for k < count (split arrays; may be in place). When no
    destination array partly overlaps another array over the count values (the same array,
    as in place, is no overlap), four values at a time with
    packed single-precision arithmetic, else a scalar loop unrolled by four; the rest one at a
    time. Both roads give the same bits (every product rounded before its sum, no fused
    multiply-add). Any thread; no allocation. */
void applySplitTwiddles (float* destinationRe, float* destinationIm, const float* sourceRe, const float* sourceIm,
                         const float* twiddlesRe, const float* twiddlesIm, int count) noexcept;
} // namespace brcdsp
