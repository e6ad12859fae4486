/*
 * Runs the row of buttons that load, import, create, save, edit and delete instruments, and shows
 * loading progress beside them. The buttons mostly call the manager, and its action messages come
 * back through actionListenerCallback to update the instrument's name and the progress display.
 * Menus and dialogs answer later, so their handlers fetch the current instrument again or hold the
 * one they were opened for. The load menu and its result handler share a numbering and have to be
 * changed together. Folders are moved or deleted only after a check that they lie inside the
 * instruments folder.
 */
#include "ui/sampler/SampleMappingTopBar.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/FileAccess.h"
#include "core/PropertyStorage.h"
#include "library/FileManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"

namespace brc
{
namespace
{
// Starts at 1, since 0 is what the menu reports when nothing was chosen.
enum EditItem
{
    editTagsItem = 1,
    saveItem,
    saveAsItem,
    deleteItem
};

void styleButton (RoundedButton& b, const juce::String& text, int style, juce::Colour main)
{
    b.setButtonText (text);
    b.buttonStyle = style;
    b.pillShape = true;
    b.mainColour = main;
    // The pills' cells are narrow for their words ("Revert Saved" in 150 px, "Show Table" in
    // 126): a smaller side padding keeps every label whole.
    b.setPadding (8.0f, b.paddingY);
}
} // namespace

SampleMappingTopBar::SampleMappingTopBar (Engine& engineToUse, InstrumentManager& managerToUse)
    : engine (engineToUse),
      manager (managerToUse),
      loadButton (engineToUse, "Load Instrument"),
      saveButton (engineToUse, "Save"),
      importButton (engineToUse, "Import"),
      newButton (engineToUse, "New"),
      showXmlButton (engineToUse, "Show JSON"),
      revertButton (engineToUse, "Revert Saved"),
      editButton (engineToUse, "Edit"),
      importActions (engineToUse, managerToUse),
      menuLookAndFeel (&engineToUse.getPropertyStorage())
{
    styleButton (loadButton, "Load Instrument", 0, Palette::accent);
    loadButton.secondColour = Palette::background;
    styleButton (saveButton, "Save", 1, Palette::slate);
    styleButton (importButton, "Import", 1, Palette::slate);
    styleButton (newButton, "New", 1, Palette::slate);
    styleButton (showXmlButton, "Show JSON", 1, Palette::slate);
    styleButton (revertButton, "Revert Saved", 1, Palette::slate);
    styleButton (editButton, "Edit", 1, Palette::slate);

    loadButton.onClick = [this] { showLoadInstrumentMenu(); };
    // Saving from this button is left to a listener, which receives the message and can open its
    // save dialog; "Save" in the Edit menu saves directly.
    saveButton.onClick = [this] { sendActionMessage ("SampleMappingTopBar saveButton.onClick"); };
    importButton.onClick = [this] { importActions.importInstruments(); };
    newButton.onClick = [this] { manager.loadNewInstrument(); };
    showXmlButton.onClick = [this] { showInstrumentXml(); };
    revertButton.onClick = [this] { manager.refreshInstruments(); };
    editButton.onClick = [this] { showEditMenu(); };
    importActions.setMenuTarget (&importButton);

    for (auto* b : { &loadButton, &saveButton, &importButton, &newButton, &showXmlButton, &revertButton, &editButton })
        addAndMakeVisible (b);

    loadingLabel.setJustificationType (juce::Justification::centredLeft);
    loadingLabel.setColour (juce::Label::textColourId, Palette::text);
    // Both are added hidden and appear through setLoadingShown while a load is under way.
    addChildComponent (progressBar);
    addChildComponent (loadingLabel);

    // Picks up an instrument that was loaded before this bar existed, for which no message will
    // come.
    updateInstrumentButton();
    manager.addActionListener (this);
}

SampleMappingTopBar::~SampleMappingTopBar()
{
    manager.removeActionListener (this);
    closeEditDialog();
    closeMessageDialog();
    // The window launched by showInstrumentXml deletes itself when the user closes it, and the
    // pointer is then null. One that is still open would outlive the bar, so it is deleted here.
    if (xmlWindow != nullptr)
        delete xmlWindow.getComponent();
}

void SampleMappingTopBar::updateInstrumentButton()
{
    instrument = manager.getCurrentInstrument();
    loadButton.setButtonText (instrument != nullptr ? instrument->getName() : juce::String ("Load Instrument"));
}

// Builds one submenu per tag. Ids run on across the submenus: with two instruments under the first
// tag and three under the second, the second tag's middle entry has id 4. handleLoadMenuResult
// counts in the same way to find the entry again.
juce::PopupMenu SampleMappingTopBar::buildLoadMenu() const
{
    juce::PopupMenu menu;
    const auto tags = manager.getInstruments (true);
    const auto current = manager.getCurrentInstrument();
    const auto currentUuid = current != nullptr ? current->getUuid().toString() : juce::String();
    int id = 1;

    for (const auto& tag : tags)
    {
        // An empty tag gets no submenu and uses up no id, so the numbering is unaffected.
        if (tag == nullptr || tag->entries.isEmpty())
            continue;

        juce::PopupMenu sub;
        bool holdsCurrent = false;

        for (auto* entry : tag->entries)
        {
            // Passing the entry's text through juce::Uuid brings it to one spelling, so an id
            // written with dashes still matches the same id without them.
            const bool ticked = currentUuid.isNotEmpty() && juce::Uuid (entry->uuid).toString() == currentUuid;
            holdsCurrent = holdsCurrent || ticked;
            sub.addItem (id++, entry->name, true, ticked);
        }

        // The submenu is ticked as well when it holds the current instrument, which shows where to
        // look before it is opened.
        menu.addSubMenu (tag->name, sub, true, nullptr, holdsCurrent);
    }

    // An id still at 1 means that no entry was added. The placeholder may reuse that id because it
    // is disabled and cannot be chosen.
    if (id == 1)
        menu.addItem (1, "(No instruments available)", false);

    return menu;
}

void SampleMappingTopBar::showLoadInstrumentMenu()
{
    auto menu = buildLoadMenu();
    menu.setLookAndFeel (&menuLookAndFeel);
    // The bar may be deleted while the menu is open; the pointer is null then and the choice is
    // dropped.
    juce::Component::SafePointer<SampleMappingTopBar> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&loadButton), [safe] (int result) {
        if (safe != nullptr)
            safe->handleLoadMenuResult (result);
    });
}

