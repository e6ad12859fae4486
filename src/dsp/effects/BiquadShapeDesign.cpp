/*
 * Both designs take their poles from designDenominator and scale their numerators with the factors
 * it returns, so sections made with equal arguments share one denominator.
 */
#include "dsp/effects/BiquadShapeDesign.h"

#include <cmath>

namespace brcdsp
{
namespace
{
struct Denominator
{
    float kSq, norm;
};

Denominator designDenominator (float* a, float fc, float Q, float fs, float fm) noexcept
{
    constexpr float twoPi = 6.283185307179586f;
    const float wc = twoPi * fc;
    const float w = fm > 0.0f ? twoPi * fm : wc;
    // The tangent makes the digital response meet the analogue one at w. With fm <= 0 and fc at a
    // quarter of fs, the tangent is 1, so kSq is 1 and a[1] is 0, up to rounding.
    const float k = w / std::tan (w / (2.0f * fs));
    const float kSq = k * k / (wc * wc);
    const float kTerm = k / (wc * Q);
    const float norm = 1.0f / (1.0f + kTerm + kSq);

    a[0] = 1.0f;
    a[1] = 2.0f * (1.0f - kSq) * norm;
    a[2] = (1.0f - kTerm + kSq) * norm;
    return { kSq, norm };
}
} // namespace

void designBiquadShapeA (float* b, float* a, float fc, float Q, float fs, float fm) noexcept
{
    const auto d = designDenominator (a, fc, Q, fs, fm);
    b[0] = d.kSq * d.norm;
    b[1] = -2.0f * d.kSq * d.norm;
    b[2] = d.kSq * d.norm;
}

void designBiquadShapeB (float* b, float* a, float fc, float Q, float fs, float fm) noexcept
{
    const auto d = designDenominator (a, fc, Q, fs, fm);
    b[0] = d.norm;
    b[1] = 2.0f * d.norm;
    b[2] = d.norm;
}
} // namespace brcdsp
