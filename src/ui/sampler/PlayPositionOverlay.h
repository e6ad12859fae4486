#pragma once

#include "library/Sample.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class SamplerInterface;

/**
    The play cursor over a sample's waveform: a 1-px line at the sampler's play position,
    moved 40 times a second under the zoom the waveform view stored on the sample. Draws
    nothing itself; a zero zoom, length or width leaves the cursor at the left edge.

    Message thread only.
*/
class PlayPositionOverlay : public juce::Component,
                            public juce::Timer,
                            public FadingComp
{
public:
    PlayPositionOverlay (Engine& engine, SamplerInterface& sampler);
    ~PlayPositionOverlay() override;

    void setSample (Sample::Ptr sample);

    /** Starts the 40 Hz timer when it is not running. */
    void start();

    void resized() override;
    void timerCallback() override;
    void onAlphaChanged() override { repaint(); }

    /** The cursor's x (pixels) for a normalised play position under the sample's zoom. */
    static int cursorX (float playPosition, float width, const Sample& sample) noexcept;

    juce::Component& getCursor() noexcept { return cursor; }
    float playPosition = 0.0f;

private:
    class Cursor : public juce::Component
    {
    public:
        Cursor() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
    };

    Engine& engine;
    SamplerInterface& sampler;
    Sample::Ptr sample;
    Cursor cursor;
};
} // namespace brc
