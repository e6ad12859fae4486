#include "ui/fx/FXOnReplaceComponent.h"

#include "core/Colours.h"
#include "ui/fx/FXIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
    constexpr int powerSize = 24;

    void setUpPowerButton (RoundedButton& button, juce::Colour colour)
    {
        button.setClickingTogglesState (true);
        button.buttonStyle = 3;
        button.mainColour = colour.withAlpha (1.0f);
        button.onFillColour = colour.withAlpha (1.0f);
        button.secondColour = Palette::textDim.withAlpha (1.0f);
        button.offContentColour = Palette::textDim.withAlpha (1.0f);
        const auto icon = FXIcons::createPower();
        button.setIcon (icon.get(), 3);
        button.iconLayout = 5;
        button.setPadding (0.0f, 0.0f);
        button.pillShape = true;
        button.helpText = "Turn effect on or off";
    }

    /** The power square: 24 x 24 at the left, centred vertically; centred on a narrower strip. */
    juce::Rectangle<int> powerBounds (juce::Rectangle<int> area)
    {
        const int x = area.getWidth() < powerSize ? area.getX() + (area.getWidth() - powerSize) / 2 : area.getX();
        return { x, area.getY() + (area.getHeight() - powerSize) / 2, powerSize, powerSize };
    }
} // namespace

FXOnReplaceComponent::FXOnReplaceComponent (Engine& e, FX::Ptr slotFx, juce::String chain, juce::Colour colour) :
    powerButton (e, ""), engine (e), fx (std::move (slotFx)), chainId (std::move (chain))
{
    const bool isOn = fx != nullptr && fx->isOn();

    setUpPowerButton (powerButton, colour);

    labelButton = std::make_unique<ModuleLabelButton> (engine, &powerButton, nullptr, colour);
    addAndMakeVisible (*labelButton);
    labelButton->addListener (this);

    powerButton.setToggleStateInstantly (isOn, juce::sendNotification);
    labelButton->setOn (isOn, false);

    addAndMakeVisible (powerButton);
    powerButton.addListener (labelButton.get());
    powerButton.addListener (this);

    setSize (200, 24);
    addFadingComp (&powerButton);
    addFadingComp (labelButton.get());

    if (fx != nullptr && (onParameter = fx->getOnParameter()) != nullptr)
        onParameter->addListener (this);
}

FXOnReplaceComponent::~FXOnReplaceComponent()
{
    stopListeningToAllParams();
    cancelPendingUpdate();
    powerButton.removeListener (this);
    powerButton.removeListener (labelButton.get());
    labelButton->removeListener (this);
}

int FXOnReplaceComponent::getLabelWidth (const ModuleLabelButton& button)
{
    return (int) std::ceil (button.getTextWidth()) + 36;
}

void FXOnReplaceComponent::resized()
{
    const auto area = getLocalBounds();
    const auto power = powerBounds (area);
    powerButton.setBounds (power);
    const int left = power.getRight();
    const int width = juce::jmax (0, juce::jmin (area.getRight() - left, getLabelWidth (*labelButton)));
    labelButton->setBounds (left, area.getY(), width, area.getHeight());
}

void FXOnReplaceComponent::buttonClicked (juce::Button* button)
{
    if (button == &powerButton)
    {
        const bool isOn = powerButton.getToggleState();

        if (onParameter != nullptr)
        {
            if (auto* undo = onParameter->getUndoManager())
                undo->beginNewTransaction (isOn ? "Switch effect on" : "Switch effect off");
            fx->setOn (isOn, ParamChangeSource::control);
        }

        labelButton->setOn (isOn, true);
        callListeners ([isOn] (Listener& l) { l.onStateChanged (isOn); });
    }
    else if (button == labelButton.get())
    {
        const bool toggled = labelButton->getToggleState();
        callListeners ([toggled] (Listener& l) { l.changeButtonClicked (toggled); });
    }
}

void FXOnReplaceComponent::audioParamChanged (const juce::String& parameterID, int, float, int source)
{
    if (source != ParamChangeSource::control && onParameter != nullptr && parameterID == onParameter->getParameterID())
        triggerAsyncUpdate();
}

void FXOnReplaceComponent::handleAsyncUpdate()
{
    if (onParameter == nullptr)
        return;

    const bool isOn = onParameter->get() >= 0.5f;
    if (isOn == powerButton.getToggleState())
        return;

    powerButton.setToggleStateInstantly (isOn, juce::dontSendNotification);
    labelButton->setOn (isOn, false);
    callListeners ([isOn] (Listener& l) { l.onStateChanged (isOn); });
}

//==============================================================================
ModuleOnParamComponent::ModuleOnParamComponent (Engine& e, AudioParam* onParam, ChoiceParam* nameParameter,
                                                juce::Colour colour) :
    powerButton (e, ""), engine (e), onParameter (onParam)
{
    const bool isOn = onParameter != nullptr && onParameter->get() != 0.0f;

    setUpPowerButton (powerButton, colour);
    powerButton.helpText = "Turn engine on or off";

    labelButton = std::make_unique<ModuleLabelButton> (engine, &powerButton, nameParameter, colour);
    addAndMakeVisible (*labelButton);
    labelButton->addListener (this);

    powerButton.setToggleStateInstantly (isOn, juce::dontSendNotification);
    labelButton->setOn (isOn, false);

    addAndMakeVisible (powerButton);
    powerButton.addListener (labelButton.get());
    powerButton.addListener (this);

    setSize (200, 24);
    addFadingComp (&powerButton);
    addFadingComp (labelButton.get());

    if (onParameter != nullptr)
        onParameter->addListener (this);
}

ModuleOnParamComponent::~ModuleOnParamComponent()
{
    stopListeningToAllParams();
    cancelPendingUpdate();
    powerButton.removeListener (this);
    powerButton.removeListener (labelButton.get());
    labelButton->removeListener (this);
}

void ModuleOnParamComponent::resized()
{
    const int y = (getHeight() - powerSize) / 2;
    powerButton.setBounds (0, y, powerSize, powerSize);
    labelButton->setBounds (powerSize, y, FXOnReplaceComponent::getLabelWidth (*labelButton), powerSize);
}

void ModuleOnParamComponent::buttonClicked (juce::Button* button)
{
    if (button == &powerButton)
    {
        const bool isOn = powerButton.getToggleState();

        if (onParameter != nullptr)
        {
            if (auto* undo = onParameter->getUndoManager())
                undo->beginNewTransaction ("ModuleOnParam buttonClicked");
            onParameter->setValueAndStore (isOn ? 1.0f : 0.0f, ParamChangeSource::control);
        }

        labelButton->setOn (isOn, true);
        callListeners ([isOn] (Listener& l) { l.onStateChanged (isOn); });
    }
    else if (button == labelButton.get())
    {
        const bool toggled = labelButton->getToggleState();
        callListeners ([toggled] (Listener& l) { l.changeButtonClicked (toggled); });
    }
}

void ModuleOnParamComponent::audioParamChanged (const juce::String& parameterID, int, float, int source)
{
    if (source != ParamChangeSource::control && onParameter != nullptr && parameterID == onParameter->getParameterID())
        triggerAsyncUpdate();
}

void ModuleOnParamComponent::handleAsyncUpdate()
{
    if (onParameter == nullptr)
        return;

    const bool isOn = onParameter->get() >= 0.5f;
    if (isOn == powerButton.getToggleState())
        return;

    powerButton.setToggleStateInstantly (isOn, juce::dontSendNotification);
    labelButton->setOn (isOn, true);
    callListeners ([isOn] (Listener& l) { l.onStateChanged (isOn); });
}
} // namespace brc
