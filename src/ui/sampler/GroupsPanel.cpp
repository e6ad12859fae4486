/*
 * Shows an instrument's sample groups in a table and edits them through the menu, two dialogs and
 * file drops. The menu's delete and rename open a dialog whose confirm callback calls the edit
 * method; a drop is filtered, then turned into groups, and the outcome goes to notify. Each edit
 * opens a new undo transaction, changes the tree and then refreshes the table. selectedRow is the
 * panel's own copy of the table's selection, and some methods set it directly, so the two have to
 * be kept in step whenever rows come or go.
 */
#include "ui/sampler/GroupsPanel.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/FileManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/InstrumentImportActions.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
GroupsPanel::GroupsPanel (Engine& engineToUse, InstrumentManager& instrumentManager)
    : engine (engineToUse),
      manager (instrumentManager),
      table ({}, this),
      editButton (engineToUse, "Edit"),
      cellFont (getFont (26)),
      menuLookAndFeel (&engineToUse.getPropertyStorage())
{
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    table.setColour (juce::ListBox::backgroundColourId, Palette::background);
    table.setColour (juce::ListBox::textColourId, Palette::text);
    table.setOutlineThickness (0);
    auto& header = table.getHeader();
    header.setColour (juce::TableHeaderComponent::textColourId, Palette::text);
    header.setColour (juce::TableHeaderComponent::backgroundColourId, Palette::background);
    header.setColour (juce::TableHeaderComponent::outlineColourId, Palette::text.withAlpha (0.3f));
    header.setColour (juce::TableHeaderComponent::highlightColourId, Palette::text.withAlpha (0.1f));
    table.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (0.2f));
    table.setMultipleSelectionEnabled (false);
    table.setRowSelectedOnMouseDown (true);
    header.setStretchToFitActive (true);
    // The ids 1 and 2 given here are the ones refreshComponentForCell tests to choose a cell's
    // text.
    header.addColumn ("ID", 1, 40, 30, -1, juce::TableHeaderComponent::defaultFlags);
    header.addColumn ("Group", 2, 200, 30, -1, juce::TableHeaderComponent::defaultFlags);
    table.setRowHeight (30);

    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    titleLabel.setFont (getFont (6));
    titleLabel.setJustificationType (juce::Justification::centred);
    editButton.setButtonText ("Edit");
    editButton.buttonStyle = 1;
    editButton.mainColour = Palette::slate;
    editButton.pillShape = true;
    editButton.setPadding (8.0f, editButton.paddingY);
    editButton.onClick = [this] { showEditMenu(); };

    addAndMakeVisible (editButton);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (table);
    manager.addActionListener (this);
    // Remembering the instrument already loaded lets a later load message for the same one keep
    // the selected row instead of jumping to the first.
    if (auto current = manager.getCurrentInstrument())
        shownInstrument = current->getUuid().toString();

    notify = [this] (int icon, const juce::String& title, const juce::String& text) { showMessageDialog (engine, icon, title, text); };
}

GroupsPanel::~GroupsPanel()
{
    *alive = false;
    manager.removeActionListener (this);

    // The dialogs belong to this panel while the editor was handed plain pointers, so it has to
    // drop them before the members are destroyed.
    if (auto* editor = getActiveEditorInterface (engine))
    {
        if (deleteDialog != nullptr)
            editor->hideDialog (deleteDialog.get());
        if (renameDialog != nullptr)
            editor->hideDialog (renameDialog.get());
    }
}

// Without an instrument, or without a "GROUPS" child, the result is an invalid tree; the editing
// methods test isValid() before they use it.
juce::ValueTree GroupsPanel::groupsTree() const
{
    auto instrument = manager.getCurrentInstrument();
    return instrument != nullptr ? instrument->getTree().getChildWithName ("GROUPS") : juce::ValueTree();
}

int GroupsPanel::getNumRows()
{
    auto instrument = manager.getCurrentInstrument();
    return instrument != nullptr ? instrument->getGroupArray().size() : 0;
}

// The upper bound is tested on every call because the group list can shrink while selectedRow
// stays, for instance through an undo. With three groups left, row 3 gives null.
Group::Ptr GroupsPanel::getSelectedGroup() const
{
    auto instrument = manager.getCurrentInstrument();
    if (instrument == nullptr || selectedRow < 0)
        return nullptr;
    auto groups = instrument->getGroupArray();
    return selectedRow < groups.size() ? groups[selectedRow] : nullptr;
}

