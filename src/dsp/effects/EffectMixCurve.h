#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace brc
{
/** The effects' wet/dry mix curve C at x: 13 points over 0 .. 1, linear between them; 1 at and
    above 1, 0 below 0 or for a value that is not a number. An effect at mix m scales its wet
    signal by C (m) and its dry signal by C (1 - m). Any thread; no allocation. */
inline float effectMixCurve (float x) noexcept
{
    static constexpr std::array<float, 13> points { 0.0f, 0.05f, 0.1f, 0.2f, 0.5f, 0.8f, 0.999f,
                                                    1.0f, 1.0f,  1.0f, 1.0f, 1.0f, 1.0f };

    if (std::isnan (x) || x < 0.0f)
        return 0.0f;

    if (x >= 1.0f)
        return 1.0f;

    const float scaled = x * 12.0f;
    const auto index = juce::jmin (11, static_cast<int> (scaled));
    const float frac = scaled - static_cast<float> (index);
    return points[static_cast<size_t> (index)] * (1.0f - frac) + points[static_cast<size_t> (index + 1)] * frac;
}
} // namespace brc
