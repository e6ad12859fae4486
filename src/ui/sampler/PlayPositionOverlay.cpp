/*
 * Polls the sampler's play position on a timer and moves a one-pixel child component to match.
 * setSample stores the sample and starts the timer; each tick records the position, even without a
 * sample, and cursorX converts it to pixels using the sample's stored view.
 */
#include "ui/sampler/PlayPositionOverlay.h"

#include "core/Colours.h"
#include "library/SamplerInterface.h"

namespace brc
{
PlayPositionOverlay::PlayPositionOverlay (Engine& engineToUse, SamplerInterface& samplerToUse)
    : engine (engineToUse), sampler (samplerToUse)
{
    juce::ignoreUnused (engine);
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (cursor);
}

PlayPositionOverlay::~PlayPositionOverlay()
{
    stopTimer();
}

void PlayPositionOverlay::setSample (Sample::Ptr newSample)
{
    sample = newSample;
    start();
}

void PlayPositionOverlay::start()
{
    if (! isTimerRunning())
        startTimerHz (40);
}

void PlayPositionOverlay::resized()
{
    cursor.setBounds (0, 0, 1, getHeight());
}

void PlayPositionOverlay::Cursor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::textDim);
}

int PlayPositionOverlay::cursorX (float position, float width, const Sample& s) noexcept
{
    const float zoom = s.waveformView.zoomCoeff;
    const double rate = s.getSampleRate();
    const float lengthSeconds = rate > 0.0 ? (float) (s.getNumSamples() / rate) : 0.0f;

    // Written as negated comparisons so that NaN is caught along with zero and negative values.
    if (! (zoom > 0.0f) || ! (lengthSeconds > 0.0f) || ! (width > 0.0f))
        return 0;

    const float pixelsPerUnit = width / zoom;
    // With width 200, zoom 0.5 and a view starting 1 s into a 4 s sample, one unit is 400 px and
    // the offset 100 px, so position 0.5 lands at x = 100.
    return (int) (pixelsPerUnit * position - (float) (int) (s.waveformView.startDrawPos / lengthSeconds * pixelsPerUnit));
}

void PlayPositionOverlay::timerCallback()
{
    playPosition = sampler.getPlayPosition();

    if (sample == nullptr)
        return;

    cursor.setTopLeftPosition (cursorX (playPosition, (float) getWidth(), *sample), 0);
    repaint();
}
} // namespace brc
