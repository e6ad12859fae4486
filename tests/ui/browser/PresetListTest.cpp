// The content side of the browser: the preset list shows the filtered presets and a click or a
// key loads one through the audio callback; rows rename, delete (after asking), favourite and tag
// their preset on disk; the tag cloud filters; the preview waveform draws its summary; the save
// dialog writes a new preset into the chosen pack.

#include "BrowserFixture.h"

#include "core/Colours.h"
#include "core/PropertyStorage.h"
#include "library/previews/AudioPreviewManager.h"
#include "library/previews/PresetPreview.h"
#include "support/TestSupport.h"
#include "ui/browser/AudioPreviewComponent.h"
#include "ui/browser/BrowserCommon.h"
#include "ui/browser/PackContentBrowser.h"
#include "ui/browser/PresetListBoxComponent.h"
#include "ui/browser/SaveAsDialog.h"

using namespace orvelle::browsertest;
using namespace brc;

namespace
{
// The browser is built once per test at 1000 x 900, tall enough for all five rows of the fixture's
// library, and settled so that its rows exist before a test asks for them. The destructor lets it
// go while the base part of the fixture, with the engine it was built on, is still alive.
struct ContentBrowser : public BrowserFixture
{
    ContentBrowser()
    {
        browser = std::make_unique<PackContentBrowser> (engine);
        browser->setBounds (0, 0, 1000, 900);
        settle();
    }

    ~ContentBrowser() override { browser = nullptr; }

    // The list owns the component returned, and JUCE makes row components only for rows in view,
    // so the result can be null and callers check it. JUCE also reuses or replaces these
    // components when the content changes; after a change of filter or preset the tests ask again
    // by index rather than trust an old pointer.
    PresetListBoxComponent* row (int index)
    {
        return dynamic_cast<PresetListBoxComponent*> (browser->list.getComponentForRowNumber (index));
    }

    // The row count comes from the list's model but the names come from the preset manager, so the
    // two must agree: a model reporting more rows than there are filtered presets would index past
    // the end.
    juce::StringArray listedNames()
    {
        juce::StringArray names;

        for (int i = 0; i < browser->model.getNumRows(); ++i)
            names.add (presets.getFilteredPresets()[(size_t) i]->getName());

        return names;
    }

    // Hands the row a mouse press directly, without a release, at a point well inside its text
    // area. The ASSERT returns from this helper alone, so the calling test carries on if the row
    // is missing. The settle is short on purpose of the callers: they still wait for the load
    // themselves.
    void clickRow (int index, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        auto* r = row (index);
        ASSERT_NE (r, nullptr);
        r->mouseDown (mouseEvent (*r, { 300.0f, 35.0f }, mods));
        settle (10);
    }

    std::unique_ptr<PackContentBrowser> browser;
};

TEST_F (ContentBrowser, ListsTheFilteredPresetsNumberedFromOneInOrder)
{
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Alpha", "Bravo", "Charlie", "Delta", "Echo" }));

    for (int i = 0; i < 5; ++i)
    {
        // Rows count from 0 and the printed numbers from 1: row 0 shows 1 and holds Alpha, row 4
        // shows 5 and holds Echo.
        ASSERT_NE (row (i), nullptr);
        EXPECT_EQ (row (i)->getNumber(), i + 1);
        EXPECT_EQ (row (i)->getPreset()->getName(), listedNames()[i]);
    }

    // The header shows everything: no pack is selected.
    EXPECT_EQ (browser->getHeaderMode(), 2);
    EXPECT_EQ (browser->title.getText(), "Everything");
    EXPECT_EQ (browser->sounds.getText(), "5 Sounds");
    writeShot (*browser, "content-browser-everything");
}

TEST_F (ContentBrowser, AClickOnARowLoadsItsPresetThroughTheAudioCallbackAndTheRowStaysSelected)
{
    clickRow (2);
    // This has to be read before the wait below: the click merely queues the load, and the queue
    // is empty again once the audio callback has taken the preset.
    EXPECT_TRUE (presets.isPresetLoadQueued());
    ASSERT_TRUE (waitForLoadedPreset ("Charlie"));
    settle();

    EXPECT_EQ (browser->list.getSelectedRow(), 2);
    EXPECT_TRUE (row (2)->isRowSelected());
    EXPECT_FALSE (row (1)->isRowSelected());

    // The down key moves the single selection and loads the next preset.
    browser->list.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0));
    // Shift is held with the key, which in a JUCE list with multiple selection extends the
    // selection. The count of one shows that it moves instead, from row 2 to row 3.
    ASSERT_TRUE (waitForLoadedPreset ("Delta"));
    EXPECT_EQ (browser->list.getNumSelectedRows(), 1);
    EXPECT_EQ (browser->list.getSelectedRow(), 3);
    writeShot (*browser, "content-browser-selected");
}

