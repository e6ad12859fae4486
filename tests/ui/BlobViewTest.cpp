// The blob view and its settings panel: the hidden settings strip, drags into clamped angles,
// preset loads, the cursor, the path without OpenGL, the panel's rows, colour buttons and the
// Load button with a file that is not a look.

#include "UiTestSupport.h"
#include "ui/editor/EditorInterface.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/visual/BlobConfig.h"
#include "ui/visual/BlobControlLayout.h"
#include "ui/visual/BlobRenderProgram.h"
#include "ui/visual/BlobView.h"
#include "ui/visual/VisualizerPrograms.h"

#include <gtest/gtest.h>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Stands in for the editor with a plain 1000 by 800 component as its main window. The view adds
// its settings strip to that component, so a test reads strip bounds in this window's coordinates.
// As a fixture member it outlives the view each test makes on its stack.
class FakeEditor : public brc::DetachedEditorInterface
{
public:
    FakeEditor() { mainWindow.setSize (1000, 800); }

    juce::Component* getMainWindow() override { return &mainWindow; }

    juce::Component mainWindow;
};

// Calls the component's handler directly, with no window or hit test involved. Kind 0 is a press,
// 1 a drag, 2 a release and anything else a move; the point is in the component's own coordinates.
// The event's mouse-down position is set to the current point, so its offset from the drag start
// is zero and a handler must remember the previous point itself.
void mouse (juce::Component& c, int kind, juce::Point<int> at)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto p = at.toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (source, p, kind == 2 ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                              0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);

    switch (kind)
    {
        case 0: c.mouseDown (e); break;
        case 1: c.mouseDrag (e); break;
        case 2: c.mouseUp (e); break;
        default: c.mouseMove (e); break;
    }
}

class BlobViewSuite : public orvelle::uitest::EngineSuite
{
protected:
    // Runs once for the suite, so the pack, the preset and the engine are shared by its tests. One
    // test below leaves the pack's "metallic" at 0.9, so tests should compare with the pack's
    // present look and not with default numbers. The base set-up has to come first because
    // engine() is used straight after it.
    static void SetUpTestSuite()
    {
        EngineSuite::SetUpTestSuite();
        auto& presets = engine().getPresetManager();
        ASSERT_TRUE (presets.createNewPack ("View Looks"));
        ASSERT_TRUE (presets.savePresetAs ("Blob Preset", "View Looks", ""));
    }

    // The program belongs to the engine and not to the view. Tests that attach it detach it again
    // with setBlobProgram (nullptr) before their view goes out of scope.
    brc::BlobRenderProgram& program() { return engine().getVisualizerPrograms().getBlobProgram(); }

    FakeEditor editor;
};

