#pragma once

#include "library/instruments/InstrumentManager.h"
#include "ui/sampler/MappingGrid.h"
#include "ui/sampler/MappingTable.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/MessageDialog.h"
#include "ui/toolkit/dialogs/SimpleTextInputDialog.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <functional>

namespace brc
{
class Engine;
class GroupsPanel;

/**
    The samples of the group selected in the groups panel, shown as the mapping table (first) or
    the key/velocity grid, with an "Edit" menu ("Add Sample", "Delete Sample", "Rename Sample",
    "Select All") and a "Show Grid" / "Show Table" switch. It keeps the selected sample (read by
    the sample edit panel), previews a sample selected by a click and sends
    "SampleListPanel::selectedSampleChanged" whenever the selection may have changed.

    The grid and the table write zones through the engine's undo manager, the history that also
    holds the samples added to a group; deleting a sample goes through that same history, so an
    undo never takes away a sample other than the one it names.

    Message thread only.
*/
class SampleListPanel : public juce::Component,
                        public juce::ActionListener,
                        public juce::ActionBroadcaster
{
public:
    SampleListPanel (Engine& engine, InstrumentManager& manager, GroupsPanel& groupsPanel);
    ~SampleListPanel() override;

    /** Shows the group's samples (null: none); selects the first one while the table shows
        (previewing it when asked), none while the grid shows. */
    void setGroup (Group::Ptr group, bool preview);

    /** Switches between table and grid. */
    void toggleView();
    bool isGridShown() const { return grid.isVisible(); }

    void showEditMenu();
    /** The menu's items as built now (for owners and tests): texts and enabled flags. */
    juce::PopupMenu buildEditMenu();
    void handleEditMenuResult (int result);

    /** Asks for files and adds them to the shown group ("No Group Selected" without one). */
    void addSamples();
    void showDeleteSampleDialog();
    /** Removes the selected sample of the visible view from the group (undoable) and shows the
        group again; the dialog is hidden. */
    void deleteSelectedSample();
    void showRenameSampleDialog();

    /** The name offered for renaming: "name", else the file name of an absolute "path" without
        extension, else the library file's name. */
    static juce::String currentNameOf (const Sample& sample);

    /** Plays the sample's file through the preview manager; a missing file plays nothing. */
    void previewSample (const Sample::Ptr& sample);

    void actionListenerCallback (const juce::String& message) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    /** Chooses audio files to add; answer receives them (empty when cancelled). Opens the
        native chooser unless replaced (tests). */
    std::function<void (std::function<void (const juce::Array<juce::File>&)> answer)> chooseFiles;

    Engine& engine;
    InstrumentManager& manager;
    GroupsPanel& groupsPanel;
    RoundedButton editButton, viewButton;
    juce::Label titleLabel { {}, "Samples" };
    MappingGrid grid;
    MappingTable table;
    Group::Ptr group;
    juce::Array<Sample::Ptr> samples;
    int selectedIndex = -1;
    Sample::Ptr selectedSample;
    BRCPopupLNF menuLookAndFeel;
    std::unique_ptr<MessageDialog> deleteDialog;
    std::unique_ptr<SimpleTextInputDialog> renameDialog;

private:
    void selectFromMessage (const juce::String& message);
    void closeDialog (std::unique_ptr<MessageDialog>& dialog);
    void refreshVisibleView();

    std::unique_ptr<juce::FileChooser> fileChooser;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleListPanel)
};
} // namespace brc
