// The multi-key panel against the real editor and the engine's layer-A instrument manager: which
// drops it takes, the name it proposes, the create dialog's checks, and what a creation leaves
// on disk and in the engine (including a taken name, a lost file and a folder that cannot be
// made).

#include "SamplerUiFixtures.h"

#include "library/FileManager.h"
#include "ui/editor/MainWindow.h"
#include "ui/sampler/ChromatSamplerPanel.h"
#include "ui/sampler/ImportInstrumentDialog.h"
#include "ui/sampler/SampleFormats.h"

namespace
{
using namespace orvelle::samplerui;
using orvelle::uitest::countNear;

// Given to the panel as its colour and later counted in the rendered pixels of the drop highlight.
const juce::Colour engineColour (0xff2ec4b6);

class ChromatPanel : public InstrumentSuite
{
protected:
    // The panel goes first, because it was built with references to the engine, editor and manager
    // that the base fixture provides.
    void TearDown() override
    {
        panel.reset();
        processor().releaseResources();
        InstrumentSuite::TearDown();
    }

    // Places the panel in the real window, whose dialog stack the tests inspect, and lets pending
    // work settle before the test begins.
    void makePanel()
    {
        panel = std::make_unique<brc::ChromatSamplerPanel> (engine(), editor(), manager(), engineColour, "Synth-Engines-EnginesA",
                                                            "Synth-MultiSampler1");
        window().addAndMakeVisible (*panel);
        panel->setBounds (64, 138, 704, 600);
        settle();
    }

    // Tells whether the window currently shows the dialog, by looking for the pointer in its
    // dialog stack.
    bool onStack (juce::Component* c)
    {
        const auto& stack = window().getDialogStack();
        return std::find (stack.begin(), stack.end(), c) != stack.end();
    }

    // Writes n tone files, note0.wav onward, into a subfolder of the sources and returns their
    // full paths. The folder name matters, since a drop of several files proposes it as the
    // instrument's name.
    juce::StringArray tones (const juce::String& folder, int n, int frames = 441)
    {
        juce::StringArray paths;
        for (int i = 0; i < n; ++i)
            paths.add (writeTone (sources.getChildFile (folder).getChildFile ("note" + juce::String (i) + ".wav"), frames).getFullPathName());
        return paths;
    }

    // Runs the whole path from drop to finished instrument: the drop opens the dialog, submit
    // starts the creation, and the wait lets the manager finish before settle delivers the
    // results. A failed ASSERT here leaves only this helper, and the calling test goes on.
    void dropAndCreate (const juce::StringArray& paths, const juce::String& name)
    {
        panel->filesDropped (paths, 10, 10);
        ASSERT_TRUE (onStack (&panel->createDialog));
        panel->createDialog.nameEditor.setText (name, true);
        ASSERT_TRUE (panel->createDialog.submit());
        ASSERT_TRUE (manager().waitUntilIdle (10000));
        settle();
    }

