/*
 * Binds the controls of three EQ bands to their parameters and shows the bands in a
 * FilterVisualizer, which reads frequency, gain and Q from the sliders created here. update is the
 * path from the filter design to the picture: it has the manager refresh its coefficients, hands
 * them to the visualizer's bands, and compares everything collected with the last state shown. On
 * and off changes, from a click or from the parameter, meet in setBandEnabled. Without a manager
 * the bands stay off and update does nothing.
 */
#include "ui/visual/MasterEQDisplay.h"

#include "core/Engine.h"
#include "params/AudioParam.h"
#include "ui/visual/FilterResponseManager.h"

namespace brc
{
namespace
{
const juce::Colour bandColours[3] { juce::Colour (0xff5f9ea0), juce::Colour (0xff9370db), juce::Colour (0xff6495ed) };
const char* const bandHelpTexts[3] { "Low shelf EQ", "None", "High shelf EQ" };

void styleHolder (juce::Slider& slider, juce::Colour bandColour)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 15);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, bandColour);
}
} // namespace

MasterEQDisplay::MasterEQDisplay (Engine& ownerEngine, const ModuleInfo& eqModuleInfo, const juce::Colour& colour)
    : engine (ownerEngine),
      visualizer (ownerEngine, colour)
{
    visualizer.addListener (this);

    // The module ids count from 1 and the managers from 0: an id ending in Eq2 takes manager 1.
    // Any other id selects none.
    for (int i = 0; i < 3; ++i)
        if (eqModuleInfo.id == "MasterFx-MasterFx0-Eq" + juce::String (i + 1))
            manager = engine.getEqResponseManager (i);

    addAndMakeVisible (visualizer);

    const auto& id = eqModuleInfo.id;
    for (int n = 1; n <= 3; ++n)
    {
        const auto i = (size_t) (n - 1);
        const auto bandColour = bandColours[i];

        auto* frequency = frequencySliders.add (new ReverseSlider (engine, FilterResponseManager::bandParamId (id, "Freq", n)));
        addAndMakeVisible (frequency);
        styleHolder (*frequency, bandColour);

        auto& on = onButtons[i];
        addAndMakeVisible (on);
        on.setColour (juce::ToggleButton::tickColourId, bandColour);
        // The attachment sets the toggle from the parameter as it is built, so the getToggleState
        // call at the end of this loop already sees the real value.
        if (auto* param = engine.getParam (FilterResponseManager::bandParamId (id, "On", n)))
            onAttachments[i] = std::make_unique<juce::ButtonParameterAttachment> (*param, on, nullptr);
        // Added after the attachment, so that its initial update does not reach buttonClicked
        // before the visualizer has this band.
        on.addListener (this);

        auto& type = typeBoxes[i];
        addAndMakeVisible (type);
        type.setJustificationType (juce::Justification::centred);
        if (auto* param = dynamic_cast<ChoiceParam*> (engine.getParam (FilterResponseManager::bandParamId (id, "Type", n))))
        {
            // The items have to be there before the attachment, whose initial update selects one
            // by its place among them. Item ids start at 1 because a ComboBox uses 0 for no
            // selection.
            type.addItemList (param->getChoices(), 1);
            typeAttachments[i] = std::make_unique<juce::ComboBoxParameterAttachment> (*param, type, nullptr);
        }

        auto* q = qSliders.add (new ReverseSlider (engine, FilterResponseManager::bandParamId (id, "Q", n)));
        addAndMakeVisible (q);
        styleHolder (*q, bandColour);
        auto* gain = gainSliders.add (new ReverseSlider (engine, FilterResponseManager::bandParamId (id, "Gain", n)));
        addAndMakeVisible (gain);
        styleHolder (*gain, bandColour);

        // The visualizer's band holds plain pointers to these sliders, so they must live as long
        // as it uses them.
        visualizer.addBand (manager != nullptr ? manager->getCoefficients ((int) i) : nullptr, bandColour, frequency, gain, q,
                            bandHelpTexts[i]);
        setBandEnabled ((int) i, manager != nullptr && on.getToggleState());
    }

    visualizer.updateHandlePositions();
    update();
}

MasterEQDisplay::~MasterEQDisplay()
{
    stopTimer();
    visualizer.removeListener (this);
    for (auto& on : onButtons)
        on.removeListener (this);
    // The attachments unregister from their controls when destroyed, so they go while the boxes
    // and buttons still exist.
    for (auto& a : typeAttachments)
        a.reset();
    for (auto& a : onAttachments)
        a.reset();
}

void MasterEQDisplay::resized()
{
    visualizer.setBounds (getLocalBounds());
    // Handles are placed in pixels of the visualizer's axes, so this has to follow the new bounds.
    visualizer.updateHandlePositions();
}

bool MasterEQDisplay::update()
{
    if (manager == nullptr)
        return false;

    manager->updateCoefficients();
    visualizer.sampleRate = FilterResponseManager::designSampleRate;

    // What the picture is drawn from: each band's design, its handle's values and its on state.
    std::vector<double> now;
    // Only a reservation; the list grows if the designs hold more numbers.
    now.reserve (3 * 12);

    for (int i = 0; i < 3 && i < visualizer.getNumBands(); ++i)
    {
        auto& band = visualizer.getBand (i);
        band.coefficients = manager->getCoefficients (i);

        // The toggle follows its parameter asynchronously; the parameter itself is the truth.
        if (manager->isBandOn (i) != band.enabled)
            setBandEnabled (i, manager->isBandOn (i));

        if (band.coefficients != nullptr)
            for (auto c : band.coefficients->coefficients)
                now.push_back (c);

        now.push_back (band.frequencySlider != nullptr ? band.frequencySlider->getValue() : 0.0);
        now.push_back (band.gainSlider != nullptr ? band.gainSlider->getValue() : 0.0);
        now.push_back (band.enabled ? 1.0 : 0.0);
    }

    // The vectors also differ when their lengths do, so a band gaining or losing its coefficients
    // counts as a change. The result tells the caller whether the picture changed.
    if (now == shown)
        return false;

    shown = std::move (now);
    visualizer.updateHandlePositions();
    return true;
}

void MasterEQDisplay::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < 3; ++i)
        if (button == &onButtons[(size_t) i])
            setBandEnabled (i, manager != nullptr && button->getToggleState());
}

void MasterEQDisplay::setBandEnabled (int band, bool on)
{
    if (! juce::isPositiveAndBelow (band, 3))
        return;

    // The on button itself is not disabled here, since it is what switches the band back on.
    frequencySliders[band]->setEnabled (on);
    typeBoxes[(size_t) band].setEnabled (on);
    if (band < visualizer.getNumBands())
        visualizer.setBandEnabled (band, on);
    visualizer.updateHandlePositions();
}

void MasterEQDisplay::bandDoubleClicked (int band)
{
    if (! juce::isPositiveAndBelow (band, 3))
        return;

    // Frequency and gain return to their defaults; Q keeps its value.
    frequencySliders[band]->resetToDefault();
    gainSliders[band]->resetToDefault();
}

void MasterEQDisplay::onAlphaChanged()
{
    // The visualizer has an alpha of its own, set before the call so that its handler finds the
    // new value.
    visualizer.alpha = alpha;
    visualizer.onAlphaChanged();
}
} // namespace brc
