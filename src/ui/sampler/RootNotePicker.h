#pragma once

#include "library/Sample.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace brc
{
class Engine;

/**
    The callout panel that sets a sample's root note (the MIDI note at which it plays at its
    recorded pitch): a one-octave keyboard of note names and a row of octave numbers; note =
    (octave + 2) * 12 + name, so "C" "3" is 60 and the range is 24 to 107. The note the
    library detected from the audio is outlined. Each choice is written to the sample at once.

    Message thread only.
*/
class RootNotePicker : public juce::Component
{
public:
    class RNPButton : public juce::Button
    {
    public:
        RNPButton (const juce::String& buttonText, bool whiteKey, juce::Colour colour);
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        const bool whiteKey;
        bool detected = false;
        juce::Colour colour;
    };

    RootNotePicker (Engine& engine, Sample::Ptr sample, juce::Colour colour);
    ~RootNotePicker() override;

    /** The octave button index of a note: clamp (floor ((n - 60) / 12) + 3, 0, 6). */
    static int octaveOf (int note) noexcept;

    void selectNote (int index);
    void selectOctave (int index);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    std::function<void()> onDismiss;

    static constexpr int panelWidth = 260, panelHeight = 195;

    std::array<std::unique_ptr<RNPButton>, 12> noteButtons;
    std::array<std::unique_ptr<RNPButton>, 7> octaveButtons;
    int selectedNote = 0, selectedOctave = 0, detectedNote = 0, detectedOctave = 0;

    /** Opens a picker for the sample in a callout over `target` (main-window pixels) inside
        `parent`; onDismiss runs when the callout closes. */
    static juce::CallOutBox& launch (Engine& engine, Sample::Ptr sample, juce::Colour colour, juce::Rectangle<int> target,
                                     juce::Component* parent, std::function<void()> onDismiss);

private:
    void readSample();
    void reorder();
    void writeRoot();

    Engine& engine;
    Sample::Ptr sample;
    juce::Colour colour;
    juce::Font titleFont;
};
} // namespace brc