    std::unique_ptr<brc::ChromatSamplerPanel> panel;
};

TEST_F (ChromatPanel, TakesOnlyAudioTheBuildDecodes)
{
    makePanel();
    const auto decodable = brc::SampleFormats::decodableExtensions();
    // The offered extensions begin with a dot and the decodable ones do not, so ".wav" is looked
    // up as "wav".
    for (const auto& e : brc::ChromatSamplerPanel::supportedExtensions())
        EXPECT_TRUE (decodable.contains (e.substring (1))) << e << " is offered but cannot be read";
    ASSERT_TRUE (decodable.contains ("wav"));

    // A real directory with an audio extension, to show that the name alone is not enough.
    const auto folder = sources.getChildFile ("folder.wav");
    folder.createDirectory();
    // One usable file is enough, and case does not matter. The "/x" paths do not exist, so a file
    // need not be on disk to be accepted while dragging. Formats that depend on the build take
    // their expected result from the decodable list.
    const struct
    {
        juce::StringArray paths;
        bool interested;
    } cases[] = {
        { {}, false },
        { { "/x/notes.txt" }, false },
        { { "/x/notes.txt", "/x/KICK.WAV" }, true },
        { { "/x/a.Aiff" }, decodable.contains ("aiff") },
        { { "/x/a.flac" }, decodable.contains ("flac") },
        { { "/x/a.wma" }, decodable.contains ("wma") },
        { { folder.getFullPathName() }, false },
        { { "/x/a.sfz" }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (panel->isInterestedInFileDrag (c.paths), c.interested) << c.paths.joinIntoString (",");

    // The invalid-drop message lists the readable formats (all five where the build has them).
    const auto names = brc::ChromatSamplerPanel::supportedFormatNames();
    EXPECT_TRUE (names.startsWith ("WAV")) << names;
    if (decodable.contains ("aiff") && decodable.contains ("flac") && decodable.contains ("mp3") && decodable.contains ("ogg"))
    {
        EXPECT_EQ (names, "WAV, AIFF, FLAC, MP3, OGG");
    }
}

TEST_F (ChromatPanel, ProposesTheFileOrFolderName)
{
    // One file gives its name without the extension; several give a folder name, here Strings
    // although the third file lies elsewhere. Files at the root have no folder name and get the
    // fallback. Characters such as ':' and '?' are dropped, so "Pad: warm?" becomes "Pad warm".
    const struct
    {
        juce::StringArray files;
        const char* name;
    } cases[] = {
        { { "/s/Drums/kick.wav" }, "kick" },
        { { "/s/Strings/a.wav", "/s/Strings/b.wav", "/s/Other/c.wav" }, "Strings" },
        { { "/a.wav", "/b.wav" }, "New Instrument" },
        { { "/s/Pad: warm?.wav" }, "Pad warm" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (brc::ChromatSamplerPanel::defaultName (c.files), c.name) << c.files[0];
}

TEST_F (ChromatPanel, ADropShowsTheCreateDialogForItsAudioOnly)
{
    makePanel();
    const auto wav = writeTone (sources.getChildFile ("Drums/kick.WAV"), 441);
    const auto txt = writeText (sources.getChildFile ("Drums/readme.txt"), "x");

    // The text file comes first, so the panel has to filter the list and not just look at its
    // first entry.
    panel->filesDropped ({ txt.getFullPathName(), wav.getFullPathName() }, 10, 10);
    ASSERT_TRUE (onStack (&panel->createDialog));
    EXPECT_EQ (panel->pendingFiles, juce::StringArray (wav.getFullPathName()));
    EXPECT_EQ (panel->createDialog.nameEditor.getText(), "kick");
    EXPECT_EQ (panel->createDialog.infoLabel.getText(),
               "Creating instrument from 1 sample(s).\nSaved to \"My Samplers\" with style \"Multi Keys\".");
    // The dialog belongs to the window and not to the panel, so it is not confined to the panel's
    // bounds.
    EXPECT_EQ (panel->createDialog.getParentComponent(), &window());

    // Cancel hides it and creates nothing.
    panel->createDialog.cancelButton.triggerClick();
    settle();
    EXPECT_FALSE (onStack (&panel->createDialog));
    EXPECT_FALSE (instrumentsFolder().getChildFile ("My Samplers").exists());

    // Nothing usable: the invalid-files message, no dialog.
    panel->filesDropped ({ txt.getFullPathName() }, 10, 10);
    settle();
    EXPECT_FALSE (onStack (&panel->createDialog));
    EXPECT_EQ (shownMessage(), "Invalid Files: No valid audio files were dropped.\n\nSupported formats: "
                                   + brc::ChromatSamplerPanel::supportedFormatNames());
}

TEST_F (ChromatPanel, TheDialogRefusesBadNamesAndStopsAt32Characters)
{
    makePanel();
    auto& dialog = panel->createDialog;
    juce::StringArray created;
    panel->filesDropped (tones ("Pads", 1), 10, 10);
    // Takes the place of the creation handler, so an accepted name is only recorded and no
    // instrument is built.
    dialog.onCreate = [&] (juce::String name) { created.add (name); };

    // Measured before any error appears, as the base for both height checks below.
    const float plainHeight = dialog.getDialogHeight();
    // A name of blanks counts as empty. The other three hold path parts or separators, which would
    // matter once the name becomes a folder on disk.
    const struct
    {
        const char* typed;
        const char* error;
    } refused[] = {
        { "", "Please enter a valid name" },
        { "   ", "Please enter a valid name" },
        { "..", "Invalid characters used for instrument name. Try removing punctuation or symbols." },
        { "up/../../x", "Invalid characters used for instrument name. Try removing punctuation or symbols." },
        { "a\\b", "Invalid characters used for instrument name. Try removing punctuation or symbols." },
    };
    for (const auto& r : refused)
    {
        dialog.nameEditor.setText (r.typed, true);
        EXPECT_FALSE (dialog.submit()) << r.typed;
        EXPECT_EQ (dialog.errorLabel.getText(), r.error) << r.typed;
    }
    EXPECT_TRUE (created.isEmpty());
    EXPECT_TRUE (onStack (&dialog)) << "a refused name keeps the dialog";
    // With an error the box gives up 14 px and gains the error text's height plus 40 px: a font
    // height of 20 would make it 46 px taller.
    EXPECT_FLOAT_EQ (dialog.getDialogHeight(), plainHeight - 14.0f + dialog.errorLabel.getFont().getHeight() + 40.0f);
    EXPECT_TRUE (dialog.errorLabel.isVisible());

    // Shown again: the error is gone.
    dialog.setVisible (false);
    dialog.setVisible (true);
    EXPECT_TRUE (dialog.errorLabel.getText().isEmpty());
    EXPECT_FLOAT_EQ (dialog.getDialogHeight(), plainHeight);

    // Typing stops at 32 characters; Return submits the trimmed name.
    dialog.nameEditor.setText ({}, true);
    dialog.nameEditor.insertTextAtCaret (juce::String::repeatedString ("x", 40));
    EXPECT_EQ (dialog.nameEditor.getText().length(), 32);
    dialog.nameEditor.setText ("  Warm Pad ", true);
    dialog.nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Return may reach the handler through the message loop, so the test polls for the name.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! created.isEmpty(); }));
    EXPECT_EQ (created, juce::StringArray ("Warm Pad"));
}

TEST_F (ChromatPanel, TheNameDialogsButtonsHoldTheirWholeCaptions)
{
    makePanel();
    brc::ImportInstrumentDialog importDialog (engine(), manager());
    auto& createDialog = panel->createDialog;

    const struct { juce::Component& dialog; brc::RoundedButton& button; } rows[] = {
        { createDialog, createDialog.createButton }, { createDialog, createDialog.cancelButton },
        { importDialog, importDialog.importButton }, { importDialog, importDialog.cancelButton },
    };

    for (const auto& row : rows)
    {
        // Setting the bounds lays out the dialog without showing it; the button widths mean
        // nothing before that.
        row.dialog.setBounds (0, 0, 1520, 1024);
        const auto& b = row.button;
        const float captionWidth = b.font.getStringWidthFloat (b.getButtonText());
        // The caption needs its own width plus the padding on both sides: a 70 px caption with 16
        // px padding needs 102 px. The next check adds a floor of 92 px for short captions.
        EXPECT_GE ((float) b.getWidth(), captionWidth + 2.0f * b.paddingX) << b.getButtonText() << " in " << b.getWidth() << " px";
        EXPECT_GE (b.getWidth(), 92) << b.getButtonText();
    }

    // Both buttons still end at the box's right edge, the cancel button 8 px before the other.
    EXPECT_EQ (createDialog.cancelButton.getRight() + 8, createDialog.createButton.getX());
    EXPECT_EQ (importDialog.cancelButton.getRight() + 8, importDialog.importButton.getX());
}

TEST_F (ChromatPanel, APressOutsideTheBoxCancels)
{
    makePanel();
    panel->filesDropped (tones ("Pads", 1), 10, 10);
    auto& dialog = panel->createDialog;
    ASSERT_TRUE (onStack (&dialog));
    const auto box = dialog.getDialogBox();
    // 20 px to the left of the box but level with it, so only the horizontal position puts the
    // press outside.
    const juce::Point<float> outside (box.getX() - 20.0f, box.getY() + 10.0f);
    const auto now = juce::Time::getCurrentTime();
    // The handler is called directly with the dialog as target and originator, as for a press that
    // hits no child component.
    dialog.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), outside, {}, 1.0f, 0, 0, 0, 0, &dialog, &dialog, now, outside,
                        now, 1, false });
    settle();
    EXPECT_FALSE (onStack (&dialog));
    EXPECT_TRUE (instrumentNames().isEmpty());
}

