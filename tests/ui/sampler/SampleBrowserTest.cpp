// The sample browser against the engine's sample library: adding folders and files, the tag
// folders and sample rows, preview, loading (which closes the popup), the closer, and the
// edit-sample dialog's move, rename and delete, with "Samples.db" read back by Debian's sqlite3.

#include "SamplerUiFixtures.h"
#include "UiTestSupport.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/FileManager.h"
#include "library/SimplerManager.h"
#include "library/previews/AudioPreviewManager.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"
#include "ui/editor/MainWindow.h"
#include "ui/sampler/EditSampleDialog.h"
#include "ui/sampler/SampleBrowserPopup.h"

#include <gtest/gtest.h>

namespace
{
using orvelle::samplerui::InstrumentSuite;
using orvelle::samplerui::writeText;
using orvelle::samplerui::writeTone;

/** Rows of a query on "Samples.db", one line each, through the sqlite3 tool. */
juce::String db (const juce::String& query)
{
    // The tool opens the database file itself, so the tests see what has been stored and not the
    // list the sample manager holds in memory.
    const auto file = brc::FileManager::getInstance()->getInstallFolder().getChildFile ("Samples.db");
    juce::ChildProcess p;
    if (! p.start (juce::StringArray { "sqlite3", file.getFullPathName(), query }))
        return "<error>";
    // Reading waits for the tool to finish. trim() drops the last newline, so a single value
    // compares directly with "0", while several rows stay separated by newlines. An empty column
    // and a missing row both come back as "".
    return p.readAllProcessOutput().trim();
}

class SampleBrowser : public InstrumentSuite
{
protected:
    // Each test starts from an empty library: files first, then rows, then a refresh, because the
    // manager's list does not learn of a DELETE made by another process. The preview setting is
    // also written each time, since tests here switch it off.
    void SetUp() override
    {
        InstrumentSuite::SetUp();
        brc::FileManager::getInstance()->getSamplesFolder().deleteRecursively();
        db ("DELETE FROM samples;");
        engine().getSampleManager().refreshAvailableSamples();
        engine().getPropertyStorage().setValue (brc::PropertyStorage::playSamplePreview, true);
        sampler = engine().getSimplerManager ("Simpler-A");
        ASSERT_NE (sampler, nullptr);
        popup = std::make_unique<brc::SampleBrowserPopup> (engine(), editor(), *sampler, juce::Colours::orange);
        popup->setSize (608, 378);
        // Stands in for the file chooser: it notes which kind was asked for and answers at once
        // with `answers`. An empty array plays the part of a cancelled chooser.
        popup->choose = [this] (bool directories, std::function<void (const juce::Array<juce::File>&)> answer) {
            asked.add (directories ? "folder" : "files");
            answer (answers);
        };
        settle();
    }

    // The popup was built on the engine, editor and sampler, so it has to go before the base class
    // tears its own part down.
    void TearDown() override
    {
        engine().getAudioPreviewManager().stopPreview();
        popup.reset();
        InstrumentSuite::TearDown();
    }

    // Names are kept in row order, so an index into this list is also a row number of the folder
    // table.
    juce::StringArray folders() const
    {
        juce::StringArray names;
        for (auto& r : popup->folderTable.rows)
            names.add (r);
        return names;
    }

    /** Selects the tag's folder and returns the names listed for it. */
    juce::StringArray openFolder (const juce::String& tag)
    {
        const int row = folders().indexOf (tag);
        EXPECT_GE (row, 0) << tag;
        popup->folderTable.listBox.selectRow (row);
        settle();
        juce::StringArray names;
        for (auto& r : popup->sampleTable.rows)
            names.add (r.name);
        return names;
    }

