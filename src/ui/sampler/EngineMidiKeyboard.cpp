/*
 * Lights on-screen piano keys from two sources and passes the user's own presses to the engine. A
 * press changes ownState, whose listener, the bridge, queues a matching event for the engine. In
 * the other direction the timer calls refreshEngineKeys, which compares the engine's keys with
 * engineKeysDrawn and repaints the differences; the draw overrides then ask engineHolds again, so
 * the picture uses the state at paint time.
 */
#include "ui/sampler/EngineMidiKeyboard.h"

#include "core/Colours.h"
#include "core/Engine.h"

namespace brc
{
namespace
{
constexpr int keyOn = 16;
constexpr int keyOff = 17;
} // namespace

EngineMidiKeyboard::EngineMidiKeyboard (Engine* engineToUse) :
    juce::MidiKeyboardComponent (ownState, juce::KeyboardComponentBase::horizontalKeyboard),
    engine (engineToUse)
{
    setAvailableRange (0, 127);
    setLowestVisibleKey (0);
    setScrollButtonsVisible (false);
    // The mapping editor's fields take typing; the keyboard does not steal it.
    setWantsKeyboardFocus (false);
    setColour (whiteNoteColourId, Palette::text);
    setColour (blackNoteColourId, Palette::panel.darker (0.6f));
    setColour (keySeparatorLineColourId, Palette::panel);
    setColour (keyDownOverlayColourId, Palette::accent);
    setColour (mouseOverKeyOverlayColourId, Palette::accent.withAlpha (0.25f));
    setColour (textLabelColourId, Palette::panel);
    setColour (shadowColourId, juce::Colours::transparentBlack);

    bridge.engine = engine;
    ownState.addListener (&bridge);
    // Set before the interval below, because timerCallback calls tick without testing it and an
    // empty std::function throws.
    pollTimer.tick = [this] { refreshEngineKeys(); };
    if (engine != nullptr)
        pollWhileShowing.setInterval (33);
}

EngineMidiKeyboard::~EngineMidiKeyboard()
{
    pollTimer.stopTimer();
    // Keys still held by the mouse are let go in the engine too.
    ownState.allNotesOff (0);
    // Detached only after allNotesOff (0), which releases all channels and reaches the engine
    // through this listener.
    ownState.removeListener (&bridge);
}

bool EngineMidiKeyboard::engineHolds (int note) const noexcept
{
    return engine != nullptr && engine->getKeyboardState().isNoteOnForChannels (-1, note);
}

bool EngineMidiKeyboard::isKeyLit (int note) const noexcept
{
    return ownState.isNoteOnForChannels (0xffff, note) || engineHolds (note);
}

void EngineMidiKeyboard::refreshEngineKeys()
{
    for (int note = 0; note < 128; ++note)
    {
        const bool held = engineHolds (note);
        // The bitset starts all false, so a key already held at the first poll differs and is
        // painted; unchanged keys cost no repaint.
        if (engineKeysDrawn[(size_t) note] == held)
            continue;
        engineKeysDrawn.set ((size_t) note, held);
        repaint (getRectangleForKey (note).getSmallestIntegerContainer());
    }
}

void EngineMidiKeyboard::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Component::mouseWheelMove (e, wheel);
}

void EngineMidiKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                        juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown || engineHolds (note), isOver, lineColour, textColour);
}

void EngineMidiKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                        juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown || engineHolds (note), isOver, noteFillColour);
}

void EngineMidiKeyboard::EngineBridge::handleNoteOn (juce::MidiKeyboardState*, int, int note, float noteVelocity)
{
    // In MIDI a note-on with velocity 0 counts as a note-off, so 0 is raised to 1/127, about
    // 0.008; a velocity of 0.5 passes unchanged.
    if (engine != nullptr)
        queueEngineNoteOnEvent (engine->getUiEventQueue(), note, juce::jmax (1.0f / 127.0f, noteVelocity), 0, keyOn);
}

void EngineMidiKeyboard::EngineBridge::handleNoteOff (juce::MidiKeyboardState*, int, int note, float)
{
    if (engine != nullptr)
        queueEngineNoteEvent (engine->getUiEventQueue(), note, 0, keyOff);
}
} // namespace brc
