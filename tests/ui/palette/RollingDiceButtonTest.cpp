// The dice button's roll driven tick by tick on a test clock, the dice options' switches
// writing their settings, and the root-note field.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "support/TestSupport.h"
#include "ui/palette/RollingDiceButton.h"
#include "ui/palette/RootNoteButton.h"

#include <gtest/gtest.h>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
struct DiceFixture : ::testing::Test
{
    EngineRig rig;
    // The time in milliseconds that the animation clock returns; it advances only in tick.
    juce::int64 now = 1000;
    juce::Component parent;
    std::unique_ptr<RollingDiceButton> dice;

    void SetUp() override
    {
        // The clock is installed before the button exists, so the button never sees real time. It
        // captures this fixture, which is why TearDown removes it, after the button is gone.
        AnimationTimer::setClockForTesting ([this] { return now; });
        dice = std::make_unique<RollingDiceButton> (rig.engine(), "");
        parent.setBounds (0, 0, 200, 200);
        parent.addAndMakeVisible (*dice);
        dice->setBounds (50, 50, 40, 40);
    }

    void TearDown() override
    {
        dice.reset();
        AnimationTimer::setClockForTesting (nullptr);
    }

    // Advances the clock first, then calls the timer callback by hand, so one call is one frame of
    // exactly the given length.
    void tick (int milliseconds)
    {
        now += milliseconds;
        dice->timerCallback();
    }

    // Reads the rotation back out of the matrix. atan2 gives -180..180 degrees, so whole turns are
    // lost and callers compare modulo 360.
    float turnOf (const juce::AffineTransform& t) { return juce::radiansToDegrees (std::atan2 (t.mat10, t.mat00)); }
};
} // namespace

TEST_F (DiceFixture, AClickTurnsTheDiceAndLeavesItWithoutTransformAfterOneSecond)
{
    dice->triggerClick();
    orvelle::test::runTimersFor (5); // a triggered click arrives as a message
    EXPECT_EQ (dice->getRollValue(), 0.0f);

    float previous = 0.0f;
    float turned = 0.0f;

    // 70 ticks of 16 ms make 1120 ms, enough for a roll of one second; the limit ends the loop if
    // the roll never finishes.
    for (int i = 0; i < 70 && dice->getRollValue() < 1.0f; ++i)
    {
        tick (16);
        const float angle = RollingDiceButton::angleForRoll (dice->getRollValue());
        EXPECT_LE (angle - previous, 40.0f + 1e-3f);
        // Keeps the largest angle seen, so the check below does not depend on the angle of the
        // finished roll.
        turned = juce::jmax (turned, angle);
        previous = angle;
    }

    EXPECT_EQ (dice->getRollValue(), 1.0f);
    EXPECT_TRUE (dice->getTransform().isIdentity());
    // 440 degrees is more than one full turn.
    EXPECT_GT (turned, 440.0f);
}

TEST_F (DiceFixture, AStalledTickTurnsTheDiceByAtMost40Degrees)
{
    dice->triggerClick();
    orvelle::test::runTimersFor (5); // a triggered click arrives as a message
    tick (16);
    const float before = RollingDiceButton::angleForRoll (dice->getRollValue());
    // Half a second passes in a single tick; the turn has to be held to about 40 degrees, yet
    // still advance by more than 30.
    tick (500);
    const float after = RollingDiceButton::angleForRoll (dice->getRollValue());
    EXPECT_LE (after - before, 40.5f);
    EXPECT_GT (after - before, 30.0f);
    // Adding 360 before the remainder makes negative angles comparable: -90 becomes 270.
    EXPECT_NEAR (std::fmod (turnOf (dice->getTransform()) + 360.0f, 360.0f), std::fmod (after, 360.0f), 0.5f);

    // Clicking during the roll starts it again.
    dice->triggerClick();
    orvelle::test::runTimersFor (5); // a triggered click arrives as a message
    EXPECT_EQ (dice->getRollValue(), 0.0f);
}

TEST_F (DiceFixture, TheOptionsShowAndWriteTheirSettings)
{
    auto& settings = rig.engine().getPropertyStorage();
    // Stored before the popup is built, so its switch has to take the off state from the settings.
    settings.setValue (PropertyStorage::randomizeSounds, false);

    RandomizeOptionsPopup popup (rig.engine());
    EXPECT_EQ (popup.getWidth(), 172);
    EXPECT_EQ (popup.getHeight(), 290);
    EXPECT_TRUE (popup.getChordsSwitch().getToggleState()) << "on by default";
    EXPECT_FALSE (popup.getSoundsSwitch().getToggleState());
    EXPECT_TRUE (popup.getEffectsSwitch().getToggleState());

    popup.getSoundsSwitch().triggerClick();
    orvelle::test::runTimersFor (5);
    // The fallback is the opposite of the expected value, so a setting that was never written
    // fails the check. The effects check below does the same with true.
    EXPECT_TRUE (static_cast<bool> (settings.getValue (PropertyStorage::randomizeSounds, false)));
    popup.getEffectsSwitch().triggerClick();
    orvelle::test::runTimersFor (5);
    EXPECT_FALSE (static_cast<bool> (settings.getValue (PropertyStorage::randomizeEffects, true)));
}

TEST_F (DiceFixture, TheRootNoteFieldShowsItsValueAndADashWhenDisabled)
{
    RootNoteButton button (rig.engine(), brc::Palette::teal);
    button.setBounds (0, 0, 160, 90);

    struct Case { int note; const char* text; };

    // The octave is note / 12 - 2, so 60 gives 5 - 2 = 3 and 24 gives 0; a sharp stays in its
    // octave.
    for (const auto& c : { Case { 60, "C3" }, Case { 61, "C#3" }, Case { 69, "A3" }, Case { 24, "C0" } })
    {
        button.getValue() = c.note;
        EXPECT_EQ (button.getValueText(), c.text);
    }

    // The title sits centred, the value right under it.
    EXPECT_NEAR (button.getTitleArea().getCentreX(), 80.0f, 0.5f);
    EXPECT_NEAR (button.getValueArea().getY(), button.getTitleArea().getBottom() + 2.0f, 0.01f);

    button.setEnabled (false);
    EXPECT_EQ (button.getValueText(), "-");
    const auto image = orvelle::uitest::renderComponent (button, 160, 90, brc::Palette::background);
    // No teal may remain in the value area, while the check after it needs more than 5 pixels in
    // the control colour, so an empty area does not pass.
    EXPECT_EQ (orvelle::uitest::countNear (image, button.getValueArea().toNearestInt(), brc::Palette::teal, 20), 0)
        << "a disabled field draws its dash in the control colour";
    EXPECT_GT (orvelle::uitest::countNear (image, button.getValueArea().toNearestInt(), brc::Palette::control, 20), 5);
}
