#pragma once

#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/looks/Drawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class ChoiceParam;
class Engine;
class RoundedButton;

/** The pill behind a module name button: a rounded rectangle of its colour. It never takes the
    mouse. Message thread only. */
class ModuleLabelButtonBackground : public juce::Component
{
public:
    ModuleLabelButtonBackground();
    void paint (juce::Graphics&) override;

    juce::Colour colour { juce::Colours::transparentBlack };
};

/**
    The name of a module in its header, with a caret after it: text and caret blend from
    Palette::control (off) to the owner's colour (on) by an on-state animation of 0.1 s; a pill
    in the current colour at 20 % alpha fades in under it while the pointer is over it.

    Message thread only.
*/
class ModuleLabelButton : public juce::Button,
                          public juce::Button::Listener,
                          public AnimationTimer,
                          public FadingComp
{
public:
    /** The name parameter (may be null) gives the first text: its choice at the current index. */
    ModuleLabelButton (Engine& engine, RoundedButton* powerButton, ChoiceParam* nameParameter, juce::Colour colour);
    ~ModuleLabelButton() override;

    /** Runs the on-state towards on (from the opposite end, 50 Hz) or jumps there. */
    void setOn (bool on, bool animate);

    /** The on-state position, 0 off .. 1 on. */
    float getOnPosition() const noexcept { return onState.position; }

    /** The colour text and caret are drawn in now. */
    juce::Colour getCurrentColour() const;

    /** Where the text and the caret go for the current size and text. */
    juce::Rectangle<float> getTextBox() const;
    juce::Rectangle<float> getChevronBox() const;

    /** The width the text needs in the header's text style, in pixels. */
    float getTextWidth() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void paintOverChildren (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override { repaint(); }
    void advanceAnimation() override;
    void onAlphaChanged() override { repaint(); }

    ModuleLabelButtonBackground& getBackground() noexcept { return *background; }

private:
    Engine& engine;
    std::unique_ptr<ModuleLabelButtonBackground> background;
    RoundedButton* powerButton;
    juce::Colour colour;
    std::unique_ptr<brc::Drawable> chevron;
    AnimatedValue onState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleLabelButton)
};
} // namespace brc
