/*
 * Implements the fades and time-driven values behind the controls' animations. FadingCompContainer
 * steps one amount on its timer and pushes it to itself and a flat list of children, each of which
 * reacts in onAlphaChanged and may use fade for its colours. Separately, AnimationTimer measures
 * the time between ticks, which advanceAnimation can feed to AnimatedValue::advance before reading
 * the result through getValue.
 */
#include "ui/toolkit/controls/FadingComp.h"

#include "core/Colours.h"

#include <algorithm>
#include <cmath>

namespace brc
{
juce::Colour FadingComp::fade (juce::Colour colour) const
{
    return colour.interpolatedWith (Palette::control, alpha);
}

//==============================================================================
FadingCompContainer::~FadingCompContainer()
{
    stopTimer();
}

void FadingCompContainer::addFadingComp (FadingComp* child)
{
    if (child == nullptr)
        return;

    children.push_back (child);

    // Amounts are written straight into the listed children without passing through a nested
    // container, so its children must be listed here too. Those it gains later are not picked up.
    if (auto* nested = dynamic_cast<FadingCompContainer*> (child))
        for (auto* grandChild : nested->getFadingChildren())
            if (std::find (children.begin(), children.end(), grandChild) == children.end())
                children.push_back (grandChild);
}

void FadingCompContainer::fadeIn (bool animate)
{
    fadeTo (1.0f, fadingIn, animate);
}

void FadingCompContainer::fadeOut (bool animate)
{
    fadeTo (0.0f, fadingOut, animate);
}

void FadingCompContainer::fadeTo (float target, int newState, bool animate)
{
    if (animate)
    {
        // The amount itself is left alone, so a fade reversed halfway continues from where it is
        // instead of jumping.
        stopTimer();
        state = newState;
        startTimerHz (60);
        return;
    }

    // A timer still running from an animated fade ends by itself: after a jump to 1 its next tick
    // computes 1.15, stops and clamps back to 1.
    setAmountEverywhere (target);
    state = newState;
}

void FadingCompContainer::setAmountEverywhere (float amount)
{
    alpha = amount;
    onAlphaChanged();

    // Walks the live list, so an onAlphaChanged hook must not register children with this
    // container.
    for (auto* child : children)
    {
        child->alpha = amount;
        child->onAlphaChanged();
    }
}

void FadingCompContainer::timerCallback()
{
    auto x = alpha;

    if (state == fadingIn)
    {
        x += 0.15f;

        if (x >= 1.0f)
        {
            stopTimer();
            x = 1.0f;
        }
    }
    else if (state == fadingOut)
    {
        x -= 0.15f;

        if (x <= 0.0f)
        {
            stopTimer();
            x = 0.0f;
        }
    }

    setAmountEverywhere (x);
}

//==============================================================================
void AnimatedValue::advance (double seconds) noexcept
{
    // Without a duration the value jumps to its end, which also avoids dividing by zero below.
    if (duration <= 0.0f)
    {
        position = rising ? 1.0f : 0.0f;
        return;
    }

    const auto step = (float) (seconds / (double) duration);
    position += rising ? step : -step;

    switch (mode)
    {
        case 1:
            // Using floor wraps both ways: 1.2 becomes 0.2 and -0.1 becomes 0.9.
            position -= std::floor (position);
            break;
        case 2:
            // Past an end it turns: what overshot is taken back from that end (one pass at most,
            // however long the step).
            if (position > 1.0f) { position = 1.0f - std::fmod (position, 1.0f); rising = false; }
            else if (position < 0.0f) { position = std::fmod (-position, 1.0f); rising = true; }
            position = juce::jlimit (0.0f, 1.0f, position);
            break;
        default:
            position = juce::jlimit (0.0f, 1.0f, position);
            break;
    }
}

float AnimatedValue::getValue (const std::string& name) const
{
    const auto found = keyframes.find (name);
    if (found == keyframes.end() || found->second.empty())
        return 0.0f;

    const auto& table = found->second;
    // Finds the first key at or above the position. With the single point (0.5, 10), position 0.25
    // reads halfway from (0, 0) and gives 5, while 0.75 reads halfway to (1, 1) and gives 5.5.
    const auto upperIt = table.lower_bound (position);
    const auto upper = upperIt != table.end() ? std::pair<float, float> (*upperIt) : std::pair<float, float> (1.0f, 1.0f);
    if (upper.first == position)
        return upper.second;

    const auto lower = upperIt == table.begin() ? std::pair<float, float> (0.0f, 0.0f) : std::pair<float, float> (*std::prev (upperIt));
    const auto span = upper.first - lower.first;
    // The span can be zero only for a position set outside 0..1; the upper value is used then.
    auto g = span != 0.0f ? (position - lower.first) / span : 1.0f;

    if (curve == smooth)
    {
        g = juce::jlimit (0.0f, 1.0f, g);
        g = g * g * (3.0f - 2.0f * g);
    }

    return lower.second + (upper.second - lower.second) * g;
}

//==============================================================================
namespace
{
std::function<juce::int64()>& testClock()
{
    // Created on first use and shared by every AnimationTimer; while it is empty, the system clock
    // is used.
    static std::function<juce::int64()> clock;
    return clock;
}
} // namespace

juce::int64 AnimationTimer::nowMilliseconds()
{
    if (auto& clock = testClock())
        return clock();

    return juce::Time::currentTimeMillis();
}

void AnimationTimer::setClockForTesting (std::function<juce::int64()> clock)
{
    testClock() = std::move (clock);
}

void AnimationTimer::startAnimationTimer (int hz)
{
    const auto now = nowMilliseconds();
    // Both times are reset before the timer starts, so the first delta does not include the time
    // spent stopped.
    startTime = now;
    lastTickTime = now;
    startTimerHz (hz);
}

void AnimationTimer::timerCallback()
{
    const auto now = nowMilliseconds();
    deltaSeconds = (double) (now - lastTickTime) * 0.001;
    advanceAnimation();
    lastTickTime = nowMilliseconds();
}

//==============================================================================
FadingBGComponent::FadingBGComponent()
{
    setInterceptsMouseClicks (false, false);
}

void FadingBGComponent::paint (juce::Graphics& g)
{
    g.setColour (colour.withAlpha (0.2f));
    const auto r = getLocalBounds().toFloat();
    // The left edge stays put, so the inset comes off the right: a width of 100 draws 80, 90 or
    // 100.
    const auto width = insetMode == 0 ? r.getWidth() - 20.0f : (insetMode == 1 ? r.getWidth() - 10.0f : r.getWidth());
    g.fillRoundedRectangle (r.getX(), r.getY() + 2.0f, juce::jmax (0.0f, width), juce::jmax (0.0f, r.getHeight() - 4.0f),
                            18.0f);
}
} // namespace brc
