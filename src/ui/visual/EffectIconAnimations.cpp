/*
 * Builds vector icons as JUCE drawables and refits and recolours them as the sound level moves.
 * The drawables are child components, so paint only fills the background and the children draw
 * themselves above it. On a tick the level is refreshed first, then the layout step reads it to
 * set transforms and tints, and last repaintIfChanged decides whether a new frame is needed. The
 * equaliser slot is the exception: it stops its own tick and passes size and fade on to a hosted
 * display.
 */
#include "ui/visual/EffectIconAnimations.h"

#include "core/Colours.h"
#include "ui/visual/MasterEQDisplay.h"

namespace brc
{
namespace
{
    std::unique_ptr<juce::Drawable> filledPath (const juce::Path& path)
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (path);
        drawable->setFill (juce::Colours::black);
        return drawable;
    }

    std::unique_ptr<juce::Drawable> strokedPath (const juce::Path& path, float thickness)
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (path);
        // An invisible fill keeps the shape hollow: tint skips it and recolours the stroke.
        drawable->setFill (juce::Colours::transparentBlack);
        drawable->setStrokeFill (juce::Colours::black);
        drawable->setStrokeType (juce::PathStrokeType (thickness));
        return drawable;
    }

    /** The drawing inside a view box of that size: fitting it fits the box, as an SVG's
        view box does. */
    std::unique_ptr<juce::Drawable> inViewBox (std::unique_ptr<juce::Drawable> drawing, float w, float h)
    {
        auto composite = std::make_unique<juce::DrawableComposite>();
        // The composite takes ownership here and deletes its children when it is destroyed.
        composite->addAndMakeVisible (drawing.release());
        composite->setBoundingBox (juce::Rectangle<float> (0.0f, 0.0f, w, h));
        return composite;
    }

    /** An effects pedal in outline on a 32-unit box: body, two knobs, a slider, a footswitch. */
    std::unique_ptr<juce::Drawable> createPedal()
    {
        juce::Path p;
        p.addRoundedRectangle (6.0f, 2.0f, 20.0f, 28.0f, 3.0f);
        p.addEllipse (9.0f, 5.0f, 5.0f, 5.0f);
        p.addEllipse (18.0f, 5.0f, 5.0f, 5.0f);
        p.startNewSubPath (11.5f, 7.5f);
        p.lineTo (11.5f, 5.5f);
        p.startNewSubPath (20.5f, 7.5f);
        p.lineTo (22.0f, 6.0f);
        p.startNewSubPath (16.0f, 12.0f);
        p.lineTo (16.0f, 17.0f);
        p.addEllipse (12.5f, 20.5f, 7.0f, 7.0f);
        return inViewBox (strokedPath (p, 1.4f), 32.0f, 32.0f);
    }

    /** A lightning bolt in a box of the given size. */
    std::unique_ptr<juce::Drawable> createBolt (float w, float h)
    {
        juce::Path p;
        p.startNewSubPath (0.62f * w, 0.0f);
        p.lineTo (0.05f * w, 0.58f * h);
        p.lineTo (0.45f * w, 0.58f * h);
        p.lineTo (0.32f * w, h);
        p.lineTo (0.95f * w, 0.38f * h);
        p.lineTo (0.55f * w, 0.38f * h);
        p.closeSubPath();
        return inViewBox (filledPath (p), w, h);
    }

    // Recolours a drawable and everything nested in it, replacing only paints that are visible. A
    // fully transparent colour would therefore stick: later calls would skip that paint.
    void tint (juce::Drawable& drawable, juce::Colour c)
    {
        if (auto* path = dynamic_cast<juce::DrawablePath*> (&drawable))
        {
            if (! path->getStrokeFill().isInvisible())
                path->setStrokeFill (c);
            if (! path->getFill().isInvisible())
                path->setFill (c);
        }

        for (auto* child : drawable.getChildren())
            if (auto* inner = dynamic_cast<juce::Drawable*> (child))
                tint (*inner, c);
    }
} // namespace

//==============================================================================
FXPulsingAnimation::FXPulsingAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c,
                                        std::unique_ptr<juce::Drawable> iconToUse) :
    FXAnimation (e, module, c), icon (std::move (iconToUse))
{
    if (icon != nullptr)
    {
        icon->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*icon);
    }
    updateColours();
}

void FXPulsingAnimation::advanceAnimation()
{
    FXAnimation::advanceAnimation();
    layoutIcon();
    repaintIfChanged ({ level });
}

juce::Rectangle<float> FXPulsingAnimation::getIconArea() const
{
    const auto b = getLocalBounds().toFloat();
    const auto m = iconMargin;
    // At 100 x 100 px with a margin of 24 and level 0.5, p is 4 and the area is 44 px square at
    // (28, 28). A level above 1 makes p negative, so the icon grows into the margin. The limits
    // below keep the size from going negative in small bounds.
    const auto p = (1.0f - level) * 8.0f;
    return { b.getX() + m + p, b.getY() + m + p, juce::jmax (juce::jmax (b.getWidth() - 2.0f * m, 0.0f) - 2.0f * p, 0.0f),
             juce::jmax (juce::jmax (b.getHeight() - 2.0f * m, 0.0f) - 2.0f * p, 0.0f) };
}

juce::Colour FXPulsingAnimation::getIconColour() const
{
    // The fade is applied last, so at alpha 1 the result is the control colour whatever the level.
    return toward (toward (colour, Palette::text, level), Palette::control, alpha);
}

