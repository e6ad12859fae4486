/*
 * Draws captions over the controls of the settings pages and sizes their switches. Both captioned
 * classes reserve a fixed strip at the bottom for the control and leave the remainder to the
 * caption.
 */
#include "ui/editor/SettingsControls.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
CaptionedComboBox::CaptionedComboBox (Engine& e, const juce::String& c) : ComboBox (e), caption (c)
{
}

void CaptionedComboBox::paint (juce::Graphics& g)
{
    g.setColour (Palette::textDim);
    g.setFont (getFont (33));
    g.drawText (caption, getLocalBounds().withHeight (juce::jmax (0, getHeight() - 40)), juce::Justification::centredLeft, true);
}

void CaptionedComboBox::resized()
{
    // Below 40 pixels of height the box takes everything and the caption area in paint shrinks to
    // zero.
    comboBox.setBounds (getLocalBounds().removeFromBottom (juce::jmin (40, getHeight())));
}

CaptionedRow::CaptionedRow (const juce::String& c, juce::Component& inner) : caption (c), content (inner)
{
    // The content is only referenced, so its owner must keep it alive as long as the row.
    addAndMakeVisible (content);
}

void CaptionedRow::paint (juce::Graphics& g)
{
    g.setColour (Palette::textDim);
    g.setFont (getFont (33));
    g.drawText (caption, getLocalBounds().withHeight (juce::jmax (0, getHeight() - 34)), juce::Justification::centredLeft, true);
}

void CaptionedRow::resized()
{
    content.setBounds (getLocalBounds().removeFromBottom (juce::jmin (34, getHeight())));
}

void setUpSettingsSwitch (ToggleButtonSwitch& s, std::string_view helpText)
{
    // The label comes from the component's name, which must be set before this call.
    s.setLabelText (s.getName());
    s.trackOnColour = Palette::accent;
    s.helpText = helpText;
}
int switchRowWidth (const ToggleButtonSwitch& s, int designWidth)
{
    const auto& text = s.captionText.isNotEmpty() ? s.captionText : s.getButtonText();
    // A caption measuring 150.3 in a 140 wide row gives 151 + 8 = 159; one measuring 100 keeps
    // 140.
    return juce::jmax (designWidth, (int) std::ceil (s.font.getStringWidthFloat (text)) + 8);
}
} // namespace brc
