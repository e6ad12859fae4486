/*
 * Checks the toolkit's containers and the helpers around them: tab switching, linked scrolling,
 * the note grid, delayed calls, property defaults and the shared default look. The tests drive a
 * control directly and then compare geometry, pixels, colours or counters. Clicks and delayed
 * calls arrive through the message loop, so those tests pump it with runTimersFor() or pumpUntil()
 * before they look at the result. The threaded test puts its components in real windows, because a
 * component in no window counts as gone.
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "support/TestSupport.h"
#include "ui/toolkit/controls/GridBox.h"
#include "ui/toolkit/controls/PanelSwitcher.h"
#include "ui/toolkit/controls/SafeAsyncCall.h"
#include "ui/toolkit/controls/Viewports.h"
#include "ui/toolkit/looks/SharedDefaultLook.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <atomic>
#include <thread>

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;

// Three empty panels and a 600 x 40 switcher under one parent, with each reported index appended
// to changes. The member order matters: the panels must exist before the switcher's constructor is
// handed their addresses, and they outlive it because members are destroyed in reverse order.
struct Tabs
{
    explicit Tabs (brc::PanelSwitcher::ChildLength length, std::vector<std::string> names = { "A", "Envelope", "LFO" })
        : switcher (panelPointers(), names, 7, Palette::textDim, Palette::control, Palette::slate, Palette::panel,
                    {}, {}, {}, {}, brc::getFont (27), length, 0, true)
    {
        // addChildComponent() leaves a panel hidden, so a panel found visible later was shown by
        // the switcher.
        for (auto& p : panels)
            parent.addChildComponent (p);

        parent.addAndMakeVisible (switcher);
        switcher.onChange = [this] (int i) { changes.push_back (i); };
        switcher.setBounds (0, 0, 600, 40);
    }

    std::vector<juce::Component*> panelPointers()
    {
        return { &panels[0], &panels[1], &panels[2] };
    }

    juce::Component parent;
    juce::Component panels[3];
    brc::PanelSwitcher switcher;
    std::vector<int> changes;
};

TEST (PanelSwitcher, TextSizedColumnsAreAlignedWithEightPixelGaps)
{
    Tabs tabs (brc::PanelSwitcher::fitText);
    tabs.switcher.alignment = 1;
    // The assignment above is followed by an explicit resized(), which lays the row out again with
    // the new alignment.
    tabs.switcher.resized();

    int x = 0;

    for (int i = 0; i < 3; ++i)
    {
        auto* b = tabs.switcher.getButton (i);
        // The expected width comes from the button's own content width, so the test does not
        // depend on exact font metrics. x carries the left edge onwards by one column plus the 8
        // pixel gap.
        const auto expected = brc::PanelSwitcher::fitColumnWidth (b->getContentWidth());
        EXPECT_GE (expected, 38);
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (x, 0, expected, 40)) << i;
        x += expected + 8;
    }

    // Aligned to the end: the last button ends at the right edge.
    tabs.switcher.alignment = 0;
    tabs.switcher.resized();
    EXPECT_EQ (tabs.switcher.getButton (2)->getRight(), 600);

    // A content width of 10 lands on the minimum of 38 that the loop checks too; 30.4 is wide
    // enough to exceed it and gives 46.
    EXPECT_EQ (brc::PanelSwitcher::fitColumnWidth (10.0f), 38);
    EXPECT_EQ (brc::PanelSwitcher::fitColumnWidth (30.4f), 46);
}

TEST (PanelSwitcher, EqualColumnsShareTheWidthAndIgnoreAlignment)
{
    Tabs tabs (brc::PanelSwitcher::fillEqually);
    // Alignment must make no difference here. Three columns and two 8 pixel gaps fill 600, so each
    // column is 584 / 3, or 194 in integer arithmetic, and the tolerances below take up the
    // rounding.
    tabs.switcher.alignment = 1;
    tabs.switcher.resized();

    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (tabs.switcher.getButton (i)->getWidth(), (600 - 16) / 3, 2) << i;

    EXPECT_EQ (tabs.switcher.getButton (0)->getX(), 0);
    EXPECT_NEAR (tabs.switcher.getButton (1)->getX(), tabs.switcher.getButton (0)->getRight() + 8, 1);
    EXPECT_NEAR (tabs.switcher.getButton (2)->getX(), tabs.switcher.getButton (1)->getRight() + 8, 1);
    EXPECT_NEAR (tabs.switcher.getButton (2)->getRight(), 600, 2);
}

TEST (PanelSwitcher, ClicksShowOnePanelAndPressingThePressedTabSwitchesAgain)
{
    Tabs tabs (brc::PanelSwitcher::fitText);
    tabs.switcher.animate = false;
    // This call is reported through onChange as well; it is the leading 0 in the list of changes
    // compared below.
    tabs.switcher.switchTo (0, false, true);
    EXPECT_TRUE (tabs.panels[0].isVisible());
    EXPECT_FALSE (tabs.panels[1].isVisible());

    tabs.switcher.getButton (2)->triggerClick();
    // triggerClick() only posts a message, so the loop has to run before the panels and toggle
    // states change.
    orvelle::test::runTimersFor (20);
    EXPECT_FALSE (tabs.panels[0].isVisible());
    EXPECT_TRUE (tabs.panels[2].isVisible());
    EXPECT_TRUE (tabs.switcher.getButton (2)->getToggleState());
    EXPECT_FALSE (tabs.switcher.getButton (0)->getToggleState());

    // A press on the tab that is already down must neither release it nor be swallowed: its toggle
    // stays on and 2 is reported a second time.
    tabs.switcher.getButton (2)->triggerClick();
    orvelle::test::runTimersFor (20);
    EXPECT_TRUE (tabs.switcher.getButton (2)->getToggleState());
    EXPECT_EQ (tabs.changes, (std::vector<int> { 0, 2, 2 }));
    EXPECT_EQ (tabs.switcher.getSelectedIndex(), 2);

    // Out of range: nothing.
    tabs.switcher.switchTo (5, false, true);
    EXPECT_EQ (tabs.changes.size(), 3u);
}

TEST (PanelSwitcher, TheRowGreysOutWithItsSection)
{
    Tabs tabs (brc::PanelSwitcher::fitText);
    tabs.switcher.fadeIn (false);

    // The greying shows in the text colour, while the alpha of each button stays at 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tabs.switcher.getButton (i)->alpha, 1.0f);

    EXPECT_EQ (tabs.switcher.getButton (1)->getCurrentTextColour(), Palette::control);
}

//==============================================================================
/** A viewport over a 1000 x 1000 content. */
template <typename Viewport>
struct Scrolled : Viewport
{
    // The arguments go straight to the viewport's constructor. The base is a template parameter,
    // so inherited methods need this-> to be found.
    template <typename... Args>
    explicit Scrolled (Args&&... args) : Viewport (std::forward<Args> (args)...)
    {
        content.setSize (1000, 1000);
        // Passing false leaves ownership here. The content is a member, so a viewport that owned
        // it would delete something that was not allocated on its own.
        this->setViewedComponent (&content, false);
        this->setBounds (0, 0, 200, 200);
    }

