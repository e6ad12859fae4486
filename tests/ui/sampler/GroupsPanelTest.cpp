// The groups column of the mapping editor against the real instrument manager: names, new,
// rename and delete, and one undo history for the groups tree.

#include "MappingEditorFixture.h"
#include "SamplerUiFixtures.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"
#include "UiTestSupport.h"
#include "ui/editor/MainWindow.h"
#include "ui/sampler/GroupsPanel.h"

#include <gtest/gtest.h>

namespace
{
using orvelle::samplerui::InstrumentSuite;
using orvelle::samplerui::MessageLog;
using orvelle::samplerui::startLoading;
using orvelle::samplerui::writeSfz;

// Every test here starts with the instrument "Harp" loaded and a GroupsPanel built straight on the
// same engine and manager. The tests act through the panel and then check both sides: the labels
// the table shows, through shownNames(), and the stored tree, through groups().
class GroupsPanelSuite : public InstrumentSuite
{
protected:
    void SetUp() override
    {
        InstrumentSuite::SetUp();
        // The order matters: the preset is imported first because startLoading finds it by name,
        // and the panel is built last so that it starts with a current instrument. A failed ASSERT
        // leaves SetUp early and GoogleTest skips the test body, but TearDown still runs, so the
        // panel may be null there.
        ASSERT_TRUE (manager().importSfzPreset (writeSfz (sources.getChildFile ("Harp"), "Harp.sfz"), "Harp", "Strings", "Bright"));
        startLoading (manager(), "Harp");
        ASSERT_TRUE (manager().waitUntilIdle (10000));
        ASSERT_NE (manager().getCurrentInstrument(), nullptr);
        settle();
        panel = std::make_unique<brc::GroupsPanel> (engine(), manager());
        panel->setSize (260, 400);
        settle();
    }
    void TearDown() override
    {
        // The panel was built on engine() and manager(), so it goes before the base fixture is
        // torn down. Resetting a null pointer is harmless when SetUp stopped early.
        panel.reset();
        InstrumentSuite::TearDown();
    }

    // Reads the text from the label components in column 2, so it sees what the table displays and
    // not what the tree holds. A row without a label component is skipped, which means an index
    // equals its row number only while every row before it has one. Reading past the end of a
    // juce::StringArray gives an empty string, so a missing row fails a comparison instead of
    // crashing.
    juce::StringArray shownNames()
    {
        juce::StringArray names;
        for (int r = 0; r < panel->getNumRows(); ++r)
            if (auto* l = dynamic_cast<juce::Label*> (panel->getTable().getCellComponent (2, r)))
                names.add (l->getText());
        return names;
    }

    // Compares addresses only and never reads through the pointer, so the waits below can still
    // call it after the dialog has closed. Null counts as not on the stack.
    bool onStack (juce::Component* dialog)
    {
        const auto& stack = window().getDialogStack();
        return dialog != nullptr && std::find (stack.begin(), stack.end(), dialog) != stack.end();
    }

    /** A press in the dialog's dimmed surround, outside its box. */
    static void pressOutside (brc::DialogBase& dialog)
    {
        // The point lies ten pixels right of and below the box's bottom-right corner. The dialog
        // must extend at least that far past its box for the press to land on the surround.
        const auto box = dialog.getDialogBox();
        orvelle::uitest::click (dialog, { box.getRight() + 10.0f, box.getBottom() + 10.0f });
    }

    // Looks the node up again on each call, so it follows the current instrument, which must
    // exist. The returned juce::ValueTree is a handle on the live data, not a snapshot: edits and
    // undo show through it.
    juce::ValueTree groups() { return manager().getCurrentInstrument()->getTree().getChildWithName ("GROUPS"); }

