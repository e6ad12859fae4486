// The key and scale selector on a real engine: the label follows the session key and scale, the
// popup orders the keys around the palette key with their distances, picking a key or a mode
// writes the preset extras, opening writes nothing, and outside clicks close the popup.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/palette/KeyScaleSelector.h"

#include <gtest/gtest.h>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
// Builds the event by hand, so a test can call a component's handler directly, with no native
// window behind it. The position is in the coordinates of c, and it also serves as the mouse-down
// position, which makes this a single click without a drag.
juce::MouseEvent clickAt (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, position, now, 1, false);
}

// Declaration order matters: the engine references bind into rig, so rig comes first, and window
// is declared before the selector that becomes its child.
struct SelectorFixture : ::testing::Test
{
    EngineRig rig;
    PresetManager& presets = rig.engine().getPresetManager();
    ChordManager& manager = rig.engine().getChordManager();
    PresetExtras::Ptr extras = presets.getPresetExtras();
    juce::Component window;
    std::unique_ptr<KeyScaleSelector> selector;

    void SetUp() override
    {
        orvelle::uitest::ignoreXErrors();
        ASSERT_NE (extras, nullptr);
        window.setBounds (0, 0, 1400, 800);
        selector = std::make_unique<KeyScaleSelector> (rig.engine());
        // Set before the popup is first opened, so that it becomes a child of this window. The
        // selector has the same parent, so the bounds of the two can be compared directly.
        selector->popupParent = &window;
        window.addAndMakeVisible (*selector);
        selector->setBounds (1200, 700, 132, 72);
    }

    void TearDown() override { selector.reset(); }

    KeyScaleSelectorPopup& popup() { return selector->getPopup(); }

    juce::StringArray rowTexts()
    {
        juce::StringArray texts;

        for (int r = 0; r < KeyScaleSelectorPopup::numKeys; ++r)
        {
            const auto& row = popup().getRow (r);
            const int o = row.getOffset();
            // A negative offset brings its own minus sign, so only positive ones get a plus: -5
            // gives "A -5", 1 gives "D# +1", and 0 leaves the bare name.
            texts.add (noteNameForPitchClass (row.getKey()) + (o == 0 ? juce::String() : (o > 0 ? " +" : " ") + juce::String (o)));
        }

        return texts;
    }

    // Rows are placed relative to the palette key, so a key has no fixed row. E is in row 9 when
    // the palette key is C (offset +4) but in row 7 when it is D (offset +2). Callers use the
    // result as a row index at once, relying on each pitch class having a row.
    int rowOfKey (int key)
    {
        for (int r = 0; r < KeyScaleSelectorPopup::numKeys; ++r)
            if (popup().getRow (r).getKey() == key)
                return r;

        return -1;
    }
};
} // namespace

TEST_F (SelectorFixture, TheLabelFollowsTheSessionKeyAndScale)
{
    EXPECT_EQ (selector->getLabelText(), "C Maj");

    struct Case { int key; int mode; const char* label; };

    // Keys are pitch classes counted from C, so 9 reads as A and 1 as C#. The label is read
    // straight after the two setters with no messages pumped, so it has to be current by then.
    for (const auto& c : { Case { 4, 1, "E Maj" }, Case { 9, 2, "A Min" }, Case { 1, 4, "C# Dor" }, Case { 11, 11, "B Har" } })
    {
        presets.setSessionKey (c.key);
        presets.setSessionScale (c.mode);
        EXPECT_EQ (selector->getLabelText(), c.label);
    }
}

// Offsets run from -5 to +6, which puts the palette key in row 5 and the key half an octave away
// at +6, not -6.
TEST_F (SelectorFixture, KeysAreOrderedAroundThePaletteKeyWithTheirDistances)
{
    manager.setPaletteKey (2); // D
    popup().refresh();
    EXPECT_EQ (rowTexts(), juce::StringArray ({ "A -5", "A# -4", "B -3", "C -2", "C# -1", "D", "D# +1", "E +2", "F +3", "F# +4", "G +5", "G# +6" }));

    manager.setPaletteKey (6); // F#: the popup follows the palette key by itself
    // The first row is 6 - 5 = 1, C#. The last is 6 + 6 = 12, which wraps to 0, C.
    EXPECT_EQ (rowTexts()[0], "C# -5");
    EXPECT_EQ (rowTexts()[5], "F#");
    EXPECT_EQ (rowTexts()[11], "C +6");
}

