#pragma once

#include "ui/visual/FXAnimation.h"

namespace brc
{
class MasterEQDisplay;

/**
    An icon that breathes with the level: it fills the bounds less its margin and less
    (1 - level) x 8 px on each side, tinted from the slot colour toward white by the level and
    toward the control grey by the fade.
*/
class FXPulsingAnimation : public FXAnimation
{
public:
    FXPulsingAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour,
                        std::unique_ptr<juce::Drawable> icon);

    void advanceAnimation() override;
    void paint (juce::Graphics&) override;
    void resized() override { layoutIcon(); }
    void onAlphaChanged() override;

    void layoutIcon();
    void updateColours();

    /** The area the icon is fitted into for the current level. */
    juce::Rectangle<float> getIconArea() const;
    juce::Colour getIconColour() const;

    float iconMargin = 24.0f;
    std::unique_ptr<juce::Drawable> icon;
};

/** The vintage effect: an effects pedal, its level raised by a fifth. */
class VintageAnimation : public FXPulsingAnimation
{
public:
    VintageAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);
    void advanceAnimation() override;
};

/**
    The tube distortion: a lightning bolt that stretches with the level and "Amount", two faint
    glows behind it while there is sound, and a colour warming toward cream with "Drive" and
    "Amount".
*/
class TubeAnimation : public FXAnimation
{
public:
    TubeAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    void advanceAnimation() override;
    void paint (juce::Graphics&) override;
    void resized() override { layoutIcons(); }
    void onAlphaChanged() override;

    void layoutIcons();
    void updateColours();

    /** The box the bolt is fitted into for the current level and amount. */
    juce::Rectangle<float> getBoltArea() const;
    juce::Colour getBoltColour() const;

    std::unique_ptr<juce::Drawable> glowB, glowA, bolt;
    AudioParam* drive = nullptr;
    AudioParam* amount = nullptr;
    static inline const juce::Colour hot { 0xfffffae2 };
};

/** The EQ slot: hosts the master EQ display and never ticks. */
class EqAnimation : public FXAnimation
{
public:
    EqAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);
    ~EqAnimation() override;

    void resized() override;
    void onAlphaChanged() override;

    MasterEQDisplay& getDisplay() const noexcept { return *display; }

private:
    std::unique_ptr<MasterEQDisplay> display;
};
} // namespace brc
