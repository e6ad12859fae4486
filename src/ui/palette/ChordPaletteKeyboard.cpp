/*
 * Lays out one octave of palette keys and keeps them in step with the chord palette, the
 * transformer configurations and the keyboard state. The keys are built once; messages renumber
 * them or give them their chords again through assignChordsToKeys, while a 30 Hz timer polls what
 * sounds. As a mouse listener on its keys, the component turns a drag across them into a glide:
 * the pressed key gives up its press, and the keys reached afterwards sound through posted glide
 * events. mouseDown, mouseDrag and mouseUp share the glide state, and endGlide must run before
 * another glide note starts.
 */
#include "ui/palette/ChordPaletteKeyboard.h"

#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "chords/TransformerConfigList.h"
#include "core/BrcKeyboardState.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/palette/ChromaticKeyboard.h"
#include "ui/palette/Keyboard.h"

namespace brc
{
namespace
{
// The position in this table is also the palette slot: white key i carries chord i.
constexpr int whiteSemitones[] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int blackSemitones[] = { 1, 3, 6, 8, 10 };
constexpr int blackLeftWhite[] = { 0, 1, 3, 4, 5 }; // the white key left of each black key
constexpr int blackKeyWidth = 40;
constexpr int blackKeyHeight = 64;
constexpr int keyWidth = 40;
constexpr int keyHeight = 96;
// Event kinds for postPaletteKeyEvent. A glideOn sent for a note is matched by a glideOff for the
// same note, sent by endGlide.
constexpr int glideOn = 18;
constexpr int glideOff = 19;
} // namespace

ChordPaletteKeyboard::ChordPaletteKeyboard (Engine& e, Keyboard* keyboardArea) :
    engine (e),
    keyboard (keyboardArea)
{
    // The area itself takes no clicks, only its keys do. The nested listener below brings their
    // mouse events here, with positions relative to the key that was pressed.
    setInterceptsMouseClicks (false, true);
    addMouseListener (this, true);

    // The lowest note shown: palette octave 2 gives 48, so the fifth white key is 48 + 7 = 55.
    // renumberKeys must use the same formula.
    const int base = engine.getChordManager().getPaletteOctave() * 12 + 24;

    for (size_t i = 0; i < whiteKeys.size(); ++i)
    {
        auto& key = whiteKeys[i];
        key = std::make_unique<PaletteWhiteKey> (engine, keyboard, base + whiteSemitones[i]);
        // The raw pointer k stays valid because the callback is stored in the very key it points
        // to.
        key->onEdit = [this, k = key.get()] (int index)
        {
            // The index is checked against the palette's present size, so a slot whose chord has
            // gone opens no editor.
            if (onEditChord && index >= 0 && index < engine.getChordManager().getPalette().size())
            {
                // The chords editor covers the keys: the pointer's exit from the key never
                // comes (or came while its menu kept the chord shown), so what the key lit on
                // the keyboards goes out here, not after the editor has closed.
                if (keyboard != nullptr)
                {
                    keyboard->getChromaticKeyboard().showChord (nullptr, true);
                    keyboard->setLegendKeyHighlight (k->getNote(), false, true);
                }

                onEditChord (index);
            }
        };
        addAndMakeVisible (*key);
    }

    for (size_t i = 0; i < blackKeys.size(); ++i)
    {
        auto& key = blackKeys[i];
        key = std::make_unique<PaletteBlackKey> (engine, keyboard, base + blackSemitones[i], "Turn a Transformer on or off");
        key->onDrawerPressed = [this] (int pitch) { showTransformerDialog (pitch); };
        addAndMakeVisible (*key);
    }

    auto& manager = engine.getChordManager();
    manager.getPalette().addListener (this, true);
    manager.addListener (this, true);
    manager.getTransformerConfigs().addListener (this, true);
    assignChordsToKeys();
    startTimerHz (30);
    engine.getPresetManager().addListener (this, true);
}

ChordPaletteKeyboard::~ChordPaletteKeyboard()
{
    stopTimer();
    auto& manager = engine.getChordManager();
    manager.getPalette().removeListener (this);
    manager.removeListener (this);
    manager.getTransformerConfigs().removeListener (this);
    engine.getPresetManager().removeListener (this);
    // No mouse up will arrive after this, so a glide note still sounding has to be ended here.
    endGlide();
}

template <typename Fn>
void ChordPaletteKeyboard::forEachKey (Fn&& fn)
{
    for (auto& key : whiteKeys)
        fn (static_cast<PaletteKey&> (*key));

    for (auto& key : blackKeys)
        fn (static_cast<PaletteKey&> (*key));
}

void ChordPaletteKeyboard::renumberKeys()
{
    // The keys stay; only their notes move (a held press is released first).
    const int base = engine.getChordManager().getPaletteOctave() * 12 + 24;

    for (size_t i = 0; i < whiteKeys.size(); ++i)
        whiteKeys[i]->renumber (base + whiteSemitones[i]);

    for (size_t i = 0; i < blackKeys.size(); ++i)
        blackKeys[i]->renumber (base + blackSemitones[i]);

    // Transformer configurations are looked up by note, so a renumbered black key may need another
    // one: from octave 2 to 3 the first black key goes from 49 to 61.
    assignChordsToKeys();
    repaint();
}

// Gives the keys their content from scratch, so it can run after any change. With 3 chords, white
// keys 0 to 2 get chords 0 to 2, the later ones are cleared and key 3 becomes the empty slot.
// Chords beyond the last white key get no key.
void ChordPaletteKeyboard::assignChordsToKeys()
{
    auto& manager = engine.getChordManager();
    const int numChords = manager.getPalette().size();

    for (int i = 0; i < numWhiteKeys; ++i)
    {
        auto& key = getWhiteKey (i);

        if (i >= numChords)
            key.clearChord();

        // The empty slot moves as chords come and go, so the mark is taken off each key before one
        // gets it below.
        key.setEmptySlot (false);

        if (i < numChords)
            key.setChordItem (i);
    }

    // With a chord on every white key there is no empty slot, and numChords would be past the last
    // key.
    if (numChords < numWhiteKeys)
        getWhiteKey (numChords).setEmptySlot (true);

    for (auto& key : blackKeys)
    {
        key->resetState();
        auto* config = manager.getTransformerConfigs().findByBlackKeyOnMessageThread (key->getNote(), 1, 1);
        key->setTransformerConfig (config);

        if (config != nullptr)
        {
            const int type = config->type.get();
            // Only the types 0 to 2 get a drawer; a key with another type still keeps its
            // configuration.
            key->setDrawerEnabled (type >= 0 && type <= 2);
            // The edited transformer is remembered by note, so after an octave change the
            // selection follows the pitch and not the key's position.
            key->setSelected (key->getNote() == editingTransformerPitch);
        }
        else
        {
            key->setDrawerEnabled (false);
        }
    }
}
void ChordPaletteKeyboard::showTransformerDialog (int pitch)
{
    // Has to be stored before assignChordsToKeys runs below, which selects the key with this note.
    editingTransformerPitch = pitch;
    sendActionMessage ("show midi transformer dialog");

    auto* message = makeMessage (messageIds::EditingTransformer);
    message->tree.setProperty (ids::pitch, pitch, nullptr);
    engine.getChordManager().sendMessage (message, MessageBroadcaster::sendPosted);

    assignChordsToKeys();
}

// Closes the edit drawers and clears the selection marks, then tells the change listeners. It
// posts no key event itself.
void ChordPaletteKeyboard::releaseAllKeys()
{
    forEachKey ([] (PaletteKey& key)
    {
        key.hideEditDrawer();
        key.setSelected (false);
    });

    sendChangeMessage();
}

// Returns null for a note outside the octave now shown.
PaletteKey* ChordPaletteKeyboard::findKeyForPitch (int note)
{
    for (auto& key : whiteKeys)
        if (key->getNote() == note)
            return key.get();

    for (auto& key : blackKeys)
        if (key->getNote() == note)
            return key.get();

    return nullptr;
}

void ChordPaletteKeyboard::resized()
{
    // The width the keys leave over is spread between them. Seven keys in 520 pixels leave 240, so
    // they start every 80 pixels and the last ends at 520. In a narrower area than the keys need,
    // the gap is 0 and they run past the right edge.
    const int gap = numWhiteKeys > 1 ? juce::jmax (0, getWidth() - numWhiteKeys * keyWidth) : 0;
    const int top = getHeight() - keyHeight;

    for (int i = 0; i < numWhiteKeys; ++i)
    {
        const int x = juce::roundToInt (static_cast<double> (i) * (keyWidth + gap / static_cast<double> (numWhiteKeys - 1)));
        getWhiteKey (i).setBounds (x, top, keyWidth, keyHeight);
    }

    for (int i = 0; i < numBlackKeys; ++i)
    {
        const auto left = getWhiteKey (blackLeftWhite[i]).getBounds();
        const auto right = getWhiteKey (blackLeftWhite[i] + 1).getBounds();
        const int l = left.getX();
        const int r = right.getRight();
        // Centres the black key over its two white neighbours: with those at 0 and 80 the span is
        // 0 to 120, and the key starts at 40.
        const int x = juce::roundToInt (juce::jmin (l, r) + (juce::jmax (0, r - l) - blackKeyWidth) / 2.0);
        // With the present sizes this is 16 - 82 = -66 from the top of the white keys. The black
        // key ends 2 pixels above them, so the two rows never overlap and keyAt may search them in
        // either order.
        const int y = juce::roundToInt (left.getY() + (left.getHeight() - blackKeyHeight) / 2.0 - 82.0);
        getBlackKey (i).setBounds (x, y, blackKeyWidth, blackKeyHeight);
    }
}

PaletteKey* ChordPaletteKeyboard::keyAt (juce::Point<int> position)
{
    for (auto& key : whiteKeys)
        if (key->getBounds().contains (position))
            return key.get();

    for (auto& key : blackKeys)
        if (key->getBounds().contains (position))
            return key.get();

    return nullptr;
}

void ChordPaletteKeyboard::mouseDown (const juce::MouseEvent& event)
{
    // A press can come while a glide note still sounds, for example from a second mouse button.
    endGlide();
    buttonDown = true;
    // Null when the press landed on something other than a key itself. A drag then has no press to
    // hand over but still glides.
    mouseDownKey = dynamic_cast<PaletteKey*> (event.eventComponent);
    // JUCE already told the pressed key it is under the pointer.
    hoverKey = mouseDownKey;
    releasedKey = nullptr;
    releasedKeyHandedOver = false;
    // A clear still pending from the last mouse up would otherwise wipe the releasedKey that this
    // press may set.
    releasedKeyClear.cancel();
}

void ChordPaletteKeyboard::mouseDrag (const juce::MouseEvent& event)
{
    auto* key = keyAt (event.getEventRelativeTo (this).getPosition());

    // The key under the pointer changed: JUCE sends no enter or exit while the button is down,
    // so the keys hear them from here.
    if (key != hoverKey)
    {
        if (auto* old = hoverKey)
        {
            // True only when the glide had come back to the key first pressed and now leaves it
            // again. Once it is forgotten, mouseUp has no highlight left to take off it.
            if (old == releasedKey)
            {
                releasedKey = nullptr;
                releasedKeyHandedOver = false;
            }

            old->mouseExit (event.getEventRelativeTo (old));
        }

        if (key != nullptr)
            key->mouseEnter (event.getEventRelativeTo (key));

        hoverKey = key;
    }

    if (key == nullptr)
        return; // outside every key the glide key keeps sounding

    // Reached only over a key, so sliding into a gap does not end the press. mouseDownKey becomes
    // null inside, so this happens once per press.
    if (mouseDownKey != nullptr && key != mouseDownKey)
    {
        // The press is handed over: the pressed key ends what its press sounds (its own release,
        // so its later mouse up has nothing left to end), fades, gives up its legend highlight
        // and closes its drawer.
        releasedKey = mouseDownKey;
        releasedKeyHandedOver = true;
        mouseDownKey->releaseNow();
        mouseDownKey->startReleaseFade();

        if (auto* area = mouseDownKey->getKeyboard())
            area->setLegendKeyHighlight (mouseDownKey->getNote(), false, true);

        mouseDownKey->hideEditDrawer();
        mouseDownKey = nullptr;
    }

    // Small moves within one key must not start its note again. After the handover mouseDownKey is
    // null, so coming back to the first key glides onto it like any other.
    if (key == glideKey || key == mouseDownKey)
        return;

    if (auto* area = key->getKeyboard())
    {
        auto* white = dynamic_cast<PaletteWhiteKey*> (key);
        area->getChromaticKeyboard().showChord (white != nullptr ? white->getChord() : nullptr, true);
    }

    // Must come before the new note: endGlide sends the off for the stored note and then resets
    // the fields set below.
    endGlide();
    postPaletteKeyEvent (engine, glideOn, key->getNote(), 100);
    glideKey = key;
    // Stored apart from the key because renumberKeys can change the key's note during a glide. A
    // glide begun on 55 is still ended on 55 when the key has become 67.
    glideNote = key->getNote();
}

void ChordPaletteKeyboard::mouseUp (const juce::MouseEvent&)
{
    endGlide();
    // Has to be worked out before hoverKey is cleared.
    const bool releasedKeyUnderPointer = releasedKey != nullptr && releasedKey == hoverKey;
    mouseDownKey = nullptr;
    hoverKey = nullptr;
    buttonDown = false;

    if (releasedKey != nullptr)
    {
        // Its own exit comes later and is ignored; a key the glide came back to keeps its
        // highlight while the pointer stays on it.
        if (! releasedKeyUnderPointer)
            if (auto* area = releasedKey->getKeyboard())
                area->setLegendKeyHighlight (releasedKey->getNote(), false, true);

        releasedKeyClear.start (0.05, [this]
        {
            releasedKey = nullptr;
            releasedKeyHandedOver = false;
        });
    }
}

void ChordPaletteKeyboard::endGlide()
{
    // -1 means that no glide note sounds, so further calls post nothing.
    if (glideNote >= 0)
        postPaletteKeyEvent (engine, glideOff, glideNote, 0);

    glideKey = nullptr;
    glideNote = -1;
}

void ChordPaletteKeyboard::messageReceived (const Message& message)
{
    const auto id = message.getMessageID();

    if (id == "OctaveChanged")
    {
        renumberKeys();
    }
    else if (id == "ChordItemAdded" || id == "ChordItemRemoved" || id == "ChordPaletteRebuilt" || id == "ChordPaletteCleared"
             || id == "TransformerConfigListRebuilt")
    {
        assignChordsToKeys();
    }
    else if (id == "SessionKeyChanged" || id == "KeyLockChanged")
    {
        // A new session key leaves each chord on its key; only the labels are updated.
        for (auto& key : whiteKeys)
            key->updateChordLabel();
    }
}
void ChordPaletteKeyboard::timerCallback()
{
    // The chord manager publishes the played key moved into the middle octave.
    auto& manager = engine.getChordManager();
    const int active = manager.getActiveChordKey();
    // The same value as the base note of the keys, 48 for octave 2, so key 55 is compared as 7 +
    // 48 = 55. Using only the key's pitch class keeps the match right even before the keys have
    // been renumbered for a new octave.
    const int middleStart = (manager.getPaletteOctave() + 2) * 12;

    auto& state = engine.getKeyboardState();

    for (auto& key : whiteKeys)
    {
        key->setNoteOn (active >= 0 && active == key->getNote() % 12 + middleStart);
        const auto entry = state.getKeyEntry (key->getNote());
        key->setNoteFlags (entry.transformerFlag != 0, entry.hostFlag != 0, entry.sourceKind);
    }

    for (auto& key : blackKeys)
    {
        const int n = key->getNote();
        const auto entry = state.getKeyEntry (n);
        // Black keys take their lit state from the keyboard state, while the white keys above
        // follow the manager's active chord key.
        key->setNoteState (state.isNoteOnForChannels (-1, n), entry.transformerFlag != 0, entry.hostFlag != 0, entry.sourceKind);
    }

    // With 30 ticks a second, only the keys that report a change are painted again.
    forEachKey ([] (PaletteKey& key)
    {
        if (key.consumeRepaintFlag())
            key.repaint();
    });
}

void ChordPaletteKeyboard::onAlphaChanged()
{
    for (auto& key : whiteKeys)
        key->setFade (alpha);

    for (auto& key : blackKeys)
        key->setFade (alpha);
}
} // namespace brc
