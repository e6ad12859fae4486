/*
 * Turns a corner frequency into filter coefficients and leaves the channel states alone, so a new
 * corner takes effect without clearing them.
 */
#include "dsp/effects/FirstOrderFilter.h"

#include <cmath>

namespace brcdsp
{
namespace
{
double warpFactor (double cornerHz, double sampleRate) noexcept
{
    // The corner must lie above 0 and below half the rate; at a quarter of it tan is 1, giving k =
    // 1, a1 = 0, b0 = 0.5.
    return 1.0 / std::tan (juce::MathConstants<double>::pi * cornerHz / sampleRate);
}
} // namespace

void FirstOrderFilter::setHighPass (double cornerHz, double sampleRate) noexcept
{
    const double k = warpFactor (cornerHz, sampleRate);
    a1 = static_cast<float> ((1.0 - k) / (1.0 + k));
    b0 = static_cast<float> (k / (1.0 + k));
    b1 = -b0;
}

void FirstOrderFilter::setLowPass (double cornerHz, double sampleRate) noexcept
{
    const double k = warpFactor (cornerHz, sampleRate);
    a1 = static_cast<float> ((1.0 - k) / (1.0 + k));
    b0 = static_cast<float> (1.0 / (1.0 + k));
    b1 = b0;
}
} // namespace brcdsp
