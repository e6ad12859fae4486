#pragma once

#include "dsp/effects/FX.h"
#include "graph/ModuleInfo.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"

namespace brc
{
class Engine;

/**
    The "Preset" selector of a master effect panel: a caption above a box listing the effect's
    factory presets, "Default" first (item id 1). Choosing an item stores its name in the slot's
    "subpreset" property and applies the preset to the slot's module in one undo step; building
    the box selects what "subpreset" holds (without applying anything), "Default" when the name
    is not in the list.

    "Default" always means the effect's default settings: where the effect's factory table has
    no preset of that name, every parameter the table's presets set returns to its default.

    Message thread only.
*/
class FXPresetBox : public ComboBox
{
public:
    FXPresetBox (Engine& engine, ModuleInfo module, juce::Colour colour, const juce::StringArray& presetNames);
    ~FXPresetBox() override;

    /** What a choice of the user does (the box's onChange calls it with the shown text). */
    void choose (const juce::String& presetName);

    void resized() override;
    void paint (juce::Graphics&) override;

    /** The slot of the engine's chains bound to that module id; null when the id has no dash
        or no slot of its chain is bound to it. */
    static FX::Ptr findOwnFX (Engine& engine, const juce::String& moduleId);

    /** Applies the named factory preset (see the class comment for "Default") to the module's
        parameters, storing each value; false when nothing was changed. Opens no transaction. */
    static bool applyPreset (Engine& engine, const ModuleInfo& module, const juce::String& presetName);

    /** The caption's line (text style 33) and its gap to the box. */
    static constexpr int captionHeight = 19;
    static constexpr int captionGap = 2;

    /** Draws a caption as the preset box does, in the line above a box (faded by amount). */
    static void paintCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> line, float fadeAmount);

    SimpleComboBoxLAF look;
    const ModuleInfo moduleInfo;
    const juce::String caption { "Preset" };
};
} // namespace brc
