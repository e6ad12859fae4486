/*
 * Builds small vector icons as JUCE path drawables. Each public function lays out a path in its
 * own fixed coordinate box and hands it to stroked for an outline or filled for solid shapes.
 * Effect icons come from a table of wave settings instead of hand-placed points. Nothing is cached
 * or shared between calls.
 */
#include "ui/fx/FXIcons.h"

namespace brc::FXIcons
{
namespace
{
    std::unique_ptr<juce::Drawable> stroked (const juce::Path& path, float thickness)
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (path);
        // A transparent fill leaves only the line visible; otherwise closed shapes such as the
        // circles would be filled in.
        drawable->setFill (juce::Colours::transparentBlack);
        drawable->setStrokeFill (juce::Colours::black);
        drawable->setStrokeType (juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                                       juce::PathStrokeType::rounded));
        return drawable;
    }

    std::unique_ptr<juce::Drawable> filled (const juce::Path& path)
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (path);
        drawable->setFill (juce::Colours::black);
        return drawable;
    }

    /** A wave across a 24-unit box with the number of periods and the sharpness (0 sine, 1 square). */
    juce::Path wave (float periods, float sharpness, float amplitude)
    {
        juce::Path p;
        for (int i = 0; i <= 48; ++i)
        {
            // 49 points run from x = 2 to x = 22, which leaves a margin of 2 units on both sides
            // for the stroke.
            const float x = 2.0f + 20.0f * (float) i / 48.0f;
            auto s = std::sin (juce::MathConstants<float>::twoPi * periods * (float) i / 48.0f);
            // Gain followed by clipping flattens the crests. Sharpness 1 multiplies the sine by 7,
            // so whatever exceeds 1/7 of its height is cut to a flat top; sharpness 0 keeps the
            // gain at 1 and the sine unchanged.
            s = juce::jlimit (-1.0f, 1.0f, s * (1.0f + 6.0f * sharpness));
            // Screen y grows downwards, so the subtraction puts positive values above the centre
            // line at 12. An amplitude of 8 spans 4 to 20.
            const float y = 12.0f - amplitude * s;
            if (i == 0)
                p.startNewSubPath (x, y);
            else
                p.lineTo (x, y);
        }
        return p;
    }
} // namespace

std::unique_ptr<juce::Drawable> createPlusCircle()
{
    juce::Path p;
    // The circle spans 1 to 33, so its 2 unit stroke fills a 34 unit box exactly, the size FXMenu
    // reserves for it.
    p.addEllipse (1.0f, 1.0f, 32.0f, 32.0f);
    p.startNewSubPath (17.0f, 9.0f);
    p.lineTo (17.0f, 25.0f);
    p.startNewSubPath (9.0f, 17.0f);
    p.lineTo (25.0f, 17.0f);
    return stroked (p, 2.0f);
}