void FXPulsingAnimation::layoutIcon()
{
    if (icon != nullptr)
    {
        const auto area = getIconArea();
        // There is nothing to fit into an empty area, so the icon keeps its previous transform.
        if (! area.isEmpty())
            icon->setTransformToFit (area, juce::RectanglePlacement::centred);
    }
    updateColours();
}

void FXPulsingAnimation::updateColours()
{
    if (icon != nullptr)
        tint (*icon, getIconColour());
}

void FXPulsingAnimation::onAlphaChanged()
{
    layoutIcon();
    repaint();
}

void FXPulsingAnimation::paint (juce::Graphics& g)
{
    layoutIcon();
    g.fillAll (Palette::background);
}

//==============================================================================
VintageAnimation::VintageAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    FXPulsingAnimation (e, module, c, createPedal())
{
    // The base constructor tints but does not lay out, so this margin is set before its first use.
    iconMargin = 0.0f;
}

void VintageAnimation::advanceAnimation()
{
    // Calls the root class and not FXPulsingAnimation, whose tick would lay out and compare the
    // level before it is raised. The level is computed afresh each time, so the factor does not
    // build up. Level 1 becomes 1.2, which makes the icon area reach 1.6 px past each edge.
    FXAnimation::advanceAnimation();
    level *= 1.2f;
    layoutIcon();
    repaintIfChanged ({ level });
}

//==============================================================================
TubeAnimation::TubeAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    FXAnimation (e, module, c), drive (findParam ("Drive")), amount (findParam ("Amount"))
{
    glowB = createBolt (51.0f, 60.0f);
    glowA = createBolt (51.0f, 60.0f);
    bolt = createBolt (51.0f, 69.0f);
    // Children added later lie on top, so this order puts both glows behind the bolt.
    for (auto* d : { glowB.get(), glowA.get(), bolt.get() })
    {
        d->setInterceptsMouseClicks (false, false);
        tint (*d, Palette::accent);
        addAndMakeVisible (*d);
    }
    // This is the component's alpha, which tint does not touch, so the glows stay faint when they
    // are recoloured.
    glowA->setAlpha (0.2f);
    glowB->setAlpha (0.2f);
    layoutIcons();
}

void TubeAnimation::advanceAnimation()
{
    FXAnimation::advanceAnimation();
    layoutIcons();
    repaintIfChanged ({ level, normalised (amount), normalised (drive) });
}

juce::Rectangle<float> TubeAnimation::getBoltArea() const
{
    const auto b = getLocalBounds().toFloat();
    // With amount 0.5 and level 0.6, d takes 7.5 px off the top and the bottom. Level and amount
    // both at 1 give -5, so the area then reaches 5 px beyond both edges.
    const auto d = (1.0f - level - 0.2f * normalised (amount)) * 25.0f;
    return { b.getX(), b.getY() + d, b.getWidth(), juce::jmax (b.getHeight() - 2.0f * d, 0.0f) };
}

juce::Colour TubeAnimation::getBoltColour() const
{
    const auto t = (0.5f * normalised (amount) + normalised (drive)) * level;
    return toward (toward (colour, hot, t), Palette::control, alpha);
}

void TubeAnimation::layoutIcons()
{
    const auto b = getLocalBounds().toFloat();
    const auto area = getBoltArea();
    if (! area.isEmpty())
        bolt->setTransformToFit (area, juce::RectanglePlacement::centred);

    const bool glowing = level > 0.0f;
    glowA->setVisible (glowing);
    glowB->setVisible (glowing);
    if (glowing)
    {
        const auto boxA = b.withSizeKeepingCentre (0.5f * level * b.getWidth(), 0.8f * level * b.getHeight());
        const auto boxB = b.withSizeKeepingCentre (0.7f * level * b.getWidth(), 0.9f * level * b.getHeight());
        if (! boxA.isEmpty())
            glowA->setTransformToFit (boxA, juce::RectanglePlacement::stretchToFit);
        if (! boxB.isEmpty())
            glowB->setTransformToFit (boxB, juce::RectanglePlacement::stretchToFit);
    }

    updateColours();
}

void TubeAnimation::updateColours()
{
    const auto c = getBoltColour();
    for (auto* d : { glowB.get(), glowA.get(), bolt.get() })
        tint (*d, c);
}

void TubeAnimation::onAlphaChanged()
{
    layoutIcons();
    repaint();
}

void TubeAnimation::paint (juce::Graphics& g)
{
    layoutIcons();
    g.fillAll (Palette::background);
}

//==============================================================================
EqAnimation::EqAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) : FXAnimation (e, module, c)
{
    // updateTicking reads this flag, so later showing or re-parenting does not start the timer
    // either.
    ticks = false;
    stopTimer();
    // The base class turns mouse input off for itself and its children; it is turned on again so
    // that the hosted display can receive it.
    setInterceptsMouseClicks (true, true);
    display = std::make_unique<MasterEQDisplay> (e, module, c);
    addAndMakeVisible (*display);
}

EqAnimation::~EqAnimation()
{
    // The header only forward-declares MasterEQDisplay, so the destruction has to happen here,
    // where the type is complete.
    display = nullptr;
}

void EqAnimation::resized()
{
    display->setBounds (getLocalBounds());
}

void EqAnimation::onAlphaChanged()
{
    display->alpha = alpha;
    display->onAlphaChanged();
}
} // namespace brc
