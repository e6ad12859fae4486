// The settings page: its frame and menu, and the interface, note and voice pages with the
// settings they show and write.

#include "EditorTestSupport.h"

#include "core/Identifiers.h"
#include "core/PluginProcessor.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"

using namespace orvelle::edtest;
using brc::PanelID;
using brc::PropertyStorage;

// Checks the settings page from both sides: controls are clicked or set and the stored value is
// read, then values are written to the store, the instance settings or the preset and the controls
// must follow. The fixture opens the editor on the settings panel before each test, and its
// accessors reach the sub-pages through that open window. Many changes travel by posted messages,
// so tests deliver what is posted or poll with a time limit before reading a result. Some tests
// build a second processor, for a standalone's page or for a writer with a store of its own.
class SettingsPages : public EditorSuite
{
protected:
    // The order matters: the base fixture comes first, then the editor, whose window must exist
    // before a panel can be chosen in it. Settling last gives the tests a finished layout to
    // measure.
    void SetUp() override
    {
        EditorSuite::SetUp();
        openEditor();
        window().setPanel (PanelID::settings);
        settle();
    }

    // These accessors dereference pointers owned by the open editor, so they are valid only after
    // SetUp. Each call looks the page up again instead of keeping a reference.
    brc::SettingsPanel& panel() { return *window().getSettingsPanel(); }
    brc::GeneralSettings& general() { return *panel().tabs.settingsPage; }
    brc::GraphicsSub& graphics() { return *general().interfacePage; }
    brc::NotesSub& notes() { return *general().notePage; }
    brc::VoiceSub& voices() { return *general().voicePage; }
};

TEST_F (SettingsPages, FrameAndMenuLayout)
{
    EXPECT_EQ (panel().tabs.getBounds(), juce::Rectangle<int> (48, 48, 1312, 742));
    EXPECT_EQ (general().menu->getBounds(), juce::Rectangle<int> (0, 12, 200, 690));
    EXPECT_EQ (graphics().getBounds(), juce::Rectangle<int> (232, 24, 1048, 654));
    EXPECT_EQ (notes().getBounds(), graphics().getBounds());
    EXPECT_EQ (panel().tabs.underline->getBounds(), juce::Rectangle<int> (0, 40, 140, 3));

    // Interface page column.
    EXPECT_EQ (graphics().zoomControl.getBounds(), juce::Rectangle<int> (0, 0, 148, 62));
    // Buttons: at least the design's width (wider where the text needs it).
    EXPECT_EQ (graphics().introButton->getBounds().withWidth (192), juce::Rectangle<int> (0, 86, 192, 36));
    // The check above replaces the width with 192 before comparing, so it covers position and
    // height alone; this one makes sure the button's real width holds its text.
    EXPECT_GE (graphics().introButton->getWidth(), graphics().introButton->getIdealWidth());
    // The rows are stacked with a gap of 24: the zoom control ends at 62, so the button starts at
    // 86; it ends at 122, so this switch starts at 146; that ends at 196, so the next starts at
    // 220.
    EXPECT_EQ (graphics().legendSwitch.getBounds(), juce::Rectangle<int> (0, 146, 250, 50));
    EXPECT_EQ (graphics().designerSwitch.getBounds(), juce::Rectangle<int> (0, 220, 250, 50));
}

TEST_F (SettingsPages, TheMenuShowsOnePageAtATime)
{
    auto& menu = *general().menu;
    struct Case { int button; bool interface, note, voice; };
    // Button 2 comes twice in a row to cover a click on the page already shown. The last case goes
    // back to the interface page, which the first case had hidden.
    const Case cases[] = { { 1, false, true, false }, { 2, false, false, true }, { 2, false, false, true }, { 0, true, false, false } };

    for (const auto& c : cases)
    {
        menu.buttons[(size_t) c.button]->triggerClick();
        // triggerClick only posts the click, so the toggle states and the visible page are still
        // the old ones until the message is delivered.
        ASSERT_TRUE (deliverPosted());
        EXPECT_TRUE (menu.buttons[(size_t) c.button]->getToggleState()) << c.button; // clicking the selected one keeps it on
        EXPECT_EQ (graphics().isVisible(), c.interface) << c.button;
        EXPECT_EQ (notes().isVisible(), c.note) << c.button;
        EXPECT_EQ (voices().isVisible(), c.voice) << c.button;
    }
}

