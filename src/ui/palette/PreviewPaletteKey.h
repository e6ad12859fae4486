#pragma once

#include "ui/palette/PaletteWhiteKey.h"

namespace brc
{
class BrcKeyboardState;

/**
    A chord key shown outside the keyboard area (the result pages that suggest chords): it
    holds a chord of its own (setChord), has no menu and no Ctrl-edit, and plays only once a
    page links it to the keyboard area (setKeyboard), into the page's own keyboard state (kind 22
    note-on on channel 1 with the transformer flag, velocity 100/127; the release a note-off of
    velocity 0.8). It draws as sounding while its page marks it playing (setPlaying). Without a
    keyboard it shows and hides its help text itself and never plays. While its page suppresses
    its exit (a glide left it under a held button), the key skips its own mouse-exit handling.

    Message thread only.
*/
class PreviewPaletteKey : public PaletteWhiteKey
{
public:
    PreviewPaletteKey (Engine& engine, int note, BrcKeyboardState& previewState);
    ~PreviewPaletteKey() override;

    void setPlaying (bool isPlaying);
    bool isPlaying() const noexcept { return playing; }

    bool isEditable() const override { return false; }
    bool isActive() const override { return playing && getChord() != nullptr; }

    /** While set, mouseExit does nothing (the page that glides over the keys handles it). */
    void setExitSuppressed (bool suppressed) noexcept { exitSuppressed = suppressed; }
    bool isExitSuppressed() const noexcept { return exitSuppressed; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

protected:
    void startChord() override;
    void endChord() override;

private:
    BrcKeyboardState& state;
    bool playing = false;
    bool exitSuppressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewPaletteKey)
};
} // namespace brc
