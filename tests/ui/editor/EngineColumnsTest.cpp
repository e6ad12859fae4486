// The "Sound" tab: the two engine columns, their insert chains and the crossfader laid out,
// and each column bound to its engine's type and on parameters (the "Select Engine" menu,
// outside changes, the page buttons, the grey-out of an engine that is off).

#include "EditorTestSupport.h"
#include "UiTestSupport.h"

#include "params/AudioParam.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/sound/ADSRTab.h"
#include "ui/editor/sound/EnginesTab.h"
#include "ui/editor/sound/InnerPanel.h"
#include "ui/editor/sound/FilterPanel.h"
#include "ui/editor/sound/SynthPanel.h"
#include "ui/editor/sound/SoundPanelTabContainer.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <algorithm>
#include <vector>

using namespace orvelle::edtest;
using brc::PanelID;

namespace
{
// Counts what a host would hear from a parameter. A finished edit shows as equal starts and ends,
// so one click or menu choice is expected to leave both at 1.
struct Gestures : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++values; }
    // The conditional yields one of the two counters itself, not a copy, so the increment lands on
    // the chosen one.
    void parameterGestureChanged (int, bool starting) override { (starting ? starts : ends)++; }
    int values = 0, starts = 0, ends = 0;
};

// A copy of the item fields the tests compare, so the rows stay usable after the iterator has gone
// and the menu has been rebuilt.
struct MenuRow
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

// Lists the rows in menu order, disabled ones included, so a heading takes an index as well and
// shifts the items after it by one.
std::vector<MenuRow> rowsOf (juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    // The iterator starts before the first item: next() has to succeed before getItem() may be
    // read, which is why it is the loop condition. An empty menu gives an empty vector.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        rows.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
    return rows;
}
} // namespace

// Starting point of the column tests: an open editor on the Sound tab, both engines at type 0 and
// switched on, and an empty undo history.
class EngineColumns : public EditorSuite
{
protected:
    void SetUp() override
    {
        // The base set-up comes first and the window is used only once openEditor() has run.
        EditorSuite::SetUp();
        openEditor();
        window().setPanel (PanelID::soundDesign);
        window().panelsSettings.setProperty ("soundPanelOpenTabButtonId", 0, nullptr);
        settle (20);
        // The types and switches are set explicitly so that a test doesn't depend on the values
        // the engine starts with.
        setType ("Synth-Engines1", 0);
        setType ("Synth-Engines2", 0);
        // Sent as a preset change because that source sets the grey-out at once; a host change
        // would still be fading when a test reads alpha.
        setOn ("Synth-Engines1", true, brc::ParamChangeSource::presetBinding);
        setOn ("Synth-Engines2", true, brc::ParamChangeSource::presetBinding);
        // Must stay last: the tests take canUndo() as proof that their own action made a step, so
        // no step from the set-up may remain.
        engine().getUndoManager().clearUndoHistory();
    }

    // Finds the tab afresh on every call. Tests that close and reopen the editor have to call it
    // again, since references into the old editor end with it.
    brc::EnginesTab& tab()
    {
        auto& page = dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel());
        auto* t = dynamic_cast<brc::EnginesTab*> (page.tabContainer.getPage (brc::SoundPanelTabContainer::soundTab));
        EXPECT_NE (t, nullptr);
        return *t;
    }

    // Expects the engine's prefix without a trailing dash: "Synth-Engines1" gives the parameter
    // "Synth-Engines1-Selected".
    static brc::ChoiceParam& typeOf (const juce::String& engines)
    {
        return *dynamic_cast<brc::ChoiceParam*> (engine().getParam (engines + "-Selected"));
    }

    // Takes a plain choice index and normalises it, because setValueWithSource() works on 0 to 1.
    // The default source makes the change look like host automation.
    static void setType (const juce::String& engines, int index, int source = brc::ParamChangeSource::host)
    {
        auto& p = typeOf (engines);
        p.setValueWithSource (p.convertTo0to1 ((float) index), source);
    }

    // The source has no default here because it changes the result: a preset greys the column at
    // once, a host change fades it.
    static void setOn (const juce::String& engines, bool on, int source)
    {
        engine().getParam (engines + "-On")->setValueWithSource (on ? 1.0f : 0.0f, source);
    }

    // Waits much longer than the 20 used elsewhere to let a change arrive, so that a page fade
    // started by the set-up is over before visibility is checked.
    static void settleFades() { settle (250); }
};