TEST_F (SettingsPages, TheAboutTabFadesInAndTheUnderlineSlides)
{
    auto& tabs = panel().tabs;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    tabs.setCurrentTabIndex (1);
    // Read before any message runs: changing the tab must itself start the slide. Without this
    // check, an underline that jumped would pass the polls below.
    EXPECT_TRUE (animator.isAnimating (tabs.underline.get()));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! animator.isAnimating (tabs.underline.get()); }));
    // The second tab starts one underline width, 140 pixels, to the right of the first.
    EXPECT_EQ (tabs.underline->getX(), 140);
    EXPECT_FLOAT_EQ (tabs.aboutPage->getAlpha(), 1.0f);

    tabs.setCurrentTabIndex (0);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! animator.isAnimating (tabs.underline.get()); }));
    EXPECT_EQ (tabs.underline->getX(), 0);
}

TEST_F (SettingsPages, TheZoomListShowsTheZoomPlusTwentyPercent)
{
    auto& box = graphics().zoomControl.comboBox;
    struct Case { double stored; int id; const char* text; };
    // A zoom that is no item (a window sized by hand) is shown as an item of its own.
    const int inUse = brc::GraphicsSub::ZoomComboBox::inUseItemId;
    // Items run in steps of ten from 70% at id 1, so a stored 0.8 is shown as 80 + 20 = 100%, id
    // 4. 0.97 gives 117%, which is no item; the 0.6 after it checks that the extra entry leaves
    // the list again.
    const Case cases[] = { { 0.8, 4, "100%" }, { 0.5, 1, "70%" }, { 1.8, 14, "200%" }, { 0.97, inUse, "117%" }, { 0.6, 2, "80%" } };

    for (const auto& c : cases)
    {
        settings().setValue (PropertyStorage::zoomFactor, c.stored);
        // The list may follow the store a little later, hence the poll. After a timeout the test
        // carries on, and the next line reports the id that was found.
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return box.getSelectedId() == c.id; })) << c.stored;
        EXPECT_EQ (box.getSelectedId(), c.id) << c.stored;
        EXPECT_TRUE (box.getText().startsWith (c.text)) << c.stored << ": " << box.getText(); // "200%" may say it does not fit
        EXPECT_EQ (box.indexOfItemId (inUse) >= 0, c.id == inUse) << "the zoom in use joins the list only while it is no item";
    }

    // A missing "zoomFactor" shows the editor's default, not "20%".
    settings().removeValue (PropertyStorage::zoomFactor);
    // Updating the list directly lets the checks below read it without waiting. A missing value
    // converts to 0, which plus twenty would read "20%"; the default of 0.8 has to be used
    // instead.
    graphics().zoomList->updateFromSettings();
    EXPECT_EQ (box.getText(), "100%");
    EXPECT_EQ (box.getSelectedId(), 4);
}

