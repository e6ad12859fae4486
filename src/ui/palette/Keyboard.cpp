/*
 * Sets the palette keyboard and the scrolling chromatic keyboard side by side and passes the keys'
 * highlight requests on to the legend while one is linked.
 */
#include "ui/palette/Keyboard.h"

#include "ui/palette/KeyboardLegend.h"

namespace brc
{
Keyboard::Keyboard (Engine& e) : engine (e)
{
    addAndMakeVisible (paletteKeyboard);
    addAndMakeVisible (viewport);
}

Keyboard::~Keyboard()
{
    // The legend holds a pointer back to this component, so it is cleared before the keyboard
    // goes.
    if (legend != nullptr)
        legend->linkKeyboard (nullptr);
}

void Keyboard::setLegendKeyHighlight (int note, bool highlighted, bool force)
{
    if (legend == nullptr)
        return;

    auto* legendKey = legend->findKey (note);

    if (legendKey == nullptr)
        return;

    if (! force)
        if (auto* paletteKey = paletteKeyboard.findKeyForPitch (note); paletteKey != nullptr && isUnderMouse && isUnderMouse (*paletteKey))
            return;

    if (legendKey->isHighlighted() != highlighted)
    {
        legendKey->setHighlighted (highlighted);
        legendKey->repaint();
    }
}

void Keyboard::resized()
{
    // At a width of 1144 m is 0 and the chromatic keyboard is 1960 px wide; at 1424 m is 10 and it
    // is 2440 px.
    const float m = (static_cast<float> (getWidth() - 24) - 1120.0f) / 28.0f;

    juce::FlexBox box;
    box.items.add (juce::FlexItem (paletteKeyboard).withFlex (1.0f).withMargin (juce::FlexItem::Margin (0.0f, m, 0.0f, 0.0f)));
    box.items.add (juce::FlexItem (viewport).withFlex (3.0f));
    box.performLayout (getLocalBounds().withTrimmedLeft (12).withWidth (juce::jmax (0, getWidth() - 24)));

    chromaticKeyboard.setBounds (viewport.getLocalBounds().withWidth (juce::jmax (0, static_cast<int> (48.0f * m + 1960.0f))));
    viewport.restoreFromSettings();
}
} // namespace brc
