// The modulation tab: its layout, and its connection list (order, group names and destination
// texts, each line acting on the real connection with the list following the node manager).

#include "EditorTestSupport.h"
#include "support/TestSupport.h"

#include "core/Engine.h"
#include "graph/NodeManager.h"
#include "ui/editor/sound/LfoConnPanel.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/sound/LfoPanel.h"
#include "ui/editor/sound/LfoTab.h"
#include "ui/editor/sound/SoundPanelTabContainer.h"

#include <cmath>
#include <set>

using namespace orvelle::edtest;
namespace rows = brc::ConnectionRows;

// The table pins a strict order: the module part of the id decides, not its first part.
// "Synth-Voice*-ADSR2-adsr_out" comes before "Modulation-Modulation0-KeyFollow1-out" because 'A' <
// 'K', although "Synth" as text would come after "Modulation".
TEST (ConnectionRowsText, SourcesSortByLetterPrefixCaseSensitivelyThenByNumber)
{
    struct Case
    {
        const char* a;
        const char* b;
        // The result expected of sourceSortsBefore (a, b). False covers both "b comes first" and a
        // tie; an id compared with itself must give false, as a sort needs from its comparison.
        bool before;
    };
    const Case cases[] {
        { "Synth-Voice*-ADSR2-adsr_out", "Modulation-Modulation0-KeyFollow1-out", true },
        { "Modulation-Modulation0-KeyFollow1-out", "Modulation-Modulation0-LFO1-out", true },
        { "Modulation-Modulation0-LFO1-out", "Modulation-Modulation0-Lfo1-out", true }, // 'F' < 'f'
        { "Modulation-Modulation0-Lfo1-out", "Modulation-Modulation0-PerformMod1-out", true },
        { "Modulation-Modulation0-Lfo2-out", "Modulation-Modulation0-Lfo1-out", false },
        { "Modulation-Modulation0-Lfo2-out", "Modulation-Modulation0-Lfo10-out", true }, // numbers, not text
        { "Modulation-Modulation0-Lfo1-out", "Modulation-Modulation0-Lfo1-out", false },
        { "Synth-ADSR3-adsr_out", "Synth-Voice*-ADSR2-adsr_out", false }, // three parts: the module too
        { "Zed", "Modulation-Modulation0-Lfo1-out", false },               // short ids compare whole
        { "Abc", "Modulation-Modulation0-Lfo1-out", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rows::sourceSortsBefore (c.a, c.b), c.before) << c.a << " vs " << c.b;
}

// The lookup is exact and case-sensitive: "Lfo1" has a name, while "lfo1" falls through to "not
// found". ADSR1 to ADSR3 carry the plain envelope names, ADSR4 to ADSR6 the same names with a B.
TEST (ConnectionRowsText, GroupsAreNamedAsTheEnvelopeTabsNameThemForBothEngines)
{
    const std::pair<const char*, const char*> cases[] {
        { "ADSR1", "Vol ADSR" },       { "ADSR2", "Filter ADSR" },   { "ADSR3", "Pitch ADSR" },
        { "ADSR4", "Vol ADSR B" },     { "ADSR5", "Filter ADSR B" }, { "ADSR6", "Pitch ADSR B" },
        { "Lfo1", "LFO 1" },           { "Lfo2", "LFO 2" },           { "KeyFollow1", "Keyboard" },
        { "PerformMod1", "Key Ramp" }, { "PerformMod2", "Key Ramp 2" }, { "lfo1", "not found" },
    };
    for (const auto& [module, name] : cases)
        EXPECT_EQ (rows::groupName (module), juce::String (name)) << module;

    // The module is the part before the last one, whether the id has four parts or three. With
    // only two parts there is nothing to pick out, so the id comes back whole.
    EXPECT_EQ (rows::sourceModuleOf ("Synth-Voice*-ADSR5-adsr_out"), "ADSR5");
    EXPECT_EQ (rows::sourceModuleOf ("Synth-ADSR5-adsr_out"), "ADSR5");
    EXPECT_EQ (rows::sourceModuleOf ("Lfo1-out"), "Lfo1-out");
}

TEST (ConnectionRowsText, DestinationsReadAsSlotModuleAndParameter)
{
    // For "Synth" targets the module's own number gives the letter, counted from 1 (AnalogFilter2
    // is B). For "InsertFx" the slot's number gives it, counted from 0 (InsertFx1 is B), and the
    // effect's number is dropped. An unknown first part, an extra "Voice*" part or an id without
    // dashes gives an empty text.
    const std::pair<const char*, const char*> cases[] {
        { "Synth-AnalogFilter1-cutoffModIn", "AnalogFilter A: Cutoff" },
        { "Synth-AnalogFilter2-driveModIn", "AnalogFilter B: Drive" },
        { "InsertFx-InsertFx1-Chorus2-amountModIn", "FX B: Chorus Amount" },
        { "InsertFx-InsertFx0-Crusher1-mixModIn", "FX A: Crush Mix" },
        { "MasterFx-MasterFx0-TubeDistortion1-driveModIn", "MasterFx: Distort Drive" },
        { "Synth-Mixer-chAGainModIn", "Mixer : Ch AGain" }, // no digit: no engine letter
        { "Other-A-B-C", "" },
        { "Synth-Voice*-AnalogFilter1-cutoffModIn", "" },
        { "cutoffModIn", "" },
    };
    for (const auto& [dest, text] : cases)
        EXPECT_EQ (rows::describeTarget (dest), juce::String (text)) << dest;

    // The key loses its "ModIn" ending, gets a capital first letter and is split where a capital
    // follows a small letter: "lfoRateModIn" becomes "Lfo Rate". A key that is nothing but the
    // ending leaves an empty text.
    EXPECT_EQ (rows::describeParameterKey ("ModIn"), "");
    EXPECT_EQ (rows::describeParameterKey ("lfoRateModIn"), "Lfo Rate");
}

//==============================================================================
class ConnectionList : public EditorSuite
{
protected:
    const juce::String lfo1 = "Modulation-Modulation0-Lfo1-out";
    const juce::String lfo2 = "Modulation-Modulation0-Lfo2-out";
    // Added to the list this becomes the group "Filter ADSR B", which sorts ahead of both LFO
    // groups because the order goes by "ADSR5" and not by "Synth".
    const juce::String filterBEnvelope = "Synth-Voice*-ADSR5-adsr_out";

    void SetUp() override
    {
        EditorSuite::SetUp();
        openEditor();
        // Connections already present are cleared before the panel is built, so each test starts
        // from a list with no lines.
        removeAll();
        panel = std::make_unique<brc::LfoConnPanel> (engine(), editor());
        // A list box creates row components only for the lines it has room to show, so without a
        // size rowAt() would find none.
        panel->setBounds (0, 0, 420, 600);
    }

    void TearDown() override
    {
        // The panel goes before the connections, so it no longer follows the node manager while
        // they are being removed.
        panel.reset();
        removeAll();
        EditorSuite::TearDown();
    }

    static brc::NodeManager& nodes() { return engine().getNodeManager(); }

    void removeAll()
    {
        // The ids are collected first so that no connection is removed while the list's objects
        // are still being walked.
        juce::StringArray ids;
        for (auto* c : nodes().getConnectionList().getObjects())
            ids.add (c->getUuidString());
        for (auto& id : ids)
            nodes().removeConnection (id);
        // Updates queued by the removals are handled here, so that they do not turn up in the
        // middle of a later step.
        deliverPosted();
    }

    /** Adds a connection and waits for the list to follow. */
    void add (const juce::String& source, const juce::String& dest, float amount)
    {
        // Only growth is checked, not a fixed step: the first connection of a source adds two
        // lines, its header and itself, and a further one of the same source adds one.
        const auto before = panel->rows.size();
        ASSERT_GE (nodes().addConnection (source, dest, amount), 0) << source << " -> " << dest;
        // The list catches up through the message loop, so the line is not there yet when
        // addConnection() returns. A failed ASSERT leaves only this helper, and the calling test
        // runs on.
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel->rows.size() > before; }));
    }

    // Flattens the rows for comparison: a header (type 0) is known by its group name, a connection
    // line by its destination id.
    std::vector<std::pair<int, juce::String>> lines() const
    {
        std::vector<std::pair<int, juce::String>> out;
        for (auto& r : panel->rows)
            out.push_back ({ r.type, r.type == 0 ? r.name : r.destID });
        return out;
    }

    brc::ModTableRow& rowAt (int index)
    {
        auto* row = dynamic_cast<brc::ModTableRow*> (panel->listBox.getComponentForRowNumber (index));
        EXPECT_NE (row, nullptr) << "line " << index;
        return *row;
    }

    std::unique_ptr<brc::LfoConnPanel> panel;
};

