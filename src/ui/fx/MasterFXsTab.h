#pragma once

#include "ui/fx/FXPanelInner.h"
#include "ui/fx/MasterFX.h"

#include <memory>

namespace brc
{
/**
    The "Mix" tab: the engine crossfader (112 px), the master chain, the main volume (the
    rightmost 120 px), with 8 px gaps. The crossfader and volume panels belong to the editor
    shell, which hands them over (either may be null); the tab owns them.

    Message thread only.
*/
class MasterFXsTab : public juce::Component
{
public:
    MasterFXsTab (Engine& engine, EditorInterface& editor, std::unique_ptr<juce::Component> crossfaderPanel,
                  std::unique_ptr<juce::Component> volumePanel);
    ~MasterFXsTab() override;

    void resized() override;

    juce::Component* getCrossfaderPanel() const noexcept { return crossfaderPanel.get(); }
    juce::Component* getVolumePanel() const noexcept { return volumePanel.get(); }
    FXPanelInner<MasterFX>& getMasterChainPanel() noexcept { return masterChainPanel; }

private:
    std::unique_ptr<juce::Component> crossfaderPanel;
    FXPanelInner<MasterFX> masterChainPanel;
    std::unique_ptr<juce::Component> volumePanel;
};
} // namespace brc
