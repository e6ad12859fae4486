/*
 * Animates particles bouncing inside a wireframe room, faster as the sound gets louder. Each tick
 * shapes the level, rescales the room if its parameter moved, moves the particles and hands the
 * values that changed the picture to repaintIfChanged. The base class keeps positions relative to
 * the room's centre, with y up and larger z nearer; the two subclasses supply the size range,
 * extra geometry and the projection to pixels. Positions need a laid-out size, so they are first
 * chosen in resized, not in the constructor.
 */
#include "ui/visual/ParticleAnimations.h"

#include "core/Colours.h"

#include <cmath>

namespace brc
{
ParticleAnimation::ParticleAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c, const juce::String& sizeKey) :
    FXAnimation (e, module, c), sizeParam (findParam (sizeKey)), drywetA (findParam ("DrywetA")), drywetB (findParam ("DrywetB"))
{
    makeDirections();
}

void ParticleAnimation::makeDirections()
{
    // A random point of the cube pushed onto the sphere.
    for (auto& d : directions)
    {
        Vec v { 2.0f * random.nextFloat() - 1.0f, 2.0f * random.nextFloat() - 1.0f, 2.0f * random.nextFloat() - 1.0f };
        const auto length = v.length();
        d = length > 0.0f ? v * (1.0f / length) : Vec { 1.0f, 0.0f, 0.0f };
    }
}

void ParticleAnimation::reseed (juce::int64 seed)
{
    FXAnimation::reseed (seed);
    makeDirections();
    if (placed)
    {
        placed = false;
        // If resized finds no room yet, the particles wait at the centre until a later layout
        // places them.
        positions.fill ({});
        resized();
    }
}

void ParticleAnimation::applySize (float p)
{
    size = minSize + (maxSize - minSize) * p;
    halfSize = size / 2.0f;
}

void ParticleAnimation::resized()
{
    // The range has to be set before applySize, which interpolates within it.
    setSizeRange ((float) getWidth(), (float) getHeight());
    lastSizeValue = sizeValue();
    applySize (lastSizeValue);
    // followSize therefore does not rescale the particles after a layout change; moveParticles
    // brings those left outside back to the walls.
    previousHalfSize = halfSize;

    if (! placed && maxSize > 0.0f)
    {
        const auto bx = boundX();
        for (auto& p : positions)
        {
            p.x = (2.0f * random.nextFloat() - 1.0f) * bx;
            p.y = (2.0f * random.nextFloat() - 1.0f) * halfSize;
            p.z = (2.0f * random.nextFloat() - 1.0f) * halfSize;
        }
        placed = true;
    }
}

void ParticleAnimation::followSize()
{
    const auto p = sizeValue();
    if (p == lastSizeValue)
        return;

    lastSizeValue = p;
    applySize (p);
    if (previousHalfSize > 0.0f)
    {
        // Growing from 20 to 25 multiplies each position by 1.25, so the particles keep their
        // relative places in the room.
        const auto k = halfSize / previousHalfSize;
        for (auto& pos : positions)
            pos = pos * k;
    }
    previousHalfSize = halfSize;
}

void ParticleAnimation::moveParticles (double dt)
{
    const auto t = (float) dt;
    // Peaks are taken at once and then fade with a time constant of 0.3 s, whatever the tick
    // length: a step of 1/60 s keeps about 94.6 %.
    smoothedLevel = std::exp (-t / 0.3f) * juce::jmax (level, smoothedLevel);

    // Below this the particles creep less than a hundredth of a pixel a second: they stand.
    if (smoothedLevel < stillLevel)
        smoothedLevel = 0.0f;

    // Squaring keeps quiet sound slow: at size 40 a smoothed level of 0.5 gives 30 pixels a
    // second, a level of 1 gives 120.
    const auto speed = 3.0f * size * smoothedLevel * smoothedLevel;
    travelled += speed * t;

    const float bounds[3] = { boundX(), halfSize, halfSize };
    for (int i = 0; i < numParticles; ++i)
    {
        float* p[3] = { &positions[(size_t) i].x, &positions[(size_t) i].y, &positions[(size_t) i].z };
        float* d[3] = { &directions[(size_t) i].x, &directions[(size_t) i].y, &directions[(size_t) i].z };
        for (int axis = 0; axis < 3; ++axis)
        {
            *p[axis] += *d[axis] * speed * t;
            if (*p[axis] < -bounds[axis])
            {
                *p[axis] = -bounds[axis];
                *d[axis] = -*d[axis];
                // Counted so that particles pushed in by a smaller room, with no distance
                // travelled, still change the values given to repaintIfChanged.
                ++heldToRoom;
            }
            else if (*p[axis] > bounds[axis])
            {
                *p[axis] = bounds[axis];
                *d[axis] = -*d[axis];
                ++heldToRoom;
            }
        }
    }
}

void ParticleAnimation::advanceAnimation()
{
    FXAnimation::advanceAnimation();
    shapeMasterLevel (drywetA, drywetB);
    followSize();
    moveParticles (deltaSeconds);
    repaintIfChanged ({ level, lastSizeValue, travelled, (float) heldToRoom });
}

juce::Colour ParticleAnimation::getParticleColour() const
{
    return toward (toward (juce::Colours::transparentBlack, colour, level), juce::Colours::transparentBlack, alpha);
}

juce::Colour ParticleAnimation::getLineColour() const
{
    return toward (toward (colour, juce::Colours::white, 0.5f * level), Palette::control, alpha);
}

