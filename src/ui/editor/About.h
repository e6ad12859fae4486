#pragma once

#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/Drawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    The "About" tab of the settings page: a picture on the left, the product's name, tagline,
    credits, version, build date and rights on the right, and a "Get Support" button (it opens
    the installed guide, and is left out with the line above it when there is none) with the
    maker's mark along the bottom.

    Message thread only.
*/
class About : public juce::Component
{
public:
    explicit About (Engine& engine);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The one-line rows of the text column, top-down (the credits paragraph wraps and is not
        among them), and the font of each. */
    juce::StringArray getTextRows() const;
    static juce::Font getRowFont (int row);
    static juce::String rightsNotice();

    juce::Rectangle<int> imageArea, textArea, logoArea;
    Engine& engine;
    const juce::String buildDate;
    juce::Image picture;
    std::unique_ptr<Drawable> logoMark;
    RoundedButton supportButton;
};
} // namespace brc
