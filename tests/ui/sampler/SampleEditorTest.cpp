// The single-sample editor against the engine's own sampler manager (layer A): it follows the
// loaded sample, drops it when the sampler empties, keeps the X-Fade control with the loop, opens
// the root-note picker only while the engine is on; and the warp box writing and following the
// warp switch, speed and wave choices.
#include "SamplerUiFixtures.h"
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "library/SampleManager.h"
#include "library/SimplerManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/SampleEditor.h"
#include "ui/sampler/WarpComboBox.h"
#include "ui/sampler/WaveSelectorButtons.h"

namespace
{
using orvelle::uitest::EngineSuite;

void settle (int milliseconds = 80)
{
    orvelle::test::runTimersFor (milliseconds);
}

class SampleEditorPanel : public EngineSuite
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("sampled");
        folder.createDirectory();
        auto wav = orvelle::samplerui::writeTone (folder.getChildFile ("tone.wav"), 8820);
        auto imported = engine().getSampleManager().importSampleFromFile (wav, "Imported");
        ASSERT_NE (imported, nullptr);
        uuid = engine().getSampleManager().getLastImportedDescriptor().uuid;
        engine().getSampleManager().refreshAvailableSamples();
        manager().setSample (uuid);

        for (int i = 0; i < 50 && manager().getSampleStatus() != brc::SamplerInterface::statusReady; ++i)
            settle (20);

        ASSERT_EQ (manager().getSampleStatus(), brc::SamplerInterface::statusReady);
    }

    void TearDown() override
    {
        manager().removeAllSamples();
        settle (20);
        engine().getParam ("Synth-Engines1-On")->setValueAndStore (1.0f, brc::ParamChangeSource::control);
        folder.deleteRecursively();
    }

    brc::SimplerManager& manager() { return *engine().getSimplerManager ("Simpler-A"); }

    std::unique_ptr<brc::SampleEditor> makeEditor()
    {
        auto e = std::make_unique<brc::SampleEditor> (engine(), detached, manager(), "sampleEditorTest", "Synth-Sampler1",
                                                      "Synth-Engines1", brc::Palette::teal);
        e->setBounds (0, 0, 760, 300);
        return e;
    }

    juce::File folder;
    juce::String uuid;
    brc::DetachedEditorInterface detached;
};

TEST_F (SampleEditorPanel, ShowsTheLoadedSampleAndDropsItWhenTheSamplerEmpties)
{
    auto editor = makeEditor();
    ASSERT_NE (editor->getSample(), nullptr);
    EXPECT_EQ (editor->getSample()->descriptor.uuid, uuid);
    EXPECT_EQ (editor->browserButton.getButtonText(), editor->getSample()->descriptor.name);
    EXPECT_EQ (editor->overlay.getSample(), editor->getSample());
    EXPECT_GT (editor->waveformView.getWidth(), 0);
    EXPECT_EQ (editor->waveformView.getBounds(), editor->playPositionOverlay.getBounds());

    // The controls sit in their rows: the waveform above the toggles, the toggles above the strip.
    EXPECT_LT (editor->overlay.getY(), editor->loopButton.getY());
    EXPECT_LT (editor->loopButton.getBottom(), editor->browserButton.getY());
    EXPECT_LT (editor->browserButton.getRight(), editor->rootNoteButton.getX());
    EXPECT_LE (editor->volumeSlider->getRight(), 760 - 8);

    EXPECT_GT (editor->warpBox.combo.getHeight(), 10) << "the warp box shows its item under the caption";
    // The toggles carry their icons: ink inside each button's body.
    const auto image = orvelle::uitest::renderComponent (*editor, 760, 300);
    for (auto* b : { static_cast<juce::Component*> (&editor->chordRootButton), static_cast<juce::Component*> (&editor->loopButton) })
        EXPECT_GT (orvelle::uitest::countNotNear (image, b->getBounds().reduced (8), image.getPixelAt (b->getX() + 1, b->getY() + 1), 30), 4);

    if (auto dump = juce::SystemStats::getEnvironmentVariable ("ORVELLE_DUMP_SAMPLE_EDITOR", {}); dump.isNotEmpty())
        if (auto out = juce::File (dump).createOutputStream())
            juce::PNGImageFormat().writeImageToStream (image, *out);

    manager().removeAllSamples();
    settle();
    EXPECT_EQ (editor->getSample(), nullptr);
}