TEST_F (ContentBrowser, AFilterThatDropsTheLoadedPresetLeavesNoRowSelectedAndLoadsNothing)
{
    clickRow (0);
    ASSERT_TRUE (waitForLoadedPreset ("Alpha"));
    settle();

    // Alpha carries another tag, so its row leaves the list while it stays the loaded preset.
    presets.selectOnlyTag ("Dark");
    settle();
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Bravo", "Echo" }));
    EXPECT_EQ (browser->list.getNumSelectedRows(), 0);
    // Losing the selection, or the list shrinking under it, must not count as choosing another
    // row; otherwise filtering would replace the sound being played.
    EXPECT_FALSE (presets.isPresetLoadQueued());
    EXPECT_EQ (loadedName(), "Alpha");

    // Back to everything: the loaded preset's row is selected again.
    presets.clearTagFilter();
    settle();
    EXPECT_EQ (browser->list.getSelectedRow(), 0);
    // Selecting the row again from code must differ from a user's click, or clearing a filter
    // would load the same preset a second time.
    EXPECT_FALSE (presets.isPresetLoadQueued());
}

TEST_F (ContentBrowser, TheTagCloudOffersTheSelectedPacksTagsAndFavouritesAndFiltersByOneOfThem)
{
    // Reads the buttons afresh on each call, since the cloud's set of buttons changes with the
    // selected packs.
    auto texts = [this]
    {
        juce::StringArray t;

        for (auto& b : browser->tagCloud.getButtons())
            t.add (b->getButtonText());

        return t;
    };

    // A tag shared by several presets gets one button: Bright is on both Alpha and Charlie, Dark
    // on both Bravo and Echo. The tags follow the two fixed buttons in alphabetical order.
    EXPECT_EQ (texts(), juce::StringArray ({ "All", "Favorites", "Bright", "Dark", "Warm" }));
    EXPECT_TRUE (browser->tagCloud.findButton ("All")->getToggleState());

    // Only Pads: no favourite there (Bravo's pack is not selected), and its tags only.
    presets.selectPack ("Pads");
    settle();
    EXPECT_EQ (texts(), juce::StringArray ({ "All", "Dark", "Warm" }));
    // The header mode follows the pack selection: 2 while no pack is selected, as in the first
    // test, and 0 for this one.
    EXPECT_EQ (browser->getHeaderMode(), 0);
    EXPECT_EQ (browser->description.getText(), "Custom pack");
    presets.unselectPack ("Pads");
    settle();

    // A tag, then Favorites, then All: one filter at a time.
    struct Case { const char* button; juce::StringArray expected; };
    // The cases run in this order without a reset between them, so each starts from the filter
    // before it. Bright after Favorites is the telling step: if filters added up, Alpha and
    // Charlie would drop out, as neither is a favourite.
    const Case cases[] = {
        { "Dark", { "Bravo", "Echo" } },
        { "Favorites", { "Bravo" } },
        { "Bright", { "Alpha", "Charlie" } },
        { "All", { "Alpha", "Bravo", "Charlie", "Delta", "Echo" } },
    };

    for (const auto& c : cases)
    {
        auto* b = browser->tagCloud.findButton (c.button);
        ASSERT_NE (b, nullptr) << c.button;
        b->triggerClick();
        settle();
        EXPECT_EQ (listedNames(), c.expected) << c.button;
        // At most one rather than exactly one, because All stands for no tag filter.
        EXPECT_LE (presets.getSelectedTags().size(), 1u);
        // The button is looked up again instead of using b, which need not survive the cloud being
        // refreshed by its own click.
        ASSERT_NE (browser->tagCloud.findButton (c.button), nullptr);
        EXPECT_TRUE (browser->tagCloud.findButton (c.button)->getToggleState()) << c.button;
    }

    // The button already on changes nothing and sends no filter update.
    struct Counter : juce::ActionListener
    {
        // Other messages from the preset manager are ignored, so the count is the number of filter
        // updates and nothing else.
        void actionListenerCallback (const juce::String& m) override { count += m == "PresetManager::updateFilteredPresets" ? 1 : 0; }
        int count = 0;
    } counter;

    presets.addActionListener (&counter);

    // The last case above left All on. The three clicks therefore add 0, 1 and 0 to the count.
    for (const char* text : { "All", "Dark", "Dark" })
    {
        browser->tagCloud.findButton (text)->triggerClick(); // "All" is on already; only the first "Dark" is new
        settle();
    }

    // JUCE delivers action messages through the message queue and skips listeners that have been
    // removed, so the settle after each click must come before this. The removal itself is needed
    // because the counter is a local and the broadcaster keeps a plain pointer to it.
    presets.removeActionListener (&counter);
    EXPECT_EQ (counter.count, 1); // only the change to Dark filtered again
    EXPECT_TRUE (browser->tagCloud.findButton ("Dark")->getToggleState());
}

