/*
 * Draws a swaying cassette with two turning reels. A tick advances the sway and the reel angle in
 * step; the cassette body is a child component that gets the sway as its transform, while the
 * reels are drawn over it by the parent, which applies the same transform itself. layoutCassette
 * must have fitted the body and reels to the bounds before they are drawn. As alpha rises the
 * movement dies down and the colours fade.
 */
#include "ui/visual/TapeAnimation.h"

#include "core/Colours.h"

#include <cmath>

namespace brc
{
namespace
{
    void tintFilled (juce::Drawable& drawable, juce::Colour c)
    {
        if (auto* path = dynamic_cast<juce::DrawablePath*> (&drawable))
            path->setFill (c);
    }
} // namespace

// The shape relies on even-odd filling in a 48 x 48 square: the second ellipse cuts the hole, and
// the hub and spokes inside it count as a third layer and are filled again.
std::unique_ptr<juce::Drawable> TapeAnimation::createReel()
{
    juce::Path p;
    p.setUsingNonZeroWinding (false);
    p.addEllipse (1.0f, 1.0f, 46.0f, 46.0f); // the rim, a ring 4 units wide
    p.addEllipse (5.0f, 5.0f, 38.0f, 38.0f);
    p.addEllipse (18.0f, 18.0f, 12.0f, 12.0f); // the hub
    for (int i = 0; i < 8; ++i)
    {
        juce::Path spoke;
        // The spoke runs from 6 to 19 units off the centre, from the hub's edge to the rim's inner
        // edge. Reaching further into either would make a fourth layer there and leave it clear.
        spoke.addRectangle (-1.5f, 6.0f, 3.0f, 13.0f);
        spoke.applyTransform (juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 4.0f).translated (24.0f, 24.0f));
        p.addPath (spoke);
    }
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (p);
    drawable->setFill (juce::Colours::black);
    return drawable;
}

TapeAnimation::TapeAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    FXAnimation (e, module, c), wobble (findParam ("Wobble")), amount (findParam ("Amount")), background (c)
{
    // The quotient is about 3.8; 50/60 raised to that power is 0.5.
    levelRange.skew = std::log (0.5f) / std::log (50.0f / 60.0f); // -10 dB in the middle

    leftReel = createReel();
    rightReel = createReel();
    for (auto* reel : { leftReel.get(), rightReel.get() })
    {
        tintFilled (*reel, Palette::background);
        tintFilled (*reel, reelColour());
    }

    // Both tracks end on the value they start with, so a repeat does not jump. The rotation also
    // rests at each extreme.
    translation.keyframes["translation"] = { { 0.0f, 0.0f }, { 0.25f, 1.0f }, { 0.75f, -1.0f }, { 1.0f, 0.0f } };
    rotation.keyframes["rotation"] = { { 0.0f, 1.0f }, { 0.05f, 1.0f }, { 0.45f, -1.0f }, { 0.55f, -1.0f }, { 0.95f, 1.0f }, { 1.0f, 1.0f } };

    addAndMakeVisible (background);
}

juce::Colour TapeAnimation::reelColour() const
{
    return toward (Palette::background, Palette::control.darker (0.8f), alpha);
}

void TapeAnimation::step (double dt)
{
    // At alpha 1 this is 0: the reels stop and the sway vanishes, though both tracks keep
    // advancing.
    const auto still = 1.0f - alpha;
    translation.advance (dt);
    rotation.advance (dt);
    // The reels turn at normal speed in silence and three times as fast at level 1.
    reels.advance ((2.0 * level + 1.0) * dt * still);

    const auto target = normalised (amount) * normalised (wobble) * 0.5f * random.nextFloat();
    // Goes half of the way to a new random target at each call, whatever dt is: from 0.2 with a
    // target of 0.4 it becomes 0.3. The target stays below 0.5 for normalised values up to 1,
    // which holds the sway under 3.3 degrees and 3.3 px.
    smoothedWobble = smoothedWobble - (smoothedWobble - target) * 0.5f;

    const auto ty = translation.getValue ("translation") * still;
    const auto rot = rotation.getValue ("rotation");
    const auto o = smoothedWobble;
    // getBounds leaves the component's own transform out, so the pivot does not wander with the
    // previous sway.
    const auto centre = background.getBounds().toFloat().getCentre();
    wobbleTransform = juce::AffineTransform::rotation (juce::degreesToRadians (rot * still * 6.0f * o * 1.1f), centre.x, centre.y)
                          .translated (0.0f, ty * 6.0f * o * 1.1f);
    background.setTransform (wobbleTransform);
    reelAngle = reels.position * 360.0f;
}