    std::unique_ptr<brc::GroupsPanel> panel;
};

TEST_F (GroupsPanelSuite, NamesNewGroupsAndRenamesThemWithUndo)
{
    // The number of groups comes from the imported preset, so the expected rows are worked out
    // from it. With start = 1, two new groups take rows 1 and 2; the last is row start + 1 = 2 and
    // is named "Group 3", which is start + 2 because names count from one.
    const int start = panel->getNumRows();
    ASSERT_GE (start, 1);
    ASSERT_TRUE (panel->addNewGroup());
    ASSERT_TRUE (panel->addNewGroup());
    EXPECT_EQ (panel->getNumRows(), start + 2);
    EXPECT_EQ (panel->getSelectedRow(), start + 1); // the new group is selected
    EXPECT_EQ (shownNames()[start + 1], "Group " + juce::String (start + 2));

    // Empty, spaces only and a tab are all blank once trimmed. The static check supplies the
    // message, and the rename must refuse the same input.
    for (const char* refused : { "", "   ", "\t" })
    {
        EXPECT_EQ (brc::GroupsPanel::findNameProblem (refused), "Please provide a valid group name.");
        EXPECT_FALSE (panel->renameSelectedGroup (refused));
    }
    // The stored name is the trimmed one, and it must match in the label and in the tree.
    ASSERT_TRUE (panel->renameSelectedGroup ("  Mallets  "));
    EXPECT_EQ (shownNames()[start + 1], "Mallets");
    EXPECT_EQ (groups().getChild (start + 1)["name"].toString(), "Mallets");

    // A single undo must take back the rename and leave the added group in place, so the row is
    // still there under its generated name. The table is told to refresh before its labels are
    // read again.
    ASSERT_TRUE (manager().getUndoManager().undo());
    panel->getTable().updateContent();
    EXPECT_EQ (shownNames()[start + 1], "Group " + juce::String (start + 2));
}

TEST_F (GroupsPanelSuite, ANewGroupStaysSelectedThroughTheMappingRebuildAndAnotherInstrumentStartsAtTheFirst)
{
    // The first load's own messages have to be delivered before the group is added: they select
    // row 0 and would otherwise overwrite the selection under test. The log starts after them, so
    // a finished load counted below comes from the rebuild that adding a group sets off.
    ASSERT_TRUE (deliverPosted());
    MessageLog loads (manager());
    ASSERT_TRUE (panel->addNewGroup());
    const int row = panel->getSelectedRow();
    // The new row must not be 0, or the wait for row 0 at the end would already be true before the
    // second instrument is loaded.
    ASSERT_GT (row, 0);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return loads.count ("InstrumentManager::instrumentLoadFinished") > 0; }, 20000));
    ASSERT_TRUE (deliverPosted());
    // The panel's selected row and the table's own selected row are read separately, and both have
    // to survive the rebuild.
    EXPECT_EQ (panel->getSelectedRow(), row);
    EXPECT_EQ (panel->getTable().getSelectedRow(), row);

    ASSERT_TRUE (manager().importSfzPreset (orvelle::samplerui::writeSfz (sources.getChildFile ("Lute"), "Lute.sfz"), "Lute", "Strings", "Warm"));
    startLoading (manager(), "Lute");
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    // An idle manager does not mean the panel has heard of the new instrument yet, so the message
    // loop is pumped until the selection moves to the first row.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel->getSelectedRow() == 0; }, 20000));
}

TEST_F (GroupsPanelSuite, UndoNeverRemovesTheWrongGroup)
{
    // A deep copy is needed here: a plain juce::ValueTree assignment would share the data and
    // change along with the edits.
    const auto before = groups().createCopy();
    ASSERT_TRUE (panel->addNewGroup());
    ASSERT_TRUE (panel->renameSelectedGroup ("Added"));
    // Deleting a group other than the newest shifts "Added" down by one index. An undo that relied
    // on the old index would then remove or rename a different group.
    panel->getTable().selectRow (0);
    ASSERT_EQ (panel->getSelectedRow(), 0);
    panel->deleteSelectedGroup();
    EXPECT_EQ (panel->getSelectedRow(), -1);
    EXPECT_EQ (panel->getSelectedGroup(), nullptr);
    ASSERT_EQ (groups().getChild (groups().getNumChildren() - 1)["name"].toString(), "Added");

    // Undo in reverse order: the deletion comes back at its own place, then the rename and the
    // added group go; the original groups are exactly as they were.
    auto& undo = manager().getUndoManager();
    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (groups().getChild (0).isEquivalentTo (before.getChild (0)));
    ASSERT_TRUE (undo.undo());
    ASSERT_TRUE (undo.undo());
    // Equivalence covers the properties and the children in their order, so a group restored at
    // the wrong place would fail here too.
    EXPECT_TRUE (groups().isEquivalentTo (before));
}

