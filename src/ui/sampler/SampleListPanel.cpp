/*
 * Shows the samples of one group as a table or a grid and keeps track of the selected one.
 * Messages from the groups panel, the manager and the two views arrive in actionListenerCallback,
 * which reloads the group through setGroup or moves the selection through selectFromMessage. The
 * samples array is a copy of the group's list, so a change to the group has to be followed by
 * setGroup before the views show it. Adding, deleting and renaming start from the Edit menu and
 * finish in chooser or dialog callbacks, which run after the method that opened them has returned.
 */
#include "ui/sampler/SampleListPanel.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/GroupsPanel.h"
#include "ui/sampler/InstrumentImportActions.h"
#include "ui/sampler/SampleFormats.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
void stylePill (RoundedButton& b, const juce::String& text)
{
    b.setButtonText (text);
    b.buttonStyle = 1;
    b.pillShape = true;
    b.mainColour = Palette::slate;
    // The pills' cells are narrow for their words ("Revert Saved" in 150 px, "Show Table" in
    // 126): a smaller side padding keeps every label whole.
    b.setPadding (8.0f, b.paddingY);
}

// Copies the group's samples into a list of its own; a null group gives an empty list, so setGroup
// needs no separate path for "no group".
juce::Array<Sample::Ptr> samplesOf (const Group::Ptr& group)
{
    juce::Array<Sample::Ptr> list;
    if (group != nullptr)
        for (auto* s : group->getSampleArray())
            list.add (s);
    return list;
}

// The ids start at 1 because a popup menu reports 0 when it is dismissed without a choice.
enum MenuItem
{
    addItem = 1,
    deleteItem,
    renameItem,
    selectAllItem
};
} // namespace

SampleListPanel::SampleListPanel (Engine& engineToUse, InstrumentManager& managerToUse, GroupsPanel& groups)
    : engine (engineToUse),
      manager (managerToUse),
      groupsPanel (groups),
      editButton (engineToUse, "Edit"),
      viewButton (engineToUse, "Show Grid"),
      grid (&engineToUse.getUndoManager(), &engineToUse),
      table (&engineToUse.getUndoManager()),
      menuLookAndFeel (&engineToUse.getPropertyStorage())
{
    stylePill (editButton, "Edit");
    stylePill (viewButton, "Show Grid");
    editButton.onClick = [this] { showEditMenu(); };
    viewButton.onClick = [this] { toggleView(); };
    titleLabel.setFont (getFont (6));
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    titleLabel.setJustificationType (juce::Justification::centred);

    // The table is added visible and the grid hidden. toggleView keeps exactly one of them
    // visible, and the methods that ask which view is showing rely on that.
    addAndMakeVisible (editButton);
    addAndMakeVisible (viewButton);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (table);
    addChildComponent (grid);

    grid.addActionListener (this);
    table.addActionListener (this);
    groupsPanel.addActionListener (this);
    manager.addActionListener (this);

    chooseFiles = [this, weak = std::weak_ptr<bool> (alive)] (std::function<void (const juce::Array<juce::File>&)> answer)
    {
        // The chooser is a member because it has to outlive this call: launchAsync returns at
        // once, and destroying the object would end the native dialog.
        fileChooser = std::make_unique<juce::FileChooser> ("Select Audio Files", juce::File(), SampleFormats::patternOf (SampleFormats::chooserExtensions()));
        fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::canSelectMultipleItems,
                                  [weak, answer] (const juce::FileChooser& fc)
                                  {
                                      // The weak pointer expires together with the panel's "alive"
                                      // member, so an answer that comes after the panel is gone is
                                      // dropped instead of reaching a dead object.
                                      if (! weak.expired())
                                          answer (fc.getResults());
                                  });
    };
    // The grid asks through the same chooser, then the panel shows the group again.
    grid.chooseFiles = [this] (std::function<void (const juce::Array<juce::File>&)> answer) { chooseFiles (std::move (answer)); };
    // New samples are in the group but not yet in this panel's copied list; setting the same group
    // again reads them in, without a preview.
    grid.onSamplesAdded = [this] { setGroup (grid.getGroup(), false); };
}

