#pragma once

#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
class Engine;

/** The item name without a trailing audio-file extension (wav, aiff, aif, mp3, flac, any case). */
juce::String removeAudioFileExtension (const juce::String& name);

/**
    The wide toggle that names what a sampler plays and opens its browser: the name (without an
    audio-file extension) and a caret that turns from down to up as the button switches on. Its
    border follows the hover value towards the accent colour; border, text and caret fade
    towards Palette::control with the owner's fade.

    Message thread only.
*/
class ItemsBrowserButton : public AnimatedButton,
                           public FadingComp
{
public:
    ItemsBrowserButton (Engine& engine, const juce::Colour& accent);
    ~ItemsBrowserButton() override;

    void paintButton (juce::Graphics&, bool over, bool down) override;
    void valueChanged (juce::Value&) override;
    void onAlphaChanged() override { repaint(); }

    /** The caret's rotation in radians for the present toggle value (0 down, pi up). */
    float caretAngle() const;

    /** The areas paint uses, for the present size. */
    juce::Rectangle<float> textArea() const;
    juce::Rectangle<float> caretArea() const;

    juce::Colour accent;
    juce::Font font;

private:
    std::unique_ptr<juce::Drawable> caret;
    bool firstChange = true;
};
} // namespace brc
