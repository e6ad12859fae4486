/*
 * Builds digital filter coefficients from a sample rate, a corner frequency and, where they apply,
 * a Q and a gain in dB, and evaluates the resulting gain at a given frequency. Each inline
 * function returns its Rational by value; magnitude() evaluates it on the unit circle and db()
 * converts that to decibels. No state is shared, so calls may come in any order.
 */
#pragma once

// Magnitude responses of the filter designs the displays draw, written out from the bilinear
// transform with pre-warped frequencies (the classic audio-EQ formulas), independently of the
// library code under test.

#include <cmath>
#include <complex>
#include <vector>

namespace orvelle::uitest::closedform
{
constexpr double pi = 3.14159265358979323846;

/** A normalised-or-not rational transfer function in z^-1: b[0] + b[1] z^-1 + ..., a likewise. */
struct Rational
{
    std::vector<double> b, a;

    double magnitude (double frequency, double sampleRate) const
    {
        // Only the ratio num / den counts, so a common factor in b and a cancels and a[0] need not
        // be 1.
        const auto w = 2.0 * pi * frequency / sampleRate;
        std::complex<double> num, den;
        for (size_t k = 0; k < b.size(); ++k)
            num += b[k] * std::polar (1.0, -w * (double) k);
        for (size_t k = 0; k < a.size(); ++k)
            den += a[k] * std::polar (1.0, -w * (double) k);
        return std::abs (num / den);
    }

    double db (double frequency, double sampleRate) const { return 20.0 * std::log10 (magnitude (frequency, sampleRate)); }
};

inline Rational peak (double fs, double f0, double q, double gainDb)
{
    // A is the square root of the linear peak gain. At f0 the response is (alpha * A) / (alpha /
    // A) = A * A, so 6 dB gives A = 1.41 and a gain of about 2.
    const auto A = std::pow (10.0, gainDb / 40.0), w0 = 2.0 * pi * f0 / fs, alpha = std::sin (w0) / (2.0 * q);
    return { { 1.0 + alpha * A, -2.0 * std::cos (w0), 1.0 - alpha * A }, { 1.0 + alpha / A, -2.0 * std::cos (w0), 1.0 - alpha / A } };
}

inline Rational lowPass (double fs, double f0, double q)
{
    // The gain is 1 at 0 Hz and equals q at f0, so a q of 0.707 puts f0 at -3 dB.
    const auto w0 = 2.0 * pi * f0 / fs, alpha = std::sin (w0) / (2.0 * q), c = std::cos (w0);
    return { { (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0 }, { 1.0 + alpha, -2.0 * c, 1.0 - alpha } };
}

inline Rational highPass (double fs, double f0, double q)
{
    // The numerator sums to zero at 0 Hz, where db() therefore returns minus infinity.
    const auto w0 = 2.0 * pi * f0 / fs, alpha = std::sin (w0) / (2.0 * q), c = std::cos (w0);
    return { { (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0 }, { 1.0 + alpha, -2.0 * c, 1.0 - alpha } };
}

inline Rational lowShelf (double fs, double f0, double q, double gainDb)
{
    const auto A = std::pow (10.0, gainDb / 40.0), w0 = 2.0 * pi * f0 / fs, c = std::cos (w0);
    // This is 2 * sqrt (A) times the alpha of the peak. The shelf reaches A * A at 0 Hz, A at f0
    // and 1 at fs / 2.
    const auto s = 2.0 * std::sqrt (A) * std::sin (w0) / (2.0 * q);
    return { { A * ((A + 1) - (A - 1) * c + s), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - s) },
             { (A + 1) + (A - 1) * c + s, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - s } };
}

inline Rational highShelf (double fs, double f0, double q, double gainDb)
{
    const auto A = std::pow (10.0, gainDb / 40.0), w0 = 2.0 * pi * f0 / fs, c = std::cos (w0);
    const auto s = 2.0 * std::sqrt (A) * std::sin (w0) / (2.0 * q);
    return { { A * ((A + 1) + (A - 1) * c + s), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s) },
             { (A + 1) - (A - 1) * c + s, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - s } };
}

/** First-order sections by the bilinear transform with pre-warping. */
inline Rational firstOrderLowPass (double fs, double f0)
{
    // f0 must stay below fs / 2, where the tangent has its pole. For f0 = fs / 4, k is 1 and the
    // gain at f0 is 0.707.
    const auto k = std::tan (pi * f0 / fs);
    return { { k, k }, { k + 1.0, k - 1.0 } };
}

inline Rational firstOrderHighPass (double fs, double f0)
{
    const auto k = std::tan (pi * f0 / fs);
    return { { 1.0, -1.0 }, { k + 1.0, k - 1.0 } };
}
} // namespace orvelle::uitest::closedform
