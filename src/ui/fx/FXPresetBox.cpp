/*
 * Turns a pick in the preset list into a stored preset name and new parameter values for one
 * effect module. The constructor fills the list and restores the stored choice silently; after
 * that, a change of the box runs choose(), which opens an undo transaction, writes the name to the
 * slot's state and calls applyPreset(). Restoring and storing both reach the slot through
 * findOwnFX(), which searches the chain named by the front part of the module id.
 */
#include "ui/fx/FXPresetBox.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "dsp/effects/EffectFactoryPresets.h"
#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <set>

namespace brc
{
FXPresetBox::FXPresetBox (Engine& e, ModuleInfo module, juce::Colour colour, const juce::StringArray& presetNames) :
    ComboBox (e), look (&e.getPropertyStorage()), moduleInfo (std::move (module))
{
    look.setColour (juce::ComboBox::focusedOutlineColourId, colour);
    look.setColour (juce::PopupMenu::highlightedTextColourId, colour);
    look.setColour (juce::Label::textColourId, colour);
    look.setColour (juce::ComboBox::textColourId, colour);
    look.popupLook.setColour (juce::PopupMenu::highlightedTextColourId, colour);
    look.popupLook.setHighlightedTextColour (colour);
    comboBox.setLookAndFeel (&look);

    helpText = "Pick an effect preset";

    // Item ids are the list index plus 1, because juce::ComboBox reserves id 0 for "nothing
    // selected": the name at index 2 gets id 3.
    for (int i = 0; i < presetNames.size(); ++i)
        comboBox.addItem (presetNames[i], i + 1);
    comboBox.setTextWhenNothingSelected ("Default");

    if (auto fx = findOwnFX (engine, moduleInfo.id))
    {
        const auto stored = fx->state.getProperty ("subpreset", "Default").toString();
        const int index = presetNames.indexOf (stored);
        // A name that is not in the list falls back to id 1. With an empty list that id selects
        // nothing, and the box shows its placeholder text.
        comboBox.setSelectedId (index >= 0 ? index + 1 : 1, juce::dontSendNotification);
    }

    comboBox.onChange = [this] { choose (comboBox.getText()); };
}

FXPresetBox::~FXPresetBox()
{
    // The callback captures this, and comboBox belongs to the base class, so it outlives look:
    // both links are cut before the members go.
    comboBox.onChange = nullptr;
    comboBox.setLookAndFeel (nullptr);
}

void FXPresetBox::choose (const juce::String& presetName)
{
    auto& undo = engine.getUndoManager();
    undo.beginNewTransaction ("Effect preset");

    if (auto fx = findOwnFX (engine, moduleInfo.id))
        fx->state.setProperty ("subpreset", presetName, nullptr);

    applyPreset (engine, moduleInfo, presetName);
}

bool FXPresetBox::applyPreset (Engine& e, const ModuleInfo& module, const juce::String& presetName)
{
    if (e.applyEffectPreset (module, presetName))
        return true;

    if (presetName != "Default")
        return false;

    // No "Default" row in the table: return what the table's presets set to the defaults.
    std::set<juce::String> keys;
    // The set merges the keys of the type's presets, so a parameter that several presets share is
    // reset once.
    for (const auto& preset : getEffectFactoryPresets (module.type))
        for (const auto& entry : preset.values)
            keys.insert (entry.first);

    bool changed = false;
    for (const auto& key : keys)
        if (auto* param = e.getParam (module.id + "-" + key))
        {
            param->setValueAndStore (param->getDefaultPlainValue(), ParamChangeSource::effectPreset);
            changed = true;
        }

    // True as soon as one of the parameters exists, even if it already held its default.
    return changed;
}

FX::Ptr FXPresetBox::findOwnFX (Engine& e, const juce::String& moduleId)
{
    // The last dash splits the id, so a chain name may hold dashes itself: "a-b-3" is looked up in
    // chain "a-b". No dash gives -1 and a leading dash gives 0; both end in null.
    const int dash = moduleId.lastIndexOfChar ('-');
    if (dash <= 0)
        return nullptr;

    auto* list = e.getFXManager().getFXList (moduleId.substring (0, dash));
    if (list == nullptr)
        return nullptr;

    for (auto& fx : list->getFXs())
        if (fx != nullptr && fx->getModuleId() == moduleId)
            return fx;

    return nullptr;
}

void FXPresetBox::resized()
{
    comboBox.setBounds (getLocalBounds().withTrimmedTop (captionHeight + captionGap));
}

void FXPresetBox::paintCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> line, float fadeAmount)
{
    g.setColour (Palette::textDim.interpolatedWith (Palette::control, juce::jlimit (0.0f, 1.0f, fadeAmount)));
    g.setFont (getFont (33));
    g.drawFittedText (text, line, juce::Justification::centredLeft, 1, 0.8f);
}

void FXPresetBox::paint (juce::Graphics& g)
{
    paintCaption (g, caption, getLocalBounds().withHeight (captionHeight), alpha);
}
} // namespace brc
