/*
 * Draws the grid from lineX and lineY, which turn note and velocity boundaries into pixels, and
 * holds the width at 75 white keys.
 */
#include "ui/toolkit/controls/GridBox.h"

#include "core/Colours.h"

namespace brc
{
GridBox::GridBox()
{
    setInterceptsMouseClicks (false, true);
}

int GridBox::lineX (int i, int width) noexcept
{
    const auto step = ((float) width / 75.0f) * 7.0f / 12.0f;
    return (int) ((float) i * step);
}

int GridBox::lineY (int velocity, int height) noexcept
{
    return (int) ((float) velocity * ((float) height * 0.0078125f));
}

void GridBox::paint (juce::Graphics& g)
{
    g.fillAll (Palette::panel);
    g.setColour (Palette::text.withAlpha (0.1f));

    const auto w = getWidth(), h = getHeight();

    for (int i = 0; i <= 128; ++i)
    {
        const auto x = (float) lineX (i, w);
        g.drawLine (x, 0.0f, x, (float) h);
    }

    for (int v = 0; v <= 128; v += 16)
    {
        const auto y = (float) lineY (v, h);
        g.drawLine (0.0f, y, (float) w, y);
    }
}

void GridBox::resized()
{
    const auto width = whiteKeyWidth * 75;

    // setSize calls resized again; the check ends that recursion.
    if (getWidth() != width)
        setSize (width, getHeight());
}
} // namespace brc