SampleListPanel::~SampleListPanel()
{
    *alive = false;
    grid.removeActionListener (this);
    table.removeActionListener (this);
    groupsPanel.removeActionListener (this);
    manager.removeActionListener (this);

    // The editor shows these dialogs but the panel owns them, so they are taken off the screen
    // before the members are destroyed.
    if (auto* editor = getActiveEditorInterface (engine))
    {
        if (deleteDialog != nullptr)
            editor->hideDialog (deleteDialog.get());
        if (renameDialog != nullptr)
            editor->hideDialog (renameDialog.get());
    }
}

// Rebuilds the copied list, hands it to both views and resets the selection. Both views get the
// list, even the hidden one, so neither holds samples of the previous group.
void SampleListPanel::setGroup (Group::Ptr newGroup, bool preview)
{
    group = newGroup;
    samples = samplesOf (group);
    grid.setSamples (samples);
    grid.setGroup (group, &manager);
    table.setSamples (samples);

    if (samples.isEmpty() || grid.isVisible())
    {
        selectedIndex = -1;
        selectedSample = nullptr;
    }
    else
    {
        // The index and the sample are stored before the table row is selected. If the table
        // reports that row back as "SampleSelected:0", selectFromMessage finds both already
        // matching and ignores it, so no preview starts by accident.
        selectedIndex = 0;
        selectedSample = samples.getFirst();

        if (table.getNumRows() > 0)
        {
            table.getTable().selectRow (0);
            table.getTable().scrollToEnsureRowIsOnscreen (0);
        }

        if (preview)
            previewSample (selectedSample);
    }

    // Sent on every call, also when the selection has become null, so that listeners drop a sample
    // of the group shown before.
    sendActionMessage ("SampleListPanel::selectedSampleChanged");
}

void SampleListPanel::toggleView()
{
    // This is the state before the switch. With the table showing it is false: the grid appears,
    // the table hides and the button then reads "Show Table", the view the next press brings.
    const bool gridShown = grid.isVisible();
    grid.setVisible (! gridShown);
    table.setVisible (gridShown);
    viewButton.setButtonText (gridShown ? "Show Grid" : "Show Table");

    // The view that appears is given the current list, since refreshVisibleView skips a hidden
    // view. The selection is left as it is.
    if (gridShown)
        table.setSamples (samples);
    else
    {
        grid.setSamples (samples);
        grid.repaint();
    }

    repaint();
}

// Shows changed sample properties, such as a new name, without the selection reset and the message
// that setGroup brings.
void SampleListPanel::refreshVisibleView()
{
    if (table.isVisible())
        table.setSamples (samples);
    else
    {
        grid.setSamples (samples);
        grid.repaint();
    }
}

juce::PopupMenu SampleListPanel::buildEditMenu()
{
    juce::PopupMenu menu;
    menu.addItem (addItem, "Add Sample", group != nullptr);
    menu.addItem (deleteItem, "Delete Sample", selectedSample != nullptr);
    menu.addItem (renameItem, "Rename Sample", selectedSample != nullptr);
    menu.addSeparator();
    menu.addItem (selectAllItem, "Select All", ! samples.isEmpty());
    return menu;
}

void SampleListPanel::showEditMenu()
{
    auto menu = buildEditMenu();
    menu.setLookAndFeel (&menuLookAndFeel);
    // The menu closes some time after this method returns; the safe pointer turns null if the
    // panel is deleted meanwhile, and the result is then ignored.
    juce::Component::SafePointer<SampleListPanel> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editButton), [safe] (int result) {
        if (safe != nullptr)
            safe->handleEditMenuResult (result);
    });
}

void SampleListPanel::handleEditMenuResult (int result)
{
    if (result == addItem)
        addSamples();
    else if (result == deleteItem)
        showDeleteSampleDialog();
    else if (result == renameItem)
        showRenameSampleDialog();
    // "Select All" has no action: a zone is edited one at a time.
}

void SampleListPanel::addSamples()
{
    if (group == nullptr)
    {
        showMessageDialog (engine, 2, "No Group Selected", "Please select a group first.");
        return;
    }

    if (! grid.isVisible() && ! table.isVisible())
        return;

    // Both views add through one routine (the grid's): files gone by the time the chooser
    // returns are skipped, and with none left the view says "No Group Selected".
    grid.openFileChooserForSamples();
}

