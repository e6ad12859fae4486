/*
 * Draws a grid of strokes whose random pattern and placement are kept apart: rebuildGrid rolls new
 * grains and then calls layoutGrid, which only places them, so a parameter change keeps the
 * pattern. On each tick the level is shaped first, then the parameters are read, and step moves
 * the wave with that level. paint changes no state; it gets each stroke's length and brightness
 * from strokeOf.
 */
#include "ui/visual/GrainsAnimation.h"

#include "core/Colours.h"

#include <cmath>

namespace brc
{
GrainsAnimation::GrainsAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    FXAnimation (e, module, c), densityParam (findParam ("Density")), positionParam (findParam ("Position")),
    sizeParam (findParam ("Size")), drywetA (findParam ("DrywetA")), drywetB (findParam ("DrywetB"))
{
    rebuildGrid();
    followParameters();
}

void GrainsAnimation::resized()
{
    area = { 0.0f, 12.0f, (float) juce::jmax (getWidth(), 0), (float) juce::jmax (getHeight() - 24, 0) };
    rebuildGrid();
}

void GrainsAnimation::reseed (juce::int64 seed)
{
    FXAnimation::reseed (seed);
    rebuildGrid();
}

void GrainsAnimation::rebuildGrid()
{
    // A cell takes at least 12 px plus a 6 px gap, and the last one needs no gap, hence the added
    // 6: a width of 200 gives floor(206 / 18) = 11 columns.
    columns = (int) std::floor ((area.getWidth() + 6.0f) / 18.0f);
    rows = (int) std::floor ((area.getHeight() + 6.0f) / 18.0f);
    // At least one row and column, even for an empty area, because layoutGrid divides by both.
    columns = columns < 2 ? 1 : columns;
    rows = rows < 2 ? 1 : rows;

    grains.assign ((size_t) (columns * rows), {});
    for (auto& grain : grains)
    {
        grain.radius = random.nextFloat();
        grain.angle = random.nextFloat() * juce::MathConstants<float>::twoPi;
    }
    layoutGrid();
}

void GrainsAnimation::layoutGrid()
{
    // The tighter direction sets the square cell. For an area of 200 x 76 with 11 columns and 4
    // rows: min(82 / 4, 206 / 11) - 6 = about 12.7 px; the offsets then centre the grid in what is
    // left over.
    cell = juce::jmax (12.0f, juce::jmin ((area.getHeight() + 6.0f) / (float) rows, (area.getWidth() + 6.0f) / (float) columns) - 6.0f);
    pitch = cell + 6.0f;
    offsetX = (area.getWidth() - ((float) (columns - 1) * 6.0f + (float) columns * cell)) * 0.5f + area.getX();
    offsetY = (area.getHeight() - ((float) (rows - 1) * 6.0f + (float) rows * cell)) * 0.5f + area.getY();

    const auto diagonalSteps = (float) (columns + rows - 2);
    for (size_t i = 0; i < grains.size(); ++i)
    {
        auto& grain = grains[i];
        const int column = (int) i % columns, row = (int) i / columns;
        grain.x = (float) column * pitch + offsetX + cell / 2.0f;
        grain.y = (float) row * pitch + offsetY + cell / 2.0f;
        // A single cell has no diagonal: it sits where the wave never comes.
        grain.diagonal = diagonalSteps > 0.0f ? (float) (row + column) / diagonalSteps : -1.0f;
        // A radius of 0 gets a huge finite weight, since an infinite one times a density of 0
        // would be NaN in strokeOf.
        grain.weight = grain.radius > 0.0f ? 1.0f / (grain.radius * grain.radius) : 1.0e30f;
    }
}

void GrainsAnimation::followParameters()
{
    const auto d = juce::jlimit (0.0f, 1.0f, normalised (densityParam));
    const auto s = juce::jlimit (0.0f, 1.0f, normalised (sizeParam));
    // Half a turn covers the whole range, as a stroke turned by pi looks the same.
    const auto a = normalised (positionParam) * juce::MathConstants<float>::pi;
    if (d == density && s == size && a == angleOffset)
        return;

    density = d;
    size = s;
    angleOffset = a;
    if (! getLocalBounds().isEmpty())
        layoutGrid();
}

void GrainsAnimation::step (float dt)
{
    if (level > 0.01f)
        activity = 1.0f;
    else if (activity <= 0.0f)
        return;

    // The level is the speed in grid diagonals per second: at 0.5 one crossing takes two seconds.
    // Reaching either end clamps the phase and turns the wave round.
    phase += (forward ? 1.0f : -1.0f) * level * dt;
    if (phase >= 1.0f)
    {
        phase = 1.0f;
        forward = false;
    }
    else if (phase <= 0.0f)
    {
        phase = 0.0f;
        forward = true;
    }

    if (level <= 0.01f)
    {
        // The fade runs down linearly, and at zero the wave is put back to the first corner, so
        // the next sound starts it from there.
        activity = juce::jmax (activity - dt / activityFadeSeconds, 0.0f);
        if (activity == 0.0f)
        {
            phase = 0.0f;
            forward = true;
        }
    }
}

void GrainsAnimation::advanceAnimation()
{
    FXAnimation::advanceAnimation();
    shapeMasterLevel (drywetA, drywetB);
    followParameters();
    step (1.0f / (float) tickRate);
    repaintIfChanged ({ level, density, size, angleOffset, phase, activity });
}

std::pair<float, float> GrainsAnimation::strokeOf (const Grain& grain) const
{
    // A grain reaches full length when its radius is at most the density: at density 0.5 a radius
    // of 0.5 gives e = 1, a radius of 1 gives 0.25.
    const auto e = juce::jlimit (0.0f, 1.0f, density * density * grain.weight);
    float w = 0.0f;
    if (activity > 0.0f && grain.diagonal >= 0.0f)
    {
        const auto d = std::abs (grain.diagonal - phase);
        w = d <= 0.2f ? 1.0f - 5.0f * d : 0.0f;
    }
    w *= activity;
    const auto g = 0.8f * e + 0.2f;
    // The wave stretches a stroke from its resting length g towards 1: with e = 0.25, g is 0.4,
    // and w = 0.5 gives h = 0.7.
    return { (1.0f - g) * w + g, w };
}

juce::Colour GrainsAnimation::strokeColour (float wave) const
{
    return toward (toward (colour, colour.brighter (0.4f), wave), Palette::control, alpha);
}

void GrainsAnimation::paint (juce::Graphics& g)
{
    // At size 1 a full stroke spans the cell, at size 0 a fifth of it; the exponent lifts the
    // middle, so size 0.5 gives about 0.69.
    const auto baseHalf = (0.8f * std::pow (size, 0.7f) + 0.2f) * cell * 0.5f;
    for (const auto& grain : grains)
    {
        const auto [h, w] = strokeOf (grain);
        if (h <= 0.0f)
            continue;
        const auto a = angleOffset + grain.angle;
        const auto L = h * baseHalf;
        g.setColour (strokeColour (w));
        g.drawLine (grain.x - std::cos (a) * L, grain.y - std::sin (a) * L, grain.x + std::cos (a) * L, grain.y + std::sin (a) * L, 4.0f);
    }
}
} // namespace brc
