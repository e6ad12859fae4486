// The top bar's master level: the handle's place on the value, drags from the handle reaching
// the host as one gesture, changes from elsewhere moving it, the meters' red beyond 0 dB, and
// the handle's cached shadow blur.

#include "UiTestSupport.h"

#include "core/Colours.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/sound/HorizontalMasterSlider.h"

namespace
{
using orvelle::uitest::countNear;
const juce::String levelId { "MasterFx-MasterFx0-OutModule1-Level" };

juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> p, juce::Point<float> downAt, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, 1, dragged };
}

struct Gestures : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool starting) override { (starting ? starts : ends)++; }
    int values = 0, starts = 0, ends = 0;
};

class MasterSlider : public orvelle::uitest::EngineSuite
{
protected:
    void SetUp() override
    {
        ASSERT_NE (level(), nullptr);
        level()->setValueAndStore (0.0f, brc::ParamChangeSource::typedValue);
        slider = std::make_unique<brc::HorizontalMasterSlider> (engine(), editor);
        slider->setBounds (0, 0, 180, 76);
    }
    void TearDown() override
    {
        slider = nullptr;
        level()->setValueAndStore (0.0f, brc::ParamChangeSource::typedValue);
    }

    static brc::AudioParam* level() { return engine().getParameterManager().getParam (levelId); }

    brc::DetachedEditorInterface editor;
    std::unique_ptr<brc::HorizontalMasterSlider> slider;
};

TEST_F (MasterSlider, TheHandleSitsOnTheValueAcrossTheTrack)
{
    auto& s = *slider;
    EXPECT_EQ (s.trackArea, juce::Rectangle<float> (23.125f, 14.25f, 133.75f, 47.5f));
    EXPECT_EQ (s.getMouseDragSensitivity(), 133);
    EXPECT_EQ (s.handle.getBody().getWidth(), 28);

    struct Case { double db; int left; };
    for (auto c : { Case { -60.0, 0 }, Case { 3.0, 134 } })
    {
        s.setValue (c.db, juce::sendNotificationSync);
        EXPECT_EQ (s.handle.getX(), c.left) << c.db;
        EXPECT_EQ (s.handle.getWidth(), 46);
        EXPECT_EQ (s.handle.getHeight(), 75);
    }

    // The attachment made a double-click return to the parameter's default.
    EXPECT_NEAR (s.getDoubleClickReturnValue(), (double) level()->getDefaultPlainValue(), 1e-4);
}

