#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/editor/EditorInterface.h"
#include "ui/toolkit/controls/PlainSliders.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;

struct NoEditor : brc::DetachedEditorInterface
{
    void showHelpText (std::string_view, bool) override {}
    void hideHelpText (bool) override {}
};

class PlainSliders : public EngineSuite
{
protected:
    NoEditor editor;
};

TEST_F (PlainSliders, ReverseSliderMarksItsOwnWritesAndReadsTextsThroughTheParameter)
{
    auto& attack = *engine().getParam ("Synth-ADSR1-Attack");
    brc::ReverseSlider slider (engine(), "Synth-ADSR1-Attack");

    struct Recorder : brc::AudioParam::Listener
    {
        void audioParamChanged (const juce::String&, int, float, int source) override { sources.push_back (source); }
        std::vector<int> sources;
    } recorder;
    attack.addListener (&recorder);

    slider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR (attack.convertFrom0to1 (attack.getValue()), 0.5f, 1.0e-5f);
    EXPECT_EQ (recorder.sources, (std::vector<int> { brc::ParamChangeSource::reverseSlider }));

    // Typed text goes through the parameter's parser and lands on the skewed range.
    EXPECT_NEAR (slider.getValueFromText (attack.getText (attack.convertTo0to1 (0.25f), 0)), 0.25, 0.001);

    // A change from elsewhere moves it without notification.
    attack.setValueAndStore (0.1f, brc::ParamChangeSource::control);
    EXPECT_NEAR (slider.getValue(), 0.1, 1.0e-5);
    EXPECT_EQ (recorder.sources.size(), 2u);

    slider.resetToDefault();
    orvelle::test::runTimersFor (20);
    EXPECT_NEAR (attack.convertFrom0to1 (attack.getValue()), 0.005f, 1.0e-5f);
    attack.removeListener (&recorder);
}

TEST_F (PlainSliders, CompressorBandMetersAreReadThroughAtomics)
{
    brc::OTTCompParamSlider slider (engine(), editor, "Synth-ADSR1-Sustain", Palette::accent); // a 0..1 parameter
    slider.setBounds (0, 0, 210, 24);
    EXPECT_EQ (slider.getMouseDragSensitivity(), 210);

    slider.advanceAnimation(); // no meters: defaults stay
    EXPECT_EQ (slider.meterBar, 1.0f);
    EXPECT_EQ (slider.meterMarker, 0.0f);

    brc::CompressorBandMeters meters;
    meters.write (1, 0.25f, 0.75f);
    meters.write (7, 9.0f, 9.0f); // out of range: ignored
    slider.setMeters (&meters, 1);
    slider.advanceAnimation();
    EXPECT_FLOAT_EQ (slider.meterMarker, 0.25f);
    EXPECT_FLOAT_EQ (slider.meterBar, 0.75f);

    // Paint: at the minimum the handle block starts at 0 and the rest is green.
    slider.setValue (0.0, juce::dontSendNotification);
    slider.meterBar = 1.0f;
    const auto image = renderComponent (slider, 210, 24);
    EXPECT_TRUE (isNear (image.getPixelAt (5, 2), Palette::control, 2));
    EXPECT_TRUE (isNear (image.getPixelAt (100, 2), Palette::green, 2));

    slider.setMeters (&meters, 5);
    meters.write (1, 0.5f, 0.5f);
    slider.advanceAnimation();
    EXPECT_FLOAT_EQ (slider.meterMarker, 0.25f); // detached: unchanged
}

TEST_F (PlainSliders, ModulationRowTrackAndKnobSizes)
{
    brc::SimpleSlider slider (engine(), Palette::accent);
    slider.hideCaption = true;
    slider.setRange (0.0, 1.0, 0.1);
    const auto sensitivity = slider.getMouseDragSensitivity();
    slider.setBounds (0, 0, 100, 24);
    EXPECT_EQ (slider.trackArea, juce::Rectangle<float> (12, 12, 76, 0));
    EXPECT_EQ (slider.getMouseDragSensitivity(), sensitivity); // a track without height leaves it
    EXPECT_EQ (slider.handle.getBounds().getCentre().y, 12);

    for (const auto& [size, side] : { std::pair { 0, 56 }, std::pair { 1, 56 }, std::pair { 2, 72 }, std::pair { 3, 104 } })
    {
        brc::SimpleKnob knob (size);
        EXPECT_EQ (knob.getWidth(), side);
    }
}

