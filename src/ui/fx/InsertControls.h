#pragma once

#include "params/AudioParam.h"
#include "ui/fx/FXComboBox.h"
#include "ui/fx/FXControls.h"
#include "ui/toolkit/controls/ParamUiBridge.h"

#include <map>
#include <memory>
#include <vector>

namespace brc
{
/**
    The advanced controls of an insert effect: its secondary parameters as number fields, the
    type or mode box, and for the vintage effect the gate switch, laid out in a grid of the
    effect's own. One table per effect type says which controls, help texts, captions, grid
    cells and fade order; the eight panel classes below pick their table.

    Message thread only.
*/
class InsertEffectCtrls : public FXControls,
                          public juce::ComboBox::Listener
{
public:
    InsertEffectCtrls (Engine& engine, EditorInterface& editor, ModuleInfo module, const juce::Colour& colour,
                       const juce::String& effectType);
    ~InsertEffectCtrls() override;

    void layoutControls() override;
    void comboBoxChanged (juce::ComboBox*) override {}

    /** The control bound to "<module id>-<key>"; null when the panel has none (or the module
        lacks that parameter). */
    juce::Component* getControl (const juce::String& key) const;

    /** The panel's choice box, if it has one. */
    FXComboBox* getBox() const noexcept { return box; }

    /** Makes the panel for an insert effect type; null for other types. */
    static std::unique_ptr<FXControls> create (Engine& engine, EditorInterface& editor, const ModuleInfo& module,
                                               const juce::Colour& colour);

protected:
    const juce::String effectType;
    std::map<juce::String, std::unique_ptr<juce::Component>> controls;
    std::vector<juce::String> order;
    FXComboBox* box = nullptr;
};

#define ORVELLE_INSERT_PANEL(ClassName, Type)                                                                         \
    class ClassName : public InsertEffectCtrls                                                                         \
    {                                                                                                                  \
    public:                                                                                                            \
        ClassName (Engine& e, EditorInterface& ed, ModuleInfo m, const juce::Colour& c) :                              \
            InsertEffectCtrls (e, ed, std::move (m), c, Type) {}                                                       \
    };

ORVELLE_INSERT_PANEL (InsertCrusherCtrls, "Crusher")
ORVELLE_INSERT_PANEL (InsertNoiseCtrls, "Noise")
ORVELLE_INSERT_PANEL (InsertTubeDistortionCtrls, "TubeDistortion")
ORVELLE_INSERT_PANEL (InsertWaveshaperCtrls, "Waveshaper")
ORVELLE_INSERT_PANEL (LazerCtrls, "Lazer")
ORVELLE_INSERT_PANEL (VintageCtrls, "Vintage")

#undef ORVELLE_INSERT_PANEL

/** The tape panel; it notes its making and its end in the log. */
class InsertTapeDriveCtrls : public InsertEffectCtrls
{
public:
    InsertTapeDriveCtrls (Engine& engine, EditorInterface& editor, ModuleInfo module, const juce::Colour& colour);
    ~InsertTapeDriveCtrls() override;
};

/**
    The chorus panel: Rate, Depth and Feedback dim while the mode is one of the fixed flavours
    (index 1 or 2) and follow the slot's fade otherwise; the slot's Amount control is told the
    same through onAmountEnabledChanged. The rule applies from construction on. Mode changes
    reach it through the toolkit's bridge: at once on the message thread, from other threads on
    the message thread's next delivery.
*/
class ChorusCtrls : public InsertEffectCtrls
{
public:
    ChorusCtrls (Engine& engine, EditorInterface& editor, ModuleInfo module, const juce::Colour& colour);
    ~ChorusCtrls() override;

    void onAlphaChanged() override;

    /** Tells the slot (once its handler is installed) whether Amount means anything now. */
    void reportAmountEnabled (bool animate);

    bool modeAllowsControls() const noexcept { return allowsControls; }
    FadingCompContainer modeFade;

    /** Delivers a pending mode change from another thread now (tests). */
    void flushPendingChange() { if (modeBridge != nullptr) modeBridge->deliverPending(); }

private:
    void applyMode (bool animate);

    ChoiceParam* modeParameter = nullptr;
    bool allowsControls = true;
    std::unique_ptr<ParamUiBridge> modeBridge;
};
} // namespace brc
