#pragma once

#include "dsp/effects/FX.h"
#include "params/AudioParam.h"
#include "ui/fx/ModuleLabelButton.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace brc
{
class Engine;

/**
    The header of an effect slot: a round power button that switches the effect through its
    "-On" parameter, and the effect's name with a caret that asks the slot for its swap menu.

    Clicks write the parameter with the editor's source (1) inside an undo transaction of their
    own. Changes of the parameter from any other source (host automation, undo, presets) arrive
    on whatever thread made them; the header picks them up on the message thread, reading the
    parameter's value then, and follows them with the button, the name colour and its listeners
    (the slot's dimming) without writing anything back or opening an undo step.

    An effect without an "-On" parameter shows off and its power button writes nothing.

    Message thread only, apart from the parameter callback.
*/
class FXOnReplaceComponent : public juce::Component,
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

    FXOnReplaceComponent (Engine& engine, FX::Ptr fx, juce::String chainId, juce::Colour colour);
    ~FXOnReplaceComponent() override;

    void addListener (Listener* l) { if (std::find (listeners.begin(), listeners.end(), l) == listeners.end()) listeners.push_back (l); }
    void removeListener (Listener* l) { listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end()); }

    /** The width the name button asks for: its text in style 24 plus 36 pixels. */
    static int getLabelWidth (const ModuleLabelButton& button);

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;
    void onAlphaChanged() override { repaint(); }

    /** Delivers a pending outside change now (tests). */
    void flushPendingChange() { handleUpdateNowIfNeeded(); }

    RoundedButton powerButton;
    std::unique_ptr<ModuleLabelButton> labelButton;

private:
    void handleAsyncUpdate() override;

    Engine& engine;
    FX::Ptr fx;
    juce::String chainId;
    AudioParam* onParameter = nullptr;
    std::vector<Listener*> listeners;
    template <typename Fn> void callListeners (Fn&& fn) { const auto copy = listeners; for (auto* l : copy) fn (*l); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXOnReplaceComponent)
};

/**
    The on switch and name of an engine column: the power button bound to any on parameter and
    the name taken from a choice parameter. A click opens the undo transaction "ModuleOnParam
    buttonClicked" and writes the parameter with source 1. Outside changes (host, undo) are
    followed on the message thread without writing back and without an undo step.

    Message thread only, apart from the parameter callback.
*/
class ModuleOnParamComponent : public juce::Component,
                               public juce::Button::Listener,
                               public AudioParam::Listener,
                               public FadingCompContainer,
                               private juce::AsyncUpdater
{
public:
    using Listener = FXOnReplaceComponent::Listener;

    /** Either parameter may be null: no on parameter shows off and writes nothing; no name
        parameter leaves the name empty. */
    ModuleOnParamComponent (Engine& engine, AudioParam* onParameter, ChoiceParam* nameParameter, juce::Colour colour);
    ~ModuleOnParamComponent() override;

    void addListener (Listener* l) { if (std::find (listeners.begin(), listeners.end(), l) == listeners.end()) listeners.push_back (l); }
    void removeListener (Listener* l) { listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end()); }

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;
    void onAlphaChanged() override { repaint(); }

    void flushPendingChange() { handleUpdateNowIfNeeded(); }

    RoundedButton powerButton;
    std::unique_ptr<ModuleLabelButton> labelButton;

private:
    void handleAsyncUpdate() override;

    Engine& engine;
    AudioParam* onParameter;
    std::vector<Listener*> listeners;
    template <typename Fn> void callListeners (Fn&& fn) { const auto copy = listeners; for (auto* l : copy) fn (*l); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleOnParamComponent)
};
} // namespace brc