// The fallback is worked out from the row, not stored: an unnamed group at row 3 shows as "Group
// 4", and as "Group 3" once a row above it is deleted. Without an instrument the result is empty.
juce::String GroupsPanel::groupName (int row) const
{
    auto instrument = manager.getCurrentInstrument();
    if (instrument == nullptr)
        return {};
    auto groups = instrument->getGroupArray();
    const auto name = row >= 0 && row < groups.size() ? groups[row]->state["name"].toString() : juce::String();
    return name.isNotEmpty() ? name : "Group " + juce::String (row + 1);
}

void GroupsPanel::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (Palette::accent.withAlpha (0.3f));
    else if (row % 2 == 1)
        g.fillAll (Palette::background.interpolatedWith (Palette::text, 0.03f));
}

// The table passes in the component it used before, and this method must either return it or
// delete it. A label is reused and may now serve another row, so its text is set on each call,
// while font and colour are set just once at creation.
juce::Component* GroupsPanel::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    auto* label = dynamic_cast<juce::Label*> (existing);
    if (label == nullptr)
    {
        delete existing;
        label = new juce::Label();
        label->setJustificationType (juce::Justification::centredLeft);
        // Clicks have to pass through the label to the row beneath, or a press on the text would
        // not select the group.
        label->setInterceptsMouseClicks (false, false);
        label->setFont (cellFont);
        label->setColour (juce::Label::textColourId, Palette::text);
    }
    if (columnId == 1)
        label->setText (juce::String (row + 1), juce::dontSendNotification);
    else if (columnId == 2)
        label->setText (groupName (row), juce::dontSendNotification);
    return label;
}

// The table calls this when its selection changes; the row can be -1 when nothing is selected,
// which is also the panel's own value for no group.
void GroupsPanel::selectedRowsChanged (int lastRowSelected)
{
    selectedRow = lastRowSelected;
    sendActionMessage ("GroupsPanel::selectedRowChanged");
}

void GroupsPanel::selectFirstGroupIfNone()
{
    if (selectedRow != -1 || getNumRows() == 0)
        return;
    // The table must learn the current row count first, since selectRow ignores a row beyond the
    // count it knows.
    table.updateContent();
    table.selectRow (0);
    // selectRow does not call back for a row the table already holds as selected, which can be so
    // while selectedRow is -1. Setting the row and sending the message here covers that case.
    selectedRow = 0;
    sendActionMessage ("GroupsPanel::selectedRowChanged");
}

bool GroupsPanel::addNewGroup()
{
    auto groups = groupsTree();
    if (! groups.isValid())
        return false;
    // The library's own addGroup writes through the preset history; the panel keeps every
    // edit of this tree in the instrument manager's one history instead.
    juce::ValueTree group ("GROUP");
    // No undo manager is needed for these two properties: the group is not in the tree yet, and
    // undoing the append below takes it away whole.
    group.setProperty ("seqMode", "round_robin", nullptr);
    group.setProperty ("seqPosition", "1", nullptr);
    // A transaction of its own makes one undo take back this group and nothing before it.
    manager.getUndoManager().beginNewTransaction();
    groups.appendChild (group, &manager.getUndoManager());
    table.updateContent();
    // The group was appended, so it is the last row: with four groups now, row 3. updateContent
    // has to come first for the table to accept it.
    table.selectRow (getNumRows() - 1);
    return true;
}

void GroupsPanel::deleteSelectedGroup()
{
    auto groups = groupsTree();
    // The row is checked against both the group array and the tree, because it is used below as a
    // child index. Rows and "GROUPS" children therefore have to stay in the same order.
    if (getSelectedGroup() == nullptr || ! groups.isValid() || selectedRow >= groups.getNumChildren())
        return;
    manager.getUndoManager().beginNewTransaction();
    groups.removeChild (selectedRow, &manager.getUndoManager());
    table.updateContent();
    table.repaint();
    // Reset after updateContent, which can call selectedRowsChanged when the deleted row was the
    // last one and would otherwise overwrite this value.
    selectedRow = -1;
    sendActionMessage ("GroupsPanel::groupDeleted");
}

// The one naming rule, shared by the rename dialog's validator and renameGroup. A name of spaces
// alone is refused, while a name another group already has is accepted.
juce::String GroupsPanel::findNameProblem (const juce::String& name)
{
    return name.trim().isEmpty() ? juce::String ("Please provide a valid group name.") : juce::String();
}

bool GroupsPanel::renameSelectedGroup (const juce::String& name)
{
    return renameGroup (getSelectedGroup(), name);
}

