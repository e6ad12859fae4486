#pragma once

#include <juce_core/juce_core.h>

#include <complex>
#include <vector>

namespace brcdsp
{
/**
    Complex FFT of a power-of-two size, unscaled, input and output in natural order.

    Two forms share one twiddle table T[j] = exp(-2 pi i j / n), j < 3n/4:
    - the interleaved form (complex values as consecutive float pairs real, imaginary) computes
      the inverse transform X[k] = sum_j x[j] exp(+2 pi i j k / n);
    - the split form (one float array of real parts, one of imaginary parts) computes the
      forward transform X[k] = sum_j x[j] exp(-2 pi i j k / n).

    The passes work on s interleaved sequences at once: sequence t (t < s) of a pass of size N
    is in[s * j + t], j < N, and its transform lands in out[s * k + t]. Each pass of size N >= 8
    first runs the pass of size N / 4 with stride 4s (decimation in time), so the recursion ends
    in one radix-4 stage (sizes 4^k) or one radix-2 stage (sizes 2 * 4^k) and never needs a
    bit-reversal step.

    Input and output arrays of a transform must not overlap; the input is only read.

    Threads: setSize allocates and belongs to the set-up (message thread or prepare); the
    transforms never allocate, lock or log and may run on the audio thread. One object serves
    one thread at a time.
*/
class PowerOfTwoFft
{
public:
    using Complex = std::complex<float>;

    PowerOfTwoFft() = default;

    /** Sizes the twiddle table and the work buffer for n points. Answers false, and leaves the
        object empty (size 0), when n is not a power of two of at least 1. Allocates. */
    bool setSize (int n);

    /** The transform size; 0 before a successful setSize. */
    int getSize() const noexcept { return size; }

    /** The whole inverse transform of getSize() points (interleaved). Size 1 copies the value. */
    void inverse (const Complex* input, Complex* output) noexcept;

    /** The whole forward transform of getSize() points (split arrays). Size 1 copies the value. */
    void forward (const float* inputRe, const float* inputIm, float* outputRe, float* outputIm) noexcept;

    /** The recursive inverse pass of size N (a power of two, 2 or more) and stride s. `work`
        holds at least N * s values and is overwritten, as is `output`. */
    void fftPass (int N, int stride, const Complex* input, Complex* output, Complex* work) const noexcept;

    /** One inverse radix-4 stage of size N (4 or more) and stride s from src to dst. */
    void combine4 (int N, int stride, const Complex* src, Complex* dst) const noexcept;

    /** The forward pass on split arrays; the work arrays hold at least N * s floats each. */
    void splitFftPass (int N, int stride, const float* inputRe, const float* inputIm, float* outputRe,
                       float* outputIm, float* workRe, float* workIm) const noexcept;

    /** One forward radix-4 stage on split arrays. */
    void splitCombine4 (int N, int stride, const float* srcRe, const float* srcIm, float* dstRe,
                        float* dstIm) const noexcept;

    /** The twiddle T[j] (j below 3n/4). */
    Complex getTwiddle (int index) const noexcept { return twiddles[static_cast<size_t> (index)]; }

private:
    float* splitWorkRe() noexcept { return reinterpret_cast<float*> (work.data()); }
    float* splitWorkIm() noexcept { return reinterpret_cast<float*> (work.data()) + size; }

    int size = 0;
    std::vector<Complex> twiddles;
    std::vector<Complex> work; // n complex values; the split form reads it as two float arrays of n

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerOfTwoFft)
};
} // namespace brcdsp
