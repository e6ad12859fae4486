#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
/** The look the instrument and sample browsers' list boxes share: transparent, no outline,
    48 px rows, one selection that a second click clears, a dim scroll bar. Message thread. */
void setUpBrowserListBox (juce::ListBox& box, juce::ListBoxModel* model);

/** A browser row's fill: the text colour at alpha 0.1 when selected, each channel divided by
    1.8 (alpha kept) while only hovered. */
juce::Colour browserRowFill (bool selectedRow);

/** For a row component of a single-selection list box: a plain left click on the row that is
    selected deselects it (the list box itself only toggles with multiple selection). True when
    it did, and the click is then used up. */
bool deselectOnClick (juce::Component& row, bool rowSelected, const juce::MouseEvent& e);

/** A folder row of the browsers (an instrument tag, a sample folder): folder icon (open when
    selected, with a chevron), the folder's name, in the accent colour when it holds what is
    loaded. Presses go on to the list box. Message thread only. */
class FolderRowComp : public juce::Component
{
public:
    FolderRowComp (const juce::String& name, bool selected, bool loaded, juce::Colour accent);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    juce::String name;
    bool selected, loaded;
    /** When set, a plain click on the selected row deselects it (the sample browser's folders). */
    bool clickDeselects = false;

private:
    juce::Rectangle<float> iconArea, chevronArea;
    std::unique_ptr<juce::Drawable> closedFolder, openFolder, chevron;
    juce::Colour accent;
};
} // namespace brc