TEST_F (PlainSliders, ValueLabelDefaultsShowTheComplementAsAPercentage)
{
    brc::ValueLabel label (engine(), false);
    EXPECT_EQ (label.valueToText (0.25f), "75 %");
    EXPECT_EQ (label.valueToText (0.0f), "100 %");
    EXPECT_FLOAT_EQ (label.textToValue ("150"), 0.0f);
    EXPECT_FLOAT_EQ (label.textToValue ("40"), 0.6f);

    label.showName = true;
    label.labelName = "Mix";
    label.setText ("Mix: 30", juce::sendNotificationSync);
    EXPECT_EQ (label.getText(), "Mix: 30 %");
    label.setText ("30", juce::sendNotificationSync); // the number typed alone over the whole text
    EXPECT_EQ (label.getText(), "Mix: 30 %");
    label.setText ("Mix: lots", juce::sendNotificationSync); // no number: read as 0 %
    EXPECT_EQ (label.getText(), "Mix: 0 %");
}
/** A press and (optionally) a release at one point with the given buttons and keys. */
void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, bool release = true)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto t = juce::Time::getCurrentTime();
    c.mouseDown ({ source, at, mods, 1.0f, 0, 0, 0, 0, &c, &c, t, at, t, 1, false });

    if (release)
        c.mouseUp ({ source, at, mods.withoutMouseButtons(), 1.0f, 0, 0, 0, 0, &c, &c, t, at, t, 1, false });
}

void dragVertically (juce::Component& c, juce::Point<float> from, float dy)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto t = juce::Time::getCurrentTime();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const auto to = from.translated (0.0f, dy);
    c.mouseDown ({ source, from, left, 1.0f, 0, 0, 0, 0, &c, &c, t, from, t, 1, false });
    c.mouseDrag ({ source, to, left, 1.0f, 0, 0, 0, 0, &c, &c, t, from, t, 1, true });
    c.mouseUp ({ source, to, {}, 1.0f, 0, 0, 0, 0, &c, &c, t, from, t, 1, true });
}

/** The standalone's internal clock as its settings page builds it. */
void makeClock (brc::NumberSlider& clock)
{
    clock.setNormalisableRange (juce::NormalisableRange<double> (20.0, 250.0, 1.0));
    clock.setDoubleClickReturnValue (true, 120.0);
    clock.setValue (120.0, juce::dontSendNotification);
    clock.setSuffix ("BPM");
}

