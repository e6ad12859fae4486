#pragma once

#include "ui/palette/PaletteLibraryOrder.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace brc
{
class Engine;

/**
    The chord palette picker: a frameless combo box showing the current palette's name in large
    type, whose menu holds one sub-menu per palette folder ("My Chords" first, the others in
    library order), one item per palette, item ids from 1 in menu order. The folder holding the
    current palette is ticked.

    Each folder row shows the picture of the pack titled like the folder (the default pack
    picture for a folder without one) in a rounded square before its name. Each palette row
    carries a play button that previews the palette without loading it
    (ChordPaletteItemComponent); a preview started there stops when the menu closes.

    A palette that is not in the library (new or unsaved) is shown as custom text with no item
    selected. Choosing an item clears that text and calls onPaletteSelected with the item id; an id
    that does not belong to the menu restores the previous selection.

    Message thread only.
*/
class ChordPaletteComboBox : public juce::ComboBox,
                             private juce::ComboBox::Listener,
                             public FadingComp
{
public:
    explicit ChordPaletteComboBox (Engine& engine);
    ~ChordPaletteComboBox() override;

    /** Rebuilds the menu from the library and selects the current palette's item (or shows its
        name as custom text). */
    void rebuildMenu (const PaletteLibrary& library);

    /** Selects the first item named as the entry (with a synchronous change notification);
        false, selection unchanged, when none is. An entry without name and path clears the
        selection. */
    bool selectItemWithText (const PaletteEntry& entry);

    /** Shows the text instead of an item (an empty text clears it). */
    void setCustomText (const juce::String& text);
    void clearCustomText();
    bool hasCustomText() const noexcept { return customTextShown; }
    const juce::String& getCustomText() const noexcept { return customText; }

    int getItemCount() const noexcept { return itemCount; }

    /** The colour of the shown name (textDim until set; the chords editor shows it in text). */
    void setTextColour (juce::Colour colour);

    /** The folder names of the menu, in order, and whether each is ticked. */
    juce::StringArray getFolderNames() const;
    bool isFolderTicked (const juce::String& folder) const;

    std::function<void (int)> onPaletteSelected;

    /** The picture a folder row shows (invalid for a folder the menu does not hold). */
    juce::Image getFolderImage (const juce::String& folder) const;

    /** Draws one root-menu row as the menu does (tests render folder rows with it). */
    void drawMenuRow (juce::Graphics& g, juce::Rectangle<int> area, bool highlighted, bool ticked, bool hasSubMenu,
                      const juce::String& text);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void onAlphaChanged() override;

private:
    /** The popup look with folder rows: the folder's pack picture, the name (accent when the
        folder holds the current palette) and the sub-menu arrow. Palette rows are the rows'
        own components. */
    struct Look : BRCPopupLNF
    {
        explicit Look (PropertyStorage* propertyStorage);

        void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;

        std::map<juce::String, juce::Image> folderImages;
        juce::Colour arrowColour;
    };

    /** Stops a preview once the menu that showed it has closed (every 100 ms). */
    struct PopupMonitor : juce::Timer
    {
        explicit PopupMonitor (ChordPaletteComboBox& box) : owner (box) {}
        void timerCallback() override;
        ChordPaletteComboBox& owner;
        bool menuWasOpen = false;
    };

    void comboBoxChanged (juce::ComboBox*) override;
    int addFolderSubMenu (const PaletteLibrary& library, const juce::String& folder, const juce::String& currentName);

    Engine& engine;
    Look look;
    juce::String customText;
    bool customTextShown = false;
    int itemCount = 0;
    int lastSelectedId = 0;
    int nextItemId = 1;
    std::vector<std::pair<juce::String, bool>> folders;
    PopupMonitor monitor { *this };

public:
    /** The monitor's tick, run now (tests). */
    void checkPopupClosed() { monitor.timerCallback(); }

    /** Whether the menu counts as open; tests replace it. */
    std::function<bool()> isMenuOpen = [this] { return isPopupActive(); };

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordPaletteComboBox)
};
} // namespace brc