TEST_F (EngineColumns, TheColumnsChainsAndCrossfaderShareTheTab)
{
    auto& t = tab();
    // Stops the test on a mismatch, as the sizes below only add up for this area: 656 + 8 + 608 +
    // 8 + 112 = 1392 and 267 + 8 + 267 = 542.
    ASSERT_EQ (t.getBounds(), juce::Rectangle<int> (8, 50, 1392, 542));

    // 656 + 8 + 608 + 8 + 112 across; two rows of (542 - 8) / 2.
    const struct { juce::Component* c; juce::Rectangle<int> bounds; } rows[] = {
        { &t.engineA, { 0, 0, 656, 267 } },
        { &t.insertsA, { 664, 0, 608, 267 } },
        { &t.engineB, { 0, 275, 656, 267 } },
        { &t.insertsB, { 664, 275, 608, 267 } },
        { &t.crossfader, { 1280, 0, 112, 542 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.c->getBounds(), row.bounds) << row.c->getName();

    EXPECT_EQ (t.engineA.colour, brc::Palette::teal);
    EXPECT_EQ (t.engineB.colour, brc::Palette::orange);
    // Together with the colours this shows that the lower column belongs to the second engine and
    // the two are not swapped.
    EXPECT_EQ (t.engineB.selectedParameter, &typeOf ("Synth-Engines2"));
}

TEST_F (EngineColumns, TheMenuOffersTheThreeTypesUnderAHeadingThatCannotBeChosen)
{
    auto& column = tab().engineA;
    setType ("Synth-Engines1", 1);

    // Rebuilt on every opening, with the tick on the current type.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Built twice on purpose: if items were appended to the old menu, the second pass would
        // find eight rows instead of four.
        column.buildEngineMenu();
        const auto rows = rowsOf (column.getEngineMenu());
        // An assertion, since the checks below index rows 0 to 3 directly.
        ASSERT_EQ (rows.size(), 4u);
        EXPECT_EQ (rows[0].id, brc::MultiEnginePanel::headingItemId);
        EXPECT_FALSE (rows[0].enabled);
        const char* names[] = { "Instruments", "Sampler", "Synth" };
        // Row 0 is the heading, so i is both the row and the item id, and the choice index is i -
        // 1. Choice 1, set above, therefore ticks row 2, "Sampler".
        for (size_t i = 1; i < 4; ++i)
        {
            EXPECT_EQ (rows[i].id, (int) i);
            EXPECT_EQ (rows[i].text, names[i - 1]);
            EXPECT_TRUE (rows[i].enabled);
            EXPECT_EQ (rows[i].ticked, i == 2) << i;
        }
    }

    // "Atmosphere" has no item of its own: it shows the synth, whose item is ticked.
    setType ("Synth-Engines1", 3);
    // getCurrentEngine() gives the panel on show, not the choice: choice 3 shares panel 2 with the
    // synth, while the header still names the chosen type.
    EXPECT_EQ (column.getCurrentEngine(), 2u);
    EXPECT_EQ (column.header->labelButton->getButtonText(), " Atmosphere");
    // The menu is read without building it again and without waiting, so the tick has to move as
    // part of the type change itself.
    const auto rows = rowsOf (column.getEngineMenu());
    EXPECT_TRUE (rows[3].ticked);
    EXPECT_FALSE (rows[2].ticked);
}

// Calls chooseEngine() directly with menu results, so no menu has to be opened on screen.
TEST_F (EngineColumns, AChoiceIsOneGestureAndOneUndoStepOtherResultsDoNothing)
{
    auto& column = tab().engineA;
    auto& type = typeOf ("Synth-Engines1");
    Gestures host;
    // The qualified name selects the JUCE base class's listener list, the one that reports
    // gestures, whatever the parameter's own class declares under the same name.
    type.juce::AudioProcessorParameter::addListener (&host);

    // Results that name no type: dismissed, the heading, beyond the items, negative.
    for (int result : { 0, brc::MultiEnginePanel::headingItemId, 5, -1 })
    {
        // A JUCE menu reports 0 when it is dismissed. The other results lie outside the type
        // items, and each must leave the choice at index 0.
        column.chooseEngine (result);
        EXPECT_EQ (type.getIndex(), 0) << result;
    }
    // Not even an empty gesture may be opened for an ignored result, since a host could record it
    // as a touch of the parameter.
    EXPECT_EQ (host.starts, 0);
    EXPECT_FALSE (engine().getUndoManager().canUndo());

    // Item ids start at 1, so result 3 stands for choice index 2.
    column.chooseEngine (3);
    EXPECT_EQ (type.getIndex(), 2);
    EXPECT_EQ (host.starts, 1);
    EXPECT_EQ (host.ends, 1);
    // A lower bound only: the value may be reported more than once within the gesture, whereas its
    // start and end must each come exactly once.
    EXPECT_GE (host.values, 1);
    settle (20);
    EXPECT_EQ (column.getCurrentEngine(), 2u);
    EXPECT_EQ (column.header->labelButton->getButtonText(), " Synth");

    // One undo has to restore index 0 and leave the history empty. A choice stored as two steps
    // would fail one of the checks below.
    ASSERT_TRUE (engine().getUndoManager().undo());
    settle (20);
    EXPECT_EQ (type.getIndex(), 0);
    EXPECT_EQ (column.getCurrentEngine(), 0u);
    EXPECT_FALSE (engine().getUndoManager().canUndo());
    // The listener lives on the stack and the parameter belongs to the engine, so it has to be
    // taken off before this function returns.
    type.juce::AudioProcessorParameter::removeListener (&host);
}

// Follows one column through both kinds of page change, by a click on its button and by a change
// of type from outside, and waits for each fade before judging visibility.
TEST_F (EngineColumns, PagesFollowTheButtonsAndATypeChangeReturnsToTheEnginePage)
{
    auto& column = tab().engineB;
    // The set-up may have started a fade; without this wait both pages could still be visible in
    // the checks below.
    settleFades();
    ASSERT_FALSE (column.isShowingControls());
    EXPECT_TRUE (column.engineButton.getToggleState());
    EXPECT_TRUE (column.getEnginePanel (0)->isVisible());
    EXPECT_FALSE (column.getControlsPanel().isVisible());

    orvelle::uitest::click (column.controlsButton, column.controlsButton.getLocalBounds().getCentre().toFloat());
    // Both conditions are needed, because during a fade the new page can be visible before the old
    // one is hidden.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return column.getControlsPanel().isVisible() && ! column.getEnginePanel (0)->isVisible(); }))
        << "the fade ends on the controls page";
    EXPECT_TRUE (column.isShowingControls());
    EXPECT_TRUE (column.getControlsPanel().isVisible());
    EXPECT_FALSE (column.getEnginePanel (0)->isVisible());
    EXPECT_FALSE (column.engineButton.getToggleState());

    // Host automation picks the sampler: back on the engine page, its panel alone.
    setType ("Synth-Engines2", 1);
    // The type changed while the controls page was showing, so the sampler's panel has to appear
    // and the controls page has to go, without any click.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return column.getEnginePanel (1)->isVisible() && ! column.getControlsPanel().isVisible(); }))
        << "the fade ends on the sampler's page";
    orvelle::test::runTimersFor (250); // the fade's last steps
    EXPECT_FALSE (column.isShowingControls());
    EXPECT_TRUE (column.engineButton.getToggleState());
    EXPECT_FALSE (column.getControlsPanel().isVisible());
    // Walks through all engine panels: the previous one, index 0, must be hidden too, not just the
    // new one shown.
    for (size_t i = 0; i < column.getNumEnginePanels(); ++i)
        EXPECT_EQ (column.getEnginePanel (i)->isVisible(), i == 1) << i;

    // Engine A's column is left alone.
    EXPECT_EQ (tab().engineA.getCurrentEngine(), 0u);
}

// In these checks alpha is the amount of grey, not opacity: 0 for an engine that is on, 1 for one
// that is off.
TEST_F (EngineColumns, AnEngineSwitchedOffGreysItsColumnAtOnceOnlyFromAPreset)
{
    auto& column = tab().engineA;
    ASSERT_EQ (column.alpha, 0.0f);

    setOn ("Synth-Engines1", false, brc::ParamChangeSource::presetBinding);
    // Read straight after the change with no waiting, so the preset path has to reach the final
    // value inside the call. The page button must be there as well.
    EXPECT_EQ (column.alpha, 1.0f);
    EXPECT_EQ (column.engineButton.alpha, 1.0f);

    setOn ("Synth-Engines1", true, brc::ParamChangeSource::presetBinding);
    EXPECT_EQ (column.alpha, 0.0f);

    // From automation (or the switch, or a macro) it fades over a few ticks.
    setOn ("Synth-Engines1", false, brc::ParamChangeSource::host);
    // Also read without waiting: a value of 1 here would mean that the host change had skipped the
    // fade.
    EXPECT_LT (column.alpha, 1.0f);
    // Compared exactly, so the fade has to end on 1 itself; stopping just short of it would time
    // out.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return column.alpha == 1.0f; }));
    EXPECT_EQ (column.engineButton.alpha, 1.0f);
    EXPECT_EQ (tab().engineB.alpha, 0.0f);
}

//==============================================================================
// The synth page of a column.

class SynthPage : public EngineColumns
{
protected:
    // Panel 2 is the synth. It can be fetched while another type is selected, as most tests here
    // do with the engines still at type 0.
    brc::SynthPanel& synth (brc::MultiEnginePanel& column)
    {
        auto* s = dynamic_cast<brc::SynthPanel*> (column.getEnginePanel (2));
        EXPECT_NE (s, nullptr);
        return *s;
    }
};

TEST_F (SynthPage, ItsControlsAreTheEnginesOwnParametersLaidOutInTheBand)
{
    auto& s = synth (tab().engineB);
    // The page fills the column below its top 32 px: 32 + 235 = 267, the column's full height.
    ASSERT_EQ (s.getBounds(), juce::Rectangle<int> (0, 32, 656, 235));

    // Band (8, 175, 640, 52): 372 | 6 | 64 | 60 | 6 | 72 with 12 px gaps.
    const struct { brc::ParamControlBase* control; const char* id; int x, width; } rows[] = {
        { &s.octave, "Synth-AnalogOscillator2-Octave", 410, 64 },
        { &s.pitch, "Synth-AnalogOscillator2-Pitch", 486, 60 },
        { &s.volume, "Synth-AnalogOscillator2-Vol", 576, 72 },
    };
    // The x values follow from the band: 8 + 372 + 12 + 6 + 12 = 410, then 410 + 64 + 12 = 486,
    // then 486 + 60 + 12 + 6 + 12 = 576. The last control ends at 648, the band's right edge.
    for (const auto& row : rows)
    {
        ASSERT_NE (row.control->getParam(), nullptr) << row.id;
        // Compares the parameter pointers, so a control bound to the first engine's oscillator
        // would fail even if its value were the same.
        EXPECT_EQ (row.control->getParam(), engine().getParam (row.id)) << row.id;
        EXPECT_EQ (row.control->getX(), row.x) << row.id;
        EXPECT_EQ (row.control->getWidth(), row.width) << row.id;
        EXPECT_EQ (row.control->getY(), 175) << row.id;
    }
    EXPECT_TRUE (s.monoPoly.isBound());
    EXPECT_EQ (s.monoPoly.getBounds(), juce::Rectangle<int> (616, 126, 32, 32));
    {
        // The switch's icon reads as a hand pointing down: the ink's lowest quarter is one
        // finger, much narrower than the hand above it (not a round blob).
        const auto image = orvelle::uitest::paintImage (128, 128, [&] (juce::Graphics& g) {
            // Enlarges the 32 px switch to fill the 128 px image, which gives four times as many
            // pixel rows to measure.
            g.addTransform (juce::AffineTransform::scale (4.0f));
            s.monoPoly.paintEntireComponent (g, true);
        });
        // One entry for each pixel row that has ink, from top to bottom: the span from the
        // leftmost to the rightmost bright pixel, gaps included.
        std::vector<int> widths;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            // Starts with left beyond right, so a row without ink keeps right < left and is
            // skipped below.
            int left = image.getWidth(), right = -1;
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.25f)
                    left = juce::jmin (left, x), right = juce::jmax (right, x);
            if (right >= left)
                widths.push_back (right - left + 1);
        }
        // Guarantees that the last quarter isn't empty: with 21 rows it still holds 5. An empty
        // range would give max_element() no value to return.
        ASSERT_GT (widths.size(), 20u);
        const int widest = *std::max_element (widths.begin(), widths.end());
        // The rows run downwards, so the end of the vector is the bottom of the icon: of 80 rows,
        // the last 20 are searched.
        const int finger = *std::max_element (widths.end() - (long) widths.size() / 4, widths.end());
        // Whole-number form of finger / widest < 0.4. With a widest row of 60, a finger of 23
        // passes (230 < 240) and one of 24 fails.
        EXPECT_LT (finger * 10, widest * 4) << "finger " << finger << " of " << widest;
    }
    EXPECT_EQ (s.cover.getBounds(), juce::Rectangle<int> (0, 12, 656, 143));
    EXPECT_EQ (s.getOscilloscope(), nullptr); // the tests run without OpenGL
}