    // Searches the manager's list and not the database, so a row changed through db() shows up
    // only after refreshAvailableSamples(). The first match wins, so names should be unique within
    // a test. ADD_FAILURE is used because gtest's ASSERT macros cannot leave a function that
    // returns a value.
    brc::SampleDescriptor recordNamed (const juce::String& name)
    {
        for (auto& d : engine().getSampleManager().getAvailableSamples())
            if (d.name == name)
                return d;
        ADD_FAILURE() << "no record " << name;
        return {};
    }

    brc::SimplerManager* sampler = nullptr;
    std::unique_ptr<brc::SampleBrowserPopup> popup;
    juce::Array<juce::File> answers;
    juce::StringArray asked;
};

TEST_F (SampleBrowser, AddFolderTakesTheAudioOfEveryLevelUnderTheFoldersName)
{
    // Three files should be taken, one from each level, and "b.WAV" shows that the extension's
    // case does not matter. The .txt, .ogg and .wave files must be passed over.
    const auto loops = sources.getChildFile ("Loops");
    writeTone (loops.getChildFile ("a.wav"));
    writeTone (loops.getChildFile ("deep/b.WAV"));
    writeTone (loops.getChildFile ("deep/deeper/c.wav"));
    writeText (loops.getChildFile ("notes.txt"), "x");
    writeText (loops.getChildFile ("deep/d.ogg"), "x");
    writeText (loops.getChildFile ("e.wave"), "x");

    EXPECT_EQ (brc::SampleBrowserPopup::audioFilesIn (loops).size(), 3);

    // Cancelled: nothing imported.
    popup->handleAddMenuResult (1);
    // Result 0 is a menu closed without a choice. It must not open a chooser, which is why `asked`
    // holds one entry after two calls.
    popup->handleAddMenuResult (0);
    settle();
    EXPECT_EQ (asked, juce::StringArray ({ "folder" }));
    EXPECT_EQ (db ("SELECT COUNT(*) FROM samples;"), "0");

    answers = { loops };
    popup->handleAddMenuResult (1);
    settle (200);
    // Files from every depth get the top folder's name as their tag, and their copies lie flat in
    // it: deep/deeper/c.wav becomes Loops/c.wav.
    EXPECT_EQ (db ("SELECT name FROM samples WHERE primaryTag='Loops' ORDER BY name;"), "a.wav\nb.WAV\nc.wav");
    EXPECT_EQ (db ("SELECT COUNT(*) FROM samples;"), "3");
    for (auto* name : { "a.wav", "b.WAV", "c.wav" })
        EXPECT_TRUE (brc::FileManager::getInstance()->getSamplesFolder().getChildFile ("Loops").getChildFile (name).existsAsFile()) << name;

    EXPECT_TRUE (folders().contains ("Loops")) << "the folder list follows without reopening";
    EXPECT_EQ (openFolder ("Loops"), juce::StringArray ({ "a.wav", "b.WAV", "c.wav" }));
}

// "Add folder" does not follow folder links: two links to each other and a link to its own
// folder end, and a link to ".." does not list the folder's files again and again.
TEST (SampleBrowserFolders, AddFolderNeverFollowsFolderLinks)
{
    // The random part of the name keeps this tree apart from that of any other run using the same
    // temp folder.
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-links-" + juce::Uuid().toString());
    const auto loops = base.getChildFile ("Loops");
    writeTone (loops.getChildFile ("a.wav"));
    writeTone (loops.getChildFile ("deep/b.wav"));
    ASSERT_TRUE (orvelle::test::makeLink (loops.getChildFile ("deep/up"), juce::File ("..")));
    ASSERT_TRUE (orvelle::test::makeLink (loops.getChildFile ("self"), loops));
    ASSERT_TRUE (orvelle::test::makeLink (loops.getChildFile ("deep/one"), loops.getChildFile ("deep/two")));
    ASSERT_TRUE (orvelle::test::makeLink (loops.getChildFile ("deep/two"), loops.getChildFile ("deep/one")));

    // The order is checked along with the content: a folder's own files come before those of its
    // subfolders. Following deep/up or self would list a.wav again under a longer path.
    EXPECT_EQ (brc::SampleBrowserPopup::audioFilesIn (loops),
               (juce::Array<juce::File> { loops.getChildFile ("a.wav"), loops.getChildFile ("deep/b.wav") }));
    orvelle::test::removeAll (base);
}

TEST_F (SampleBrowser, AddFilesGoesUnderImportedAndSelectingPreviewsOnlyWhenAsked)
{
    answers = { writeTone (sources.getChildFile ("kick.wav")), writeTone (sources.getChildFile ("snare.wav")) };
    popup->handleAddMenuResult (2);
    settle (200);
    EXPECT_EQ (asked, juce::StringArray ({ "files" }));
    EXPECT_EQ (db ("SELECT name FROM samples WHERE primaryTag='Imported' ORDER BY name;"), "kick.wav\nsnare.wav");
    ASSERT_EQ (openFolder ("Imported"), juce::StringArray ({ "kick.wav", "snare.wav" }));

    auto& previews = engine().getAudioPreviewManager();
    // The row's uuid is taken before selecting, so the wait below checks that this very sample is
    // previewed and not just that something plays. Rows are sorted by name, so row 1 is the snare.
    const auto snare = popup->sampleTable.rows[1].uuid;
    popup->sampleTable.listBox.selectRow (1);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return previews.isPreviewOf (snare); }));

    // The switch off: stops at once, is stored, and a selection plays nothing.
    popup->topBar.previewToggle.triggerClick();
    settle();
    EXPECT_FALSE (previews.isPreviewPlaying());
    // The fallback passed here is true, so a false result can only come from a stored value.
    EXPECT_FALSE ((bool) engine().getPropertyStorage().getValue (brc::PropertyStorage::playSamplePreview, true));
    // Silence alone would also be seen if the selection had never happened. The log shows that the
    // table did announce row 0, so it was the switch that kept the preview from starting.
    juce::StringArray messages;
    struct Log : juce::ActionListener
    {
        juce::StringArray& into;
        explicit Log (juce::StringArray& m) : into (m) {}
        void actionListenerCallback (const juce::String& m) override { into.add (m); }
    } log (messages);
    popup->sampleTable.addActionListener (&log);
    popup->sampleTable.listBox.selectRow (0);
    settle (200);
    // `log` lives on this stack frame, so it must be unregistered before the test returns, or the
    // table would keep a dangling pointer.
    popup->sampleTable.removeActionListener (&log);
    EXPECT_FALSE (previews.isPreviewPlaying());
    EXPECT_TRUE (messages.contains ("SampleSelected:0"));
}

