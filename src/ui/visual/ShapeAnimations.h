#pragma once

#include "ui/visual/FXAnimation.h"

#include <array>

namespace brc
{
class ChoiceParam;
class FloatParam;

/** The chorus: two rings side by side drifting apart and together like two detuned voices. */
class ChorusAnimation : public FXAnimation
{
public:
    ChorusAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    void advanceAnimation() override;
    void paint (juce::Graphics&) override;

    /** Moves the drift by dt seconds (held to 50 ms, so a stalled tick does not jump). */
    void step (double dt);

    /** The drift speed, in cycles per second, for the current parameters. */
    float cyclesPerSecond() const;

    /** The two rings' bounds for the current level, amount and fade. */
    std::pair<juce::Rectangle<float>, juce::Rectangle<float>> getRings() const;

    FloatParam* amount = nullptr;
    FloatParam* rate = nullptr;
    ChoiceParam* mode = nullptr;
    float phase = 0.0f;
    float s = 0.0f;
};

/** The lazer: a horizontal beam with sixteen flickering rays springing from its left end. */
class LazerAnimation : public FXAnimation
{
public:
    static constexpr int numRays = 16;

    LazerAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    void advanceAnimation() override;
    void paint (juce::Graphics&) override;
    void reseed (juce::int64 seed) override;

    /** The rays' lengths at t seconds after the start. */
    void step (double t);
    /** The beam's ends and the rays' length limit for the bounds. */
    void layoutBeam();

    AudioParam* amount = nullptr;
    std::array<float, numRays> angles {}, phases {}, lengths {};
    float rotation = 0.0f;
    float maximumLength = 12.0f;
    juce::Point<float> left, right;
    float rayLimit = 6.0f;

private:
    void makeRays();
};

/**
    The noise: a Gaussian cloud of dots around a centre dot; "Amount" shows more of the cloud,
    the level spreads it and makes it jitter. The jitter is drawn on the tick, so a frame
    depends only on the animation's state.
*/
class NoiseAnimation : public FXAnimation
{
public:
    static constexpr int numPoints = 1000;

    NoiseAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    void advanceAnimation() override;
    void paint (juce::Graphics&) override;
    void resized() override { generatePoints(); }
    void reseed (juce::int64 seed) override;

    /** A fresh cloud for the bounds, nearest the centre first. */
    void generatePoints();
    /** Fresh jitter for every dot, -5..4 px before the level's scaling. */
    void shake();

    /** How many dots are drawn and how far the cloud is spread. */
    int visiblePoints() const;
    float spread() const;

    AudioParam* amount = nullptr;
    std::array<juce::Point<int>, numPoints> points {};
    std::array<juce::Point<int>, numPoints> jitter {};
    /** How many times the dots were shaken (a frame changes with each). */
    int shakes = 0;

private:
    double gaussian();
};
} // namespace brc
