#pragma once

#include "core/Message.h"
#include "library/Sample.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    A sampler's sample drawn with an audio thumbnail: the part between the sample's start and
    end markers in the view colour, the rest grey. Dragging sideways zooms around the pointer
    (right zooms in, left out), dragging up and down scrolls, the horizontal wheel scrolls with
    momentum; a visible range of 1 % of the length or less is refused, every range is held to
    0..length. Each change of the visible range is sent as "ZoomLevelUpdated" (synchronously,
    to this view's listeners) and stored on the sample so the zoom is remembered.

    While interactionLocked is set, presses and drags do nothing; the wheel still scrolls and
    the pointer is still tracked.

    Message thread only.
*/
class WaveformView : public juce::Component,
                     public juce::ChangeListener,
                     private juce::ValueTree::Listener,
                     public MessageBroadcaster,
                     public FadingComp
{
public:
    WaveformView (Engine& engine, const juce::String& viewId, juce::Colour colour);
    ~WaveformView() override;

    /** Shows the sample (null clears): its length, its thumbnail, and the range stored on it
        when there is one, else the whole sample; then sends "ZoomLevelUpdated". */
    void setSample (Sample::Ptr sample);
    Sample::Ptr getSample() const { return sample; }

    /** Tells the listeners the visible range and stores it on the sample. */
    void sendZoomLevelUpdated();

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float) override
    {
        if (! interactionLocked)
            repaint();
    }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void onAlphaChanged() override { repaint(); }

    const juce::String viewId;
    juce::String rememberedSampleId;
    bool interactionLocked = false;
    bool showCursorLine = false;
    int pointerX = 0;
    float sampleLength = 1.0f, visibleLength = 0.0f;
    float startDrawPos = 0.0f, endDrawPos = 0.0f;
    float startTime = 0.0f, endTime = 0.0f;
    float zoomCoeff = 1.0f;
    float lastDragX = 0.0f, lastDragY = 0.0f;
    float wheelMomentum = 1.0f;

    juce::AudioThumbnail& getThumbnail() noexcept { return thumbnail; }

private:
    void drawChannelRegions (juce::Graphics&, int channel, juce::Rectangle<int> area, float channelAlpha);
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { repaint(); }

    Engine& engine;
    Sample::Ptr sample;
    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache thumbnailCache { 20 };
    juce::AudioThumbnail thumbnail;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformView)
};
} // namespace brc
