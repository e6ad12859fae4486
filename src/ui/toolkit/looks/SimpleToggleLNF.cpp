/*
 * Draws a toggle as an outlined box with an optional tick, followed by the button's text unless
 * tickOnly is set. drawToggleButton chooses the box's place and size, drawTickBox paints it, and
 * drawToggleText starts the text from the button's height, so the two agree only while the box is
 * a square as high as the button.
 */
#include "ui/toolkit/looks/SimpleToggleLNF.h"

#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
SimpleToggleLNF::SimpleToggleLNF()
    : font (getFont (25)),
      tickPath (Icons::createOutline (Icons::Svg::tick))
{
}

SimpleToggleLNF::~SimpleToggleLNF() = default;

void SimpleToggleLNF::drawToggleText (juce::Graphics& g, juce::ToggleButton& button, const juce::Font& textFont)
{
    const auto h = button.getHeight();
    g.setColour (button.findColour (juce::ToggleButton::textColourId, false));
    g.setFont (textFont);

    // Comes after setColour, which would otherwise replace the reduced opacity.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const auto bounds = button.getLocalBounds();
    // The box is h wide, so on a button 24 pixels high the text starts at 30.
    const auto left = h + bounds.getX() + 6;
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> (left, bounds.getY(), juce::jmax (0, bounds.getRight() - left), bounds.getHeight()),
                juce::Justification::centredLeft, true);
}

void SimpleToggleLNF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const bool on = button.getToggleState();

    if (tickOnly)
    {
        // Three pixels stay free above and below: a button 100 wide and 30 high gets a 24-pixel
        // box at x 38, y 3.
        const auto s = (float) button.getHeight() - 6.0f;
        const auto bounds = button.getLocalBounds();
        drawTickBox (g, button, (float) (bounds.getWidth() / 2) + (float) bounds.getX() - s * 0.5f, 3.0f, s, s, on,
                     button.isEnabled(), highlighted, down);
        return;
    }

    const auto h = (float) button.getHeight();
    drawTickBox (g, button, 0.0f, 0.0f, h, h, on, button.isEnabled(), highlighted, down);
    drawToggleText (g, button, font);
}

// Left empty so that the button keeps the width its owner gave it.
void SimpleToggleLNF::changeToggleButtonWidthToFitText (juce::ToggleButton&) {}

void SimpleToggleLNF::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                   bool ticked, bool, bool, bool)
{
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId, false));
    g.drawRoundedRectangle (x + 3.0f, y + 3.0f, juce::jmax (0.0f, w - 6.0f), juce::jmax (0.0f, h - 6.0f), 2.0f, 1.0f);

    if (! ticked)
        return;

    // The tick sits 8 pixels inside the box: a 24-pixel box has an 18-pixel outline and an 8-pixel
    // tick. At 16 pixels or less the area is empty and no tick is drawn, even when on.
    const juce::Rectangle<float> area (x + 8.0f, y + 8.0f, juce::jmax (0.0f, w - 16.0f), juce::jmax (0.0f, h - 16.0f));

    if (area.isEmpty() || tickPath.isEmpty())
        return;

    g.setColour (component.findColour (juce::ToggleButton::tickColourId, false));
    g.fillPath (tickPath, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                              .getTransformToFit (tickPath.getBounds(), area));
}
} // namespace brc