TEST_F (BlobViewSuite, TheSettingsStripIsAddedHiddenAndTheDragAreaIsCentred)
{
    brc::BlobView view (engine(), editor);
    editor.mainWindow.addAndMakeVisible (view);
    view.setBounds (100, 50, 800, 700);

    auto& viewport = view.getSettingsViewport();
    EXPECT_EQ (viewport.getParentComponent(), &editor.mainWindow);
    EXPECT_FALSE (viewport.isVisible());
    EXPECT_TRUE (viewport.isAlwaysOnTop());
    // The strip covers the right end of the view, in main window coordinates: the view's right
    // edge is 100 + 800 = 900, and 900 - 330 = 570. Top and height are the view's own.
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (570, 50, 330, 700));
    // The panel is taller than the 700 pixel strip and scrolls vertically. Its width is the
    // visible width, so it needs no sideways scrolling.
    EXPECT_EQ (view.getSettingsPanel().getHeight(), 1700);
    EXPECT_EQ (view.getSettingsPanel().getWidth(), viewport.getMaximumVisibleWidth());
    // Centred in the view's local coordinates: (800 - 624) / 2 = 88 and (700 - 624) / 2 = 38.
    EXPECT_EQ (view.getDragArea(), juce::Rectangle<int> (88, 38, 624, 624));
    // Dragging across the whole width is worth a full turn; the whole height is worth three
    // quarters of a half turn. Both factors therefore change when the view is resized.
    EXPECT_FLOAT_EQ (view.getYawPerPixel(), 2.0f * pi / 800.0f);
    EXPECT_FLOAT_EQ (view.getPitchPerPixel(), 0.75f * pi / 700.0f);

    // The live look is the loaded preset's pack look.
    EXPECT_TRUE (view.getLiveConfig().isEquivalentTo (engine().getPresetManager().getPackWithName ("View Looks")->getBlobSettings()));

    // (400, 350) lies inside the drag area and (20, 20) outside it, so the hand cursor shows only
    // where a drag would start.
    mouse (view, 3, { 400, 350 });
    EXPECT_EQ (view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    mouse (view, 3, { 20, 20 });
    EXPECT_EQ (view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (BlobViewSuite, DragsTurnTheBlobWithinItsLimitsAndReverseAtOnce)
{
    brc::BlobView view (engine(), editor);
    view.setBounds (0, 0, 800, 600);
    std::vector<std::pair<float, float>> reports;
    view.rotationChanged = [&] (float p, float y) { reports.emplace_back (p, y); };

    view.setRotation (0.2f, 0.2f); // no program yet: ignored
    EXPECT_EQ (view.getPitch(), 0.0f);

    view.setBlobProgram (&program());
    // Attaching a program reports the current angles once, before any mouse event.
    ASSERT_EQ (reports.size(), 1u);
    // Equality of two ValueTrees means the same shared node, not equal content. The program reads
    // the very tree the view holds, so an edit to the live look needs no copying across.
    EXPECT_EQ (program().getConfigTree(), view.getLiveConfig());

    // One eighth of the width takes yaw from 0 to its limit.
    mouse (view, 0, { 400, 300 });
    // 100 pixels at 2 pi / 800 each give exactly pi / 4, the yaw limit. The next 200 pixels to the
    // right add nothing.
    mouse (view, 1, { 500, 300 });
    EXPECT_NEAR (view.getYaw(), pi / 4, 1e-6f);
    mouse (view, 1, { 700, 300 });
    EXPECT_NEAR (view.getYaw(), pi / 4, 1e-6f);
    // Coming back 50 pixels takes off pi / 8 at once. Travel past the limit is dropped, not
    // stored; otherwise the pointer would first have to retrace those 200 pixels before the blob
    // moved.
    mouse (view, 1, { 650, 300 });
    EXPECT_NEAR (view.getYaw(), pi / 8, 1e-6f);

    // 1700 pixels down would be far more than a full turn, so pitch stops at its own, smaller
    // limit of pi / 8. Yaw is unaffected because x stays at 650.
    mouse (view, 1, { 650, 2000 });
    EXPECT_NEAR (view.getPitch(), pi / 8, 1e-6f);
    mouse (view, 1, { 650, 1990 });
    EXPECT_NEAR (view.getPitch(), pi / 8 - 10 * view.getPitchPerPixel(), 1e-6f);
    mouse (view, 2, { 650, 1990 });

    // One report came from attaching the program. The other six came out of one press, five drags
    // and one release, so a change in when the callback fires shows up in this count.
    EXPECT_EQ (reports.size(), 7u);
    EXPECT_FLOAT_EQ (reports.back().first, view.getPitch());
    EXPECT_FLOAT_EQ (reports.back().second, view.getYaw());
    EXPECT_EQ (program().getRotation(), view.getCameraRotation());

    // Angles set from code pass through the same limits as drags: 1.0 is beyond both pi / 8 (about
    // 0.39) and pi / 4 (about 0.79).
    view.setRotation (1.0f, 1.0f);
    EXPECT_FLOAT_EQ (view.getPitch(), pi / 8);
    EXPECT_FLOAT_EQ (view.getYaw(), pi / 4);
    EXPECT_EQ (program().getRotation(), view.getCameraRotation());

    view.setBlobProgram (nullptr);
    EXPECT_TRUE (view.getPrograms().empty());
}

TEST_F (BlobViewSuite, APresetLoadChangesTheLookButNotTheAngles)
{
    brc::BlobView view (engine(), editor);
    view.setBounds (0, 0, 800, 600);
    view.setBlobProgram (&program());
    // Both angles are inside their limits, so they are stored as given and can be compared exactly
    // after the load.
    view.setRotation (0.1f, -0.3f);

    auto& presets = engine().getPresetManager();
    auto pack = presets.getPackWithName ("View Looks");
    // Changes the pack's own tree. The view's live look is expected to take the value through the
    // preset load that follows.
    pack->getBlobSettings().getChildWithName ("MATERIAL").setProperty ("metallic", 0.9, nullptr);
    ASSERT_TRUE (presets.loadPresetSync (getPresetFile (*presets.getCurrentPreset())));

    // The load call returns before the view is sure to have followed, so messages are pumped until
    // the new value arrives. The program is checked only after that.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return (double) view.getLiveConfig().getChildWithName ("MATERIAL")["metallic"] == 0.9; }));
    EXPECT_FLOAT_EQ (program().getSetting ("MATERIAL", "metallic"), 0.9f);
    EXPECT_FLOAT_EQ (view.getPitch(), 0.1f);
    EXPECT_FLOAT_EQ (view.getYaw(), -0.3f);
    view.setBlobProgram (nullptr);
}

TEST_F (BlobViewSuite, WithoutOpenGLTheViewHoldsNoProgramAndStillFollowsDrags)
{
    brc::BlobView view (engine(), editor);
    view.setBounds (0, 0, 800, 600);
    EXPECT_EQ (view.getBlobProgram(), nullptr);
    EXPECT_EQ (view.getManager(), nullptr);

    // Unlike setRotation, which is ignored without a program, a drag still turns the view: 50
    // pixels of 800 are pi / 8, below the yaw limit.
    mouse (view, 0, { 100, 100 });
    mouse (view, 1, { 150, 100 });
    EXPECT_NEAR (view.getYaw(), 50 * view.getYawPerPixel(), 1e-6f);
    orvelle::test::runTimersFor (60); // the 40 Hz timer runs without a program
}

//==============================================================================
class FakeDialogs : public brc::BlobLookFiles::Dialogs
{
public:
    // Answers inside the call with whatever the test put in chosen, where a real file chooser
    // would answer later. Set chosen before clicking the button.
    void chooseFile (bool, const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> done) override { done (chosen); }
    // Keeps the title only, so tests can tell which message was shown but not its text.
    void showMessage (const juce::String& title, const juce::String&) override { messages.add (title); }

    juce::File chosen;
    juce::StringArray messages;
};

TEST_F (BlobViewSuite, ThePanelLaysOutItsRowsAtAnyWidth)
{
    auto live = brc::BlobConfig::createDefault();
    brc::BlobControlLayout panel (engine(), live);
    const auto image = orvelle::uitest::renderComponent (panel, 330, 1700, juce::Colours::white);

    auto* ambient = panel.findControl ("Ambient Light");
    ASSERT_NE (ambient, nullptr);
    // The control ends at 144 + 162 = 306, which leaves a margin of 24 on the right of the 330
    // pixel panel.
    EXPECT_EQ (ambient->getBounds(), juce::Rectangle<int> (144, 44, 162, 26)); // after an empty row and the title
    // Between margins of 24 the panel has 282 pixels, 141 for each half. Taking 8 off a half gives
    // the 133 of the button, and the Load button starts 8 into the second half.
    EXPECT_EQ (panel.getSaveButton().getBounds().getWidth(), 133);
    EXPECT_EQ (panel.getLoadButton().getX(), 24 + 141 + 8);
    EXPECT_EQ (panel.getSaveButton().getY(), panel.getLoadButton().getY());
    EXPECT_LT (panel.getSaveButton().getBottom(), panel.getResetButton().getY());
    EXPECT_LT (panel.getResetButton().getBottom(), panel.getSaveToPackButton().getY());
    EXPECT_LT (panel.getSaveToPackButton().getBottom(), 1700);

    // Black at 0.8 over white, with white titles.
    EXPECT_TRUE (orvelle::uitest::isNear (image.getPixelAt (5, 5), juce::Colour (0xff333333), 3));
    // Counts nearly white pixels in the title's row instead of comparing exact shapes, so font
    // rendering may differ a little between machines.
    EXPECT_GT (orvelle::uitest::countNear (image, { 24, 26, 200, 18 }, juce::Colours::white, 40), 10);

    auto& box = panel.getGradientBox();
    ASSERT_EQ (box.getNumItems(), 18);
    // Names are looked up by item id, not by position, so the ids must stay tied to their
    // gradients.
    EXPECT_EQ (box.getItemText (box.indexOfItemId (10)), "Sunset");
    EXPECT_EQ (box.getItemText (box.indexOfItemId (16)), "tendo");
    EXPECT_EQ (box.getItemText (box.indexOfItemId (18)), "Liquid Gold");

    // At 30 pixels the two margins alone need 48. Widths must stop at zero here and not turn
    // negative.
    const auto narrow = orvelle::uitest::renderComponent (panel, 30, 400);
    EXPECT_EQ (ambient->getWidth(), 0);
    EXPECT_EQ (panel.getResetButton().getWidth(), 0);
    EXPECT_EQ (narrow.getWidth(), 30);
}

TEST_F (BlobViewSuite, PickingAColourChangesOnlyThatButton)
{
    auto live = brc::BlobConfig::createDefault();
    brc::BlobControlLayout panel (engine(), live);
    // findControl gives a general component pointer, and the cast gives null for a missing control
    // or one of another type. Both are asserted before use.
    auto* background = dynamic_cast<brc::ColourChangeButton*> (panel.findControl ("Background Color"));
    auto* surface = dynamic_cast<brc::ColourChangeButton*> (panel.findControl ("Blob Surface Color"));
    ASSERT_NE (background, nullptr);
    ASSERT_NE (surface, nullptr);
    EXPECT_EQ (background->getColour(), juce::Colour (0xfffcc400));

    auto selector = background->makeSelector();
    EXPECT_EQ (selector->getBounds().getWidth(), 300);
    EXPECT_EQ (selector->getBounds().getHeight(), 400);
    EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xfffcc400));
    selector->setCurrentColour (juce::Colour (0x80ff0000));
    // The selector tells its listeners through the message loop, so the button's colour changes
    // only once messages run. The alpha of 0x80 must survive the trip.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return background->getColour() == juce::Colour (0x80ff0000); }));

    EXPECT_EQ (background->getColourValue().toString(), "80ff0000");
    EXPECT_EQ (surface->getColour(), juce::Colours::white);
    EXPECT_EQ (live.getChildWithName ("ENVIRONMENT")["backgroundColor"].toString(), "fffcc400"); // the controls are not bound

    brc::ColourChangeButton empty ("x");
    EXPECT_EQ (empty.getColour(), juce::Colours::transparentBlack);
}