TEST_F (SynthPage, TheWaveSelectorPicksTheOscillatorsWaveAsOneUndoStepAndFollowsAutomation)
{
    auto& s = synth (tab().engineA);
    auto* wave = engine().getParam ("Synth-AnalogOscillator1-Wavetype");
    ASSERT_NE (wave, nullptr);
    EXPECT_EQ (s.waveSelector.getParam(), wave);
    EXPECT_TRUE (s.waveSelector.isVisible());
    // Gives the click a known start at wave 0. The history is cleared afterwards so that only the
    // click's own step can be undone.
    wave->setValueAndStore (0.0f, brc::ParamChangeSource::typedValue);
    engine().getUndoManager().clearUndoHistory();
    Gestures host;
    wave->juce::AudioProcessorParameter::addListener (&host);

    auto& saw = *s.waveSelector.buttons[2];
    orvelle::uitest::click (saw, saw.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return s.waveSelector.getSelectedIndex() == 2; }));
    // Checks that the parameter's range has as many steps as there are buttons: with five buttons,
    // for example, index 2 would have to normalise to 2 / 4 = 0.5.
    EXPECT_NEAR (wave->convertTo0to1 (wave->get()), 2.0f / (float) (s.waveSelector.buttons.size() - 1), 1e-4f);
    EXPECT_EQ (host.starts, 1);
    EXPECT_EQ (host.ends, 1);
    // Removed before the undo, so the counters cover the click alone and the stack listener
    // doesn't outlive the test.
    wave->juce::AudioProcessorParameter::removeListener (&host);
    ASSERT_TRUE (engine().getUndoManager().undo());
    EXPECT_EQ (wave->get(), 0.0f);
    EXPECT_FALSE (engine().getUndoManager().canUndo());

    // Automation selects the button; engine B's selector is left alone.
    wave->setValueWithSource (wave->convertTo0to1 (3.0f), brc::ParamChangeSource::host);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return s.waveSelector.getSelectedIndex() == 3; }));
    EXPECT_NE (synth (tab().engineB).waveSelector.getSelectedIndex(), 3);
}

