// The instrument editor against the real editor and manager: its texts and image, the
// sound-designer pencil and right click, the edit dialog and what an edit does to the folders,
// files dropped on it, and the save dialog (name check, overwrite question, real outcomes).

#include "SamplerUiFixtures.h"

#include "core/PropertyStorage.h"
#include "ui/editor/MainWindow.h"
#include "ui/sampler/EditInstrumentDialog.h"
#include "ui/sampler/InstrumentEditor.h"
#include "ui/sampler/InstrumentNames.h"
#include "ui/sampler/SampleMappingDialog.h"
#include "ui/sampler/SaveInstrumentDialog.h"
#include "ui/toolkit/dialogs/MessageDialog.h"

namespace
{
using namespace orvelle::samplerui;
using orvelle::uitest::countNear;

// Starts with neither an instrument nor a panel. Each test picks its own order of addInstrument(),
// load() and makePanel(), because a panel must cope both with an instrument that is already loaded
// and with one loaded later.
class InstrumentEditorPanel : public InstrumentSuite
{
protected:
    void SetUp() override
    {
        InstrumentSuite::SetUp();
        // Sound design is off unless a test turns it on, so the pencil and the right click start
        // out disabled.
        settings().removeValue (brc::PropertyStorage::soundDesignEnabled);
    }
    void TearDown() override
    {
        // The panel is a child of the window and was built on the engine and manager, so it has to
        // go before the base fixture ends them.
        panel.reset();
        InstrumentSuite::TearDown();
    }

    void addInstrument (const char* name, const char* primary, const char* secondary)
    {
        ASSERT_TRUE (manager().importSfzPreset (writeSfz (sources.getChildFile (name), juce::String (name) + ".sfz"), name, primary, secondary));
    }

    // Returns once the manager is idle and the named instrument is current. The ASSERTs leave only
    // this helper, so after a failure the test itself runs on.
    void load (const juce::String& name)
    {
        startLoading (manager(), name);
        ASSERT_TRUE (manager().waitUntilIdle (10000));
        ASSERT_NE (manager().getCurrentInstrument(), nullptr);
        ASSERT_EQ (manager().getCurrentInstrument()->getName(), name);
        settle();
    }

    // The size is part of the tests: the pixel areas and button bounds below are worked out from
    // 704 x 600.
    void makePanel()
    {
        panel = std::make_unique<brc::InstrumentEditor> (engine(), editor(), manager(), juce::Colour (0xffe08a3c), "A", "Synth-MultiSampler1");
        window().addAndMakeVisible (*panel);
        panel->setBounds (64, 138, 704, 600);
        settle();
    }

    // Calls the panel's mouseDown directly with the right button set. The panel must exist, and
    // whether a dialog opens depends on the sound design setting.
    void rightClick()
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> at (100.0f, 100.0f);
        panel->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                            1.0f, 0, 0, 0, 0, panel.get(), panel.get(), now, at, now, 1, false });
    }

    // Finds the first dialog of the given type on the window's stack, or null if there is none.
    // The stack keeps the dialog, so the pointer must not be used once that dialog has been
    // closed.
    template <typename T>
    T* onStack()
    {
        for (auto* d : window().getDialogStack())
            if (auto* t = dynamic_cast<T*> (d))
                return t;
        return nullptr;
    }

    std::unique_ptr<brc::InstrumentEditor> panel;
};

