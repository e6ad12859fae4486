// The instrument browser against the real manager, preview manager and engine: tags and rows
// in each grouping, the loaded instrument marked, a click that previews (sound and waveform),
// a double-click or the load button that loads the instrument into the layer and closes the
// popup, the closer, and the tables after an import.

#include "SamplerUiFixtures.h"

#include "core/PropertyStorage.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/editor/MainWindow.h"
#include "ui/sampler/BrowserRows.h"
#include "ui/sampler/InstrumentBrowserPopup.h"
#include "ui/sampler/InstrumentEditor.h"

namespace
{
using namespace orvelle::samplerui;

// Each test starts from the same library: Felt and Grand under Keys, Warm under Pads, with Felt
// and Warm sharing the secondary tag Soft. The popup belongs to the instrument editor, so the
// tests drive it through that editor and not as a window of their own.
class InstrumentBrowser : public InstrumentSuite
{
protected:
    void SetUp() override
    {
        InstrumentSuite::SetUp();
        // With both values removed the browser falls back to its defaults, which the tests rely
        // on: style grouping, and a click that plays.
        settings().removeValue (brc::PropertyStorage::showInstrumentsPrimaryTag);
        settings().removeValue (brc::PropertyStorage::playInstrumentPreview);

        // Three instruments in two primary and two secondary tags, with preview files.
        for (auto [name, primary, secondary] : { std::tuple { "Felt", "Keys", "Soft" }, { "Grand", "Keys", "Bright" },
                                                 { "Warm", "Pads", "Soft" } })
            ASSERT_TRUE (manager().importSfzPreset (writeSfz (sources.getChildFile (name), juce::String (name) + ".sfz"), name, primary,
                                                    secondary));
        // The previews have to exist before a row is clicked, because the click test first asserts
        // the file and then waits for its sound.
        manager().generateInstrumentPreviews();
        settle();

        // Built last, when the library already holds all three instruments, so the tests begin
        // with a filled browser and not in the middle of an import.
        instrumentEditor = std::make_unique<brc::InstrumentEditor> (engine(), editor(), manager(), juce::Colour (0xff52abbd), "A",
                                                                   "Synth-MultiSampler1");
        window().addAndMakeVisible (*instrumentEditor);
        instrumentEditor->setBounds (64, 138, 704, 600);
        settle();
    }
    void TearDown() override
    {
        // The order matters: the preview is stopped while the engine still exists, and the editor,
        // which was built on the engine and manager and sits in the window, goes before the base
        // fixture takes those down.
        engine().getAudioPreviewManager().stopPreview();
        instrumentEditor.reset();
        InstrumentSuite::TearDown();
    }

    brc::InstrumentBrowserPopup& popup() { return *instrumentEditor->browserPopup; }

    void openBrowser()
    {
        // The browse button toggles, so a click while the popup is shown would close it.
        if (! popup().isShown())
            orvelle::uitest::click (instrumentEditor->browseButton, { 20.0f, 20.0f });
        settle();
        // A failing ASSERT leaves only this helper, not the calling test, which is why tests that
        // depend on the popup check isShown() themselves.
        ASSERT_TRUE (deliverPosted());
    }

    // Reads the names from the row components, not from the table's data. The list box has
    // components only for rows in view, so a row scrolled out of sight would be missing from the
    // result.
    juce::StringArray tagRows()
    {
        juce::StringArray out;
        for (int i = 0; i < popup().tagTable.getNumRows(); ++i)
            if (auto* row = dynamic_cast<brc::FolderRowComp*> (popup().tagTable.listBox.getComponentForRowNumber (i)))
                out.add (row->name);
        return out;
    }

    // Reads the table's data, so it works for rows out of view too. The text depends on the
    // grouping: "Felt" under a style, "Felt Soft" under an instrument tag.
    juce::StringArray listRows()
    {
        juce::StringArray out;
        for (auto& r : popup().listTable.getRows())
            out.add (r.entry.displayText);
        return out;
    }

    // Null when the row is out of view or out of range. The list box owns and reuses these
    // components, so fetch the pointer again after the list has changed instead of keeping it.
    brc::InstrumentRowComp* rowComp (int row)
    {
        return dynamic_cast<brc::InstrumentRowComp*> (popup().listTable.listBox.getComponentForRowNumber (row));
    }

