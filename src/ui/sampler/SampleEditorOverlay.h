#pragma once

#include "core/Message.h"
#include "library/Sample.h"
#include "ui/sampler/SamplerTimeHandle.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class WaveformView;
class SampleEditPopMenu;

/**
    The transparent layer over a sample's waveform that edits where the sample plays: four flag
    handles for start, end, loop start and loop end, the play region, the fades and the loop
    zone drawn over the wave, snapping to zero crossings (Shift drags freely), auto-scrolling a
    zoomed view while a handle is held past an edge, and the sample menu on a right click.

    Positions are fractions 0-1 of the sample ("start", "end", "loopStart", "loopEnd" of the
    sample's tree), written through the sample's undo manager so every drag is one undo step.
    start <= loopStart <= loopEnd <= end holds after every write. The pixel mapping is
    x = p * pixelsPerUnit - scrollOffset; a zero zoom, length or width maps everything to the
    wave area's left edge instead of dividing by zero.

    Message thread only.
*/
class SampleEditorOverlay : public juce::Component,
                            public MessageListener,
                            public FadingCompContainer,
                            private juce::Value::Listener
{
public:
    SampleEditorOverlay (Engine& engine, WaveformView& view, juce::Colour engineColour);
    ~SampleEditorOverlay() override;

    /** Binds the sample (null unbinds) and re-establishes the order of its points. */
    void setSample (Sample::Ptr sample);
    Sample::Ptr getSample() const { return sample; }

    // Writes of one point, keeping the others in order (see the class comment).
    void setStart (float x);
    void setEnd (float x);
    void setLoopStart (float x);
    void setLoopEnd (float x);
    void refreshAll();
    void constrainLoop();

    /** The zero crossing nearest to p (the earlier on a tie), 1 beyond the last and 0 below the
        first crossing, p clamped when there are none; the crossing's direction in `code`. */
    float snapToMarker (float p, int& code) const;

    /** 0 none, 1 start, 2 end, 3 play bar, 4 loop start, 5 loop end, 6 loop bar. */
    int findHandleAt (const juce::MouseEvent& event) const;

    void setStereo (bool shouldShow) { stereo = shouldShow; }

    /** The sentence the help bar shows while the pointer is over the overlay itself (not over a
        handle, which has its own); empty shows nothing. */
    void setHelpText (const juce::String& text) { helpText = text; }
    const juce::String& getHelpText() const noexcept { return helpText; }

    /** The thin line the pointer becomes over the wave away from the handles and bars. */
    const juce::MouseCursor& getLineCursor() const noexcept { return lineCursor; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void messageReceived (const Message& message) override;
    void onAlphaChanged() override { repaint(); }

    /** One step of the auto-scroll (the 50 ms timer's tick). */
    void autoScrollStep();

    /** The area the waveform lies in (local pixels). */
    juce::Rectangle<float> getWaveArea() const noexcept { return waveArea; }

    /** The x (local pixels) of a normalised position under the current zoom. */
    float xForPosition (float p) const noexcept { return p * pixelsPerUnit - scrollOffset; }

    /** Replaces how the right-click menu is shown (tests); default: the sample menu. */
    std::function<void (const juce::String& sampleUuid)> showMenu;

    SamplerTimeHandle startHandle, endHandle, loopStartHandle, loopEndHandle;
    bool showFadeIn = false, showFadeOut = false, showCrossfade = false;
    int dragMode = 0, hoverMode = 0;
    int loopStartCrossing = 0, loopEndCrossing = 0;
    float viewStart = 0.0f, viewEnd = 0.0f, zoom = 1.0f, viewLength = 0.0f;
    float fadeInEnd = 0.0f, fadeOutStart = 0.0f, crossfadeLength = 0.0f;
    juce::Label stereoLabel;

private:
    class ScrollTimer : public juce::Timer
    {
    public:
        explicit ScrollTimer (SampleEditorOverlay& o) : owner (o) {}
        void timerCallback() override { owner.autoScrollStep(); }

    private:
        SampleEditorOverlay& owner;
    };

    void valueChanged (juce::Value&) override;
    void updateLayout();
    void updateFades();
    void updateCrossfade();
    void write (juce::CachedValue<AtomicWrapper<float>>& target, const juce::Identifier& id, float value);
    void openMenu();

    Engine& engine;
    WaveformView* view;
    juce::Colour engineColour;
    Sample::Ptr sample;
    juce::Value values[8];
    std::unique_ptr<SampleEditPopMenu> menu;
    ScrollTimer scrollTimer { *this };

    bool snapEnabled = true;
    bool stereo = false;
    juce::String helpText;
    juce::MouseCursor lineCursor;
    std::unique_ptr<juce::Drawable> zeroCrossMatchIcon, zeroCrossMismatchIcon;
    float startAtDown = 0.0f, endAtDown = 0.0f, loopStartAtDown = 0.0f, loopEndAtDown = 0.0f;
    float dragStartX = 0.0f, lastMouseX = 0.0f;
    juce::Rectangle<float> bounds, waveArea, playBar, loopBar;
    float pixelsPerUnit = 0.0f, scrollOffset = 0.0f;
    float startX = 0.0f, endX = 0.0f, fadeInX = 0.0f, fadeOutX = 0.0f, loopStartX = 0.0f, loopEndX = 0.0f;
    float loopWidth = 0.0f, crossfadeX = 0.0f, crossfadeWidth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditorOverlay)
};
} // namespace brc