TEST_F (InstrumentEditorPanel, ShowsTheLoadedInstrumentsTextsAndTheImageOfItsTagFolder)
{
    makePanel();
    EXPECT_EQ (panel->browseButton.getButtonText(), "Load Instrument");
    EXPECT_EQ (panel->instrumentImage, nullptr);

    addInstrument ("Felt", "Keys", "Soft");
    // An image in the primary-tag folder serves every instrument of the tag.
    writeText (instrumentsFolder().getChildFile ("Keys/instrument.svg"),
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect width="100" height="50" fill="#000000"/></svg>)");
    // The image file is written before the load because the panel looks for it when an instrument
    // is shown; a file added later needs showLoadedInstrument().
    load ("Felt");
    EXPECT_EQ (panel->browseButton.getButtonText(), "Keys: Felt Soft");
    ASSERT_NE (panel->instrumentImage, nullptr);
    // The SVG is black, so the orange can only come from the tint.
    EXPECT_EQ (panel->instrumentImage->currentColour, juce::Colour (0xffe08a3c)) << "tinted in the engine colour";

    // An empty secondary tag leaves its blank.
    brc::Instrument plain (brc::Instrument::createInstrumentTree ("Plain", {}, juce::Uuid().toString(), "Keys", {}, nullptr), {}, nullptr);
    // The heading is the primary tag, a colon, the name, a blank and the secondary tag. With no
    // secondary tag the blank stays at the end.
    EXPECT_EQ (brc::InstrumentEditor::headingText (plain), "Keys: Plain ");
}

TEST_F (InstrumentEditorPanel, TheDividerBeforeTheVolumeStandsClearOfTheTuneCaption)
{
    // At the width of an engine column: the divider is the one column of the bar's number row
    // inked from top to bottom; the "Fine Tune" caption must keep a blank column from it.
    makePanel();
    panel->setBounds (64, 138, 656, 235);
    settle();
    const auto image = orvelle::uitest::paintImage (panel->getWidth(), panel->getHeight(),
                                                    [&] (juce::Graphics& g) { panel->paintEntireComponent (g, true); });
    const auto& tune = *panel->tuneSlider;
    const auto& vol = *panel->volSlider;
    // A pixel just right of the tune slider, in its last row, stands for the bar's plain
    // background. Everything below is judged against it, so the spot must stay free of drawing.
    const auto background = image.getPixelAt (tune.getRight() + 1, tune.getBottom() - 1);
    // A pixel counts as inked when it differs from the background by more than the tolerance of 6.
    const auto inked = [&] (int x, int y) { return ! orvelle::uitest::isNear (image.getPixelAt (x, y), background, 6); };

    // Searches from the middle of the tune slider towards the volume slider and stops at the first
    // column that is inked almost throughout. Starting at the middle skips the left half of the
    // caption.
    int divider = -1;
    for (int x = tune.getBounds().getCentreX(); x < vol.getX() && divider < 0; ++x)
    {
        int rows = 0;
        for (int y = tune.getY(); y < tune.getBottom(); ++y)
            rows += inked (x, y) ? 1 : 0;
        // At least 90 percent of the rows must be inked, written in whole numbers to avoid
        // rounding: with a height of 40, 36 rows are enough. Letters fill only part of the height
        // and so do not pass for a divider.
        if (rows * 10 >= tune.getHeight() * 9)
            divider = x;
    }
    // Has to stop the test, since the loop below would otherwise read columns to the left of the
    // image.
    ASSERT_GE (divider, 0) << "no divider between the tune and the volume";

    // Looks at the two columns left of the divider, in the upper half of the slider only; one
    // inked pixel there is enough to fail.
    bool blank = true;
    for (int y = tune.getY(); y < tune.getY() + tune.getHeight() / 2; ++y)
        blank = blank && ! inked (divider - 1, y) && ! inked (divider - 2, y);
    EXPECT_TRUE (blank) << "the tune caption runs into the divider at x " << divider;
}

