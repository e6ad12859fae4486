#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/editor/EditorInterface.h"
#include "ui/toolkit/controls/PlainSliders.h"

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
} // namespace