    juce::Component content;
};

TEST (Viewports, TwoSyncedViewportsScrollTogetherOnce)
{
    Scrolled<SyncedViewport> a, b;
    a.setPartner (&b);
    b.setPartner (&a);

    // Each viewport is the other's partner, so a move could echo back and forth; it has to settle
    // with both at the same position. The targets lie well inside the scrollable range, so neither
    // is clamped.
    a.setViewPosition (120, 300);
    EXPECT_EQ (b.getViewPosition(), juce::Point<int> (120, 300));
    b.setViewPosition (10, 20);
    EXPECT_EQ (a.getViewPosition(), juce::Point<int> (10, 20));
}

TEST (Viewports, ScrollSyncViewportReportsEveryVisibleArea)
{
    Scrolled<brc::ScrollSyncViewport> v;
    v.setViewPosition (50, 0); // no callback yet: a plain viewport

    std::vector<juce::Rectangle<int>> areas;
    v.onVisibleAreaChanged = [&] (const juce::Rectangle<int>& r) { areas.push_back (r); };
    v.setViewPosition (300, 40);
    // The test stops here if nothing was reported, since back() on an empty vector is undefined.
    // Only the last report is compared, so one move may produce several.
    ASSERT_FALSE (areas.empty());
    EXPECT_EQ (areas.back().getPosition(), juce::Point<int> (300, 40));
    EXPECT_EQ (areas.back().getWidth(), v.getMaximumVisibleWidth());
}