TEST_F (InstrumentEditorPanel, AWideImageIsCentredAndATallOneFillsFromTheTop)
{
    addInstrument ("Felt", "Keys", "Soft");
    const auto engineColour = juce::Colour (0xffe08a3c);
    // The rectangle fills the whole picture in black, so pixels in the engine colour show exactly
    // where the tinted image was drawn.
    const auto svg = [] (int w, int h)
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + juce::String (w) + "\" height=\"" + juce::String (h)
             + "\"><rect width=\"" + juce::String (w) + "\" height=\"" + juce::String (h) + "\" fill=\"#000000\"/></svg>";
    };
    const auto image = instrumentsFolder().getChildFile ("Keys/Felt/instrument.svg");

    // 704 x 600: the display area is 532 high, the image area 296 x 468 at (32, 32).
    writeText (image, svg (400, 50));
    load ("Felt");
    // Made after the load this time, so the panel has to pick up the current instrument by itself.
    makePanel();
    auto shot = orvelle::uitest::renderComponent (*panel, 704, 600);
    // Fitted to a width of 296, a 400 x 50 image is 37 high. The area's middle is 32 + 234 = 266,
    // so centred 8 px higher it spans about y 240 to 276, far below this strip.
    EXPECT_EQ (countNear (shot, { 40, 34, 280, 20 }, engineColour, 12), 0) << "nothing at the top";
    // The strip from y 245 to 265 lies wholly inside the image. It has 280 x 20 = 5600 pixels, so
    // 4000 leaves room for differences at the edges.
    EXPECT_GT (countNear (shot, { 40, 245, 280, 20 }, engineColour, 12), 4000) << "centred, 8 px above the middle";

    writeText (image, svg (50, 400));
    // The file changed but the instrument did not, so nothing makes the panel read the image again
    // unless it is told to.
    panel->showLoadedInstrument();
    shot = orvelle::uitest::renderComponent (*panel, 704, 600);
    EXPECT_GT (countNear (shot, { 40, 34, 280, 20 }, engineColour, 12), 4000) << "filled from the top";
    // At a width of 296 the 50 x 400 image would be 2368 high, so it runs past the display area
    // and is cut at y 532.
    EXPECT_GT (countNear (shot, { 40, 500, 280, 20 }, engineColour, 12), 4000) << "cut off by the display area";
    // The strip starts one pixel below the display area, which ends at 600 - 68 = 532.
    EXPECT_EQ (countNear (shot, { 40, 533, 260, 6 }, engineColour, 12), 0) << "never over the bottom bar";

    // The drop highlight over the display area: the outline and the words in the engine colour.
    panel->fileDragEnter ({}, 0, 0);
    // The highlight fades in, so the picture is taken only when it has reached its full strength.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel->dropHighlight.position == 1.0f; }));
    shot = orvelle::uitest::renderComponent (*panel, 704, 600);
    // The strip has 3 x 300 = 900 pixels, nearly all of which must be in the colour.
    EXPECT_GT (countNear (shot, { 4, 100, 3, 300 }, engineColour, 12), 800) << "the 3 px outline";
    // Letters have soft edges that blend into the background, hence the wider tolerance and the
    // low count.
    EXPECT_GT (countNear (shot, { 400, 280, 250, 30 }, engineColour, 40), 20) << "the words right of the image";
}

