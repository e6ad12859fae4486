#pragma once

#include "core/StateListeners.h"
#include "ui/editor/SettingsControls.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/toolkit/controls/PlainSliders.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class EditorInterface;

/**
    The voice settings page: the voice count, the stealing mode and glide of stolen voices
    (properties of the preset's "SETTINGS" node, undoable, re-bound when a preset loads) and the
    two layers' pan spreads (host parameters).

    Message thread only.
*/
class VoiceSub : public juce::Component,
                 public PresetStateListener
{
public:
    VoiceSub (Engine& engine, EditorInterface& editor);
    ~VoiceSub() override;

    void bindToPreset();
    void presetStateChanged (juce::ValueTree&) override {}
    void presetStateReplaced (juce::ValueTree&) override { bindToPreset(); }
    void resized() override;

    Engine& engine;
    std::unique_ptr<NumberSlider> voicesSlider;
    std::unique_ptr<CaptionedRow> voicesRow;
    std::unique_ptr<ParamNumberSlider> panA, panB;
    std::unique_ptr<CaptionedRow> panARow, panBRow;
    CaptionedComboBox stealingControl;
    ToggleButtonSwitch glideSwitch;
    MinimalComboBoxLAF comboLook;
};
} // namespace brc