TEST_F (ContentBrowser, TagButtonsWrapOntoMoreLinesInANarrowCloud)
{
    // The returned height is 64 for a single line of 40 between margins of 12. Each further line
    // adds 48, that is 40 and a gap of 8, so three lines would give 64 + 2 x 48 = 160; hence the
    // remainder check on the difference.
    const int wide = browser->tagCloud.layoutForWidth (2000);
    const int narrow = browser->tagCloud.layoutForWidth (180);
    EXPECT_EQ (wide, 12 + 40 + 12);
    EXPECT_GT (narrow, wide);
    EXPECT_EQ ((narrow - wide) % 48, 0);
}

TEST_F (ContentBrowser, AFactoryPresetOffersNoEditingUnlessSoundDesignIsOn)
{
    auto* alpha = row (0);
    ASSERT_NE (alpha, nullptr);
    EXPECT_FALSE (alpha->isEditable());

    // The menu of a row that can't be edited is not empty: it holds one item that says why, and
    // the second next() proves that nothing follows it.
    juce::PopupMenu::MenuItemIterator items (alpha->menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "No choice for this factory item");
    EXPECT_FALSE (items.next());

    // Result 2 is the one that deletes an editable preset. Passing it in directly goes round the
    // menu, so the handler has to refuse by itself, and the empty question list shows that it
    // stops before asking.
    alpha->handleMenuResult (2); // inert for a factory preset
    settle();
    EXPECT_TRUE (presetFile ("Keys", "Alpha").existsAsFile());
    EXPECT_TRUE (questions.isEmpty());

    engine.getPropertyStorage().setValue (PropertyStorage::soundDesignEnabled, true);
    // The menu read above was built while the setting was off, so it is built again before its
    // items are compared.
    alpha->buildMenu();
    EXPECT_TRUE (alpha->isEditable());
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator it (alpha->menu); it.next();)
        texts.add (it.getItem().text);

    EXPECT_EQ (texts, juce::StringArray ({ "Rename Preset", "Delete Preset", "Edit Tag" }));
    engine.getPropertyStorage().setValue (PropertyStorage::soundDesignEnabled, false);
}

TEST_F (ContentBrowser, RenamingAUserPresetRenamesItsFileAndABadNameIsPutBack)
{
    auto* delta = row (3);
    ASSERT_NE (delta, nullptr);
    ASSERT_TRUE (delta->isEditable());

    // Each name holds a character that is refused or is otherwise unusable. A refused name has two
    // effects to check: the label returns to the old title, and the file keeps its name. Since
    // nothing changes, the same row serves the whole loop.
    for (const char* bad : { "", "Dot.ted", "Sl/ash", "Qu\"ote", "Co,mma", "Eq=ual", "Br[ack]et" })
    {
        delta->commitRename (bad);
        EXPECT_EQ (delta->titleLabel.getText(), "Delta") << bad;
        EXPECT_TRUE (presetFile ("Pads", "Delta").existsAsFile()) << bad;
    }

    // Result 1 opens the title's editor, so this rename takes the path of a typing user instead of
    // calling commitRename directly.
    delta->handleMenuResult (1);
    ASSERT_NE (delta->titleLabel.getCurrentTextEditor(), nullptr);
    delta->titleLabel.getCurrentTextEditor()->setText ("Delta Dawn", false);
    // The argument says whether to discard the text; false keeps it, which makes the label commit
    // the new name.
    delta->titleLabel.hideEditor (false);
    settle();

    EXPECT_FALSE (presetFile ("Pads", "Delta").existsAsFile());
    EXPECT_TRUE (presetFile ("Pads", "Delta Dawn").existsAsFile());
    // The name lives in two places, the file name and the property inside the file, and a rename
    // must change both.
    EXPECT_EQ (storedTree ("Pads", "Delta Dawn")[ids::name].toString(), "Delta Dawn");
    EXPECT_TRUE (listedNames().contains ("Delta Dawn"));
}