TEST_F (PlainSliders, NumberFieldShowsItsNumberAndUnitAndDragsOverItsRange)
{
    brc::NumberSlider clock (engine(), Palette::accent.getARGB(), 1);
    makeClock (clock);
    EXPECT_EQ (clock.getTextFromValue (120.0), "120 BPM");
    EXPECT_EQ (clock.getNumberAndUnit(), (std::pair<juce::String, juce::String> { "120", "BPM" }));

    // A set suffix is the unit whatever the value text says; without one the text's second word.
    clock.textFromValueFunction = [] (double) { return juce::String ("Off"); };
    EXPECT_EQ (clock.getNumberAndUnit(), (std::pair<juce::String, juce::String> { "Off", "BPM" }));
    clock.hasSuffix = false;
    clock.setTextValueSuffix ({});
    EXPECT_EQ (clock.getNumberAndUnit(), (std::pair<juce::String, juce::String> { "Off", "" }));
    clock.textFromValueFunction = nullptr;
    clock.setSuffix ("BPM");

    // 150 pixels upward cover 20 to 250 BPM in variant 1, 120 pixels in variant 0.
    clock.setBounds (0, 0, 160, 70);
    clock.setValue (20.0, juce::dontSendNotification);
    dragVertically (clock, { 40, 60 }, -150.0f);
    EXPECT_DOUBLE_EQ (clock.getValue(), 250.0);
    dragVertically (clock, { 40, 60 }, 75.0f);
    EXPECT_NEAR (clock.getValue(), 135.0, 1.0);
    brc::NumberSlider small (engine(), Palette::accent.getARGB(), 0);
    EXPECT_EQ (small.getMouseDragSensitivity(), 120);

    // The number in the field's colour, the unit beside it; the caption dim above them.
    clock.setValue (120.0, juce::dontSendNotification);
    clock.setCaption ("Internal Clock");
    auto image = renderComponent (clock, 160, 70, Palette::background);
    const auto value = clock.valueArea.toNearestInt();
    const auto numberWidth = (int) brc::NumberSlider::getValueFont (1, false).getStringWidthFloat ("120");
    EXPECT_LT (clock.captionArea.getBottom(), clock.valueArea.getY());
    EXPECT_GT (countNear (image, clock.captionArea.toNearestInt(), Palette::textDim, 30), 8);
    EXPECT_GT (countNear (image, value.withWidth (numberWidth), Palette::accent, 30), 20);
    EXPECT_GT (countNear (image, value.withTrimmedLeft (numberWidth + 2).translated (0, -4), Palette::accent, 30), 8);

    // Variants beyond 1 paint the caption but no number.
    brc::NumberSlider bare (engine(), Palette::accent.getARGB(), 2);
    bare.setCaption ("Tempo");
    image = renderComponent (bare, 160, 70, Palette::background);
    EXPECT_EQ (countNear (image, { 0, 0, 160, 70 }, Palette::accent, 30), 0);
    EXPECT_GT (countNear (image, bare.captionArea.toNearestInt(), Palette::textDim, 30), 8);
}

