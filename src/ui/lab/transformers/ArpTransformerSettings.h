#pragma once

#include "ui/lab/transformers/MidiTransformerSettings.h"

namespace brc
{
/** One note rate of the arpeggiator: its text and its length in whole notes. */
struct ArpRateChoice
{
    const char* text;
    float value;
};

/** The ten rates of the rate box; the item id is the index plus one. */
extern const std::array<ArpRateChoice, 10> arpRateChoices;

/** The rate item (1..10) nearest to a stored note length; a tie keeps the longer note. */
int nearestArpRateItem (float noteDuration) noexcept;

/**
    The arpeggiator's page: rate and its modulation source, gate and its source, direction and
    octave span. What is set here holds for every arpeggiator of the palette (applyChanges
    copies it). Message thread only.
*/
class ArpTransformerSettings : public MidiTransformerSettings,
                               private juce::Slider::Listener
{
public:
    ArpTransformerSettings (Engine& engine, juce::ReferenceCountedObjectPtr<TransformerConfig> config);
    ~ArpTransformerSettings() override;

    juce::Rectangle<int> getPreferredBounds() const override { return { 0, 0, 280, 292 }; }
    void resized() override;

    juce::Label rateCaption;
    juce::Label rateModCaption, gateModCaption;
    juce::ComboBox rateBox;
    juce::ComboBox rateModBox;
    SettingsNumberSlider directionSlider;
    SettingsNumberSlider gateSlider;
    juce::ComboBox gateModBox;
    SettingsNumberSlider octaveSpanSlider;

private:
    void sliderValueChanged (juce::Slider*) override;
};
} // namespace brc
