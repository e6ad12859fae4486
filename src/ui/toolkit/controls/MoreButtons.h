#pragma once

#include "core/Message.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
/**
    A plain text button in six looks (kind 0 rounded rectangle, 1 pill, 2 ellipse, 3..5 text only;
    4 and 5 left-aligned; 3 and 5 accent when on, textDim when off; 4 always accent). Its own
    colour ids 0x1095000..0x1095005: fill on/off, outline on/off, text on/off. Message thread.
*/
class Button : public juce::Button
{
public:
    enum ColourIds
    {
        fillOnColourId = 0x1095000,
        fillOffColourId = 0x1095001,
        outlineOnColourId = 0x1095002,
        outlineOffColourId = 0x1095003,
        textOnColourId = 0x1095004,
        textOffColourId = 0x1095005
    };

    Button (const juce::String& name, float extra, int kind);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    int kind;
    juce::Font font;
    float extra;
};

/** The round fading background of an icon button: an ellipse in its colour at alpha 0.5. */
class IconButtonBackground : public juce::Component
{
public:
    IconButtonBackground();
    void paint (juce::Graphics&) override;
    juce::Colour colour;
};

/** A drawable button whose round background fades in under the pointer (100 ms). */
class IconButtonWithHover : public juce::DrawableButton,
                            public FadingComp
{
public:
    IconButtonWithHover (Engine& engine, const juce::String& name);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;
    void onAlphaChanged() override { repaint(); }

    std::string_view helpText;
    Engine& engine;
    IconButtonBackground background;
};

/**
    The top bar's sample-recording button: idle (0), waiting for input (1, pulsing accent),
    recording (2, red; "Cancel" under the pointer) and idle without hover (3). A received message
    tells its owner (onMessage). Message thread.
*/
class RecordButton : public juce::Button,
                     public MessageListener,
                     public AnimationTimer
{
public:
    RecordButton (Engine& engine, const juce::String& name, std::function<void()> onMessage = {});
    ~RecordButton() override;

    void setRecordState (int newState);
    int getRecordState() const noexcept { return state; }
    void setState (bool hoveredNow);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void advanceAnimation() override;
    void messageReceived (const Message&) override;

    int state = 0;
    std::string_view helpText;
    Engine& engine;
    juce::Label label { "State", "RecBtn" };
    FadingBGComponent background;
    AnimatedValue hover;
    float pulse = 0.0f, pulseStep = 0.03f;
    bool hovered = false;
    std::function<void()> onMessage;

private:
    std::unique_ptr<juce::Drawable> idleIcon, waitingIcon, recordingIcon;
};
} // namespace brc
