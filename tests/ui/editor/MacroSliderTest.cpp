// The macro range slider and the drop-target slider. The range slider: thumb places, the bar drag that moves both ends, the target marker
// following the macro, and a slider without its parameters.

#include "UiTestSupport.h"

#include "core/Colours.h"
#include "params/MacroManager.h"
#include "params/MacroMapping.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/editor/macros/MacroSlider.h"
#include "ui/editor/macros/MacroDropTargetSlider.h"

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

    // At the track's ends the thumbs still draw whole: each draws its 24 px handle box centred
    // in its 34 px bounds, so the disc's ink along the middle row is symmetric about the range
    // end (a disc filling the bounds is cut flat at the slider's edges).
    slider.setMinAndMaxValues (0.0, 1.0, juce::sendNotificationSync);
    const auto img = orvelle::uitest::renderComponent (slider, 300, 36);
    const auto inkSpan = [&] (int from, int to)
    {
        int first = -1, last = -1;
        for (int x = from; x < to; ++x)
            if (orvelle::uitest::isNear (img.getPixelAt (x, 18), brc::Palette::text, 40)
                || orvelle::uitest::isNear (img.getPixelAt (x, 14), brc::Palette::text, 40))
            {
                if (first < 0) first = x;
                last = x;
            }
        return std::make_pair (first, last);
    };
    for (auto [centre, span] : { std::make_pair (12, inkSpan (0, 40)), std::make_pair (288, inkSpan (260, 300)) })
    {
        SCOPED_TRACE (centre);
        ASSERT_GE (span.first, 0);
        EXPECT_GT (span.first, 0);
        EXPECT_LT (span.second, 299);
        EXPECT_NEAR ((span.first + span.second) / 2.0, centre, 1.5);
        EXPECT_LE (span.second - span.first + 1, 24);
    }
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
        const auto expectedFor = [] (float v) { return (int) std::floor ((300.0f - 16.0f) * v + 8.0f - 2.0f) + 1; };
        // The marker follows on the message thread; wait for it rather than for a fixed time.
        orvelle::test::pumpUntil ([&] { return std::abs (markerX() - expectedFor (target->getValue())) <= 2; });
        const float v = target->getValue();
        targets.add (v);
        const int expected = expectedFor (v);
        EXPECT_NEAR (markerX(), expected, 2) << "target " << v;
    }
    EXPECT_LT (targets.getFirst() + 0.5f, targets.getLast()); // the target moved with the macro
    // The thumbs stay where the range is.
    EXPECT_EQ (slider.startThumb.getBounds().getCentre(), juce::Point<int> (95, 18));
    EXPECT_EQ (slider.endThumb.getBounds().getCentre(), juce::Point<int> (178, 18));
}

TEST_F (MacroSliders, TheDrawingsBarAndThumbAreFixedInPixels)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 200, 40);
    const auto red = juce::Colour (0xffff0000), blue = juce::Colour (0xff0000ff);
    using orvelle::uitest::isNear;

    const auto draw = [&] (juce::Slider::SliderStyle style, float position, float minP, float maxP, float thumb)
    {
        return orvelle::uitest::paintImage (200, 40, [&] (juce::Graphics& g)
        { brc::MacroSlider::drawLinearSlider (g, 0, 0, 200, 40, position, minP, maxP, style, slider, {}, thumb, red, blue); });
    };

    // Linear: the bar runs from the left edge; position 0 ends it at 12, position 1 at 188.
    auto image = draw (juce::Slider::LinearHorizontal, 0.0f, 0, 0, 0.0f);
    EXPECT_TRUE (isNear (image.getPixelAt (3, 18), blue, 10));
    EXPECT_FALSE (isNear (image.getPixelAt (14, 18), blue, 60));
    EXPECT_TRUE (isNear (image.getPixelAt (7, 14), red, 10)); // thumb 6..10
    EXPECT_FALSE (isNear (image.getPixelAt (11, 14), red, 60));

    image = draw (juce::Slider::LinearHorizontal, 1.0f, 0, 0, 1.0f);
    EXPECT_TRUE (isNear (image.getPixelAt (185, 18), blue, 10));
    EXPECT_TRUE (isNear (image.getPixelAt (192, 14), red, 10)); // thumb at width - 10 .. width - 6

    // Two values: the bar between the proportions, the smaller first; no bar left of it.
    for (auto [minP, maxP] : { std::pair { 0.25f, 0.75f }, std::pair { 0.75f, 0.25f } })
    {
        image = draw (juce::Slider::TwoValueHorizontal, 0.0f, minP, maxP, 0.0f);
        EXPECT_FALSE (isNear (image.getPixelAt (40, 18), blue, 60)); // left of 176 * 0.25 + 12 = 56
        EXPECT_TRUE (isNear (image.getPixelAt (100, 18), blue, 10));
        EXPECT_FALSE (isNear (image.getPixelAt (160, 18), blue, 60)); // right of 144
    }

    // A vertical style shows only the background.
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::green);
    image = draw (juce::Slider::LinearVertical, 1.0f, 0, 1, 1.0f);
    EXPECT_TRUE (isNear (image.getPixelAt (100, 18), juce::Colours::green, 4));
}