// Turns the menu id back into an instrument by walking the manager's list again in the order
// buildLoadMenu used. Id 4 in the example there passes over the first tag's two entries and stops
// at the second one of the next tag. A dismissed menu gives 0 and loads nothing.
void SampleMappingTopBar::handleLoadMenuResult (int n)
{
    if (n <= 0)
        return;

    int id = 1;
    for (const auto& tag : manager.getInstruments (true))
        for (auto* entry : tag->entries)
            if (id++ == n)
            {
                manager.loadInstrumentWithUuid (entry->uuid);
                return;
            }
}

void SampleMappingTopBar::showEditMenu()
{
    const bool has = manager.getCurrentInstrument() != nullptr;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addItem (editTagsItem, "Edit Tags...", has);
    menu.addSeparator();
    menu.addItem (saveItem, "Save", has);
    menu.addItem (saveAsItem, "Save As...", has);
    menu.addSeparator();
    menu.addItem (deleteItem, "Delete Instrument", has);
    juce::Component::SafePointer<SampleMappingTopBar> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editButton), [safe] (int result) {
        if (safe != nullptr)
            safe->handleEditMenuResult (result);
    });
}

void SampleMappingTopBar::handleEditMenuResult (int result)
{
    // The items were enabled when the menu opened, but the instrument may be gone by the time a
    // choice arrives, so this is checked again.
    if (manager.getCurrentInstrument() == nullptr)
        return;

    switch (result)
    {
        case editTagsItem: showEditTagsDialog(); break;
        case saveItem: saveInstrument(); break;
        case saveAsItem: showSaveAsDialog(); break;
        case deleteItem: showDeleteInstrumentDialog(); break;
        default: break;
    }
}

void SampleMappingTopBar::saveInstrument()
{
    if (manager.saveCurrentInstrument())
        showMessageDialog (engine, 1, "Saved", "Instrument saved successfully.");
    else
        showMessageDialog (engine, 2, "Save Failed", "The instrument could not be saved.");
}

