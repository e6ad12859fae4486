#pragma once

#include <complex>
#include <cstdint>

namespace brcdsp
{
/**
    The real-input FFT pair of the grains effect's spectral mode, N = 2^n points, 4 <= n <= 12.

    Packed spectrum (N floats) of X[k] = sum_m x[m] exp(+2 pi i k m / N), unscaled:
    element k holds Re X[k] for k = 0 .. N/2 and element N/2 + k holds Im X[k] for k = 1 ..
    N/2 - 1. Because of the positive exponent each stored imaginary part is the negative of the
    one a usual (negative exponent) real FFT gives. The inverse takes that layout back to N real
    samples, so inverse (forward (x)) = N x.

    A radix-4 first pass on bit-reversed input, a pass with the factor sqrt(1/2), then radix-2
    passes of conjugate-symmetric butterflies whose rotations come from one stored step per
    pass by repeated complex multiplication. The input array serves as scratch and is
    overwritten. Nothing is allocated, no trigonometric function is called, nothing is checked:
    the caller passes n in range, arrays of N floats and the nine rotation steps.

    Threads: reentrant (no state of its own); any thread. The rotation steps are only read (the
    running rotation is kept in locals), so one table serves any number of transforms at once.
*/
struct RealFft
{
    using Complex = std::complex<float>;

    /** Entries 0 .. 8: (cos (pi / h), sin (pi / h)) with h = 8 * 2^j, in single precision. */
    static constexpr int numRotationSteps = 9;

    /** Fills the 256-entry bit-reversal table (entry i is i with its eight bits reversed). */
    static void makeBitReversal (std::uint8_t* table) noexcept;

    /** Fills the nine rotation steps (pi taken as 3.1415927f). */
    static void makeRotationSteps (Complex* steps) noexcept;

    /** Packed spectrum of input[0 .. N-1] into output; input is overwritten. */
    static void forward (float* input, float* output, const std::uint8_t* bitReversal, const Complex* rotationSteps,
                         int n) noexcept;

    /** N real samples from the packed spectrum in input; input is overwritten. For n <= 3 it
        only copies input to output. */
    static void inverse (float* input, float* output, const std::uint8_t* bitReversal, const Complex* rotationSteps,
                         int n) noexcept;

    /** The same for N = 4096 with the sizes fixed at compile time; identical results. */
    static void forward4096 (float* input, float* output, const std::uint8_t* bitReversal,
                             const Complex* rotationSteps) noexcept;
    static void inverse4096 (float* input, float* output, const std::uint8_t* bitReversal,
                             const Complex* rotationSteps) noexcept;
};
} // namespace brcdsp