TEST_F (SynthPage, TheSoundTabScreenshotShowsBothSynthPagesWithTheirWaveSelectors)
{
    // Both engines have to show the synth, because the colour check below looks for each column's
    // wave button in the same image.
    setType ("Synth-Engines1", 2);
    setType ("Synth-Engines2", 2);
    // At zoom 1 a window pixel is an image pixel, so the screen positions used below can serve as
    // image coordinates.
    editor().setZoom (1.0f);
    settle (700);
    // A snapshot taken during a fade would hold mixed colours, so the wait goes on until JUCE's
    // shared animator is idle.
    ASSERT_TRUE (orvelle::test::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));

    const auto image = window().createComponentSnapshot (window().getLocalBounds(), true, 1.0f);
    const auto folder = juce::File (ORVELLE_EDITOR_SHOTS_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile ("page-0-sound-design-synth.png");
    // JUCE's FileOutputStream appends to an existing file. Without the delete, a second run would
    // add its image behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out));

    // The selected wave button of each engine is drawn in the engine's colour.
    const struct { brc::MultiEnginePanel& column; juce::Colour colour; } columns[] = {
        { tab().engineA, brc::Palette::teal },
        { tab().engineB, brc::Palette::orange },
    };
    for (const auto& c : columns)
    {
        auto& s = synth (c.column);
        ASSERT_TRUE (s.isVisible());
        const int selected = s.waveSelector.getSelectedIndex();
        // Guards the cast below: a selection of -1 would turn into a huge index.
        ASSERT_GE (selected, 0);
        auto& button = *s.waveSelector.buttons[(size_t) selected];
        // Moves the button's own rectangle to its place on screen, then subtracts the window's
        // origin, which gives its place in the snapshot.
        const auto area = button.getLocalBounds() + button.getScreenPosition() - window().getScreenPosition();
        EXPECT_GT (orvelle::uitest::countNear (image, area, c.colour, 40), 20) << c.column.getName();
    }
}

