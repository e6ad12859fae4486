#pragma once

#include "ui/lab/transformers/MidiTransformerSettings.h"

namespace brc
{
/** The key ramp's page: the modulation source of the ramp time. Message thread only. */
class ModRampTransformerSettings : public MidiTransformerSettings
{
public:
    ModRampTransformerSettings (Engine& engine, juce::ReferenceCountedObjectPtr<TransformerConfig> config);
    ~ModRampTransformerSettings() override;

    juce::Rectangle<int> getPreferredBounds() const override { return { 0, 0, 300, 86 }; }
    void resized() override;

    juce::Label caption;
    juce::ComboBox rampTimeModBox;
};
} // namespace brc