float ParticleAnimation::particleDiameter (float z) const
{
    if (halfSize <= 0.0f)
        return 1.5f;
    // Runs from 1.5 at the back through 2.25 in the middle to 3 at the front.
    return (z + halfSize) / (2.0f * halfSize) * 1.5f + 1.5f;
}

void ParticleAnimation::drawParticles (juce::Graphics& g, std::function<juce::Point<float> (Vec)> project) const
{
    g.setColour (getParticleColour());
    for (const auto& p : positions)
    {
        const auto d = particleDiameter (p.z);
        const auto at = project (p);
        g.fillEllipse (at.x - d / 2.0f, at.y - d / 2.0f, d, d);
    }
}

//==============================================================================
ReverbAnimation::ReverbAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    ParticleAnimation (e, module, c, "Room")
{
}

void ReverbAnimation::setSizeRange (float w, float h)
{
    const auto m = juce::jmin (w, h);
    minSize = 0.3f * m;
    maxSize = 0.5f * m;
}

void ReverbAnimation::applySize (float p)
{
    ParticleAnimation::applySize (p);
    // Corners 0 to 3 form the back face and 4 to 7 the front; edges refers to them by index, so
    // this order must match it.
    static constexpr float sx[8] = { -1, 1, 1, -1, -1, 1, 1, -1 };
    static constexpr float sy[8] = { -1, -1, 1, 1, -1, -1, 1, 1 };
    static constexpr float sz[8] = { -1, -1, -1, -1, 1, 1, 1, 1 };
    for (size_t i = 0; i < 8; ++i)
        corners[i] = { sx[i] * halfSize, sy[i] * halfSize, sz[i] * halfSize };
}

juce::Point<float> ReverbAnimation::project (Vec v) const
{
    const auto c = juce::MathConstants<float>::sqrt2 / 2.0f; // cos 45 = sin 45
    // An oblique view in which depth only shifts a point: z = 20 moves it about 7.1 pixels right
    // and down.
    return { (float) getWidth() / 2.0f + v.x + 0.5f * v.z * c, (float) getHeight() / 2.0f - v.y + 0.5f * v.z * c };
}

void ReverbAnimation::paint (juce::Graphics& g)
{
    drawParticles (g, [this] (Vec v) { return project (v); });

    g.setColour (getLineColour());
    for (const auto& edge : edges)
        g.drawLine ({ project (corners[(size_t) edge[0]]), project (corners[(size_t) edge[1]]) }, 4.0f);
    for (const auto& corner : corners)
    {
        const auto at = project (corner);
        g.fillEllipse (at.x - 1.6f, at.y - 1.6f, 3.2f, 3.2f);
    }
}

//==============================================================================
ShimmerAnimation::ShimmerAnimation (Engine& e, const ModuleInfo& module, const juce::Colour& c) :
    ParticleAnimation (e, module, c, "Decay")
{
    tickRate = 60;
}

void ShimmerAnimation::setSizeRange (float w, float h)
{
    // Equal limits make the size independent of the parameter, which then acts on the perspective
    // alone. A view of 200 x 144 gives 120 * 0.6 = 72; a height of 24 or less gives 0.
    minSize = maxSize = juce::jmin (juce::jmax (h - 24.0f, 0.0f), juce::jmax (w, 0.0f)) * 0.6f;
}

void ShimmerAnimation::applySize (float p)
{
    ParticleAnimation::applySize (p);
    halfWidth = halfSize * aspect;
    // Falls from 3 at p = 0 to 0.5 at p = 1, steeply at first: p = 1/32 already gives 1.75.
    perspective = (1.0f - std::pow (p, 0.2f)) * 2.5f + 0.5f;
}

juce::Point<float> ShimmerAnimation::project (Vec v) const
{
    const auto hk = halfSize * perspective;
    const auto denominator = 4.0f * hk - v.z;
    // At perspective 0.5 the front is scaled by 1.5 and the back by 0.5; at 3 they get about 0.82
    // and 0.69, a much flatter view. Inside the room the divisor is at least halfSize, so the
    // fallback serves a room of no size.
    const auto s = std::abs (denominator) > 1.0e-6f ? 3.0f * hk / denominator : 1.0f;
    return { (float) getWidth() / 2.0f + s * v.x, (float) getHeight() / 2.0f - s * v.y };
}

void ShimmerAnimation::paint (juce::Graphics& g)
{
    drawParticles (g, [this] (Vec v) { return project (v); });

    const auto H = halfSize, W = halfWidth;
    g.setColour (getLineColour());
    const auto frame = [&] (float z, float hw, float hh) {
        g.drawLine ({ project ({ -hw, -hh, z }), project ({ hw, -hh, z }) }, 3.0f);
        g.drawLine ({ project ({ -hw, hh, z }), project ({ hw, hh, z }) }, 3.0f);
    };
    for (int i = 0; i < 5; ++i)
    {
        const auto z = (float) i * 0.5f * H - H;
        const auto r = H > 0.0f ? (z + H) / (2.0f * H) : 0.0f;
        frame (z, (0.6f + 0.6f * r) * W, (0.5f + 0.5f * r) * H);
    }
    frame (H, 1.2f * W, 1.0f * H);
    frame (-H, 0.6f * W, 0.5f * H);
    // The half sizes in the loop above grow linearly with z, so these four lines run through the
    // ends of its crossbars.
    for (const float sx : { -1.0f, 1.0f })
        for (const float sy : { -1.0f, 1.0f })
            g.drawLine ({ project ({ sx * 1.2f * W, sy * H, H }), project ({ sx * 0.6f * W, sy * 0.5f * H, -H }) }, 3.0f);
}
} // namespace brc
