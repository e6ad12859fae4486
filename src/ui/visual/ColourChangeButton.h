#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace brc
{
/**
    A button showing a colour held as text in its value (juce::Colour::toString form); a click
    opens a colour selector in a call-out box, and picking a colour writes the value, which the
    button's colour follows.

    Threads: message thread.
*/
class ColourChangeButton : public juce::TextButton,
                           public juce::ChangeListener,
                           public juce::Value::Listener
{
public:
    explicit ColourChangeButton (const juce::String& label);
    ~ColourChangeButton() override;

    juce::Value& getColourValue() noexcept { return colourValue; }
    juce::Colour getColour() const { return findColour (juce::TextButton::buttonColourId); }

    /** The selector a click opens (owned by its call-out box); exposed for tests. */
    std::unique_ptr<juce::ColourSelector> makeSelector();

    using juce::TextButton::clicked;
    void clicked() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void valueChanged (juce::Value& value) override;

private:
    juce::Value colourValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourChangeButton)
};
} // namespace brc
