#pragma once

#include "ui/visual/FXAnimation.h"

#include <vector>

namespace brc
{
/**
    The grains: a grid of short strokes, one per cell. "Density" decides how many stand out at
    full length, "Size" how long they are, "Position" their common rotation; while there is
    sound a bright diagonal wave runs back and forth across the grid at a speed that follows the
    level, fading half a second after the sound stops. The parameters are read on the tick.
*/
class GrainsAnimation : public FXAnimation
{
public:
    struct Grain
    {
        float x = 0.0f, y = 0.0f; // centre, px
        float diagonal = 0.0f;    // place along the grid's diagonal, 0..1
        float weight = 0.0f;      // radius^-2
        float angle = 0.0f;       // radians
        float radius = 0.0f;      // 0..1
    };

    GrainsAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    void advanceAnimation() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void reseed (juce::int64 seed) override;

    /** New grains for the area (a fresh pattern), then their places. */
    void rebuildGrid();
    /** The cells' size and the grains' places for the area. */
    void layoutGrid();
    /** Reads density, size and position; relays the grid when one changed. */
    void followParameters();
    /** Moves the wave by one tick of dt seconds at the current level. */
    void step (float dt);

    /** A grain's stroke: its length share h (0: not drawn) and its wave brightness w. */
    std::pair<float, float> strokeOf (const Grain& grain) const;
    juce::Colour strokeColour (float wave) const;

    AudioParam* densityParam = nullptr;
    AudioParam* positionParam = nullptr;
    AudioParam* sizeParam = nullptr;

    int columns = 1, rows = 1;
    float cell = 12.0f, pitch = 18.0f, offsetX = 0.0f, offsetY = 0.0f;
    juce::Rectangle<float> area;
    std::vector<Grain> grains;
    float density = 0.0f, size = 0.0f, angleOffset = 0.0f;
    float phase = 0.0f;
    bool forward = true;
    float activity = 0.0f;
    static constexpr float activityFadeSeconds = 0.5f;

private:
    AudioParam* drywetA = nullptr;
    AudioParam* drywetB = nullptr;
};
} // namespace brc
