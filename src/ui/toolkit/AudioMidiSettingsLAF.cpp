#include "ui/toolkit/AudioMidiSettingsLAF.h"

#include "core/Colours.h"

namespace brc
{
namespace
{
// The bold check mark, in a 256 x 256 view box.
constexpr const char* boldTickPathData =
    "M243.31,90.91l-128.4,128.4a16,16,0,0,1-22.62,0l-71.62-72a16,16,0,0,1,0-22.61l20-20a16,16,0,0,1,"
    "22.58,0L104,144.22l96.76-95.57a16,16,0,0,1,22.59,0l19.95,19.54A16,16,0,0,1,243.31,90.91Z";

// Until the toolkit's text styles exist, the sizes of the three styles this window uses.
juce::Font bodyFont() { return juce::Font (14.0f); }                          // toggles
juce::Font labelFont() { return juce::Font (14.0f); }                         // labels
juce::Font buttonFont() { return juce::Font (14.0f, juce::Font::bold); }      // text buttons
} // namespace

AudioMidiSettingsLAF::AudioMidiSettingsLAF (PropertyStorage* storage)
    : propertyStorage (storage)
{
    boldTickPath = juce::Drawable::parseSVGPath (boldTickPathData);

    caretPath.startNewSubPath (0.0f, 0.0f);
    caretPath.lineTo (0.5f, 0.5f);
    caretPath.lineTo (1.0f, 0.0f);

    const auto text = Palette::text;

    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, Palette::textDim);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ListBox::outlineColourId, text.withAlpha (0.3f));
    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, text);
    setColour (juce::TextEditor::highlightColourId, text.withAlpha (0.2f));

    // What the combo-box look of the toolkit uses for the closed box and its menu.
    setColour (juce::ComboBox::outlineColourId, Palette::textDim);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::arrowColourId, Palette::textDim);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickDisabledColourId, Palette::textDim);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, text.withAlpha (0.1f));
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::ResizableWindow::backgroundColourId, Palette::panel);
}

AudioMidiSettingsLAF::~AudioMidiSettingsLAF() = default;

//==============================================================================
void AudioMidiSettingsLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = Palette::accent.darker (shouldDrawButtonAsHighlighted ? 0.2f : 0.0f);

    if (shouldDrawButtonAsDown)
        colour = colour.darker (0.2f);

    g.setColour (colour);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), (float) button.getHeight() * 0.5f);
}

void AudioMidiSettingsLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (Palette::background);
    g.setFont (buttonFont());
    g.drawText (button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred, false);
}

void AudioMidiSettingsLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto h = (float) button.getHeight();
    drawTickBox (g, button, 0.0f, 0.0f, h, h, button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (bodyFont());

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const auto bounds = button.getLocalBounds();
    const auto left = (int) h + bounds.getX() + 6;
    const juce::Rectangle<int> textArea (left, bounds.getY(), juce::jmax (0, bounds.getRight() - left), bounds.getHeight());
    g.drawText (button.getButtonText(), textArea, juce::Justification::centredLeft, true);
}

void AudioMidiSettingsLAF::changeToggleButtonWidthToFitText (juce::ToggleButton&)
{
    // The selector lays its toggles out itself; their width stays as given.
}

void AudioMidiSettingsLAF::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                        bool ticked, bool, bool, bool)
{
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId, true));
    g.drawRoundedRectangle (x + 2.0f, y + 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f), 2.0f, 1.0f);

    if (ticked && ! boldTickPath.isEmpty())
    {
        const juce::Rectangle<float> area (x + 4.0f, y + 4.0f, juce::jmax (0.0f, w - 8.0f), juce::jmax (0.0f, h - 8.0f));

        if (! area.isEmpty())
        {
            g.setColour (component.findColour (juce::ToggleButton::tickColourId, true));
            g.fillPath (boldTickPath, boldTickPath.getTransformToScaleToFit (area, true, juce::Justification::centred));
        }
    }
}

//==============================================================================
void AudioMidiSettingsLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (0.5f);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.5f));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);

    const auto caretWidth = juce::jmin (8.0f, (float) width * 0.25f);
    const juce::Rectangle<float> caretArea ((float) width - 12.0f - caretWidth, (float) height * 0.5f - caretWidth * 0.25f,
                                            caretWidth, caretWidth * 0.5f);

    if (caretArea.getWidth() > 0.0f && caretArea.getX() > 0.0f)
    {
        g.setColour (box.findColour (juce::ComboBox::arrowColourId));
        g.strokePath (caretPath, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      caretPath.getTransformToScaleToFit (caretArea, false));
    }
}

juce::Font AudioMidiSettingsLAF::getComboBoxFont (juce::ComboBox&)
{
    return labelFont();
}

void AudioMidiSettingsLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (box.getLocalBounds());
    label.setFont (getComboBoxFont (box));
}

void AudioMidiSettingsLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The menu colour is transparent so that the menu draws its own rounded body here.
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (Palette::background);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (Palette::text.withAlpha (0.3f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
}

int AudioMidiSettingsLAF::getPopupMenuBorderSize()
{
    return 8;
}

//==============================================================================
void AudioMidiSettingsLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (label.isBeingEdited())
        return;

    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);

    g.setFont (font);
    g.setColour (label.findColour (juce::Label::textColourId, true).withMultipliedAlpha (alpha));

    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(), 1, label.getMinimumHorizontalScale());
}

juce::Font AudioMidiSettingsLAF::getLabelFont (juce::Label&)
{
    return labelFont();
}

juce::BorderSize<int> AudioMidiSettingsLAF::getLabelBorderSize (juce::Label&)
{
    return { 0, 8, 0, 8 };
}
} // namespace brc
