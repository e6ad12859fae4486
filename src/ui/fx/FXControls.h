#pragma once

#include "graph/ModuleInfo.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class Engine;
class EditorInterface;

/**
    The base of an effect's control panel inside its slot: a component whose controls dim
    together through its fade container, with a combo look in the slot's colour for its choice
    boxes. Controls bind their parameters by id ("<module id>-<Key>"); a panel is rebuilt with
    its slot, never re-bound in place.

    The master slot sets backgroundOffset (negative: the height of the strip at the top that
    stands on the slot's darker colour); resized splits the panel into that strip and the grid
    area below and then calls layoutControls. The base itself places nothing: an effect without
    a panel of its own shows an empty one.

    Message thread only.
*/
class FXControls : public juce::Component,
                   public FadingCompContainer
{
public:
    FXControls (Engine& engine, EditorInterface& editor, ModuleInfo module, juce::Colour colour);
    ~FXControls() override;

    /** The id of the module's parameter with that key ("Rate" gives "<module id>-Rate"). */
    juce::String paramId (const juce::String& key) const { return moduleInfo.id + "-" + key; }

    void resized() override;

    /** Places the panel's controls (after topStrip and gridArea were computed). */
    virtual void layoutControls() {}

    void onAlphaChanged() override { repaint(); }

    /** Told when the panel enables or disables the slot's Amount control (unset: ignored). */
    std::function<void (bool enabled, bool animate)> onAmountEnabledChanged;

    int backgroundOffset = 0;
    juce::Rectangle<float> topStrip, gridArea;

    Engine& engine;
    EditorInterface& editor;
    const ModuleInfo moduleInfo;
    const juce::Colour colour;
    MinimalComboBoxLAF comboLookAndFeel;
};
} // namespace brc