TEST_F (SettingsPages, PickingAZoomResizesTheEditorWithinTheScreen)
{
    auto& box = graphics().zoomControl.comboBox;
    box.setSelectedId (5); // "110%"
    // The editor starts at 0.8 x 1520 = 1216. Polling for any other width, not for the expected
    // one, lets the next check report a wrong result with its number.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return editor().getWidth() != 1216; }));
    // 0.9 x 1520; the zoom stored back is the width's.
    EXPECT_EQ (editor().getWidth(), 1368);
    // 110% stands for zoom 0.9.
    EXPECT_NEAR ((double) settings().getValue (PropertyStorage::zoomFactor), 1368.0 / 1520.0, 1e-6);
    EXPECT_EQ (box.getSelectedId(), 5);

    // "200%" on a display lower than 1843 pixels: the editor stops at the display's work area
    // (the editor is its own window here, nothing around it) and the list shows that zoom.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // 1843 is the editor's height at the largest item: 1.8 x 1024 = 1843.2. On a taller display
    // the height would not limit the zoom, and the checks below would not hold as written.
    ASSERT_LT (area.getHeight(), 1843) << "the test needs a display lower than the largest zoom";
    box.setSelectedId (14);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return editor().getWidth() != 1368; }));
    // The tighter side decides. For a work area of 1920 x 1200 the ratios are 1.263 and 1.172, so
    // the height wins and the expected width is 1781.25 cut to 1781.
    const float z = juce::jmin ((float) area.getWidth() / 1520.0f, (float) area.getHeight() / 1024.0f);
    EXPECT_EQ (editor().getWidth(), (int) (z * 1520.0f));
    EXPECT_LE (editor().getHeight(), area.getHeight());
    // The list shows the zoom in use as one of its items, and says which items cannot fit (a
    // 1920 x 1200 screen gave 135 % for every item from 140 % and showed a value not in the list).
    const int inUse = brc::GraphicsSub::ZoomComboBox::inUseItemId;
    // The resize and the list's new entry need not arrive together, so the entry is waited for
    // separately.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return box.getSelectedId() == inUse; }));
    const auto shown = juce::String (juce::roundToInt ((editor().getZoom() + 0.2f) * 100.0f)) + "%";
    EXPECT_EQ (box.getText(), shown + " (the largest that fits)");
    // The editor's size is in whole pixels, and one pixel of 1024 is already about 0.001 of zoom,
    // so the two values can't be expected to match exactly.
    EXPECT_NEAR (editor().getLargestZoom(), editor().getZoom(), 2.0e-3f);

    for (int i = 0; i < brc::GraphicsSub::ZoomComboBox::numItems; ++i)
    {
        // Turns the label back into a zoom: 140% is 1.4 - 0.2 = 1.2.
        const float itemZoom = (float) brc::GraphicsSub::ZoomComboBox::itemPercent (i) / 100.0f - 0.2f;
        // The small slack lets an item that equals the limit apart from rounding count as fitting.
        const bool fits = itemZoom <= editor().getLargestZoom() + 1.0e-3f;
        // Enabling is asked by id and the text by index, with id = index + 1. The loop therefore
        // relies on the entry for the zoom in use standing after the regular items.
        EXPECT_EQ (box.isItemEnabled (i + 1), fits) << box.getItemText (i);
        EXPECT_EQ (box.getItemText (i).contains ("too large for this screen"), ! fits) << box.getItemText (i);
    }

    // Back to an item: the zoom in use leaves the list.
    box.setSelectedId (4);
    // Both conditions are polled together, since the selection can change before the extra entry
    // has been removed.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return box.getSelectedId() == 4 && box.indexOfItemId (inUse) < 0; }));
    EXPECT_EQ (box.getText(), "100%");
}

TEST_F (SettingsPages, TheInterfacePageFollowsItsSettingsWrittenElsewhere)
{
    auto& page = graphics();
    // Designer mode starts off. If the button were already visible, its appearance below would
    // prove nothing.
    ASSERT_FALSE (page.generateButton->isVisible());

    // Another editor on the same settings writes settings 18 and 10.
    settings().setValue (PropertyStorage::keyboardLegendLockedVisible, true);
    settings().setValue (PropertyStorage::soundDesignEnabled, true);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return page.legendSwitch.getToggleState() && page.designerSwitch.getToggleState(); }));
    // The switches may turn before the rest of the page has caught up; delivering what is posted
    // lets the buttons appear and the rows move first.
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE (page.legendSwitch.getToggleState());
    EXPECT_TRUE (page.designerSwitch.getToggleState());
    EXPECT_TRUE (page.generateButton->isVisible());
    // The two designer buttons push the others down: the first takes 86 to 122, the second 146 to
    // 182, and the intro button moves from 86 to 206.
    EXPECT_EQ (page.generateButton->getBounds().withWidth (172), juce::Rectangle<int> (0, 86, 172, 36));
    EXPECT_EQ (page.factoryButton->getBounds().withWidth (220), juce::Rectangle<int> (0, 146, 220, 36));
    EXPECT_GE (page.factoryButton->getWidth(), 220);
    EXPECT_EQ (page.introButton->getY(), 206);

    // The designer switch itself shows and hides the two buttons at once.
    page.designerSwitch.triggerClick();
    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE ((bool) settings().getValue (PropertyStorage::soundDesignEnabled));
    EXPECT_FALSE (page.factoryButton->isVisible());
    EXPECT_EQ (page.introButton->getY(), 86);

    // The switch was turned on through the store above, so a single click must turn it off and
    // write false.
    page.legendSwitch.triggerClick();
    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE ((bool) settings().getValue (PropertyStorage::keyboardLegendLockedVisible));
}

