/*
 * Plays a short hint in which a hand icon moves over a darkened background, with every frame
 * worked out from one running time. startAnimation resets that time and starts the ticks, and
 * advanceAnimation hands each tick to advance, which moves elapsed on and repaints. paint then
 * takes brightness from getStrength and position from getHandPosition, both of which need the leg
 * times set by updatePath. Once finished is set it is not cleared, so one object plays the hint
 * once.
 */
#include "ui/lab/DragHintOverlay.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "ui/lab/LabIcons.h"
#include "ui/toolkit/controls/SafeAsyncCall.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>

namespace brc
{
DragHintOverlay::DragHintOverlay (Engine& e) :
    engine (e),
    handIcon (labicons::hand())
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

DragHintOverlay::~DragHintOverlay() = default;

void DragHintOverlay::startAnimation()
{
    if (! isShowing() || finished || ! static_cast<bool> (engine.getPropertyStorage().getValue (PropertyStorage::firstStart, true)))
        return;

    updatePath();
    // Strength is 0 at time 0, so nothing shows during the 200 ms before the first tick.
    elapsed = 0.0f;
    opacity = 1.0f;

    SafeAsyncCall::after (200, this, [this] { startAnimationTimer (50); });
}

void DragHintOverlay::updatePath()
{
    const auto bounds = getLocalBounds().toFloat();
    centre = bounds.getCentre();
    // The offsets are fixed, so the leg times do not depend on the size: centre to corner is 124.8
    // * 1.414 = 176.5 pixels, or 0.50 s at speed 350. A loop takes 2.02 s and both loops 4.03 s.
    topRight = centre + juce::Point<float> (reach, -reach);
    bottomLeft = centre + juce::Point<float> (-reach, reach);
    segment1 = juce::jmax (0.05f, centre.getDistanceFrom (topRight) / speed);
    segment2 = juce::jmax (0.05f, topRight.getDistanceFrom (bottomLeft) / speed);
    segment3 = juce::jmax (0.05f, bottomLeft.getDistanceFrom (centre) / speed);
    loopDuration = segment1 + segment2 + segment3;
    totalDuration = 2.0f * loopDuration;
}

void DragHintOverlay::advanceAnimation()
{
    advance (static_cast<float> (deltaSeconds));
}

void DragHintOverlay::advance (float seconds)
{
    if (finished)
    {
        stopTimer();
        return;
    }

    elapsed += seconds;

    if (elapsed >= totalDuration)
    {
        // The envelope is already 0 here, so this countdown only decides when finished is set:
        // steps of 0.05 s take off 0.15 each and reach 0 on the seventh.
        opacity -= 3.0f * seconds;

        if (opacity <= 0.0f)
        {
            opacity = 0.0f;
            finished = true;
        }
    }

    repaint();
}

float DragHintOverlay::getStrength() const
{
    const float p = totalDuration > 0.0f ? elapsed / totalDuration : 1.0f;
    float envelope = 1.0f;

    if (p < 0.15f)
        envelope = p / 0.15f;
    else if (p > 0.85f)
        envelope = 1.0f - (p - 0.85f) / 0.15f;

    return juce::jlimit (0.0f, 1.0f, envelope) * opacity;
}

juce::Point<float> DragHintOverlay::getHandPosition() const
{
    // A loop starts and ends at the centre, so wrapping the time causes no jump. The floor keeps
    // fmod from dividing by 0 before the path exists.
    const float t = std::fmod (juce::jmax (0.0f, elapsed), juce::jmax (loopDuration, 1.0e-6f));
    juce::Point<float> from = centre, to = topRight;
    float into = t, length = segment1;

    if (t > segment1 + segment2)
    {
        from = bottomLeft;
        to = centre;
        into = t - segment1 - segment2;
        length = segment3;
    }
    else if (t > segment1)
    {
        from = topRight;
        to = bottomLeft;
        into = t - segment1;
        length = segment2;
    }

    const float s = length > 0.0f ? juce::jlimit (0.0f, 1.0f, into / length) : 1.0f;
    // Smoothstep slows the hand at both ends of a leg: s = 0.25 gives k = 0.156, s = 0.5 gives
    // 0.5.
    const float k = s * s * (3.0f - 2.0f * s);
    return from + (to - from) * k;
}

void DragHintOverlay::paint (juce::Graphics& g)
{
    if (loopDuration <= 0.0f)
        updatePath();

    const float u = getStrength();
    const auto bounds = getLocalBounds().toFloat();
    const auto c = bounds.getCentre();
    const float radius = std::sqrt (std::pow (juce::jmax (c.x, bounds.getWidth() - c.x), 2.0f)
                                    + std::pow (juce::jmax (c.y, bounds.getHeight() - c.y), 2.0f));
    // In a 1000 x 800 overlay the radius is 640, so the stops fall at 0.49 and 0.63.
    const float innerStop = radius > 0.0f ? juce::jlimit (0.0f, 1.0f, 312.0f / radius) : 0.0f;
    const float outerStop = radius > 0.0f ? juce::jlimit (0.0f, 1.0f, 405.6f / radius) : 1.0f;
    const auto clear = Palette::background.withAlpha (0.0f);
    const auto dark = Palette::background.withAlpha (0.6f * u);

    juce::ColourGradient vignette (clear, c, dark, c.translated (radius, 0.0f), true);
    vignette.clearColours();
    vignette.addColour (0.0, clear);
    vignette.addColour (innerStop, clear);
    vignette.addColour (outerStop, dark);
    vignette.addColour (1.0, dark);
    g.setGradientFill (vignette);
    g.fillAll();

    if (handIcon != nullptr)
    {
        const auto colour = Palette::text.withMultipliedAlpha (u);
        handIcon->replaceColour (juce::Colours::black, colour);
        handIcon->drawWithin (g, juce::Rectangle<float> (42.0f, 42.0f).withCentre (getHandPosition()), juce::RectanglePlacement::centred, 1.0f);
        // The icon is kept between frames, so it must be black again for the next replaceColour to
        // match.
        handIcon->replaceColour (colour, juce::Colours::black);
    }

    g.setColour (Palette::text.withAlpha (0.95f * u));
    g.setFont (getFont (20, true));
    const auto textArea = juce::Rectangle<float> (bounds.getX(), centre.y + 140.0f, bounds.getWidth(), 40.0f).toNearestInt();
    g.drawFittedText ("DRAG ME", textArea, juce::Justification::centred, 1, 0.0f);
}
} // namespace brc