TEST_F (ChromatPanel, CreatingMakesTheInstrumentTheEnginePlays)
{
    makePanel();
    playLayerAAlone();
    // The silent baseline: without it, sound heard later could not be credited to the new
    // instrument.
    EXPECT_LT (loudness (60, 100), 1.0e-4f) << "layer A has no instrument yet";
    // These tones have 44100 frames and not the default 441, so there is enough sound to measure
    // when the notes are played.
    const auto paths = tones ("Strings", 7, 44100);
    panel->filesDropped (paths, 10, 10);
    EXPECT_EQ (panel->createDialog.nameEditor.getText(), "Strings");
    // Goes through the real button, unlike dropAndCreate. The confirmation appears later, so the
    // test pumps messages until it is on the stack and then waits for the manager to be idle
    // before it looks at the files.
    panel->createDialog.createButton.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return onStack (&panel->createdDialog); }));
    ASSERT_TRUE (manager().waitUntilIdle (10000));
    EXPECT_FALSE (onStack (&panel->createDialog));

    // On disk: the user's folder with the copies and a mapping of seven samples.
    const auto folder = instrumentsFolder().getChildFile ("My Samplers/Strings");
    EXPECT_TRUE (folder.getChildFile ("mapping.xml").existsAsFile());
    EXPECT_EQ (folder.getChildFile ("Samples").getNumberOfChildFiles (juce::File::findFiles), 7);

    // In the engine: the new instrument is the layer's current one, with its tags.
    auto current = manager().getCurrentInstrument();
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->getName(), "Strings");
    EXPECT_EQ (current->getPrimaryTag(), "My Samplers");
    EXPECT_EQ (current->getSecondaryTag(), "Multi Keys");
    EXPECT_TRUE (instrumentNames().contains ("Strings"));
    EXPECT_EQ (panel->instrumentEditor.browseButton.getButtonText(), "My Samplers: Strings Multi Keys");

    EXPECT_EQ (panel->createdDialog.titleLabel.getText(), "Instrument Created");
    EXPECT_EQ (panel->createdDialog.getIconType(), brc::MessageDialog::success);
    // Seven files are too many to list in full, so three are named and 7 - 3 = 4 are counted.
    EXPECT_EQ (panel->createdDialog.messageLabel.getText(),
               "Successfully created \"Strings\" with 7 sample(s).\n\nnote0.wav\nnote1.wav\nnote2.wav\n... and 4 more\n\n"
               "Saved to: My Samplers / Multi Keys");

    // The engine plays it: a note of each sample's zone sounds, a note outside every zone does not.
    int lowest = 128, highest = -1;
    for (auto* group : current->getGroupArray())
        for (auto* sample : group->getSampleArray())
        {
            // A property that is not set reads as -1 and stops the test at the checks below,
            // before a note is played from it.
            const int lo = (int) sample->state.getProperty ("loNote", -1), hi = (int) sample->state.getProperty ("hiNote", -1);
            ASSERT_GE (lo, 0);
            ASSERT_GE (hi, lo);
            // Plays the middle of the zone: for 60 to 64 that is note 62.
            EXPECT_GT (loudness ((lo + hi) / 2, 100), 1.0e-2f) << "zone " << lo << " to " << hi;
            lowest = juce::jmin (lowest, lo);
            highest = juce::jmax (highest, hi);
        }
    ASSERT_LE (lowest, highest);

    // Picks a note next to the zones that is still a valid MIDI note: below them if there is room,
    // otherwise above. If the zones reach from 0 to 127 there is no such note and the check is
    // skipped.
    if (lowest > 0)
    {
        EXPECT_LT (loudness (lowest - 1, 100), 1.0e-4f) << "below every zone";
    }
    else if (highest < 127)
    {
        EXPECT_LT (loudness (highest + 1, 100), 1.0e-4f) << "above every zone";
    }

    // Any way out hides the confirmation.
    panel->createdDialog.okButton.triggerClick();
    settle();
    EXPECT_FALSE (onStack (&panel->createdDialog));
}

