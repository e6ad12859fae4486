// The crossfader slider: the handle on the value, a drag as one undo step and one gesture,
// automation moving it without a write back, the default on double-click, the parameter menu's
// macro items, and the host of its macro dot.

#include "UiTestSupport.h"

#include "params/MacroManager.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/sound/CrossfaderSlider.h"
#include "ui/toolkit/popups/MacroDot.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

namespace
{
// Exercises one crossfader slider against the engine's real parameter, in both directions: mouse
// events and setValue must reach the parameter, and host automation must move the handle. Two
// small listeners record what the parameter announces, so the tests can tell a control's write
// from automation and count host gestures. The fixture starts each test at 0.5 on a 112 x 300
// slider, and the pixel distances used below follow from that size. Mappings and the value live in
// the shared engine, so they are undone after each test.
const juce::String crossfadeId { "MasterFx-MasterFx0-Crossfader1-Level" };

// Builds a left-button event in the coordinates of c. The press point is passed apart from the
// current one, so a drag's distance is p minus downAt; the flag tells JUCE whether the mouse has
// moved since the press.
juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> p, juce::Point<float> downAt, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, 1, dragged };
}

// Keeps the source of every change in order of arrival, which lets a test separate the slider's
// own writes from automation.
struct Heard : brc::AudioParam::Listener
{
    void audioParamChanged (const juce::String&, int, float, int source) override { sources.add (source); }
    juce::Array<int> sources;
};

struct Gestures : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // Both branches name a member, so the increment lands on the chosen counter itself.
    void parameterGestureChanged (int, bool starting) override { (starting ? starts : ends)++; }
    int starts = 0, ends = 0;
};

class CrossfaderSlider : public orvelle::uitest::EngineSuite
{
protected:
    void SetUp() override
    {
        ASSERT_NE (param(), nullptr);
        param()->setValueAndStore (0.5f, brc::ParamChangeSource::typedValue);
        slider = std::make_unique<brc::CrossfaderSlider> (engine(), editor, crossfadeId);
        slider->setBounds (0, 0, 112, 300);
    }
    // Menus close while the slider they were opened from still exists. The mapping and the value
    // belong to the engine and would otherwise carry over into the next test.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        slider = nullptr;
        engine().getMacroManager().removeAllMappingsOfTarget (crossfadeId);
        param()->setValueAndStore (0.5f, brc::ParamChangeSource::typedValue);
    }

    static brc::AudioParam* param() { return engine().getParameterManager().getParam (crossfadeId); }

    brc::DetachedEditorInterface editor;
    std::unique_ptr<brc::CrossfaderSlider> slider;
};

