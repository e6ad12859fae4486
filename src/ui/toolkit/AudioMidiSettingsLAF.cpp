/*
 * Restyles JUCE's stock controls by overriding the look-and-feel calls they paint and measure
 * themselves with. Buttons, tick boxes and labels are drawn here, from the program's palette and
 * text styles. Combo box calls go to comboLook and popup menu calls to the menu look inside it, so
 * measuring and drawing of a list come from the same object. The constructor sets the colour ids
 * that JUCE's own drawing code and the methods here look up later through findColour.
 */
#include "ui/toolkit/AudioMidiSettingsLAF.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
AudioMidiSettingsLAF::AudioMidiSettingsLAF (PropertyStorage* storage)
    : comboLook (storage),
      propertyStorage (storage),
      boldTickPath (Icons::createOutline (Icons::Svg::boldTick))
{
    const auto text = Palette::text;

    // Alpha 0 makes the background fully transparent, so what lies behind shows through; the list
    // boxes below use the same value.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, Palette::textDim);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ListBox::outlineColourId, text.withAlpha (0.3f));
    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, text);
    setColour (juce::TextEditor::highlightColourId, text.withAlpha (0.2f));

    // The window's own background behind the selector.
    setColour (juce::ResizableWindow::backgroundColourId, Palette::panel);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickDisabledColourId, Palette::textDim);
}

AudioMidiSettingsLAF::~AudioMidiSettingsLAF() = default;

//==============================================================================
void AudioMidiSettingsLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The background colour passed in by the button is ignored, so a colour set on a single button
    // has no effect here.
    auto colour = Palette::accent.darker (shouldDrawButtonAsHighlighted ? 0.2f : 0.0f);

    if (shouldDrawButtonAsDown)
        colour = colour.darker (0.2f);

    g.setColour (colour);
    // A corner radius of half the height makes the two ends semicircles.
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), (float) button.getHeight() * 0.5f);
}

void AudioMidiSettingsLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (Palette::background);
    g.setFont (getFont (29));
    g.drawText (button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred, false);
}

void AudioMidiSettingsLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The box is a square as high as the button, at its left edge.
    const auto h = (float) button.getHeight();
    drawTickBox (g, button, 0.0f, 0.0f, h, h, button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    SimpleToggleLNF::drawToggleText (g, button, getFont (25));
}

void AudioMidiSettingsLAF::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    toggleLook.changeToggleButtonWidthToFitText (button);
}

void AudioMidiSettingsLAF::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                        bool ticked, bool, bool, bool)
{
    // The "disabled" tick colour is used for the outline in every state, ticked or not; the tick
    // itself has its own colour below.
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId, true));
    // The outline is inset by 2 pixels and the tick by 4: a box of 24 gives a 20 pixel outline and
    // a 16 pixel tick area. The lower limit of 0 keeps tiny boxes from getting negative sizes.
    g.drawRoundedRectangle (x + 2.0f, y + 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f), 2.0f, 1.0f);

    if (ticked && ! boldTickPath.isEmpty())
    {
        const juce::Rectangle<float> area (x + 4.0f, y + 4.0f, juce::jmax (0.0f, w - 8.0f), juce::jmax (0.0f, h - 8.0f));

        // Scaling the path to fit needs an area with some size, so a box of 8 pixels or less gets
        // no tick.
        if (! area.isEmpty())
        {
            g.setColour (component.findColour (juce::ToggleButton::tickColourId, true));
            g.fillPath (boldTickPath, boldTickPath.getTransformToScaleToFit (area, true, juce::Justification::centred));
        }
    }
}

//==============================================================================
void AudioMidiSettingsLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    menuLook().drawPopupMenuBackground (g, width, height);
}

void AudioMidiSettingsLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool sep, bool active,
                                              bool highlighted, bool ticked, bool sub, const juce::String& text,
                                              const juce::String& shortcut, const juce::Drawable* icon,
                                              const juce::Colour* colour)
{
    menuLook().drawPopupMenuItem (g, area, sep, active, highlighted, ticked, sub, text, shortcut, icon, colour);
}

juce::Font AudioMidiSettingsLAF::getPopupMenuFont() { return menuLook().getPopupMenuFont(); }

void AudioMidiSettingsLAF::getIdealPopupMenuItemSize (const juce::String& text, bool sep, int standard, int& w, int& h)
{
    // The size has to come from the look that draws the items, or the text might not fit its row.
    menuLook().getIdealPopupMenuItemSize (text, sep, standard, w, h);
}

void AudioMidiSettingsLAF::preparePopupMenuWindow (juce::Component& window)
{
    menuLook().preparePopupMenuWindow (window);
}

int AudioMidiSettingsLAF::getPopupMenuBorderSize() { return menuLook().getPopupMenuBorderSize(); }

void AudioMidiSettingsLAF::drawComboBox (juce::Graphics& g, int width, int height, bool down, int bx, int by, int bw,
                                         int bh, juce::ComboBox& box)
{
    comboLook.drawComboBox (g, width, height, down, bx, by, bw, bh, box);
}

juce::Font AudioMidiSettingsLAF::getComboBoxFont (juce::ComboBox& box) { return comboLook.getComboBoxFont (box); }

juce::Label* AudioMidiSettingsLAF::createComboBoxTextBox (juce::ComboBox& box)
{
    // The combo box takes ownership of the returned label and deletes it.
    return comboLook.createComboBoxTextBox (box);
}

void AudioMidiSettingsLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Not forwarded to comboLook: the label covers the whole box, including the part where JUCE's
    // default layout leaves room for the arrow.
    label.setBounds (box.getLocalBounds());
}

juce::PopupMenu::Options AudioMidiSettingsLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return menuLook().getOptionsForComboBoxPopupMenu (box, label);
}

void AudioMidiSettingsLAF::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    comboLook.drawComboBoxTextWhenNothingSelected (g, box, label);
}

//==============================================================================
void AudioMidiSettingsLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While a label is edited, its text editor shows the text; drawing it here as well would put a
    // second copy underneath.
    if (label.isBeingEdited())
        return;

    // A disabled label keeps its colour at half the opacity.
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);

    g.setFont (font);
    g.setColour (label.findColour (juce::Label::textColourId, true).withMultipliedAlpha (alpha));

    // The margin comes off before the text is laid out: a label 100 wide leaves 84 for its text.
    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // One line only: text that is too long is squeezed down to the label's minimum horizontal
    // scale before it is cut short.
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(), 1, label.getMinimumHorizontalScale());
}

juce::Font AudioMidiSettingsLAF::getLabelFont (juce::Label&)
{
    // The same style for every label; a font set on the label itself is not used by drawLabel.
    return getFont (28);
}

juce::BorderSize<int> AudioMidiSettingsLAF::getLabelBorderSize (juce::Label&)
{
    // The order is top, left, bottom, right.
    return { 0, 8, 0, 8 };
}
} // namespace brc
