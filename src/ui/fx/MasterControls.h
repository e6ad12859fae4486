#pragma once

#include "ui/fx/FXControls.h"
#include "ui/fx/FXPresetBox.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <map>
#include <memory>

namespace brc
{
/**
    The common part of the master effect panels: the controls by key ("Decay" is bound to
    "<module id>-Decay"), made visible and registered with the panel's fade in the order the
    panel adds them. A key whose parameter the module lacks gets no control.

    Layout of the standard panels: the top strip holds a one-row grid (moved up 1 px, 12 px
    gaps, items centred); the knob row is a centred flex row in the grid area less its top
    24 px.

    Message thread only.
*/
class MasterEffectCtrls : public FXControls
{
public:
    MasterEffectCtrls (Engine& engine, EditorInterface& editor, ModuleInfo module, const juce::Colour& colour);
    ~MasterEffectCtrls() override;

    /** The control for that key (a knob, number field, toggle or box); null when absent. */
    juce::Component* getControl (const juce::String& key) const;

    /** The preset box (Reverb, Shimmer, Grains); null for the others. */
    FXPresetBox* getPresetBox() const noexcept { return presetBox.get(); }

    /** Makes the panel for a master effect type ("Reverb", "Shimmer", "Delay", "Eq", "Grains",
        "OTTCompressor"); an empty base panel for any other type. */
    static std::unique_ptr<FXControls> create (Engine& engine, EditorInterface& editor, const ModuleInfo& module,
                                               const juce::Colour& colour);

protected:
    ParamKnob* addKnob (const juce::String& key, Style style, std::string_view help, const juce::String& caption = {});
    ParamNumberSlider* addNumber (const juce::String& key, Style style, std::string_view help,
                                  const juce::String& caption = {});
    void addPresetBox (const juce::StringArray& names);

    /** Puts the component into the panel's children and fade (when present). */
    void show (juce::Component* component, bool visible = true);
    void fadeWith (juce::Component* component);

    /** The area of the knob row (grid area less its top 24 px). */
    juce::Rectangle<float> knobRowArea() const;
    /** The top row's area (the top strip moved up 1 px, less `trimRight`). */
    juce::Rectangle<float> topRowArea (float trimRight = 0.0f) const;

    std::map<juce::String, std::unique_ptr<juce::Component>> controls;
    std::unique_ptr<FXPresetBox> presetBox;
};

/** Preset box, Low and High in the top row; Decay, Room, Early, Detune as knobs. */
class ReverbCtrls : public MasterEffectCtrls
{
public:
    ReverbCtrls (Engine& engine, EditorInterface& editor, ModuleInfo module, const juce::Colour& colour);
    void layoutControls() override;
};

/** Preset box, Low and High in the top row; Decay, Input, Pitch, DelayMs as knobs. */
class ShimmerCtrls : public MasterEffectCtrls
{
public:
    ShimmerCtrls (Engine& engine, EditorInterface& editor, ModuleInfo module, const juce::Colour& colour);
    void layoutControls() override;
};

/**
    Low, High, the ping-pong and tempo-sync toggles in the top row; the delay time and Feedback
    as knobs. The time knob shown is the rhythm one while tempo sync is on, the milliseconds
    one otherwise, in the same place. The toggles take their state from their parameters when
    the panel is built and write them (one undo step per click) when clicked.
*/
class DelayCtrls : public MasterEffectCtrls,
                   public juce::Button::Listener
{
public:
    DelayCtrls (Engine& engine, EditorInterface& editor, ModuleInfo module, const juce::Colour& colour);
    ~DelayCtrls() override;

    void layoutControls() override;
    void buttonClicked (juce::Button*) override;

    RoundedButton pingPongButton, tempoSyncButton;

private:
    void setUpToggle (RoundedButton& button, AudioParam* param, std::string_view help, const juce::Drawable* icon,
                      int placement);

    AudioParam* tempoSyncParam = nullptr;
    AudioParam* pingPongParam = nullptr;
    std::unique_ptr<juce::Drawable> tempoSyncIcon, pingPongIcon;
};

/** The three bands' frequencies over their gains in a three-column grid, with lines between
    the band columns. */
class EqCtrls : public MasterEffectCtrls
{
public:
    EqCtrls (Engine& engine, EditorInterface& editor, ModuleInfo module, const juce::Colour& colour);
    void layoutControls() override;
    void paint (juce::Graphics&) override;

    /** The separator rectangles (left of the mid and high gain knobs). */
    std::vector<juce::Rectangle<float>> getSeparators() const;
};

/** Preset box, the freeze retrigger box and the freeze toggle in the top row; Pitch and Reverb
    as large knobs and Density, Position, Feedback, Size as small ones. */
class GrainsCtrls : public MasterEffectCtrls
{
public:
    GrainsCtrls (Engine& engine, EditorInterface& editor, ModuleInfo module, const juce::Colour& colour);
    ~GrainsCtrls() override;
    void layoutControls() override;
    /** The retrigger box's caption, "Retrig", in the line above it. */
    void paint (juce::Graphics&) override;

    SimpleComboBoxLAF freezeModLook;

private:
    std::unique_ptr<juce::Drawable> freezeIcon;
};
} // namespace brc
