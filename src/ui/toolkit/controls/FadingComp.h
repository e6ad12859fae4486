#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace brc
{
/**
    The fade mixin: an amount between 0 (the normal look) and 1 (the inactive look) and a hook
    that runs when the amount changes. What the amount means is the component's own business;
    the toolkit's looks blend their colours towards Palette::control by it (see fade()).

    Message thread only.
*/
class FadingComp
{
public:
    FadingComp() = default;
    virtual ~FadingComp() = default;

    /** Called after alpha changed; usually a repaint. */
    virtual void onAlphaChanged() {}

    /** The colour blended towards Palette::control by the fade amount. */
    juce::Colour fade (juce::Colour colour) const;

    float alpha = 0.0f;
    int flag = 1;
};

/**
    A fade mixin that drives its own amount and that of every registered child together:
    fadeIn moves towards the inactive look (1), fadeOut towards the normal look (0), 0.15 per
    tick of a 60 Hz timer (7 ticks for a full fade), or at once without animation. Children are
    not owned and must outlive the container.

    Message thread only.
*/
class FadingCompContainer : public FadingComp,
                            public juce::Timer
{
public:
    enum State
    {
        fadingIn = 0,
        fadingOut = 1,
        idle = 2
    };

    FadingCompContainer() = default;
    ~FadingCompContainer() override;

    /** Registers a child; a nested container also brings the children it has now. */
    void addFadingComp (FadingComp* child);

    void fadeIn (bool animate);
    void fadeOut (bool animate);

    virtual std::vector<FadingComp*> getFadingChildren() const { return children; }

    int getState() const noexcept { return state; }

    /** One step of the fade (the timer's tick). */
    void timerCallback() override;

private:
    void fadeTo (float target, int newState, bool animate);
    void setAmountEverywhere (float amount);

    std::vector<FadingComp*> children;
    int state = idle;
};

/**
    A 0..1 animation value: advancing by t seconds moves it by t / duration in its direction;
    mode 0 clamps at the ends, 1 wraps, 2 bounces and flips the direction.

    Named keyframe tables turn the position into values (getValue): each table maps positions
    to values, read linearly or smoothly (curve) between its points, with (0, 0) before the
    first point and (1, 1) after the last.
*/
struct AnimatedValue
{
    enum Curve
    {
        linear = 0,
        smooth = 1
    };

    AnimatedValue() = default;
    AnimatedValue (float startPosition, bool startRising, int endMode, float seconds) noexcept :
        position (startPosition), rising (startRising), mode (endMode), duration (seconds) {}

    float position = 0.0f;
    bool rising = true;
    int mode = 0;
    float duration = 0.1f;
    int curve = linear;
    std::unordered_map<std::string, std::map<float, float>> keyframes;

    /** The named table at the current position; 0 for a name without a table (or an empty one). */
    float getValue (const std::string& name) const;

    void advance (double seconds) noexcept;

    /** True when a clamped value rests at the end it is heading for. */
    bool isResting() const noexcept { return mode == 0 && position == (rising ? 1.0f : 0.0f); }

    /** Starts again from 0 heading up, or from 1 heading down. */
    void restart (bool up) noexcept
    {
        rising = up;
        position = up ? 0.0f : 1.0f;
    }

    /** Jumps to the end of that direction. */
    void snap (bool up) noexcept
    {
        rising = up;
        position = up ? 1.0f : 0.0f;
    }

    /** The smoothstep of the position, (3 - 2t) t^2. */
    float eased() const noexcept { return (3.0f - 2.0f * position) * position * position; }
};

/**
    The timer mixin behind hover and pulse animations: it measures the real time between ticks
    (deltaSeconds) and calls advanceAnimation, which the user implements and in which it stops
    the timer once its values rest.

    Message thread only.
*/
class AnimationTimer : public juce::Timer
{
public:
    ~AnimationTimer() override = default;

    /** Resets the clock and starts the timer at hz (0 or less stops it). */
    void startAnimationTimer (int hz);

    void timerCallback() override;

    /** Advances the user's animated values by deltaSeconds. */
    virtual void advanceAnimation() = 0;

    /** The clock, in milliseconds; tests replace it to tick deterministically. */
    static juce::int64 nowMilliseconds();
    static void setClockForTesting (std::function<juce::int64()> clock);

    juce::int64 startTime = 0;
    juce::int64 lastTickTime = 0;
    double deltaSeconds = 0.0;
};

/**
    The translucent rounded background of the record button: its colour at alpha 0.2, a little
    narrower than the component (insetMode 0: 20 pixels, 1: 10 pixels, other: none). The owner
    drives the component's own alpha.
*/
class FadingBGComponent : public juce::Component
{
public:
    FadingBGComponent();

    void paint (juce::Graphics&) override;

    juce::Colour colour { 0xffe63226 };
    int insetMode = 0;
};
} // namespace brc
