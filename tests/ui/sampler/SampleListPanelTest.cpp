// The samples column of the mapping editor against a real instrument: the table/grid switch,
// the selection and its messages, deleting with one undo history, renaming and adding.

#include "MappingEditorFixture.h"
#include "core/Engine.h"
#include "ui/sampler/SampleMappingDialog.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using orvelle::samplerui::MappingEditorSuite;
using orvelle::samplerui::MessageLog;

class SampleListPanelSuite : public MappingEditorSuite
{
protected:
    // An ASSERT in a helper leaves only the helper, so a test calling this goes on even when no
    // group was selected.
    void selectFirstGroup()
    {
        groups->selectFirstGroupIfNone();
        settle();
        ASSERT_NE (list->group, nullptr);
    }
};

TEST_F (SampleListPanelSuite, TheViewButtonSwitchesBetweenTableAndGrid)
{
    EXPECT_TRUE (list->table.isVisible());
    EXPECT_FALSE (list->grid.isVisible());
    // The button names the view a click would bring, not the one on show.
    EXPECT_EQ (list->viewButton.getButtonText(), "Show Grid");

    // triggerClick posts the click as a message, so nothing has changed until settle has run.
    list->viewButton.triggerClick();
    settle();
    EXPECT_TRUE (list->grid.isVisible());
    EXPECT_FALSE (list->table.isVisible());
    EXPECT_EQ (list->viewButton.getButtonText(), "Show Table");

    list->viewButton.triggerClick();
    settle();
    EXPECT_TRUE (list->table.isVisible());
    EXPECT_EQ (list->viewButton.getButtonText(), "Show Grid");
}

TEST_F (SampleListPanelSuite, ShowingAGroupSelectsItsFirstSampleOnlyInTheTable)
{
    // The log is attached before the group is shown, so that it catches the very first selection
    // message.
    MessageLog log (*list);
    selectFirstGroup();
    ASSERT_EQ (sampleFiles(), juce::StringArray ({ "low.wav", "mid.wav", "high.wav" }));
    EXPECT_EQ (list->samples.size(), 3);
    EXPECT_EQ (list->selectedIndex, 0);
    EXPECT_EQ (list->selectedSample, list->samples[0]);
    EXPECT_EQ (list->table.getSelectedRow(), 0);
    EXPECT_GE (log.count ("SampleListPanel::selectedSampleChanged"), 1);

    list->toggleView(); // the grid: a group shown there starts with no selection
    // Cleared after the switch, so the count of one below belongs to setGroup alone.
    log.messages.clear();
    list->setGroup (firstGroup(), false);
    settle();
    EXPECT_EQ (list->selectedIndex, -1);
    EXPECT_EQ (list->selectedSample, nullptr);
    // Losing the selection is announced too, so that listeners can drop the sample they were
    // showing.
    EXPECT_EQ (log.count ("SampleListPanel::selectedSampleChanged"), 1);

    // An empty group clears the selection and still says so.
    list->toggleView();
    // Back in the table the first group gets a selection again, which gives the empty group below
    // something to clear.
    list->setGroup (firstGroup(), false);
    brc::Group::Ptr empty (new brc::Group (juce::ValueTree ("GROUP"), nullptr));
    settle();
    log.messages.clear();
    list->setGroup (empty, false);
    settle();
    EXPECT_TRUE (list->samples.isEmpty());
    EXPECT_EQ (list->selectedSample, nullptr);
    EXPECT_EQ (log.count ("SampleListPanel::selectedSampleChanged"), 1);
}

TEST_F (SampleListPanelSuite, SelectionMessagesOutOfRangeOrUnreadableAreIgnored)
{
    selectFirstGroup();
    MessageLog log (*list);

    // The rows run in order on one panel, and each starts from the state the row before it left.
    struct Case
    {
        const char* message;
        int index;     // selectedIndex afterwards
        int sample;    // the sample selected afterwards (index into samples)
        bool announced;
    };
    // With three samples the valid indices are 0 to 2. "SampleSelected:3" therefore moves
    // selectedIndex to 3 but leaves the sample of index 2 from the row before, and sends no
    // message. The last two rows cannot be read as one number and leave the index at -1.
    const Case cases[] = {
        { "SampleSelected:2", 2, 2, true },
        { "SampleSelected:3", 3, 2, false },  // one past the end: index kept, sample not
        { "SampleSelected:1", 1, 1, true },
        { "SampleSelected:-1", -1, 1, false }, // the table's "nothing selected"
        { "SampleSelected:x", -1, 1, false },
        { "SampleSelected:1:2", -1, 1, false },
    };

    for (const auto& c : cases)
    {
        log.messages.clear();
        list->actionListenerCallback (c.message);
        settle();
        EXPECT_EQ (list->selectedIndex, c.index) << c.message;
        EXPECT_EQ (list->selectedSample, list->samples[c.sample]) << c.message;
        EXPECT_EQ (log.count ("SampleListPanel::selectedSampleChanged") > 0, c.announced) << c.message;
    }
    // Row 1 comes from the last valid message; the -1 and the two unreadable ones after it do not
    // move the table's own selection.
    EXPECT_EQ (list->table.getSelectedRow(), 1) << "the table follows a selection made elsewhere";
}