//==============================================================================
TEST (GridBox, SizesItselfToSeventyFiveWhiteKeysAndDrawsNoteAndVelocityLines)
{
    brc::GridBox grid;
    grid.whiteKeyWidth = 30;
    grid.setBounds (0, 0, 500, 100);
    // 75 keys of 30 pixels make 2250, which replaces the width of 500 given to setBounds().
    EXPECT_EQ (grid.getWidth(), 2250);

    const int xs[] = { 0, 17, 35, 52, 70 };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (brc::GridBox::lineX (i, 2250), xs[i]);

    EXPECT_EQ (brc::GridBox::lineX (128, 2250), 2240);

    // Velocity is scaled by height / 128 and rounded down: 16 * 100 / 128 = 12.5 gives 12, and 128
    // gives the full 100.
    const int ys[] = { 0, 12, 25, 37, 50, 62, 75, 87, 100 };

    for (int j = 0; j < 9; ++j)
        EXPECT_EQ (brc::GridBox::lineY (j * 16, 100), ys[j]);

    // Rendered: lines where the formula says, panel in between.
    juce::Image image (juce::Image::ARGB, 2250, 100, true);
    {
        juce::Graphics g (image);
        grid.paint (g);
    }
    // Column 26 lies between the lines at 17 and 35, and row 45 between those at 37 and 50, so
    // this pixel is bare panel. The next two checks move onto the line at x = 35 and the line at y
    // = 25.
    EXPECT_TRUE (isNear (image.getPixelAt (26, 45), Palette::panel, 1));
    EXPECT_FALSE (isNear (image.getPixelAt (35, 45), Palette::panel, 1));
    EXPECT_FALSE (isNear (image.getPixelAt (26, 25), Palette::panel, 1));
    // Both flags start at the opposite of what is expected, so a call that left them untouched
    // would fail.
    bool self = true, children = false;
    grid.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

//==============================================================================
TEST (SafeAsyncCalls, AfterDropsTheCallOfADeletedComponent)
{
    auto kept = std::make_unique<juce::Component>();
    auto deleted = std::make_unique<juce::Component>();
    int keptRuns = 0, deletedRuns = 0;

    SafeAsyncCall::after (200, kept.get(), [&] { ++keptRuns; });
    SafeAsyncCall::after (200, deleted.get(), [&] { ++deletedRuns; });
    deleted = nullptr;

    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return keptRuns == 1; }));
    // Both calls were given the same delay, so once the kept one has run, a short extra wait is
    // enough for the other to show up if it was not dropped.
    orvelle::test::runTimersFor (50);
    EXPECT_EQ (deletedRuns, 0);
}

// This is a base class so that its constructor runs before the members of the derived fixture,
// among them the window, are created.
struct XErrorsIgnored
{
    XErrorsIgnored() { ignoreXErrors(); }
};

/** A component inside a window on the desktop, as every editor panel is. */
struct WindowedComponent : XErrorsIgnored
{
    WindowedComponent()
    {
        window.setSize (100, 100);
        window.setContentNonOwned (&content, false);
        // The child is held by a unique_ptr, so a test can delete it alone while the window and
        // its content stay up.
        content.addAndMakeVisible (*child);
        window.setVisible (true);
    }

    juce::DocumentWindow window { "Panel", juce::Colours::black, 0, true };
    juce::Component content;
    std::unique_ptr<juce::Component> child = std::make_unique<juce::Component>();
};