TEST_F (ChromatPanel, TheConfirmationListsUpToFiveFiles)
{
    juce::Array<juce::File> files;
    for (auto* n : { "a.wav", "b.wav", "c.wav", "d.wav", "e.wav" })
        files.add (juce::File ("/s/x").getChildFile (n));
    // Up to five files are all listed, each name ending in its own line break, which is why an
    // extra empty line precedes the last sentence. A sixth file switches to the short form: three
    // names and 6 - 3 = 3 more.
    EXPECT_EQ (brc::ChromatSamplerPanel::createdMessage ("X", files, "P", "S"),
               "Successfully created \"X\" with 5 sample(s).\n\na.wav\nb.wav\nc.wav\nd.wav\ne.wav\n\n\nSaved to: P / S");
    files.add (juce::File ("/s/x/f.wav"));
    EXPECT_EQ (brc::ChromatSamplerPanel::createdMessage ("X", files, "P", "S"),
               "Successfully created \"X\" with 6 sample(s).\n\na.wav\nb.wav\nc.wav\n... and 3 more\n\nSaved to: P / S");
}

TEST_F (ChromatPanel, ATakenNameGetsANumberAndTheMessageSaysSo)
{
    makePanel();
    dropAndCreate (tones ("One", 1), "Keys");
    const auto first = instrumentsFolder().getChildFile ("My Samplers/Keys/mapping.xml");
    ASSERT_TRUE (first.existsAsFile());
    // The mapping's text is kept so that any rewrite by the second creation shows up.
    const auto before = first.loadFileAsString();

    // Two files this time, so the count in the message also tells the second instrument from the
    // first.
    dropAndCreate (tones ("Two", 2), "Keys");
    EXPECT_EQ (first.loadFileAsString(), before) << "the first instrument stays as it was";
    EXPECT_TRUE (instrumentsFolder().getChildFile ("My Samplers/Keys (2)/mapping.xml").existsAsFile());
    EXPECT_TRUE (panel->createdDialog.messageLabel.getText().startsWith ("Successfully created \"Keys (2)\" with 2 sample(s)."))
        << panel->createdDialog.messageLabel.getText();
}