TEST_F (ContentBrowser, DeletingAPresetAsksFirstAndOnlyAYesRemovesTheFile)
{
    auto* delta = row (3);
    ASSERT_NE (delta, nullptr);

    // The answer is set before the menu result is handled, because the question is put and
    // answered in the course of it.
    confirmAnswer = false;
    delta->handleMenuResult (2);
    settle();
    EXPECT_EQ (questions.size(), 1);
    EXPECT_TRUE (presetFile ("Pads", "Delta").existsAsFile());

    confirmAnswer = true;
    // The same row can be used again, since the refusal left the list as it was. The question
    // count going from 1 to 2 shows that an earlier answer is not remembered.
    delta->handleMenuResult (2);
    settle();
    EXPECT_EQ (questions.size(), 2);
    EXPECT_FALSE (presetFile ("Pads", "Delta").existsAsFile());
    EXPECT_FALSE (listedNames().contains ("Delta"));
}

TEST_F (ContentBrowser, TheStarMakesAPresetAFavouriteOnDiskAndKeepsShowing)
{
    auto* alpha = row (0);
    ASSERT_NE (alpha, nullptr);
    EXPECT_FALSE (alpha->favouriteButton.isVisible());
    EXPECT_TRUE (row (1)->favouriteButton.isVisible()); // Bravo is a favourite

    // The star of a preset that is no favourite is hidden, so it is shown by hand here before the
    // click. triggerClick() posts the click, which is why the result is read after a settle.
    alpha->favouriteButton.setVisible (true);
    alpha->favouriteButton.triggerClick();
    settle();
    // The stored file and the preset in memory are checked separately, as either could be updated
    // without the other. The row is then fetched again, because the change may have refreshed the
    // list.
    EXPECT_TRUE ((bool) storedTree ("Keys", "Alpha")["favorite"]);
    EXPECT_TRUE (preset ("Alpha")->isFavorite());
    EXPECT_TRUE (row (0)->favouriteButton.isVisible());
    EXPECT_TRUE (row (0)->favouriteButton.getToggleState());
}

TEST_F (ContentBrowser, CreateNewTagRemembersThePresetForTheNewTagDialog)
{
    auto* echo = row (4);
    ASSERT_NE (echo, nullptr);
    engine.getPropertyStorage().setValue (PropertyStorage::soundDesignEnabled, true);
    echo->buildMenu();

    orvelle::test::runTimersFor (5);
    bool found = false;

    // The tag menu is never opened: the item is found by its text and its own action is called,
    // which is what choosing it would do.
    for (juce::PopupMenu::MenuItemIterator it (echo->tagMenu); it.next();)
        if (it.getItem().text == "Create new tag")
        {
            found = true;
            it.getItem().action();
        }

    ASSERT_TRUE (found);
    // The preset is handed over through the engine, as the row and the dialog don't know each
    // other. Taking it also clears it, so a later new tag can't land on a preset remembered from
    // before.
    auto target = takePresetForNewTag (engine);
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->getName(), "Echo");
    EXPECT_EQ (takePresetForNewTag (engine), nullptr); // taken once
    engine.getPropertyStorage().setValue (PropertyStorage::soundDesignEnabled, false);
}