TEST (SafeAsyncCalls, AsyncAfterFromAnotherThreadRunsOnlyForALiveComponent)
{
    WindowedComponent live;
    std::atomic<int> runs { 0 };
    std::atomic<bool> ranOnMessageThread { false };

    std::thread caller ([&]
    {
        SafeAsyncCall::asyncAfter (30, live.child.get(), [&]
        {
            // The flag is stored before runs is incremented, so it is final once the test sees
            // runs reach 1.
            ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            ++runs;
        });
    });
    // The thread has finished, but the test has not pumped messages yet, so the call is still
    // pending at this point.
    caller.join();

    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return runs == 1; }));
    EXPECT_TRUE (ranOnMessageThread.load());

    // Deleted before the hop arrives: neither the delay nor the call happens.
    WindowedComponent doomed;
    std::thread second ([&] { SafeAsyncCall::asyncAfter (10, doomed.child.get(), [&] { ++runs; }); });
    second.join();
    doomed.child = nullptr;
    orvelle::test::runTimersFor (30);

    // Deleted during the delay.
    WindowedComponent later;
    // The 30 ms of pumping lets the request arrive and its 300 ms delay begin, so the deletion
    // falls inside the delay.
    SafeAsyncCall::asyncAfter (300, later.child.get(), [&] { ++runs; });
    orvelle::test::runTimersFor (30);
    later.child = nullptr;

    // A component in no window counts as gone.
    juce::Component loose;
    SafeAsyncCall::asyncAfter (0, &loose, [&] { ++runs; });

    // 500 ms is longer than the delays still outstanding, so a call that was wrongly kept would
    // have raised runs above 1 by now.
    orvelle::test::runTimersFor (500);
    EXPECT_EQ (runs.load(), 1);
}

TEST (TreeDefaults, EnsurePropertyOnlyFillsWhatIsMissing)
{
    struct Counter : juce::ValueTree::Listener
    {
        int changes = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    } counter;

    juce::ValueTree tree ("PACK");
    tree.setProperty ("name", "", nullptr);
    tree.setProperty ("other", juce::var(), nullptr);
    // The listener is added after the two initial properties, so their changes are not counted.
    tree.addListener (&counter);

    // An empty string and a void value both count as present. Only a property that does not exist
    // is filled, and only that write notifies the listener.
    ensureProperty (tree, "name", "New Pack");
    ensureProperty (tree, "other", "x");
    EXPECT_EQ (tree["name"].toString(), "");
    EXPECT_TRUE (tree["other"].isVoid());
    EXPECT_EQ (counter.changes, 0);

    ensureProperty (tree, "description", "Pack description");
    EXPECT_EQ (tree["description"].toString(), "Pack description");
    EXPECT_EQ (counter.changes, 1);
    tree.removeListener (&counter);
}

//==============================================================================
TEST (SharedDefaultLook, ClosingOneEditorKeepsTheLookOfAnother)
{
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();

    auto first = std::make_unique<brc::ScopedSharedDefaultLook>();
    auto* shared = brc::ScopedSharedDefaultLook::getSharedLook();
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

    // The second holder joins the look that already exists; the pointer stays the same and the
    // holder count rises to 2.
    auto second = std::make_unique<brc::ScopedSharedDefaultLook>();
    EXPECT_EQ (brc::ScopedSharedDefaultLook::getSharedLook(), shared);
    EXPECT_EQ (brc::ScopedSharedDefaultLook::getNumHolders(), 2);

    // The first editor goes; a component of the second still draws with the shared look.
    juce::Label stillOpen ("l", "text");
    first = nullptr;
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    // A component with no look of its own and no parent asks for the default at the time of the
    // call, so this would fail if the first holder had taken the default away.
    EXPECT_EQ (&stillOpen.getLookAndFeel(), shared);

    second = nullptr;
    // With the last holder gone the shared look is withdrawn, so from here on the old pointer is
    // compared as an address and not dereferenced.
    EXPECT_EQ (brc::ScopedSharedDefaultLook::getSharedLook(), nullptr);
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    juce::ignoreUnused (before);
}
} // namespace