TEST_F (SettingsPages, NotePageWritesItsSettingsAndTransformerMidiStartsOff)
{
    auto& page = notes();
    EXPECT_FALSE (page.midiOutSwitch.getToggleState()); // nothing stored: off, as the processor reads it
    {
        // A processor made now reads the settings for itself, so this shows that page and
        // processor agree on the value used when nothing is stored.
        PluginProcessor fresh (false, brc::EngineOptions {});
        EXPECT_FALSE (fresh.isOutputtingTransformerMidi());
    }
    EXPECT_TRUE (page.transformerOffSwitch.getToggleState());
    EXPECT_EQ (page.octaveControl.comboBox.getSelectedId(), 4); // C3

    struct Case { int id; int stored; };
    // The stored octave is the item id less one. Each case differs from the selection before it,
    // because a combo box sends no change when its current id is set again; the last one returns
    // to the starting octave.
    for (const auto& c : { Case { 1, 0 }, Case { 7, 6 }, Case { 4, 3 } })
    {
        page.octaveControl.comboBox.setSelectedId (c.id);
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return (int) settings().getValue (PropertyStorage::chordPaletteOctave) == c.stored; })) << c.id;
        EXPECT_EQ ((int) settings().getValue (PropertyStorage::chordPaletteOctave), c.stored);
    }

    page.midiOutSwitch.triggerClick();
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE ((bool) settings().getValue (PropertyStorage::outputTransformerMidi));
    page.dawEditSwitch.triggerClick();
    ASSERT_TRUE (deliverPosted());
    // Unlike the other switches here, this one writes to the engine's instance settings, not to
    // the shared property storage. The second click puts the mode back.
    EXPECT_TRUE ((bool) engine().getInstanceSettings().getProperty (brc::ids::transformerMomentaryMode));
    page.dawEditSwitch.triggerClick();
    ASSERT_TRUE (deliverPosted());

    // Written elsewhere (a hand-edited file clamped on the way in): the page follows.
    settings().setValue (PropertyStorage::chordPaletteOctave, 42);
    settings().setValue (PropertyStorage::outputTransformerMidi, false);
    // 42 is beyond the last octave, 6, so the list must show id 7.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return page.octaveControl.comboBox.getSelectedId() == 7 && ! page.midiOutSwitch.getToggleState(); }));
    EXPECT_EQ (page.octaveControl.comboBox.getSelectedId(), 7);
    EXPECT_FALSE (page.midiOutSwitch.getToggleState());
}

TEST_F (SettingsPages, ThePluginsHaveNoClockRowTheStandaloneHasOne)
{
    EXPECT_EQ (notes().clockSlider, nullptr);
    EXPECT_EQ (notes().octaveControl.getY(), 0);

    // The first constructor argument makes this a standalone. The page is built outside an editor,
    // so it needs bounds of its own to be laid out, and it is declared after the processor so that
    // it is destroyed before the engine it uses.
    PluginProcessor standalone (true, brc::EngineOptions {});
    brc::NotesSub page (standalone.getEngine());
    page.setBounds (0, 0, 600, 500);
    ASSERT_NE (page.clockSlider, nullptr);
    EXPECT_EQ (page.clockRow->getBounds(), juce::Rectangle<int> (0, 0, 312, 54));
    // The clock row's height of 54 and a gap of 24 move the octave control from 0 to 78.
    EXPECT_EQ (page.octaveControl.getY(), 78);
    EXPECT_EQ (page.dawEditSwitch.getBounds(), juce::Rectangle<int> (0, 78 + 62 + 24 + 50 + 24 + 50 + 24, 202, 50));

    auto& instance = standalone.getEngine().getInstanceSettings();
    instance.setProperty (brc::ids::standaloneBpm, 96.0, nullptr);
    // The slider must have followed by the time setProperty returns. The other direction, from
    // slider to property, is polled below.
    EXPECT_DOUBLE_EQ (page.clockSlider->getValue(), 96.0);
    page.clockSlider->setValue (140.0);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return (double) instance.getProperty (brc::ids::standaloneBpm) == 140.0; }));
    EXPECT_DOUBLE_EQ ((double) instance.getProperty (brc::ids::standaloneBpm), 140.0);
}

