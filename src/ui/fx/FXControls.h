#pragma once

#include "graph/ModuleInfo.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class Engine;
class EditorInterface;

/**
    The base of an effect's control panel inside its slot: a component whose controls dim
    together through its fade container. Controls bind their parameters by id ("<module id>-
    <Key>"); a panel is rebuilt with its slot, never re-bound in place.

    Message thread only.
*/
class FXControls : public juce::Component,
                   public FadingCompContainer
{
public:
    FXControls (Engine& engine, EditorInterface& editor, ModuleInfo module, juce::Colour colour);
    ~FXControls() override = default;

    /** The id of the module's parameter with that key ("Rate" gives "<module id>-Rate"). */
    juce::String paramId (const juce::String& key) const { return moduleInfo.id + "-" + key; }

    void onAlphaChanged() override { repaint(); }

    /** Told when the panel enables or disables the slot's Amount control (unset: ignored). */
    std::function<void (bool enabled, bool animate)> onAmountEnabledChanged;

    Engine& engine;
    EditorInterface& editor;
    const ModuleInfo moduleInfo;
    const juce::Colour colour;
};
} // namespace brc
