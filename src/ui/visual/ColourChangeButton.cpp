/*
 * Keeps the button's fill and a colour text in step: a click opens a selector on the current fill,
 * a pick writes the text, and the value's listener callback repaints from it.
 */
#include "ui/visual/ColourChangeButton.h"

namespace brc
{
ColourChangeButton::ColourChangeButton (const juce::String& label)
    : juce::TextButton (label)
{
    colourValue.addListener (this);
    // Listeners hear only later changes, so the starting value is applied by hand.
    valueChanged (colourValue);
}

ColourChangeButton::~ColourChangeButton()
{
    colourValue.removeListener (this);
}

std::unique_ptr<juce::ColourSelector> ColourChangeButton::makeSelector()
{
    auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop
                                                                | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace,
                                                            4, 7);
    selector->setName ("background");
    selector->setCurrentColour (getColour(), juce::sendNotification);
    // Added after the starting colour is set: with no listener yet, that change posts no message,
    // so merely opening the selector leaves the value alone.
    selector->addChangeListener (this);
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector->setSize (300, 400);
    return selector;
}

void ColourChangeButton::clicked()
{
    // With a null parent the box sits on the desktop, hence screen bounds.
    juce::CallOutBox::launchAsynchronously (makeSelector(), getScreenBounds(), nullptr);
}

void ColourChangeButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (source))
        colourValue = selector->getCurrentColour().toString();
}

void ColourChangeButton::valueChanged (juce::Value&)
{
    const auto colourText = colourValue.toString();
    // The text is hex with alpha first: "80ff0000" gives half-transparent red.
    setColour (juce::TextButton::buttonColourId, colourText.isEmpty() ? juce::Colours::transparentBlack : juce::Colour::fromString (colourText));
}
} // namespace brc