TEST_F (SampleEditorPanel, TheCrossfadeControlFollowsTheLoopAndTheRootPickerTheEngineSwitch)
{
    auto editor = makeEditor();
    auto sample = editor->getSample();
    ASSERT_NE (sample, nullptr);
    EXPECT_FALSE (editor->crossfadeSlider->isVisible());

    editor->loopButton.triggerClick();
    settle (250);
    EXPECT_TRUE ((bool) sample->state.getProperty ("loopEnabled"));
    EXPECT_TRUE (editor->crossfadeSlider->isVisible());

    editor->loopButton.triggerClick();
    settle (250);
    EXPECT_FALSE (editor->crossfadeSlider->isVisible());

    engine().getParam ("Synth-Engines1-On")->setValueAndStore (0.0f, brc::ParamChangeSource::control);
    EXPECT_FALSE (editor->openRootNotePicker());
    engine().getParam ("Synth-Engines1-On")->setValueAndStore (1.0f, brc::ParamChangeSource::control);
    // The picker is a call-out box, which closes itself when the process loses the keyboard
    // focus (another test's window on the shared display can take it): it is looked at as soon
    // as it opens, and dismissed through the safe pointer only while it is still there.
    EXPECT_TRUE (editor->openRootNotePicker());
    ASSERT_NE (editor->pickerBox.getComponent(), nullptr);
    EXPECT_TRUE (editor->pickerBox->isVisible());
    if (auto* box = editor->pickerBox.getComponent())
        box->dismiss();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return editor->pickerBox.getComponent() == nullptr; }));
}

TEST_F (SampleEditorPanel, ALoopedSampleShowsItsCrossfadeControlInItsPlaceWhenLaidOutLate)
{
    // The sample loops before the editor exists; the editor is laid out only after what its
    // binding posted has arrived (as in a column that sizes its pages later), and the loop is
    // switched off and on again while a layout happens in the middle of the fade.
    auto* sample = manager().getSamples().getFirst();
    ASSERT_NE (sample, nullptr);
    sample->state.setProperty (brc::ids::loopEnabled, true, nullptr);

    brc::SampleEditor editor (engine(), detached, manager(), "sampleEditorLate", "Synth-Sampler1", "Synth-Engines1", brc::Palette::teal);
    editor.setAlpha (0.5f);
    editor.crossfadeSlider->setAlpha (0.5f); // a fade of the column under way
    orvelle::test::flushMessages();
    settle (250);
    editor.setBounds (0, 0, 760, 300);

    // The loop button is lit: its look follows the sample's switch it was pointed at.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return editor.loopButton.toggle.position == 1.0f; }));
    EXPECT_EQ (editor.reverseButton.toggle.position, 0.0f);

    auto& slider = *editor.crossfadeSlider;
    const auto placed = [&] { return slider.isVisible() && ! slider.getBounds().isEmpty() && slider.getRight() <= editor.fadeInSlider->getX(); };
    EXPECT_TRUE (editor.loopButton.getToggleState());
    EXPECT_TRUE (placed()) << slider.getBounds().toString();

    editor.loopButton.triggerClick();
    settle (250);
    EXPECT_EQ (editor.loopButton.toggle.position, 0.0f);
    editor.loopButton.triggerClick();
    orvelle::test::flushMessages();
    editor.setBounds (0, 0, 800, 300);
    settle (250);
    EXPECT_TRUE (placed()) << slider.getBounds().toString();
    EXPECT_EQ (slider.getRight(), editor.fadeInSlider->getX() - 8);
    sample->state.setProperty (brc::ids::loopEnabled, false, nullptr);
}