TEST_F (InstrumentEditorPanel, ThePencilAndTheRightClickBelongToSoundDesigners)
{
    addInstrument ("Felt", "Keys", "Soft");
    load ("Felt");
    makePanel();

    EXPECT_FALSE (panel->mappingButton.isVisible());
    // With the setting off the press must be ignored, although an instrument is loaded.
    rightClick();
    EXPECT_EQ (onStack<brc::EditInstrumentDialog>(), nullptr);

    settings().setValue (brc::PropertyStorage::soundDesignEnabled, true);
    // The existing panel has to follow the setting; it is not built again.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel->mappingButton.isVisible(); }));
    // The button is 20 px square and ends at x 696 and y 524, which leaves 8 px to the right edge
    // and 8 px to the bottom bar at 532.
    EXPECT_EQ (panel->mappingButton.getBounds(), juce::Rectangle<int> (704 - 28, 600 - 68 - 28, 20, 20));

    orvelle::uitest::click (panel->mappingButton, { 10.0f, 10.0f });
    auto* mapping = onStack<brc::SampleMappingDialog>();
    ASSERT_NE (mapping, nullptr);
    EXPECT_EQ (mapping->box, juce::Rectangle<float> (160.0f, 32.0f, 1200.0f, 900.0f));
    // The panel is inset by 24 px on each side of the box: 160 + 24 = 184, 32 + 24 = 56, 1200 - 48
    // = 1152 and 900 - 48 = 852.
    EXPECT_EQ (mapping->panel->getBounds(), juce::Rectangle<int> (184, 56, 1152, 852));
    orvelle::uitest::click (*mapping, { 600.0f, 400.0f });
    EXPECT_NE (onStack<brc::SampleMappingDialog>(), nullptr) << "a press inside the box keeps it";
    // This point is left of and above the box at (160, 32), so the press closes the dialog and the
    // old pointer must not be used again.
    orvelle::uitest::click (*mapping, { 20.0f, 20.0f });
    EXPECT_EQ (onStack<brc::SampleMappingDialog>(), nullptr);

    // Its cross closes it, and so does Escape: the dialog takes the keyboard focus once shown
    // (in a window on the screen, where focus exists).
    window().addToDesktop (0);
    window().setVisible (true);
    window().toFront (true);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return window().getPeer() != nullptr && window().getPeer()->isFocused(); }));
    orvelle::uitest::click (panel->mappingButton, { 10.0f, 10.0f });
    mapping = onStack<brc::SampleMappingDialog>();
    ASSERT_NE (mapping, nullptr);
    auto& cross = mapping->panel->closeButton;
    EXPECT_TRUE (cross.isShowing());
    // The cross is converted into the dialog's coordinates. The panel's right edge is at 1336, so
    // the cross spans x 1296 to 1332 and leaves 4 px on the right and 12 px at the top.
    EXPECT_EQ (mapping->getLocalArea (&cross, cross.getLocalBounds()), juce::Rectangle<int> (184 + 1152 - 40, 56 + 12, 36, 36));
    EXPECT_LE (mapping->panel->topBar.getRight(), cross.getX()) << "the top bar ends before the cross";
    orvelle::uitest::click (cross, { 18.0f, 18.0f });
    EXPECT_EQ (onStack<brc::SampleMappingDialog>(), nullptr);

    orvelle::uitest::click (panel->mappingButton, { 10.0f, 10.0f });
    mapping = onStack<brc::SampleMappingDialog>();
    ASSERT_NE (mapping, nullptr);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return mapping->hasKeyboardFocus (true); }));
    // An unused key is reported as not handled, so it can travel on to other components, and the
    // dialog stays.
    EXPECT_FALSE (mapping->keyPressed (juce::KeyPress ('a')));
    EXPECT_NE (onStack<brc::SampleMappingDialog>(), nullptr);
    EXPECT_TRUE (mapping->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (onStack<brc::SampleMappingDialog>(), nullptr);
    // Ends the time on the desktop, which was needed only for the focus checks.
    window().removeFromDesktop();

    rightClick();
    auto* dialog = onStack<brc::EditInstrumentDialog>();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->nameEditor.getText(), "Felt");
    EXPECT_EQ (dialog->primaryTagBox.getText(), "Keys");
    EXPECT_EQ (dialog->secondaryTagBox.getText(), "Soft");
}