TEST_F (CrossfaderSlider, TheHandleFollowsTheValueWithEngineAAtTheTop)
{
    auto& s = *slider;
    EXPECT_EQ (s.trackArea, juce::Rectangle<float> (0.0f, 20.0f, 112.0f, 260.0f));
    // The drag distance for the full range equals the track's height, 300 less 20 at each end, so
    // the handle keeps pace with the mouse.
    EXPECT_EQ (s.getMouseDragSensitivity(), 260);

    struct Case { double value; int y; };
    // The handle's centre runs from 280 at value 0 up to 20 at value 1. For 0.5 it is 280 - 130 =
    // 150, and half the handle's 20 pixels puts its top at 140. Across, (112 - 56) / 2 = 28.
    for (auto c : { Case { 0.5, 140 }, Case { 1.0, 10 }, Case { 0.0, 270 } })
    {
        param()->setValueFromHost ((float) c.value); // automation
        EXPECT_NEAR (s.getValue(), c.value, 1e-6);
        EXPECT_EQ (s.handle.getBounds(), juce::Rectangle<int> (28, c.y, 56, 20)) << c.value;
    }

    EXPECT_TRUE (s.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (s.getDoubleClickReturnValue(), 0.5);
}

TEST_F (CrossfaderSlider, ADragOnTheHandleIsOneUndoStepAndOneGestureAndAutomationWritesNothingBack)
{
    auto& s = *slider;
    Heard heard;
    Gestures host;
    param()->addListener (&heard);
    // The qualified call reaches the base class's listener list, which reports gestures; the plain
    // addListener above takes the other listener kind.
    param()->juce::AudioProcessorParameter::addListener (&host);
    auto& undo = engine().getUndoManager();
    // A fresh transaction keeps the drag from joining earlier edits, so the count below can grow
    // by exactly one.
    undo.beginNewTransaction();
    const int before = undo.getUndoDescriptions().size();

    const auto grip = s.handle.getLocalBounds().getCentre().toFloat();
    s.mouseDown (mouseOn (s.handle, grip, grip, false));
    // 65 pixels are a quarter of the 260 pixel track and 130 are half, so the value goes from 0.5
    // through 0.75 to 1.0. Two moves show that several writes still make one undo step.
    s.mouseDrag (mouseOn (s.handle, grip.translated (0, -65), grip, true));
    s.mouseDrag (mouseOn (s.handle, grip.translated (0, -130), grip, true)); // half the track up
    s.mouseUp (mouseOn (s.handle, grip.translated (0, -130), grip, true));

    EXPECT_NEAR (param()->get(), 1.0f, 1e-3f); // towards engine A
    EXPECT_EQ (undo.getUndoDescriptions().size(), before + 1);
    EXPECT_EQ (undo.getUndoDescription(), "Param Slider Drag");
    EXPECT_EQ (host.starts, 1);
    EXPECT_EQ (host.ends, 1);
    // Without this check an empty list would let the loop below pass with nothing tested.
    ASSERT_FALSE (heard.sources.isEmpty());
    for (int src : heard.sources)
        EXPECT_EQ (src, brc::ParamChangeSource::control);

    // Emptied so that only the automation's own changes count; a control source from here on would
    // mean the slider had written the value back.
    heard.sources.clear();
    param()->setValueFromHost (0.25f);
    EXPECT_NEAR (s.getValue(), 0.25, 1e-6);
    EXPECT_FALSE (heard.sources.contains (brc::ParamChangeSource::control));

    param()->removeListener (&heard);
    param()->juce::AudioProcessorParameter::removeListener (&host);
}

TEST_F (CrossfaderSlider, ADragInOneOfTwoSlidersOnOneParameterMovesTheOther)
{
    // The Sound and Mix tabs each hold a crossfader on the same parameter; both write with the
    // same source, so only a slider's own write may be skipped.
    auto& a = *slider;
    brc::CrossfaderSlider b (engine(), editor, crossfadeId);
    b.setBounds (0, 0, 112, 300);
    const auto handleAtRest = b.handle.getBounds();

    const auto grip = a.handle.getLocalBounds().getCentre().toFloat();
    a.mouseDown (mouseOn (a.handle, grip, grip, false));
    // 65 of 260 pixels downwards take 0.25 from the starting 0.5.
    a.mouseDrag (mouseOn (a.handle, grip.translated (0, 65), grip, true)); // a quarter down
    a.mouseUp (mouseOn (a.handle, grip.translated (0, 65), grip, true));

    EXPECT_NEAR (param()->get(), 0.25f, 1e-3f);
    EXPECT_NEAR (b.getValue(), 0.25, 1e-3);
    EXPECT_EQ (b.handle.getBounds(), a.handle.getBounds());
    // Both handles also match at rest, so this shows that they really moved.
    EXPECT_NE (b.handle.getBounds(), handleAtRest);

    // And back the other way, by the second slider.
    b.setValue (0.9, juce::sendNotificationSync);
    EXPECT_NEAR (param()->get(), 0.9f, 1e-3f);
    EXPECT_NEAR (a.getValue(), 0.9, 1e-3);
    EXPECT_EQ (a.handle.getBounds(), b.handle.getBounds());
}

TEST_F (CrossfaderSlider, AnAltClickOrADoubleClickReturnsToTheMiddle)
{
    auto& s = *slider;
    const auto grip = s.handle.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // Every press uses the same point and is marked as not dragged, so only the modifier keys and
    // the click count can cause the reset.
    const auto press = [&] (juce::ModifierKeys mods, int clicks)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), grip, mods, 1.0f, 0, 0, 0, 0, &s.handle, &s.handle,
                                 now, grip, now, clicks, false);
    };

    param()->setValueFromHost (0.9f);
    s.mouseDown (press (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), 1));
    s.mouseUp (press (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), 1));
    EXPECT_NEAR (param()->get(), 0.5f, 1e-6f);

    // Starting below the middle this time, after 0.9 above, shows that the return goes to 0.5 from
    // either side.
    param()->setValueFromHost (0.1f);
    s.mouseDoubleClick (press (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    EXPECT_NEAR (param()->get(), 0.5f, 1e-6f);
    EXPECT_EQ (s.handle.getBounds(), juce::Rectangle<int> (28, 140, 56, 20));
}

TEST_F (CrossfaderSlider, ItLogsEachParameterAndSliderChangeWithItsAddress)
{
    // Collects log lines in memory for as long as it is the current logger.
    struct Lines : juce::Logger
    {
        void logMessage (const juce::String& line) override { lines.add (line); }
        juce::StringArray lines;
    } log;
    auto* before = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&log);

    auto& s = *slider;
    // Each slider puts its own address in its log lines, so the expected text is built from this
    // instance's pointer.
    const auto address = juce::String::toHexString ((juce::pointer_sized_int) &s);
    const auto prefix = "[CrossfaderSlider " + address + "] CrossfaderSlider::";
    // The host's change must produce the parameter line, and the slider's own change the slider
    // line.
    param()->setValueFromHost (0.25f);
    s.setValue (0.75, juce::sendNotificationSync);
    // JUCE holds the current logger as a plain pointer, so the earlier one is put back before the
    // local one ends.
    juce::Logger::setCurrentLogger (before);

    EXPECT_TRUE (log.lines.contains (prefix + "parameterValueChanged : " + crossfadeId)) << log.lines.joinIntoString ("\n");
    EXPECT_TRUE (log.lines.contains (prefix + "sliderValueChanged : " + crossfadeId)) << log.lines.joinIntoString ("\n");
    EXPECT_TRUE (address.containsOnly ("0123456789abcdef")) << address; // lower-case hexadecimal
}

