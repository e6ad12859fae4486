/*
 * Paints a pack's picture in memory from the colours and title of its PackLook: background
 * gradient, glow, seven arcs, then a row of bars, each layer over the one before. Measures are
 * fractions of the picture's sides, so one routine serves every entry of the size table. The
 * shapes come from one random sequence seeded by the title, which makes the order of the draws
 * part of the result.
 */
#include "library/factory/FactoryArt.h"

#include <cmath>

namespace brc::factory
{
const std::vector<std::pair<juce::String, juce::Point<int>>>& packPictureSizes()
{
    static const std::vector<std::pair<juce::String, juce::Point<int>>> sizes {
        { "pack_square", { 256, 256 } },
        { "pack_rectangle", { 576, 256 } },
        { "pack_square_small", { 64, 64 } },
    };
    return sizes;
}

juce::Image drawPackPicture (const PackLook& look, juce::Point<int> size)
{
    juce::Image image (juce::Image::ARGB, size.x, size.y, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat();
    const float unit = juce::jmin (area.getWidth(), area.getHeight());
    // Each nextFloat() below takes the next number of this sequence, so adding, removing or moving
    // one changes every shape drawn after it.
    juce::Random random (look.title.hashCode64());

    g.setGradientFill (juce::ColourGradient (look.background.brighter (0.35f), area.getTopLeft(), look.background.darker (0.6f),
                                             area.getBottomRight(), false));
    g.fillAll();

    // A glow behind the rings, away from the centre.
    const juce::Point<float> centre (area.getX() + area.getWidth() * (0.3f + 0.4f * random.nextFloat()),
                                     area.getY() + area.getHeight() * (0.35f + 0.3f * random.nextFloat()));
    g.setGradientFill (juce::ColourGradient (look.accent.withAlpha (0.55f), centre, look.accent.withAlpha (0.0f),
                                             centre.translated (unit * 0.7f, 0.0f), true));
    g.fillAll();

    for (int ring = 0; ring < 7; ++ring)
    {
        // Ring 0 has a radius of 0.12 to 0.14 of the shorter side, ring 6 one of 0.57 to 0.59, so
        // the outer circles reach past the edge and are clipped.
        const float radius = unit * (0.12f + 0.075f * (float) ring + 0.02f * random.nextFloat());
        const float thickness = unit * (0.006f + 0.012f * random.nextFloat());
        const auto colour = look.foreground.interpolatedWith (look.accent, (float) ring / 7.0f).withAlpha (0.85f - 0.1f * (float) ring);
        juce::Path arc;
        const float start = random.nextFloat() * juce::MathConstants<float>::twoPi;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start,
                           start + juce::MathConstants<float>::pi * (0.8f + 1.1f * random.nextFloat()), true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // A band of bars along the bottom, like a level meter of a chord.
    const int bars = juce::jmax (8, size.x / 12);
    const float barWidth = area.getWidth() / (float) bars;

    for (int i = 0; i < bars; ++i)
    {
        // The power favours low bars: a draw of 0.25 becomes 0.125. Heights stay between 6% and
        // 28% of the picture.
        const float height = area.getHeight() * (0.06f + 0.22f * std::pow (random.nextFloat(), 1.5f));
        g.setColour (look.foreground.withAlpha (0.18f + 0.25f * random.nextFloat()));
        g.fillRoundedRectangle (area.getX() + barWidth * (float) i + barWidth * 0.2f, area.getBottom() - height, barWidth * 0.6f,
                                height, barWidth * 0.25f);
    }

    return image;
}
} // namespace brc::factory
