// The first-run drag hint: when it plays, its envelope, the hand's path, the final fade and the
// vignette's clear middle.

#include "UiTestSupport.h"

#include "core/Colours.h"
#include "core/PropertyStorage.h"
#include "support/TestSupport.h"
#include "ui/lab/DragHintOverlay.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::uitest::EngineSuite;

namespace
{
using DragHint = EngineSuite;

// Gives a component a visible desktop window for as long as this object lives, so the component
// counts as showing. Declare it after the component it wraps: it is then destroyed first, and the
// window leaves the desktop while the child still exists.
struct Window
{
    juce::Component root;

    explicit Window (juce::Component& child)
    {
        orvelle::uitest::ignoreXErrors();
        root.setBounds (0, 0, 900, 700);
        root.addAndMakeVisible (child);
        child.setBounds (root.getLocalBounds());
        root.addToDesktop (0);
        root.setVisible (true);
    }

    ~Window() { root.removeFromDesktop(); }
};
} // namespace

TEST_F (DragHint, PlaysOnceOnlyOnAFirstRunAndOnlyWhenShowing)
{
    auto& settings = engine().getPropertyStorage();

    DragHintOverlay hidden (engine());
    settings.setValue (PropertyStorage::firstStart, true);
    // The setting is true here, so the lack of a window is the one thing left that can keep the
    // hint from starting.
    hidden.startAnimation(); // not showing
    // 260 ms outlasts the 200 ms start delay, so a hint that was going to run would be running by
    // now.
    orvelle::test::runTimersFor (260);
    EXPECT_FALSE (hidden.isRunning());

    DragHintOverlay overlay (engine());
    Window window (overlay);
    settings.setValue (PropertyStorage::firstStart, false);
    overlay.startAnimation();
    orvelle::test::runTimersFor (260);
    EXPECT_FALSE (overlay.isRunning());

    settings.setValue (PropertyStorage::firstStart, true);
    overlay.startAnimation();
    EXPECT_FALSE (overlay.isRunning()) << "the ticks start 200 ms later";
    orvelle::test::pumpUntil ([&] { return overlay.isRunning(); });
    EXPECT_TRUE (overlay.isRunning());
    EXPECT_FALSE (overlay.getBounds().isEmpty());

    // Time is stepped by hand. The loop runs through both the 4.03 s of movement and the closing
    // fade, because isFinished() turns true after the fade.
    while (! overlay.isFinished())
        overlay.advance (0.02f);

    overlay.advance (0.02f);
    EXPECT_FALSE (overlay.isRunning());
    EXPECT_FLOAT_EQ (overlay.getOpacity(), 0.0f);
    // The setting is still true and the overlay is still in its window, so the finished state
    // alone must block this start.
    overlay.startAnimation();
    orvelle::test::runTimersFor (260);
    EXPECT_FALSE (overlay.isRunning()) << "a finished hint never plays again";
    settings.setValue (PropertyStorage::firstStart, false);
}

TEST_F (DragHint, EnvelopePathAndFade)
{
    DragHintOverlay overlay (engine());
    overlay.setBounds (0, 0, 900, 700);
    // Legs of 0.504, 1.008 and 0.504 s; two loops.
    const float total = overlay.getTotalDuration();
    // Two loops of 0.504 + 1.008 + 0.504 s give 4.032 s, within the tolerance.
    EXPECT_NEAR (total, 4.034f, 0.01f);

    EXPECT_FLOAT_EQ (overlay.getStrength(), 0.0f);
    EXPECT_EQ (overlay.getHandPosition(), juce::Point<float> (450.0f, 350.0f));

    // The strength rises over the first 15% of the total, so 7.5% is half way up.
    overlay.advance (0.075f * total);
    EXPECT_NEAR (overlay.getStrength(), 0.5f, 1.0e-3f);

    overlay.advance (0.504f - 0.075f * total); // the end of the first leg: the top-right corner
    const auto corner = overlay.getHandPosition();
    // Both axes move by the same 124.8 pixels, and y shrinks because the hand goes up.
    EXPECT_NEAR (corner.x, 450.0f + 124.8f, 0.5f);
    EXPECT_NEAR (corner.y, 350.0f - 124.8f, 0.5f);
    // 15% of 4.034 s is 0.605 s, and 0.504 / 0.605 gives about 0.83.
    EXPECT_NEAR (overlay.getStrength(), 0.504f / (0.15f * total), 1.0e-2f) << "still fading in";

    // Resizing recomputes the path from the new centre at the same time into the loop.
    overlay.setBounds (0, 0, 500, 500);
    // The offset does not scale with the page: 250 + 124.8 = 374.8.
    EXPECT_NEAR (overlay.getHandPosition().x, 250.0f + 124.8f, 0.5f);

    // Lands at 92.5% of the total, half way down the fade-out that mirrors the fade-in.
    overlay.advance (total - overlay.getElapsed() - 0.075f * total);
    EXPECT_NEAR (overlay.getStrength(), 0.5f, 1.0e-2f);

    overlay.advance (total - overlay.getElapsed() - 0.001f);
    EXPECT_FLOAT_EQ (overlay.getOpacity(), 1.0f);
    overlay.advance (0.1f); // past the end: the opacity drops at 3 per second
    // The whole 0.1 s step counts towards the fade, although 1 ms of it lay before the end: 1 - 3
    // * 0.1 = 0.7.
    EXPECT_NEAR (overlay.getOpacity(), 0.7f, 1.0e-3f);
    EXPECT_FALSE (overlay.isFinished());
    // 0.25 s takes off up to 0.75, more than the 0.7 left, so the opacity reaches zero and the
    // hint is finished.
    overlay.advance (0.25f);
    EXPECT_TRUE (overlay.isFinished());
}

TEST_F (DragHint, TheVignetteLeavesTheMiddleClear)
{
    DragHintOverlay overlay (engine());
    overlay.setBounds (0, 0, 1000, 800);
    overlay.advance (0.5f * overlay.getTotalDuration()); // full strength

    const auto image = orvelle::uitest::renderComponent (overlay, 1000, 800, juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (500 + 250, 400), juce::Colours::white) << "inside 312 pixels";
    EXPECT_LT (image.getPixelAt (2, 2).getBrightness(), 0.6f) << "the corners are darkened";

    DragHintOverlay small (engine());
    small.setBounds (0, 0, 400, 300);
    small.advance (0.5f * small.getTotalDuration());
    const auto smallImage = orvelle::uitest::renderComponent (small, 400, 300, juce::Colours::white);
    // This pixel is about 249 pixels from the centre, which is within the 312 pixel radius that
    // stays clear on the larger page.
    EXPECT_EQ (smallImage.getPixelAt (1, 1), juce::Colours::white) << "a small page never darkens";
}