TEST_F (SynthPage, TheMonoSwitchIsOneUndoStepAndFollowsAutomation)
{
    auto& s = synth (tab().engineA);
    auto* mono = engine().getParam ("Synth-Engines1-Monopoly");
    ASSERT_NE (mono, nullptr);
    // Starts from poly with no undo step, so that the click has to turn the switch on and its undo
    // has to turn it off.
    mono->setValueAndStore (0.0f, brc::ParamChangeSource::control);
    engine().getUndoManager().clearUndoHistory();
    Gestures host;
    mono->juce::AudioProcessorParameter::addListener (&host);

    orvelle::uitest::click (s.monoPoly, s.monoPoly.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return mono->get() == 1.0f; }));
    // The parameter and the button are checked separately, as the value could arrive without the
    // switch showing it.
    EXPECT_TRUE (s.monoPoly.getToggleState());
    EXPECT_EQ (host.starts, 1);
    EXPECT_EQ (host.ends, 1);
    ASSERT_TRUE (engine().getUndoManager().undo());
    settle (20);
    EXPECT_EQ (mono->get(), 0.0f);
    EXPECT_FALSE (engine().getUndoManager().canUndo());
    mono->juce::AudioProcessorParameter::removeListener (&host);

    // Automation and a macro move the switch.
    for (int source : { brc::ParamChangeSource::host, brc::ParamChangeSource::macro })
    {
        mono->setValueWithSource (1.0f, source);
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return s.monoPoly.getToggleState(); })) << source;
        // Going back to 0 tests the other direction and leaves the switch off, so the next source
        // can't pass on a state left by this one.
        mono->setValueWithSource (0.0f, source);
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! s.monoPoly.getToggleState(); })) << source;
    }
}

// Uncovering needs both properties at 0, the opened panel and the open tab. Covering is expected
// at once, uncovering only after the delay.
TEST_F (SynthPage, TheCoverHidesTheScopeUnlessTheSoundTabIsInFront)
{
    auto& s = synth (tab().engineA);
    auto& tree = window().panelsSettings;
    tree.setProperty ("openedPanelID", 0, nullptr);
    tree.setProperty ("soundPanelOpenTabButtonId", 0, nullptr);
    // The extra 100 leaves room for the delayed uncovering to have run before the result is read.
    settle (brc::SynthPanel::uncoverDelayMilliseconds + 100);
    EXPECT_FALSE (s.cover.isVisible());

    // Another tab: covered at once, and still 200 ms later.
    tree.setProperty ("soundPanelOpenTabButtonId", 2, nullptr);
    // No wait here: the scope has to be hidden in the same call that leaves the tab.
    EXPECT_TRUE (s.cover.isVisible());
    settle (brc::SynthPanel::uncoverDelayMilliseconds + 100);
    EXPECT_TRUE (s.cover.isVisible());

    // Two switches within 200 ms: the later state decides.
    tree.setProperty ("soundPanelOpenTabButtonId", 0, nullptr);
    // The line above has started the delay and this change comes before it ends. If the delay
    // uncovered without looking at the state again, the cover would be gone below.
    tree.setProperty ("openedPanelID", 1, nullptr);
    settle (brc::SynthPanel::uncoverDelayMilliseconds + 100);
    EXPECT_TRUE (s.cover.isVisible());
    tree.setProperty ("openedPanelID", 0, nullptr);
    // Both properties are 0 again, yet the cover stays until the delay has passed.
    EXPECT_TRUE (s.cover.isVisible());
    settle (brc::SynthPanel::uncoverDelayMilliseconds + 100);
    EXPECT_FALSE (s.cover.isVisible());

    // Other properties change nothing.
    tree.setProperty ("somethingElse", 1, nullptr);
    // Read at once, because a wrong reaction would be to cover immediately and uncover later; a
    // check after the delay would miss it.
    EXPECT_FALSE (s.cover.isVisible());
}

//==============================================================================
// The controls page's filter.

class FilterPage : public EngineColumns
{
protected:
    // The cast is needed because the column hands its controls page out as a more general type,
    // without the filter and the envelopes.
    brc::ControlsPanel& controls (brc::MultiEnginePanel& column)
    {
        auto* c = dynamic_cast<brc::ControlsPanel*> (&column.getControlsPanel());
        EXPECT_NE (c, nullptr);
        return *c;
    }
};