void TapeAnimation::advanceAnimation()
{
    FXAnimation::advanceAnimation();
    step (deltaSeconds);
    // The reels are drawn over the cassette: a turn or a sway is a new frame.
    const auto& t = wobbleTransform;
    repaintIfChanged ({ reelAngle, t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12 });
}

// Fits a box of 2.2 to 1 into the bounds with 12 px free at each side, limited by whichever of
// width and height is tighter. Bounds of 244 x 200 give a box of 220 x 100 at (12, 50), with reels
// of 62 px at x = 31 and x = 151.
void TapeAnimation::layoutCassette()
{
    const auto b = getLocalBounds().toFloat();
    const auto H = juce::jmax (b.getHeight(), 0.0f);
    const auto Wd = juce::jmax (b.getWidth() - 24.0f, 0.0f);
    const auto g = Wd / 2.2f;

    float boxW = Wd, boxH = g;
    if (H < g)
    {
        boxH = H;
        boxW = 2.2f * H;
    }
    cassetteBox = { b.getX() + 12.0f + (Wd - boxW) / 2.0f, b.getY() + (H - boxH) / 2.0f, boxW, boxH };
    background.setBounds (cassetteBox.toNearestInt());

    const auto u = 0.62f * boxH;
    const auto top = cassetteBox.getY() + (boxH - u) / 2.0f;
    leftReelBox = { cassetteBox.getX() + (boxH - u) / 2.0f, top, u, u };
    rightReelBox = { cassetteBox.getX() + boxW - boxH + (boxH - u) / 2.0f, top, u, u };
    // The reel boxes are square, so stretching to fill them keeps the reels round.
    leftReel->setTransformToFit (leftReelBox, juce::RectanglePlacement::fillDestination);
    rightReel->setTransformToFit (rightReelBox, juce::RectanglePlacement::fillDestination);
}

void TapeAnimation::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

// JUCE calls this after the children are painted, which puts the reels on top of the cassette
// body. Each reel turns about its own centre first and then sways with the body; the other order
// would turn it about a point it has already left.
void TapeAnimation::paintOverChildren (juce::Graphics& g)
{
    const auto angle = juce::degreesToRadians (reelAngle);
    for (const auto& [reel, box] : { std::pair { leftReel.get(), leftReelBox }, std::pair { rightReel.get(), rightReelBox } })
    {
        const auto centre = box.getCentre();
        reel->draw (g, 1.0f, juce::AffineTransform::rotation (angle, centre.x, centre.y).followedBy (wobbleTransform));
    }
}

// The reels keep their fill and the body its own fade value, so a new alpha has to be passed on to
// them here.
void TapeAnimation::onAlphaChanged()
{
    tintFilled (*leftReel, reelColour());
    tintFilled (*rightReel, reelColour());
    background.fade = alpha;
    repaint();
}

void TapeAnimation::TapeBackground::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (FXAnimation::toward (juce::Colour (0xff515457), Palette::control.darker (0.4f), fade));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), h * 0.5f);

    // The discs sit 10 px inside the rounded ends, centred half the height from each end like the
    // reels: a height of 100 gives 80 px discs behind 62 px reels. Below a height of 21 the
    // diameter is 0.
    const auto d = h < 21.0f ? 0.0f : h - 20.0f;
    g.setColour (FXAnimation::toward (colour, Palette::control, fade));
    g.fillEllipse (10.0f, 10.0f, d, d);
    g.fillEllipse (w - h + 10.0f, 10.0f, d, d);
}
} // namespace brc
