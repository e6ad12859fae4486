/*
 * Draws a delay as nested arches: a full-size outer one and, inside it, smaller echoes whose
 * number follows the feedback and whose shrinking follows the delay time. Each animation step
 * reshapes the level, reads the parameters again and asks for a repaint from those values; paint
 * then derives the whole picture from them. The glow between the innermost and the outer arch, and
 * the whitening of the lines, follow the level.
 */
#include "ui/visual/DelayAnimation.h"

#include "core/Colours.h"

#include <cmath>

namespace brc
{
DelayAnimation::DelayAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    FXAnimation (e, module, c), feedbackParam (findParam ("Feedback")), timeParam (findParam ("DelayTimeMs")),
    rhythmParam (dynamic_cast<ChoiceParam*> (findParam ("DelayTimeRhythm"))),
    syncParam (dynamic_cast<BoolParam*> (findParam ("Temposync"))), drywetA (findParam ("DrywetA")),
    drywetB (findParam ("DrywetB"))
{
    updateFromParameters();
}

// The base class steps first because its level is reshaped here. The power lifts quiet signals:
// 0.1 becomes about 0.55, while 0 stays 0 and 1 becomes about 1.11, so level can pass 1. The
// parameters are read before repaintIfChanged so that it gets this step's values.
void DelayAnimation::advanceAnimation()
{
    FXAnimation::advanceAnimation();
    level = std::pow (1.4f * level, 0.3f);
    if (drywetA != nullptr && drywetB != nullptr && drywetA->getValue() == 0.0f && drywetB->getValue() == 0.0f)
        level = 0.0f;

    updateFromParameters();
    repaintIfChanged ({ level, feedback, timeFraction });
}

void DelayAnimation::updateFromParameters()
{
    feedback = normalised (feedbackParam);
    const bool synced = syncParam != nullptr && syncParam->getValue() == 1.0f;

    float longest = 1.0f;
    if (timeParam != nullptr)
    {
        const auto& range = timeParam->getNormalisableRange();
        longest = juce::jmax (range.start, range.end);
    }
    // The longest time in milliseconds, kept at 1 or more so that the division below is never by
    // zero.
    const auto L = juce::jmax (longest * 1000.0f, 1.0f);

    float time = 0.0f;
    if (synced && rhythmParam != nullptr)
    {
        // Seven equal steps: 0.5 gives index 3, and the limit keeps a value of 1.0 at index 6
        // instead of 7.
        const int index = juce::jlimit (0, 6, (int) std::floor (rhythmParam->getValue() * 7.0f));
        time = rhythmTable[index] * 500.0f;
    }
    else if (timeParam != nullptr)
    {
        time = timeParam->get() * 1000.0f;
    }

    timeFraction = juce::jlimit (0.0f, 1.0f, time / L);
}

juce::Rectangle<float> DelayAnimation::getBox() const
{
    const auto b = getLocalBounds().toFloat();
    // The height is fixed at 132.6 pixels whatever the component's height; only the width follows
    // the component.
    const float bh = 0.65f * 204.0f;
    return { b.getX() + b.getWidth() / 4.0f, b.getY() + (b.getHeight() - bh) / 2.0f, b.getWidth() / 2.0f, bh };
}

// Scales about the middle of the box's bottom edge, so arches of every scale stand on the same
// base line.
juce::Path DelayAnimation::makeArch (juce::Rectangle<float> box, float s)
{
    const auto w = box.getWidth() * s;
    const auto left = box.getCentreX() - w / 2.0f;
    const auto right = left + w;
    const auto top = box.getBottom() - box.getHeight() * s;
    const auto r = 25.0f * s;

    juce::Path p;
    p.startNewSubPath (left, box.getBottom());
    p.lineTo (left, top + r);
    p.quadraticTo (left, top, left + r, top);
    p.lineTo (right - r, top);
    p.quadraticTo (right, top, right, top + r);
    p.lineTo (right, box.getBottom());
    p.closeSubPath();
    return p;
}

float DelayAnimation::scaleAt (float q) const
{
    // The small power spreads out short times: a fraction of 0.1 already shrinks the arch at q = 1
    // to about 0.53, and the full time shrinks it to 0.25.
    const auto span = -0.75f * std::pow (timeFraction, 0.2f);
    return 1.0f + span * q;
}

std::vector<DelayAnimation::Echo> DelayAnimation::getEchoes() const
{
    // A feedback of 0.6 gives nf = 2.2: two whole echoes at q = 0.91 and 0.45, then a partial one
    // at q = 1 with a fifth of the opacity. New echoes thus fade in as feedback rises.
    const auto nf = 2.0f * feedback + 1.0f;
    const int n = (int) std::floor (nf);
    const auto frac = nf - (float) n;

    std::vector<Echo> echoes;
    for (int i = n; i >= 1; --i)
    {
        const auto s = scaleAt ((float) i / nf);
        echoes.push_back ({ s, 0.8f * juce::jlimit (0.0f, 1.0f, s) });
    }
    if (frac > 0.0001f)
    {
        const auto s = scaleAt (((float) n + frac) / nf);
        echoes.push_back ({ s, 0.8f * juce::jlimit (0.0f, 1.0f, s) * frac });
    }
    return echoes;
}

void DelayAnimation::drawGlow (juce::Graphics& g, const juce::Path& inner, const juce::Path& outer) const
{
    const auto innerBounds = inner.getBounds();
    if (innerBounds.getWidth() < 10.0f && innerBounds.getHeight() < 10.0f)
        return;

    const auto base = toward (colour, Palette::control, alpha);
    const auto v = level * level * level;
    const auto e = 2.0f * level + 1.0f;

    juce::Path ring;
    ring.addPath (outer);
    // With even-odd filling the inner arch cuts a hole in the outer one, so the clip lets the glow
    // through only between them.
    ring.addPath (inner);
    ring.setUsingNonZeroWinding (false);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (ring);

    const int count = juce::jlimit (1, 32, (int) std::ceil (12.0f * e));
    const auto extent = juce::jlimit (3.0f, 200.0f, juce::jmax (6.0f, 0.6f * innerBounds.getWidth()) * e);
    const auto step = extent / (float) count;
    const auto centre = innerBounds.getCentre();

    for (int i = 1; i <= count; ++i)
    {
        const auto d = (float) i * step;
        auto grown = inner;
        // Width and height each grow by d in total, half of it on either side of the centre.
        grown.applyTransform (juce::AffineTransform::scale (1.0f + d / innerBounds.getWidth(), 1.0f + d / innerBounds.getHeight(),
                                                            centre.x, centre.y));
        const auto share = (1.0f - d / extent) * v;
        g.setColour (toward (Palette::background, base, share * share));
        g.strokePath (grown, juce::PathStrokeType (2.0f * step));
    }

    g.setColour (Palette::background);
    g.fillPath (inner);
}

void DelayAnimation::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto box = getBox();
    const auto echoes = getEchoes();
    const auto outer = makeArch (box, 1.0f);

    const auto nf = 2.0f * feedback + 1.0f;
    const int n = (int) std::floor (nf);
    const auto frac = nf - (float) n;
    const bool partial = frac > 0.0001f;
    // Repeats the arithmetic of getEchoes to find the smallest arch; change both together, or the
    // glow will not start at the innermost echo.
    const auto innermost = scaleAt (juce::jlimit (0.0f, 1.0f, ((float) n + (partial ? frac : 0.0f)) / nf));

    if (level * level * level > 0.01f)
        drawGlow (g, makeArch (box, innermost), outer);

    const auto echoColour = toward (toward (colour, juce::Colours::white, 0.5f * level), Palette::control, alpha);
    for (const auto& echo : echoes)
    {
        g.setColour (echoColour.withMultipliedAlpha (echo.alpha));
        // Lines thin with the arch, from 4 pixels at full scale, like the outer arch, to 2.5 at a
        // scale of 0.25.
        g.strokePath (makeArch (box, echo.scale), juce::PathStrokeType (2.0f * echo.scale + 2.0f));
    }

    g.setColour (echoColour);
    g.strokePath (outer, juce::PathStrokeType (4.0f));
}
} // namespace brc