TEST_F (BlobViewSuite, LoadingAFileOfAnotherTypeShowsTheFailureAndChangesNothing)
{
    auto live = brc::BlobConfig::createDefault();
    FakeDialogs dialogs;
    brc::BlobControlLayout panel (engine(), live, &dialogs);
    orvelle::uitest::renderComponent (panel, 330, 1700);

    // The name ends in .blob as a look's would, but the root element is PACK. The content has to
    // be what gets the file refused.
    dialogs.chosen = orvelle::test::makeFreshFolder ("panel").getChildFile ("pack.blob");
    ASSERT_TRUE (dialogs.chosen.replaceWithText ("<?xml version=\"1.0\"?><PACK title=\"x\"/>"));
    // A deep copy is needed: assigning the tree would only share the node, and the comparison
    // below could then never fail.
    const auto before = live.createCopy();
    auto* background = dynamic_cast<brc::ColourChangeButton*> (panel.findControl ("Background Color"));

    // triggerClick posts the click instead of running it, hence the pump before the messages are
    // read.
    panel.getLoadButton().triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! dialogs.messages.isEmpty(); }));
    EXPECT_EQ (dialogs.messages, juce::StringArray ("Blob File Failed to Load"));
    EXPECT_TRUE (live.isEquivalentTo (before));
    EXPECT_EQ (background->getColour(), juce::Colour (0xfffcc400));

    // A good file through the same button changes the live look.
    auto other = brc::BlobConfig::createDefault();
    other.getChildWithName ("GEOMETRY").setProperty ("segments", 33.0, nullptr);
    dialogs.chosen = dialogs.chosen.getSiblingFile ("good.blob");
    ASSERT_TRUE (brc::BlobConfig::writeFile (other, dialogs.chosen));
    panel.getLoadButton().triggerClick();
    // Read as a double because a value that has been through a file may come back as text.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return (double) live.getChildWithName ("GEOMETRY")["segments"] == 33.0; }));
}
} // namespace