TEST_F (SampleBrowser, ClickingTheSelectedSampleOrFolderAgainDeselectsIt)
{
    answers = { writeTone (sources.getChildFile ("kick.wav")), writeTone (sources.getChildFile ("snare.wav")) };
    popup->handleAddMenuResult (2);
    settle (200);
    ASSERT_EQ (openFolder ("Imported"), juce::StringArray ({ "kick.wav", "snare.wav" }));
    // With previews off, the clicks below test selection alone.
    engine().getPropertyStorage().setValue (brc::PropertyStorage::playSamplePreview, false);

    juce::StringArray messages;
    struct Log : juce::ActionListener
    {
        juce::StringArray& into;
        explicit Log (juce::StringArray& m) : into (m) {}
        void actionListenerCallback (const juce::String& m) override { into.add (m); }
    } log (messages);
    popup->sampleTable.addActionListener (&log);

    auto& samples = popup->sampleTable.listBox;
    // The row's component is looked up again for each use, because a ListBox may reuse or replace
    // its row components when it updates.
    auto rowAt = [] (juce::ListBox& box, int r) -> juce::Component&
    {
        auto* c = box.getComponentForRowNumber (r);
        EXPECT_NE (c, nullptr) << r;
        return *c;
    };
    auto centreOf = [] (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); };

    // A first click selects, a second on the same row deselects and says so.
    orvelle::uitest::click (rowAt (samples, 1), centreOf (rowAt (samples, 1)));
    EXPECT_EQ (samples.getSelectedRow(), 1);
    orvelle::uitest::click (rowAt (samples, 1), centreOf (rowAt (samples, 1)));
    EXPECT_EQ (samples.getSelectedRow(), -1);
    // The table keeps its own selected row beside the list box's, and both have to be cleared.
    EXPECT_EQ (popup->sampleTable.selectedRow, -1);
    // Action messages are delivered from the message loop, so the test pumps it until the message
    // arrives and only then removes the listener.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return messages.contains ("SampleSelected:-1"); }, 20000)) << messages.joinIntoString (" ");
    EXPECT_FALSE (engine().getAudioPreviewManager().isPreviewPlaying());
    popup->sampleTable.removeActionListener (&log);

    // The selected folder: a click on it again deselects it and the sample list empties.
    auto& folders = popup->folderTable.listBox;
    const int imported = folders.getSelectedRow();
    ASSERT_GE (imported, 0);
    orvelle::uitest::click (rowAt (folders, imported), centreOf (rowAt (folders, imported)));
    EXPECT_EQ (folders.getSelectedRow(), -1);
    EXPECT_EQ (popup->folderTable.selectedRow, -1);
    // Deselecting the folder reaches the sample table later, so the empty list is waited for and
    // not read at once.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return popup->sampleTable.rows.empty(); }, 20000));
    // Removing the key, rather than writing true, leaves no stored value behind.
    engine().getPropertyStorage().removeValue (brc::PropertyStorage::playSamplePreview);
}