TEST_F (FilterPage, TheFilterTakesAThirdOfThePageInItsThreeRows)
{
    auto& page = controls (tab().engineA);
    ASSERT_EQ (page.getBounds(), juce::Rectangle<int> (0, 40, 656, 227));
    auto& f = page.filter;

    // Columns 1 : 2 in (12, 0, 632, 227) with a 24 px gap; the filter 4 px narrower, the
    // envelopes 4 px wider to the left.
    EXPECT_EQ (f.getX(), 12);
    // Two columns share 632 - 24 = 608 px, so the first gets 608 / 3 = 202 and the filter 198. The
    // tolerance of 1 covers rounding.
    EXPECT_NEAR (f.getWidth(), 608 / 3 - 4, 1);
    // Adds the filter's 4 px back to find the end of its column, then the 24 px gap, and takes 4
    // px off for the wider envelopes: with a right edge of 210 that is 234.
    EXPECT_NEAR (page.envelopes.getX(), f.getRight() + 4 + 24 - 4, 1);
    EXPECT_EQ (page.envelopes.getRight(), 644);

    // 28 px header, the display, the 68 px number row; the display meets both rows.
    EXPECT_EQ (f.response.getY(), 28);
    // That leaves 131 px, so the display ends at 159. The numbers at y 166 start 7 px inside their
    // row.
    EXPECT_EQ (f.response.getHeight(), 227 - 28 - 68);
    // The 32 px controls are centred on the 28 px header, so they stand out by 2 px above and
    // below it.
    EXPECT_EQ (f.type.getBounds(), juce::Rectangle<int> (0, -2, 112, 32));
    EXPECT_EQ (f.keyFollow.getBounds(), juce::Rectangle<int> (116, -2, 32, 32));
    EXPECT_EQ (f.dryWet.getBounds(), juce::Rectangle<int> (0, 166, 72, 54));
    EXPECT_EQ (f.drive.getBounds(), juce::Rectangle<int> (80, 166, 72, 54));

    // Too short for both rows: the display gets no height.
    f.setSize (f.getWidth(), 90);
    // The two rows need 28 + 68 = 96 px. At 90 the remainder is -6, which has to be limited to 0
    // rather than passed on as a negative height.
    EXPECT_EQ (f.response.getHeight(), 0);
}

TEST_F (FilterPage, ItsControlsAreTheFilterModulesParameters)
{
    auto& f = controls (tab().engineB).filter;
    const struct { brc::ParamControlBase* control; const char* id; } rows[] = {
        { &f.drive, "Synth-AnalogFilter2-Drive" },
        { &f.dryWet, "Synth-AnalogFilter2-Drywet" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.control->getParam(), engine().getParam (row.id)) << row.id;
    EXPECT_TRUE (f.type.isBound());
    EXPECT_TRUE (f.keyFollow.isBound());

    // The type menu: the three types, each with its curve icon; automation moves the selection.
    const char* names[] = { "Lowpass", "Bandpass", "Highpass" };
    // Counts the items, so that too few are noticed after the loop and too many inside it.
    int seen = 0;
    for (juce::PopupMenu::MenuItemIterator it (*f.type.comboBox.getRootMenu()); it.next(); ++seen)
    {
        const auto& item = it.getItem();
        // Stops before names[] is read beyond its end if the menu has a fourth item.
        ASSERT_LT (seen, 3);
        EXPECT_EQ (item.itemID, seen + 1);
        EXPECT_EQ (item.text.trim(), names[seen]);
        EXPECT_NE (item.image, nullptr) << names[seen];
    }
    EXPECT_EQ (seen, 3);

    auto& type = *engine().getParam ("Synth-AnalogFilter2-Type");
    // Choice index 2 has to select item id 3, as ids are one higher than the index. Going back to
    // 0 afterwards shows that the selection moves both ways.
    type.setValueWithSource (type.convertTo0to1 (2.0f), brc::ParamChangeSource::host);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return f.type.comboBox.getSelectedId() == 3; }));
    type.setValueWithSource (type.convertTo0to1 (0.0f), brc::ParamChangeSource::host);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return f.type.comboBox.getSelectedId() == 1; }));
}

TEST_F (FilterPage, KeyFollowIsOneUndoStepAndFollowsAutomation)
{
    auto& f = controls (tab().engineA).filter;
    auto* keyFollow = engine().getParam ("Synth-AnalogFilter1-Keyfollow");
    ASSERT_NE (keyFollow, nullptr);
    // A known start, off; the history is then cleared so the click's step is the only one.
    keyFollow->setValueAndStore (0.0f, brc::ParamChangeSource::control);
    engine().getUndoManager().clearUndoHistory();
    settle (20);

    // JUCE delivers triggerClick() through the message queue, so the value changes only once
    // messages are pumped.
    f.keyFollow.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return keyFollow->get() == 1.0f; }));
    ASSERT_TRUE (engine().getUndoManager().undo());
    settle (20);
    EXPECT_EQ (keyFollow->get(), 0.0f);
    EXPECT_FALSE (engine().getUndoManager().canUndo());
    // The button has to follow the undo too, not just the parameter.
    EXPECT_FALSE (f.keyFollow.getToggleState());

    keyFollow->setValueWithSource (1.0f, brc::ParamChangeSource::host);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return f.keyFollow.getToggleState(); }));
}

//==============================================================================
// The controls page's envelopes.

