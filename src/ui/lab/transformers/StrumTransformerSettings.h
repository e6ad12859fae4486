#pragma once

#include "ui/lab/transformers/MidiTransformerSettings.h"

namespace brc
{
/**
    The strum's page: time, voicing and tilt with their modulation sources, and humanize.
    Message thread only.
*/
class StrumTransformerSettings : public MidiTransformerSettings,
                                 private juce::Slider::Listener
{
public:
    StrumTransformerSettings (Engine& engine, juce::ReferenceCountedObjectPtr<TransformerConfig> config);
    ~StrumTransformerSettings() override;

    juce::Rectangle<int> getPreferredBounds() const override { return { 0, 0, 280, 292 }; }
    void resized() override;

    SettingsNumberSlider timeSlider;
    juce::ComboBox timeModBox;
    SettingsNumberSlider voicingSlider;
    juce::ComboBox voicingModBox;
    SettingsNumberSlider tiltSlider;
    juce::ComboBox tiltModBox;
    SettingsNumberSlider humanizeSlider;
    juce::Label timeModCaption, voicingModCaption, tiltModCaption;

private:
    void sliderValueChanged (juce::Slider*) override;
};
} // namespace brc
