/*
 * Draws two effect displays whose shapes follow parameters and whose glow follows the sound level.
 * On each tick both let FXAnimation advance first, move their own animated value, and pass what
 * the picture depends on to repaintIfChanged. The crusher computes its wave and fill anew in every
 * paint. The waveshaper keeps a transfer table and a curve path, which have to be rebuilt in that
 * order because the curve is read from the table; a resize needs only the curve.
 */
#include "ui/visual/WaveformAnimations.h"

#include "core/Colours.h"
#include "params/AudioParam.h"

#include <cmath>

namespace brc
{
namespace
{
/** The skew that maps -10 dB to the middle of the -60..0 dB range. */
float centredSkew() { return std::log (0.5f) / std::log (50.0f / 60.0f); }
} // namespace

CrusherAnimation::CrusherAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    FXAnimation (e, module, c), decimation (findParam ("Decimation")), bitmode (findParam ("Bitmode")), amount (findParam ("Amount"))
{
    // The skew comes to about 3.8, so quiet sound barely lights the display: -30 dB gives about
    // 0.07, where a linear range would give 0.5.
    levelRange.skew = centredSkew();
}

void CrusherAnimation::advanceAnimation()
{
    FXAnimation::advanceAnimation();
    pulse.advance (deltaSeconds);
    // The pulse shows only while there is sound.
    repaintIfChanged ({ level, level > 0.0f ? pulse.position : 0.0f, normalised (decimation), normalised (bitmode),
                        normalised (amount) });
}

juce::Path CrusherAnimation::makeWave() const
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto a = normalised (amount) * 0.1f;
    const auto dec = juce::jlimit (0.0f, 1.0f, normalised (decimation) + a);
    const auto bits = juce::jlimit (0.0f, 1.0f, normalised (bitmode) + a);

    const auto sine = [&] (float x) {
        // Runs from y = 1.25 at the crest to H - 1.25 at the trough, which leaves room for half of
        // the 2.5 pixel stroke. It is inverted because y grows downwards.
        return (1.0f - (std::sin (juce::MathConstants<float>::twoPi * x / juce::jmax (W, 1.0f)) + 1.0f) * 0.5f) * (H - 2.5f) + 1.25f;
    };
    // A step is 1 pixel wide at dec = 0 and 60 pixels at dec = 1, so a width of 120 gives 120
    // steps or 2. The count may be fractional. L, the distance between levels, goes from 1 to 50
    // pixels in the same way.
    const auto steps = W / (dec * 59.0f + 1.0f);
    const auto L = bits * 49.0f + 1.0f;

    juce::Path p;
    // The path starts and ends 4 pixels outside the component, which hides the stroke's ends. Both
    // ends lie at half height, so when fillPath closes the path, the closing edge is the centre
    // line and the fill lies between it and the wave.
    p.startNewSubPath (-4.0f, sine (0.0f));
    for (int i = 0; (float) i < steps; ++i)
    {
        const auto x = (float) i / steps * W;
        auto v = sine (x);
        // Rounds to the nearest level, counted from 2.5. With L = 50, a v of 60 becomes 52.5.
        // Rounding can also pass the lower edge: at a height of 100 the next level is 102.5, which
        // the limit below brings back to 97.5.
        if (bits > 0.0f)
            v = std::round ((v - 2.5f) / L) * L + 2.5f;
        if (v >= H - 2.5f)
            v = H - 2.5f;
        p.lineTo (x, v);
        // Holds the value until the next step begins, which makes the flat tread. At dec = 0 the
        // points are simply joined.
        if (dec > 0.0f)
            p.lineTo ((float) (i + 1) / steps * W, v);
    }
    p.lineTo (W + 4.0f, sine (W));
    return p;
}

juce::ColourGradient CrusherAnimation::makeFill() const
{
    const auto H = (float) getHeight();
    juce::ColourGradient fill (colour.withAlpha (0.4f), 0.0f, 1.25f, colour.withAlpha (0.4f), 0.0f, H - 1.25f, false);
    fill.addColour (0.5, colour.withAlpha (0.0f));

    if (level > 0.0f && 1.0f - alpha > 0.0f)
    {
        const auto e = (1.0f - alpha) * pulse.position;
        // The two lit stops move apart from the middle as the pulse advances: e = 0.6 puts them at
        // 0.2 and 0.8. Below e = 0.4 their strength is ramped up from nothing, so at e = 0.2 they
        // have half the level and the pulse does not start with a jump.
        const auto p1 = 0.5f - e / 2.0f, p2 = 0.5f + e / 2.0f;
        auto k = level;
        if (e < 0.4f)
            k *= e * 2.5f;
        // The stops blend from the colours the plain fill has at those places, so with a small k
        // they vanish into it.
        const auto c1 = fill.getColourAtPosition (p1), c2 = fill.getColourAtPosition (p2);
        const auto lit = colour.withAlpha (0.8f);
        fill.addColour (p1, c1.interpolatedWith (lit, juce::jlimit (0.0f, 1.0f, k)));
        fill.addColour (p2, c2.interpolatedWith (lit, juce::jlimit (0.0f, 1.0f, k)));
    }
    return fill;
}

