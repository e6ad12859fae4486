#pragma once

#include "dsp/sources/MixedRadixFft.h"

#include <complex>
#include <vector>

namespace brcdsp
{
/**
    The real FFT of size N whose M = N / 2 bins lie half a bin above the usual ones:

        forward  X[k] = sum_n x[n] exp (-2 pi i (k + 1/2) n / N),  k = 0 .. M - 1
        inverse  N x[n] from the M bins (the inverse of the forward transform, times N).

    A real signal has no bin at 0 Hz or at Nyquist in this layout, and its M bins carry every
    degree of freedom, which is what the time stretcher's phase vocoder wants: every band has a
    centre frequency (k + 1/2) / N that a sinusoid can sit on.

    It packs even and odd samples into one complex sequence of M values, runs the inner complex
    FFT of size M (a MixedRadixFft, so M may be any even size), and untangles the result with
    twiddles; the inner forward transform uses the split (real, imaginary) arrays and the
    inverse the interleaved complex ones, as the FFT engines provide them.

    The work is split into numbered steps 0 .. getNumSteps() - 1 (a packing step, the inner
    plan's steps, an unpacking step), so that a caller can spread a transform.

    Threads: setSize allocates (set-up only); the steps never allocate, lock or log.
*/
class ShiftedRealFft
{
public:
    using Complex = std::complex<float>;

    ShiftedRealFft() = default;

    /** Plans the inner FFT for N / 2 and builds the twiddles (angles in double precision). N
        must be a multiple of 4. Allocates. */
    bool setSize (int n);

    int getSize() const noexcept { return size; }

    /** K + 2, K being the number of steps of the inner plan. */
    int getNumSteps() const noexcept { return (int) inner.getPlan().size() + 2; }

    /** Step s of the forward transform: N real samples to N / 2 complex bands. */
    void forwardStep (int step, const float* time, Complex* spectrum) noexcept;

    /** Step s of the inverse transform: N / 2 bands to N times the N real samples. */
    void inverseStep (int step, const Complex* spectrum, float* time) noexcept;

    /** Every step in order. */
    void forward (const float* time, Complex* spectrum) noexcept;
    void inverse (const Complex* spectrum, float* time) noexcept;

private:
    int size = 0, half = 0;
    MixedRadixFft inner;
    std::vector<Complex> workA, workB;  // M complex values each (or two float arrays of M)
    std::vector<Complex> twiddlesA;     // exp (i (-2 pi (k + 1/2) / N - pi / 2)), k = 0 .. M / 2
    std::vector<Complex> twiddlesC;     // exp (-2 pi i j / N), j < M

    float* splitRe (std::vector<Complex>& v) noexcept { return reinterpret_cast<float*> (v.data()); }
    float* splitIm (std::vector<Complex>& v) noexcept { return reinterpret_cast<float*> (v.data()) + half; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShiftedRealFft)
};
} // namespace brcdsp
