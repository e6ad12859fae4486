#pragma once

#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    A rounded button whose icon tumbles when clicked: over one second it turns 1.25 times with an
    ease-out (the angle is (1 - (1 - v)^2) x 450 degrees at roll value v) and makes two hops (up
    to 0.3 and 0.174 of its height), then rests with no transform. A tick never turns it by more
    than 40 degrees, so a stalled message thread does not make it jump. Clicking during a roll
    starts it again.

    Message thread only.
*/
class RollingDiceButton : public RoundedButton
{
public:
    RollingDiceButton (Engine& engine, const juce::String& name);

    /** The roll value 0..1 (1 at rest) and the current turn in degrees. */
    float getRollValue() const noexcept { return roll; }
    static float angleForRoll (float v) noexcept { return (1.0f - (1.0f - v) * (1.0f - v)) * 450.0f; }

    using juce::Button::clicked;
    void clicked() override;
    void advanceAnimation() override;

private:
    float roll = 1.0f;
};

/**
    The dice's options: "Chords", "Sounds" and "FXs" switches for what the top bar's dice
    randomises ("randomizeChords", "randomizeSounds", "randomizeEffects", each on by default),
    written at once. 172 x 290.

    Message thread only.
*/
class RandomizeOptionsPopup : public juce::Component
{
public:
    explicit RandomizeOptionsPopup (Engine& engine);

    ToggleButtonSwitch& getChordsSwitch() noexcept { return chords; }
    ToggleButtonSwitch& getSoundsSwitch() noexcept { return sounds; }
    ToggleButtonSwitch& getEffectsSwitch() noexcept { return effects; }

    /** Opens the popup in a call-out inside the main window under the dice button. */
    static void showUnder (Engine& engine, juce::Component& diceButton, juce::Component& mainWindow);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void wireToggle (ToggleButtonSwitch& toggle, int settingKey);

    Engine& engine;
    ToggleButtonSwitch chords, sounds, effects;
};
} // namespace brc
