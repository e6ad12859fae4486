/*
 * Computes a real transform with half-bin-shifted frequencies through a complex FFT of half the
 * length. Forward, the samples are packed into workA, the inner plan carries them to workB, and
 * the last step separates the even and odd halves into bins; the inverse undoes this in the
 * opposite order. Both directions share the work arrays, so one transform must run all its steps
 * in order before another starts on the same object.
 */
#include "dsp/sources/ShiftedRealFft.h"

#include <cmath>

namespace brcdsp
{
namespace
{
using Complex = std::complex<float>;

// Plain products, without the library's NaN recovery path, in the per-element loops.
Complex mul (Complex a, Complex b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

/** a * conj (b) */
Complex mulConj (Complex a, Complex b) noexcept
{
    return { a.real() * b.real() + a.imag() * b.imag(), a.imag() * b.real() - a.real() * b.imag() };
}
} // namespace

bool ShiftedRealFft::setSize (int n)
{
    // A multiple of 4 makes half even, so the bins pair off as k and half - 1 - k: for n = 8 these
    // are (0, 3) and (1, 2). With n = 6 the middle bin would be its own partner and the pair loops
    // would skip it.
    if (n < 4 || n % 4 != 0 || ! inner.setSize (n / 2))
    {
        size = half = 0;
        return false;
    }

    size = n;
    half = n / 2;
    workA.assign ((size_t) half, {});
    workB.assign ((size_t) half, {});

    const double pi = juce::MathConstants<double>::pi;
    twiddlesA.resize ((size_t) (half / 2 + 1));

    for (int k = 0; k <= half / 2; ++k)
    {
        // The extra quarter turn is a factor of -i, which cancels the i that packing puts on the
        // odd samples.
        const double angle = -2.0 * pi * ((double) k + 0.5) / (double) n - pi / 2.0;
        twiddlesA[(size_t) k] = { (float) std::cos (angle), (float) std::sin (angle) };
    }

    twiddlesC.resize ((size_t) half);

    for (int j = 0; j < half; ++j)
    {
        const double angle = -2.0 * pi * (double) j / (double) n;
        twiddlesC[(size_t) j] = { (float) std::cos (angle), (float) std::sin (angle) };
    }

    return true;
}

void ShiftedRealFft::forwardStep (int step, const float* time, Complex* spectrum) noexcept
{
    const int innerSteps = (int) inner.getPlan().size();

    if (step == 0)
    {
        // z[j] = (x[2j] + i x[2j+1]) C[j], as split arrays.
        auto* re = splitRe (workA);
        auto* im = splitIm (workA);

        for (int j = 0; j < half; ++j)
        {
            // The twiddle shifts the inner FFT by half a bin. The caller's samples are read in
            // this step only, so they may change afterwards.
            const auto z = mul (Complex (time[2 * j], time[2 * j + 1]), twiddlesC[(size_t) j]);
            re[j] = z.real();
            im[j] = z.imag();
        }
    }
    else if (step <= innerSteps)
    {
        inner.runSplitStep (inner.getPlan()[(size_t) (step - 1)], splitRe (workA), splitIm (workA), splitRe (workB),
                            splitIm (workB));
    }
    else if (step == innerSteps + 1)
    {
        const auto* re = splitRe (workB);
        const auto* im = splitIm (workB);

        for (int k = 0; k < half / 2; ++k)
        {
            const int m = half - 1 - k;
            const Complex zk (re[k], im[k]);
            const Complex zmConj (re[m], -im[m]);
            // Bin k holds E + iO, the even and odd transforms, and the conjugate of its mirror bin
            // holds E - iO. Half the sum is therefore E and half the difference iO, which the
            // twiddle turns into the odd half's share of the spectrum.
            const auto e = (zk + zmConj) * 0.5f;
            const auto d = (zk - zmConj) * 0.5f;
            const auto ad = mul (twiddlesA[(size_t) k], d);
            spectrum[k] = e + ad;
            spectrum[m] = std::conj (e - ad);
        }
    }
}

void ShiftedRealFft::inverseStep (int step, const Complex* spectrum, float* time) noexcept
{
    const int innerSteps = (int) inner.getPlan().size();

    if (step == 0)
    {
        for (int k = 0; k < half / 2; ++k)
        {
            const int m = half - 1 - k;
            const auto p = spectrum[k];
            const auto q = std::conj (spectrum[m]);
            const auto sum = p + q;
            // Rotating back by the conjugate twiddle recovers iO. The halves of the forward step
            // are left out here, which doubles the result; with the inner transform's factor of N
            // / 2 that makes the N in the output scale.
            const auto rotated = mulConj (p - q, twiddlesA[(size_t) k]);
            workA[(size_t) k] = sum + rotated;
            workA[(size_t) m] = std::conj (sum - rotated);
        }
    }
    else if (step <= innerSteps)
    {
        inner.runStep (inner.getPlan()[(size_t) (step - 1)], workA.data(), workB.data());
    }
    else if (step == innerSteps + 1)
    {
        for (int j = 0; j < half; ++j)
        {
            const auto x = mulConj (workB[(size_t) j], twiddlesC[(size_t) j]);
            time[2 * j] = x.real();
            time[2 * j + 1] = x.imag();
        }
    }
}

void ShiftedRealFft::forward (const float* time, Complex* spectrum) noexcept
{
    for (int s = 0; s < getNumSteps(); ++s)
        forwardStep (s, time, spectrum);
}

void ShiftedRealFft::inverse (const Complex* spectrum, float* time) noexcept
{
    for (int s = 0; s < getNumSteps(); ++s)
        inverseStep (s, spectrum, time);
}
} // namespace brcdsp
