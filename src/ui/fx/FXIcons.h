#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc::FXIcons
{
/** The effect panels' icons, drawn in black so that brc::Drawable can recolour them. Each call
    makes a new drawing. Message thread; allocates. */
std::unique_ptr<juce::Drawable> createPlusCircle();
std::unique_ptr<juce::Drawable> createPower();
std::unique_ptr<juce::Drawable> createGrip();
std::unique_ptr<juce::Drawable> createCross();
std::unique_ptr<juce::Drawable> createCaretDown();
std::unique_ptr<juce::Drawable> createSliders();

/** The master toggles' icons (32-unit box): tempo sync (a metronome), ping-pong (two
    arrows), freeze (a snow crystal). */
std::unique_ptr<juce::Drawable> createTempoSync();
std::unique_ptr<juce::Drawable> createPingPong();
std::unique_ptr<juce::Drawable> createFreeze();

/** The menu icon of an effect type ("Chorus", "Reverb", ...); a plain circle for other types. */
std::unique_ptr<juce::Drawable> createEffectIcon (const juce::String& type);
} // namespace brc::FXIcons
