/*
 * Recolours icons by swapping one exact colour for another, and paints three-slice strips.
 * setColour looks for the colour remembered from its previous call, so recoloured and
 * currentColour must stay in step with what the drawing holds.
 */
#include "ui/toolkit/looks/Drawable.h"

namespace brc
{
std::unique_ptr<Drawable> Drawable::create (std::unique_ptr<juce::Drawable> drawing)
{
    return std::make_unique<Drawable> (std::move (drawing));
}

Drawable::Drawable (std::unique_ptr<juce::Drawable> drawing)
    : drawable (std::move (drawing))
{
}

Drawable::~Drawable() = default;

void Drawable::setColour (juce::Colour colour)
{
    if (drawable != nullptr)
        drawable->replaceColour (recoloured ? currentColour : originalColour, colour);

    recoloured = true;
    currentColour = colour;
}

std::unique_ptr<Drawable> Drawable::createCopy() const
{
    auto copy = create (drawable != nullptr ? drawable->createCopy() : nullptr);
    // The copied drawing already holds the last colour set; without these fields the copy's next
    // setColour would look for black.
    copy->originalColour = originalColour;
    copy->recoloured = recoloured;
    copy->currentColour = currentColour;
    return copy;
}

void drawThreeSliceImage (juce::Graphics& g, juce::Rectangle<int> area, const juce::Image& image)
{
    if (! image.isValid())
        return;

    const int H = image.getHeight();
    const int W = image.getWidth();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // A 100 by 20 area gives caps of 20 and a middle of 60; at 30 by 20 the right cap gets 10 and
    // the middle 0.
    const int left = juce::jmin (w, h);
    g.drawImage (image, x, y, left, h, 0, 0, H, H);

    const int right = juce::jmin (h, w - left);
    g.drawImage (image, x + left, y, w - left - right, h, H, 0, W - 2 * H, H);
    g.drawImage (image, x + w - right, y, right, h, W - H, 0, H, H);
}
} // namespace brc
