/*
 * Shows a sample's waveform with its start and end marked by colour, and lets the mouse zoom and
 * scroll the visible part. Positions are in seconds from the sample's beginning, and zoomCoeff is
 * the visible fraction of its length. setSample fills the thumbnail and picks the visible range;
 * the mouse handlers then change that range. Each change goes out through sendZoomLevelUpdated,
 * which also stores it with the sample, and is followed by a repaint.
 */
#include "ui/visual/WaveformView.h"

#include "core/Colours.h"
#include "core/Identifiers.h"

#include <cmath>

namespace brc
{
WaveformView::WaveformView (Engine& e, const juce::String& id, juce::Colour c)
    : viewId (id),
      engine (e),
      thumbnail (1, formats, thumbnailCache),
      colour (c)
{
    juce::ignoreUnused (engine);
    thumbnail.addChangeListener (this);
    // Painting goes through a cached image, so a change of the sample, range or cursor line shows
    // only after repaint().
    setBufferedToImage (true);
}

WaveformView::~WaveformView()
{
    // The sample is shared and may outlive this view, so the view must not stay registered as its
    // listener.
    if (sample != nullptr)
        sample->state.removeListener (this);
    thumbnail.removeChangeListener (this);
    thumbnail.clear();
}

void WaveformView::setSample (Sample::Ptr newSample)
{
    // Done before the pointer is replaced, while the old sample can still be reached.
    if (sample != nullptr)
        sample->state.removeListener (this);

    sample = newSample;
    thumbnail.clear();

    if (sample != nullptr)
    {
        sample->state.addListener (this);
        const int n = sample->getNumSamples();
        const double rate = sample->getSampleRate() > 0.0 ? sample->getSampleRate() : 44100.0;
        const auto& audio = sample->getAudio();
        // In seconds: 88200 samples at 44100 Hz give 2. An empty sample counts as 1 second, so
        // later divisions by the length do not meet a zero.
        sampleLength = n > 0 ? (float) ((double) n / rate) : 1.0f;

        thumbnail.reset (audio.getNumChannels(), rate, n);
        if (n > 0 && audio.getNumChannels() > 0)
            thumbnail.addBlock (0, audio, 0, juce::jmin (n, audio.getNumSamples()));

        const auto& stored = sample->waveformView;
        // A stored view is taken up only if it is not empty and ends within this sample; otherwise
        // the whole sample is shown.
        if (stored.valid && stored.endDrawPos > stored.startDrawPos && stored.endDrawPos <= sampleLength)
        {
            zoomCoeff = stored.zoomCoeff;
            startDrawPos = stored.startDrawPos;
            endDrawPos = stored.endDrawPos;
        }
        else
        {
            zoomCoeff = 1.0f;
            startDrawPos = 0.0f;
            endDrawPos = sampleLength;
        }
        visibleLength = endDrawPos - startDrawPos;
        sendZoomLevelUpdated();
    }

    repaint();
}

void WaveformView::sendZoomLevelUpdated()
{
    juce::ValueTree tree ("MESSAGE");
    tree.setProperty (ids::messageID, "ZoomLevelUpdated", nullptr);
    tree.setProperty ("startDrawPos", startDrawPos, nullptr);
    tree.setProperty ("endDrawPos", endDrawPos, nullptr);
    tree.setProperty ("zoomCoeff", zoomCoeff, nullptr);
    tree.setProperty ("sampleLength", sampleLength, nullptr);
    sendMessage (new Message (tree), sendNow);

    // This is the record that setSample reads when the sample is shown again.
    if (sample != nullptr)
    {
        sample->waveformView.zoomCoeff = zoomCoeff;
        sample->waveformView.startDrawPos = startDrawPos;
        sample->waveformView.endDrawPos = endDrawPos;
        sample->waveformView.valid = true;
    }
}

void WaveformView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &thumbnail)
        repaint();
}