TEST_F (ContentBrowser, APresetWithoutAPreviewNeverShowsItsPlayButton)
{
    auto* alpha = row (0);
    ASSERT_NE (alpha, nullptr);
    EXPECT_FALSE (alpha->isPreviewAvailable());
    // In a row with a preview this same event reveals the play button, as the RowPreview test
    // below shows. Here the button stays hidden and has no click handler either.
    alpha->mouseEnter (mouseEvent (*alpha, { 10.0f, 10.0f }, {}));
    EXPECT_FALSE (alpha->playButton.isVisible());
    EXPECT_FALSE ((bool) alpha->playButton.onClick);
}

TEST_F (ContentBrowser, TheBottomFadeAndTheScrollBarShowWhileMoreRowsLieBelow)
{
    auto& bar = browser->list.getVerticalScrollBar();
    EXPECT_FALSE (browser->bottomFade.isVisible()); // five rows fit the tall list
    EXPECT_FALSE (bar.isVisible());

    browser->setBounds (0, 0, 1000, 500);
    // Five rows of 70 need 350 pixels, so the list must be lower than that for anything to lie
    // below its edge. The checks after the resize need no settle, because setBounds lays the
    // children out at once.
    ASSERT_LT (browser->list.getHeight(), 5 * 70);
    EXPECT_TRUE (browser->bottomFade.isVisible());
    EXPECT_TRUE (bar.isVisible()); // a long list shows its bar
    EXPECT_EQ (bar.findColour (juce::ScrollBar::thumbColourId), juce::Colours::white.withAlpha (0.2f));

    // JUCE keeps the visible range within its limits, so a start at the very maximum ends up as
    // the last full page. The synchronous notification lets the fade react before the next line
    // reads it.
    bar.setCurrentRangeStart (bar.getMaximumRangeLimit(), juce::sendNotificationSync);
    EXPECT_FALSE (browser->bottomFade.isVisible());
    bar.setCurrentRangeStart (0.0, juce::sendNotificationSync);
    EXPECT_TRUE (browser->bottomFade.isVisible());
}

