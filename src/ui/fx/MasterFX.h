#pragma once

#include "ui/fx/FXModuleBase.h"
#include "ui/toolkit/controls/ParamSliders.h"

namespace brc
{
/**
    The slot of the master chain: header, the effect's band, and the master row with the two
    engine sends ("DrywetA", "DrywetB") at the left and the output gain ("OutGain") at the right,
    on a two-tone background. The swap menu offers the master types of the slot's position.

    Message thread only.
*/
class MasterFX : public FXModuleBase
{
public:
    MasterFX (Engine& engine, EditorInterface& editor, ModuleInfo module, FX::Ptr fx, juce::String chainId,
              SwapCallback swapCallback, Siblings& siblings, const juce::Colour& colour);
    ~MasterFX() override;

    void showSwapMenu() override;
    void createControls() override;
    void resized() override;

    std::unique_ptr<ParamNumberSlider> drywetASlider, drywetBSlider, outGainSlider;

    /** Where the panel-coloured part starts relative to the control panel's top (pixels). */
    float backgroundOffset = -52.0f;
};
} // namespace brc
