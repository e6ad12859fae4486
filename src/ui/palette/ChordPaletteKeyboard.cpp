#include "ui/palette/ChordPaletteKeyboard.h"

#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Engine.h"

namespace brc
{
namespace
{
constexpr int whiteSemitones[] = { 0, 2, 4, 5, 7, 9, 11 };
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
}

ChordPaletteKeyboard::~ChordPaletteKeyboard()
{
    engine.getChordManager().getPalette().removeListener (this);
    engine.getChordManager().removeListener (this);
    endGlide();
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
            key->setBounds (bounds);
            addAndMakeVisible (*key);
        }
    }

    assignChordsToKeys();
}

void ChordPaletteKeyboard::assignChordsToKeys()
{
    const int numChords = engine.getChordManager().getPalette().size();

    for (int i = 0; i < numWhiteKeys; ++i)
        getWhiteKey (i).setChordIndex (i < numChords ? i : -1);
}

PaletteWhiteKey* ChordPaletteKeyboard::findKeyForPitch (int note)
{
    for (auto& key : whiteKeys)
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
    else if (id == "ChordItemAdded" || id == "ChordItemRemoved" || id == "ChordPaletteRebuilt" || id == "ChordPaletteCleared")
        assignChordsToKeys();
}
} // namespace brc