// Does nothing for an empty pointer. The dialog is hidden first and then passed to deleteSoon,
// because this can run inside one of the dialog's own callbacks, and destroying it on the spot
// would free the function that is still running.
void SampleListPanel::closeDialog (std::unique_ptr<MessageDialog>& dialog)
{
    if (dialog == nullptr)
        return;
    if (auto* editor = getActiveEditorInterface (engine))
        editor->hideDialog (dialog.get());
    deleteSoon (std::move (dialog));
}

void SampleListPanel::showDeleteSampleDialog()
{
    closeDialog (deleteDialog);
    deleteDialog = std::make_unique<MessageDialog> (engine, 2);
    deleteDialog->setTitle ("Delete Sample");
    deleteDialog->setMessage ("Are you sure you want to delete this sample?");
    deleteDialog->okButton.setButtonText ("Delete");
    deleteDialog->setCancelVisible (true);
    deleteDialog->onCancel = [this] { closeDialog (deleteDialog); };
    deleteDialog->onDismiss = deleteDialog->onCancel;
    // Confirming does not close the dialog here; deleteSelectedSample closes it as its last step.
    deleteDialog->onConfirm = [this] { deleteSelectedSample(); };

    if (auto* editor = getActiveEditorInterface (engine))
        editor->showDialog (deleteDialog.get());
}

void SampleListPanel::deleteSelectedSample()
{
    // The sample is looked up in the visible view when the user confirms, not taken from
    // selectedSample, so it is the one marked on screen at that moment.
    Sample::Ptr victim;

    if (table.isVisible())
    {
        const int row = table.getSelectedRow();
        if (row >= 0 && row < samples.size())
            victim = samples[row];
    }
    else if (grid.isVisible())
    {
        victim = grid.getSelectedSample();
    }

    // The sample must still be a direct child of the shown group. A view may hold one that has
    // left the tree since, for instance through an undo, and that one is passed over.
    if (victim != nullptr && group != nullptr && victim->state.getParent() == group->state)
    {
        group->state.removeChild (victim->state, &engine.getUndoManager());
        // Beginning a new transaction after the removal keeps the next edit from being undone
        // together with it.
        engine.getUndoManager().beginNewTransaction();
        juce::Logger::writeToLog ("MappingTable Removed Sample From Group");
        sendActionMessage ("deleteSelectedSample");
        // Reads the shortened list back in. In table view this selects the first remaining sample,
        // not the neighbour of the deleted one.
        setGroup (groupsPanel.getSelectedGroup(), false);
    }

    closeDialog (deleteDialog);
}

// With an empty "name" and the path "/kits/Snare.wav" the result is "Snare". With a relative or
// empty path it falls back to the library file's name, extension included.
juce::String SampleListPanel::currentNameOf (const Sample& sample)
{
    const auto name = sample.state["name"].toString();
    if (name.isNotEmpty())
        return name;

    const auto path = sample.state["path"].toString();
    // The check for an absolute path comes first because juce::File expects one and asserts on a
    // relative path in debug builds.
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
        return juce::File (path).getFileNameWithoutExtension();

    return sample.file.getFileName();
}

void SampleListPanel::showRenameSampleDialog()
{
    if (selectedSample == nullptr)
        return;

    auto* editor = getActiveEditorInterface (engine);
    if (renameDialog != nullptr && editor != nullptr)
        editor->hideDialog (renameDialog.get());

    const auto current = currentNameOf (*selectedSample);
    deleteSoon (std::move (renameDialog));
    renameDialog = std::make_unique<SimpleTextInputDialog> (engine, "Rename Sample");
    renameDialog->descriptionLabel.setText ("Enter a new name for this sample:", juce::dontSendNotification);
    renameDialog->checkNames = false; // a display name, never a file name
    auto* dialog = renameDialog.get();
    // The raw pointer is good whenever this runs, since the dialog itself owns the function.
    renameDialog->onShow = [dialog, current] { dialog->editor.setText (current, false); };
    // A name made of spaces alone counts as empty and is refused; onSave trims the accepted text
    // in the same way.
    renameDialog->validator = [] (const juce::String& text, juce::Label& error) {
        if (text.trim().isNotEmpty())
            return true;
        error.setText ("Please provide a valid sample name.", juce::sendNotificationSync);
        return false;
    };
    // Held by the callback, so the new name goes to the sample that was selected when the dialog
    // opened, even if the selection moves before saving.
    Sample::Ptr target = selectedSample;
    renameDialog->onSave = [this, target] (const juce::String& text) {
        target->state.setProperty ("name", text.trim(), &manager.getUndoManager());
        refreshVisibleView();
        if (auto* e = getActiveEditorInterface (engine))
            e->hideDialog (renameDialog.get());
        deleteSoon (std::move (renameDialog));
    };
    renameDialog->cancelButton.onClick = [this] {
        if (auto* e = getActiveEditorInterface (engine))
            e->hideDialog (renameDialog.get());
        deleteSoon (std::move (renameDialog));
    };
    renameDialog->onDismiss = renameDialog->cancelButton.onClick; // a press outside cancels too

    // Without an editor the dialog is never shown and onShow has no occasion to fill in the name,
    // so it is set directly.
    if (editor != nullptr)
        editor->showDialog (renameDialog.get());
    else
        dialog->editor.setText (current, false);
}

