#pragma once

#include "ui/fx/FXModuleBase.h"
#include "ui/toolkit/controls/ParamSliders.h"

namespace brc
{
/**
    The slot of an insert chain: header, the effect's band (its animation and type box when it
    has them), the large "Amount" slider and the small "Drywet" field every insert effect has,
    on a two-tone background. The swap menu offers the insert types of the slot's position.

    Message thread only.
*/
class InsertFX : public FXModuleBase
{
public:
    InsertFX (Engine& engine, EditorInterface& editor, ModuleInfo module, FX::Ptr fx, juce::String chainId,
              SwapCallback onSwap, Siblings& siblings, const juce::Colour& colour);
    ~InsertFX() override;

    void setFadedOut (bool on, bool animate) override;
    void showSwapMenu() override;
    void createControls() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<ParamSlider> amountSlider;
    std::unique_ptr<ParamNumberSlider> drywetSlider;
};
} // namespace brc
