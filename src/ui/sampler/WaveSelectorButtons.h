#pragma once

#include "params/AudioParam.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace brc
{
class Engine;
class EditorInterface;

/**
    One radio button of a wave selector: a wave icon above its name, in the accent colour while
    selected.

    Message thread only.
*/
class WaveSelectorOptionButton : public juce::Button,
                                 public FadingComp
{
public:
    WaveSelectorOptionButton (Engine& engine, const juce::String& name, int shape, juce::Colour accent, int radioGroup, float iconInset,
                              const char* helpText);

    /** 56 for short names, else the name's width plus 24. */
    virtual int getIdealWidth() const;

    void paintButton (juce::Graphics&, bool over, bool down) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void onAlphaChanged() override { repaint(); }

    /** The icon's outline for a shape (0 sine, 1 triangle, 2 saw, 3 square, 4 noise, 5 super)
        in the unit square. */
    static juce::Path iconPath (int shape);

    const juce::String helpText;
    const int shape;
    const juce::Colour accent;
    const float iconInset;
    juce::Rectangle<float> textArea, iconArea;

private:
    Engine& engine;
    juce::Font font;
};

/**
    The row of five wave buttons that chooses a choice parameter's value: kind 0 the
    oscillator's wave (prefix + "-Wavetype": Sine, Triangle, Saw, Square, Super), kind 1 an
    LFO's shape (prefix + "-Shape": Sine, Triangle, Saw, Square, Noise). The n-th button is the
    n-th choice; a click writes the parameter (one undo step, one host gesture), changes from
    elsewhere select the button.

    Message thread, except audioParamChanged (any thread; the switch happens on the message
    thread).
*/
class WaveSelectorButtons : public juce::Component,
                            private juce::Button::Listener,
                            public AudioParam::Listener,
                            public FadingCompContainer
{
public:
    WaveSelectorButtons (Engine& engine, EditorInterface* editor, int kind, juce::Colour accent, const juce::String& modulePrefix);
    ~WaveSelectorButtons() override;

    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;
    void resized() override;

    /** The index of the selected button, -1 when none. */
    int getSelectedIndex() const;

    AudioParam* getParam() const noexcept { return param; }

    std::vector<std::unique_ptr<WaveSelectorOptionButton>> buttons;

private:
    void buttonClicked (juce::Button*) override;
    void select (int index);

    Engine& engine;
    AudioParam* param = nullptr;
    bool updating = false;
    const int kind;
};
} // namespace brc