TEST_F (SampleListPanelSuite, DeletingTakesTheSelectedSampleAndUndoNeverTakesAnother)
{
    selectFirstGroup();
    auto& undo = engine().getUndoManager();
    const auto groupTree = firstGroup()->state;
    // createCopy is deep, so the edits below do not reach it and it can serve as the state to
    // return to.
    const auto before = groupTree.createCopy();

    // A sample added to the group (the engine's history), then an older one deleted.
    undo.beginNewTransaction();
    // The transaction opened just before makes the addition an undo step of its own.
    manager().addSamplesToGroup (firstGroup().get(), { orvelle::samplerui::writeTone (sources.getChildFile ("extra.wav"), 4410) });
    // Closes the addition's step, so that the deletion further down cannot be merged into it and
    // undone together with it.
    undo.beginNewTransaction();
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    settle();
    // Shown again so that the panel's list includes the sample just added.
    list->setGroup (firstGroup(), false);
    ASSERT_EQ (sampleFiles(), juce::StringArray ({ "low.wav", "mid.wav", "high.wav", "extra.wav" }));

    // Index 1 is mid.wav, which is older than the last addition. An undo that went by index or by
    // latest addition would hit the wrong sample.
    list->actionListenerCallback ("SampleSelected:1");
    list->showDeleteSampleDialog();
    ASSERT_NE (list->deleteDialog, nullptr);
    EXPECT_EQ (list->deleteDialog->titleLabel.getText(), "Delete Sample");
    EXPECT_EQ (list->deleteDialog->messageLabel.getText(), "Are you sure you want to delete this sample?");
    list->deleteDialog->onCancel();
    settle();
    EXPECT_EQ (sampleFiles().size(), 4) << "cancel deletes nothing";

    // Cancelling kept the selection, so the new dialog is still about mid.wav.
    list->showDeleteSampleDialog();
    list->deleteDialog->onConfirm();
    settle();
    EXPECT_EQ (sampleFiles(), juce::StringArray ({ "low.wav", "high.wav", "extra.wav" }));
    EXPECT_EQ (list->samples.size(), 3) << "the table shows the group again";
    EXPECT_EQ (list->table.getNumRows(), 3);

    // Undo brings the deleted sample back at its place; the next undo takes the added one, not
    // whatever now sits at its old index.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (sampleFiles(), juce::StringArray ({ "low.wav", "mid.wav", "high.wav", "extra.wav" }));
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (sampleFiles(), juce::StringArray ({ "low.wav", "mid.wav", "high.wav" }));
    // Compares the whole tree, so properties and order must be restored as well as the file names.
    EXPECT_TRUE (groupTree.isEquivalentTo (before));
}

TEST_F (SampleListPanelSuite, DeletingInTheGridRemovesTheSelectedBox)
{
    selectFirstGroup();
    list->toggleView();
    // The dialog opens even without a selection, so it is the confirm handler that has to cope
    // with having no sample.
    list->showDeleteSampleDialog();
    list->deleteDialog->onConfirm(); // nothing selected on the grid: nothing removed
    settle();
    EXPECT_EQ (sampleFiles().size(), 3);

    // The index counts from zero, so this is high.wav and the two samples before it remain.
    list->grid.selectSample (2);
    settle();
    list->showDeleteSampleDialog();
    list->deleteDialog->onConfirm();
    settle();
    EXPECT_EQ (sampleFiles(), juce::StringArray ({ "low.wav", "mid.wav" }));
    EXPECT_NE (list->grid.getBox (1), nullptr);
    EXPECT_EQ (list->grid.getBox (2), nullptr) << "the grid holds two boxes now";
}

