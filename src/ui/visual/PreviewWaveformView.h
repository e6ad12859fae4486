#pragma once

#include "library/previews/AudioPreview.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    A browser preview's sound drawn with an audio thumbnail filled from the preview's buffer:
    its first 20 seconds, so a longer preview fills only 20 / length of the width. Two channels
    show the second one small above the first, unless firstChannelOnly is set. No interaction:
    presses only repaint.

    Message thread only.
*/
class PreviewWaveformView : public juce::Component,
                            public juce::ChangeListener,
                            public FadingComp
{
public:
    static constexpr float maxSeconds = 20.0f;

    PreviewWaveformView (Engine& engine, juce::Colour colour);
    ~PreviewWaveformView() override;

    /** Shows the preview (null clears) and repaints. */
    void setPreview (AudioPreview::Ptr preview);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override { repaint(); }
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void onAlphaChanged() override { repaint(); }

    bool interactionLocked = false;
    bool firstChannelOnly = false;
    float length = 0, startTime = 0, endTime = 0, visibleLength = 0;

private:
    void drawPreviewChannel (juce::Graphics&, int channel, juce::Rectangle<int> area, float channelAlpha);

    Engine& engine;
    AudioPreview::Ptr preview;
    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache thumbnailCache { 20 };
    juce::AudioThumbnail thumbnail;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewWaveformView)
};
} // namespace brc
