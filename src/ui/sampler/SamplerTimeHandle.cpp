/*
 * Draws a triangular flag with a dot in it, using two geometry helpers that paint() combines. The
 * shapes have fixed pixel sizes and are centred in the component's bounds, so resizing moves them
 * without scaling them. The mouse handlers just switch the pressed state, and the look follows the
 * hover and press positions.
 */
#include "ui/sampler/SamplerTimeHandle.h"

#include "core/Colours.h"

namespace brc
{
SamplerTimeHandle::SamplerTimeHandle (Engine& engineToUse, juce::Colour colour, bool right)
    : ControlHandle (engineToUse), pointsRight (right), engineColour (colour)
{
    ringColour = colour;
    centreColour = Palette::background;
    repaint();
}

juce::Path SamplerTimeHandle::getFlag (bool inner) const
{
    const auto b = getLocalBounds().toFloat();
    const float w = inner ? 14.0f : 19.0f, h = inner ? 16.0f : 22.0f;
    // The outer flag shifts 1 px towards its tip.
    const float shift = inner ? 0.0f : (pointsRight ? 1.0f : -1.0f);
    const float tx = b.getX() + (b.getWidth() - w) / 2.0f + shift;
    const float ty = b.getY() + (b.getHeight() - h) / 2.0f;

    juce::Path p;

    if (pointsRight)
        p.addTriangle (tx, ty, tx, ty + h, tx + w, ty + h / 2.0f);
    else
        p.addTriangle (tx + w, ty, tx + w, ty + h, tx, ty + h / 2.0f);

    return p.createPathWithRoundedCorners (inner ? 1.0f : 2.0f);
}

juce::Point<float> SamplerTimeHandle::getDotCentre() const
{
    const auto b = getLocalBounds().toFloat();
    const float cx = b.getX() + (b.getWidth() - 14.0f) / 2.0f;
    const float cy = b.getY() + (b.getHeight() - 16.0f) / 2.0f;
    // The dot sits 2 px from the middle, towards the flat edge: in a 24 x 24 component its centre
    // is (10, 12) pointing right and (14, 12) pointing left.
    const float x = cx + 2.25f + (pointsRight ? -2.0f : 2.0f);
    return { x + 9.5f / 2.0f, cy + 3.25f + 9.5f / 2.0f };
}

void SamplerTimeHandle::paint (juce::Graphics& g)
{
    const auto c = fade (engineColour);

    g.setColour (centreColour.withAlpha (0.2f));
    g.strokePath (getFlag (false), juce::PathStrokeType (8.0f * hover.position));

    const auto inner = getFlag (true);
    g.setColour (centreColour);
    g.fillPath (inner);
    g.setColour (c);
    g.strokePath (inner, juce::PathStrokeType (4.0f));

    const auto centre = getDotCentre();
    juce::Path ring;
    ring.addEllipse (juce::Rectangle<float> (9.5f, 9.5f).withCentre (centre));
    const float innerDiameter = (1.0f - press.position) * 9.5f;

    if (innerDiameter > 0.0f)
        ring.addEllipse (juce::Rectangle<float> (innerDiameter, innerDiameter).withCentre (centre));

    // Even-odd filling turns the second ellipse into a hole. At press 0 both are 9.5 px wide and
    // nothing is left to fill, at 0.5 the hole is 4.75 px, and at 1 the dot is solid.
    ring.setUsingNonZeroWinding (false);
    g.fillPath (ring);
}

void SamplerTimeHandle::mouseDown (const juce::MouseEvent&)
{
    setPressed (true);
}

void SamplerTimeHandle::mouseUp (const juce::MouseEvent&)
{
    setPressed (false);
}
} // namespace brc
