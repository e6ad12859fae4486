#pragma once

#include "ui/toolkit/controls/TimerWhileShowing.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <bitset>
#include <functional>

namespace brc
{
class Engine;

namespace detail
{
/** Holds the keyboard's own JUCE state so that it exists before the keyboard component that
    is built on it. */
struct OwnMidiKeyboardState
{
    juce::MidiKeyboardState ownState;
};
} // namespace detail

/**
    A horizontal JUCE keyboard (notes 0..127, no scroll buttons) bridged to the engine.

    JUCE's keyboard component works on a juce::MidiKeyboardState; the engine keeps its keys in a
    BrcKeyboardState. The keyboard therefore presses into a JUCE state of its own, and every note
    on and off of that state (mouse or computer keys) is posted to the engine's UI event queue as
    an on-screen keyboard note (kinds 16 / 17, channel 16), so it plays through the chord manager
    and the voices like the chromatic keyboard's keys. A key is drawn down while it is held in the
    own state or in the engine's keyboard state (any channel): notes played elsewhere (host MIDI,
    other on-screen keys) light it. A 30 Hz timer, running while the keyboard shows, repaints
    keys whose engine state changed.

    Without an engine the keyboard only lights its own presses and plays nothing.
    Message thread only.
*/
class EngineMidiKeyboard : private detail::OwnMidiKeyboardState,
                           public juce::MidiKeyboardComponent
{
public:
    explicit EngineMidiKeyboard (Engine* engine);
    ~EngineMidiKeyboard() override;

    /** Whether the key is drawn down (own press or engine key). Message thread. */
    bool isKeyLit (int note) const noexcept;

    /** Checks the engine's keys now and repaints the changed ones (the timer's work). */
    void refreshEngineKeys();

    /** Hands the wheel to the parent (the grid's viewport scrolls keys and plane together); the
        keyboard never scrolls its keys on its own. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

    bool engineHolds (int note) const noexcept;

    /** Posts the own state's notes to the engine's UI event queue. */
    struct EngineBridge : juce::MidiKeyboardState::Listener
    {
        Engine* engine = nullptr;
        void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float noteVelocity) override;
        void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float noteVelocity) override;
    };

    struct PollTimer : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override { tick(); }
    };

    Engine* engine = nullptr;
    std::bitset<128> engineKeysDrawn;
    EngineBridge bridge;
    PollTimer pollTimer;
    TimerWhileShowing pollWhileShowing { *this, pollTimer, 0 }; // 33 ms with an engine

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineMidiKeyboard)
};
} // namespace brc