TEST_F (InstrumentEditorPanel, AnEditRenamesAndMovesTheFolderOnlyInsideTheLibrary)
{
    addInstrument ("Felt", "Keys", "Soft");
    addInstrument ("Warm", "Pads", "Bright");
    load ("Felt");
    makePanel();
    settings().setValue (brc::PropertyStorage::soundDesignEnabled, true);
    settle();

    // Runs one whole edit through the dialog: open by right click, fill in the fields, press save.
    // It needs sound design switched on and no edit dialog left open, or onStack() could return
    // the old one.
    const auto edit = [&] (const juce::String& name, const juce::String& primary, const juce::String& secondary, const juce::String& text)
    {
        rightClick();
        auto* dialog = onStack<brc::EditInstrumentDialog>();
        ASSERT_NE (dialog, nullptr);
        dialog->nameEditor.setText (name, true);
        dialog->primaryTagBox.setText (primary, juce::dontSendNotification);
        dialog->secondaryTagBox.setText (secondary, juce::dontSendNotification);
        dialog->descriptionEditor.setText (text, true);
        orvelle::uitest::click (dialog->saveButton, dialog->saveButton.getLocalBounds().getCentre().toFloat());
        settle();
    };

    // Refused names keep the dialog and change nothing.
    for (auto* bad : { "   ", "../../Escaped", ".." })
    {
        edit (bad, "Keys", "Soft", "d");
        EXPECT_TRUE (shownMessage().startsWith ("Invalid Name")) << bad;
        EXPECT_NE (onStack<brc::EditInstrumentDialog>(), nullptr);
        // Two dialogs are open, the message on top of the edit dialog. Both are closed so that the
        // next name starts with an empty stack.
        window().hideTopDialog();
        window().hideTopDialog();
        settle();
    }
    EXPECT_TRUE (instrumentsFolder().getChildFile ("Keys/Felt/mapping.xml").existsAsFile());
    // From the folder of the Keys tag, "../../Escaped" would lead to a sibling of the instruments
    // folder, so that is where a stray folder is looked for.
    EXPECT_FALSE (instrumentsFolder().getParentDirectory().getChildFile ("Escaped").exists());

    // A rename into the other tag moves the folder; surrounding blanks leave the name.
    edit ("  Felt Two ", "Pads", "Bright", "  soft felt  ");
    EXPECT_EQ (onStack<brc::EditInstrumentDialog>(), nullptr);
    EXPECT_FALSE (instrumentsFolder().getChildFile ("Keys/Felt").exists());
    ASSERT_TRUE (instrumentsFolder().getChildFile ("Pads/Felt Two/mapping.xml").existsAsFile());
    // Fetched again after each edit instead of being kept, so the checks see what the manager now
    // holds.
    auto current = manager().getCurrentInstrument();
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->getName(), "Felt Two");
    EXPECT_EQ (current->getPrimaryTag(), "Pads");
    // Only the name is trimmed; the description keeps its blanks as typed.
    EXPECT_EQ (current->getDescription(), "  soft felt  ");
    // The file is read back as well, because a rename that changed only the instrument in memory
    // would be lost at the next load.
    const auto stored = juce::parseXML (instrumentsFolder().getChildFile ("Pads/Felt Two/mapping.xml"));
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("name"), "Felt Two");
    EXPECT_EQ (stored->getStringAttribute ("primaryTag"), "Pads");

    // Onto a folder that holds another instrument: the move fails and says so, the name stays,
    // tags and description apply.
    edit ("Warm", "Pads", "Soft", "changed");
    // Pads/Warm already belongs to the second instrument. The primary tag stays Pads, so only the
    // name asks for a move, and the secondary tag is no part of the path.
    EXPECT_TRUE (shownMessage().startsWith ("Rename Failed")) << shownMessage();
    current = manager().getCurrentInstrument();
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->getName(), "Felt Two");
    EXPECT_EQ (current->getSecondaryTag(), "Soft");
    EXPECT_EQ (current->getDescription(), "changed");
    // Both folders must survive the refused move, neither merged nor replaced.
    EXPECT_TRUE (instrumentsFolder().getChildFile ("Pads/Warm/mapping.xml").existsAsFile());
    EXPECT_TRUE (instrumentsFolder().getChildFile ("Pads/Felt Two/mapping.xml").existsAsFile());
}

TEST_F (InstrumentEditorPanel, WithoutTagsTheEditDialogIsReplacedByANotice)
{
    makePanel();
    // This instrument is in no library and has no tags, and nothing was imported, so there is no
    // tag to offer.
    brc::Instrument::Ptr loose (new brc::Instrument (brc::Instrument::createInstrumentTree ("Loose", {}, juce::Uuid().toString(), {}, {}, nullptr),
                                                      {}, nullptr));
    // Called directly, so neither the sound design setting nor a loaded instrument plays a part.
    panel->showEditTagsDialog (loose);
    EXPECT_EQ (shownMessage(), "No Tags Available: No tags are available to select.");
    EXPECT_EQ (onStack<brc::EditInstrumentDialog>(), nullptr);
}

