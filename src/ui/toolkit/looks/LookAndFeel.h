#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    The base of the toolkit's combo-box and toggle looks: JUCE's fourth-generation look with
    transparent popup windows that paint a rounded dark body, rounded highlight bars with an
    8-pixel inset and no icons or ticks, rounded text-editor outlines, the popup font of text
    style 14, and call-out boxes that are bare containers.

    A look must outlive every component it is set on. Message thread only.
*/
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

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

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override;

    /** Fades a new popup window in over 100 ms with the desktop's animator. Message thread. */
    static void fadeInPopupWindow (juce::Component& window);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

/** Draws a label as LookAndFeel::drawLabel does, in the given text colour and the label's own
    font and border. Message thread. */
void drawLabelWithColour (juce::Label& label, juce::Graphics& g, juce::Colour textColour);

/** True when the mouse is over the component itself (its children not counted). */
bool isMouseOverItself (const juce::Component& component);
} // namespace brc