TEST_F (GroupsPanelSuite, DeletingAsksOnTheEditorsStackAndDeletesNothingWithoutASelection)
{
    // The log covers the whole test, so the single groupDeleted expected at the end also has to
    // hold after the delete without a selection and the two abandoned questions.
    MessageLog log (*panel);
    const int start = panel->getNumRows();
    panel->deleteSelectedGroup(); // nothing selected
    EXPECT_EQ (panel->getNumRows(), start);

    panel->selectFirstGroupIfNone();
    ASSERT_EQ (panel->getSelectedRow(), 0);

    // Cancel and a press outside the box both close the question and keep the group.
    for (int way = 0; way < 2; ++way)
    {
        // The second pass opens the question again, which also shows that cancelling leaves the
        // panel able to ask once more.
        panel->confirmDeleteGroup();
        // The panel owns the dialog. This raw pointer is read only while the dialog is open; after
        // it closes, only its address is compared.
        auto* dialog = panel->deleteDialog.get();
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (onStack (dialog));
        EXPECT_EQ (dialog->titleLabel.getText(), "Delete Group");
        EXPECT_EQ (dialog->messageLabel.getText(), "Are you sure you want to delete this group and all its samples?");
        EXPECT_EQ (dialog->okButton.getButtonText(), "Delete");
        EXPECT_TRUE (dialog->cancelButton.isVisible());
        if (way == 0)
            dialog->cancelButton.triggerClick();
        else
            pressOutside (*dialog);
        // Closing has two halves that are both awaited: the panel lets go of its dialog and the
        // editor's stack no longer lists it. JUCE delivers triggerClick through the message loop,
        // so nothing would have happened yet without pumping.
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel->deleteDialog == nullptr && ! onStack (dialog); }, 20000)) << way;
        EXPECT_EQ (panel->getNumRows(), start);
    }

    panel->confirmDeleteGroup();
    auto* dialog = panel->deleteDialog.get();
    ASSERT_NE (dialog, nullptr);
    dialog->okButton.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel->deleteDialog == nullptr && ! onStack (dialog); }, 20000));
    EXPECT_EQ (panel->getNumRows(), start - 1);
    EXPECT_EQ (panel->getSelectedRow(), -1);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return log.count ("GroupsPanel::groupDeleted") == 1; }, 20000));
    // The deletion left nothing selected, so a direct rename is refused and the rename dialog is
    // not even created.
    EXPECT_FALSE (panel->renameSelectedGroup ("Nothing selected"));
    panel->showRenameGroupDialog();
    EXPECT_EQ (panel->renameDialog, nullptr) << "no rename without a selection";
}

TEST_F (GroupsPanelSuite, DeletingTheOnlyGroupLeavesNoSelectionAndOnlyNewGroupEnabled)
{
    // Builds the menu anew on each call, so the result reflects the selection at that moment. It
    // returns the texts of the enabled items in menu order.
    const auto enabled = [this]
    {
        juce::StringArray on;
        const auto menu = panel->buildEditMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isEnabled)
                on.add (it.getItem().text);
        return on;
    };
    // Messages still waiting from the load would select row 0 later and disturb the checks for an
    // empty selection.
    ASSERT_TRUE (deliverPosted());
    // Deleting clears the selection, so each pass selects the last row again before it deletes.
    while (panel->getNumRows() > 1)
    {
        panel->getTable().selectRow (panel->getNumRows() - 1);
        panel->deleteSelectedGroup();
    }
    ASSERT_EQ (panel->getNumRows(), 1);
    panel->getTable().selectRow (0);
    EXPECT_EQ (enabled(), juce::StringArray ({ "New Group", "Delete Group", "Rename Group" }));
    panel->deleteSelectedGroup();
    EXPECT_EQ (panel->getNumRows(), 0);
    EXPECT_EQ (panel->getSelectedRow(), -1);
    EXPECT_EQ (enabled(), juce::StringArray ({ "New Group" }));

    // "New Group" from the menu adds a group and selects it.
    const auto menu = panel->buildEditMenu();
    // Runs the item's own callback without showing the menu, which tests the wiring between the
    // entry and the panel.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "New Group" && it.getItem().action)
            it.getItem().action();
    EXPECT_EQ (panel->getNumRows(), 1);
    EXPECT_EQ (panel->getSelectedRow(), 0);
    EXPECT_EQ (enabled(), juce::StringArray ({ "New Group", "Delete Group", "Rename Group" }));
}

