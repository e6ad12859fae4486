#pragma once

#include "ui/visual/FXAnimation.h"

#include <array>
#include <cmath>
#include <functional>

namespace brc
{
/**
    A wire-frame room with 64 particles drifting inside it (the reverb's cube, the shimmer's
    corridor). The particles move faster the louder the chain is, and slow down over a fraction
    of a second when the sound stops (a peak follower released with a 0.3 s time constant); the
    room's size or depth follows one parameter of the effect, read on the tick.
*/
class ParticleAnimation : public FXAnimation
{
public:
    static constexpr int numParticles = 64;
    /** A point or direction in the room: x right, y up, z toward the viewer. */
    struct Vec
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float length() const noexcept { return std::sqrt (x * x + y * y + z * z); }
        Vec operator* (float k) const noexcept { return { x * k, y * k, z * k }; }
        bool operator== (const Vec& o) const noexcept { return x == o.x && y == o.y && z == o.z; }
        bool operator!= (const Vec& o) const noexcept { return ! (*this == o); }
    };

    ParticleAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour, const juce::String& sizeKey);

    void resized() override;
    void advanceAnimation() override;
    void reseed (juce::int64 seed) override;

    /** Follows the size parameter: a change rescales every particle with the room. */
    void followSize();
    /** Moves the particles by dt seconds of travel at the smoothed level's speed. */
    void moveParticles (double dt);

    /** The bound of the volume on x (y and z are held to H). */
    virtual float boundX() const { return halfSize; }

    juce::Colour getParticleColour() const;
    juce::Colour getLineColour() const;
    /** The diameter of a particle at depth z: 1.5 px at the back to 3 px at the front. */
    float particleDiameter (float z) const;

    AudioParam* sizeParam = nullptr;
    float minSize = 0.0f, maxSize = 0.0f, size = 0.0f, halfSize = 0.0f, previousHalfSize = 0.0f;
    float smoothedLevel = 0.0f;
    /** The smoothed level under which the particles count as standing still. */
    static constexpr float stillLevel = 1.0e-3f;
    /** How far the particles have moved in all, px (a frame changes when it grows). */
    float travelled = 0.0f;
    /** How often a particle was held to the room's wall (a shrink moves them without travel). */
    int heldToRoom = 0;
    bool placed = false;
    std::array<Vec, numParticles> positions {}, directions {};

protected:
    /** The size parameter's normalised value (0 without one). */
    float sizeValue() const { return normalised (sizeParam); }
    /** Sets min and max size from the bounds. */
    virtual void setSizeRange (float w, float h) = 0;
    /** Size, half size and what the subclass derives from them, for the size value p. */
    virtual void applySize (float p);
    void drawParticles (juce::Graphics&, std::function<juce::Point<float> (Vec)> project) const;

private:
    void makeDirections();

    AudioParam* drywetA = nullptr;
    AudioParam* drywetB = nullptr;
    float lastSizeValue = -1.0f;
};

/** The reverb: a cube in an oblique projection, its size following "Room". */
class ReverbAnimation : public ParticleAnimation
{
public:
    ReverbAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    void paint (juce::Graphics&) override;

    /** The point (x, y, z) on screen: x right, y up, z half-length toward the lower right. */
    juce::Point<float> project (Vec v) const;

    std::array<Vec, 8> corners {};
    static constexpr int edges[12][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 },
                                          { 6, 7 }, { 7, 4 }, { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };

protected:
    void setSizeRange (float w, float h) override;
    void applySize (float p) override;
};

/** The shimmer: a corridor tapering away in perspective, its depth following "Decay". */
class ShimmerAnimation : public ParticleAnimation
{
public:
    ShimmerAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    void paint (juce::Graphics&) override;
    float boundX() const override { return halfWidth; }

    /** The point (x, y, z) in perspective: nearer (larger z) is larger. */
    juce::Point<float> project (Vec v) const;

    static constexpr float aspect = 1.5f;
    float halfWidth = 0.0f;
    float perspective = 1.0f;

protected:
    void setSizeRange (float w, float h) override;
    void applySize (float p) override;
};
} // namespace brc
