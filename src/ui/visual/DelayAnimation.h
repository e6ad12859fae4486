#pragma once

#include "ui/visual/FXAnimation.h"

#include <vector>

namespace brc
{
class BoolParam;
class ChoiceParam;

/**
    The delay: nested arches like doorways one behind another. The outer arch is the signal,
    each smaller one an echo; more feedback gives more echoes (up to three), a longer delay time
    pushes the smallest further back, and a warm glow fills the ring between the outer and the
    innermost arch while there is sound.
*/
class DelayAnimation : public FXAnimation
{
public:
    DelayAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    void advanceAnimation() override;
    void paint (juce::Graphics&) override;

    /** Reads feedback and the delay time (the tick does it after the level). */
    void updateFromParameters();

    /** The box the arches stand in (half the width, 132.6 px high, centred). */
    juce::Rectangle<float> getBox() const;

    /** The arch of scale s, standing on the box's bottom edge, centred. */
    static juce::Path makeArch (juce::Rectangle<float> box, float s);

    struct Echo
    {
        float scale, alpha; // alpha: the share of the echo colour's alpha
    };
    /** The echoes from the innermost out, the partial one (if any) last. */
    std::vector<Echo> getEchoes() const;
    float scaleAt (float q) const;

    /** The beat divisions of the rhythm positions, in quarter notes of 500 ms. */
    static constexpr float rhythmTable[7] = { 0.015625f, 0.03125f, 0.0625f, 0.125f, 0.25f, 0.5f, 4.0f };

    float feedback = 0.0f;
    float timeFraction = 0.0f;

private:
    void drawGlow (juce::Graphics&, const juce::Path& inner, const juce::Path& outer) const;

    AudioParam* feedbackParam = nullptr;
    AudioParam* timeParam = nullptr;
    ChoiceParam* rhythmParam = nullptr;
    BoolParam* syncParam = nullptr;
    AudioParam* drywetA = nullptr;
    AudioParam* drywetB = nullptr;
};
} // namespace brc
