#pragma once

#include "ui/visual/FXAnimation.h"

namespace brc
{
/**
    The tape drive: a cassette (a pill-shaped body with two hub windows) whose spoked reels turn
    faster as the level rises and stop when the slot is switched off; "Wobble" and "Amount" make
    the cassette sway and bob with a jittery amplitude.
*/
class TapeAnimation : public FXAnimation
{
public:
    /** The cassette's body and hub windows. */
    class TapeBackground : public juce::Component
    {
    public:
        explicit TapeBackground (juce::Colour c) : colour (c) { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;

        juce::Colour colour;
        float fade = 0.0f;
    };

    TapeAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    void advanceAnimation() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override { layoutCassette(); }
    void onAlphaChanged() override;

    /** Moves reels and sway by dt seconds. */
    void step (double dt);
    void layoutCassette();

    /** The reels' colour for the fade amount. */
    juce::Colour reelColour() const;

    /** An eight-spoked hub in a 48-unit square, filled black. */
    static std::unique_ptr<juce::Drawable> createReel();

    AudioParam* wobble = nullptr;
    AudioParam* amount = nullptr;
    juce::AffineTransform wobbleTransform;
    float reelAngle = 0.0f; // degrees
    juce::Rectangle<float> cassetteBox, leftReelBox, rightReelBox;
    std::unique_ptr<juce::Drawable> leftReel, rightReel;
    AnimatedValue reels { 0.0f, true, 1, 8.0f };
    AnimatedValue translation { 0.0f, true, 1, 2.0f };
    AnimatedValue rotation { 0.0f, true, 1, 2.0f };
    float smoothedWobble = 0.0f;
    TapeBackground background;
};
} // namespace brc