TEST_F (PlainSliders, NumberFieldTypesAfterAShiftClickAndDoubleClicksToItsDefault)
{
    juce::Component window;
    window.setSize (300, 200);
    brc::NumberSlider clock (engine(), Palette::accent.getARGB(), 1);
    makeClock (clock);
    window.addAndMakeVisible (clock);
    clock.setBounds (10, 10, 160, 70);
    bool hovered = false;
    clock.onHoverChanged = [&] (bool h) { hovered = h; };
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    // A plain press shows the line cursor until the release, and types nothing.
    press (clock, { 40, 40 }, left, false);
    EXPECT_TRUE (clock.getMouseCursor() == brc::getNumberFieldPressCursor());
    EXPECT_TRUE (clock.showText);
    press (clock, { 40, 40 }, {}, false);
    clock.mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), { 40, 40 }, {}, 1.0f, 0, 0, 0, 0, &clock, &clock,
                     juce::Time::getCurrentTime(), { 40, 40 }, juce::Time::getCurrentTime(), 1, false });
    EXPECT_TRUE (clock.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    EXPECT_FALSE (clock.valueLabel.isBeingEdited());

    // Ctrl and the right button do nothing more than the slider's own press.
    for (const auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier) })
    {
        press (clock, { 40, 40 }, mods);
        EXPECT_FALSE (clock.valueLabel.isBeingEdited());
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    }

    // Shift-click opens the text field over the number, which hides; a typed value applies.
    press (clock, { 40, 40 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    ASSERT_TRUE (clock.valueLabel.isBeingEdited());
    EXPECT_FALSE (clock.showText);
    EXPECT_EQ (clock.valueLabel.getBounds(), clock.valueArea.toNearestInt());
    auto* field = clock.valueLabel.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "120 BPM");
    field->setText ("90");
    clock.valueLabel.hideEditor (false);
    EXPECT_DOUBLE_EQ (clock.getValue(), 90.0);
    EXPECT_TRUE (clock.showText);
    EXPECT_FALSE (clock.valueLabel.isVisible());
    EXPECT_EQ (clock.valueLabel.getText(), "90 BPM"); // the label follows the value

    // A double-click discards an open text field and returns to the owner's default.
    press (clock, { 40, 40 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    ASSERT_TRUE (clock.valueLabel.isBeingEdited());
    clock.mouseDoubleClick ({ juce::Desktop::getInstance().getMainMouseSource(), { 40, 40 }, left, 1.0f, 0, 0, 0, 0, &clock,
                              &clock, juce::Time::getCurrentTime(), { 40, 40 }, juce::Time::getCurrentTime(), 2, false });
    EXPECT_FALSE (clock.valueLabel.isBeingEdited());
    EXPECT_TRUE (clock.showText);
    EXPECT_DOUBLE_EQ (clock.getValue(), 120.0);

    // Hover callbacks, both ways.
    const auto t = juce::Time::getCurrentTime();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    clock.mouseEnter ({ source, { 40, 40 }, {}, 1.0f, 0, 0, 0, 0, &clock, &clock, t, { 40, 40 }, t, 0, false });
    EXPECT_TRUE (hovered);
    clock.mouseExit ({ source, { 400, 400 }, {}, 1.0f, 0, 0, 0, 0, &clock, &clock, t, { 400, 400 }, t, 0, false });
    EXPECT_FALSE (hovered);
}

TEST_F (PlainSliders, SimpleSliderOpensAMenuOnlyWhenItsOwnerGaveItOne)
{
    juce::Component window;
    window.setSize (300, 100);
    brc::SimpleSlider slider (engine(), Palette::accent);
    window.addAndMakeVisible (slider);
    slider.setRange (0.0, 1.0, 0.1);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setBounds (0, 0, 200, 44);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    press (slider, { 30, 32 }, right);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5); // an ordinary press: no jump

    slider.paramMenu = std::make_unique<brc::ParamPopMenu> (engine(), "Synth-AnalogFilter1-Cutoff", nullptr);
    press (slider, { 30, 32 }, right);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (orvelle::test::pumpUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }));
}
TEST_F (PlainSliders, ResettingABandIsOneUndoStepOfItsOwnAndAHostGesturePerSlider)
{
    const juce::String ids[] = { "Synth-ADSR1-Attack", "Synth-ADSR1-Sustain" };
    auto& undo = engine().getUndoManager();
    brc::ReverseSlider a (engine(), ids[0]), b (engine(), ids[1]);

    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { seen.push_back (starting); }
        std::vector<bool> seen;
    } gestures[2];

    // Both away from their defaults, in an earlier edit of their own.
    undo.beginNewTransaction ("Earlier edit");
    a.setValue (1.0, juce::sendNotificationSync);
    b.setValue (0.2, juce::sendNotificationSync);
    ASSERT_EQ (undo.getUndoDescription(), "Earlier edit");

    for (int i = 0; i < 2; ++i)
        engine().getParam (ids[i])->juce::AudioProcessorParameter::addListener (&gestures[i]);

    a.resetToDefault();
    b.resetToDefault();
    auto& sustain = *engine().getParam (ids[1]);
    const auto sustainDefault = sustain.convertFrom0to1 (sustain.getDefaultValue());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return std::abs (sustain.convertFrom0to1 (sustain.getValue()) - sustainDefault) < 1.0e-5f; }));
    EXPECT_NEAR (a.getValue(), 0.005, 1.0e-5);

    for (auto& g : gestures)
        EXPECT_EQ (g.seen, (std::vector<bool> { true, false }));

    // One undo brings both back and leaves the earlier edit where it was.
    ASSERT_TRUE (undo.undo());
    EXPECT_NEAR (engine().getParam (ids[0])->convertFrom0to1 (engine().getParam (ids[0])->getValue()), 1.0f, 1.0e-4f);
    EXPECT_NEAR (sustain.convertFrom0to1 (sustain.getValue()), 0.2f, 1.0e-4f);
    EXPECT_EQ (undo.getUndoDescription(), "Earlier edit");

    for (int i = 0; i < 2; ++i)
        engine().getParam (ids[i])->juce::AudioProcessorParameter::removeListener (&gestures[i]);
}


TEST_F (PlainSliders, ValueLabelUnderlineFollowsThePointerAndItsEditor)
{
    brc::ValueLabel label (engine(), false);
    label.setBounds (0, 0, 80, 20);
    const auto from = [] (juce::Component& c)
    {
        const auto t = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0, &c, &c, t,
                                 {}, t, 1, false);
    };

    label.mouseEnter (from (label));
    EXPECT_TRUE (label.hover.rising);
    EXPECT_TRUE (label.isTimerRunning());

    // Editing: leaving the label for its own editor keeps the underline and holds the hover.
    label.showEditor();
    auto* field = label.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    label.mouseExit (from (label));
    EXPECT_TRUE (label.hover.rising);
    EXPECT_FALSE (label.hoverAnimationEnabled);

    // The pointer leaving the editor (the label listens to it) takes the underline away.
    label.mouseExit (from (*field));
    EXPECT_FALSE (label.hover.rising);
    EXPECT_TRUE (label.hoverAnimationEnabled);
    label.hideEditor (true);
}