void CrusherAnimation::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto wave = makeWave();
    g.setColour (toward (toward (colour, Palette::text, level), Palette::control, alpha));
    g.strokePath (wave, juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setGradientFill (makeFill());
    g.fillPath (wave);
}

//==============================================================================
WaveshaperAnimation::WaveshaperAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    FXAnimation (e, module, c), gain (findParam ("Gain")), amount (findParam ("Amount")), shape (findParam ("Shape"))
{
    levelRange.skew = centredSkew();
    updateShapeParams();
    rebuildTransferTable();
    // Without a width yet, the curve is a single point; resized() builds it again from the table
    // made here.
    rebuildCurvePath();
}

void WaveshaperAnimation::advanceAnimation()
{
    FXAnimation::advanceAnimation();
    band.advance (deltaSeconds);
    // A base level of 0.625 or more counts as full.
    level = juce::jlimit (0.0f, 1.0f, 1.6f * level);
    // The position is capped at 1 so that the triangle cannot go negative. It rises to 1 at p =
    // 0.5 and falls back to 0 at p = 1; p = 0.25 and p = 0.75 both give 0.5.
    const auto p = juce::jmin (band.position, 1.0f);
    triangle = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
    // Runs before the repaint check, which compares the values it stores.
    followParameters();
    // The bands show only while there is sound.
    repaintIfChanged ({ level, level > 0.0f ? triangle : 0.0f, (float) lastShape, lastGain, lastAmount });
}

bool WaveshaperAnimation::updateShapeParams()
{
    auto* choice = dynamic_cast<ChoiceParam*> (shape);
    const int s = choice != nullptr ? choice->getIndex() : (shape != nullptr ? juce::roundToInt (shape->get()) : 0);
    const auto g = normalised (gain) * 1.6f;
    const auto a = normalised (amount) * 1.6f;
    if (s == lastShape && g == lastGain && a == lastAmount)
        return false;

    lastShape = s;
    lastGain = g;
    lastAmount = a;
    return true;
}

void WaveshaperAnimation::followParameters()
{
    if (updateShapeParams())
    {
        rebuildTransferTable();
        rebuildCurvePath();
    }
}

float WaveshaperAnimation::shapeValue (int s, float b, float x)
{
    // Only shapes 0, 1 and 5 are held to -1..1; the others can exceed it at high drive and take
    // the curve beyond the component.
    const auto m = b * x;
    switch (s)
    {
        case 0: return juce::jlimit (-1.0f, 1.0f, m);
        case 1: return std::tanh (m);
        case 2: return m - m * m * m / 3.0f;
        case 3:
        {
            const auto m2 = m * m;
            return m * (1.0f + m2 * (-0.2f + m2 * (0.02f + m2 * (-0.0015f + m2 * 0.00007f))));
        }
        case 4: return std::abs (m);
        case 5:
        {
            // A triangle wave with two periods over x in -1..1. fmod keeps the sign of its
            // dividend, hence the correction for negative results. After folding, u - 1 lies in
            // -1..0: x = 0 gives 0 and x = 0.25 gives -1.
            auto u = std::fmod (4.0f * x + 1.0f, 2.0f);
            if (u < 0.0f)
                u += 2.0f;
            if (u > 1.0f)
                u = 2.0f - u;
            return juce::jlimit (-1.0f, 1.0f, b * (u - 1.0f));
        }
        case 6: return m * std::sin (juce::MathConstants<float>::pi * m);
        default: return m;
    }
}

void WaveshaperAnimation::rebuildTransferTable()
{
    const auto b = lastAmount * lastGain * 2.0f;
    double sum = 0.0;
    for (int i = 0; i < tableSize; ++i)
    {
        const auto x = (float) i * 2.0f / (float) (tableSize - 1) - 1.0f;
        table[(size_t) i] = shapeValue (lastShape, b, x);
        sum += table[(size_t) i];
    }

    if (lastShape == 5)
    {
        // Shape 5 has no positive values, so subtracting the mean centres it on the middle line.
        const auto mean = (float) (sum / tableSize);
        if (std::abs (mean) > 0.000001f)
            for (auto& v : table)
                v = juce::jlimit (-1.0f, 1.0f, v - mean);
    }
}