TEST_F (SampleBrowser, LoadingARowGivesTheSamplerItsSampleAndClosesThePopup)
{
    answers = { writeTone (sources.getChildFile ("ride.wav"), 22050) };
    popup->handleAddMenuResult (2);
    settle (200);
    ASSERT_EQ (openFolder ("Imported"), juce::StringArray ({ "ride.wav" }));
    popup->show (false);
    // Without this check, the later wait for the popup to be hidden would pass even if it had
    // never been shown.
    ASSERT_TRUE (popup->isShown());

    // The row is built by hand, with the sample table as its listener, so load() takes the path
    // from row to table to popup without needing a row component on screen.
    brc::SampleRowComp row (engine(), *sampler, popup->sampleTable.rows[0], &popup->sampleTable, false, false, nullptr);
    row.addActionListener (&popup->sampleTable);
    EXPECT_EQ (row.shownText(), "ride");
    row.load();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! popup->isShown(); }));
    row.removeActionListener (&popup->sampleTable);
    // The popup closes without waiting for the sampler, so the sample gets a wait of its own.
    // isEmpty() is tested first because getFirst() on an empty array gives a null pointer.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] {
        const auto s = sampler->getSamples();
        return ! s.isEmpty() && s.getFirst()->descriptor.name == "ride.wav";
    }, 10000));

    // With the sampler holding it, the browser marks its tag and its row.
    popup->updateLoadedSample();
    settle (100);
    // The folder is looked up by name because its position depends on which other tags are listed.
    EXPECT_EQ (popup->folderTable.loadedRow, folders().indexOf ("Imported"));
    EXPECT_EQ (popup->sampleTable.loadedRow, 0);

    // A missing file is still listed, marked.
    juce::File (brc::FileManager::getInstance()->getSamplesFolder().getFullPathName() + recordNamed ("ride.wav").localPath).deleteFile();
    // Only the file on disk was deleted. The record remains, so the refreshed table still has a
    // row 0, and a new row component built from it shows the full file name with the mark instead
    // of the short "ride".
    popup->sampleTable.refreshSamples();
    brc::SampleRowComp gone (engine(), *sampler, popup->sampleTable.rows[0], &popup->sampleTable, false, false, nullptr);
    EXPECT_EQ (gone.shownText(), "ride.wav (missing!)");
}

