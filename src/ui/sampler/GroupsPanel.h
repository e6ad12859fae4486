#pragma once

#include "library/instruments/InstrumentManager.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/MessageDialog.h"
#include "ui/toolkit/dialogs/SimpleTextInputDialog.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class Engine;

/**
    The groups column of the sample mapping panel: a table of the current instrument's sample
    groups ("ID", "Group") and an "Edit" button with "New Group", "Delete Group" and "Rename
    Group". Every structural edit of the instrument's "GROUPS" tree made here (new group,
    deletion, renaming) goes through the instrument manager's undo manager, one history for the
    tree, so an undo always takes back the edit it names and never removes another group.
    Sends "GroupsPanel::selectedRowChanged" and "GroupsPanel::groupDeleted"; listens to the
    instrument manager's "InstrumentManager::instrumentLoadFinished" and "InstrumentManager
    update". Deleting asks first and renaming asks for the name, both in the editor's own
    dialogs on its stack; a press outside either closes it. Message thread only.
*/
class GroupsPanel : public juce::Component,
                    public juce::TableListBoxModel,
                    public juce::ActionBroadcaster,
                    public juce::FileDragAndDropTarget,
                    private juce::ActionListener
{
public:
    GroupsPanel (Engine& engine, InstrumentManager& instrumentManager);
    ~GroupsPanel() override;

    /** The group of the selected row, or null. */
    Group::Ptr getSelectedGroup() const;
    int getSelectedRow() const noexcept { return selectedRow; }

    /** Selects row 0 when nothing is selected and the instrument has a group. */
    void selectFirstGroupIfNone();

    /** Appends a GROUP ("seqMode" "round_robin", "seqPosition" "1") to the current instrument
        and selects it. False without an instrument. */
    bool addNewGroup();

    /** Removes the selected group (its SAMPLE children with it; their files stay). */
    void deleteSelectedGroup();

    /** The error line for a group name, empty when it is accepted (trimmed, not blank). */
    static juce::String findNameProblem (const juce::String& name);

    /** Renames the selected group to the trimmed name; false when refused or nothing selected. */
    bool renameSelectedGroup (const juce::String& name);

    /** The name a row shows: "name", else "Group <row + 1>". */
    juce::String groupName (int row) const;

    /** The Edit menu, under the Edit button. */
    void showEditMenu();
    /** The Edit menu's items as they are now (texts, enabled flags, actions). */
    juce::PopupMenu buildEditMenu();

    /** Opens "Delete Group" on the editor's stack; "Delete" removes the selected group. */
    void confirmDeleteGroup();

    /** Opens "Rename Group" on the editor's stack, starting from the shown name; a blank name
        keeps it open with "Please provide a valid group name.". Nothing without a selection. */
    void showRenameGroupDialog();

    /** True for the audio extensions a drop takes (".wav", ".aif", ".flac", ".mp3", ... any case). */
    static bool isSupportedAudioFile (const juce::String& path);

    /** One new group per file, each holding that file (copied into the instrument's folder); an
        unsaved instrument gets a folder <first primary tag>/<name> first. Reports the files
        added ("Samples Added") or why nothing was ("No Tags Available"). */
    void addSamplesAsGroups (const juce::StringArray& files);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;
    void paintOverChildren (juce::Graphics&) override;

    /** Shows the panel's messages (icon, title, text): the editor's message dialog unless
        replaced (tests). */
    std::function<void (int iconType, const juce::String& title, const juce::String& text)> notify;
    bool isDragHovering() const noexcept { return dragHover; }

    juce::TableListBox& getTable() noexcept { return table; }
    RoundedButton& getEditButton() noexcept { return editButton; }
    BRCPopupLNF& getMenuLookAndFeel() noexcept { return menuLookAndFeel; }

    /** The open confirmation and rename dialogs (null while closed). */
    std::unique_ptr<MessageDialog> deleteDialog;
    std::unique_ptr<SimpleTextInputDialog> renameDialog;

    //==============================================================================
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void actionListenerCallback (const juce::String& message) override;
    juce::ValueTree groupsTree() const;
    void closeDeleteDialog();
    void closeRenameDialog();
    /** Renames the group (a name with a problem, or no group, changes nothing): one undo step. */
    bool renameGroup (Group::Ptr group, const juce::String& name);

    Engine& engine;
    InstrumentManager& manager;
    int selectedRow = -1;
    juce::TableListBox table;
    RoundedButton editButton;
    juce::Label titleLabel { {}, "Groups" };
    juce::Font cellFont;
    bool dragHover = false;
    BRCPopupLNF menuLookAndFeel;
    juce::String shownInstrument; // the uuid of the instrument of the last load seen
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupsPanel)
};
} // namespace brc
