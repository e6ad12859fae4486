#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace brc
{
/**
    Icons falling through a box whose edges fade into the background, and messages taking turns
    below it (fade in 0.4 s, hold 2 s, fade out 0.4 s, pause 0.2 s). Icons are rendered into
    images once per size; a frame only moves them. start runs steps at about 60 per second; a
    step never covers more than 0.06 s. Message thread only.
*/
class FallingIconsAnimation : public juce::Component,
                              private juce::Timer
{
public:
    struct Particle
    {
        float x, y, width, height;
        int imageIndex;
    };

    static constexpr float fallSpeed = 140.0f;
    static constexpr float fadeHeight = 200.0f;
    static constexpr float sideFadeWidth = 150.0f;
    static constexpr float messageStripHeight = 40.0f;
    static constexpr float messageFadeSeconds = 0.4f;
    static constexpr float messageHoldSeconds = 2.0f;
    static constexpr float messagePauseSeconds = 0.2f;
    static constexpr int maxIcons = 12;
    static constexpr float iconGap = 12.0f;

    FallingIconsAnimation();
    ~FallingIconsAnimation() override;

    void setIcons (std::vector<std::unique_ptr<juce::Drawable>> icons);
    void setMessages (std::vector<juce::String> messages);

    void start();
    void stop();
    bool isRunning() const { return isTimerRunning(); }

    /** Moves everything on by that many seconds (at most 0.06). */
    void step (float seconds);

    /** A fresh starting row of icons above the box. */
    void respawnIcons();

    void paint (juce::Graphics&) override;
    void resized() override;

    const std::vector<Particle>& getParticles() const noexcept { return particles; }
    juce::Rectangle<float> getIconArea() const noexcept { return iconArea; }
    int getMessageIndex() const noexcept { return messageIndex; }
    int getMessagePhase() const noexcept { return messagePhase; }

    juce::Colour backgroundColour { juce::Colours::black.withAlpha (0.9f) };

private:
    void timerCallback() override;
    void renderIconImages();
    void buildEdgeFade();

    std::vector<std::unique_ptr<juce::Drawable>> icons;
    std::vector<juce::Image> iconImages;
    std::vector<Particle> particles;
    juce::Image edgeFade;
    juce::Rectangle<float> iconArea;
    juce::Random random { 0xc0ffee };
    std::vector<juce::String> messages;
    int messageIndex = -1;
    int messagePhase = 0;
    float phaseSeconds = 0.0f;
    double lastFrameMs = 0.0;
};
} // namespace brc
