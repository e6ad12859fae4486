#pragma once

#include "core/StateListeners.h"
#include "ui/browser/PresetButton.h"
#include "ui/editor/EmptyPlaces.h"
#include "ui/editor/SideNavBar.h"
#include "ui/editor/macros/MacroParamKnob.h"
#include "ui/editor/sound/HorizontalMasterSlider.h"
#include "ui/palette/RollingDiceButton.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class EditorInterface;
class PanelManager;

/**
    The strip across the top of the main window: the logo, the dice with its options arrow, the
    "Kill" button (in the gap between the dice and the preset button), the preset button, and on the right the two macro knobs (every page but the macro page) or the
    master slider (the macro page), which slide past each other when the page changes. The
    preset button is the browser's (the main window hears its "show saveas dialog"); the master
    slider is the mixer's, and until it is built its place holds an empty component of that name.

    Message thread only.
*/
class TopBar : public juce::Component,
               public juce::ActionBroadcaster,
               public juce::ActionListener,
               public PresetStateListener,
               public juce::ChangeListener
{
public:
    class MacroKnobs : public juce::Component
    {
    public:
        MacroKnobs (Engine& engine, EditorInterface& editor);
        void paint (juce::Graphics&) override;
        void resized() override;

        MacroParamKnob knobA, knobB;
    };

    TopBar (Engine& engine, EditorInterface& editor, PanelManager& panels);
    ~TopBar() override;

    void positionMovableComps (bool onMacroPage, bool animate);
    void randomize();

    void actionListenerCallback (const juce::String& message) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void presetStateChanged (juce::ValueTree&) override {}
    void presetStateReplaced (juce::ValueTree&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

    juce::Rectangle<float> getMovableArea() const noexcept { return movableArea; }

    Engine& engine;
    EditorInterface& editor;
    PanelManager& panels;
    OrvelleLogoButton logoButton;
    PresetButton presetButton { engine };
    MacroKnobs macroKnobs;
    HorizontalMasterSlider masterSlider;
    RollingDiceButton dice;
    RoundedButton diceOptions;

    /** "Kill": every voice stops at once, with no release (the synth's killAllVoices). */
    RoundedButton killButton;

    /** Where the randomise options open (a call-out in the main window); replaceable for tests. */
    std::function<void()> onShowRandomizeOptions;

private:
    void bindMacroNames();

    juce::ComponentAnimator& animator;
    juce::Rectangle<float> movableArea;
    int slideGeneration = 0;
    std::unique_ptr<juce::Drawable> dieIcon, caretIcon;
};
} // namespace brc
