#pragma once

#include "ui/toolkit/controls/ParamButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/** A combo box of the settings pages with its caption on its own line above the box (text
    style 33 in textDim; the box takes the bottom 40 pixels). Message thread only. */
class CaptionedComboBox : public ComboBox
{
public:
    CaptionedComboBox (Engine& engine, const juce::String& caption);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String caption;
};

/** A caption over a number field (the field takes the bottom 34 pixels). */
class CaptionedRow : public juce::Component
{
public:
    CaptionedRow (const juce::String& caption, juce::Component& content);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String caption;
    juce::Component& content;
};

/** Sets up a settings switch: caption, style 1, accent track, help text. */
void setUpSettingsSwitch (ToggleButtonSwitch& s, std::string_view helpText);

/** The width of a settings switch's row: the design's width, or wider when the caption needs
    more room in the embedded faces (they are wider than the design's), so it is never cut. */
int switchRowWidth (const ToggleButtonSwitch& s, int designWidth);
} // namespace brc