TEST_F (ContentBrowser, ADoubleClickClosesTheBrowser)
{
    struct Log : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::StringArray messages;
    } log;

    presets.addActionListener (&log);
    auto* charlie = row (2);
    ASSERT_NE (charlie, nullptr);
    // The browser does not hide itself: the row has the preset manager broadcast a request, and
    // whoever shows the browser acts on it. The message travels through the queue, hence the
    // settle before the log is removed.
    charlie->mouseDoubleClick (mouseEvent (*charlie, { 300.0f, 35.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    settle();
    presets.removeActionListener (&log);
    EXPECT_TRUE (log.messages.contains ("hide preset browser"));
}

//==============================================================================
struct Waveform : public BrowserFixture
{
    // Lets the tests write the values in braces. The explicit vector picks the other overload, so
    // this does not call itself.
    PresetPreview::Ptr previewOf (std::initializer_list<double> values) { return previewOf (std::vector<double> (values)); }

    // Fills the summary directly, with an empty file, so no preview has to exist on disk. The
    // identifier "id" is what a playing preview must share to be taken for this one.
    PresetPreview::Ptr previewOf (const std::vector<double>& values)
    {
        PresetPreview::Ptr p (new PresetPreview (juce::File(), "id"));

        for (auto v : values)
            p->averageValues.add (v);

        return p;
    }
};

TEST_F (Waveform, TrailingNearSilenceIsDroppedUnlessEverythingIsQuiet)
{
    AudioPreviewComponent wave (engine);

    // The cut lies between 0.0005, which is dropped, and 0.001, which stays. In the first case the
    // last two values go and 2 remain; in the second nothing is loud enough to stop at, so all 3
    // are kept rather than an empty waveform drawn.
    struct Case { std::initializer_list<double> values; int shown; };
    const Case cases[] = {
        { { 0.2, 0.5, 0.0005, 0.0 }, 2 },
        { { 0.0001, 0.0002, 0.0 }, 3 },
        { { 0.3, 0.001 }, 2 },
        { {}, 0 },
    };

    for (const auto& c : cases)
    {
        wave.setPreview (previewOf (c.values), true);
        EXPECT_EQ (wave.getDisplayValues().size(), c.shown);
    }

    wave.setPreview (nullptr, true); // changes nothing
    EXPECT_EQ (wave.getDisplayValues().size(), 0);
}

TEST_F (Waveform, BarsScaleByThreeAndAThirdFillsTheHeight)
{
    AudioPreviewComponent wave (engine);
    // Two values spread over 60 bars give 30 bars each, and at 4 pixels a bar the change falls at
    // x = 120. Heights are value x 3 x 40: 1/3 gives the full 40 pixels, 1/12 gives 10.
    wave.setPreview (previewOf ({ 1.0 / 3.0, 1.0 / 12.0 }), false);
    const auto image = orvelle::uitest::renderComponent (wave, 242, 40);

    // The first 30 bars come from the first value (full height), the rest from a quarter of it.
    const auto inkLeft = orvelle::uitest::inkBounds (image.getClippedImage ({ 0, 0, 120, 40 }), juce::Colours::black);
    const auto inkRight = orvelle::uitest::inkBounds (image.getClippedImage ({ 122, 0, 120, 40 }), juce::Colours::black);
    // One pixel of slack here, and two on the right, allow for softened bar edges.
    EXPECT_GE (inkLeft.getHeight(), 39);
    EXPECT_NEAR (inkRight.getHeight(), 10, 2);
    EXPECT_GT (orvelle::uitest::countNear (image, image.getBounds(), Palette::textDim, 24), 0);
    EXPECT_EQ (orvelle::uitest::countNear (image, image.getBounds(), Palette::text, 6), 0); // nothing played
}

TEST_F (Waveform, PlayedBarsAreBrightUntilThePreviewEndsOrAnotherStarts)
{
    auto& manager = engine.getAudioPreviewManager();
    const auto rate = manager.getDeviceSampleRate(); // no resampling: the length stays 1000
    juce::AudioBuffer<float> audio (1, 1000);
    audio.clear();
    // This preview has the same identifier as the summary from previewOf, so the waveform follows
    // it; the other one differs in its identifier alone.
    const AudioPreview::Ptr own (new AudioPreview ("id", audio, 0, 1000, rate, 1.0f));
    const AudioPreview::Ptr other (new AudioPreview ("other", audio, 0, 1000, rate, 1.0f));

    AudioPreviewComponent wave (engine);
    wave.setPreview (previewOf (std::vector<double> (60, 0.5)), true); // 60 full-height bars
    // Bar i is drawn 2 px wide at x = 4 i + 1 (step (242 - 2) / 60): its colour at mid-height.
    const auto brightBars = [&]
    {
        const auto image = orvelle::uitest::renderComponent (wave, 242, 40);
        int bright = 0, dim = 0;

        for (int i = 0; i < AudioPreviewComponent::numBars; ++i)
        {
            // The last bar is sampled at 4 x 59 + 1 = 237, still inside the 242 pixels.
            const auto c = image.getPixelAt (4 * i + 1, 20);
            bright += orvelle::uitest::isNear (c, Palette::text, 12) ? 1 : 0;
            dim += orvelle::uitest::isNear (c, Palette::textDim, 12) ? 1 : 0;
        }

        // Requires every bar to match exactly one of the two colours, so a bar drawn in some third
        // colour can't pass unnoticed as not bright.
        EXPECT_EQ (bright + dim, AudioPreviewComponent::numBars);
        return bright;
    };

    manager.startPreview (own);
    wave.start();
    // The position is set by hand and poll() stands in for the timer's tick, so the results do not
    // depend on real time or on audio running.
    own->position = 500;
    wave.poll();
    EXPECT_FLOAT_EQ (wave.getProgress(), 0.5f);
    EXPECT_EQ (brightBars(), 31); // bars 0..30: the summary's values up to 60 x 0.5

    own->position = 999;
    wave.poll();
    // 999 of 1000 samples x 60 values is 59.94, which falls on index 59, the last one. The bars go
    // dim here, one step before the waveform leaves its playing state.
    EXPECT_EQ (brightBars(), 0); // the last value reached: finished, nothing stands out

    own->position = 1000; // the end: the waveform resets itself
    wave.poll();
    EXPECT_FALSE (wave.isPlaying());
    EXPECT_EQ (wave.getProgress(), 0.0f);
    EXPECT_EQ (brightBars(), 0);

    // No preview current: the tick waits; another preset's preview: the tick resets.
    manager.stopPreview();
    // With no current preview, the waveform can't tell a preview that has yet to begin from one
    // that is over, so it keeps waiting. A current preview with another identifier settles the
    // question and resets it.
    wave.start();
    own->position = 250;
    wave.poll();
    EXPECT_TRUE (wave.isPlaying());
    manager.startPreview (other);
    other->position = 500;
    wave.poll();
    EXPECT_FALSE (wave.isPlaying());
    EXPECT_EQ (brightBars(), 0);
    manager.stopPreview();
}

//==============================================================================
struct SaveDialog : public BrowserFixture
{
    SaveDialog()
    {
        dialog = std::make_unique<SaveAsDialog> (engine);
        dialog->setBounds (0, 0, 1200, 800);
        dialog->addActionListener (&hides);
    }

    // The listener is taken off while both objects exist, and the dialog goes before the base
    // fixture's engine.
    ~SaveDialog() override
    {
        dialog->removeActionListener (&hides);
        dialog = nullptr;
    }

    struct Hides : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::StringArray messages;
    } hides;

    std::unique_ptr<SaveAsDialog> dialog;
};

TEST_F (SaveDialog, RefusesEmptyAndInvalidNamesAndAMissingPack)
{
    struct Case { const char* name; bool choosePack; const char* error; };
    const Case cases[] = {
        { "", true, "Please provide a name for the preset." },
        { "With.Dot", true, "Invalid characters used for preset name. Try removing punctiation or symbols." },
        { "Semi;colon", true, "Invalid characters used for preset name. Try removing punctiation or symbols." },
        { "", false, "Please select a pack." },
        { "Fine", false, "Please select a pack." },
    };

    for (const auto& c : cases)
    {
        // The list is filled again for each case, so that no choice is carried over. In a JUCE
        // combo box item ids start at 1, and selecting 0 means that nothing is chosen.
        dialog->refreshPackList();

        if (c.choosePack)
            dialog->comboBox.setSelectedId (1, juce::dontSendNotification);
        else
            dialog->comboBox.setSelectedId (0, juce::dontSendNotification);

        // A new label per case keeps an earlier message from satisfying a later comparison.
        juce::Label error;
        EXPECT_FALSE (dialog->validateName (c.name, error)) << c.name;
        EXPECT_EQ (error.getText(), c.error) << c.name;
    }

}

TEST_F (SaveDialog, AFreshLibraryIsOfferedMySoundsAndTheFirstSaveMakesThePack)
{
    // The rest makes sense only if the pack is absent at the start: the dialog offers a name for
    // which there is no folder yet, and submit() has to create the pack along with the preset.
    ASSERT_FALSE (presets.getPackNames().contains ("My Sounds"));
    presets.loadPresetFromFilteredList (1, false);
    dialog->setVisible (true);
    settle();
    EXPECT_EQ (dialog->comboBox.getText(), "My Sounds");
    dialog->editor.setText ("First Song", false);
    dialog->submit();
    settle();

    EXPECT_TRUE (presetsFolder().getChildFile ("My Sounds/pack.xml").existsAsFile());
    EXPECT_TRUE (presetFile ("My Sounds", "First Song").existsAsFile());
    EXPECT_TRUE (presets.getPackNames().contains ("My Sounds"));
    EXPECT_TRUE (hides.messages.contains ("hide saveas dialog"));
}

TEST_F (SaveDialog, SavesANewUserPresetIntoThePackAndRemembersThePack)
{
    presets.loadPresetFromFilteredList (1, false); // Bravo, tag Dark
    ASSERT_EQ (loadedName(), "Bravo");

    dialog->setVisible (true);
    // Becoming visible is what fills the dialog in, here with the loaded preset's name, so the
    // texts below must be set after it.
    EXPECT_EQ (dialog->editor.getText(), "Bravo");
    dialog->comboBox.setText ("Pads", juce::dontSendNotification);
    dialog->editor.setText ("Bravo Night", false);
    dialog->submit();
    settle();

    ASSERT_TRUE (presetFile ("Pads", "Bravo Night").existsAsFile());
    const auto saved = storedTree ("Pads", "Bravo Night");
    // The tag comes along from Bravo, but the copy gets its own uuid; with a shared one the two
    // presets could not be told apart by it.
    EXPECT_EQ (saved["tag"].toString(), "Dark");
    EXPECT_TRUE ((bool) saved[ids::userPreset]);
    EXPECT_NE (saved["uuid"].toString(), preset ("Bravo")->getUuidString());
    EXPECT_TRUE (hides.messages.contains ("hide saveas dialog"));
    EXPECT_EQ (dialog->getRememberedPack(), "Pads");

    // Hiding and showing fills the dialog in anew, so the pack seen now comes from what was
    // remembered and not from the text set above.
    dialog->setVisible (false);
    dialog->setVisible (true);
    EXPECT_EQ (dialog->comboBox.getText(), "Pads");
    writeShot (*dialog, "save-preset-dialog");
}

TEST_F (SaveDialog, CancelAsksToBeHiddenAndWritesNothing)
{
    // Counts files in all subfolders, so a new preset in any pack, or a new pack's own file, would
    // show.
    const auto before = presetsFolder().findChildFiles (juce::File::findFiles, true).size();
    dialog->cancelButton.triggerClick();
    settle();
    EXPECT_TRUE (hides.messages.contains ("hide saveas dialog"));
    EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFiles, true).size(), before);
}
} // namespace