TEST_F (SampleBrowser, TheCloserIgnoresTheBrowseButtonAndClosesOnPressesElsewhere)
{
    // The popup is 608 by 378 at (10, 50), so it ends at x 618 and y 428. The button lies above it
    // and `elsewhere`, at (900, 700), well outside.
    juce::Component host, button, elsewhere;
    host.setBounds (0, 0, 1200, 800);
    host.addAndMakeVisible (button);
    host.addAndMakeVisible (elsewhere);
    button.setBounds (10, 10, 100, 30);
    elsewhere.setBounds (900, 700, 50, 50);
    popup->setOwner (&host);
    popup->setTopLeftPosition (10, 50);
    popup->show (false);
    brc::SampleBrowserPopupCloser closer (popup.get(), &button, engine());

    // Every press has the same local position, so the cases differ only in the component the event
    // names.
    auto press = [] (juce::Component& c) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                                 { 5.0f, 5.0f }, now, 1, false);
    };
    closer.mouseDown (press (button));
    EXPECT_TRUE (popup->isShown());
    // The folder table is a child of the popup, so a press on a nested component has to count as
    // inside.
    closer.mouseDown (press (popup->folderTable));
    EXPECT_TRUE (popup->isShown()) << "a press inside";
    closer.mouseDown (press (elsewhere));
    EXPECT_FALSE (popup->isShown());
}

// Building on the browser fixture gives these tests a live popup, so they can check that an edit
// made in the dialog reaches the browser.
class EditSample : public SampleBrowser
{
protected:
    // Imports a new tone under the tag, refreshes the list and returns the record found by file
    // name. The import leaves its copy in a folder named after the tag, which the tests rely on
    // when they look for files.
    brc::SampleDescriptor importInto (const char* name, const juce::String& tag)
    {
        auto s = engine().getSampleManager().importSampleFromFile (writeTone (sources.getChildFile (name)), tag);
        EXPECT_NE (s, nullptr);
        engine().getSampleManager().refreshAvailableSamples();
        return recordNamed (name);
    }

    std::unique_ptr<brc::EditSampleDialog> open (const brc::SampleDescriptor& d)
    {
        auto dialog = std::make_unique<brc::EditSampleDialog> (engine(), editor(), d.uuid);
        // Nothing here gives the dialog a size, so the layout is run by hand.
        dialog->resized();
        return dialog;
    }

    // The row is found by uuid, so this still works after a rename or a change of tag. The column
    // text goes into the query as it is, which lets callers pass COUNT(*) to ask whether the
    // record exists.
    juce::String column (const char* c, const brc::SampleDescriptor& d) { return db ("SELECT " + juce::String (c) + " FROM samples WHERE uuid='" + d.uuid + "';"); }
};

TEST_F (EditSample, EveryButtonShowsItsWholeLabelInBothViews)
{
    const auto kick = importInto ("kick.wav", "Drums");
    auto dialog = open (kick);
    dialog->setBounds (0, 0, 1520, 1074);
    // Only visible buttons are measured, since the edit and confirmation views show different
    // ones. The half pixel allows for rounding in the text width.
    const auto check = [&] (const char* view)
    {
        for (auto* b : { &dialog->revealButton, &dialog->deleteButton, &dialog->saveButton, &dialog->okButton })
            if (b->isVisible())
            {
                EXPECT_LE (b->font.getStringWidthFloat (b->getButtonText()), b->getContentArea().getWidth() + 0.5f) << view << " " << b->getButtonText();
                EXPECT_TRUE (dialog->getDialogBox().toNearestInt().contains (b->getBounds())) << view << " " << b->getButtonText();
            }
    };
    check ("edit");
    // This is the tag the sample already has, so saving moves no file and simply leads on to the
    // confirmation view.
    dialog->tagBox.setText ("Drums", juce::dontSendNotification);
    dialog->saveSampleChanges();
    ASSERT_TRUE (dialog->okButton.isVisible());
    check ("confirmation");
}