    std::unique_ptr<brc::InstrumentEditor> instrumentEditor;
};

TEST_F (InstrumentBrowser, ListsTagsAndInstrumentsInBothGroupings)
{
    openBrowser();
    ASSERT_TRUE (popup().isShown());
    EXPECT_TRUE (instrumentEditor->browseButton.getToggleState());
    EXPECT_TRUE (popup().styleButton.getToggleState());
    EXPECT_FALSE (popup().instrumentButton.getToggleState());

    // Style grouping (the default): secondary tags; with nothing loaded the first tag is chosen.
    EXPECT_EQ (tagRows(), juce::StringArray ({ "Bright", "Soft" }));
    // Tags are in alphabetical order, so row 0 is "Bright", and Grand is the one instrument that
    // carries it.
    EXPECT_EQ (popup().tagTable.getLastSelectedRow(), 0);
    EXPECT_EQ (listRows(), juce::StringArray ({ "Grand" }));

    popup().tagTable.selectTag ("Soft");
    // The list is read only after posted messages have been delivered; the same wait follows the
    // other selection changes.
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (listRows(), juce::StringArray ({ "Felt", "Warm" }));

    // Instrument grouping: primary tags, rows named with their secondary tag; the choice is stored.
    orvelle::uitest::click (popup().instrumentButton, { 10.0f, 10.0f });
    // Two rounds, so that a message posted while the first is being handled is also dealt with
    // before the rows are read.
    ASSERT_TRUE (deliverPosted());
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE (popup().instrumentButton.getToggleState());
    EXPECT_FALSE (popup().styleButton.getToggleState());
    // The fallback is the opposite of the expected value, so a setting that was never stored fails
    // the check.
    EXPECT_TRUE ((bool) settings().getValue (brc::PropertyStorage::showInstrumentsPrimaryTag, false));
    EXPECT_EQ (tagRows(), juce::StringArray ({ "Keys", "Pads" }));
    EXPECT_EQ (listRows(), juce::StringArray ({ "Felt Soft", "Grand Bright" }));

    // Clearing the tag selection empties the list.
    popup().tagTable.listBox.deselectAllRows();
    ASSERT_TRUE (deliverPosted());
    EXPECT_TRUE (listRows().isEmpty());

    // A new browser starts in the stored grouping.
    brc::InstrumentBrowserPopup second (engine(), editor(), manager(), juce::Colours::orange);
    // This popup is never shown or added to the window, so its button states come from
    // construction alone.
    EXPECT_TRUE (second.instrumentButton.getToggleState());
    EXPECT_FALSE (second.styleButton.getToggleState());
}

TEST_F (InstrumentBrowser, AClickPreviewsTheInstrumentAndShowsItsWaveform)
{
    openBrowser();
    popup().tagTable.selectTag ("Soft");
    ASSERT_TRUE (deliverPosted());
    auto* row = rowComp (0);
    ASSERT_NE (row, nullptr);
    // Kept as a copy, because the row component may be reused for another entry while the browser
    // is closed and reopened below.
    const auto uuid = row->row.uuid;
    // Without the file the waits below would run out and hide the real cause.
    ASSERT_TRUE (manager().getPreviewFile (row->row.entry).existsAsFile());

    orvelle::uitest::click (*row, { 60.0f, 24.0f });
    EXPECT_EQ (popup().listTable.getLastSelectedRow(), 0);
    auto& previews = engine().getAudioPreviewManager();
    // Neither the sound nor the waveform has to be there when the click returns, so both are
    // awaited with the message loop running.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return previews.isPreviewOf (uuid); }));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return popup().topBar.waveform.length > 0.0f; }));

    // Closing the browser with its button stops the preview; opening it again keeps the tables.
    orvelle::uitest::click (instrumentEditor->browseButton, { 20.0f, 20.0f });
    EXPECT_FALSE (popup().isShown());
    // Checked without pumping: hiding the popup has to stop the sound before the click returns.
    EXPECT_EQ (previews.getCurrentPreview(), nullptr);
    openBrowser();
    EXPECT_EQ (listRows(), juce::StringArray ({ "Felt", "Warm" }));
    // Row 0 was selected earlier, so this click need not change the selection. The sound has to
    // come from the click itself.
    orvelle::uitest::click (*rowComp (0), { 60.0f, 24.0f });
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return previews.isPreviewOf (uuid); })) << "a selected row plays again";

    // Switching previews off stops the sound, and a click then only selects.
    orvelle::uitest::click (popup().topBar.previewToggle, { 16.0f, 16.0f });
    EXPECT_FALSE ((bool) settings().getValue (brc::PropertyStorage::playInstrumentPreview, true));
    EXPECT_EQ (previews.getCurrentPreview(), nullptr);
    orvelle::uitest::click (*rowComp (1), { 60.0f, 24.0f });
    // There is no condition to wait for when nothing should happen, so a wrongly started preview
    // is given time to show up before the checks.
    settle (200);
    EXPECT_EQ (popup().listTable.getLastSelectedRow(), 1);
    EXPECT_EQ (previews.getCurrentPreview(), nullptr);
}