TEST_F (SelectorFixture, OpeningWritesNothingAndPickingAKeyWritesItWithTheKeyLock)
{
    manager.setPaletteKey (0);
    // The starting state is asserted because the later checks that opening writes nothing mean
    // something only if the key is C and the lock is off beforehand.
    ASSERT_EQ (extras->getSessionKeyName(), "C");
    ASSERT_FALSE (extras->getLock());

    selector->mouseDown (clickAt (*selector, { 20.0f, 20.0f }));
    EXPECT_TRUE (popup().isShown());
    EXPECT_EQ (popup().getParentComponent(), &window);
    EXPECT_EQ (popup().getBounds().getBottom(), selector->getY()) << "above the selector";
    // The selector's centre is 1200 + 66 = 1266, so the popup is expected to be centred on 1250.
    EXPECT_EQ (popup().getBounds().getCentreX(), selector->getBounds().getCentreX() - 16);
    // The fade-in keeps the popup where it was placed.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! animator.isAnimating (&popup()); }));
    EXPECT_EQ (popup().getBounds().getBottom(), selector->getY()) << "still above the selector after the fade";
    EXPECT_EQ (popup().getBounds().getCentreX(), selector->getBounds().getCentreX() - 16);
    EXPECT_EQ (extras->getSessionKeyName(), "C");
    EXPECT_FALSE (extras->getLock()) << "opening writes nothing";
    EXPECT_TRUE (popup().getRow (rowOfKey (0)).isSelected());

    // The reference stays good after the pick: rows are ordered by the palette key, and picking
    // changes only the session key.
    auto& e = popup().getRow (rowOfKey (4));
    e.mouseUp (clickAt (e, { 60.0f, 20.0f }));
    EXPECT_EQ (extras->getSessionKeyName(), "E");
    EXPECT_TRUE (extras->getLock());
    EXPECT_EQ (selector->getLabelText(), "E Maj");
    EXPECT_TRUE (e.isSelected());
    EXPECT_TRUE (e.getLockButton().isVisible());
    EXPECT_TRUE (e.getLockButton().getToggleState()) << "the closed padlock";
    EXPECT_FALSE (popup().getRow (rowOfKey (0)).isSelected());
    EXPECT_FALSE (popup().getRow (rowOfKey (0)).getLockButton().isVisible());

    // The row's padlock is the key lock itself.
    e.getLockButton().triggerClick();
    // triggerClick() posts its click as a message, so the lock changes only once the message loop
    // has run.
    orvelle::test::runTimersFor (5);
    EXPECT_FALSE (extras->getLock());
}

TEST_F (SelectorFixture, ModeButtonsWriteTheScaleAndOtherModesLeaveThemAlone)
{
    EXPECT_TRUE (popup().getMajorButton().getToggleState());
    popup().getMinorButton().triggerClick();
    orvelle::test::runTimersFor (5);

    EXPECT_EQ (extras->getSessionScaleName(), "Minor");
    EXPECT_EQ (selector->getLabelText(), "C Min");
    EXPECT_TRUE (popup().getMinorButton().getToggleState());
    EXPECT_FALSE (popup().getMajorButton().getToggleState()) << "radio pair";

    for (int r = 0; r < KeyScaleSelectorPopup::numKeys; ++r)
        EXPECT_EQ (popup().getRow (r).getModeName(), "Min");

    // Mode 4 belongs to neither button. The open popup keeps the last choice, Minor, while one
    // built now from the same engine starts with both buttons off.
    presets.setSessionScale (4);
    EXPECT_EQ (selector->getLabelText(), "C Dor");
    EXPECT_EQ (popup().getRow (3).getModeName(), "Dor");
    EXPECT_TRUE (popup().getMinorButton().getToggleState()) << "kept as it was";

    KeyScaleSelectorPopup fresh (rig.engine());
    EXPECT_FALSE (fresh.getMajorButton().getToggleState());
    EXPECT_FALSE (fresh.getMinorButton().getToggleState());
}

