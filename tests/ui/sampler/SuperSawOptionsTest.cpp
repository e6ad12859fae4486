// The oscillator row's "Super" button and its options popup in a real editor: the arrow's tint
// follows the selected wave, a press on the name opens and closes the options, presses outside
// close them except on a macro knob or while a list is open, and the options write the
// oscillator's own parameters.

#include "EditorTestSupport.h"

#include "ui/editor/macros/MacroParamKnob.h"
#include "ui/sampler/SuperSawOptionButton.h"
#include "ui/sampler/WaveSelectorButtons.h"
#include "ui/toolkit/controls/ParamButtons.h"

namespace
{
const juce::Colour accent (0xff2ec4b6);
const char* const prefix = "Synth-AnalogOscillator1";

class SuperSawOptions : public orvelle::edtest::EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        openEditor();
        wave = engine().getParam (juce::String (prefix) + "-Wavetype");
        ASSERT_NE (wave, nullptr);
        wave->setValueFromHost (0.0f);
        row = std::make_unique<brc::WaveSelectorButtons> (engine(), &editor(), 0, accent, prefix);
        window().addAndMakeVisible (*row);
        row->setBounds (300, 300, 360, 70);
        superButton = dynamic_cast<brc::SuperSawOptionButton*> (row->buttons[4].get());
        ASSERT_NE (superButton, nullptr);
        settle();
    }

    void TearDown() override
    {
        row.reset();
        closeEditor();
        EditorSuite::TearDown();
    }

    brc::SuperSawOptionsPopup& popup() { return *superButton->optionsPopup; }

    /** A press at a position of the main window, as the desktop's global listener sees it. */
    void pressInWindow (juce::Point<int> at)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto p = at.toFloat();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                  1.0f, 0, 0, 0, 0, &window(), &window(), now, p, now, 1, false);
        superButton->popupCloser->mouseDown (e);
        settle (20);
    }

    void pressName()
    {
        orvelle::uitest::click (*superButton, superButton->textArea.getCentre());
        settle (40);
    }

    brc::AudioParam* wave = nullptr;
    std::unique_ptr<brc::WaveSelectorButtons> row;
    brc::SuperSawOptionButton* superButton = nullptr;
};

TEST_F (SuperSawOptions, TheArrowIsTintedOnlyWhileSuperIsTheWave)
{
    EXPECT_EQ (superButton->optionsButton.mainColour, brc::Palette::textDim.withAlpha (1.0f));
    wave->setValueFromHost (1.0f);
    EXPECT_EQ (row->getSelectedIndex(), 4);
    EXPECT_EQ (superButton->optionsButton.mainColour, accent.withAlpha (1.0f));

    // Another wave chosen by a click: the radio group switches Super off, the arrow follows.
    orvelle::uitest::click (*row->buttons[2], row->buttons[2]->getLocalBounds().getCentre().toFloat());
    orvelle::uitest::renderComponent (*row, row->getWidth(), row->getHeight());
    EXPECT_EQ (row->getSelectedIndex(), 2);
    EXPECT_EQ (superButton->optionsButton.mainColour, brc::Palette::textDim.withAlpha (1.0f));

    // The fade greys it.
    superButton->alpha = 1.0f;
    superButton->onAlphaChanged();
    EXPECT_EQ (superButton->optionsButton.mainColour, brc::Palette::textDim.interpolatedWith (brc::Palette::control, 1.0f).withAlpha (1.0f));
}

