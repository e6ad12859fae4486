/*
 * Sets out three panels side by side and takes ownership of the two outer ones, either of which
 * may be null. The middle chain panel keeps its place and width even when a neighbour is absent.
 */
#include "ui/fx/MasterFXsTab.h"

#include "core/Colours.h"

namespace brc
{
MasterFXsTab::MasterFXsTab (Engine& engine, EditorInterface& editor, std::unique_ptr<juce::Component> crossfader,
                            std::unique_ptr<juce::Component> volume) :
    crossfaderPanel (std::move (crossfader)),
    masterChainPanel (engine, editor, "MasterFx-MasterFx0", Palette::tan),
    volumePanel (std::move (volume))
{
    if (crossfaderPanel != nullptr)
        addAndMakeVisible (*crossfaderPanel);
    addAndMakeVisible (masterChainPanel);
    if (volumePanel != nullptr)
        addAndMakeVisible (*volumePanel);
}

MasterFXsTab::~MasterFXsTab()
{
    volumePanel = nullptr; // reverse order of construction
}

void MasterFXsTab::resized()
{
    const auto b = getLocalBounds();
    const juce::Rectangle<int> crossfader (b.getX(), b.getY(), 112, b.getHeight());
    // At a width of 1000 the volume starts at 880 and is 120 wide, so the chain gets 120 to 872.
    const int volumeLeft = b.getX() + (b.getWidth() - 8 - 112);
    const juce::Rectangle<int> volume (volumeLeft, b.getY(), juce::jmax (0, b.getRight() - volumeLeft), b.getHeight());
    const int left = crossfader.getRight() + 8;
    const int rightLimit = volume.getX() - 8;

    if (crossfaderPanel != nullptr)
        crossfaderPanel->setBounds (crossfader);
    if (volumePanel != nullptr)
        volumePanel->setBounds (volume);
    // Under 248 px rightLimit falls below left; the chain then starts at rightLimit with zero
    // width.
    masterChainPanel.setBounds (juce::jmin (left, rightLimit), b.getY(), juce::jmax (0, rightLimit - left), b.getHeight());
}
} // namespace brc