std::unique_ptr<juce::Drawable> createPower()
{
    juce::Path p;
    // JUCE measures arc angles clockwise from the top, so stopping 0.7 radians short on both sides
    // leaves the opening there that the vertical bar passes through.
    p.addCentredArc (12.0f, 13.0f, 7.0f, 7.0f, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
    p.startNewSubPath (12.0f, 4.0f);
    p.lineTo (12.0f, 12.0f);
    return stroked (p, 2.0f);
}

std::unique_ptr<juce::Drawable> createGrip()
{
    juce::Path p;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            p.addEllipse (7.0f + 7.0f * (float) column, 4.0f + 7.0f * (float) row, 3.0f, 3.0f);
    return filled (p);
}

std::unique_ptr<juce::Drawable> createCross()
{
    juce::Path p;
    p.startNewSubPath (6.0f, 6.0f);
    p.lineTo (18.0f, 18.0f);
    p.startNewSubPath (18.0f, 6.0f);
    p.lineTo (6.0f, 18.0f);
    return stroked (p, 2.0f);
}

std::unique_ptr<juce::Drawable> createCaretDown()
{
    juce::Path p;
    p.startNewSubPath (3.0f, 5.0f);
    p.lineTo (6.0f, 8.0f);
    p.lineTo (9.0f, 5.0f);
    return stroked (p, 1.5f);
}

std::unique_ptr<juce::Drawable> createSliders()
{
    juce::Path p;
    p.startNewSubPath (3.0f, 8.0f);
    p.lineTo (21.0f, 8.0f);
    p.startNewSubPath (3.0f, 16.0f);
    p.lineTo (21.0f, 16.0f);
    // The knobs are centred on their rails: 5.5 + 2.5 = 8 for the upper one and 13.5 + 2.5 = 16
    // for the lower.
    p.addEllipse (13.0f, 5.5f, 5.0f, 5.0f);
    p.addEllipse (6.0f, 13.5f, 5.0f, 5.0f);
    return stroked (p, 1.6f);
}

std::unique_ptr<juce::Drawable> createTempoSync()
{
    juce::Path p;
    p.startNewSubPath (11.0f, 27.0f);
    p.lineTo (14.0f, 6.0f);
    p.lineTo (18.0f, 6.0f);
    p.lineTo (21.0f, 27.0f);
    p.closeSubPath();
    p.startNewSubPath (16.0f, 23.0f);
    p.lineTo (22.0f, 10.0f);
    return stroked (p, 2.0f);
}

std::unique_ptr<juce::Drawable> createPingPong()
{
    juce::Path p;
    p.startNewSubPath (6.0f, 12.0f);
    p.lineTo (26.0f, 12.0f);
    p.lineTo (22.0f, 8.0f);
    // The second arrow is the first turned half a circle about (16, 16), so a change to one needs
    // the mirrored change in the other.
    p.startNewSubPath (26.0f, 20.0f);
    p.lineTo (6.0f, 20.0f);
    p.lineTo (10.0f, 24.0f);
    return stroked (p, 2.0f);
}

std::unique_ptr<juce::Drawable> createFreeze()
{
    juce::Path p;
    for (int arm = 0; arm < 3; ++arm)
    {
        // Three lines through the centre, 60 degrees apart, make six arms of 11 units each.
        const auto angle = juce::MathConstants<float>::pi * (float) arm / 3.0f;
        const auto dx = 11.0f * std::sin (angle), dy = 11.0f * std::cos (angle);
        p.startNewSubPath (16.0f - dx, 16.0f - dy);
        p.lineTo (16.0f + dx, 16.0f + dy);
    }
    return stroked (p, 2.0f);
}

std::unique_ptr<juce::Drawable> createEffectIcon (const juce::String& type)
{
    struct Shape
    {
        const char* type;
        float periods, sharpness, amplitude;
    };
    // Half a period gives "Eq" a single hump above the centre line. The types are compared
    // exactly, case included, so a differently spelled type falls through to the circle.
    static constexpr Shape shapes[] = {
        { "Chorus", 2.0f, 0.0f, 6.0f },   { "Crusher", 3.0f, 1.0f, 6.0f },   { "TubeDistortion", 1.5f, 0.6f, 8.0f },
        { "Lazer", 5.0f, 0.0f, 4.0f },    { "Noise", 9.0f, 0.3f, 5.0f },     { "Waveshaper", 1.0f, 0.4f, 8.0f },
        { "TapeDrive", 1.0f, 0.2f, 6.0f }, { "Vintage", 2.5f, 0.1f, 3.0f },   { "Reverb", 4.0f, 0.0f, 2.0f },
        { "Shimmer", 6.0f, 0.0f, 7.0f },  { "Grains", 7.0f, 0.8f, 3.0f },    { "Delay", 3.0f, 0.0f, 5.0f },
        { "Eq", 0.5f, 0.0f, 7.0f },       { "OTTCompressor", 2.0f, 0.9f, 4.0f },
    };

    for (const auto& shape : shapes)
        if (type == shape.type)
            return stroked (wave (shape.periods, shape.sharpness, shape.amplitude), 1.8f);

    juce::Path p;
    p.addEllipse (4.0f, 4.0f, 16.0f, 16.0f);
    return stroked (p, 1.8f);
}
} // namespace brc::FXIcons