void SampleListPanel::previewSample (const Sample::Ptr& sample)
{
    if (sample == nullptr || ! sample->file.existsAsFile())
        return;
    engine.getAudioPreviewManager().playPreviewFromFile (sample->file, sample->state["sampleUuid"].toString(), 1.0f);
}

// Reads messages of the form "SampleSelected:3". Anything without exactly one colon, or without a
// number after it, is ignored; the test for empty text is needed because containsOnly is true for
// an empty string.
void SampleListPanel::selectFromMessage (const juce::String& message)
{
    const auto parts = juce::StringArray::fromTokens (message, ":", {});
    if (parts.size() != 2 || ! parts[1].trim().containsOnly ("-0123456789") || parts[1].trim().isEmpty())
        return;

    const int index = parts[1].trim().getIntValue();
    // An echo names the index and the very sample already selected, as happens when code selected
    // the row. Comparing the sample too matters after a reload, when index 0 may stand for a
    // different one.
    const bool echo = index == selectedIndex && index >= 0 && index < samples.size() && samples[index] == selectedSample;
    selectedIndex = index;

    // An index outside the list, such as -1, is recorded in selectedIndex, while selectedSample
    // stays as it was and no message goes out.
    if (echo || index < 0 || index >= samples.size())
        return;

    selectedSample = samples[index];
    if (isShowing())
        previewSample (selectedSample);
    sendActionMessage ("SampleListPanel::selectedSampleChanged");

    // Keeps the table in step with a choice made in the grid. A row that is already selected is
    // left alone, which avoids a needless round of messages.
    if (index < table.getNumRows() && table.getSelectedRow() != index)
    {
        table.getTable().selectRow (index);
        table.getTable().scrollToEnsureRowIsOnscreen (index);
    }
}

void SampleListPanel::actionListenerCallback (const juce::String& message)
{
    if (message == "GroupsPanel::selectedRowChanged" || message == "deleteSelectedSample")
        setGroup (groupsPanel.getSelectedGroup(), false);
    else if (message.startsWith ("SampleSelected"))
        selectFromMessage (message);
    else if (message == "InstrumentManager update")
    {
        // A manager update while no group is selected leaves the list as it is, whereas a row
        // change in the groups panel to no group empties it.
        if (auto g = groupsPanel.getSelectedGroup())
            setGroup (g, false);
    }
}

void SampleListPanel::resized()
{
    auto r = getLocalBounds();
    auto header = r.removeFromTop (juce::jmin (40, r.getHeight()));
    // Gives a button's bounds with 2 px kept free on each side: cell (100, 130) starts at x = 102
    // and is 126 px wide. The lower limit of 0 prevents negative sizes in a very small panel.
    auto cell = [&header] (int x, int width) {
        return juce::Rectangle<int> (header.getX() + x + 2, header.getY() + 2, juce::jmax (0, width - 4), juce::jmax (0, header.getHeight() - 4));
    };
    editButton.setBounds (cell (0, 100));
    viewButton.setBounds (cell (100, 130));
    titleLabel.setBounds (235, header.getY() + 5, juce::jmax (0, getWidth() - 5 - 235), juce::jmax (0, header.getHeight() - 10));
    r.removeFromTop (juce::jmin (8, r.getHeight()));
    grid.setBounds (r);
    table.setBounds (r);
}

void SampleListPanel::paint (juce::Graphics& g) { g.fillAll (Palette::panel); }
} // namespace brc