TEST_F (InstrumentEditorPanel, FilesDroppedOnTheEditorBecomeInstruments)
{
    makePanel();
    const auto sfz = writeSfz (sources.getChildFile ("a"), "Grand - Concert.sfz");
    const auto preset = writeDsPreset (sources.getChildFile ("b"), "Soft Keys.dspreset");
    const auto text = writeText (sources.getChildFile ("notes.txt"), "x");

    EXPECT_FALSE (panel->isInterestedInFileDrag ({ text.getFullPathName() }));
    // One file that can be imported is enough to accept the drag; the text file beside it does not
    // spoil it.
    EXPECT_TRUE (panel->isInterestedInFileDrag ({ text.getFullPathName(), sfz.getFullPathName() }));

    panel->fileDragEnter ({ sfz.getFullPathName() }, 10, 10);
    EXPECT_TRUE (panel->dropHighlight.rising);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return panel->dropHighlight.position == 1.0f; }));

    // The text file sits between the two presets, so it must be passed over without ending the
    // import.
    panel->filesDropped ({ sfz.getFullPathName(), text.getFullPathName(), preset.getFullPathName() }, 10, 10);
    EXPECT_FALSE (panel->dropHighlight.rising);
    for (int i = 0; i < 2; ++i)
    {
        // Each preset is confirmed on its own, so the dialog is fetched again in each round; the
        // closing message counts both.
        auto* dialog = panel->dropImport.getImportDialog();
        ASSERT_NE (dialog, nullptr);
        orvelle::uitest::click (dialog->importButton, dialog->importButton.getLocalBounds().getCentre().toFloat());
        settle();
    }
    EXPECT_EQ (shownMessage(), "Import Complete: Successfully imported 2 instrument(s).");
    // "Grand - Concert.sfz" arrives as "Grand", without the part after the dash.
    EXPECT_EQ (instrumentNames(), juce::StringArray ({ "Grand", "Soft Keys" }));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return panel->dropHighlight.position == 0.0f; }));
}

//==============================================================================
class SaveDialog : public InstrumentEditorPanel
{
protected:
    // Felt is the current instrument, so it is what gets saved, and Other is the taken name. The
    // two differ in their secondary tag, which later shows whose contents a folder holds.
    void SetUp() override
    {
        InstrumentEditorPanel::SetUp();
        addInstrument ("Felt", "Keys", "Soft");
        addInstrument ("Other", "Keys", "Bright");
        load ("Felt");
        dialog = std::make_unique<brc::SaveInstrumentDialog> (engine(), manager());
        hideLog = std::make_unique<Log> (*dialog);
        // Stands in for the real question: it records title and text and answers at once with the
        // overwrite flag, so no message box has to be clicked.
        dialog->askToOverwrite = [this] (const juce::String& title, const juce::String& text, std::function<void (bool)> answer)
        {
            questions.add (title + ": " + text);
            answer (overwrite);
        };
    }
    void TearDown() override
    {
        // The log removes itself from the dialog in its destructor, so it has to go while the
        // dialog still exists.
        hideLog.reset();
        dialog.reset();
        InstrumentEditorPanel::TearDown();
    }

    // Listens for as long as it lives and collects the dialog's action messages. JUCE delivers
    // these later through the message loop, so a test has to settle before it expects one.
    struct Log : juce::ActionListener
    {
        explicit Log (juce::ActionBroadcaster& b) : source (b) { source.addActionListener (this); }
        ~Log() override { source.removeActionListener (this); }
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::ActionBroadcaster& source;
        juce::StringArray messages;
    };

    void submit (const juce::String& text)
    {
        dialog->editor.setText (text, false); // typing would clear the error line after the submit
        dialog->submit();
    }

