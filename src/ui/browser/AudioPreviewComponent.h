#pragma once

#include "library/previews/PresetPreview.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    The waveform summary of a preset's audio preview as 60 bars; while that preview plays, the
    bars already played are drawn bright. It plays nothing itself: it polls the audio-preview
    manager's current preview every 30 ms between start and reset.

    Message thread only.
*/
class AudioPreviewComponent : public juce::Component,
                              private juce::Timer
{
public:
    explicit AudioPreviewComponent (Engine& engine);
    ~AudioPreviewComponent() override;

    /** Takes the preview's summary (a null preview changes nothing). With trimTrailing the values
        after the last one of at least 0.001 are not drawn (unless none reaches it). */
    void setPreview (PresetPreview::Ptr preview, bool trimTrailing);

    /** Progress 0, playing, polling every 30 ms. */
    void start();

    /** Not playing, progress 0, polling stopped. */
    void reset();

    void paint (juce::Graphics&) override;

    bool isPlaying() const noexcept { return playing; }
    float getProgress() const noexcept { return progress; }
    const juce::Array<float>& getDisplayValues() const noexcept { return displayValues; }
    PresetPreview::Ptr getPreview() const { return preview; }

    /** One poll of the playing preview (the timer's tick; tests call it). */
    void poll();

    static constexpr int numBars = 60;

private:
    void timerCallback() override { poll(); }

    Engine& engine;
    PresetPreview::Ptr preview;
    juce::Array<float> values, displayValues;
    float progress = 0.0f;
    bool playing = false;
};
} // namespace brc