TEST_F (ConnectionList, WithoutConnectionsTheHintIsDrawnAndTheListIsEmpty)
{
    EXPECT_TRUE (panel->rows.empty());
    EXPECT_EQ (panel->listBox.getComponentForRowNumber (0), nullptr);

    // The hint's grey text sits in the middle of the panel, nowhere else is there text colour.
    const auto image = orvelle::uitest::renderComponent (*panel, 420, 600);
    // The counted area, x 32 to 387 and y 260 to 339, is centred on the 420 by 600 panel. A
    // minimum count is used rather than exact pixels, since text rendering differs between
    // systems.
    int hintPixels = 0;
    for (int y = 260; y < 340; ++y)
        for (int x = 32; x < 388; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.4f)
                ++hintPixels;
    EXPECT_GT (hintPixels, 50);
    // A point near the corner, outside the counted area, must show the bare panel colour. Alpha is
    // forced to 1 so that only the colour is compared.
    EXPECT_EQ (image.getPixelAt (20, 20).withAlpha (1.0f), brc::Palette::panel);
}

TEST_F (ConnectionList, ConnectionsAreGroupedBySourceInOrderAndFollowTheNodeManager)
{
    // The order of adding differs from the order expected: the envelope comes third but must be
    // listed first, and the second target of lfo1 comes last but must join the existing "LFO 1"
    // group.
    add (lfo1, "Synth-AnalogFilter1-cutoffModIn", 0.5f);
    add (lfo2, "Synth-AnalogFilter2-driveModIn", 0.3f);
    add (filterBEnvelope, "InsertFx-InsertFx1-Chorus2-amountModIn", 1.0f);
    add (lfo1, "Synth-AnalogFilter1-driveModIn", 0.2f);

    const std::vector<std::pair<int, juce::String>> expected {
        { 0, "Filter ADSR B" },
        { 1, "InsertFx-InsertFx1-Chorus2-amountModIn" },
        { 0, "LFO 1" },
        { 1, "Synth-AnalogFilter1-cutoffModIn" },
        { 1, "Synth-AnalogFilter1-driveModIn" },
        { 0, "LFO 2" },
        { 1, "Synth-AnalogFilter2-driveModIn" },
    };
    auto got = lines();
    // Three headers and four connections make seven lines. This has to be an ASSERT because the
    // checks below index into the result.
    ASSERT_EQ (got.size(), expected.size());
    EXPECT_EQ (got[0], expected[0]);
    EXPECT_EQ (got[1], expected[1]);
    EXPECT_EQ (got[2], expected[2]);
    // The two of one source come in no defined order.
    EXPECT_EQ ((std::set<juce::String> { got[3].second, got[4].second }),
               (std::set<juce::String> { expected[3].second, expected[4].second }));
    EXPECT_EQ (got[5], expected[5]);
    EXPECT_EQ (got[6], expected[6]);

    EXPECT_NE (dynamic_cast<brc::ModTableHeader*> (panel->listBox.getComponentForRowNumber (0)), nullptr);
    EXPECT_EQ (rowAt (1).targetText, "FX B: Chorus Amount");
    EXPECT_EQ (rowAt (6).targetText, "AnalogFilter B: Drive");
}