TEST_F (SampleEditorPanel, FadeSlidersMoveTheSamplesFadesAndTheParameterTogether)
{
    struct Row
    {
        const char* param;
        const char* property;
        std::unique_ptr<brc::ParamNumberSlider> brc::SampleEditor::*slider;
    };
    const Row rows[] = {
        { "Synth-Sampler1-Attack", "attack", &brc::SampleEditor::fadeInSlider },
        { "Synth-Sampler1-Decay", "decay", &brc::SampleEditor::fadeOutSlider },
        { "Synth-Sampler1-Cross_fade_amt", "loopCrossFade", &brc::SampleEditor::crossfadeSlider },
    };
    const auto plain = [] (brc::AudioParam& p) { return p.convertFrom0to1 (p.getValue()); };

    for (const auto& row : rows)
        engine().getParam (row.param)->setValueFromHost (0.3f);

    auto editor = makeEditor();
    auto sample = editor->getSample();
    ASSERT_NE (sample, nullptr);

    for (const auto& row : rows)
    {
        auto& param = *engine().getParam (row.param);
        auto& slider = *((*editor).*(row.slider));
        const juce::Identifier id (row.property);

        // Bound: the sample takes what the sampler plays.
        EXPECT_NEAR ((float) sample->state[id], 0.3f, 1.0e-5f) << row.property;

        // The user's change reaches both.
        slider.setValue (0.6, juce::sendNotificationSync);
        EXPECT_NEAR (plain (param), 0.6f, 1.0e-5f) << row.property;
        EXPECT_NEAR ((float) sample->state[id], 0.6f, 1.0e-5f) << row.property;

        // The host's change moves the sample's fade (and so the overlay's shape).
        param.setValueFromHost (0.2f);
        settle (40);
        EXPECT_NEAR ((float) sample->state[id], 0.2f, 1.0e-5f) << row.property;
        EXPECT_NEAR (slider.getValue(), 0.2, 1.0e-5) << row.property;

        // A change of the sample's own value reaches the sampler.
        sample->state.setProperty (id, 0.75, nullptr);
        settle (40);
        EXPECT_NEAR (plain (param), 0.75f, 1.0e-5f) << row.property;
        EXPECT_NEAR (slider.getValue(), 0.75, 1.0e-5) << row.property;
    }
    EXPECT_NEAR (sample->attack.get(), 0.75f, 1.0e-5f) << "what the overlay draws";

    // Without a sample the sliders let go of it.
    auto previous = sample;
    editor->setSample (nullptr);
    editor->fadeInSlider->setValue (0.1, juce::sendNotificationSync);
    EXPECT_NEAR ((float) previous->state[juce::Identifier ("attack")], 0.75f, 1.0e-5f);
}

TEST_F (SampleEditorPanel, HoveringAFadeControlOutlinesItsShapeAndReverseFlipsTheAudio)
{
    auto editor = makeEditor();
    auto sample = editor->getSample();
    ASSERT_NE (sample, nullptr);

    const std::pair<brc::ParamNumberSlider*, bool brc::SampleEditorOverlay::*> rows[] = {
        { editor->fadeInSlider.get(), &brc::SampleEditorOverlay::showFadeIn },
        { editor->fadeOutSlider.get(), &brc::SampleEditorOverlay::showFadeOut },
        { editor->crossfadeSlider.get(), &brc::SampleEditorOverlay::showCrossfade },
    };

    for (const auto& [slider, flag] : rows)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  slider, slider, now, { 5.0f, 5.0f }, now, 0, false);
        editor->mouseEnter (e);
        EXPECT_TRUE (editor->overlay.*flag);
        editor->mouseExit (e);
        EXPECT_FALSE (editor->overlay.*flag);
    }

    const float first = sample->getAudio().getSample (0, 0);
    const float last = sample->getAudio().getSample (0, sample->getNumSamples() - 1);
    editor->reverseButton.triggerClick();
    settle (100);
    EXPECT_TRUE (sample->isAudioReversed());
    EXPECT_FLOAT_EQ (sample->getAudio().getSample (0, 0), last);
    EXPECT_FLOAT_EQ (sample->getAudio().getSample (0, sample->getNumSamples() - 1), first);
    editor->reverseButton.triggerClick();
    settle (100);
    EXPECT_FALSE (sample->isAudioReversed());
}