TEST_F (SampleListPanelSuite, RenamingOffersTheCurrentNameRefusesBlanksAndCanBeUndone)
{
    // The order of choice is the stored name first, then the file name of an absolute path without
    // its extension ("kick"), then the name of the sample's file with its extension ("tone.wav").
    struct Case
    {
        juce::String name, path, expected;
    };
    const auto kick = sources.getChildFile ("kick.wav").getFullPathName();
    const Case cases[] = {
        { "Snare", kick, "Snare" },
        { "", kick, "kick" },
        { "", "Samples/x.wav", "tone.wav" }, // a relative path: the library file's own name
    };
    for (const auto& c : cases)
    {
        brc::Sample s;
        s.state.setProperty ("name", c.name, nullptr).setProperty ("path", c.path, nullptr);
        // Set for all rows although just the last one falls back to it, which shows that a name or
        // an absolute path wins over the file.
        s.file = sources.getChildFile ("tone.wav");
        EXPECT_EQ (brc::SampleListPanel::currentNameOf (s), c.expected) << c.path;
    }

    selectFirstGroup();
    list->actionListenerCallback ("SampleSelected:1");
    list->showRenameSampleDialog();
    settle();
    ASSERT_NE (list->renameDialog, nullptr);
    // Kept to check that a refused name leaves the same dialog open. It must not be used after the
    // accepted submit, when renameDialog is reset.
    auto* dialog = list->renameDialog.get();
    EXPECT_EQ (dialog->descriptionLabel.getText(), "Enter a new name for this sample:");
    EXPECT_EQ (dialog->editor.getText(), "mid.wav") << "a relative path: the library file's name";

    // Three spaces count as blank: the text is trimmed before it is judged.
    dialog->editor.setText ("   ", true);
    dialog->submit();
    EXPECT_EQ (dialog->errorLabel.getText(), "Please provide a valid sample name.");
    EXPECT_EQ (list->renameDialog.get(), dialog) << "the dialog stays open";
    // A missing name and an empty one both pass, since either means that the refused text was not
    // stored.
    EXPECT_FALSE (list->samples[1]->state.hasProperty ("name") && list->samples[1]->state["name"].toString().isNotEmpty());

    // Spaces at both ends are trimmed, so "  Middle " is stored as "Middle".
    dialog->editor.setText ("  Middle ", true);
    dialog->submit();
    settle();
    EXPECT_EQ (list->samples[1]->state["name"].toString(), "Middle");
    EXPECT_EQ (list->renameDialog, nullptr);
    // The rename goes through the manager's undo history. The check is for "not Middle", because
    // the sample may have had no stored name before.
    ASSERT_TRUE (manager().getUndoManager().undo());
    EXPECT_NE (list->samples[1]->state["name"].toString(), "Middle");
}

TEST_F (SampleListPanelSuite, AddingNeedsAGroupAndAddsTheChosenFiles)
{
    int asked = 0;
    juce::Array<juce::File> answer;
    // Stands in for the file chooser: it counts the requests and replies at once with whatever
    // answer holds at that moment.
    list->chooseFiles = [&] (std::function<void (const juce::Array<juce::File>&)> reply) { ++asked; reply (answer); };

    list->setGroup (nullptr, false);
    list->addSamples();
    settle();
    // The missing group is noticed before the chooser opens, so the user is not asked for files
    // that could not be added.
    EXPECT_EQ (asked, 0);
    EXPECT_EQ (shownMessage(), "No Group Selected: Please select a group first.");

    selectFirstGroup();
    // The answer is still empty here, which is how a cancelled chooser reports.
    list->addSamples(); // cancelled
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (sampleFiles().size(), 3);

    answer = { orvelle::samplerui::writeTone (sources.getChildFile ("ride.wav"), 4410) };
    list->addSamples();
    // The new sample is loaded in the background, so the group is read after the manager has
    // become idle.
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    settle();
    EXPECT_EQ (sampleFiles(), juce::StringArray ({ "low.wav", "mid.wav", "high.wav", "ride.wav" }));
    EXPECT_EQ (list->table.getNumRows(), 4);

    // The table view skips files gone by the time the chooser returns, and says so when none is left.
    answer = { sources.getChildFile ("gone.wav") };
    list->addSamples();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return shownMessage().isNotEmpty(); }, 20000));
    // The wording differs from the message for a missing group above, which tells the two refusals
    // apart.
    EXPECT_EQ (shownMessage(), "No Group Selected: Please select a group before adding samples.");
    EXPECT_EQ (list->table.getNumRows(), 4);
}