// Harmless when no dialog is open, so it can be called before opening a new one and from the
// destructor. As the dialog's own onClose also leads here, the dialog goes to deleteSoon and is
// not destroyed while its callback runs.
void SampleMappingTopBar::closeEditDialog()
{
    if (editDialog == nullptr)
        return;
    if (auto* editor = getActiveEditorInterface (engine))
        editor->hideDialog (editDialog.get());
    deleteSoon (std::move (editDialog));
}

void SampleMappingTopBar::closeMessageDialog()
{
    if (messageDialog == nullptr)
        return;
    if (auto* editor = getActiveEditorInterface (engine))
        editor->hideDialog (messageDialog.get());
    deleteSoon (std::move (messageDialog));
}

void SampleMappingTopBar::showSaveAsDialog()
{
    auto current = manager.getCurrentInstrument();
    if (current == nullptr)
        return;

    closeEditDialog();
    // The same dialog serves "Edit Tags..."; here it gets another title and an onSave that saves
    // under the entered name instead of moving the existing folder.
    editDialog = std::make_unique<EditInstrumentDialog> (engine, manager, current);
    editDialog->titleLabel.setText ("Save Instrument As", juce::dontSendNotification);
    editDialog->onClose = [this] { closeEditDialog(); };
    editDialog->onSave = [this, current] (const EditInstrumentDialog::Result& r) {
        // The tags are set on the instrument and also in its tree, where the change can be undone;
        // both are done before saving.
        current->setTags (r.primaryTag, r.secondaryTag);
        current->getTree().setProperty ("primaryTag", r.primaryTag, &manager.getUndoManager());
        current->getTree().setProperty ("secondaryTag", r.secondaryTag, &manager.getUndoManager());
        // The result is kept because the list is refreshed after success and failure alike, before
        // the user is told which it was.
        const bool saved = manager.saveCurrentInstrumentWithName (r.name);
        manager.refreshInstruments();
        if (saved)
            showMessageDialog (engine, 1, "Saved", "Instrument saved as: " + r.name);
        else
            showMessageDialog (engine, 2, "Save Failed", "The instrument could not be saved.");
    };

    if (auto* editor = getActiveEditorInterface (engine))
        editor->showDialog (editDialog.get());
}

void SampleMappingTopBar::showEditTagsDialog()
{
    auto current = manager.getCurrentInstrument();
    if (current == nullptr)
        return;

    // The dialog picks one primary and one secondary tag, so it is not opened when either list is
    // empty.
    if (manager.getPrimaryTags().isEmpty() || manager.getSecondaryTags().isEmpty())
    {
        showMessageDialog (engine, 2, "No Tags Available", "No tags are available to select.");
        return;
    }

    closeEditDialog();
    editDialog = std::make_unique<EditInstrumentDialog> (engine, manager, current);
    editDialog->onClose = [this] { closeEditDialog(); };
    editDialog->onSave = [this] (const EditInstrumentDialog::Result& r) { applyEditedTags (r); };

    if (auto* editor = getActiveEditorInterface (engine))
        editor->showDialog (editDialog.get());
}

// Stores the tags and the description, then brings the folder into line with the new name and
// primary tag. Changing "Kit" under "Drums" to "Kick" under "Bass" moves Drums/Kit to Bass/Kick
// inside the instruments folder. The secondary tag has no part in the path.
void SampleMappingTopBar::applyEditedTags (const EditInstrumentDialog::Result& r)
{
    auto current = manager.getCurrentInstrument();
    if (current == nullptr)
        return;

    current->setTags (r.primaryTag, r.secondaryTag);
    current->setDescription (r.description);
    current->getTree().setProperty ("primaryTag", r.primaryTag, &manager.getUndoManager());
    current->getTree().setProperty ("secondaryTag", r.secondaryTag, &manager.getUndoManager());

    // The old name and folder are read before setName and setPath change them; afterwards there
    // would be nothing left to compare with.
    const bool renamed = r.name != current->getName();
    const auto oldFolder = current->getMappingFile().getParentDirectory();
    const auto tagFolder = FileManager::getInstance()->getInstrumentsFolder().getChildFile (r.primaryTag);
    const auto newFolder = tagFolder.getChildFile (r.name);

    // The name and the tag come from the dialog's checks; the new folder must still lie inside
    // the instruments folder, and never replace another instrument's folder.
    const bool confined = FileAccess::liesBelow (newFolder, FileManager::getInstance()->getInstrumentsFolder()) && newFolder.getParentDirectory() == tagFolder;

    if (oldFolder != newFolder || renamed)
    {
        // An instrument without a mapping file or folder on disk has nothing to move, and the
        // branch below then changes just its name.
        if (current->getMappingFile() != juce::File() && oldFolder.isDirectory())
        {
            // An existing target is accepted only when it is the instrument's own folder, as when
            // the folder already bears the new name and just the instrument's name differs.
            if (confined && (! newFolder.exists() || newFolder == oldFolder))
            {
                // The tag's folder may not exist yet, and the move needs it as its destination's
                // parent.
                tagFolder.createDirectory();
                if (oldFolder == newFolder || oldFolder.moveFileTo (newFolder))
                {
                    // Path and name are updated only once the folder is in its new place, so a
                    // failed move does not leave the instrument pointing at a folder that was
                    // never created.
                    current->setPath (newFolder.getChildFile ("mapping.xml"));
                    if (renamed)
                        current->setName (r.name);
                }
            }
        }
        else if (renamed)
        {
            current->setName (r.name);
        }
    }

    // Saving comes after the path change so that the mapping is written to the new folder, and the
    // refresh comes last so that the list is read from the finished state.
    manager.saveCurrentInstrument();
    manager.refreshInstruments();
}