TEST_F (SampleEditorPanel, WarpBoxWritesAndFollowsTheWarpSwitchAndSpeed)
{
    auto* warp = engine().getParam ("Synth-Sampler1-Warp");
    auto* speed = engine().getParam ("Synth-Sampler1-Warp_speed");
    ASSERT_NE (warp, nullptr);
    ASSERT_NE (speed, nullptr);
    warp->setValueAndStore (0.0f, brc::ParamChangeSource::control);

    brc::WarpComboBox box (engine(), "Synth-Sampler1-Warp_speed", "Synth-Sampler1-Warp");
    box.setBounds (0, 0, 68, 52);
    ASSERT_EQ (box.combo.getNumItems(), 8);
    EXPECT_EQ (box.combo.getText(), "Off");

    box.combo.setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ (warp->getValue(), 1.0f);
    EXPECT_NEAR (speed->getValue(), 4.0f / 6.0f, 1.0e-5f);
    EXPECT_EQ (speed->getCurrentValueAsText().trim(), "x 2");

    box.combo.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (warp->getValue(), 0.0f);
    EXPECT_NEAR (speed->getValue(), 4.0f / 6.0f, 1.0e-5f) << "Off keeps the speed";

    // From the host: speed moves while off leave "Off"; switching warp on shows the speed.
    speed->setValueFromHost (1.0f / 6.0f);
    EXPECT_EQ (box.combo.getText(), "Off");
    warp->setValueFromHost (1.0f);
    EXPECT_EQ (box.combo.getText(), "x 1/2");
    speed->setValueFromHost (1.0f);
    EXPECT_EQ (box.combo.getText(), "x 4");
    warp->setValueFromHost (0.0f);
    EXPECT_EQ (box.combo.getText(), "Off");

    // A box made while warp is on starts on the speed's item.
    warp->setValueFromHost (1.0f);
    speed->setValueFromHost (2.0f / 6.0f);
    brc::WarpComboBox second (engine(), "Synth-Sampler1-Warp_speed", "Synth-Sampler1-Warp");
    EXPECT_EQ (second.combo.getText(), "x 1");
    warp->setValueAndStore (0.0f, brc::ParamChangeSource::control);
}
} // namespace

namespace
{
class WaveSelector : public EngineSuite
{
};

TEST_F (WaveSelector, ButtonsWriteTheWaveAndFollowItBothRows)
{
    struct Case
    {
        int kind;
        const char* prefix;
        const char* lastName;
    };
    const Case cases[] = { { 0, "Synth-AnalogOscillator1", "Super" }, { 1, "Modulation-Modulation0-Lfo1", "Noise" } };

    for (const auto& c : cases)
    {
        brc::WaveSelectorButtons row (engine(), nullptr, c.kind, brc::Palette::teal, c.prefix);
        row.setBounds (0, 0, 360, 70);
        auto* param = row.getParam();
        ASSERT_NE (param, nullptr) << c.prefix;
        ASSERT_EQ (row.buttons.size(), 5u);
        EXPECT_EQ (row.buttons[4]->getButtonText(), c.lastName);

        // A click writes the choice of the button's index.
        orvelle::uitest::click (*row.buttons[2], row.buttons[2]->getLocalBounds().getCentre().toFloat());
        EXPECT_EQ (row.getSelectedIndex(), 2);
        EXPECT_EQ (juce::roundToInt (param->convertFrom0to1 (param->getValue())), 2) << c.prefix;

        // The host's change selects the button without writing back.
        struct Writes : brc::AudioParam::Listener
        {
            void audioParamChanged (const juce::String&, int, float, int source) override { sources.add (source); }
            juce::Array<int> sources;
        } writes;
        param->addListener (&writes);
        param->setValueFromHost (1.0f);
        EXPECT_EQ (row.getSelectedIndex(), 4) << c.prefix;
        EXPECT_EQ (writes.sources, juce::Array<int> ({ brc::ParamChangeSource::host })) << "no write back";
        param->removeListener (&writes);

        param->setValueAndStore (param->convertFrom0to1 (0.0f), brc::ParamChangeSource::typedValue);
        EXPECT_EQ (row.getSelectedIndex(), 0);
    }

    // Without a parameter the buttons still toggle and nothing is written.
    brc::WaveSelectorButtons orphan (engine(), nullptr, 0, brc::Palette::teal, "Synth-NoSuchModule");
    EXPECT_EQ (orphan.getParam(), nullptr);
    orphan.setBounds (0, 0, 360, 70);
    orvelle::uitest::click (*orphan.buttons[1], orphan.buttons[1]->getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (orphan.getSelectedIndex(), 1);
}
} // namespace
