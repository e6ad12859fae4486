#pragma once

#include "ui/toolkit/looks/LookAndFeel.h"

namespace brc
{
/**
    The toolkit's check boxes: a small rounded square outline, a check mark inside when on, and
    optionally the button's text after it. tickOnly draws the box alone, centred. Message thread.
*/
class SimpleToggleLNF : public LookAndFeel
{
public:
    SimpleToggleLNF();
    ~SimpleToggleLNF() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The text part of a toggle drawn as box then text: the text starts 6 pixels after the box. */
    static void drawToggleText (juce::Graphics&, juce::ToggleButton&, const juce::Font&);

    bool tickOnly = false;
    juce::Font font;
    juce::Path tickPath;
};
} // namespace brc
