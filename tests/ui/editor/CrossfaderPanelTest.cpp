// The crossfader panel: the crossfade bars from the centre to the thumb, the meter scale, the
// captions showing the hovered control's value, and two panels on one module following each
// other.

#include "UiTestSupport.h"

#include "core/Colours.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/sound/CrossfaderPanel.h"

#include <cmath>

namespace
{
// Drives one crossfader panel on a detached editor through bounds, parameter values and hand-made
// mouse events, then reads back its geometry, meter levels and captions. Parameters are found by
// joining this module id to a suffix such as "-Level". The fixture puts the level and both gains
// to known values before building the panel and again after destroying it, because the engine is
// shared by the suite. The message loop is never run here, so each change must reach the panel
// before the call that made it returns.
const juce::String moduleId { "MasterFx-MasterFx0-Crossfader1" };

juce::MouseEvent hoverOn (juce::Component& c, juce::Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, p, now, 0, false };
}

class CrossfaderPanel : public orvelle::uitest::EngineSuite
{
protected:
    void SetUp() override
    {
        reset();
        panel = std::make_unique<brc::CrossfaderPanel> (engine(), editor, moduleId);
        panel->setBounds (0, 0, 112, 584);
    }
    void TearDown() override
    {
        // The panel goes first, so the reset that follows has no panel left to update.
        panel = nullptr;
        reset();
    }
    static void reset()
    {
        for (auto [suffix, v] : { std::pair { "-Level", 0.5f }, std::pair { "-ChAGain", 0.0f }, std::pair { "-ChBGain", 0.0f } })
            param (suffix)->setValueAndStore (v, brc::ParamChangeSource::typedValue);
    }
    static brc::AudioParam* param (const char* suffix) { return engine().getParameterManager().getParam (moduleId + suffix); }

    brc::DetachedEditorInterface editor;
    std::unique_ptr<brc::CrossfaderPanel> panel;
};

TEST_F (CrossfaderPanel, TheLayoutStacksAOverTheCrossfaderOverB)
{
    auto& p = *panel;
    EXPECT_NEAR (p.gainKnobA->getBounds().getCentreX(), 56, 1); // 57 wide, centred in the column
    EXPECT_NEAR (p.gainKnobA->getWidth(), 57, 1);
    EXPECT_EQ (p.gainKnobA->getY(), 44);
    EXPECT_EQ (p.gainKnobA->getHeight(), 66);
    // 12 pixels on each side leave 88 of the 112. The top is 44 + 66 + 8 = 118, so the balance
    // ends at 144 and the crossfader starts at 152.
    EXPECT_EQ (p.balanceSliderA->getBounds(), juce::Rectangle<int> (12, 44 + 66 + 8, 88, 26));
    EXPECT_EQ (p.crossfader.getY(), 44 + 66 + 8 + 26 + 8);
    EXPECT_EQ (p.crossfader.getBottom(), 584 - 44 - 66 - 8 - 26 - 8);
    EXPECT_EQ (p.vuMeters.getBounds(), p.crossfader.getBounds());
    EXPECT_EQ (p.gainKnobB->getBottom(), 584 - 44);
}

TEST_F (CrossfaderPanel, CrossfadeBarsRunFromTheCentreToTheThumb)
{
    auto& p = *panel;
    const auto s = p.crossfader.getBounds();
    // The thumb's centre stays 20 pixels inside either end. With the crossfader from 152 to 432
    // the height is 280, the travel 240 and the centre 152 + 20 + 120 = 292.
    const int travel = s.getHeight() - 40, centreY = s.getY() + 20 + travel / 2;

    struct Case { float value; int top, bottom; };
    // A top of 0 marks the case without a bar; real tops start at 172. Level 1 gives a bar from
    // 172 to 291 and level 0 one from 293 to 412, each stopping a pixel short of the centre.
    for (auto c : { Case { 0.5f, 0, 0 }, Case { 1.0f, s.getY() + 20, centreY - 1 }, Case { 0.0f, centreY + 1, s.getY() + 20 + travel } })
    {
        SCOPED_TRACE (c.value);
        param ("-Level")->setValueFromHost (c.value);
        const auto bars = p.getCrossfadeBars();
        if (c.top == 0)
        {
            EXPECT_EQ (bars[0].getHeight(), 0);
            continue;
        }
        EXPECT_EQ (bars[0].getY(), c.top);
        EXPECT_EQ (bars[0].getBottom(), c.bottom);
        EXPECT_EQ (bars[0].getX() - bars[1].getX(), 28); // either side of the crossfader's centre
        EXPECT_EQ (bars[0].getWidth(), 18);
    }
}