TEST_F (ConnectionList, AmountFlipAndRemoveActOnTheRealConnection)
{
    add (lfo1, "Synth-AnalogFilter1-cutoffModIn", 0.5f);
    auto& row = rowAt (1);
    auto* connection = nodes().getConnection (row.connectionUuid);
    ASSERT_NE (connection, nullptr);
    EXPECT_DOUBLE_EQ (row.amountSlider.getValue(), 0.5);

    // The slider writes the amount through the preset's undo history ...
    engine().getUndoManager().beginNewTransaction();
    // The synchronous notification runs the slider's listeners before setValue() returns, so the
    // amount can be checked at once. The transaction begun just before keeps the undo below from
    // also taking back the adding of the connection.
    row.amountSlider.setValue (0.8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (connection->amount.get(), 0.8f);
    engine().getUndoManager().undo();
    EXPECT_FLOAT_EQ (connection->amount.get(), 0.5f);
    // ... and follows a change from outside.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return std::abs (row.amountSlider.getValue() - 0.5) < 1e-6; }));
    // Without an undo manager the change stays out of the history, and it reaches the slider only
    // through the connection's state.
    connection->state.setProperty ("amount", 0.2f, nullptr);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return std::abs (row.amountSlider.getValue() - 0.2) < 1e-6; }));

    // The flip writes "invert", and a click back clears it.
    EXPECT_FALSE (row.invertButton.getToggleState());
    // triggerClick() posts the click instead of running it, so the result has to be waited for.
    row.invertButton.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return connection->invert.get(); }));
    EXPECT_TRUE ((bool) connection->state.getProperty ("invert"));
    row.invertButton.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! connection->invert.get(); }));
    // Header and line are still the same two. A rebuild could also replace the row that this test
    // holds by reference.
    EXPECT_EQ (panel->rows.size(), 2u) << "editing does not rebuild the list";

    // Remove takes the connection away and the list follows to its hint.
    const auto uuid = row.connectionUuid;
    // The uuid was copied beforehand because the row may be deleted along with its line, after
    // which it must not be read.
    row.removeButton.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel->rows.empty(); }));
    EXPECT_EQ (nodes().getConnection (uuid), nullptr);
    EXPECT_EQ (nodes().getConnectionList().size(), 0);
}