// Takes the group itself rather than a row, so a selection that moves while the dialog is open
// does not redirect the name. The stored text is trimmed: "  Pads " becomes "Pads". No action
// message is sent, as the selection stays as it was.
bool GroupsPanel::renameGroup (Group::Ptr group, const juce::String& name)
{
    if (group == nullptr || findNameProblem (name).isNotEmpty())
        return false;
    manager.getUndoManager().beginNewTransaction();
    group->state.setProperty ("name", name.trim(), &manager.getUndoManager());
    table.updateContent();
    table.repaint();
    return true;
}

void GroupsPanel::showEditMenu()
{
    buildEditMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editButton));
}

// The items run after showMenuAsync has returned, when the panel may be gone. Each holds a weak
// pointer to alive, which expires with the panel, and tests it before touching this.
juce::PopupMenu GroupsPanel::buildEditMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    // Read once when the menu is built, so it decides only what is enabled; the deletion and the
    // rename dialog look the selection up again when they run.
    const bool hasSelection = getSelectedGroup() != nullptr;
    auto weak = std::weak_ptr<bool> (alive);
    menu.addItem ("New Group", [this, weak] { if (! weak.expired()) addNewGroup(); });
    menu.addItem ("Delete Group", hasSelection, false, [this, weak] { if (! weak.expired()) confirmDeleteGroup(); });
    menu.addItem ("Rename Group", hasSelection, false, [this, weak] { if (! weak.expired()) showRenameGroupDialog(); });
    return menu;
}

// Returns at once when no dialog is open, so confirm, cancel, dismiss and a fresh opening can all
// call it without checking first.
void GroupsPanel::closeDeleteDialog()
{
    if (deleteDialog == nullptr)
        return;
    if (auto* editor = getActiveEditorInterface (engine))
        editor->hideDialog (deleteDialog.get());
    // The dialog may be running the callback that closes it: it goes once that has returned.
    deleteSoon (std::move (deleteDialog));
}

void GroupsPanel::closeRenameDialog()
{
    if (renameDialog == nullptr)
        return;
    if (auto* editor = getActiveEditorInterface (engine))
        editor->hideDialog (renameDialog.get());
    // Deletion is deferred here too: the Cancel button's onClick lives inside the dialog, and
    // freeing it at once would destroy the function still running.
    deleteSoon (std::move (renameDialog));
}

void GroupsPanel::confirmDeleteGroup()
{
    // Closing an earlier dialog first keeps at most one confirmation open and takes the old one
    // off the editor before its pointer is replaced.
    closeDeleteDialog();
    deleteDialog = std::make_unique<MessageDialog> (engine, 2);
    deleteDialog->setTitle ("Delete Group");
    deleteDialog->setMessage ("Are you sure you want to delete this group and all its samples?");
    deleteDialog->okButton.setButtonText ("Delete");
    deleteDialog->setCancelVisible (true);
    deleteDialog->resized();
    deleteDialog->onConfirm = [this]
    {
        // The selection is looked up when Delete is pressed; if it has gone by then,
        // deleteSelectedGroup returns without a change and the dialog still closes.
        deleteSelectedGroup();
        closeDeleteDialog();
    };
    deleteDialog->onCancel = [this] { closeDeleteDialog(); };
    // This copies the function, so onCancel has to be assigned before it.
    deleteDialog->onDismiss = deleteDialog->onCancel;

    if (auto* editor = getActiveEditorInterface (engine))
        editor->showDialog (deleteDialog.get());
}

void GroupsPanel::showRenameGroupDialog()
{
    auto group = getSelectedGroup();
    if (group == nullptr)
        return;

    // This is the shown name, so an unnamed group at row 1 starts with "Group 2" in the field, and
    // saving that unchanged stores it as a real name.
    const auto current = groupName (selectedRow);
    closeRenameDialog();
    renameDialog = std::make_unique<SimpleTextInputDialog> (engine, "Rename Group");
    renameDialog->descriptionLabel.setText ("Enter a new name for this group:", juce::dontSendNotification);
    renameDialog->checkNames = false; // a display name, never a file name
    auto* dialog = renameDialog.get();
    // The raw pointer is good for as long as the callback exists, because the dialog owns the
    // callback. The text is filled in when the dialog is shown; without an editor nothing shows
    // it, so the last branch of this method fills it in directly.
    dialog->onShow = [dialog, current] { dialog->editor.setText (current, false); };
    // Returning false refuses the text and leaves the reason in the dialog's error label.
    dialog->validator = [] (const juce::String& text, juce::Label& error)
    {
        const auto problem = findNameProblem (text);
        if (problem.isEmpty())
            return true;
        error.setText (problem, juce::sendNotificationSync);
        return false;
    };
    // The name goes to the group the dialog was opened for.
    dialog->onSave = [this, group] (const juce::String& text)
    {
        renameGroup (group, text);
        closeRenameDialog();
    };
    dialog->cancelButton.onClick = [this] { closeRenameDialog(); };
    dialog->onDismiss = [this] { closeRenameDialog(); };

    if (auto* editor = getActiveEditorInterface (engine))
        editor->showDialog (dialog);
    else
        dialog->editor.setText (current, false);
}

