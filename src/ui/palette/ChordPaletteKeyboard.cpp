#include "ui/palette/ChordPaletteKeyboard.h"

#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "chords/TransformerConfigList.h"
#include "core/BrcKeyboardState.h"
#include "core/Engine.h"

namespace brc
{
namespace
{
constexpr int whiteSemitones[] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int blackSemitones[] = { 1, 3, 6, 8, 10 };
constexpr int blackLeftWhite[] = { 0, 1, 3, 4, 5 }; // the white key left of each black key
constexpr int blackKeyWidth = 40;
constexpr int blackKeyHeight = 64;
constexpr int keyWidth = 40;
constexpr int keyHeight = 96;
constexpr int glideOn = 18;
constexpr int glideOff = 19;
} // namespace

ChordPaletteKeyboard::ChordPaletteKeyboard (Engine& e) :
    engine (e)
{
    setInterceptsMouseClicks (false, true);
    addMouseListener (this, true);

    for (size_t i = 0; i < whiteKeys.size(); ++i)
    {
        whiteKeys[i] = std::make_unique<PaletteWhiteKey> (engine, 0);
        addAndMakeVisible (*whiteKeys[i]);
    }

    renumberKeys();
    engine.getChordManager().getPalette().addListener (this, true);
    engine.getChordManager().addListener (this, true);
    engine.getChordManager().getTransformerConfigs().addListener (this, true);
    startTimerHz (30);
}

ChordPaletteKeyboard::~ChordPaletteKeyboard()
{
    stopTimer();
    engine.getChordManager().getPalette().removeListener (this);
    engine.getChordManager().removeListener (this);
    engine.getChordManager().getTransformerConfigs().removeListener (this);
    endGlide();
}

void ChordPaletteKeyboard::makeBlackKey (size_t slot, int note)
{
    auto& key = blackKeys[slot];
    juce::Rectangle<int> bounds;

    if (key != nullptr)
    {
        bounds = key->getBounds();
        removeChildComponent (key.get());
    }

    key = std::make_unique<PaletteBlackKey> (engine, note, "Turn a Transformer on or off");
    key->setBounds (bounds);
    key->onDrawerPressed = [this] (int pitch) { showTransformerDialog (pitch); };
    key->setFade (alpha);
    addAndMakeVisible (*key);
}

void ChordPaletteKeyboard::renumberKeys()
{
    const int base = engine.getChordManager().getPaletteOctave() * 12 + 24;

    for (size_t i = 0; i < whiteKeys.size(); ++i)
    {
        // A key of another note is a new key; the old one releases a chord it still sounds.
        auto& key = whiteKeys[i];
        const int note = base + whiteSemitones[i];

        if (key->getNote() != note)
        {
            const auto bounds = key->getBounds();
            removeChildComponent (key.get());

            if (mouseDownKey == key.get())
                mouseDownKey = nullptr;

            if (glideKey == key.get())
                glideKey = nullptr; // its note is still ended by glideNote

            key = std::make_unique<PaletteWhiteKey> (engine, note);
            key->onEdit = [this] (int index)
            {
                if (onEditChord)
                    onEditChord (index);
            };
            key->setBounds (bounds);
            key->setFade (alpha);
            addAndMakeVisible (*key);
        }
    }

    for (size_t i = 0; i < blackKeys.size(); ++i)
        if (blackKeys[i] == nullptr || blackKeys[i]->getNote() != base + blackSemitones[i])
            makeBlackKey (i, base + blackSemitones[i]);

    assignChordsToKeys();
}

void ChordPaletteKeyboard::assignChordsToKeys()
{
    auto& manager = engine.getChordManager();
    const int numChords = manager.getPalette().size();

    for (int i = 0; i < numWhiteKeys; ++i)
    {
        getWhiteKey (i).setChordIndex (i < numChords ? i : -1);
        getWhiteKey (i).setEmptySlot (i == numChords);
    }

    for (auto& key : blackKeys)
    {
        auto* config = manager.getTransformerConfigs().findByBlackKeyOnMessageThread (key->getNote(), 1, 1);
        key->setTransformerConfig (config);
        key->resetState();

        if (config != nullptr)
        {
            const int type = config->type.get();
            key->setDrawerEnabled (type >= 0 && type <= 2);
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
    editingTransformerPitch = pitch;
    sendActionMessage ("show midi transformer dialog");

    auto* message = makeMessage (messageIds::EditingTransformer);
    message->tree.setProperty (ids::pitch, pitch, nullptr);
    engine.getChordManager().sendMessage (message, MessageBroadcaster::sendPosted);

    assignChordsToKeys();
}

PaletteWhiteKey* ChordPaletteKeyboard::findKeyForPitch (int note)
{
    for (auto& key : whiteKeys)
        if (key->getNote() == note)
            return key.get();

    return nullptr;
}

juce::Component* ChordPaletteKeyboard::findAnyKeyForPitch (int note)
{
    if (auto* key = findKeyForPitch (note))
        return key;

    for (auto& key : blackKeys)
        if (key->getNote() == note)
            return key.get();

    return nullptr;
}

void ChordPaletteKeyboard::resized()
{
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
        const int x = juce::roundToInt (juce::jmin (l, r) + (juce::jmax (0, r - l) - blackKeyWidth) / 2.0);
        const int y = juce::roundToInt (left.getY() + (left.getHeight() - blackKeyHeight) / 2.0 - 82.0);
        getBlackKey (i).setBounds (x, y, blackKeyWidth, blackKeyHeight);
    }
}

PaletteWhiteKey* ChordPaletteKeyboard::keyAt (juce::Point<int> position)
{
    for (auto& key : whiteKeys)
        if (key->getBounds().contains (position))
            return key.get();

    return nullptr;
}

void ChordPaletteKeyboard::mouseDown (const juce::MouseEvent& event)
{
    endGlide();
    mouseDownKey = dynamic_cast<PaletteWhiteKey*> (event.eventComponent);
}

void ChordPaletteKeyboard::mouseDrag (const juce::MouseEvent& event)
{
    auto* key = keyAt (event.getEventRelativeTo (this).getPosition());

    if (key == nullptr)
        return;

    if (mouseDownKey != nullptr && key != mouseDownKey)
    {
        // The press is handed over: the pressed key ends its own chord now, so its later
        // mouse up has nothing left to release.
        mouseDownKey->releaseNow();
        mouseDownKey = nullptr;
    }

    if (key == glideKey || key == mouseDownKey)
        return;

    endGlide();
    postPaletteKeyEvent (engine, glideOn, key->getNote(), 100);
    glideKey = key;
    glideNote = key->getNote();
}

void ChordPaletteKeyboard::mouseUp (const juce::MouseEvent&)
{
    endGlide();
    mouseDownKey = nullptr;
}

void ChordPaletteKeyboard::endGlide()
{
    if (glideNote >= 0)
        postPaletteKeyEvent (engine, glideOff, glideNote, 0);

    glideKey = nullptr;
    glideNote = -1;
}

void ChordPaletteKeyboard::messageReceived (const Message& message)
{
    const auto id = message.getMessageID();

    if (id == "OctaveChanged")
        renumberKeys();
    else if (id == "ChordItemAdded" || id == "ChordItemRemoved" || id == "ChordPaletteRebuilt" || id == "ChordPaletteCleared"
             || id == "TransformerConfigListRebuilt")
        assignChordsToKeys();
}
void ChordPaletteKeyboard::timerCallback()
{
    // The chord manager publishes the played key moved into the middle octave.
    auto& manager = engine.getChordManager();
    const int active = manager.getActiveChordKey();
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
        key->setNoteState (state.isNoteOnForChannels (-1, n), entry.transformerFlag != 0, entry.hostFlag != 0, entry.sourceKind);
    }
}

void ChordPaletteKeyboard::onAlphaChanged()
{
    for (auto& key : whiteKeys)
        key->setFade (alpha);

    for (auto& key : blackKeys)
        key->setFade (alpha);
}
} // namespace brc