TEST_F (ConnectionList, AStoredAmountBetweenTheStepsIsShownWithoutBeingWrittenBack)
{
    // A preset may hold 0.25; the slider steps by 0.1 but only a drag may change the amount.
    add (lfo1, "Synth-AnalogFilter1-cutoffModIn", 0.25f);
    auto& row = rowAt (1);
    auto* connection = nodes().getConnection (row.connectionUuid);
    ASSERT_NE (connection, nullptr);
    // Anything the new row has queued runs here, so a rounded amount written back by the slider
    // would show in the checks that follow.
    ASSERT_TRUE (deliverPosted());
    EXPECT_FLOAT_EQ ((float) connection->state.getProperty ("amount"), 0.25f);
    EXPECT_FLOAT_EQ (connection->amount.get(), 0.25f);
    EXPECT_NEAR (row.amountSlider.getValue(), 0.25, 1e-6);

    // A press and a drag land on tenths (the slider drags relative to the press).
    auto& s = row.amountSlider;
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> start { (float) s.getWidth() * 0.5f, (float) s.getHeight() * 0.5f };
    // Builds a left-button event dx pixels to the right of the slider's centre. The press position
    // stays at the centre, as a relative drag is measured from there.
    const auto at = [&] (float dx, bool dragged)
    {
        const auto p = start.translated (dx, 0.0f);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0, &s, &s, now, start,
                                 now, 1, dragged);
    };
    s.mouseDown (at (0.0f, false));
    const float pressed = connection->amount.get();
    // Either neighbour, 0.2 or 0.3, is accepted; what counts is that the press has moved the
    // amount off 0.25 and onto a step.
    EXPECT_NEAR (pressed, std::round (pressed * 10.0f) / 10.0f, 1e-6f); // a tenth
    // The sensitivity is the number of pixels that covers the slider's full range, so 0.33 of it
    // adds 0.33 whatever the width. The sum of 0.58 snaps to 0.6.
    const float third = (float) s.getMouseDragSensitivity() * 0.33f; // 0.25 + 0.33
    s.mouseDrag (at (third, true));
    // Released at the point where the drag ended, so letting go adds no further movement.
    s.mouseUp (at (third, true));
    EXPECT_NEAR (connection->amount.get(), 0.6f, 1e-6f);
    EXPECT_NEAR (s.getValue(), 0.6, 1e-6);
}

TEST_F (ConnectionList, ALineWhoseConnectionIsGoneShowsNothing)
{
    // A freshly made uuid matches no connection, so the row is built as if its connection had been
    // removed in the meantime.
    brc::ModTableRow row (engine(), { 1, "Lfo1", "Synth-AnalogFilter1-cutoffModIn", juce::Uuid().toString() });
    row.setBounds (0, 0, 400, 38);
    EXPECT_EQ (row.targetLabel, nullptr);
    EXPECT_FALSE (row.amountSlider.isVisible());
    EXPECT_EQ (row.connection, nullptr);
}