namespace
{
/** The motion step by step on a clock of the test's own: 25 ms steps, as the view's timer. */
TEST_F (BlobViewSuite, TheBlobMovesWhileTheInstrumentSoundsAndComesToRestInSilence)
{
    brc::BlobView view (engine(), editor);
    float level = 0.0f;
    // The level is read through a reference to the local variable, so assigning to it changes what
    // the next step hears.
    view.levelSource = [&] { return level; };
    EXPECT_FALSE (view.advanceMotion (0.0)) << "nothing moves without a program";

    view.setBlobProgram (&program());
    double now = 1.0;
    // Gives the following steps a time to measure from. Each step then moves the test's clock on
    // by 25 ms before calling the view.
    view.advanceMotion (now);
    const auto step = [&] { return view.advanceMotion (now += 0.025); };

    // Silence: at rest, no frame asked for, the clock stands.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (step());

    EXPECT_EQ (view.getAnimationClock(), 0.0);

    // Sound: full motion after a quarter of a second; the clock then runs with real time and
    // is what the program draws with.
    level = 0.01f;

    for (int i = 1; i <= 10; ++i)
    {
        EXPECT_TRUE (step());
        // 0.025 s of a 0.25 s rise is 0.1 per step, so the tenth step arrives at 1.0.
        EXPECT_NEAR (view.getMotion(), 0.1 * i, 1e-6);
    }

    const double atFullSpeed = view.getAnimationClock();
    EXPECT_TRUE (step());
    EXPECT_NEAR (view.getAnimationClock() - atFullSpeed, 0.025, 1e-9);
    EXPECT_EQ (program().getAnimationTime(), view.getAnimationClock());

    // Silence again (below -80 dB): slows to rest over a second, then asks for nothing and the
    // shape holds.
    level = 5.0e-5f;
    int moving = 0;

    // The limit of 100 steps, 2.5 s of test time, ends the loop if the blob never rests. A fall
    // lasting one second takes about 40 steps, and the tolerance below allows two either way.
    while (step() && moving < 100)
        ++moving;

    EXPECT_NEAR (moving * 0.025, 1.0, 0.05);
    const double resting = view.getAnimationClock();

    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (step());

    EXPECT_EQ (view.getAnimationClock(), resting);

    // A long pause between two steps (a stalled machine) counts as a quarter of a second at
    // most (a software renderer's slowest pulse is 0.2 s): the blob speeds up in full and its
    // clock moves on by that quarter.
    level = 0.01f;
    now += 5.0;
    EXPECT_TRUE (view.advanceMotion (now));
    EXPECT_NEAR (view.getMotion(), 1.0, 1e-9);
    // The blob was at rest before this step, yet the clock gains the whole quarter. Motion must
    // therefore be raised before the clock is advanced, since the old motion of 0 would have added
    // nothing.
    EXPECT_NEAR (view.getAnimationClock(), resting + 0.25, 1e-9);

    // Covered by a dialog: nothing moves, nothing is asked for.
    view.coveredCheck = [] { return true; };
    // The level is still 0.01 here, so the covered check alone has to stop the motion.
    const double covered = view.getAnimationClock();
    EXPECT_FALSE (step());
    EXPECT_EQ (view.getAnimationClock(), covered);

    view.setBlobProgram (nullptr);
}
} // namespace