TEST_F (GroupsPanelSuite, RenamingKeepsTheDialogOpenForABlankNameAndClosesOnAPressOutside)
{
    ASSERT_TRUE (deliverPosted()); // the load's own messages select row 0 when they arrive
    ASSERT_TRUE (panel->addNewGroup());
    const int row = panel->getSelectedRow();
    // Rows count from zero and generated names from one: a new group at row 1 is shown as "Group
    // 2".
    const auto shown = "Group " + juce::String (row + 1);

    panel->showRenameGroupDialog();
    auto* dialog = panel->renameDialog.get();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (onStack (dialog));
    EXPECT_EQ (dialog->titleLabel.getText(), "Rename Group");
    EXPECT_EQ (dialog->descriptionLabel.getText(), "Enter a new name for this group:");
    EXPECT_TRUE (dialog->descriptionLabel.isVisible());
    EXPECT_EQ (dialog->editor.getText(), shown);

    for (const char* blank : { "", "   " })
    {
        // The first name's error is cleared first, so the second must raise its own.
        dialog->editor.setText (blank, true);
        dialog->errorLabel.setText ({}, juce::sendNotificationSync);
        // The click arrives through the message loop, so the error text is awaited. Since it was
        // emptied just before, a non-empty label can only come from this attempt.
        dialog->saveButton.triggerClick();
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog->errorLabel.getText().isNotEmpty(); }, 20000));
        EXPECT_EQ (dialog->errorLabel.getText(), "Please provide a valid group name.");
        EXPECT_EQ (panel->renameDialog.get(), dialog) << "the dialog stays open";
        EXPECT_TRUE (onStack (dialog));
    }
    EXPECT_EQ (shownNames()[row], shown);

    // Abandoning the dialog after refused names must leave the group's name as it was.
    pressOutside (*dialog);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel->renameDialog == nullptr && ! onStack (dialog); }, 20000));
    EXPECT_EQ (shownNames()[row], shown);

    panel->showRenameGroupDialog();
    dialog = panel->renameDialog.get();
    ASSERT_NE (dialog, nullptr);
    // The dialog opens afresh for a name that is accepted. Its outer spaces are dropped, so "
    // Bells " is stored as "Bells", and submitting closes the dialog without losing the selected
    // row.
    dialog->editor.setText ("  Bells ", true);
    dialog->submit();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel->renameDialog == nullptr && ! onStack (dialog); }, 20000));
    EXPECT_EQ (panel->getSelectedRow(), row);
    EXPECT_EQ (shownNames()[row], "Bells");
    ASSERT_TRUE (manager().getUndoManager().undo());
    panel->getTable().updateContent();
    EXPECT_EQ (shownNames()[row], shown) << "one undo step takes the rename back";
}

} // namespace

