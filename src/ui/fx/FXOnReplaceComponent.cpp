/*
 * Builds the power-and-name header used by effect slots and engine columns, and keeps button, name
 * colour and listeners in step with one on parameter. A click runs through buttonClicked, which
 * has the subclass's writeState store the value before the label and listeners follow. A change
 * from elsewhere takes the other path: audioParamChanged only posts an update, and
 * handleAsyncUpdate later applies it to the same label and listeners. The source tag that
 * writeState passes keeps the two paths apart. The two subclasses differ in layout, in how they
 * write and in their undo transaction names.
 */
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
    }

    /** The power square: 24 x 24 at the left, centred vertically; centred on a narrower strip. */
    juce::Rectangle<int> powerBounds (juce::Rectangle<int> area)
    {
        // An area 10 wide at x 0 gives x = (10 - 24) / 2 = -7, so the square overhangs both sides
        // by 7 pixels.
        const int x = area.getWidth() < powerSize ? area.getX() + (area.getWidth() - powerSize) / 2 : area.getX();
        return { x, area.getY() + (area.getHeight() - powerSize) / 2, powerSize, powerSize };
    }
} // namespace

PowerNameHeader::PowerNameHeader (Engine& e, AudioParam* onParam, ChoiceParam* nameParameter, juce::Colour colour,
                                  bool isOn, juce::NotificationType initialNotification, std::string_view powerHelpText,
                                  bool animateOutside) :
    powerButton (e, ""), engine (e), onParameter (onParam), animateOutsideChanges (animateOutside)
{
    setUpPowerButton (powerButton, colour);
    powerButton.helpText = powerHelpText;

    labelButton = std::make_unique<ModuleLabelButton> (engine, &powerButton, nameParameter, colour);
    addAndMakeVisible (*labelButton);
    labelButton->addListener (this);

    // Set before this header is added as a listener, so a notification sent from this call does
    // not reach buttonClicked. That would call writeState, which is still pure virtual while this
    // base constructor runs.
    powerButton.setToggleStateInstantly (isOn, initialNotification);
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

PowerNameHeader::~PowerNameHeader()
{
    // The parameter goes first: its callback may come from another thread and could post a new
    // update after cancelPendingUpdate.
    stopListeningToAllParams();
    cancelPendingUpdate();
    powerButton.removeListener (this);
    // labelButton is declared after powerButton and so destroyed before it; without this,
    // powerButton would briefly hold a dangling listener.
    powerButton.removeListener (labelButton.get());
    labelButton->removeListener (this);
}

int PowerNameHeader::getLabelWidth (const ModuleLabelButton& button)
{
    return (int) std::ceil (button.getTextWidth()) + 36;
}

void PowerNameHeader::buttonClicked (juce::Button* button)
{
    if (button == &powerButton)
    {
        // The button toggles itself on a click, so this is already the new state.
        const bool isOn = powerButton.getToggleState();

        if (onParameter != nullptr)
            writeState (isOn);

        labelButton->setOn (isOn, true);
        callListeners ([isOn] (Listener& l) { l.onStateChanged (isOn); });
    }
    else if (button == labelButton.get())
    {
        const bool toggled = labelButton->getToggleState();
        callListeners ([toggled] (Listener& l) { l.changeButtonClicked (toggled); });
    }
}

void PowerNameHeader::audioParamChanged (const juce::String& parameterID, int, float, int source)
{
    // Changes tagged control are this header's own clicks, already handled in buttonClicked. A
    // burst of others collapses into one pending update.
    if (source != ParamChangeSource::control && onParameter != nullptr && parameterID == onParameter->getParameterID())
        triggerAsyncUpdate();
}

void PowerNameHeader::handleAsyncUpdate()
{
    if (onParameter == nullptr)
        return;

    const bool isOn = onParameter->get() >= 0.5f;
    // A value that flips and returns before the update runs ends here, and the listeners hear
    // nothing.
    if (isOn == powerButton.getToggleState())
        return;

    // A notification would run buttonClicked, which would write the value back and open an undo
    // step.
    powerButton.setToggleStateInstantly (isOn, juce::dontSendNotification);
    labelButton->setOn (isOn, animateOutsideChanges);
    callListeners ([isOn] (Listener& l) { l.onStateChanged (isOn); });
}

//==============================================================================
FXOnReplaceComponent::FXOnReplaceComponent (Engine& e, FX::Ptr slotFx, juce::String chain, juce::Colour colour) :
    PowerNameHeader (e, slotFx != nullptr ? slotFx->getOnParameter() : nullptr, nullptr, colour,
                     slotFx != nullptr && slotFx->isOn(), juce::sendNotification, "Turn effect on or off", false),
    fx (std::move (slotFx)),
    chainId (std::move (chain))
{
}

FXOnReplaceComponent::~FXOnReplaceComponent() = default;

void FXOnReplaceComponent::resized()
{
    const auto area = getLocalBounds();
    const auto power = powerBounds (area);
    powerButton.setBounds (power);
    const int left = power.getRight();
    // With 200 pixels and a label asking for 136, it gets 136; with 100 pixels, 100 - 24 = 76. In
    // a 10-pixel area the square ends at 17, and jmax turns the -7 left over into 0.
    const int width = juce::jmax (0, juce::jmin (area.getRight() - left, getLabelWidth (*labelButton)));
    labelButton->setBounds (left, area.getY(), width, area.getHeight());
}

void FXOnReplaceComponent::writeState (bool isOn)
{
    if (auto* undo = onParameter->getUndoManager())
        undo->beginNewTransaction (isOn ? "Switch effect on" : "Switch effect off");
    // fx is not null here: writeState runs only with an on parameter, which the constructor takes
    // from fx. The transaction is opened first so that this write falls into it.
    fx->setOn (isOn, ParamChangeSource::control);
}

//==============================================================================
ModuleOnParamComponent::ModuleOnParamComponent (Engine& e, AudioParam* onParam, ChoiceParam* nameParameter,
                                                juce::Colour colour) :
    PowerNameHeader (e, onParam, nameParameter, colour, onParam != nullptr && onParam->get() != 0.0f,
                     juce::dontSendNotification, "Turn engine on or off", true)
{
}

ModuleOnParamComponent::~ModuleOnParamComponent() = default;

void ModuleOnParamComponent::resized()
{
    const int y = (getHeight() - powerSize) / 2;
    powerButton.setBounds (0, y, powerSize, powerSize);
    // The width is not limited to the component's, so the owner must allow 24 plus getLabelWidth
    // for the whole name to show.
    labelButton->setBounds (powerSize, y, getLabelWidth (*labelButton), powerSize);
}

void ModuleOnParamComponent::writeState (bool isOn)
{
    if (auto* undo = onParameter->getUndoManager())
        undo->beginNewTransaction ("ModuleOnParam buttonClicked");
    // The two values fall on either side of the 0.5 threshold in handleAsyncUpdate.
    onParameter->setValueAndStore (isOn ? 1.0f : 0.0f, ParamChangeSource::control);
}
} // namespace brc