TEST_F (PlainSliders, AFieldsValueLabelHearsThePointerOnItsOpenEditorThoughTheFieldStylesIt)
{
    // The number field gives its label an onEditorShow of its own (the editor's border); the
    // label must still hear the pointer on its open editor. Real pointer events through the
    // window's peer, so the editor's own listeners are what carries them.
    ignoreXErrors();
    juce::Component window;
    window.setBounds (0, 0, 300, 200);
    brc::NumberSlider clock (engine(), Palette::accent.getARGB(), 1);
    makeClock (clock);
    window.addAndMakeVisible (clock);
    clock.setBounds (10, 10, 160, 70);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto move = [&] (juce::Point<int> p)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };
    const juce::Point<int> away (290, 190);

    move (away);
    clock.showTextEntry();
    auto* field = clock.valueLabel.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getBorder(), juce::BorderSize<int> (0, 4, 0, 4)) << "the field's own styling ran";

    move (window.getLocalPoint (field, field->getLocalBounds().getCentre()));
    EXPECT_TRUE (clock.valueLabel.hover.rising) << "the pointer on the open editor lights the underline";
    move (away);
    EXPECT_FALSE (clock.valueLabel.hover.rising) << "leaving the open editor takes the underline away";
    EXPECT_TRUE (clock.valueLabel.hoverAnimationEnabled);
    clock.valueLabel.hideEditor (true);

    // So does a knob's parameter label, whose editor the knob styles the same way.
    brc::ParamKnob knob (engine(), editor, "Synth-ADSR1-Attack", Palette::accent, 2);
    window.addAndMakeVisible (knob);
    knob.setBounds (180, 10, 60, 90);
    knob.valueLabel.setVisible (true);
    move (away);
    knob.valueLabel.showEditor();
    auto* knobField = knob.valueLabel.getCurrentTextEditor();
    ASSERT_NE (knobField, nullptr);
    move (window.getLocalPoint (knobField, knobField->getLocalBounds().getCentre()));
    EXPECT_TRUE (knob.valueLabel.hover.rising) << "the pointer on the knob label's open editor";
    move (away);
    EXPECT_FALSE (knob.valueLabel.hover.rising) << "leaving the knob label's open editor";
    knob.valueLabel.hideEditor (true);

    window.removeFromDesktop();
}
} // namespace

// The generic handle: a faint glow that grows from 16 to 24 px with the hover, the body over its
// drawing box, and an 8 px centre dot that closes while it is pressed.
TEST_F (PlainSliders, TheHandleGlowGrowsWithHoverAndItsDotClosesWhilePressed)
{
    brc::ControlHandle handle (engine());
    handle.ringColour = juce::Colours::white;
    handle.centreColour = juce::Colours::black;
    const auto background = juce::Colour (0xff204060);

    struct Look
    {
        float hover, press;
        bool dotShows, glowAt11;
    };

    for (const auto& look : { Look { 0.0f, 0.0f, true, false }, Look { 1.0f, 0.0f, true, true }, Look { 0.0f, 1.0f, false, false } })
    {
        handle.hover.position = look.hover;
        handle.press.position = look.press;
        const auto image = renderComponent (handle, 24, 24, background);
        const auto at = [&] (int x, int y) { return image.getPixelAt (x, y); };

        EXPECT_EQ (isNear (at (12, 12), juce::Colours::black, 20), look.dotShows) << look.hover << " " << look.press;
        EXPECT_TRUE (isNear (at (12, 6), juce::Colours::white, 20)) << "the body";
        // 11 px from the centre lies outside the 16 px body and inside the 24 px glow.
        EXPECT_EQ (! isNear (at (12, 1), background, 8), look.glowAt11) << look.hover;
    }
}