void WaveformView::paint (juce::Graphics& g)
{
    if (sample == nullptr)
        return;

    // The sample's start and end are fractions of its length: 0.25 of 4 seconds is 1 second. They
    // are read anew in each paint.
    startTime = juce::jlimit (0.0f, sampleLength, sampleLength * sample->getStart());
    endTime = juce::jlimit (0.0f, sampleLength, sampleLength * sample->getEnd());

    g.setColour (Palette::control);
    const auto bounds = getLocalBounds();
    const auto channels = thumbnail.getNumChannels();

    if (channels == 1)
    {
        g.fillRect (0, getHeight() / 2, getWidth(), 1);
        drawChannelRegions (g, 0, bounds, 1.0f);
    }
    else if (channels == 2)
    {
        // With two channels, channel 1 takes the top quarter at half opacity and channel 0 the
        // rest. Other counts, including the zero of a cleared thumbnail, draw no waveform.
        g.fillRect (0, (int) (0.65f * (float) getHeight()), getWidth(), 1);
        auto rest = bounds;
        drawChannelRegions (g, 1, rest.removeFromTop ((int) (0.25f * (float) getHeight())), 0.5f);
        drawChannelRegions (g, 0, rest.removeFromTop (juce::jmin (rest.getHeight(), (int) (0.75f * (float) getHeight()))), 1.0f);
    }

    if (showCursorLine)
    {
        const float dashes[] { 2.0f, 2.0f };
        g.setColour (juce::Colours::white);
        g.drawDashedLine ({ (float) pointerX, 0.0f, (float) pointerX, (float) getHeight() }, dashes, 2, 1.0f);
    }
}

// Draws up to three parts from left to right: before the start, the played range, and after the
// end. Each part cuts its width off the left of the area. With 0 to 4 seconds visible over 400
// pixels, a start of 1 and an end of 3, they take 100 and 200 pixels, and the last gets the
// remaining 100, rounding included.
void WaveformView::drawChannelRegions (juce::Graphics& g, int channel, juce::Rectangle<int> area, float channelAlpha)
{
    if (visibleLength <= 0.0f)
        return;

    const auto W = (float) area.getWidth();
    const auto widthOf = [&] (float from, float to) { return juce::roundToInt ((to - from) / visibleLength * W); };

    if (startTime > startDrawPos)
    {
        const auto from = startDrawPos, to = juce::jmin (startTime, endDrawPos);
        g.setColour (Palette::control.interpolatedWith (Palette::panel, alpha).withAlpha (channelAlpha));
        thumbnail.drawChannel (g, area.removeFromLeft (widthOf (from, to)), from, to, channel, 1.0f);
    }

    if (startTime < endDrawPos)
    {
        const auto from = juce::jmax (startTime, startDrawPos), to = juce::jmin (endDrawPos, endTime);
        g.setColour (colour.interpolatedWith (Palette::control, alpha).withAlpha (channelAlpha));
        if (to > from)
            thumbnail.drawChannel (g, area.removeFromLeft (widthOf (from, to)), from, to, channel, 1.0f);
    }

    if (endDrawPos > endTime)
    {
        g.setColour (Palette::control.withAlpha (channelAlpha));
        thumbnail.drawChannel (g, area, endTime, endDrawPos, channel, 1.0f);
    }
}

void WaveformView::mouseMove (const juce::MouseEvent& e)
{
    pointerX = e.x;
}

void WaveformView::mouseDown (const juce::MouseEvent&)
{
    if (interactionLocked)
        return;
    showCursorLine = true;
    repaint();
}

void WaveformView::mouseUp (const juce::MouseEvent&)
{
    if (interactionLocked)
        return;
    showCursorLine = false;
    // Drag distances count from the press, so the next drag has to begin from zero again.
    lastDragX = lastDragY = 0.0f;
    repaint();
}

