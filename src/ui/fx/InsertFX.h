#pragma once

#include "ui/fx/FXComboBox.h"
#include "ui/fx/FXModuleBase.h"
#include "ui/toolkit/controls/ParamSliders.h"

namespace brc
{
/**
    The slot of an insert chain: header, the effect's band (its animation and type box when it
    has them), the large "Amount" slider and the small "Drywet" field every insert effect has,
    on a two-tone background. The type box (for six of the eight types) picks the effect's type or
    mode. The swap menu offers the insert types of the slot's position.

    Message thread only.
*/
class InsertFX : public FXModuleBase
{
public:
    InsertFX (Engine& engine, EditorInterface& editor, ModuleInfo module, FX::Ptr fx, juce::String chainId,
              SwapCallback onSwap, Siblings& siblings, const juce::Colour& colour);
    ~InsertFX() override;

    void setFadedOut (bool on, bool animate) override;

    /** Shows the advanced controls over the Amount slider (from just under the header to the
        bottom) or moves them back down into the bottom row, hidden; 200 ms when animated. */
    void setExtraControlsVisible (bool show, bool animate);
    bool areExtraControlsVisible() const noexcept { return extraControlsVisible; }
    void showSwapMenu() override;
    void createControls() override;
    void resized() override;

    /** The effect's type or mode box and its help text, by effect type ("Crusher" gives "Type");
        an empty key for types without one. */
    struct TypeBoxSpec
    {
        const char* key;
        const char* helpText;
    };
    static TypeBoxSpec getTypeBoxSpec (const juce::String& type);

    std::unique_ptr<ParamSlider> amountSlider;
    std::unique_ptr<ParamNumberSlider> drywetSlider;
    std::unique_ptr<FXComboBox> typeBox;
    RoundedButton extraControlsButton;

    /** The panel-coloured ground behind the advanced controls. */
    struct ExtraControlsPanelBackground : juce::Component
    {
        ExtraControlsPanelBackground() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
    };
    ExtraControlsPanelBackground extraControlsBackground;
    juce::Rectangle<float> extraPanelArea;
    bool extraControlsVisible = false;
    bool amountEnabled = true;
    bool amountFollowsMode = false;
    BRCPopupLNF popupLookAndFeel;
};
} // namespace brc