TEST_F (MasterSlider, ADragOnTheHandleIsOneHostGestureAndOtherChangesMoveTheSlider)
{
    auto& s = *slider;
    Gestures host;
    level()->juce::AudioProcessorParameter::addListener (&host);

    const auto start = s.handle.getLocalBounds().getCentre().toFloat();
    s.mouseDown (mouseOn (s.handle, start, start, false));
    s.mouseDrag (mouseOn (s.handle, start.translated (-60, 0), start, true));
    s.mouseDrag (mouseOn (s.handle, start.translated (-120, 0), start, true));
    s.mouseUp (mouseOn (s.handle, start.translated (-120, 0), start, true));
    level()->juce::AudioProcessorParameter::removeListener (&host);

    EXPECT_EQ (host.starts, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_GE (host.values, 2);
    EXPECT_LT (level()->get(), -20.0f);
    EXPECT_NEAR ((float) s.getValue(), level()->get(), 1e-3f);

    // A preset's value and the host's automation reach the slider too (the host is not told of them).
    struct Case { int source; float db; };
    for (auto c : { Case { brc::ParamChangeSource::presetBinding, -12.0f }, Case { brc::ParamChangeSource::host, 1.5f },
                    Case { brc::ParamChangeSource::control, -3.0f } })
    {
        level()->setValueWithSource (level()->convertTo0to1 (c.db), c.source);
        EXPECT_NEAR (s.getValue(), (double) c.db, 1e-3) << c.source;
    }
}

TEST_F (MasterSlider, MetersTurnRedOnlyBeyondZeroDecibels)
{
    auto& s = *slider;
    s.handle.setVisible (false); // the meters alone

    struct Case { float left, right; bool redTop, redBottom; };
    for (auto c : { Case { 1.5f, 0.0f, true, false }, Case { -6.0f, 2.0f, false, true }, Case { -100.0f, -100.0f, false, false } })
    {
        s.rmsLeftDb = c.left;
        s.rmsRightDb = c.right;
        const auto img = orvelle::uitest::renderComponent (s, 180, 76, brc::Palette::background);
        const auto top = s.meterBarTop.toNearestInt(), bottom = s.meterBarBottom.toNearestInt();
        EXPECT_EQ (countNear (img, top, brc::Palette::red, 30) > 10, c.redTop) << c.left;
        EXPECT_EQ (countNear (img, bottom, brc::Palette::red, 30) > 10, c.redBottom) << c.right;
    }

    struct Reading { float value, db; };
    for (auto r : { Reading { 0.0f, -100.0f }, Reading { -1.0f, -100.0f }, Reading { 1.0f, 0.0f },
                    Reading { 1.0e-6f, -100.0f }, Reading { 0.5f, -6.0206f } })
        EXPECT_NEAR (brc::HorizontalMasterSlider::meterToDb (r.value), r.db, 1e-3f) << r.value;
}

TEST_F (MasterSlider, TheShadowIsBlurredOncePerResizeAndSkippedWhenTiny)
{
    // One pass of the triplet rule, the left neighbour taken before the pass.
    juce::uint8 line[] = { 30, 60, 90, 120 };
    brc::HorizontalMasterSliderHandle::blurLine (line, 4, 1);
    EXPECT_EQ ((std::vector<int> { line[0], line[1], line[2], line[3] }), (std::vector<int> { 30, 60, 90, 70 }));

    auto& handle = slider->handle;
    ASSERT_TRUE (handle.cachedShadow.isValid());
    EXPECT_EQ (handle.cachedShadow.getWidth(), 28 + 2 * 11);
    EXPECT_EQ (handle.cachedShadow.getHeight(), 47 + 2 * 11);
    EXPECT_EQ (handle.shadowPosition, juce::Point<int> (-11, 4 - 11));
    // Blurred: the middle is full, the edge faint.
    EXPECT_GT (handle.cachedShadow.getPixelAt (25, 34).getAlpha(), 200);
    EXPECT_LT (handle.cachedShadow.getPixelAt (0, 34).getAlpha(), 40);

    handle.shadowRadius = 0;
    handle.renderShadow (juce::Path()); // 2 x 2 at most: nothing stored, nothing drawn
    EXPECT_FALSE (handle.cachedShadow.isValid());
}
TEST_F (MasterSlider, ASpreadShadowGrowsAndAnInvertedOneFallsInsideTheBody)
{
    auto& handle = slider->handle;
    const auto body = handle.getBody();
    const auto shadowAt = [&] (juce::Point<int> p)
    {
        const auto image = orvelle::uitest::paintImage (handle.getWidth(), handle.getHeight(), [&] (juce::Graphics& g)
        { handle.drawShadowImage (g, body.toFloat()); }, juce::Colours::transparentBlack);
        return image.getPixelAt (p.x, p.y).getAlpha();
    };
    const juce::Point<int> belowBody { body.getCentreX(), body.getBottom() + 2 }, insideTop { body.getCentreX(), body.getY() + 2 };

    // The plain drop shadow falls below the body (offset 4 down) and not inside its top edge.
    EXPECT_GT (shadowAt (belowBody), 5);

    // Spread scales the shape to fit its bounds grown by 4 on every side, keeping its
    // proportions: the taller side grows by 8, the narrower by 28 * 55 / 47 - 28, about 4.8.
    handle.shadowSpread = 4;
    handle.renderShadow (handle.getShadowPath());
    EXPECT_EQ (handle.cachedShadow.getHeight(), 47 + 8 + 2 * 11);
    EXPECT_EQ (handle.shadowPosition.y, 4 - 11 - 4);
    EXPECT_GE (handle.cachedShadow.getWidth(), 28 + 5 + 2 * 11);
    EXPECT_LE (handle.cachedShadow.getWidth(), 28 + 6 + 2 * 11);

    // Inverted: the outside is blurred and drawn clipped to the outline, an inner shadow under
    // the top edge and nothing outside.
    handle.shadowSpread = 0;
    handle.shadowInverted = true;
    handle.renderShadow (handle.getShadowPath());
    EXPECT_GT (shadowAt (insideTop), 5);
    EXPECT_EQ (shadowAt (belowBody), 0);
    EXPECT_LT (shadowAt (body.getCentre()), shadowAt (insideTop)); // fainter away from the edge

    handle.shadowInverted = false;
    handle.renderShadow (handle.getShadowPath());
}
} // namespace
