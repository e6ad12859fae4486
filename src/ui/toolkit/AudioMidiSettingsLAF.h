#pragma once

#include "ui/toolkit/looks/ComboBoxLooks.h"
#include "ui/toolkit/looks/SimpleToggleLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class PropertyStorage;

/**
    The look of the standalone application's "Audio/MIDI Settings" window: it makes JUCE's audio
    device selector look like the rest of the program. Text buttons are accent-coloured pills
    with dark text, check boxes are a thin rounded outline with a bold check mark, labels are
    dim text (text style 28) with 8 pixels of margin left and right, combo boxes and their lists
    are drawn exactly as MinimalComboBoxLAF draws them (the calls are forwarded to a member of
    that look, whose colours are its own; the lists go to that look's menu look), and list boxes are transparent with a faint outline.

    The store it is made from belongs to an engine (the combo lists read the zoom from it), so
    the owner makes a new look whenever that engine goes away; a null store means defaults.

    Thread: message thread only, like every look-and-feel. Construction allocates (paths, fonts).
*/
class AudioMidiSettingsLAF : public juce::LookAndFeel_V4
{
public:
    /** Sets the colours of the device selector's controls. The store may be null. */
    explicit AudioMidiSettingsLAF (PropertyStorage* storage);
    ~AudioMidiSettingsLAF() override;

    /** The store this look was made from (may be null). */
    PropertyStorage* getPropertyStorage() const noexcept { return propertyStorage; }

    /** The outline of the bold check mark drawn in ticked boxes (in its own 256-unit space). */
    const juce::Path& getBoldTickPath() const noexcept { return boldTickPath; }

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void preparePopupMenuWindow (juce::Component& window) override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

    MinimalComboBoxLAF comboLook;

    /** The menu look the lists are drawn and opened with: the combo look's own, so the device
        lists match every other combo list, and their windows open see-through and fade in. */
    BRCPopupLNF& menuLook() noexcept { return comboLook.popupLook; }

    SimpleToggleLNF toggleLook;

private:
    PropertyStorage* const propertyStorage;
    juce::Path boldTickPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMidiSettingsLAF)
};
} // namespace brc
