#pragma once

#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    The "Root Note" field of the sample editors: the title over the note name of its value (a
    MIDI note number; sharps, middle C as octave 3), "-" while disabled. The owner makes the
    value refer to the sample's root note and sets onClick to open its picker.

    Message thread only.
*/
class RootNoteButton : public juce::Button,
                       public FadingComp,
                       private juce::Value::Listener
{
public:
    RootNoteButton (Engine& engine, juce::Colour accent);
    ~RootNoteButton() override;

    juce::Value& getValue() noexcept { return value; }

    /** The text shown under the title. */
    juce::String getValueText() const;

    juce::Rectangle<float> getTitleArea() const noexcept { return titleArea; }
    juce::Rectangle<float> getValueArea() const noexcept { return valueArea; }

    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void onAlphaChanged() override { repaint(); }

private:
    void valueChanged (juce::Value&) override { repaint(); }

    Engine& engine;
    juce::Value value;
    juce::Colour accent;
    juce::Font titleFont, valueFont;
    juce::Rectangle<float> titleArea, valueArea;
};
} // namespace brc