void SampleMappingTopBar::showDeleteInstrumentDialog()
{
    auto current = manager.getCurrentInstrument();
    if (current == nullptr)
        return;

    closeMessageDialog();
    messageDialog = std::make_unique<MessageDialog> (engine, 2);
    messageDialog->setTitle ("Delete Instrument");
    messageDialog->setMessage ("Are you sure you want to delete \"" + current->getName()
                               + "\"?\n\nThis will permanently delete the instrument folder and all its samples.");
    messageDialog->okButton.setButtonText ("Delete");
    messageDialog->setCancelVisible (true);
    messageDialog->onCancel = [this] { closeMessageDialog(); };
    messageDialog->onDismiss = messageDialog->onCancel;
    // Confirming runs the deletion, which closes this dialog itself before it reports the result.
    messageDialog->onConfirm = [this] { deleteInstrument(); };

    if (auto* editor = getActiveEditorInterface (engine))
        editor->showDialog (messageDialog.get());
}

// Deletes the folder that holds the mapping file. An instrument without a mapping file has no
// folder to remove, so the flag stays false and the user sees "Delete Failed".
void SampleMappingTopBar::deleteInstrument()
{
    auto current = manager.getCurrentInstrument();
    bool deleted = false;

    if (current != nullptr && current->getMappingFile() != juce::File())
    {
        const auto folder = current->getMappingFile().getParentDirectory();
        const auto library = FileManager::getInstance()->getInstrumentsFolder();
        // Only an instrument folder of the library is removed, never a folder outside it.
        if (folder.isDirectory() && FileAccess::liesBelow (folder, library))
            deleted = FileAccess::removeRecursively (folder);
    }

    // The current instrument is replaced only after its folder has really gone; if the removal
    // fails it stays loaded.
    if (deleted)
    {
        manager.loadNewInstrument();
        manager.refreshInstruments();
    }

    // The question is closed first, so it is not left open beside the message with the result.
    closeMessageDialog();

    if (deleted)
        showMessageDialog (engine, 1, "Deleted", "Instrument deleted successfully.");
    else
        showMessageDialog (engine, 2, "Delete Failed", "Failed to delete the instrument folder.");
}

// Turns "a\nb\n" into "1: a\n2: b\n". addLines reports an extra empty line after a final line
// break, and removing it keeps a third number from appearing; a blank line in the middle keeps its
// number. Empty text gives an empty result.
juce::String SampleMappingTopBar::numberedLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    if (text.endsWithChar ('\n') || text.endsWithChar ('\r'))
        lines.remove (lines.size() - 1); // the last line's end, not an empty line after it
    juce::String out;
    for (int i = 0; i < lines.size(); ++i)
        out << juce::String (i + 1) << ": " << lines[i] << "\n";
    return out;
}