namespace
{
TEST (GroupsPanelFiles, DropsTakeAudioExtensionsInAnyCase)
{
    struct Case
    {
        const char* path;
        bool taken;
    };
    // Only the last extension counts, whatever its case: "kick.wav.bak" ends in .bak and is
    // refused, and "/a/wav" has no extension at all.
    const Case cases[] = { { "/a/kick.wav", true }, { "/a/KICK.WAV", true }, { "/a/pad.flac", true }, { "/a/x.opus", true },
                           { "/a/notes.txt", false }, { "/a/wav", false }, { "/a/kick.wav.bak", false }, { "", false } };
    for (const auto& c : cases)
        EXPECT_EQ (brc::GroupsPanel::isSupportedAudioFile (c.path), c.taken) << c.path;
}

TEST_F (GroupsPanelSuite, DroppedFilesBecomeOneGroupEachAndAreReported)
{
    juce::StringArray messages;
    // Takes the place of the panel's message display and keeps each report as "icon title: text",
    // so one string comparison covers all three parts.
    panel->notify = [&] (int icon, const juce::String& title, const juce::String& text) { messages.add (juce::String (icon) + " " + title + ": " + text); };
    const int start = panel->getNumRows();

    // The drag is turned away when no file in it is supported. The drop itself is still called
    // directly, because it must report the problem and add nothing on its own account.
    EXPECT_FALSE (panel->isInterestedInFileDrag ({ "/x/readme.txt" }));
    panel->filesDropped ({ sources.getChildFile ("readme.txt").getFullPathName() }, 0, 0);
    EXPECT_EQ (messages, juce::StringArray ({ "2 Invalid Files: No valid audio files were dropped." }));
    EXPECT_EQ (panel->getNumRows(), start);

    panel->fileDragEnter ({}, 0, 0);
    EXPECT_TRUE (panel->isDragHovering());
    panel->fileDragExit ({});
    EXPECT_FALSE (panel->isDragHovering());

    juce::StringArray files;
    for (auto* name : { "a.wav", "b.wav", "c.wav" })
        files.add (orvelle::samplerui::writeTone (sources.getChildFile (name)).getFullPathName());
    // An unsupported file among supported ones is left out silently: the report below counts three
    // samples and does not mention it.
    files.add (sources.getChildFile ("skip.txt").getFullPathName());
    messages.clear();
    panel->filesDropped (files, 0, 0);
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    settle();
    EXPECT_EQ (messages, juce::StringArray ({ "1 Samples Added: Successfully added 3 sample(s) as new groups:\n\na.wav\nb.wav\nc.wav\n" }));
    ASSERT_EQ (groups().getNumChildren(), start + 3);
    // Dropped files keep their order, one group with one sample each, after the existing groups.
    // For i = 2 the expected ending is 'a' + 2, which gives "c.wav".
    for (int i = 0; i < 3; ++i)
    {
        const auto g = groups().getChild (start + i);
        ASSERT_EQ (g.getNumChildren(), 1);
        EXPECT_TRUE (g.getChild (0)["path"].toString().endsWith (juce::String::charToString ((juce::juce_wchar) ('a' + i)) + ".wav")) << g.getChild (0)["path"].toString();
    }

    // A file that cannot be copied (gone by the time it is added, or a named pipe) is named
    // with its reason in a warning instead of the success message; the others become groups.
    const auto pipe = sources.getChildFile ("pipe.wav");
    ASSERT_TRUE (orvelle::test::makeNamedPipe (pipe));
    const int before = groups().getNumChildren();
    messages.clear();
    // The two files that fail sit between two good ones, so "e.wav" only arrives if the panel
    // carries on after a failure.
    panel->filesDropped ({ orvelle::samplerui::writeTone (sources.getChildFile ("d.wav")).getFullPathName(),
                           sources.getChildFile ("gone.wav").getFullPathName(), pipe.getFullPathName(),
                           orvelle::samplerui::writeTone (sources.getChildFile ("e.wav")).getFullPathName() },
                         0, 0);
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    settle();
    ASSERT_EQ (messages.size(), 1);
    // Only the start of the message is compared, which leaves the reason given for the pipe open.
    EXPECT_TRUE (messages[0].startsWith ("2 Some Samples Not Added: Added 2 of 4 sample(s) as new groups.\n\nCould not add:\n"
                                         "gone.wav: the file does not exist\npipe.wav: "))
        << messages[0];
    juce::StringArray added;
    // Collects the samples of the groups added since the last count, by file name only, because
    // the stored path need not be the dropped one.
    for (int i = before; i < groups().getNumChildren(); ++i)
        for (const auto& sample : groups().getChild (i))
            added.add (juce::File::createFileWithoutCheckingPath (sample["path"].toString()).getFileName());
    EXPECT_EQ (added, juce::StringArray ({ "d.wav", "e.wav" }));

    // More than five: the first five names and the count of the rest.
    files.clear();
    // Seven files, n0 to n6: the first five names end with n4, and 7 - 5 = 2 are left for the
    // closing count.
    for (int i = 0; i < 7; ++i)
        files.add (orvelle::samplerui::writeTone (sources.getChildFile ("n" + juce::String (i) + ".wav")).getFullPathName());
    messages.clear();
    panel->filesDropped (files, 0, 0);
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].endsWith ("n4.wav\n... and 2 more")) << messages[0];
}
} // namespace