TEST_F (SuperSawOptions, ThePopupSitsUnderTheButtonAndHoldsTheOscillatorsSettings)
{
    // The name and the arrow side by side, inside the button.
    EXPECT_LT (superButton->textArea.getRight(), (float) superButton->optionsButton.getX());
    EXPECT_EQ (superButton->optionsButton.getWidth(), 14);

    pressName();
    ASSERT_TRUE (popup().isShown());
    EXPECT_EQ (popup().getParentComponent(), &window());
    const auto b = window().getLocalArea (superButton, superButton->getLocalBounds());
    EXPECT_EQ (popup().getBounds(), juce::Rectangle<int> (b.getCentreX() - 254, b.getBottom() + 4, 508, 242));

    // Each control moves its own parameter of this oscillator.
    const struct
    {
        juce::Component* control;
        const char* key;
    } controls[] = {
        { popup().waveBox.get(), "super_wave_type" }, { popup().voicesSlider.get(), "num_osc" }, { popup().stackBox.get(), "stack" },
        { popup().detuneSlider.get(), "detune" },     { popup().mixSlider.get(), "mix" },         { popup().widthControl.get(), "width" },
    };
    for (const auto& c : controls)
    {
        EXPECT_FALSE (c.control->getBounds().isEmpty()) << c.key;
        EXPECT_TRUE (popup().getLocalBounds().contains (c.control->getBounds())) << c.key;
    }
    EXPECT_EQ (popup().voicesSlider->getParam(), engine().getParam (brc::makeParamID (prefix, "num_osc")));
    EXPECT_EQ (popup().widthControl->getParam(), engine().getParam (brc::makeParamID (prefix, "width")));

    auto* stack = engine().getParam (brc::makeParamID (prefix, "stack"));
    popup().stackBox->comboBox.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (juce::roundToInt (stack->convertFrom0to1 (stack->getValue())), 3);
    auto* detune = engine().getParam (brc::makeParamID (prefix, "detune"));
    popup().detuneSlider->setValue (popup().detuneSlider->getMinimum(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (detune->getValue(), 0.0f);
}

TEST_F (SuperSawOptions, ThePressesThatOpenAndCloseIt)
{
    // A press on the name selects Super and opens the options; another closes them, Super stays.
    pressName();
    EXPECT_EQ (row->getSelectedIndex(), 4);
    EXPECT_EQ (juce::roundToInt (wave->convertFrom0to1 (wave->getValue())), 4);
    ASSERT_TRUE (popup().isShown());
    EXPECT_TRUE (superButton->optionsButton.getToggleState());
    EXPECT_TRUE (superButton->popupCloser->isActive());

    pressName();
    EXPECT_FALSE (popup().isShown());
    EXPECT_FALSE (superButton->optionsButton.getToggleState());
    EXPECT_FALSE (superButton->popupCloser->isActive());
    EXPECT_EQ (row->getSelectedIndex(), 4);

    // The arrow opens them too.
    superButton->optionsButton.triggerClick(); // the click arrives through the message queue
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return popup().isShown(); }));

    // Presses inside the popup and on either macro knob keep it open.
    pressInWindow (popup().getBounds().getCentre());
    EXPECT_TRUE (popup().isShown());
    for (auto* knob : { editor().getMacroKnobA(), editor().getMacroKnobB() })
    {
        ASSERT_NE (knob, nullptr);
        pressInWindow (window().getLocalArea (knob, knob->getLocalBounds()).getCentre());
        EXPECT_TRUE (popup().isShown()) << "a control can be dragged onto a macro knob";
    }

    // While the stack list is open a press elsewhere leaves it.
    popup().stackBox->comboBox.showPopup();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return popup().stackBox->comboBox.isPopupActive(); }));
    pressInWindow ({ 20, 20 });
    EXPECT_TRUE (popup().isShown());
    popup().stackBox->comboBox.hidePopup();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! popup().stackBox->comboBox.isPopupActive(); }));
    settle (40);

    // Any other press closes it, switches the arrow off and can open it again.
    pressInWindow ({ 20, 20 });
    EXPECT_FALSE (popup().isShown());
    EXPECT_FALSE (superButton->optionsButton.getToggleState());
    EXPECT_FALSE (superButton->popupCloser->isActive());
    superButton->optionsButton.triggerClick();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return popup().isShown(); }));
}

TEST_F (SuperSawOptions, ARowBuiltBeforeTheMainWindowOpensItsOptionsThere)
{
    // As when the synth page is built inside the main window's constructor.
    struct LateWindow : brc::DetachedEditorInterface
    {
        juce::Component* getMainWindow() override { return mainWindow; }
        juce::Component* mainWindow = nullptr;
    } late;
    brc::WaveSelectorButtons early (engine(), &late, 0, accent, prefix);
    window().addAndMakeVisible (early);
    early.setBounds (300, 400, 360, 70);
    auto* button = dynamic_cast<brc::SuperSawOptionButton*> (early.buttons[4].get());
    ASSERT_NE (button, nullptr);

    // No window yet: nothing opens (never a window of its own on the desktop).
    orvelle::uitest::click (*button, button->textArea.getCentre());
    settle (40);
    EXPECT_FALSE (button->optionsPopup->isShown());
    EXPECT_FALSE (button->optionsPopup->isOnDesktop());
    EXPECT_FALSE (button->optionsButton.getToggleState());

    late.mainWindow = &window();
    orvelle::uitest::click (*button, button->textArea.getCentre());
    settle (40);
    ASSERT_TRUE (button->optionsPopup->isShown());
    EXPECT_EQ (button->optionsPopup->getParentComponent(), &window());
    EXPECT_FALSE (button->optionsPopup->isOnDesktop());
    button->optionsPopup->hide (false, false);
}

TEST_F (SuperSawOptions, TheLfoRowHasNoArrow)
{
    brc::WaveSelectorButtons lfo (engine(), &editor(), 1, accent, "Modulation-Modulation0-Lfo1");
    EXPECT_EQ (dynamic_cast<brc::SuperSawOptionButton*> (lfo.buttons[4].get()), nullptr);
    EXPECT_EQ (lfo.buttons[4]->getButtonText(), "Noise");
    EXPECT_EQ (lfo.buttons[4]->iconInset, 3.0f);
}
} // namespace
