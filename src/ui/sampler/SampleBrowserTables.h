#pragma once

#include "library/SampleManager.h"
#include "ui/sampler/ItemsBrowserButton.h"
#include "ui/sampler/SampleEditPopMenu.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace brc
{
class Engine;
class SamplerInterface;

/** One sample of the browser's list: its display name, uuid, record and whether its file is
    missing. */
struct SampleRow
{
    juce::String name, uuid;
    SampleDescriptor descriptor;
    bool missing = false;
};

/**
    The sample browser's left list: one folder row per tag of the sample library (empty tags
    included), the selected one open, the one of the sampler's current sample in the accent
    colour. Sends "SampleFolderTable::selectedRowChanged". Message thread only.
*/
class SampleFolderTable : public juce::Component,
                          public juce::ListBoxModel,
                          public juce::ChangeListener,
                          public juce::ActionBroadcaster
{
public:
    SampleFolderTable (Engine& engine, SamplerInterface& sampler, juce::Colour accent);
    ~SampleFolderTable() override;

    /** One row per tag of the sample manager, in its order. */
    void refreshFolders();

    int getNumRows() override { return (int) rows.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshFolders(); }
    void resized() override { listBox.setBounds (getLocalBounds()); }

    Engine& engine;
    SamplerInterface& sampler;
    std::vector<juce::String> rows;
    int selectedRow = -1, loadedRow = -1;
    juce::Colour accent;
    juce::ListBox listBox;
};

/**
    The sample browser's right list: the samples of the folder selected on the left. Selecting
    a row previews its file (while the "playSamplePreview" setting is on) and sends
    "SampleSelected:<row>"; a double-click or the row's load button loads the sample into the
    sampler ("SampleRowComp::AddItem"); a right-click opens the sample's edit menu. Message
    thread only.
*/
class SampleListTable : public juce::Component,
                        public juce::ListBoxModel,
                        public juce::ChangeListener,
                        public juce::ActionListener,
                        public juce::ActionBroadcaster
{
public:
    SampleListTable (Engine& engine, SampleFolderTable* folders, SamplerInterface& sampler, juce::Colour accent);
    ~SampleListTable() override;

    /** One row per sample of the current tag, in the tag's order. */
    void refreshSamples();

    /** Marks the first row of that name as the sampler's (-1 when none). */
    void markLoadedSample (const juce::String& name);

    /** The file of a record: its original path, else Samples/<local path>. */
    juce::File fileOf (const SampleDescriptor& descriptor) const;

    int getNumRows() override { return (int) rows.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshSamples(); }
    void actionListenerCallback (const juce::String& message) override;
    void resized() override { listBox.setBounds (getLocalBounds()); }

    Engine& engine;
    SampleFolderTable* folderTable;
    SamplerInterface& sampler;
    TagWithSamples::Ptr currentTag;
    std::vector<SampleRow> rows;
    int selectedRow = -1, loadedRow = -1;
    juce::Colour accent;
    std::unique_ptr<SampleEditPopMenu> editMenu;
    juce::ListBox listBox;
};

/** A sample row of the browser: its name (" (missing!)" when its file is gone) and a load
    button shown while the pointer is over the row. Message thread only. */
class SampleRowComp : public juce::Component,
                      public juce::ActionBroadcaster
{
public:
    SampleRowComp (Engine& engine, SamplerInterface& sampler, SampleRow row, SampleListTable* owner, bool isSelected, bool isLoaded,
                   const juce::Colour* accent);
    ~SampleRowComp() override;

    void update (const SampleRow& newRow, bool isSelected, bool isLoaded);
    /** The text the row draws. */
    juce::String shownText() const;
    /** Loads the row's sample into the sampler and sends "SampleRowComp::AddItem". */
    void load();

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    SampleRow row;
    bool selected, loaded;
    RoundedButton loadButton;

private:
    SamplerInterface& sampler;
    juce::Colour accent;
};
} // namespace brc
