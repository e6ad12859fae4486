/*
 * Turns a preview's samples into a waveform: setPreview fills the thumbnail from the buffer and
 * works out the times in seconds, and paint draws from those alone. A visibleLength of 0 means
 * there is nothing to draw, which is how a preview without audio or sample rate ends up blank. The
 * component is cached as an image, so a changed setting shows only after a repaint.
 */
#include "ui/visual/PreviewWaveformView.h"

#include "core/Colours.h"

namespace brc
{
PreviewWaveformView::PreviewWaveformView (Engine& e, juce::Colour c)
    : engine (e),
      thumbnail (1, formats, thumbnailCache),
      colour (c)
{
    juce::ignoreUnused (engine);
    thumbnail.addChangeListener (this);
    setBufferedToImage (true);
}

PreviewWaveformView::~PreviewWaveformView()
{
    thumbnail.removeChangeListener (this);
    thumbnail.clear();
}

void PreviewWaveformView::setPreview (AudioPreview::Ptr newPreview)
{
    preview = newPreview;
    thumbnail.clear();
    length = startTime = endTime = visibleLength = 0.0f;

    if (preview != nullptr && preview->hasAudio() && preview->sampleRate > 0.0)
    {
        const auto& buffer = *preview->getBuffer();
        // The smaller count wins, so addBlock never reads past the buffer; 88200 samples at 44100
        // Hz give 2 seconds.
        const int n = juce::jmin (preview->length, buffer.getNumSamples());
        length = endTime = visibleLength = (float) ((double) n / preview->sampleRate);
        thumbnail.reset (buffer.getNumChannels(), preview->sampleRate, n);
        thumbnail.addBlock (0, buffer, 0, n);
    }

    repaint();
}

void PreviewWaveformView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &thumbnail)
        repaint();
}

void PreviewWaveformView::paint (juce::Graphics& g)
{
    if (preview == nullptr || visibleLength <= 0.0f)
        return;

    const auto channels = thumbnail.getNumChannels();
    if (channels == 1 || (channels >= 1 && firstChannelOnly))
    {
        drawPreviewChannel (g, 0, getLocalBounds(), 1.0f);
    }
    else if (channels == 2)
    {
        auto area = getLocalBounds();
        // Both shares are of the full height: 100 px gives 20 px to channel 1, then 80 px to
        // channel 0.
        drawPreviewChannel (g, 1, area.removeFromTop ((int) (0.2f * (float) getHeight())), 0.3f);
        drawPreviewChannel (g, 0, area.removeFromTop ((int) (0.8f * (float) getHeight())), 1.0f);
    }
}

void PreviewWaveformView::drawPreviewChannel (juce::Graphics& g, int channel, juce::Rectangle<int> area, float channelAlpha)
{
    const auto from = startTime;
    const auto to = juce::jmin (length, maxSeconds);
    // Divides by visibleLength, which paint has checked to be above 0. A 5 s preview gets 5 / 5 of
    // the width.
    const auto width = juce::jmin (area.getWidth(), juce::roundToInt ((to - from) / visibleLength * (float) area.getWidth()));
    g.setColour (colour.interpolatedWith (Palette::control, alpha).withMultipliedAlpha (channelAlpha));
    thumbnail.drawChannel (g, area.withWidth (width), from, to, channel, 1.0f);
}
} // namespace brc
