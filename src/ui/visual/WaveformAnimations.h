#pragma once

#include "ui/visual/FXAnimation.h"

#include <array>

namespace brc
{
/**
    The bit crusher: one period of a sine as a staircase whose steps widen with "Decimation"
    and whose levels coarsen with "Bitmode" ("Amount" lifts both by a tenth), filled with a
    gradient whose middle pulses with the level.
*/
class CrusherAnimation : public FXAnimation
{
public:
    CrusherAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    void advanceAnimation() override;
    void paint (juce::Graphics&) override;

    /** The staircase for the component's size and the current parameters. */
    juce::Path makeWave() const;
    /** The fill, with the level's pulse stops when there is sound and the slot is on. */
    juce::ColourGradient makeFill() const;

    AudioParam* decimation = nullptr;
    AudioParam* bitmode = nullptr;
    AudioParam* amount = nullptr;
    AnimatedValue pulse { 0.0f, true, 2, 0.5f };
};

/**
    The waveshaper: the transfer curve of the selected shape scaled by "Gain" and "Amount",
    the areas between curve and centre line shaded, and light bands sweeping out through them
    while there is sound. Parameter changes are picked up on the tick (message thread); the
    table and curve are rebuilt only when they change.
*/
class WaveshaperAnimation : public FXAnimation
{
public:
    static constexpr int tableSize = 512;

    WaveshaperAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    void advanceAnimation() override;
    void paint (juce::Graphics&) override;
    void resized() override { rebuildCurvePath(); }

    /** Reads shape, gain and amount; true when one of them changed. */
    bool updateShapeParams();
    /** Rebuilds the table and curve when the parameters changed. */
    void followParameters();
    void rebuildTransferTable();
    void rebuildCurvePath();

    /** The table's value for x in -1..1 of a shape with drive b (before the mean removal). */
    static float shapeValue (int shape, float b, float x);
    /** The curve's height at pixel column k. */
    float curveY (int k) const;
    /** The areas between the curve and the centre line, above and below it. */
    std::pair<juce::Path, juce::Path> buildAreaPaths() const;

    AudioParam* gain = nullptr;
    AudioParam* amount = nullptr;
    AudioParam* shape = nullptr;
    AnimatedValue band { 0.0f, true, 1, 1.5f };
    float triangle = 0.0f;
    int lastShape = -1;
    float lastGain = 0.0f, lastAmount = 0.0f;
    std::array<float, tableSize> table {};
    juce::Path curve;

private:
    void drawBand (juce::Graphics&, float y0, float y1, float position, float width, juce::Colour) const;
};
} // namespace brc