TEST_F (SampleListPanelSuite, TheGridAddsChosenFilesToItsGroupAndNeedsOne)
{
    juce::Array<juce::File> answer;
    int asked = 0;
    list->chooseFiles = [&] (std::function<void (const juce::Array<juce::File>&)> reply) { ++asked; reply (answer); };
    selectFirstGroup();
    list->toggleView();
    ASSERT_TRUE (list->isGridShown());

    // Files gone by the time the chooser returns are skipped; none left is the grid's message.
    answer = { sources.getChildFile ("gone.wav") };
    // The chosen file was not written to disk, so nothing is left to add once missing files are
    // skipped.
    list->addSamples();
    EXPECT_EQ (asked, 1);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return shownMessage().isNotEmpty(); }, 20000));
    EXPECT_EQ (shownMessage(), "No Group Selected: Please select a group before adding samples.");
    EXPECT_EQ (sampleFiles().size(), 3);
    // Closing the dialog empties shownMessage; otherwise the next wait would end at once on the
    // old text.
    window().hideTopDialog();

    // One file gone among them: the others join, and the message names the one that did not.
    answer = { orvelle::samplerui::writeTone (sources.getChildFile ("crash.wav"), 4410), sources.getChildFile ("gone.wav") };
    list->addSamples();
    // Checked without waiting: on the grid the zone joins the group during the call itself, as the
    // chooser's reply is immediate here.
    EXPECT_EQ (sampleFiles(), juce::StringArray ({ "low.wav", "mid.wav", "high.wav", "crash.wav" }));
    ASSERT_NE (list->grid.getBox (3), nullptr) << "the new zone is on the grid";
    EXPECT_EQ (list->samples.size(), 4);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return shownMessage().isNotEmpty(); }, 20000));
    // One of the two files exists, hence "1 of 2", with the reason given on a line for the file
    // left out.
    EXPECT_EQ (shownMessage(), "Some Samples Not Added: Added 1 of 2 sample(s) to the group.\n\nCould not add:\ngone.wav: the file does not exist\n");
    window().hideTopDialog();

    // A grid with no group asks, then says so and adds nothing.
    answer = { orvelle::samplerui::writeTone (sources.getChildFile ("tom.wav"), 4410) };
    // Takes the group from the grid alone. The instrument's group stays as it was, so sampleFiles
    // can still show that nothing was added.
    list->grid.setGroup (nullptr, &manager());
    list->grid.openFileChooserForSamples();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return shownMessage().isNotEmpty(); }, 20000));
    EXPECT_EQ (shownMessage(), "No Group Selected: Please select a group before adding samples.");
    // tom.wav does exist, so the missing group is what keeps it out and the count stays at four.
    EXPECT_EQ (sampleFiles().size(), 4);

    // Cancelled: nothing happens.
    window().hideTopDialog();
    answer.clear();
    list->grid.openFileChooserForSamples();
    // The grid still has no group, yet an empty choice ends quietly before that is reported.
    EXPECT_EQ (shownMessage(), "");
}

TEST_F (SampleListPanelSuite, FilesChosenWhileAnotherGroupIsShownJoinTheGroupTheChooserOpenedFor)
{
    std::function<void (const juce::Array<juce::File>&)> reply;
    // Stores the callback instead of calling it, so the test decides when the chooser returns and
    // can change the group in between.
    list->chooseFiles = [&] (std::function<void (const juce::Array<juce::File>&)> answer) { reply = std::move (answer); };
    selectFirstGroup();
    list->toggleView();
    ASSERT_TRUE (list->isGridShown());
    list->addSamples();
    // Calling an empty std::function throws, so the test stops here if the chooser was not asked.
    ASSERT_TRUE (reply != nullptr);

    // The user moves to another group before the chooser returns.
    brc::Group::Ptr other (new brc::Group (juce::ValueTree ("GROUP"), nullptr));
    list->setGroup (other, false);
    // The reply arrives with the other group on show, so the target has to be the group remembered
    // when the chooser opened.
    reply ({ orvelle::samplerui::writeTone (sources.getChildFile ("crash.wav"), 4410) });

    EXPECT_EQ (sampleFiles(), juce::StringArray ({ "low.wav", "mid.wav", "high.wav", "crash.wav" }));
    EXPECT_EQ (other->getSampleArray().size(), 0);
    EXPECT_EQ (list->group, other) << "the panel stays on the group the user moved to";
    EXPECT_TRUE (list->samples.isEmpty());
    // The grid shows the other group, so the new sample must not appear as a box there.
    EXPECT_EQ (list->grid.getBox (0), nullptr);
    EXPECT_FALSE (shownMessage().startsWith ("No Group Selected")) << shownMessage();
}