float WaveshaperAnimation::curveY (int k) const
{
    // Scales the column to a table position and interpolates between neighbours. With a width of
    // 257, column 128 falls at 255.5, halfway between entries 255 and 256. The limits keep both
    // indices inside the table at the last column.
    const auto pos = (float) k / (float) juce::jmax (getWidth() - 1, 1) * (float) (tableSize - 1);
    auto i0 = (int) std::floor (pos);
    const auto frac = pos - (float) i0;
    i0 = juce::jlimit (0, tableSize - 1, i0);
    const auto i1 = juce::jmin (i0 + 1, tableSize - 1);
    const auto v = table[(size_t) i0] + (table[(size_t) i1] - table[(size_t) i0]) * frac;
    // Values of 1 and -1 land at 5% and 95% of the height, and 0 in the middle.
    return (1.0f - 0.9f * v) * (float) getHeight() / 2.0f;
}

void WaveshaperAnimation::rebuildCurvePath()
{
    curve.clear();
    curve.startNewSubPath (0.0f, curveY (0));
    for (int k = 1; k < getWidth(); ++k)
        curve.lineTo ((float) k, curveY (k));
}

// Walks along the curve and, at each crossing of the centre line, closes the current area and
// opens one in the other path. Either path may hold several areas or stay empty, which paint
// checks for.
std::pair<juce::Path, juce::Path> WaveshaperAnimation::buildAreaPaths() const
{
    juce::Path upper, lower;
    const int W = getWidth();
    if (W <= 0)
        return {};

    const auto mid = (float) getHeight() / 2.0f;
    auto yPrev = curveY (0);
    auto kPrev = 0.0f;
    bool above = yPrev < mid;
    auto* current = above ? &upper : &lower;
    current->startNewSubPath (0.0f, mid);
    current->lineTo (0.0f, yPrev);

    for (int k = 1; k < W; ++k)
    {
        const auto y = curveY (k);
        const bool nowAbove = y < mid;
        if (nowAbove != above)
        {
            // Linear interpolation of the crossing: from y = 40 at column 10 to y = 60 at column
            // 11, with the centre at 50, it is 10.5. The two heights lie on different sides here,
            // so the divisor is not zero.
            const auto cross = kPrev + (mid - yPrev) / (y - yPrev) * ((float) k - kPrev);
            current->lineTo (cross, mid);
            current->closeSubPath();
            above = nowAbove;
            current = above ? &upper : &lower;
            current->startNewSubPath (cross, mid);
        }
        current->lineTo ((float) k, y);
        yPrev = y;
        kPrev = (float) k;
    }
    current->lineTo ((float) (W - 1), mid);
    current->closeSubPath();
    return { upper, lower };
}

void WaveshaperAnimation::drawBand (juce::Graphics& g, float y0, float y1, float position, float width, juce::Colour c) const
{
    juce::ColourGradient gradient (juce::Colours::transparentBlack, 0.0f, y0, juce::Colours::transparentBlack, 0.0f, y1, false);
    gradient.addColour (juce::jlimit (0.0f, 1.0f, position - width / 2.0f), c.withAlpha (0.0f));
    gradient.addColour (juce::jlimit (0.0f, 1.0f, position), c);
    gradient.addColour (juce::jlimit (0.0f, 1.0f, position + width / 2.0f), c.withAlpha (0.0f));
    g.setGradientFill (gradient);
    g.fillRect (0.0f, y0, (float) getWidth(), juce::jmax (y1 - y0, 1.0f));
}

void WaveshaperAnimation::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto H = (float) getHeight(), mid = H / 2.0f;
    const auto c0 = toward (colour, Palette::control, alpha);
    const auto [upper, lower] = buildAreaPaths();

    if (! upper.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (c0.withAlpha (0.0f), 0.0f, mid, c0.withAlpha (0.4f), 0.0f, 0.0f, false));
        g.fillPath (upper);
    }
    if (! lower.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient (c0.withAlpha (0.0f), 0.0f, mid, c0.withAlpha (0.4f), 0.0f, H, false));
        g.fillPath (lower);
    }

    if (level > 0.0f && alpha == 0.0f)
    {
        const auto w = juce::jlimit (0.02f, 0.5f, 0.5f * level + 0.06f);
        const auto bandColour = c0.withAlpha (0.7f * level);
        {
            // Each clip lasts for its own block only; if the first one stayed, the second would be
            // cut down to the overlap of the two areas.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (upper);
            // The upper gradient runs from the top edge down to the centre, so its position is
            // mirrored to make both bands leave the centre together. At a height of 100, triangle
            // = 0.25 puts them at y = 37.5 and y = 62.5.
            drawBand (g, 0.0f, mid, 1.0f - triangle, w, bandColour);
        }
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (lower);
            drawBand (g, mid, H, triangle, w, bandColour);
        }
    }

    g.setColour (toward (toward (colour, Palette::text, 0.85f * level), Palette::control, alpha));
    g.strokePath (curve, juce::PathStrokeType (3.0f));
}
} // namespace brc
