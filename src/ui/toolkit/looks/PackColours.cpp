#include "ui/toolkit/looks/PackColours.h"

#include "core/Colours.h"
#include "core/Engine.h"

#include <cmath>

namespace brc::PackColours
{
namespace
{
float linear (juce::uint8 channel)
{
    const float c = (float) channel / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}

/** The colour between from (t = 0) and to (t = 1) at the largest t whose colour passes, found by
    bisection from a passing from; from itself when nothing further along passes. */
template <typename Passes>
juce::Colour furthestPassing (juce::Colour from, juce::Colour to, Passes&& passes)
{
    if (passes (to))
        return to;

    float lo = 0.0f, hi = 1.0f;

    for (int i = 0; i < 20; ++i)
    {
        const float mid = 0.5f * (lo + hi);

        if (passes (from.interpolatedWith (to, mid)))
            lo = mid;
        else
            hi = mid;
    }

    return from.interpolatedWith (to, lo);
}
} // namespace

float luminance (juce::Colour colour)
{
    return 0.2126f * linear (colour.getRed()) + 0.7152f * linear (colour.getGreen()) + 0.0722f * linear (colour.getBlue());
}

float contrast (juce::Colour a, juce::Colour b)
{
    const float la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

float maximumBackdropLuminance()
{
    static const float maximum = (luminance (Palette::accent) + 0.05f) / 4.5f - 0.05f;
    return maximum;
}

juce::Colour backdrop (juce::Colour secondary)
{
    if (secondary.getAlpha() == 0)
        return Palette::background;

    const auto shown = secondary.isOpaque() ? secondary : Palette::background.overlaidWith (secondary);
    const float ceiling = maximumBackdropLuminance();
    return furthestPassing (Palette::background, shown, [ceiling] (juce::Colour c) { return luminance (c) <= ceiling; });
}

juce::Colour main (juce::Colour mainColour, juce::Colour backdropColour)
{
    const auto opaque = backdropColour.overlaidWith (mainColour);
    const auto keeps = [backdropColour] (juce::Colour c) { return contrast (c, backdropColour) >= 3.0f && contrast (c, Palette::panel) >= 3.0f; };

    if (keeps (opaque))
        return mainColour;

    // The least lift that keeps it: bisect from white (which always keeps it on these dark
    // windows) back towards the colour.
    return furthestPassing (juce::Colours::white, opaque, keeps);
}

juce::Colour backdrop (const Engine& engine)
{
    return backdrop (engine.getCurrentPackSecondaryColour());
}

juce::Colour main (const Engine& engine)
{
    const auto c = engine.getCurrentPackColour();
    return main (c.getAlpha() == 0 ? Palette::accent : c, backdrop (engine));
}

juce::Colour secondary (const Engine& engine)
{
    const auto c = engine.getCurrentPackSecondaryColour();
    return backdrop (c.getAlpha() == 0 ? Palette::accent.withMultipliedBrightness (0.6f) : c);
}
} // namespace brc::PackColours