TEST_F (EditSample, ATagChangeMovesTheFileAndTheRecordAndTheBrowserFollows)
{
    const auto kick = importInto ("kick.wav", "Drums");
    importInto ("bass.wav", "Bass"); // the tag exists
    const auto samplesFolder = brc::FileManager::getInstance()->getSamplesFolder();
    const auto oldFile = samplesFolder.getChildFile ("Drums/kick.wav");
    ASSERT_TRUE (oldFile.existsAsFile());

    auto dialog = open (kick);
    EXPECT_EQ (dialog->tagBox.getText(), "Drums");
    EXPECT_EQ (dialog->nameEditor.getText(), "kick.wav");
    dialog->nameEditor.setText ("Big Kick", true);
    dialog->tagBox.setText ("Bass", juce::dontSendNotification);
    // Taken before saving, because a successful save switches the dialog to the shorter
    // confirmation view.
    const float editHeight = dialog->getDialogHeight();
    ASSERT_TRUE (dialog->saveSampleChanges());
    settle();

    EXPECT_FALSE (oldFile.existsAsFile());
    // The new name goes into the record only. The file moves to the new tag's folder but is still
    // called kick.wav, and local_path is stored relative to the samples folder with a leading
    // slash.
    EXPECT_TRUE (samplesFolder.getChildFile ("Bass/kick.wav").existsAsFile());
    EXPECT_EQ (column ("local_path", kick), "/Bass/kick.wav");
    EXPECT_EQ (column ("primaryTag", kick), "Bass");
    EXPECT_EQ (column ("name", kick), "Big Kick");
    EXPECT_EQ (column ("source", kick), "VerevAdazivev");

    EXPECT_TRUE (dialog->isShowingConfirmation());
    EXPECT_EQ (dialog->titleLabel.getText(), "Sample Updated");
    EXPECT_EQ (dialog->doneMessage.getText(), "Your sample is now showing up as \"Big Kick\" under\nthe tag \"Bass\" in the samples menu.");
    EXPECT_LT (dialog->getDialogHeight(), editHeight);
    EXPECT_FALSE (dialog->saveButton.isVisible());
    EXPECT_TRUE (dialog->okButton.isVisible());

    EXPECT_TRUE (openFolder ("Bass").contains ("Big Kick"));
    // openFolder() also fails for a tag that is not listed, so "Drums" must stay in the folder
    // list although its only sample has just left.
    EXPECT_FALSE (openFolder ("Drums").contains ("Big Kick"));
}

TEST_F (EditSample, AnUnchangedTagWritesOnlyNameAndSourceAndAMissingFileMovesNothing)
{
    const auto snare = importInto ("snare.wav", "Drums");
    importInto ("pad.wav", "Pads");
    // Changed behind the manager's back, so the refresh has to come before the dialog is opened.
    db ("UPDATE samples SET source='pack' WHERE uuid='" + snare.uuid + "';");
    engine().getSampleManager().refreshAvailableSamples();

    auto dialog = open (snare);
    dialog->nameEditor.setText ("", true); // an empty name is kept as empty
    ASSERT_TRUE (dialog->saveSampleChanges());
    EXPECT_EQ (column ("name", snare), "");
    EXPECT_EQ (column ("source", snare), "pack") << "only \"user\" is renamed";
    EXPECT_EQ (column ("local_path", snare), "/Drums/snare.wav");

    // The file gone: a tag change reports the failed move and changes nothing.
    const auto file = brc::FileManager::getInstance()->getSamplesFolder().getChildFile ("Drums/snare.wav");
    ASSERT_TRUE (file.deleteFile());
    // The first dialog already shows its confirmation, so the failing save gets a fresh one. The
    // move is tried before the record is written: when it fails, the tag stays "Drums" and no
    // confirmation appears.
    auto second = open (snare);
    second->tagBox.setText ("Pads", juce::dontSendNotification);
    EXPECT_FALSE (second->saveSampleChanges());
    settle();
    EXPECT_EQ (shownMessage(), "File Move Failed: Could not move the sample file to the new tag folder.");
    EXPECT_EQ (column ("primaryTag", snare), "Drums");
    EXPECT_FALSE (second->isShowingConfirmation());

    dialog->nameEditor.setText (juce::String::repeatedString ("x", 40), true);
    EXPECT_EQ (dialog->nameEditor.getText().length(), 40) << "setText is not typing; the limit applies to typed text";
    dialog->nameEditor.clear();
    // Inserting at the caret goes through the editor's length limit as typing does: of the 40
    // characters offered to the cleared field, 32 are kept.
    dialog->nameEditor.insertTextAtCaret (juce::String::repeatedString ("y", 40));
    EXPECT_EQ (dialog->nameEditor.getText().length(), 32);
}