TEST_F (ConnectionList, TheTabKeepsTheListAt440PixelsOverTheWholeHeightAndSharesTheBottomRow)
{
    brc::LfoTab tab (engine(), editor());
    struct Case
    {
        int width, height;
        // Expected bounds in the tab's own coordinates. At a width of 1200 the list takes the
        // right 440 and a gap of 12 leaves 748. The bottom row shares 748 - 12 = 736 as 490.67 and
        // 245.33; ends round up and starts round down, giving 0 to 491 and 502 to 748, so the gap
        // shows as 11.
        juce::Rectangle<int> lfo1, lfo2, keyboard, ramp, list;
    };
    // The bottom row's 2 : 1 split lands on whole pixels as the grid rounds its track edges.
    const Case cases[] {
        { 1200, 800, { 0, 0, 748, 200 }, { 0, 212, 748, 200 }, { 0, 424, 491, 376 }, { 502, 424, 246, 376 }, { 760, 0, 440, 800 } },
        { 1000, 424, { 0, 0, 548, 200 }, { 0, 212, 548, 200 }, { 0, 424, 358, 0 }, { 369, 424, 179, 0 }, { 560, 0, 440, 424 } },
    };
    for (const auto& c : cases)
    {
        // Resizing lays the tab out at once. The second height, 424, is exactly two panels of 200
        // and two gaps of 12, so the bottom row shrinks to a height of 0 and not below.
        tab.setSize (c.width, c.height);
        EXPECT_EQ (tab.lfo1Panel->getBounds(), c.lfo1) << c.width;
        EXPECT_EQ (tab.lfo2Panel->getBounds(), c.lfo2) << c.width;
        EXPECT_EQ (tab.keyboardControls->getBounds(), c.keyboard) << c.width;
        EXPECT_EQ (tab.rampControls->getBounds(), c.ramp) << c.width;
        EXPECT_EQ (tab.connections.getBounds(), c.list) << c.width;
    }

    // The sound page's "Modulation" tab is this page.
    window().setPanel (brc::PanelID::soundDesign);
    // Casting to a reference throws if the page has another type, so the test fails here instead
    // of going on with a null pointer.
    auto& page = dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel());
    EXPECT_NE (dynamic_cast<brc::LfoTab*> (page.tabContainer.getPage (brc::SoundPanelTabContainer::modulationTab)), nullptr);
}

TEST_F (ConnectionList, TheModulationTabScreenshotShowsItsBoxesAndALinkedSource)
{
    // The fixture's own panel only serves to wait for the connection. The tab in the window has a
    // separate list, whose two lines are checked below.
    add (lfo1, "Synth-AnalogFilter1-cutoffModIn", 0.5f);
    // At zoom 1 and a snapshot scale of 1, component coordinates and image pixels match, which the
    // areas counted below rely on.
    editor().setZoom (1.0f);
    window().setPanel (brc::PanelID::soundDesign);
    window().panelsSettings.setProperty ("soundPanelOpenTabButtonId", (int) brc::SoundPanelTabContainer::modulationTab, nullptr);
    settle (700);
    // A snapshot taken during a running animation could catch components half moved or half faded.
    ASSERT_TRUE (orvelle::test::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));

    auto& page = dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel());
    auto* tab = dynamic_cast<brc::LfoTab*> (page.tabContainer.getPage (brc::SoundPanelTabContainer::modulationTab));
    ASSERT_NE (tab, nullptr);
    ASSERT_TRUE (tab->isVisible());
    ASSERT_EQ (tab->connections.rows.size(), 2u);

    const auto image = window().createComponentSnapshot (window().getLocalBounds(), true, 1.0f);
    const auto folder = juce::File (ORVELLE_EDITOR_SHOTS_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile ("page-0-sound-design-modulation.png");
    // A file output stream appends to an existing file, so an older picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out));

    // Moves an area from a component's coordinates into those of the snapshot, whose origin is the
    // window's corner. With the component at (300, 200) on screen and the window at (100, 50), x
    // 12 and y 12 become 212 and 162.
    const auto inWindow = [&] (juce::Component& c, juce::Rectangle<int> area)
    { return area + c.getScreenPosition() - window().getScreenPosition(); };
    // The accent captions: the two LFO panels' titles, "Keyboard", "Key Ramp" and the list's "LFO 1" header.
    ASSERT_NE (dynamic_cast<brc::LfoPanel*> (tab->lfo1Panel.get()), nullptr);
    ASSERT_NE (dynamic_cast<brc::LfoPanel*> (tab->lfo2Panel.get()), nullptr);
    // Each caption is looked for in its panel's top left corner. Counting pixels close to the
    // accent colour tolerates smoothed glyph edges.
    for (auto* lfo : { tab->lfo1Panel.get(), tab->lfo2Panel.get() })
        EXPECT_GT (orvelle::uitest::countNear (image, inWindow (*lfo, { 12, 12, 76, 24 }), brc::Palette::accent, 30), 30);
    EXPECT_GT (orvelle::uitest::countNear (image, inWindow (*tab->keyboardControls, { 12, 12, 120, 24 }), brc::Palette::accent, 30), 30);
    EXPECT_GT (orvelle::uitest::countNear (image, inWindow (*tab->rampControls, { 12, 12, 120, 24 }), brc::Palette::accent, 30), 30);
    // This caption exists only because of the connection added at the start; an empty list draws
    // its hint and has no header.
    EXPECT_GT (orvelle::uitest::countNear (image, inWindow (tab->connections, { 12, 12, 120, 38 }), brc::Palette::accent, 30), 30);
}
