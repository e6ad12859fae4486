/*
 * Draws three effect pictures on top of FXAnimation: a pair of drifting rings, a beam with
 * flickering rays and a cloud of dots. On a tick each advanceAnimation runs the base's part and
 * its own, then hands repaintIfChanged the values its picture depends on. Painting works from the
 * state the tick left behind and draws no random numbers, so painting the same state twice gives
 * the same picture. Colours move toward Palette::control as alpha rises.
 */
#include "ui/visual/ShapeAnimations.h"

#include "core/Colours.h"
#include "params/AudioParam.h"

#include <algorithm>
#include <cmath>

namespace brc
{
// The casts leave a null pointer when a parameter has another type than expected; paint then draws
// nothing.
ChorusAnimation::ChorusAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    FXAnimation (e, module, c), amount (dynamic_cast<FloatParam*> (findParam ("Amount"))),
    rate (dynamic_cast<FloatParam*> (findParam ("Rate"))), mode (dynamic_cast<ChoiceParam*> (findParam ("Mode")))
{
}

// Amount scales the speed, so the rings stand still at 0. Rate counts in mode 0 only.
float ChorusAnimation::cyclesPerSecond() const
{
    const auto a = juce::jlimit (0.0f, 1.0f, normalised (amount));
    const auto r = juce::jlimit (0.0f, 1.0f, normalised (rate));
    const int m = mode != nullptr ? mode->getIndex() : 0;

    float e = 0.2f, o = 2.0f;
    switch (m)
    {
        case 0: e = 0.1f; o = 0.4f; break;
        case 1: e = 0.5f; o = 0.8f; break;
        case 2: e = 0.3f; o = 1.0f; break;
        case 3: e = 0.2f; o = 1.2f; break;
        default: break;
    }
    // In mode 0 the cubed rate sweeps the speed exponentially from e to o, with fine control at
    // the low end: a rate of 0.5 gives 4 to the power 0.125, about 1.19, so 0.119 cycles per
    // second at full amount. In the other modes d is 0, the power is 1 and the speed is e * a.
    const auto d = m == 0 ? r : 0.0f;
    const auto factor = std::pow (o / e, d * d * d);
    return factor * e * a;
}

void ChorusAnimation::step (double dt)
{
    const auto t = juce::jlimit (0.0f, 0.05f, (float) dt);
    const auto twoPi = juce::MathConstants<float>::twoPi;
    // The phase is wrapped at each step, so it stays small and the sine keeps its precision
    // however long the animation runs.
    phase = std::fmod (phase + cyclesPerSecond() * twoPi * t, twoPi);
    if (phase < 0.0f)
        phase += twoPi;
    s = std::sin (phase);
}

void ChorusAnimation::advanceAnimation()
{
    step (deltaSeconds);
    FXAnimation::advanceAnimation();
    repaintIfChanged ({ level, s, normalised (amount) });
}

// The diameter grows from 50 px in silence to 70 px at level 1. The rings shift by the same
// distance in opposite directions: at full amount, with alpha 0 and s at 1, their centres are 42
// px apart. At alpha 1 they coincide.
std::pair<juce::Rectangle<float>, juce::Rectangle<float>> ChorusAnimation::getRings() const
{
    const auto b = getLocalBounds().toFloat();
    const auto D = (1.0f + 0.4f * level) * 50.0f;
    const auto f = normalised (amount) * 21.0f * (1.0f - alpha);
    const auto ring = juce::Rectangle<float> (D, D).withCentre (b.getCentre());
    return { ring.translated (-f * s, 0.0f), ring.translated (f * s, 0.0f) };
}

void ChorusAnimation::paint (juce::Graphics& g)
{
    if (amount == nullptr || rate == nullptr || mode == nullptr)
        return;

    g.setColour (toward (toward (colour, Palette::text, 0.9f * level), Palette::control, alpha));
    const auto [first, second] = getRings();
    g.drawEllipse (first, 3.0f);
    g.drawEllipse (second, 3.0f);
}

//==============================================================================
LazerAnimation::LazerAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    FXAnimation (e, module, c), amount (findParam ("Amount"))
{
    // The rays need their phases before step computes the lengths from them; the call at time 0
    // gives them lengths before the first tick.
    makeRays();
    step (0.0);
}

void LazerAnimation::makeRays()
{
    for (auto& a : angles)
        a = random.nextFloat() * juce::MathConstants<float>::twoPi;
    for (auto& p : phases)
        p = random.nextFloat() * juce::MathConstants<float>::twoPi;
}

// The base takes the seed first, and the angles and phases are drawn after that.
void LazerAnimation::reseed (juce::int64 seed)
{
    FXAnimation::reseed (seed);
    makeRays();
}

// Rotation and flicker come from the absolute time, not from the previous step; only the small
// random part differs between two calls with the same time.
void LazerAnimation::step (double seconds)
{
    const auto t = (float) seconds;
    // The floor of 12 holds while amount times level is below 0.2; at amount 1 and level 0.5 the
    // result is 30.
    maximumLength = juce::jmax (60.0f * normalised (amount) * level, 12.0f);
    rotation = std::fmod (0.55f * t, juce::MathConstants<float>::twoPi);
    for (int i = 0; i < numRays; ++i)
    {
        // Each ray pulses 2.2 times a second between 0.18 and 1. The phase is added before the
        // multiplication by two pi, so it counts in cycles and only its fraction matters. With the
        // sine at 0, l is 0.59, and a maximumLength of 30 gives about 8.9 px.
        auto l = ((std::sin ((2.2f * t + phases[(size_t) i]) * juce::MathConstants<float>::twoPi) + 1.0f) * 0.5f) * 0.82f + 0.18f;
        if (level > 0.75f)
            l *= 1.2f;
        lengths[(size_t) i] = maximumLength * 0.5f * l * (1.0f + random.nextFloat() * 0.02f - 0.01f);
    }
}

void LazerAnimation::advanceAnimation()
{
    FXAnimation::advanceAnimation();
    step ((double) (lastTickTime - startTime) * 0.001 + deltaSeconds);
    // The first length stands for all the rays, since step computes them together.
    repaintIfChanged ({ level, rotation, maximumLength, lengths[0] });
}

// The beam is centred and takes 48 percent of the width, at most 150 px. The ray limit is the room
// to the left of the beam less 4 px: a width of 200 gives a beam of 96 px starting at 52 and a
// limit of 48.
void LazerAnimation::layoutBeam()
{
    const auto b = getLocalBounds().toFloat();
    const auto length = juce::jmin (0.48f * b.getWidth(), 150.0f);
    left = { b.getX() + b.getWidth() / 2.0f - length / 2.0f, b.getY() + b.getHeight() / 2.0f };
    right = left + juce::Point<float> (length, 0.0f);
    rayLimit = juce::jmax (6.0f, left.x - b.getX() - 4.0f);
}

void LazerAnimation::paint (juce::Graphics& g)
{
    // The layout is taken from the current bounds here, so a resize needs no handling of its own.
    layoutBeam();

    const auto lit = toward (toward (colour, Palette::text, level), Palette::control, alpha);
    g.setGradientFill (juce::ColourGradient (toward (colour, Palette::control, alpha), right, lit, left, false));
    g.drawLine ({ left, right }, 3.0f);

    juce::Path rays;
    for (int i = 0; i < numRays; ++i)
    {
        const auto a = angles[(size_t) i] + rotation;
        const auto l = juce::jmin (rayLimit, lengths[(size_t) i]);
        rays.startNewSubPath (left);
        rays.lineTo (left + juce::Point<float> (std::cos (a) * l, std::sin (a) * l));
    }
    g.setColour (lit);
    g.strokePath (rays, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
NoiseAnimation::NoiseAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    FXAnimation (e, module, c), amount (findParam ("Amount"))
{
}

double NoiseAnimation::gaussian()
{
    // The polar method: one deviate per accepted pair.
    for (;;)
    {
        const auto u = 2.0 * random.nextDouble() - 1.0;
        const auto v = 2.0 * random.nextDouble() - 1.0;
        const auto q = u * u + v * v;
        // Points outside the unit circle are drawn again, and q must be above 0 because it goes
        // into the logarithm and the division. For example u = v = 0.5 gives q = 0.5 and a deviate
        // of about 0.83.
        if (q < 1.0 && q > 0.0 && u != 0.0 && v != 0.0)
            return u * std::sqrt (-2.0 * std::log (q) / q);
    }
}

void NoiseAnimation::generatePoints()
{
    const int cx = getWidth() / 2, cy = getHeight() / 2;
    // Three standard deviations reach half the height: at a height of 120 sigma is 20 px. The
    // width plays no part.
    const auto sigma = (double) (getHeight() / 2) / 3.0;
    for (auto& p : points)
    {
        p.x = (int) ((double) cx + sigma * gaussian());
        p.y = (int) ((double) cy + sigma * gaussian());
    }
    const juce::Point<int> centre { cx, cy };
    // paint draws the first visiblePoints() entries, so this order makes the cloud grow outward
    // from its centre as the amount rises.
    std::sort (points.begin(), points.end(),
               [centre] (juce::Point<int> a, juce::Point<int> b) { return a.getDistanceSquaredFrom (centre) < b.getDistanceSquaredFrom (centre); });
}

void NoiseAnimation::shake()
{
    for (auto& j : jitter)
    {
        j.x = random.nextInt (10) - 5;
        j.y = random.nextInt (10) - 5;
    }
}

void NoiseAnimation::reseed (juce::int64 seed)
{
    FXAnimation::reseed (seed);
    generatePoints();
    // Offsets left from before the new seed would still show in the next frame.
    jitter.fill ({});
}

void NoiseAnimation::advanceAnimation()
{
    FXAnimation::advanceAnimation();
    // The gain comes after the base's update and may lift the level above 1, which is why spread
    // and paint clamp what they derive from it.
    level *= 1.2f;

    // The dots jitter by the level: in silence they stand still.
    if (level > 0.0f)
    {
        shake();
        ++shakes;
    }

    // In silence the counter is replaced by 0, so it cannot cause a repaint by itself.
    repaintIfChanged ({ level, normalised (amount), level > 0.0f ? (float) shakes : 0.0f });
}

int NoiseAnimation::visiblePoints() const
{
    // The clamp keeps the count within 100..1000, and so within the numPoints entries that paint
    // indexes; an amount of 0.5 shows 550 dots.
    return 100 + (int) (900.0f * juce::jlimit (0.0f, 1.0f, normalised (amount)));
}

float NoiseAnimation::spread() const
{
    const auto a = juce::jlimit (0.0f, 1.0f, normalised (amount));
    // A higher amount pulls the dots closer together while more of them show: the factor falls
    // from 3.2 to 1.2 before the level scales it.
    return ((1.0f - a) * 2.0f + 1.2f) * juce::jlimit (0.3f, 1.0f, level);
}

void NoiseAnimation::paint (juce::Graphics& g)
{
    const auto a = juce::jlimit (0.0f, 1.0f, normalised (amount));
    const auto c0 = toward (colour, Palette::control, alpha);
    const auto cx = (float) (getWidth() / 2), cy = (float) (getHeight() / 2);

    // The centre dot gives way to the cloud: it shrinks as the level rises and is fully
    // transparent from level 0.5 on.
    const auto dotDiameter = juce::jlimit (0.0f, 24.0f, (1.0f - 2.0f * level + 0.2f * a) * 16.0f);
    g.setColour (c0.withAlpha (juce::jlimit (0.0f, 0.5f, 0.5f - level)));
    g.fillEllipse (juce::Rectangle<float> (dotDiameter, dotDiameter).withCentre ({ cx, cy }));

    const auto s = spread();
    const int n = visiblePoints();
    g.setColour (c0.withAlpha (juce::jlimit (0.0f, 1.0f, level)));
    for (int i = 0; i < n; ++i)
    {
        const auto p = points[(size_t) i];
        const auto j = jitter[(size_t) i];
        // The cloud is scaled about the same whole-pixel centre that generatePoints used; the
        // jitter follows the level, not the spread.
        const auto X = ((float) p.x - cx) * s + cx + (float) j.x * level;
        const auto Y = ((float) p.y - cy) * s + cy + (float) j.y * level;
        g.fillEllipse (X, Y, 2.0f, 2.0f);
    }
}
} // namespace brc