TEST_F (SampleListPanelSuite, TheEditMenuEnablesWhatTheSelectionAllows)
{
    // Lists the texts of the enabled items and leaves out separators, whose text is empty. The
    // menu is built anew on each call to reflect the current group, and held in a local because
    // the iterator walks its items.
    auto enabled = [this] {
        juce::StringArray on;
        const auto menu = list->buildEditMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isEnabled && it.getItem().text.isNotEmpty())
                on.add (it.getItem().text);
        return on;
    };
    list->setGroup (nullptr, false);
    EXPECT_EQ (enabled(), juce::StringArray());
    selectFirstGroup();
    // Deleting and renaming are enabled because showing the group in the table also selects its
    // first sample.
    EXPECT_EQ (enabled(), juce::StringArray ({ "Add Sample", "Delete Sample", "Rename Sample", "Select All" }));
}

TEST_F (SampleListPanelSuite, EveryPillOfTheMappingPanelShowsItsWholeLabel)
{
    // A complete mapping panel at a fixed size, so that the buttons get the widths of a real
    // layout.
    brc::SampleMappingPanel mapping (engine(), editor(), manager(), {});
    mapping.setSize (1152, 828);
    settle();
    for (const bool grid : { false, true })
    {
        // Switches only when needed, so the table is measured first and the grid second whichever
        // view the panel starts in.
        if (mapping.sampleListPanel.isGridShown() != grid)
            mapping.sampleListPanel.toggleView();
        // A std::function, because the lambda has to call itself by name to walk down the
        // component tree.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            // isVisible reports the component's own flag and not its parents', so buttons inside a
            // hidden parent are measured too.
            if (auto* b = dynamic_cast<brc::RoundedButton*> (&c); b != nullptr && c.isVisible() && b->getButtonText().isNotEmpty())
            {
                // Half a pixel is allowed for fractional text widths: a content width of 60
                // accepts a label up to 60.5 wide.
                EXPECT_LE (b->font.getStringWidthFloat (b->getButtonText()), b->getContentArea().getWidth() + 0.5f) << b->getButtonText();
            }
            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (mapping);
    }
}

TEST_F (SampleListPanelSuite, TheMappingPanelAsksTheGroupQuestionsInTheEditorsDialogs)
{
    brc::SampleMappingPanel mapping (engine(), editor(), manager(), {});
    mapping.setSize (1152, 828);
    settle();
    // The panel selects the first group by itself; the test has not clicked anything yet.
    ASSERT_EQ (mapping.groupsPanel.getSelectedRow(), 0);
    EXPECT_EQ (mapping.sampleListPanel.samples.size(), 3) << "the first group is shown";

    mapping.groupsPanel.showRenameGroupDialog();
    ASSERT_NE (mapping.groupsPanel.renameDialog, nullptr);
    // Refers into the dialog owned by the panel, so it is valid until the accepted submit below
    // resets renameDialog.
    auto& rename = *mapping.groupsPanel.renameDialog;
    EXPECT_EQ (rename.editor.getText(), "Group 1");
    rename.editor.setText ("  ", true);
    rename.submit();
    // Read from the same dialog, which has to stay open after a blank name.
    EXPECT_EQ (rename.errorLabel.getText(), "Please provide a valid group name.");
    rename.editor.setText ("Kit Pieces", true);
    rename.submit();
    // Read from the instrument's own group, so the new name must have reached the model and not
    // just the panel's list.
    EXPECT_EQ (firstGroup()->state["name"].toString(), "Kit Pieces");
    EXPECT_EQ (mapping.groupsPanel.renameDialog, nullptr);

    mapping.groupsPanel.confirmDeleteGroup();
    ASSERT_NE (mapping.groupsPanel.deleteDialog, nullptr);
    EXPECT_EQ (mapping.groupsPanel.deleteDialog->messageLabel.getText(), "Are you sure you want to delete this group and all its samples?");
    mapping.groupsPanel.deleteDialog->onCancel();
    // Cancelling closes the dialog as well as keeping the group, which is checked next.
    EXPECT_EQ (mapping.groupsPanel.deleteDialog, nullptr);
    ASSERT_NE (firstGroup(), nullptr);
}
} // namespace
