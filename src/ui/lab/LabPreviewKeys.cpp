/*
 * Turns mouse presses and glides over a row of seven keys into preview chords sounded by the
 * engine. The mouse handlers never post to the engine themselves: they switch notes on and off in
 * the row's own keyboard state, and the listener callbacks for that state light the keys, publish
 * the palette and queue the engine events. One chord sounds at a time, and its MIDI note is held
 * in soundingNote until its note-off has been queued. The palette is shared with the audio thread
 * once a note has been played, so the order of the teardown steps matters.
 */
#include "ui/lab/LabPreviewKeys.h"

#include "chords/ChordManager.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/PropertyStorage.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/MainWindow.h"
#include "ui/lab/ChordDisplayName.h"
#include "ui/palette/ChordKeyLabel.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "core/Colours.h"
#include "ui/toolkit/controls/SafeAsyncCall.h"

namespace brc
{
namespace
{
// Semitones above C of the white keys C to B, indexed by slot: slot 5 is A, 9 semitones up.
constexpr int whiteSemitones[LabPreviewKeys::numKeys] { 0, 2, 4, 5, 7, 9, 11 };
constexpr int keyChannel = 1;
constexpr float pressVelocity = 0.8f;
constexpr std::uint8_t pageSourceKind = 26;
} // namespace

LabPreviewKeys::LabPreviewKeys (Engine& e, int previewMode) :
    engine (e),
    defaultMode (previewMode),
    paletteTree (ids::CHORD_PALETTE_LIST)
{
    palette = std::make_unique<ChordPalette> (nullptr, engine.getChordManager().getChordStyles(), paletteTree);

    for (int slot = 0; slot < numKeys; ++slot)
    {
        auto& key = keys[(size_t) slot];
        key = std::make_unique<PreviewPaletteKey> (engine, slot, keyboardState);
        // The first value is 34 + 6 = 40, the bottom edge of labelArea, so the number starts where
        // the chord name ends.
        key->setNumberPlace (static_cast<float> (labelHeight + 6), 26.0f);
        addAndMakeVisible (*key);
    }

    // The gaps between the keys belong to the page under the row; the keys' events come here.
    setInterceptsMouseClicks (false, true);
    // The row takes no clicks itself, so it listens to its own nested children to receive the
    // keys' mouse events.
    addMouseListener (this, true);
    keyboardState.addListener (this);
    startTimer (30);
}

LabPreviewKeys::~LabPreviewKeys()
{
    stopTimer();
    // From here on handleNoteOff no longer runs, which is why a note still sounding is ended by
    // hand below.
    keyboardState.removeListener (this);
    removeMouseListener (this);

    if (soundingNote >= 0)
        queueEngineNoteEvent (engine.getUiEventQueue(), soundingNote, 0, 34);

    soundingNote = -1;

    // The keys go before the state they play into.
    for (auto& key : keys)
        key.reset();

    // If no note was ever played, the chord manager never got this palette from the row and there
    // is nothing to wait for.
    if (! published)
        return;

    auto& manager = engine.getChordManager();

    // Another preview palette may have been set since this row last played; that one is left in
    // place.
    if (manager.getPreviewPalette() == palette.get())
        manager.setPreviewPalette (nullptr, 0);

    // The ticket is taken after the palette has been withdrawn, so blocks starting later cannot
    // pick it up and waiting for the earlier ones is enough.
    const auto ticket = manager.takeBlockTicket();
    const auto deadline = juce::Time::getMillisecondCounter() + 500;

    while (manager.isBlockTicketOpen (ticket) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);

    if (manager.isBlockTicketOpen (ticket))
    {
        juce::Logger::writeToLog ("Lab: the audio thread still reads the preview palette; it is left allocated");
        // Giving up ownership keeps the member's destructor, which runs after this body, from
        // deleting the palette.
        palette.release();
    }
}

int LabPreviewKeys::previewNoteForSlot (int paletteOctave, int slot) noexcept
{
    // Octave 3 and slot 5 give (3 + 2) * 12 + 9 = 69. A slot outside 0 to 6 is clamped to the
    // nearest key.
    return (paletteOctave + 2) * 12 + whiteSemitones[juce::jlimit (0, numKeys - 1, slot)];
}

int LabPreviewKeys::getPreviewMode() const
{
    return previewModeProvider != nullptr ? previewModeProvider() : defaultMode;
}

juce::Rectangle<int> LabPreviewKeys::getKeyBounds (int slot) const
{
    // In a width of 400 the row starts at (400 - 352) / 2 = 24, and slot 2 at 24 + 2 * 52 = 128.
    const int x0 = (getWidth() - rowWidth) / 2;
    return { x0 + slot * (keyWidth + keyGap), 0, keyWidth, juce::jmin (keyHeight, getHeight()) };
}

void LabPreviewKeys::resized()
{
    for (int slot = 0; slot < numKeys; ++slot)
        keys[(size_t) slot]->setBounds (getKeyBounds (slot));
}

int LabPreviewKeys::keyAt (juce::Point<int> position) const
{
    // The gaps and the space below the keys belong to no slot and give -1.
    for (int slot = numKeys - 1; slot >= 0; --slot)
        if (keys[(size_t) slot]->isVisible() && getKeyBounds (slot).contains (position))
            return slot;

    return -1;
}

PreviewPaletteKey* LabPreviewKeys::keyUnder (juce::Point<int> position) const
{
    const int slot = keyAt (position);
    return slot < 0 ? nullptr : keys[(size_t) slot].get();
}

int LabPreviewKeys::slotOf (const juce::Component* component) const
{
    for (int slot = 0; slot < numKeys; ++slot)
        if (keys[(size_t) slot].get() == component)
            return slot;

    return -1;
}

bool LabPreviewKeys::slotHasChord (int slot) const
{
    // The range checks come first, so getObject is not asked for an index past the end of a
    // palette with fewer than seven chords.
    return slot >= 0 && slot < numKeys && slot < palette->size() && palette->getObject (slot) != nullptr;
}

int LabPreviewKeys::getSoundingSlot() const
{
    // Reads the keys' lit state, not soundingNote, which holds a MIDI note.
    for (int slot = 0; slot < numKeys; ++slot)
        if (keys[(size_t) slot]->isPlaying())
            return slot;

    return -1;
}

void LabPreviewKeys::refreshKeys()
{
    for (int slot = 0; slot < numKeys; ++slot)
    {
        auto& key = *keys[(size_t) slot];

        if (slot < palette->size())
        {
            key.setChord (palette->getObject (slot));
            key.setChordIndex (slot);
        }
        else
        {
            // The index first, so that the key never falls back to the main palette's chord.
            key.setChordIndex (-1);
            key.setChord (nullptr);
        }

        key.repaint();
    }
}

juce::Rectangle<int> LabPreviewKeys::labelArea (int slot) const
{
    // For a key at x = 0 this is x 2, y 6, width 36, height 34.
    return getKeyBounds (slot).reduced (2, 0).withTrimmedTop (6).withHeight (labelHeight);
}

juce::String LabPreviewKeys::getKeyLabel (int slot) const
{
    // Asks the key and not the palette, so a palette edit shows in the name after refreshKeys.
    const auto* item = slot >= 0 && slot < numKeys ? keys[(size_t) slot]->getChord() : nullptr;
    // chordKeyLabel gives the display form already; a second pass would turn "C#min7(b5)" into
    // "C#min7()(b5)".
    return item != nullptr ? chordKeyLabel (engine, *item) : juce::String();
}

void LabPreviewKeys::paintOverChildren (juce::Graphics& g)
{
    for (int slot = 0; slot < numKeys; ++slot)
    {
        const auto label = getKeyLabel (slot);

        if (label.isEmpty())
            continue;

        // The name takes the top of the key, on up to three lines where it breaks best ("C#min7"
        // over "(b5)"), at a size still read at the smallest zoom; the number stands below it.
        const auto& key = *keys[(size_t) slot];
        g.setColour (key.isActive() ? Palette::background : Palette::text.withAlpha (0.9f));
        drawChordDisplayName (g, label, labelArea (slot).toFloat(), getFont (28, true).withHeight (labelFontHeight), 3);
    }
}

void LabPreviewKeys::linkToKeyboard (Keyboard* keyboardArea)
{
    for (auto& key : keys)
        key->setKeyboard (keyboardArea);
}

void LabPreviewKeys::stopSounding()
{
    keyboardState.allNotesOff (keyChannel);
    // Forgetting the glided key lets a drag that is still going on sound it again at its next
    // move.
    glidingKey = nullptr;
}

void LabPreviewKeys::noteOn (PreviewPaletteKey& key)
{
    keyboardState.noteOn (keyChannel, key.getNote(), pressVelocity, false, pageSourceKind);
}

void LabPreviewKeys::noteOff (PreviewPaletteKey& key)
{
    keyboardState.noteOff (keyChannel, key.getNote(), 0.0f, false);
}

void LabPreviewKeys::mouseDown (const juce::MouseEvent& event)
{
    auto* key = dynamic_cast<PreviewPaletteKey*> (event.originalComponent);
    // A press on a key without a chord leaves pressedKey null, yet a drag from there can still
    // glide onto keys that have one.
    pressedKey = key != nullptr && slotHasChord (slotOf (key)) ? key : nullptr;

    // Ends a suppression left by the previous glide if its delayed reset in mouseUp has not run
    // yet.
    if (exitSuppressedKey != nullptr)
        exitSuppressedKey->setExitSuppressed (false);

    exitSuppressedKey = nullptr;
    exitSuppressed = false;

    if (pressedKey != nullptr)
        noteOn (*pressedKey);
}

void LabPreviewKeys::mouseDrag (const juce::MouseEvent& event)
{
    // While the button is held, JUCE sends drag events to the component first pressed, so the key
    // under the pointer is looked up here and enter and exit are passed on by hand.
    const auto position = event.getEventRelativeTo (this).getPosition();
    auto* under = keyUnder (position);

    if (under != hoveredKey)
    {
        if (hoveredKey != nullptr)
        {
            // Reached when the glide has come back to the key first pressed and leaves it again;
            // the suppression is lifted before that key gets its exit.
            if (hoveredKey == exitSuppressedKey && exitSuppressed)
            {
                hoveredKey->setExitSuppressed (false);
                exitSuppressedKey = nullptr;
                exitSuppressed = false;
            }

            hoveredKey->mouseExit (event.getEventRelativeTo (hoveredKey));
        }

        if (under != nullptr)
            under->mouseEnter (event.getEventRelativeTo (under));

        hoveredKey = under;
    }

    // Over a gap nothing changes: the last key sounds on until another key is reached or the
    // button is released.
    if (under == nullptr)
        return;

    // Runs once per press, when the pointer first reaches another key. Pressing key 0 and dragging
    // to 1 and then 2 releases 0 here; after that glidingKey carries the note from 1 to 2.
    if (pressedKey != nullptr && under != pressedKey)
    {
        exitSuppressedKey = pressedKey;
        exitSuppressed = true;
        pressedKey->setExitSuppressed (true);
        noteOff (*pressedKey);
        pressedKey->startReleaseFade();
        pressedKey->getDrawerSlide().hide();
        pressedKey = nullptr;
    }

    if (under != glidingKey && under != pressedKey)
    {
        // The old note goes off before the new one comes on, because handleNoteOff darkens every
        // key and stops whatever is sounding.
        if (glidingKey != nullptr)
        {
            glidingKey->setPlaying (false);
            noteOff (*glidingKey);
        }

        if (slotHasChord (slotOf (under)))
        {
            under->setPlaying (true);
            noteOn (*under);
        }

        glidingKey = under;
    }
}

void LabPreviewKeys::mouseUp (const juce::MouseEvent&)
{
    if (glidingKey != nullptr)
    {
        glidingKey->setPlaying (false);
        noteOff (*glidingKey);
        glidingKey = nullptr;
    }

    if (pressedKey != nullptr && exitSuppressedKey == nullptr && slotHasChord (slotOf (pressedKey)))
        noteOff (*pressedKey);

    pressedKey = nullptr;
    hoveredKey = nullptr;

    // The suppression outlasts the release by 50 ms, unless a new press lifts it sooner in
    // mouseDown.
    SafeAsyncCall::after (50, this, [this]
    {
        if (exitSuppressedKey != nullptr)
            exitSuppressedKey->setExitSuppressed (false);

        exitSuppressedKey = nullptr;
        exitSuppressed = false;
    });
}

void LabPreviewKeys::handleNoteOn (BrcKeyboardState*, int, int note, float, bool)
{
    if (note < 0 || note >= numKeys || note >= palette->size())
        return;

    keys[(size_t) note]->setPlaying (true);
    const int midi = previewNoteForSlot (engine.getPropertyStorage().getChordPaletteOctave(), note);

    // A key that plays itself and the row's own press both switch the note on: it sounds once.
    if (midi == soundingNote)
        return;

    auto& queue = engine.getUiEventQueue();

    // The old chord's note-off is queued ahead of the new note-on, which keeps the preview to one
    // chord.
    if (soundingNote >= 0)
        queueEngineNoteEvent (queue, soundingNote, 0, 34);

    // The palette and its mode are set before the note-on is queued, so they are in place when the
    // event is handled.
    engine.getChordManager().setPreviewPalette (palette.get(), getPreviewMode());
    published = true;
    queueEngineNoteOnEvent (queue, midi, pressVelocity, 0, 33);
    // The note actually sent is remembered, so its note-off still matches if the palette octave
    // changes while it sounds.
    soundingNote = midi;
}

void LabPreviewKeys::handleNoteOff (BrcKeyboardState*, int, int, float, bool)
{
    // The note number is ignored: a note-off for one slot ends the preview as a whole.
    for (auto& key : keys)
        key->setPlaying (false);

    if (soundingNote >= 0)
    {
        queueEngineNoteEvent (engine.getUiEventQueue(), soundingNote, 0, 34);
        soundingNote = -1;
    }
}

void LabPreviewKeys::timerCallback()
{
    for (int slot = 0; slot < numKeys; ++slot)
    {
        auto& key = *keys[(size_t) slot];

        if (! key.isVisible())
            continue;

        const auto entry = keyboardState.getKeyEntry (slot);
        key.setNoteOn (keyboardState.isNoteOnForChannels (-1, slot));
        key.setNoteFlags (entry.transformerFlag != 0, entry.hostFlag != 0, entry.sourceKind);
    }

    // The events written to scratch are not read; they are dropped at the next tick, as the sound
    // goes through the engine's event queue.
    scratch.clear();
    keyboardState.processNextEventBuffer (scratch, 0, 512, false);
}

void linkToMainKeyboard (LabPreviewKeys& keys, EditorInterface& editor)
{
    // A missing window or panel passes null on, which clears an earlier link instead of leaving
    // it.
    auto* window = dynamic_cast<MainWindow*> (editor.getMainWindow());
    auto* panel = window != nullptr ? window->getKeyboardPanel() : nullptr;
    keys.linkToKeyboard (panel != nullptr ? &panel->getKeyboardArea() : nullptr);
}
} // namespace brc
