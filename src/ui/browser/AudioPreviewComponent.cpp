/*
 * Draws a preset preview's loudness values as a row of bars and follows its playback. Setting a
 * preview copies its averages into a full list and a possibly shortened list for drawing. Starting
 * runs a timer whose ticks read the manager's current preview, update the progress and repaint,
 * until the end is reached or another preset's preview takes over.
 */
#include "ui/browser/AudioPreviewComponent.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/previews/AudioPreviewManager.h"

namespace brc
{
AudioPreviewComponent::AudioPreviewComponent (Engine& e) : engine (e) {}

AudioPreviewComponent::~AudioPreviewComponent()
{
    stopTimer();
}

void AudioPreviewComponent::setPreview (PresetPreview::Ptr newPreview, bool trimTrailing)
{
    if (newPreview == nullptr)
        return;

    preview = newPreview;
    values.clearQuick();

    for (auto v : preview->averageValues)
        values.add ((float) v);

    displayValues.clearQuick();
    int last = values.size() - 1;

    if (trimTrailing)
    {
        int lastLoud = -1;

        for (int i = values.size(); --i >= 0;)
            if (values[i] >= 0.001f)
            {
                lastLoud = i;
                break;
            }

        // If no value is loud enough, the full list stays, so a quiet preview is still drawn.
        if (lastLoud >= 0)
            last = lastLoud;
    }

    for (int i = 0; i <= last; ++i)
        displayValues.add (values[i]);

    repaint();
}

void AudioPreviewComponent::start()
{
    progress = 0.0f;
    playing = true;
    startTimer (30);
    repaint();
}

void AudioPreviewComponent::reset()
{
    playing = false;
    progress = 0.0f;
    stopTimer();
    repaint();
}

// While the manager has no current preview, progress and timer stay as they are and polling goes
// on.
void AudioPreviewComponent::poll()
{
    auto current = engine.getAudioPreviewManager().getCurrentPreview();

    if (current == nullptr)
        return;

    if (preview != nullptr && preview->presetId == current->id)
    {
        // Lengths of 0 and 1 both become 1, which keeps the division below defined.
        const int length = current->length < 2 ? 1 : current->length;
        progress = juce::jlimit (0.0f, 1.0f, (float) current->position.load() / (float) length);

        if (progress >= 1.0f)
            reset();
        else
            repaint();
    }
    else
    {
        reset();
    }
}

void AudioPreviewComponent::paint (juce::Graphics& g)
{
    const int n = displayValues.size();

    if (n == 0)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    const float step = (w - 2.0f) / (float) numBars;
    int playedIndex = -1;
    bool finished = false;

    if (playing)
    {
        // Progress covers the full list, not the shortened one. With 100 values of which 80 are
        // drawn, progress 0.5 gives index 50, and from index 79 on the bars count as finished and
        // turn dim.
        playedIndex = (int) ((float) values.size() * juce::jlimit (0.0f, 1.0f, progress));
        finished = playedIndex >= n - 1;
    }

    for (int i = 0; i < numBars; ++i)
    {
        // Spreads n values over the 60 bars: with 120 values bar 30 shows value 60, and with fewer
        // than 60 neighbouring bars share a value.
        const int index = juce::jlimit (0, n - 1, (int) ((float) i / (float) numBars * (float) n));
        const float length = juce::jlimit (0.0f, 1.0f, displayValues[index] * 3.0f) * h;
        g.setColour (playing && ! finished && index <= playedIndex ? Palette::text : Palette::textDim);
        const float x = (float) i * step + 1.0f;
        g.drawLine (x, h / 2.0f - length / 2.0f, x, h / 2.0f + length / 2.0f, 2.0f);
    }
}
} // namespace brc