TEST_F (SettingsPages, VoicePageEditsThePresetAndFollowsANewOne)
{
    auto& page = voices();
    auto& presets = engine().getPresetManager();
    auto settingsNode = presets.getPresetState().getChildWithName ("SETTINGS");
    ASSERT_TRUE (settingsNode.isValid());
    auto& undo = engine().getUndoManager();
    // With the history emptied here, canUndo below can only be true because of the edits made in
    // this test.
    undo.clearUndoHistory();

    page.voicesSlider->setValue (12.0);
    EXPECT_EQ ((int) settingsNode.getProperty ("numVoice"), 12);
    page.stealingControl.comboBox.setSelectedId (2);
    // The voice mode is stored as the item id itself, without the offset of one that the note
    // page's octave has.
    EXPECT_EQ ((int) settingsNode.getProperty ("voiceMode"), 2);
    page.glideSwitch.triggerClick();
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE ((bool) settingsNode.getProperty ("glideStolen"));
    EXPECT_TRUE (undo.canUndo());

    // An edit of the preset (an undo, a loaded preset) moves the controls.
    settingsNode.setProperty ("numVoice", 5, nullptr);
    EXPECT_DOUBLE_EQ (page.voicesSlider->getValue(), 5.0);

    // The copy is a separate tree, so changing it does not touch the controls until it is put in
    // place.
    auto replacement = presets.getPresetState().createCopy();
    replacement.getChildWithName ("SETTINGS").setProperty ("numVoice", 3, nullptr);
    replacement.getChildWithName ("SETTINGS").setProperty ("voiceMode", 1, nullptr);
    // Assigning through the reference makes the preset's state refer to another tree, as opposed
    // to changing a property in the old one. The page has to move over to the new SETTINGS node;
    // settingsNode still refers to the old one from here on.
    presets.getPresetState() = replacement;
    EXPECT_DOUBLE_EQ (page.voicesSlider->getValue(), 3.0);
    EXPECT_EQ (page.stealingControl.comboBox.getSelectedId(), 1);

    EXPECT_TRUE (page.panA->getParam() != nullptr);
    EXPECT_TRUE (page.panB->getParam() != nullptr);
}

TEST_F (SettingsPages, AboutPageKeepsThePictureSquareAndCollapsesTheTextWhenNarrow)
{
    auto& about = *panel().tabs.aboutPage;
    about.setBounds (0, 0, 1000, 600);
    // With a margin of 32, the height leaves 600 - 64 = 536, which is also the picture's width.
    // The text starts 48 further right, at 616, and the right edge is 1000 - 32 = 968.
    EXPECT_EQ (about.imageArea, juce::Rectangle<int> (32, 32, 536, 536));
    EXPECT_EQ (about.textArea.getX(), 32 + 536 + 48);
    EXPECT_EQ (about.supportButton.getX(), about.textArea.getX());
    EXPECT_EQ (about.supportButton.getBottom(), 568);
    EXPECT_EQ (about.logoArea.getRight(), 968);

    about.setBounds (0, 0, 300, 700);
    // Here the width is the limit: 300 - 64 = 236 all goes to the picture's area, 700 - 64 = 636
    // high, and no width is left for the text.
    EXPECT_EQ (about.imageArea, juce::Rectangle<int> (32, 32, 236, 636));
    EXPECT_EQ (about.textArea.getWidth(), 0);
}