    std::unique_ptr<brc::SaveInstrumentDialog> dialog;
    std::unique_ptr<Log> hideLog;
    juce::StringArray questions;
    // False answers the overwrite question with Cancel, so a test must set it before a submit that
    // should replace something.
    bool overwrite = false;
};

TEST_F (SaveDialog, RefusedNamesKeepTheDialogWithTheirReason)
{
    EXPECT_EQ (dialog->editor.getText(), "Felt") << "the current name is proposed";
    struct Case
    {
        const char* text;
        juce::String error;
    };
    // "Grand 2.0" is refused for its dot and "a,b" for its comma, while blank input gets a message
    // of its own.
    const Case cases[] = {
        { "", brc::InstrumentNames::blankNameMessage },
        { "   ", brc::InstrumentNames::blankNameMessage },
        { "Grand 2.0", brc::InstrumentNames::invalidNameMessage },
        { "../Escaped", brc::InstrumentNames::invalidNameMessage },
        { "..", brc::InstrumentNames::invalidNameMessage },
        { "a,b", brc::InstrumentNames::invalidNameMessage },
    };
    for (const auto& c : cases)
    {
        submit (c.text);
        EXPECT_EQ (dialog->errorLabel.getText(), c.error) << c.text;
    }
    EXPECT_TRUE (hideLog->messages.isEmpty());
    EXPECT_TRUE (questions.isEmpty());
    // No refused name may have left an instrument behind.
    EXPECT_EQ (instrumentNames(), juce::StringArray ({ "Felt", "Other" }));
}

TEST_F (SaveDialog, ANewNameSavesACopyAndAsksToBeHidden)
{
    submit ("Felt Copy");
    settle();
    EXPECT_TRUE (questions.isEmpty());
    EXPECT_EQ (hideLog->messages, juce::StringArray ({ "hide saveinstrument dialog" }));
    EXPECT_TRUE (instrumentsFolder().getChildFile ("Keys/Felt Copy/mapping.xml").existsAsFile());
    // The copy has its own sample file and does not depend on the folder of the original.
    EXPECT_TRUE (instrumentsFolder().getChildFile ("Keys/Felt Copy/Samples/tone.wav").existsAsFile());
    EXPECT_TRUE (instrumentNames().contains ("Felt Copy"));
}

TEST_F (SaveDialog, SavingOntoATakenNameAsksAndThenReallySavesAsThatName)
{
    const auto otherMapping = instrumentsFolder().getChildFile ("Keys/Other/mapping.xml");
    // The contents are kept for comparison, so that a cancelled save is shown not to have touched
    // the file.
    const auto before = otherMapping.loadFileAsString();

    submit ("Other");
    settle();
    EXPECT_EQ (questions, juce::StringArray ({ "Overwrite Instrument: An instrument named \"Other\" already exists. Do you want to overwrite it?" }));
    EXPECT_TRUE (hideLog->messages.isEmpty()) << "Cancel keeps the dialog";
    EXPECT_EQ (otherMapping.loadFileAsString(), before);

    overwrite = true;
    submit ("Other");
    settle();
    EXPECT_EQ (hideLog->messages, juce::StringArray ({ "hide saveinstrument dialog" }));
    const auto stored = juce::parseXML (otherMapping);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("name"), "Other");
    // Other was imported as Bright, so Soft can only have come from Felt.
    EXPECT_EQ (stored->getStringAttribute ("secondaryTag"), "Soft") << "the folder now holds the current instrument";
    EXPECT_EQ (instrumentNames(), juce::StringArray ({ "Felt", "Other" }));
    // Overwriting copies the current instrument and does not move it, so its own folder remains.
    EXPECT_TRUE (instrumentsFolder().getChildFile ("Keys/Felt/mapping.xml").existsAsFile());
    // No folder set aside during the replacement may stay behind next to the instruments folder.
    EXPECT_FALSE (instrumentsFolder().getParentDirectory().findChildFiles (juce::File::findDirectories, false, ".replaced-*").size() > 0);
}
} // namespace