TEST_F (InstrumentBrowser, ADoubleClickLoadsTheInstrumentIntoTheLayerAndClosesTheBrowser)
{
    openBrowser();
    popup().tagTable.selectTag ("Soft");
    ASSERT_TRUE (deliverPosted());
    auto* row = rowComp (1);
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->row.entry.name, "Warm");

    const auto now = juce::Time::getCurrentTime();
    // The event is made by hand with a click count of 2 and passed straight to the row, so no
    // single click comes first to start a preview.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 60.0f, 24.0f },
                              juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0, row, row, now, { 60.0f, 24.0f },
                              now, 2, false);
    row->mouseDoubleClick (e);
    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE (popup().isShown());
    EXPECT_FALSE (instrumentEditor->browseButton.getToggleState());

    // A closed popup does not mean a finished load, so the manager must be idle before its current
    // instrument is read.
    ASSERT_TRUE (manager().waitUntilIdle (10000));
    ASSERT_NE (manager().getCurrentInstrument(), nullptr);
    EXPECT_EQ (manager().getCurrentInstrument()->getName(), "Warm");
    ASSERT_NE (manager().getCurrentMapping(), nullptr) << "the layer plays the loaded instrument";
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return instrumentEditor->browseButton.getButtonText() == "Pads: Warm Soft"; }));

    // Opening again shows the loaded instrument's tag and row selected and marked.
    openBrowser();
    // Further rounds after those in openBrowser(), so that the selection and the marks have
    // settled before they are read.
    ASSERT_TRUE (deliverPosted());
    ASSERT_TRUE (deliverPosted());
    // The loaded mark and the selection are separate states. Both should point at "Soft", index 1
    // after "Bright".
    EXPECT_EQ (popup().tagTable.loadedTagIndex, popup().tagTable.indexOfTag ("Soft"));
    EXPECT_EQ (popup().tagTable.getLastSelectedRow(), popup().tagTable.indexOfTag ("Soft"));
    EXPECT_EQ (popup().listTable.loadedRowIndex, 1);
    EXPECT_EQ (popup().listTable.getLastSelectedRow(), 1);
    ASSERT_NE (rowComp (1), nullptr);
    EXPECT_TRUE (rowComp (1)->loaded);
    EXPECT_FALSE (rowComp (0)->loaded);
}

TEST_F (InstrumentBrowser, TheLoadButtonLoadsWithoutPreviewAndAPressOutsideCloses)
{
    openBrowser();
    auto* row = rowComp (0);
    ASSERT_NE (row, nullptr);
    // No real pointer moves here, so the hover is simulated; the load button has to be visible
    // before it can be clicked.
    row->mouseEnter ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0, row, row,
                       juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false });
    EXPECT_TRUE (row->loadButton.isVisible());
    // Copied before the click, since loading closes the popup and the row may not keep its entry.
    const auto name = row->row.entry.name;
    orvelle::uitest::click (row->loadButton, { 11.0f, 11.0f });
    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE (popup().isShown());
    EXPECT_EQ (engine().getAudioPreviewManager().getCurrentPreview(), nullptr);
    ASSERT_TRUE (manager().waitUntilIdle (10000));
    ASSERT_NE (manager().getCurrentInstrument(), nullptr);
    EXPECT_EQ (manager().getCurrentInstrument()->getName(), name);

    // The closer: a press outside hides at once; a press on the browse button is left to it.
    openBrowser();
    ASSERT_TRUE (popup().isShown());
    EXPECT_TRUE (instrumentEditor->popupCloser->isActive());
    auto& closer = *instrumentEditor->popupCloser;
    // Hands the press directly to the closer with the target as the event's component; the
    // position is relative to that target.
    const auto press = [&] (juce::Component& target, juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        closer.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0, 0, 0, 0, &target, &target, now, at, now, 1,
                            false });
    };
    // If the closer hid the popup on this press, the button's own click would find it hidden and
    // open it again.
    press (instrumentEditor->browseButton, { 5.0f, 5.0f });
    EXPECT_TRUE (popup().isShown());
    press (popup(), { 20.0f, 20.0f });
    EXPECT_TRUE (popup().isShown()) << "a press inside keeps it";
    // The editor covers x 64 to 768 and y 138 to 738, so this point lies well outside it.
    press (window(), { 1500.0f, 1000.0f });
    EXPECT_FALSE (popup().isShown());
    EXPECT_FALSE (instrumentEditor->popupCloser->isActive());
    EXPECT_FALSE (instrumentEditor->browseButton.getToggleState());
}

TEST_F (InstrumentBrowser, AnImportRebuildsTheTagsWithNothingSelected)
{
    openBrowser();
    ASSERT_TRUE (manager().importSfzPreset (writeSfz (sources.getChildFile ("Organ"), "Organ.sfz"), "Organ", "Keys", "Vintage"));
    settle();
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (tagRows(), juce::StringArray ({ "Bright", "Soft", "Vintage" }));
    // Opening selects the first tag, but a rebuild leaves -1, and without a tag the list has no
    // rows, even though "Soft" and "Bright" still have instruments.
    EXPECT_EQ (popup().tagTable.getLastSelectedRow(), -1);
    EXPECT_TRUE (listRows().isEmpty());
}
} // namespace
