#pragma once

#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class Engine;

/**
    The first-run hint over the macro page: a hand travels twice along a diagonal path through
    the centre (350 pixels a second), a vignette around a clear circle of 312 pixels and the
    words "DRAG ME" fade in over the first 15 % and out over the last 15 %, then the whole
    fades at 3 per second and the overlay paints nothing again. It never takes the mouse.
    startAnimation plays it only while "firstStart" is set, the overlay is showing and it has
    not played yet; the ticks begin 200 ms later. Message thread only.
*/
class DragHintOverlay : public juce::Component,
                        private AnimationTimer
{
public:
    explicit DragHintOverlay (Engine& engine);
    ~DragHintOverlay() override;

    void startAnimation();

    /** Recomputes the path and leg durations from the bounds. */
    void updatePath();

    /** One tick of that many seconds. */
    void advance (float seconds);

    /** The envelope of the vignette, hand and text (0..1, times the overall opacity). */
    float getStrength() const;

    /** Where the hand is at the current time. */
    juce::Point<float> getHandPosition() const;

    bool isFinished() const noexcept { return finished; }
    bool isRunning() const { return isTimerRunning(); }
    float getElapsed() const noexcept { return elapsed; }
    float getTotalDuration() const noexcept { return totalDuration; }
    float getOpacity() const noexcept { return opacity; }

    void paint (juce::Graphics&) override;
    void resized() override { updatePath(); }

    static constexpr float speed = 350.0f;
    static constexpr float reach = 124.8f;

private:
    void advanceAnimation() override;

    Engine& engine;
    std::unique_ptr<juce::Drawable> handIcon;
    float elapsed = 0.0f, opacity = 1.0f;
    bool finished = false;
    float segment1 = 0.0f, segment2 = 0.0f, segment3 = 0.0f, loopDuration = 0.0f, totalDuration = 0.0f;
    juce::Point<float> centre, topRight, bottomLeft;
};
} // namespace brc