namespace
{
struct RowPreview : public BrowserFixture
{
    RowPreview()
    {
        // Alpha gets a half-second preview and its summary; the rescan reads the summary.
        const auto previews = presetsFolder().getChildFile ("Keys/Previews");
        previews.createDirectory();
        // 22050 samples at the 44100 Hz given to the writer below are half a second.
        juce::AudioBuffer<float> audio (1, 22050);

        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));

        const auto wav = previews.getChildFile ("Alpha.wav");
        {
            // The inner block matters: the writer's destructor completes the WAV header and closes
            // the file, which must happen before the rescan.
            std::unique_ptr<juce::OutputStream> out (wav.createOutputStream().release());
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
            // The writer owns the stream from here on and deletes it, so out has to give it up or
            // it would be deleted twice.
            out.release();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        previews.getChildFile ("Alpha.json").replaceWithText ("{\"averageValues\": [0.2, 0.4, 0.1, 0.0001]}");

        // The files must be in place before the packs are read again, and the browser is built
        // after that so that its first rows already know of the preview.
        presets.refreshPacks();
        settle();
        browser = std::make_unique<PackContentBrowser> (engine);
        browser->setBounds (0, 0, 1000, 900);
        settle();
    }

    ~RowPreview() override
    {
        // The preview is stopped first and the settle delivers what that sends out while the
        // browser still exists to receive it.
        engine.getAudioPreviewManager().stopPreview();
        settle();
        browser = nullptr;
    }

