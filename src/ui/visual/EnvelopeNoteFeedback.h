#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class AudioModule;

/**
    One voice's marker on an envelope editor: a filled square in its colour that stands for one
    voice's envelope module. It only knows its colour and its module; the envelope editor places,
    sizes (8 x 8), shows and hides it. It never takes mouse clicks, so a click on it reaches the
    editor underneath.

    Message thread only.
*/
class EnvelopeNoteFeedback : public juce::Component
{
public:
    /** Looks the voice's envelope module up by id (null when the engine has none). */
    EnvelopeNoteFeedback (juce::Colour colour, Engine& engine, const juce::String& moduleId);

    void paint (juce::Graphics&) override;

    AudioModule* getModule() const noexcept { return module; }

    juce::Colour colour;

private:
    Engine& engine;
    AudioModule* module;
};
} // namespace brc