TEST_F (FilterPage, TheEnvelopeTabsShowTheirOwnModulesAndTheStoredTab)
{
    // Column A's tabs: amplitude, filter, pitch; column B's: envelopes 4 to 6.
    const struct { int column; size_t tab; const char* module; } modules[] = {
        { 0, 0, "Synth-ADSR1" }, { 0, 1, "Synth-ADSR2" }, { 0, 2, "Synth-ADSR3" },
        { 1, 0, "Synth-ADSR4" }, { 1, 1, "Synth-ADSR5" }, { 1, 2, "Synth-ADSR6" },
    };
    // The modules are numbered across the columns: 3 * column + tab + 1, so column 1, tab 2 uses
    // "Synth-ADSR6".
    for (const auto& m : modules)
    {
        auto& envelopes = controls (m.column == 0 ? tab().engineA : tab().engineB).envelopes;
        auto& t = *envelopes.tabs[m.tab];
        const juce::String module (m.module);
        // The tab keeps ownership of its sliders; these are borrowed pointers. The amount is bound
        // to the suffix "-Level", unlike its caption.
        const std::pair<brc::ParamNumberSlider*, const char*> fields[] = {
            { t.attack.get(), "-Attack" }, { t.decay.get(), "-Decay" }, { t.sustain.get(), "-Sustain" },
            { t.release.get(), "-Release" }, { t.amount.get(), "-Level" },
        };
        for (const auto& [field, suffix] : fields)
        {
            ASSERT_NE (field->getParam(), nullptr) << module << suffix;
            EXPECT_EQ (field->getParam(), engine().getParam (module + suffix)) << module << suffix;
        }
    }

    // Stored tab -> tab a new editor opens with (the default is "Filter").
    const struct { juce::var stored; int opened; } rows[] = { { 0, 0 }, { 2, 2 }, { juce::var(), 1 } };
    for (const auto& row : rows)
    {
        // Closed before the setting is changed, so that the new editor has to read the stored
        // value when it opens.
        closeEditor();
        // An empty var in the table stands for nothing stored, so the key is removed instead of
        // being given an empty value.
        if (row.stored.isVoid())
            settings().removeValue (brc::PropertyStorage::activeModPanel1);
        else
            settings().setValue (brc::PropertyStorage::activeModPanel1, row.stored);
        openEditor();
        auto& envelopes = controls (tab().engineB).envelopes;
        EXPECT_EQ (envelopes.switcher->getSelectedIndex(), row.opened) << row.stored.toString();
        // Exactly one of the three tabs may be visible, and it has to agree with the switcher's
        // index.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (envelopes.tabs[i]->isVisible(), i == row.opened) << row.stored.toString() << " " << i;
    }

    // A tab chosen in one column is stored for both.
    controls (tab().engineA).envelopes.switcher->switchTo (0, false, true);
    // Checked before the editor closes, so the choice has to be stored at the switch and not on
    // closing.
    EXPECT_EQ ((int) settings().getValue (brc::PropertyStorage::activeModPanel1), 0);
    closeEditor();
    openEditor();
    // The choice was made in column A and is read in column B, so both have to use the same key.
    EXPECT_EQ (controls (tab().engineB).envelopes.switcher->getSelectedIndex(), 0);
}

TEST_F (FilterPage, AnEnvelopeTabGivesTheCurveAllButTheFieldRow)
{
    auto& envelopes = controls (tab().engineA).envelopes;
    auto& t = *envelopes.tabs[1];
    ASSERT_EQ (envelopes.switcher->getHeight(), 28);
    ASSERT_EQ (t.getY(), 28);
    // The curve stops 80 px above the bottom: the 68 px field row plus 12 px of space above it.
    EXPECT_EQ (t.envelope->getBounds(), juce::Rectangle<int> (0, 0, t.getWidth(), t.getHeight() - 80));

    // The five fields share the row, the amount a little narrower, 24 px before it.
    EXPECT_EQ (t.attack->getY(), t.getHeight() - 68 + 7);
    EXPECT_EQ (t.attack->getX(), 0);
    EXPECT_EQ (t.amount->getRight(), t.getWidth());
    EXPECT_LT (t.amount->getWidth(), t.release->getWidth());
    EXPECT_NEAR (t.amount->getX() - t.release->getRight(), 24, 1);

    // Automation moves a field.
    auto* attack = engine().getParam ("Synth-ADSR2-Attack");
    attack->setValueWithSource (0.75f, brc::ParamChangeSource::host);
    // The parameter is set as a normalised 0.75 but the slider shows real units, so the expected
    // value is converted first and compared with a small tolerance.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return std::abs (t.attack->getValue() - attack->convertFrom0to1 (0.75f)) < 1e-3; }));
}

TEST_F (FilterPage, TheTypeMenuTicksInThePanelColourAndFitsItsText)
{
    auto& look = controls (tab().engineA).filter.comboLook;
    // The flags describe an active, ticked item that is neither a separator nor highlighted and
    // has no submenu, so teal pixels can't come from a highlight.
    const auto image = orvelle::uitest::paintImage (200, 30, [&] (juce::Graphics& g)
    { look.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, true, false, true, false, "Lowpass", {}, nullptr, nullptr); },
                                                    brc::Palette::panel);
    EXPECT_GT (orvelle::uitest::countNear (image, image.getBounds(), brc::Palette::teal, 40), 10);

    // Without the 60 px every other menu adds to its items.
    brc::BRCPopupLNF plain (nullptr);
    int filterWidth = 0, plainWidth = 0, h = 0;
    // Both looks measure the same text at the same height, so the difference in width is just the
    // added space.
    look.getIdealPopupMenuItemSize ("Bandpass", false, 24, filterWidth, h);
    plain.getIdealPopupMenuItemSize ("Bandpass", false, 24, plainWidth, h);
    EXPECT_NEAR (plainWidth - filterWidth, 60, 1);
}

