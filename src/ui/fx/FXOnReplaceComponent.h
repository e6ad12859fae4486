#pragma once

#include "dsp/effects/FX.h"
#include "params/AudioParam.h"
#include "ui/fx/ModuleLabelButton.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace brc
{
class Engine;

/**
    What an effect slot's header and an engine column's on switch share: a round power button
    bound to an on parameter and a name button (ModuleLabelButton) beside it.

    A click on the power button has the subclass write the parameter (writeState, inside an undo
    transaction of its own, with the editor's source 1), then follows it with the name colour and
    the listeners. Changes of the parameter from any other source (host automation, undo, presets)
    arrive on whatever thread made them; the header picks them up on the message thread, reading
    the parameter's value then, and follows them with the button, the name colour and its
    listeners without writing anything back or opening an undo step. Without an on parameter the
    power button writes nothing.

    Message thread only, apart from the parameter callback.
*/
class PowerNameHeader : public juce::Component,
                        public juce::Button::Listener,
                        public AudioParam::Listener,
                        public FadingCompContainer,
                        private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The effect was switched on or off (by a click or from outside the editor). */
        virtual void onStateChanged (bool isOn) { juce::ignoreUnused (isOn); }
        /** The name was clicked; the argument is the name button's toggle state (always false). */
        virtual void changeButtonClicked (bool toggleState) { juce::ignoreUnused (toggleState); }
    };

    ~PowerNameHeader() override;

    void addListener (Listener* l) { if (std::find (listeners.begin(), listeners.end(), l) == listeners.end()) listeners.push_back (l); }
    void removeListener (Listener* l) { listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end()); }

    /** The width the name button asks for: its text in style 24 plus 36 pixels. */
    static int getLabelWidth (const ModuleLabelButton& button);

    void buttonClicked (juce::Button*) override;
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;
    void onAlphaChanged() override { repaint(); }

    /** Delivers a pending outside change now (tests). */
    void flushPendingChange() { handleUpdateNowIfNeeded(); }

    RoundedButton powerButton;
    std::unique_ptr<ModuleLabelButton> labelButton;

protected:
    /** Sets both buttons to isOn (the power button's change sent with initialNotification) and
        listens to onParameter (may be null). animateOutsideChanges: whether the name colour
        animates when an outside change arrives. */
    PowerNameHeader (Engine& engine, AudioParam* onParameter, ChoiceParam* nameParameter, juce::Colour colour, bool isOn,
                     juce::NotificationType initialNotification, std::string_view powerHelpText,
                     bool animateOutsideChanges);

    /** Writes a click's state to onParameter (not null) in an undo transaction of its own. */
    virtual void writeState (bool isOn) = 0;

    Engine& engine;
    AudioParam* const onParameter;

private:
    void handleAsyncUpdate() override;

    const bool animateOutsideChanges;
    std::vector<Listener*> listeners;
    template <typename Fn> void callListeners (Fn&& fn) { const auto copy = listeners; for (auto* l : copy) fn (*l); }

    JUCE_DECLARE_NON_COPYABLE (PowerNameHeader)
};

/**
    The header of an effect slot: the power button switches the effect through its "-On"
    parameter (undo transaction "Switch effect on" / "Switch effect off"), and the effect's name
    with a caret asks the slot for its swap menu. The listeners follow outside changes with the
    slot's dimming. An effect without an "-On" parameter shows off and its power button writes
    nothing.

    Message thread only, apart from the parameter callback.
*/
class FXOnReplaceComponent : public PowerNameHeader
{
public:
    FXOnReplaceComponent (Engine& engine, FX::Ptr fx, juce::String chainId, juce::Colour colour);
    ~FXOnReplaceComponent() override;

    void resized() override;

private:
    void writeState (bool isOn) override;

    FX::Ptr fx;
    juce::String chainId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXOnReplaceComponent)
};

/**
    The on switch and name of an engine column: the power button bound to any on parameter and
    the name taken from a choice parameter. A click opens the undo transaction "ModuleOnParam
    buttonClicked" and writes the parameter with source 1. Outside changes (host, undo) are
    followed on the message thread without writing back and without an undo step.

    Message thread only, apart from the parameter callback.
*/
class ModuleOnParamComponent : public PowerNameHeader
{
public:
    /** Either parameter may be null: no on parameter shows off and writes nothing; no name
        parameter leaves the name empty. */
    ModuleOnParamComponent (Engine& engine, AudioParam* onParameter, ChoiceParam* nameParameter, juce::Colour colour);
    ~ModuleOnParamComponent() override;

    void resized() override;

private:
    void writeState (bool isOn) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleOnParamComponent)
};
} // namespace brc