TEST_F (EditSample, DeleteAsksFirstAndNeverTakesTheUsersOwnFile)
{
    const auto copy = importInto ("hat.wav", "Drums");
    const auto copyFile = brc::FileManager::getInstance()->getSamplesFolder().getChildFile ("Drums/hat.wav");
    ASSERT_TRUE (copyFile.existsAsFile());

    // Captured by reference, so setting it to true later changes the reply of the `ask` already
    // installed.
    bool answer = false;
    juce::StringArray questions;
    auto dialog = open (copy);
    // Takes the place of the question box: it records the wording and replies before returning, so
    // the outcome can be checked straight after deleteSample().
    dialog->ask = [&] (const juce::String& title, const juce::String& text, std::function<void (bool)> reply) {
        questions.add (title + ": " + text);
        reply (answer);
    };
    dialog->deleteSample();
    EXPECT_EQ (questions, juce::StringArray ({ "Delete Sample: Delete \"hat.wav\" and its file from the library?" }));
    EXPECT_EQ (column ("COUNT(*)", copy), "1") << "refused: kept";
    answer = true;
    dialog->deleteSample();
    EXPECT_EQ (column ("COUNT(*)", copy), "0");
    EXPECT_FALSE (copyFile.existsAsFile());

    // A sample used where it lies: the record goes, the user's file stays.
    const auto own = writeTone (sources.getChildFile ("mine.wav"));
    const auto inPlace = importInto ("shaker.wav", "Perc");
    // Pointing original_path at the user's own file makes the record count as a sample used in
    // place. The record is fetched again after the refresh, because `inPlace` was copied before
    // this change.
    db ("UPDATE samples SET original_path='" + own.getFullPathName() + "' WHERE uuid='" + inPlace.uuid + "';");
    engine().getSampleManager().refreshAvailableSamples();
    auto second = open (recordNamed ("shaker.wav"));
    // The copied function still refers to the same `answer`, now true, and the same `questions`,
    // so this deletion is accepted and its question becomes the third entry.
    second->ask = dialog->ask;
    second->deleteSample();
    EXPECT_EQ (column ("COUNT(*)", inPlace), "0");
    EXPECT_TRUE (own.existsAsFile());
    // An ASSERT, because the next line reads index 2. The three are the refused deletion, the
    // accepted one and this one.
    ASSERT_EQ (questions.size(), 3);
    EXPECT_TRUE (questions[2].contains ("Your file stays where it is")) << questions[2];

    juce::File revealed;
    auto third = open (importInto ("tom.wav", "Drums"));
    // Replacing `reveal` catches the file that would be shown, so no file manager opens during the
    // test.
    third->reveal = [&] (const juce::File& f) { revealed = f; };
    EXPECT_TRUE (third->revealSample());
    EXPECT_EQ (revealed, brc::FileManager::getInstance()->getSamplesFolder().getChildFile ("Drums/tom.wav"));
}
} // namespace