TEST_F (SelectorFixture, ClicksOnTheSelectorOrOutsideCloseThePopupAndClicksInsideDoNot)
{
    // Puts the window on the desktop with a native peer, so that it and its visible children
    // really count as showing.
    window.addToDesktop (0);
    window.setVisible (true);
    juce::Component elsewhere;
    window.addAndMakeVisible (elsewhere);
    elsewhere.setBounds (10, 10, 100, 100);

    selector->mouseDown (clickAt (*selector, { 20.0f, 20.0f }));
    ASSERT_TRUE (popup().isShown());
    selector->mouseDown (clickAt (*selector, { 20.0f, 20.0f }));
    EXPECT_FALSE (popup().isShown()) << "a second click closes";

    selector->mouseDown (clickAt (*selector, { 20.0f, 20.0f }));
    ASSERT_TRUE (popup().isShown());
    auto& row = popup().getRow (2);
    // The handler is called directly, and the component in the event decides the outcome. A click
    // on the selector must be left alone here: if this closed the popup, the selector's own
    // mouseDown would find it closed and open it again.
    selector->handleGlobalMouseDown (clickAt (row, { 30.0f, 10.0f }));
    EXPECT_TRUE (popup().isShown()) << "inside the popup";
    selector->handleGlobalMouseDown (clickAt (*selector, { 30.0f, 10.0f }));
    EXPECT_TRUE (popup().isShown()) << "the selector's own click toggles instead";
    selector->handleGlobalMouseDown (clickAt (elsewhere, { 30.0f, 10.0f }));
    EXPECT_FALSE (popup().isShown()) << "outside";

    // The selector goes while its parent window is still on the desktop. The reset in TearDown
    // then finds an empty pointer and does nothing.
    selector.reset();
    window.removeFromDesktop();
}

TEST_F (SelectorFixture, SaveMenuIsEnabledOnlyForALinkedPalette)
{
    // Looks at the first item only. An empty menu, a different text or a disabled item all give
    // false, and next() must succeed before getItem() is read.
    auto enabled = [] (const juce::PopupMenu& menu)
    {
        juce::PopupMenu::MenuItemIterator it (menu);
        return it.next() && it.getItem().text == "Save session key to current chords" && it.getItem().isEnabled;
    };

    manager.setPaletteFilePath ({});
    EXPECT_FALSE (enabled (selector->buildSaveMenu()));
    manager.setPaletteFilePath ("My Chords/song.palette");
    EXPECT_TRUE (enabled (selector->buildSaveMenu()));
}

TEST_F (SelectorFixture, Screenshot)
{
    manager.setPaletteKey (2);
    presets.setSessionKey (4);
    selector->mouseDown (clickAt (*selector, { 20.0f, 20.0f }));
    const auto image = orvelle::uitest::renderComponent (popup(), 208, 640, Palette::background);
    // A strip 8 px wide, starting 20 px inside the row's left edge and trimmed by 6 px at top and
    // bottom. More than 10 of its pixels must differ from the plain panel colour.
    const auto panel = selector->getPopup().getRow (rowOfKey (4)).getBounds().reduced (20, 6).withWidth (8);
    EXPECT_GT (orvelle::uitest::countNotNear (image, panel, Palette::panel, 2), 10) << "the session key row is marked";

    const auto dir = juce::File (ORVELLE_PALETTE_SHOTS_DIR);
    dir.createDirectory();
    juce::FileOutputStream out (dir.getChildFile ("key-scale-popup.png"));
    // A FileOutputStream on an existing file starts at its end, so without the rewind and truncate
    // a second run would append its image to the old one.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}