    PresetListBoxComponent* row (int index)
    {
        return dynamic_cast<PresetListBoxComponent*> (browser->list.getComponentForRowNumber (index));
    }

    std::unique_ptr<PackContentBrowser> browser;
};

TEST_F (RowPreview, ThePlayButtonStartsAndStopsThePresetsPreviewAndOnlyItsRowFollows)
{
    auto* alpha = row (0);
    auto* bravo = row (1);
    ASSERT_NE (alpha, nullptr);
    ASSERT_TRUE (alpha->isPreviewAvailable());
    EXPECT_EQ (alpha->waveform.getDisplayValues().size(), 3); // the near-silent tail is not drawn
    EXPECT_FALSE (bravo->isPreviewAvailable());

    alpha->mouseEnter (mouseEvent (*alpha, { 10.0f, 10.0f }, {}));
    EXPECT_TRUE (alpha->playButton.isVisible());
    alpha->playButton.triggerClick();
    // The click is posted and the preview starts some time later, so the test waits for the
    // manager to report Alpha's uuid before it looks at the row.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return engine.getAudioPreviewManager().isPreviewOf (preset ("Alpha")->getUuidString()); }));
    settle();
    EXPECT_TRUE (alpha->waveform.isPlaying());
    EXPECT_TRUE (alpha->playButton.getToggleState());
    EXPECT_FALSE (bravo->waveform.isPlaying());

    // A plain click on another row stops the preview; the stop resets Alpha's waveform.
    bravo->mouseDown (mouseEvent (*bravo, { 300.0f, 35.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    // The condition fetches row 0 on each pass, because the click also loads Bravo and the list
    // may refresh its rows meanwhile.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! row (0)->waveform.isPlaying(); }));
    EXPECT_FALSE (row (0)->playButton.getToggleState());
    EXPECT_EQ (engine.getAudioPreviewManager().getCurrentPreview(), nullptr);
}
} // namespace