TEST_F (CrossfaderPanel, MetersUseTheFixedScaleAndSilenceShowsNoBar)
{
    auto& m = panel->vuMeters;
    const auto dbToLinear = [] (float db) { return std::pow (10.0f, db / 20.0f); };
    struct Case { float value, level; };
    // Inputs are linear gains: 1.0 is 0 dB and reads 0.875, while 4.0, about +12 dB, is held to a
    // full column. Zero and negative input must give 0, as neither has a logarithm.
    for (auto c : { Case { 1.0f, 0.875f }, Case { dbToLinear (-9.0f), 0.5f }, Case { dbToLinear (-30.0f), 0.0893f },
                    Case { 0.0f, 0.0f }, Case { -0.5f, 0.0f }, Case { 4.0f, 1.0f } })
        EXPECT_NEAR (m.levelFor (c.value), c.level, 2e-3f) << c.value;

    // Upper columns grow up from the centre, lower ones down.
    m.levels = { 0.5f, 0.0f, 1.0f, 0.0f };
    const auto img = orvelle::uitest::renderComponent (m, m.getWidth(), m.getHeight(), brc::Palette::background);
    const auto ul = m.columnUpperLeft.toNearestInt(), ur = m.columnUpperRight.toNearestInt(), ll = m.columnLowerLeft.toNearestInt();
    EXPECT_TRUE (orvelle::uitest::isNear (img.getPixelAt (ul.getCentreX(), ul.getBottom() - 4), brc::Palette::teal, 10));
    EXPECT_FALSE (orvelle::uitest::isNear (img.getPixelAt (ul.getCentreX(), ul.getY() + 4), brc::Palette::teal, 10));
    EXPECT_FALSE (orvelle::uitest::isNear (img.getPixelAt (ur.getCentreX(), ur.getBottom() - 4), brc::Palette::teal, 10));
    EXPECT_TRUE (orvelle::uitest::isNear (img.getPixelAt (ll.getCentreX(), ll.getBottom() - 2), brc::Palette::orange, 10));
}

TEST_F (CrossfaderPanel, TheCaptionShowsTheHoveredValueAndTwinPanelsFollowEachOther)
{
    auto& p = *panel;
    // The host side takes a normalised value, so the decibels are converted first.
    param ("-ChBGain")->setValueFromHost (param ("-ChBGain")->convertTo0to1 (-6.0f));
    // The event names the knob as its component, which is how the panel can tell the hovered
    // control.
    p.mouseEnter (hoverOn (*p.gainKnobB, p.gainKnobB->getLocalBounds().getCentre().toFloat()));
    EXPECT_EQ (p.captionB, "-6.0 dB");
    EXPECT_EQ (p.captionA, "A");
    p.mouseExit (hoverOn (p, { -5, -5 }));
    EXPECT_EQ (p.captionB, "B");

    p.mouseEnter (hoverOn (*p.balanceSliderA, p.balanceSliderA->getLocalBounds().getCentre().toFloat()));
    EXPECT_EQ (p.captionA, "Bal.");
    // No exit was sent for the balance slider, so entering a bare spot must restore the caption by
    // itself.
    p.mouseEnter (hoverOn (p, { 2, 2 })); // the panel's own corner: no control
    EXPECT_EQ (p.captionA, "A");

    brc::CrossfaderPanel twin (engine(), editor, moduleId);
    twin.setBounds (0, 0, 112, 584);
    p.gainKnobA->setValue (-12.0, juce::sendNotificationSync);
    EXPECT_NEAR (param ("-ChAGain")->get(), -12.0f, 1e-3f);
    EXPECT_NEAR (twin.gainKnobA->getValue(), -12.0, 1e-3);

    // The crossfader moved in one panel moves the twin's crossfader and its bars.
    p.crossfader.setValue (0.8, juce::sendNotificationSync);
    EXPECT_NEAR (twin.crossfader.getValue(), 0.8, 1e-3);
    // Two empty bars would also be equal, so this first proves that the twin's bar has grown.
    EXPECT_GT (twin.getCrossfadeBars()[0].getHeight(), 0);
    EXPECT_EQ (twin.getCrossfadeBars(), p.getCrossfadeBars());
}
} // namespace