void GroupsPanel::actionListenerCallback (const juce::String& message)
{
    if (message == "InstrumentManager::instrumentLoadFinished")
    {
        table.updateContent();
        // The manager rebuilds the mapping of the same instrument after a group or sample is
        // added; that keeps the group the user is working on. Another instrument starts at the
        // first group.
        auto current = manager.getCurrentInstrument();
        // An empty uuid does not count as the same instrument, so two loads without an instrument
        // in between are not taken for a rebuild.
        const auto uuid = current != nullptr ? current->getUuid().toString() : juce::String();
        const bool sameInstrument = uuid.isNotEmpty() && uuid == shownInstrument;
        shownInstrument = uuid;
        // With row 2 selected, a rebuild that leaves four groups keeps row 2; one that leaves two
        // groups falls through to row 0.
        if (sameInstrument && selectedRow >= 0 && selectedRow < getNumRows())
        {
            table.selectRow (selectedRow);
            // Sent by hand because selecting an already selected row does not call back, yet
            // listeners need to fetch the group again after a rebuild.
            sendActionMessage ("GroupsPanel::selectedRowChanged");
        }
        else if (getNumRows() > 0)
        {
            table.selectRow (0);
            selectedRow = 0;
            sendActionMessage ("GroupsPanel::selectedRowChanged");
        }
        else
        {
            table.repaint();
            selectedRow = -1;
        }
    }
    else if (message == "InstrumentManager update")
    {
        // A plain update refreshes the rows only; selectedRow changes here just when the table
        // itself reports a change.
        table.updateContent();
        table.repaint();
    }
}

void GroupsPanel::paint (juce::Graphics& g) { g.fillAll (Palette::panel); }

// Judges the extension alone, without opening the file: "Kick.WAV" is lowered to ".wav" and
// accepted, and a name without an extension is refused.
bool GroupsPanel::isSupportedAudioFile (const juce::String& path)
{
    static const juce::StringArray extensions { ".wav", ".wave", ".aif", ".aiff", ".aifc", ".mp3", ".ogg", ".oga",
                                                ".flac", ".wma", ".m4a", ".mp4", ".aac", ".opus", ".ape", ".wv" };
    return extensions.contains (juce::File::createFileWithoutCheckingPath (path).getFileExtension().toLowerCase());
}

// One usable file is enough to accept the drag; filesDropped leaves out the others, so two samples
// and a text file give two groups.
bool GroupsPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (auto& f : files)
        if (isSupportedAudioFile (f))
            return true;
    return false;
}

void GroupsPanel::fileDragEnter (const juce::StringArray&, int, int)
{
    dragHover = true;
    repaint();
}

void GroupsPanel::fileDragExit (const juce::StringArray&)
{
    dragHover = false;
    repaint();
}

void GroupsPanel::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared before anything else, so the highlight also goes when the drop ends in a message.
    dragHover = false;
    repaint();
    juce::StringArray kept;
    for (auto& f : files)
        if (isSupportedAudioFile (f))
            kept.add (f);

    if (kept.isEmpty())
    {
        // notify is a public member that can be replaced or emptied, and calling an empty
        // std::function throws.
        if (notify)
            notify (2, "Invalid Files", "No valid audio files were dropped.");
        return;
    }
    addSamplesAsGroups (kept);
}