TEST_F (CrossfaderSlider, TheMenuMarksAMappedMacroAndTheDotFindsAHostThatHoldsIt)
{
    auto& s = *slider;
    s.showParamPopMenu();
    ASSERT_NE (s.paramMenu, nullptr);
    EXPECT_TRUE (s.paramMenu->describe().contains ("Macro A"));

    ASSERT_NE (engine().getMacroManager().addMapping (crossfadeId, "macroA"), nullptr);
    s.showParamPopMenu(); // rebuilt every time
    EXPECT_TRUE (s.paramMenu->describe().contains ("Macro A [remove]"));
    EXPECT_TRUE (s.paramMenu->describe().contains ("Macro B"));
    juce::PopupMenu::dismissAllActiveMenus();

    // The dot goes to the nearest ancestor in which it fits around the slider's top-right corner.
    juce::Component outer, inner;
    outer.setBounds (0, 0, 400, 400);
    inner.setBounds (40, 40, 120, 320);
    outer.addChildComponent (inner);
    s.setBounds (0, 0, 112, 300); // top-right corner at (112, 0): too close to inner's top edge
    // The mapping made above still exists, so the slider has a dot to place once it has parents.
    inner.addAndMakeVisible (s);
    ASSERT_NE (s.ownDot, nullptr);
    EXPECT_EQ (s.ownDot->getOwner(), &outer);
    // The slider's corner, (112, 0) in inner, is (152, 40) in outer, and the 32 pixel dot starts
    // there.
    EXPECT_EQ (s.ownDot->getBounds(), juce::Rectangle<int> (40 + 112, 40, 32, 32));
    // Taken out of inner, since the fixture destroys the slider only after these local components
    // are gone.
    inner.removeChildComponent (&s);

    juce::Component tight;
    tight.setBounds (0, 0, 112, 300);
    // A component without a parent has no ancestor to offer.
    EXPECT_EQ (brc::CrossfaderSlider::findMacroDotHost (tight), nullptr);
}
} // namespace
