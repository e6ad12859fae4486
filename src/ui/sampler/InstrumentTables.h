#pragma once

#include "library/instruments/InstrumentManager.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/Drawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class InstrumentListTable;

/** One instrument row of the list: the entry it shows and its uuid. */
struct InstrumentRow
{
    juce::String title, uuid;
    InstrumentTagEntry entry;
};

/**
    The tag list of the instrument browser: the primary tags (setting "showInstrumentsPrimaryTag"
    on) or the secondary tags of the layer's instruments, in the manager's order, the loaded
    instrument's tag drawn in the accent colour. Selecting a row sends
    "InstrumentTagTable::selectedRowChanged".

    Message thread only.
*/
class InstrumentTagTable : public juce::Component,
                           public juce::ListBoxModel,
                           public juce::ActionBroadcaster,
                           public juce::ActionListener
{
public:
    InstrumentTagTable (Engine& engine, InstrumentManager& manager, juce::Colour accent);
    ~InstrumentTagTable() override;

    int getNumRows() override { return tags.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRow) override;
    void actionListenerCallback (const juce::String& message) override;
    void resized() override;

    /** Rebuilds the rows; with selectCurrent, selects the loaded instrument's tag. */
    void refresh (bool selectCurrent);
    int indexOfTag (const juce::String& tag) const { return tags.indexOf (tag); }
    void selectTag (const juce::String& tag);

    /** Whether the grouping is by primary tags (setting key 17). */
    bool showsPrimaryTags() const;

    /** The tag of the current instrument in the present grouping (empty without one). */
    juce::String currentInstrumentTag() const;

    int getLastSelectedRow() const noexcept { return lastSelectedRow; }
    int loadedTagIndex = -1;
    juce::ListBox listBox;

private:
    Engine& engine;
    InstrumentManager& manager;
    juce::StringArray tags;
    int lastSelectedRow = -1;
    juce::Colour accent;
};

/**
    The instrument list of the browser: the instruments of the tag selected in the tag table,
    in label order, the loaded one in the accent colour. Selecting a row sends "InstrumentSelected:"
    and the row number; rows ask for their instrument to load with "InstrumentRowComp::AddItem",
    which the table passes on.

    Message thread only.
*/
class InstrumentListTable : public juce::Component,
                            public juce::ListBoxModel,
                            public juce::ActionListener,
                            public juce::ActionBroadcaster
{
public:
    InstrumentListTable (Engine& engine, InstrumentTagTable& tagTable, InstrumentManager& manager, juce::Colour accent);
    ~InstrumentListTable() override;

    int getNumRows() override { return (int) rows.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRow) override;
    void actionListenerCallback (const juce::String& message) override;
    void resized() override;

    void refresh (bool selectCurrent);
    int indexOfInstrumentName (const juce::String& name) const;

    const std::vector<InstrumentRow>& getRows() const noexcept { return rows; }
    int getLastSelectedRow() const noexcept { return lastSelectedRow; }
    int loadedRowIndex = -1;
    juce::ListBox listBox;

private:
    Engine& engine;
    InstrumentTagTable& tagTable;
    InstrumentManager& manager;
    TagWithInstruments::Ptr shownGroup;
    int lastSelectedRow = -1;
    std::vector<InstrumentRow> rows;
    juce::Colour accent;
};

/** One instrument row: its label, a load button shown while hovered; a press selects and
    previews, a double-click or the button loads. Message thread only. */
class InstrumentRowComp : public juce::Component,
                          public juce::ActionBroadcaster
{
public:
    InstrumentRowComp (Engine& engine, InstrumentManager& manager, InstrumentRow row, InstrumentListTable* table, bool selected,
                       bool loaded, const juce::Colour& accent);
    ~InstrumentRowComp() override;

    void update (const InstrumentRow& newRow, bool isSelected, bool isLoaded);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Sends "InstrumentRowComp::AddItem" and asks the manager to load the row's instrument. */
    void loadInstrument();

    /** The preview gain of a level in decibels: 10^(level / 20) above -100 dB, else 0. */
    static float previewGain (float levelDb);

    InstrumentRow row;
    bool selected, loaded;
    RoundedButton loadButton;

private:
    bool isHovered() const;

    Engine& engine;
    InstrumentManager& manager;
    juce::Colour accent;
};

} // namespace brc