// Takes one of two routes. An instrument whose mapping file has an existing folder gets a group
// per file, one after another; otherwise a new instrument is created from the whole list. Both
// collect their failures in one list, which decides the final message.
void GroupsPanel::addSamplesAsGroups (const juce::StringArray& files)
{
    auto instrument = manager.getCurrentInstrument();
    if (instrument == nullptr)
    {
        manager.loadNewInstrument();
        instrument = manager.getCurrentInstrument();
        if (instrument == nullptr)
            return;
    }

    // Files that could not be copied are still named to the user, with the reason.
    std::vector<InstrumentManager::FailedSample> failed;
    const auto folder = instrument->getMappingFile().getParentDirectory();
    if (instrument->getMappingFile() != juce::File() && folder.isDirectory())
    {
        int attempted = 0;
        for (auto& f : files)
        {
            if (! addNewGroup())
                break;
            auto groups = instrument->getGroupArray();
            if (groups.isEmpty())
                break;
            // Counted only once a group exists for the file. If the third of five files gets no
            // group, attempted is 2 and the loop below reports files 2, 3 and 4 as failed.
            ++attempted;
            // addNewGroup appends, so the last entry of the freshly read array is the group just
            // made for this file.
            for (auto& failure : manager.addSamplesToGroup (groups.getLast().get(), { juce::File (f) }))
                failed.push_back (std::move (failure));
        }
        for (int i = attempted; i < files.size(); ++i)
            failed.push_back ({ juce::File (files[i]), "no new group could be made for it" });
        // Run once after the whole loop rather than after each file.
        manager.loadInstrumentMapping (instrument);
    }
    else
    {
        const auto primaries = manager.getPrimaryTags(), secondaries = manager.getSecondaryTags();
        // The new instrument is filed under the first tag of each kind, so both lists need at
        // least one entry.
        if (primaries.isEmpty() || secondaries.isEmpty())
        {
            if (notify)
                notify (2, "No Tags Available", "Primary or secondary tags are not available. Please create tags first.");
            return;
        }
        auto name = instrument->getName().trim();
        if (name.isEmpty())
            name = "New Instrument";
        const auto target = FileManager::getInstance()->getInstrumentsFolder().getChildFile (primaries[0]).getChildFile (name);
        // An existing folder of that name is left alone, and the new instrument takes a free name
        // beside it.
        if (target.exists())
            name = target.getNonexistentSibling().getFileName();
        failed = manager.createNewInstrument (name, primaries[0], secondaries[0], files);
    }

    if (! failed.empty())
    {
        // With five files and two failures this gives 3 and the title "Some Samples Not Added";
        // with five failures it gives 0 and the other title. The count relies on failed having at
        // most one entry per file.
        const int added = files.size() - (int) failed.size();
        table.updateContent();
        table.repaint();
        if (notify)
            notify (2, added > 0 ? "Some Samples Not Added" : "Samples Not Added",
                    notAddedFilesText ("Added " + juce::String (added) + " of " + juce::String (files.size()) + " sample(s) as new groups.",
                                       InstrumentManager::describeFailures (failed)));
        return;
    }

    juce::String text = "Successfully added " + juce::String (files.size()) + " sample(s) as new groups:\n\n";
    // Only the first five names are listed: eight files give five names and "... and 3 more".
    for (int i = 0; i < juce::jmin (5, files.size()); ++i)
        text << juce::File (files[i]).getFileName() << "\n";
    if (files.size() > 5)
        text << "... and " << juce::String (files.size() - 5) << " more";
    table.updateContent();
    table.repaint();
    if (notify)
        notify (1, "Samples Added", text);
}

// The table covers most of the panel, so a highlight drawn in paint would be hidden behind it.
void GroupsPanel::paintOverChildren (juce::Graphics& g)
{
    if (! dragHover)
        return;
    g.fillAll (Palette::accent.withAlpha (0.12f));
    g.setColour (Palette::accent);
    g.drawRect (getLocalBounds(), 2);
    g.setColour (Palette::text);
    g.setFont (getFont (23));
    g.drawText ("Drop audio files here", getLocalBounds(), juce::Justification::centred, true);
}

void GroupsPanel::resized()
{
    auto b = getLocalBounds();
    // In a panel 300 wide and 60 high, the strip is 40 and the button's share 100: the button is
    // 96 by 36, the title starts at 105 and is 190 wide, and the table gets the 12 pixels left
    // under the gap. The limits keep sizes from going negative in a tiny panel.
    const int strip = juce::jmin (40, b.getHeight()), buttonWidth = juce::jmin (100, b.getWidth());
    editButton.setBounds (b.getX() + 2, b.getY() + 2, juce::jmax (0, buttonWidth - 4), juce::jmax (0, strip - 4));
    titleLabel.setBounds (b.getX() + buttonWidth + 5, b.getY() + 5, juce::jmax (0, b.getWidth() - buttonWidth - 10), juce::jmax (0, strip - 10));
    b.removeFromTop (strip);
    b.removeFromTop (juce::jmin (8, b.getHeight()));
    table.setBounds (b);
}
} // namespace brc