void SampleMappingTopBar::showInstrumentXml()
{
    auto current = manager.getCurrentInstrument();
    if (current == nullptr)
    {
        showMessageDialog (engine, 2, "No Instrument Loaded", "Please load an instrument to view its JSON.");
        return;
    }

    auto* text = new juce::TextEditor();
    text->setMultiLine (true, true);
    text->setReadOnly (true);
    text->setScrollbarsShown (true);
    text->setText (numberedLines (current->getTree().toXmlString()), false);
    text->setSize (800, 900);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Dialog Window";
    options.dialogBackgroundColour = juce::Colour (0xff0e345a);
    // The window takes ownership of the text editor and deletes it along with itself, so it must
    // not be deleted here.
    options.content.setOwned (text);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    // Keeps it to one window at a time: an earlier one still open is removed, and the new one
    // shows the tree as it is now. The text is a snapshot and does not follow later edits.
    if (xmlWindow != nullptr)
        delete xmlWindow.getComponent();
    xmlWindow = options.launchAsync();
    if (xmlWindow != nullptr)
        xmlWindow->centreWithSize (800, 900);
}

void SampleMappingTopBar::setLoadingShown (bool shown)
{
    progressBar.setVisible (shown);
    loadingLabel.setVisible (shown);
}

// Turns the manager's messages into the state of the progress display and of the load button,
// which bears the current instrument's name. Messages it does not recognise are ignored.
void SampleMappingTopBar::actionListenerCallback (const juce::String& message)
{
    if (message.startsWith ("InstrumentManager::progressUpdated:"))
    {
        // The value follows the first space of the message: a text ending in ": 0.5" gives 0.5 and
        // the label "Loading: 50%". The cast cuts off the fraction, so 0.999 still reads 99%.
        const auto v = message.fromFirstOccurrenceOf (" ", false, false).trim().getDoubleValue();
        progress = v;
        loadingLabel.setText ("Loading: " + juce::String ((int) (v * 100.0)) + "%", juce::dontSendNotification);
        // Visible strictly between 0 and 1, so a report of exactly 0 or 1 hides the display even
        // if no finish message has come yet.
        setLoadingShown (v > 0.0 && v < 1.0);
    }
    else if (message == "InstrumentManager::mappingLoadStart")
    {
        progress = 0.0;
        loadingLabel.setText ("Loading: 0%", juce::dontSendNotification);
        setLoadingShown (true);
    }
    else if (message == "InstrumentManager::mappingLoadFinished")
    {
        progress = 1.0;
        loadingLabel.setText ("Loading: 100%", juce::dontSendNotification);
        setLoadingShown (false);
        updateInstrumentButton();
    }
    else if (message == "InstrumentManager::instrumentLoadFinished" || message == "InstrumentManager::update"
             || message == "InstrumentManager update")
    {
        updateInstrumentButton();
    }
    else if (message == "InstrumentManager::instrumentLoadFailed" || message == "InstrumentManager::notifyMappingLoadFailed")
    {
        // The display is hidden and set back to zero before the message appears, so the next load
        // does not start from an old percentage.
        setLoadingShown (false);
        progress = 0.0;
        loadingLabel.setText ("Loading: 0%", juce::dontSendNotification);
        showMessageDialog (engine, 2, "Load Failed", "Failed to load the instrument.");
    }
}

void SampleMappingTopBar::resized()
{
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    row.alignItems = juce::FlexBox::AlignItems::center;
    const juce::FlexItem::Margin margin (0.0f, 4.0f, 0.0f, 4.0f);
    const std::pair<juce::Component*, float> first[] = { { &newButton, 100.0f }, { &importButton, 100.0f }, { &editButton, 100.0f },
                                                         { &saveButton, 100.0f }, { &showXmlButton, 145.0f }, { &revertButton, 150.0f } };
    for (const auto& [c, w] : first)
        row.items.add (juce::FlexItem (*c).withWidth (w).withHeight (36.0f).withMargin (margin));
    // The empty item takes up the spare width and pushes the load button and the progress display
    // to the right. Widths and margins of the other items add up to 1151 px, so a bar 1300 px wide
    // has a gap of 149 px.
    row.items.add (juce::FlexItem().withFlex (1.0f));
    row.items.add (juce::FlexItem (loadButton).withWidth (200.0f).withHeight (36.0f).withMargin (margin));
    // Space for the bar and its label is reserved even while they are hidden, so the buttons do
    // not shift when a load begins.
    row.items.add (juce::FlexItem (progressBar).withWidth (100.0f).withHeight (36.0f));
    row.items.add (juce::FlexItem (loadingLabel).withWidth (100.0f).withHeight (36.0f));
    row.performLayout (getLocalBounds());
}
} // namespace brc