void WaveformView::mouseDrag (const juce::MouseEvent& e)
{
    if (interactionLocked)
        return;

    if (e.mouseWasDraggedSinceMouseDown() && getWidth() > 0)
    {
        const auto distanceX = (float) e.getDistanceFromDragStartX(), distanceY = (float) e.getDistanceFromDragStartY();
        // The event gives the distance from the press; the steps need only the movement since the
        // previous event.
        const auto dx = distanceX - lastDragX, dy = distanceY - lastDragY;
        // The root slows the steps down as the view narrows: with a quarter of the sample visible
        // they are half as large.
        const auto root = std::sqrt (zoomCoeff);
        const auto sign = [] (float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
        const auto zoomStep = root * sign (dx) * 0.005f * std::abs (dx) * sampleLength;
        const auto scrollStep = root * sign (dy) * 0.001f * std::abs (dy) * sampleLength;
        // JUCE sends no mouseMove during a drag, so pointerX stays where the button went down and
        // the sound at that point keeps its place. With 0 to 4 seconds visible, the pointer at a
        // quarter and dx = 10, zoomStep is 0.2 and the range becomes 0.05 to 3.85, with second 1
        // still at a quarter.
        const auto anchor = (float) pointerX / (float) getWidth();

        auto start = juce::jlimit (0.0f, sampleLength, startDrawPos + anchor * zoomStep);
        auto end = juce::jlimit (0.0f, sampleLength, endDrawPos - (1.0f - anchor) * zoomStep);

        // Scrolling needs a mostly vertical movement and hidden sound on both sides.
        if (start > 0.0f && end < sampleLength && std::abs (dx) < std::abs (dy))
        {
            start = juce::jlimit (0.0f, sampleLength, start + scrollStep);
            end = juce::jlimit (0.0f, sampleLength, end + scrollStep);
        }

        // Ranges of 1% of the sample or less are refused and the previous one stays; this also
        // rejects a start that has passed the end.
        if ((end - start) / sampleLength > 0.01f)
        {
            visibleLength = end - start;
            startDrawPos = start;
            endDrawPos = end;
            zoomCoeff = (end - start) / sampleLength;
        }

        lastDragX = distanceX;
        lastDragY = distanceY;
        sendZoomLevelUpdated();
    }

    repaint();
}

void WaveformView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaX != 0.0f)
    {
        float momentum = 1.0f;
        if (wheel.isInertial)
            momentum = wheelMomentum;
        else
            wheelMomentum = 1.0f;

        // A positive deltaX moves towards the beginning. With deltaX = 0.1, a zoomCoeff of 0.25
        // and 4 seconds of sound, the shift is -0.1 seconds.
        const auto shift = std::sqrt (zoomCoeff) * (-wheel.deltaX * 0.5f) * sampleLength * momentum;
        if (startDrawPos + shift >= 0.0f && endDrawPos + shift <= sampleLength)
        {
            startDrawPos += shift;
            endDrawPos += shift;
        }
        else
        {
            // A shift that would overrun an edge stops exactly at it. The span is kept in every
            // branch, so visibleLength and zoomCoeff stay valid.
            const auto span = endDrawPos - startDrawPos;
            if (startDrawPos + shift < 0.0f && startDrawPos > 0.0f)
            {
                startDrawPos = 0.0f;
                endDrawPos = span;
            }
            else if (endDrawPos + shift > sampleLength && endDrawPos < sampleLength)
            {
                startDrawPos = sampleLength - span;
                endDrawPos = sampleLength;
            }
        }
        // Each following inertial event moves 2% less than its delta asks for, cumulatively: 0.98,
        // then 0.9604. An event that is not inertial starts again at 1.
        wheelMomentum = momentum * 0.98f;
        sendZoomLevelUpdated();
        repaint();
    }
    else if (wheel.deltaY != 0.0f)
    {
        sendZoomLevelUpdated();
        repaint();
    }
}
} // namespace brc