TEST_F (SettingsPages, PagesReadTheirSettingsAgainWhenTheyComeIntoView)
{
    // Another instance writes through its own store: no message reaches these pages.
    PluginProcessor other (false, brc::EngineOptions {});
    auto& otherSettings = other.getEngine().getPropertyStorage();
    general().menu->buttons[1]->triggerClick();
    ASSERT_TRUE (deliverPosted());
    ASSERT_FALSE (graphics().isVisible());

    otherSettings.setValue (PropertyStorage::soundDesignEnabled, true);
    otherSettings.setValue (PropertyStorage::outputTransformerMidi, true);
    ASSERT_TRUE (deliverPosted());
    // The hidden page must still show the old value. Otherwise the check after the click could not
    // tell reading on coming into view from following a message.
    EXPECT_FALSE (graphics().designerSwitch.getToggleState());

    general().menu->buttons[0]->triggerClick();
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE (graphics().designerSwitch.getToggleState());
    EXPECT_TRUE (graphics().factoryButton->isVisible());

    general().menu->buttons[1]->triggerClick();
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE (notes().midiOutSwitch.getToggleState());

    // Coming back to the settings page from another page reads them too.
    window().setPanel (PanelID::about);
    // The other panel has to be in place before the write; if the settings page had not yet left,
    // going back to it would not bring it into view again.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return window().getCurrentPanel() == PanelID::about; }));
    otherSettings.setValue (PropertyStorage::outputTransformerMidi, false);
    window().setPanel (PanelID::settings);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! notes().midiOutSwitch.getToggleState(); }));
    EXPECT_FALSE (notes().midiOutSwitch.getToggleState());
}

/** The embedded faces are wider than the design's: every caption and text row of the settings
    pages and the About page still fits where it is drawn, at the page's own size. */
TEST_F (SettingsPages, NoCaptionOrAboutTextIsCut)
{
    const std::pair<brc::ToggleButtonSwitch*, const char*> switches[] = {
        { &graphics().legendSwitch, "Keep keyboard legend visible" },
        { &graphics().designerSwitch, "Sound Designer Mode" },
        { &notes().transformerOffSwitch, "Disable transformers on playback start" },
        { &notes().midiOutSwitch, "Output Transformer MIDI" },
        { &notes().dawEditSwitch, "DAW Edit Mode" },
        { &voices().glideSwitch, "Glide Stolen" },
    };

    for (const auto& [s, caption] : switches)
    {
        EXPECT_EQ (s->captionText, caption);
        // The width is measured in the switch's own font and compared with the area the caption is
        // drawn in; the next check keeps the whole switch inside its page.
        EXPECT_GE (s->captionArea.getWidth(), s->font.getStringWidthFloat (caption)) << caption;
        EXPECT_LE (s->getRight(), s->getParentWidth()) << caption;
    }

    auto& about = *panel().tabs.aboutPage;
    // A narrow page collapses the text area to width 0, and the row widths would then be compared
    // with nothing useful.
    ASSERT_GT (about.textArea.getWidth(), 0);
    const auto rows = about.getTextRows();
    // Stops an empty or shortened list from passing because the loop below has little or nothing
    // to check.
    ASSERT_GE (rows.size(), 5);

    for (int i = 0; i < rows.size(); ++i)
        EXPECT_LE (brc::About::getRowFont (i).getStringWidthFloat (rows[i]), (float) about.textArea.getWidth()) << rows[i];
}

/** The designer's maintenance buttons work on sound engine A's instruments: "Build Factory
    Instruments" writes the factory manifest into the instruments folder. */
TEST_F (SettingsPages, BuildFactoryInstrumentsWritesTheManifest)
{
    settings().setValue (PropertyStorage::soundDesignEnabled, true);
    auto& page = graphics();
    // The factory button is shown only in designer mode, so the setting must have reached the page
    // before the click.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return page.factoryButton->isVisible(); }));
    ASSERT_TRUE (page.onGeneratePreviews != nullptr);

    const auto manifest = brc::FileManager::getInstance()->getInstrumentsFolder().getChildFile ("factory.xml");
    // Removes a manifest left by an earlier run, which would otherwise end the poll below before
    // the button had done anything.
    manifest.deleteFile();
    page.factoryButton->triggerClick();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return manifest.existsAsFile(); }));
    EXPECT_TRUE (manifest.loadFileAsString().contains ("FACTORY_INSTRUMENTS"));
}