TEST_F (ChromatPanel, LostFilesAndAnUnwritableFolderAreNotReportedAsSuccess)
{
    makePanel();

    // A file gone between the drop and the name: the instrument holds the other one and says so.
    auto paths = tones ("Lost", 2);
    panel->filesDropped (paths, 10, 10);
    // Deleted after the drop has accepted it and before the name is submitted, so the loss can
    // only show up during creation.
    juce::File (paths[1]).deleteFile();
    panel->createDialog.nameEditor.setText ("Half", true);
    ASSERT_TRUE (panel->createDialog.submit());
    ASSERT_TRUE (manager().waitUntilIdle (10000));
    // A partial result carries the error icon although its text begins with "Successfully"; the
    // last line gives the number of files left out.
    EXPECT_EQ (panel->createdDialog.getIconType(), brc::MessageDialog::error);
    EXPECT_TRUE (panel->createdDialog.messageLabel.getText().startsWith ("Successfully created \"Half\" with 1 sample(s)."));
    EXPECT_TRUE (panel->createdDialog.messageLabel.getText().endsWith ("\n\n1 file(s) could not be added."));

    // The tag folder's name taken by a file: nothing can be created, and the message says that.
    instrumentsFolder().getChildFile ("My Samplers").deleteRecursively();
    writeText (instrumentsFolder().getChildFile ("My Samplers"), "in the way");
    // submit still succeeds here, because the name itself is valid; the failure appears later, in
    // the confirmation dialog.
    dropAndCreate (tones ("Blocked", 1), "Blocked");
    EXPECT_EQ (panel->createdDialog.titleLabel.getText(), "Creation Failed");
    EXPECT_EQ (panel->createdDialog.getIconType(), brc::MessageDialog::error);
    EXPECT_TRUE (onStack (&panel->createdDialog));
}

TEST_F (ChromatPanel, TheDropHighlightRisesOverTheDisplayAndFades)
{
    makePanel();
    const auto display = panel->instrumentEditor.displayArea.toNearestInt();
    // The outline's left edge, inside the 4 px inset, over the display only.
    const juce::Rectangle<int> edge (display.getX() + 4, display.getY() + 40, 3, display.getHeight() - 80);

    const juce::Rectangle<int> bar (0, display.getBottom() + 4, 704, 60);
    auto shot = orvelle::uitest::renderComponent (*panel, 704, 600);
    EXPECT_EQ (countNear (shot, edge, engineColour, 16), 0);
    // The black pixels in the strip below the display, counted before the drag. An unchanged count
    // later shows that the highlight leaves the bar alone.
    const int barInk = countNear (shot, bar, juce::Colours::black, 16);

    panel->fileDragEnter ({ "/x/a.wav" }, 10, 10);
    // The highlight is animated, so the test pumps messages until it rests; the position check
    // that follows tells fully shown from not started.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel->dropHighlight.isResting(); }));
    EXPECT_FLOAT_EQ (panel->dropHighlight.position, 1.0f);
    shot = orvelle::uitest::renderComponent (*panel, 704, 600);
    // Nine tenths of the strip must have the colour, which leaves room for blended pixels: with a
    // strip 300 px high that is more than 810 of 900.
    EXPECT_GT (countNear (shot, edge, engineColour, 16), edge.getWidth() * edge.getHeight() * 9 / 10);
    EXPECT_EQ (countNear (shot, bar, juce::Colours::black, 16), barInk) << "the bottom bar is not covered";

    panel->fileDragExit ({ "/x/a.wav" });
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel->dropHighlight.isResting(); }));
    EXPECT_FLOAT_EQ (panel->dropHighlight.position, 0.0f);
    shot = orvelle::uitest::renderComponent (*panel, 704, 600);
    EXPECT_EQ (countNear (shot, edge, engineColour, 16), 0);
}
} // namespace
