// The macro range slider: thumb places, the bar drag that moves both ends, the target marker
// following the macro, and a slider without its parameters.

#include "UiTestSupport.h"

#include "core/Colours.h"
#include "params/MacroManager.h"
#include "params/MacroMapping.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/editor/macros/MacroSlider.h"

namespace
{
const juce::String cutoffId { "Synth-AnalogFilter1-Cutoff" };

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::Point<float> downAt, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, 1, dragged };
}

class MacroSliders : public orvelle::uitest::EngineSuite
{
protected:
    void TearDown() override { engine().getMacroManager().removeAllMappingsOfTarget (cutoffId); }

    brc::AudioParam* param (const juce::String& id) { return engine().getParameterManager().getParam (id); }

    brc::DetachedEditorInterface editor;
};

TEST_F (MacroSliders, ThumbsCentreOnTheRangeEnds)
{
    brc::MacroSlider slider (engine(), editor, param ("macroA"), param (cutoffId));
    slider.setBounds (0, 0, 300, 36);
    slider.setMinAndMaxValues (0.2, 0.8, juce::sendNotificationSync);
    EXPECT_EQ (slider.startThumb.getBounds().getCentre(), juce::Point<int> (67, 18));
    EXPECT_EQ (slider.endThumb.getBounds().getCentre(), juce::Point<int> (233, 18));
    EXPECT_EQ (slider.startThumb.getWidth(), 34);
}

TEST_F (MacroSliders, DraggingTheBarMovesBothEndsAndShrinksAtAnEdge)
{
    brc::MacroSlider slider (engine(), editor, param ("macroA"), param (cutoffId));
    slider.setBounds (0, 0, 300, 36);
    slider.setMinAndMaxValues (0.2, 0.8, juce::sendNotificationSync);

    const juce::Point<float> down (150.0f, 18.0f); // between the thumbs
    slider.mouseDown (mouseAt (slider, down, down, false));
    ASSERT_EQ (slider.hoverState, 2);

    struct Step { float dx; double start, end; };
    const float usable = 300.0f - 34.0f;
    const Step steps[] = {
        { 0.1f * usable, 0.3, 0.9 },
        { 0.2f * usable, 0.4, 1.0 },  // the end reaches the edge
        { 0.5f * usable, 0.7, 1.0 },  // the start keeps moving: the range shrinks
        { -0.3f * usable, 0.0, 0.5 }, // back past the left edge
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.dx);
        slider.mouseDrag (mouseAt (slider, down.translated (s.dx, 0.0f), down, true));
        // The drag distance is whole pixels: within one pixel of the usable width.
        EXPECT_NEAR (slider.getMinValue(), s.start, 1.0 / usable);
        EXPECT_NEAR (slider.getMaxValue(), s.end, 1.0 / usable);
    }

    slider.mouseUp (mouseAt (slider, down, down, true));
    EXPECT_EQ (slider.hoverState, 3);
}

TEST_F (MacroSliders, TheMarkerFollowsTheTargetWhenTheMacroMoves)
{
    auto* macro = param ("macroA");
    auto* target = param (cutoffId);
    ASSERT_NE (macro, nullptr);
    ASSERT_NE (target, nullptr);
    ASSERT_NE (engine().getMacroManager().addMapping (cutoffId, "macroA"), nullptr);

    brc::MacroSlider slider (engine(), editor, macro, target);
    slider.setMinAndMaxValues (0.3, 0.6, juce::sendNotificationSync); // thumbs away from the track's ends
    const auto colour = brc::MacroDropTarget::packColourOrAccent (engine());

    // The marker's column: the only pack-coloured pixels on the track row outside the thumbs.
    auto markerX = [&]
    {
        const auto img = orvelle::uitest::renderComponent (slider, 300, 36);
        juce::Array<int> xs;
        for (int x = 0; x < 300; ++x)
            if (orvelle::uitest::isNear (img.getPixelAt (x, 13), colour, 30))
                xs.add (x);
        return xs.isEmpty() ? -1 : xs[xs.size() / 2];
    };

    juce::Array<float> targets;
    for (float m : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (m);
        macro->setValueAndStore (m, 1);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        const float v = target->getValue();
        targets.add (v);
        const int expected = (int) std::floor ((300.0f - 16.0f) * v + 8.0f - 2.0f) + 1;
        EXPECT_NEAR (markerX(), expected, 2) << "target " << v;
    }
    EXPECT_LT (targets.getFirst() + 0.5f, targets.getLast()); // the target moved with the macro
    // The thumbs stay where the range is.
    EXPECT_EQ (slider.startThumb.getBounds().getCentre(), juce::Point<int> (95, 18));
    EXPECT_EQ (slider.endThumb.getBounds().getCentre(), juce::Point<int> (178, 18));
}

TEST_F (MacroSliders, WithoutItsParametersTheSliderStillDrawsAndDrags)
{
    brc::MacroSlider slider (engine(), editor, nullptr, nullptr);
    const auto img = orvelle::uitest::renderComponent (slider, 200, 36);
    EXPECT_GT (orvelle::uitest::countNear (img, img.getBounds(), brc::Palette::background, 4), 100);
    const juce::Point<float> down (100.0f, 18.0f);
    slider.mouseDown (mouseAt (slider, down, down, false));
    slider.mouseDrag (mouseAt (slider, down.translated (-500.0f, 0.0f), down, true));
    EXPECT_NEAR (slider.getMinValue(), 0.0, 1e-9);
    slider.mouseUp (mouseAt (slider, down, down, true));
}
} // namespace
