#pragma once

#include "ui/editor/EditorInterface.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"
#include "ui/toolkit/popups/GlobalPressListener.h"
#include "ui/toolkit/popups/PopupComponentBetter.h"

#include <memory>

namespace brc
{
class Engine;

/**
    The super oscillator's settings, opened from the "Super" wave button: stacked wave, unison
    voices, stack layout, detune, mix and stereo width of the module's parameters
    (prefix + "-super_wave_type", "-num_osc", "-stack", "-detune", "-mix", "-width"), laid out
    under a "Super Oscillator Options" title in a 508 x 242 box. It lives in the main window and
    is hidden, never destroyed, between uses.

    Message thread only.
*/
class SuperSawOptionsPopup : public PopupComponentBetter
{
public:
    SuperSawOptionsPopup (Engine& engine, EditorInterface* editor, juce::Colour accent, const juce::String& modulePrefix);
    ~SuperSawOptionsPopup() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** True while either combo box has its list open. */
    bool isAnyMenuOpen() const;

    static constexpr int boxWidth = 508, boxHeight = 242;

    /** The combo look; a box whose "fixedText" property is set shows that text instead of its
        choice. */
    struct ComboLook : public MinimalComboBoxLAF
    {
        using MinimalComboBoxLAF::MinimalComboBoxLAF;
        void drawLabel (juce::Graphics&, juce::Label&) override;
    };

    ComboLook comboLook;
    DetachedEditorInterface noEditor;
    std::unique_ptr<ParamComboBox> waveBox;
    std::unique_ptr<ParamNumberSlider> voicesSlider;
    std::unique_ptr<ParamComboBox> stackBox;
    std::unique_ptr<ParamSlider> detuneSlider;
    std::unique_ptr<ParamSlider> mixSlider;
    std::unique_ptr<StereoParamControl> widthControl;
    juce::Rectangle<int> titleArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuperSawOptionsPopup)
};

/**
    Closes the options popup at once when a press lands anywhere outside it, except on the two
    macro knobs (a control can be dragged onto them) and while a combo box's list is open.
    Active only while registered as the desktop's global mouse listener.

    Message thread only.
*/
class SuperSawPopupCloser : public GlobalPressListener
{
public:
    SuperSawPopupCloser (SuperSawOptionsPopup* popup, Engine& engine);


    void mouseDown (const juce::MouseEvent&) override;

    /** Whether a press at that screen position leaves the popup open. */
    bool keepsOpen (juce::Point<int> screenPosition) const;

private:
    juce::Component::SafePointer<SuperSawOptionsPopup> popup;
    Engine& engine;
};
} // namespace brc