TEST_F (MacroSliders, TheRangeSliderPaintsThroughTheDrawing)
{
    // The range bar between the thumbs in the pack's second colour, the marker at the target.
    auto* target = param (cutoffId);
    target->setValueAndStore (target->convertFrom0to1 (0.9f), brc::ParamChangeSource::typedValue);
    brc::MacroSlider slider (engine(), editor, param ("macroA"), target);
    slider.setMinAndMaxValues (0.1, 0.5, juce::sendNotificationSync);
    slider.startThumb.setVisible (false);
    slider.endThumb.setVisible (false);
    const auto img = orvelle::uitest::renderComponent (slider, 300, 36);
    const auto bar = brc::MacroDropTarget::packSecondaryColourOrAccent (engine());
    const auto mark = brc::MacroDropTarget::packColourOrAccent (engine());
    using orvelle::uitest::isNear;
    EXPECT_TRUE (isNear (img.getPixelAt (100, 18), bar, 12));          // 276 * 0.1 + 12 = 39.6 .. 150
    EXPECT_FALSE (isNear (img.getPixelAt (200, 18), bar, 12));
    EXPECT_TRUE (isNear (img.getPixelAt ((int) (284.0f * target->getValue()) + 7, 14), mark, 12));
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

namespace
{
const juce::String attackId { "Synth-ADSR1-Attack" }; // 0.001..2 s

/** Records the sources of the parameter's notifications. */
struct Sources : brc::AudioParam::Listener
{
    void audioParamChanged (const juce::String&, int, float, int source) override { sources.add (source); }
    juce::Array<int> sources;
};

TEST_F (MacroSliders, DropTargetSliderWritesUndoablyFollowsOthersAndKeepsItsLimit)
{
    auto* attack = param (attackId);
    ASSERT_NE (attack, nullptr);
    attack->setValueAndStore (0.5f, brc::ParamChangeSource::typedValue);

    brc::MacroDropTargetSlider slider (engine(), editor, attackId, nullptr, juce::Slider::LinearHorizontal,
                                       juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 200, 30);
    EXPECT_NEAR (slider.getValue(), 0.5, 1e-6);
    EXPECT_NEAR (slider.getMaximum(), 2.0, 1e-6);

    // A user drag: one transaction, writes with source 1, no echo back.
    Sources heard;
    attack->addListener (&heard);
    int changes = 0;
    slider.onValueChange = [&] { ++changes; };
    const juce::Point<float> a (50.0f, 15.0f), b (150.0f, 15.0f);
    slider.mouseDown (mouseAt (slider, a, a, false));
    slider.mouseDrag (mouseAt (slider, b, a, true));
    slider.mouseUp (mouseAt (slider, b, a, true));
    EXPECT_EQ (engine().getUndoManager().getCurrentTransactionName(), "MasterVolumeSlider Slider Drag");
    ASSERT_FALSE (heard.sources.isEmpty());
    for (int s : heard.sources)
        EXPECT_EQ (s, brc::ParamChangeSource::control);
    EXPECT_NEAR (attack->get(), (float) slider.getValue(), 1e-5);

    // Others' changes move it without writing; a re-binding from the state also ends a drag.
    struct Case { int source; bool dragEnd; };
    int dragEnds = 0;
    slider.onDragEnd = [&] { ++dragEnds; };
    for (auto c : { Case { brc::ParamChangeSource::host, false }, Case { brc::ParamChangeSource::presetBinding, true } })
    {
        SCOPED_TRACE (c.source);
        changes = dragEnds = 0;
        heard.sources.clear();
        attack->setValueWithSource (attack->convertTo0to1 (1.5f), c.source);
        EXPECT_NEAR (slider.getValue(), 1.5, 1e-4);
        EXPECT_EQ (changes, 1);
        EXPECT_EQ (dragEnds, c.dragEnd ? 1 : 0);
        EXPECT_FALSE (heard.sources.contains (brc::ParamChangeSource::control)); // nothing written back
    }
    attack->removeListener (&heard);

    slider.lowerLimit = 0.25f;
    EXPECT_NEAR (slider.snapValue (0.01, juce::Slider::absoluteDrag), 0.25, 1e-9);
    EXPECT_NEAR (slider.snapValue (1.0, juce::Slider::absoluteDrag), 1.0, 1e-9);

    // 10 px brackets over the bounds while a macro drag is over it.
    slider.highlighted = true;
    const auto img = orvelle::uitest::renderComponent (slider, 200, 30);
    const auto colour = brc::MacroDropTarget::packColourOrAccent (engine());
    EXPECT_TRUE (orvelle::uitest::isNear (img.getPixelAt (9, 0), colour));
    EXPECT_TRUE (orvelle::uitest::isNear (img.getPixelAt (199, 20), colour));
}

TEST_F (MacroSliders, DropTargetSliderStopsAtItsParametersLowerLimit)
{
    // The limiter keeps its threshold at -20 dB or above for slider and macro changes; a
    // parameter without such a limit lets the slider reach its range start.
    struct Case
    {
        const char* id;
        double expectedFloor;
    };

    for (const auto& c : { Case { "MasterFx-MasterFx0-Limiter1-Threshold", -20.0 }, Case { attackId.toRawUTF8(), 0.001 } })
    {
        SCOPED_TRACE (c.id);
        auto* p = param (c.id);
        ASSERT_NE (p, nullptr);
        p->setValueAndStore (p->getNormalisableRange().end, brc::ParamChangeSource::typedValue);

        brc::MacroDropTargetSlider slider (engine(), editor, c.id, nullptr, juce::Slider::LinearHorizontal,
                                           juce::Slider::TextBoxRight);
        slider.setBounds (0, 0, 300, 30);

        // A drag far past the left end.
        const juce::Point<float> a (100.0f, 15.0f), b (-400.0f, 15.0f);
        slider.mouseDown (mouseAt (slider, a, a, false));
        slider.mouseDrag (mouseAt (slider, b, a, true));
        slider.mouseUp (mouseAt (slider, b, a, true));
        EXPECT_NEAR (slider.getValue(), c.expectedFloor, 1e-4);
        EXPECT_NEAR (p->get(), c.expectedFloor, 1e-4);

        // A value typed into the text box below the limit.
        p->setValueAndStore (p->getNormalisableRange().end, brc::ParamChangeSource::typedValue);
        juce::Label* box = nullptr;
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;
        ASSERT_NE (box, nullptr);
        box->setText (juce::String (p->getNormalisableRange().start - 10.0f), juce::sendNotificationSync);
        EXPECT_NEAR (p->get(), c.expectedFloor, 1e-4);
    }
}

TEST_F (MacroSliders, DropTargetSliderForAnUnknownIdMovesButWritesNothing)
{
    brc::MacroDropTargetSlider slider (engine(), editor, "No-Such-Param", nullptr, juce::Slider::LinearHorizontal,
                                       juce::Slider::NoTextBox);
    EXPECT_EQ (slider.param, nullptr);
    slider.setBounds (0, 0, 200, 30);
    const juce::Point<float> a (50.0f, 15.0f), b (150.0f, 15.0f);
    slider.mouseDown (mouseAt (slider, a, a, false));
    slider.mouseDrag (mouseAt (slider, b, a, true));
    slider.mouseUp (mouseAt (slider, b, a, true));
    slider.itemDropped ({ juce::var ("macroA"), nullptr, {} });
    EXPECT_FALSE (engine().getMacroManager().hasMapping ("No-Such-Param", "macroA"));
    EXPECT_FALSE (slider.highlighted);
}
} // namespace