TEST_F (FilterPage, EveryNumberOfTheControlsPageIsCaptioned)
{
    auto& page = controls (tab().engineA);
    auto& envelope = *page.envelopes.tabs[0];
    const struct { brc::ParamNumberSlider* field; const char* caption; } fields[] = {
        { &page.filter.dryWet, "Mix" },   { &page.filter.drive, "Drive" },    { envelope.attack.get(), "Attack" },
        { envelope.decay.get(), "Decay" }, { envelope.sustain.get(), "Sustain" }, { envelope.release.get(), "Release" },
        { envelope.amount.get(), "Amount" },
    };

    for (const auto& [field, caption] : fields)
    {
        SCOPED_TRACE (caption);
        // The text is trimmed because the caption keeps the space that follows the "|" in the
        // parameter's name.
        EXPECT_EQ (field->getCaption().trim(), juce::String (caption)); // the name after "|", with its space
        // The caption in the dim text colour above the number in the engine colour.
        const auto image = orvelle::uitest::renderComponent (*field, field->getWidth(), field->getHeight(), brc::Palette::background);
        const auto captionArea = field->captionArea.toNearestInt();
        const auto valueArea = field->valueArea.toNearestInt();
        EXPECT_LT (captionArea.getBottom(), valueArea.getBottom());
        EXPECT_GT (orvelle::uitest::countNear (image, captionArea, brc::Palette::textDim, 60), 8);
        // No engine colour at all may appear in the caption's area, which would catch a number
        // drawn over its caption.
        EXPECT_EQ (orvelle::uitest::countNear (image, captionArea, brc::Palette::teal, 30), 0);
        EXPECT_GT (orvelle::uitest::countNear (image, valueArea, brc::Palette::teal, 40), 8);
    }
}

//==============================================================================
// The sound panels' base: nested panels, titles and the macro dot's host.

TEST_F (EngineColumns, ANestedPanelPaintsNothingAndALongTitleEndsInAnEllipsis)
{
    // Lets the panels be built without an editor window of their own.
    brc::DetachedEditorInterface detached;
    brc::InnerPanel top (engine(), detached, "A title far too long for its place", brc::Palette::teal);
    brc::InnerPanel nested (top);
    // A panel constructed from another one counts as nested and takes over its colour.
    EXPECT_TRUE (nested.isNested);
    EXPECT_EQ (nested.colour, brc::Palette::teal);

    const auto topImage = orvelle::uitest::renderComponent (top, 100, 60, juce::Colours::transparentBlack);
    // The image starts out transparent, so any opaque pixel was painted by the panel. The centre
    // shows the background fill, the corner shows that the fill is rounded.
    EXPECT_TRUE (orvelle::uitest::isNear (topImage.getPixelAt (50, 30), brc::Palette::background, 2));
    EXPECT_EQ (topImage.getPixelAt (0, 0).getAlpha(), 0); // the rounded corner
    const auto nestedImage = orvelle::uitest::renderComponent (nested, 100, 60, juce::Colours::transparentBlack);
    // The same centre pixel stays transparent, since the outer panel already supplies the
    // background.
    EXPECT_EQ (nestedImage.getPixelAt (50, 30).getAlpha(), 0);

    // The title, cut with an ellipsis: its ink reaches the area's right end.
    const auto title = orvelle::uitest::paintImage (120, 30, [&] (juce::Graphics& g) { top.paintTitle (g, { 0, 0, 120, 30 }); },
                                                    juce::Colours::transparentBlack);
    // Looks only at the last 20 of 120 px. A title that broke off early would leave this strip
    // empty.
    EXPECT_GT (orvelle::uitest::countNear (title, { 100, 0, 20, 30 }, brc::Palette::teal, 60), 0);
}

TEST (MacroDotHost, TheNearestAncestorThatHoldsTheDotAtTheCorner)
{
    // outer 400 x 300 > inner 100 x 60 at (50, 50) > control 40 x 20 at (c.x, c.y).
    struct Case { juce::Point<int> control; int side, offset; int host; }; // host: 0 none, 1 inner, 2 outer
    // In the shared corner rule a point needs 16 px to the edges of its host. The offset moves it
    // sideways: on the left side, x = 10 is too close to the inner panel's edge, but with -8 it
    // becomes 18 and fits.
    const Case cases[] = {
        { { 30, 20 }, 1, 0, 1 },  // top-right corner (70, 20): room in the inner panel
        { { 30, 20 }, 0, 0, 1 },  // top-left (30, 20)
        { { 60, 4 }, 1, 0, 2 },   // top edge 4 px from the inner's: the outer takes it
        { { 10, 20 }, 0, 0, 2 },  // left corner 10 px from the inner's edge
        { { 10, 20 }, 0, -8, 1 }, // moved inwards by 8: fits the inner
        { { 30, 20 }, 2, 0, 0 },  // no such side
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control.toString() + " side " + juce::String (c.side) + " offset " + juce::String (c.offset));
        // Declared from the outside in, so they are destroyed from the inside out and each child
        // leaves its parent while that still exists. Adding a component here passes no ownership.
        juce::Component outer, inner, control;
        outer.setSize (400, 300);
        inner.setBounds (50, 50, 100, 60);
        control.setBounds (c.control.x, c.control.y, 40, 20);
        outer.addAndMakeVisible (inner);
        inner.addAndMakeVisible (control);
        // Indexed by the table's host number, so 0 expects a null result.
        juce::Component* expected[] = { nullptr, &inner, &outer };
        EXPECT_EQ (brc::findMacroDotHost (control, c.side, c.offset), expected[c.host]);
    }

    // Corners less than 16 px from every ancestor's edge: none.
    juce::Component tight, control;
    // The control's top-right corner is at (45, 5), 5 px from both the right and the top edge, and
    // there is no further ancestor to try.
    tight.setSize (50, 30);
    control.setBounds (5, 5, 40, 20);
    tight.addAndMakeVisible (control);
    EXPECT_EQ (brc::findMacroDotHost (control, 1, 0), nullptr);
}
