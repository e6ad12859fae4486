#include "ui/palette/PaletteWhiteKey.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/EventBuffer.h"
#include "ui/palette/ChordKeyLabel.h"

namespace brc
{
namespace
{
constexpr int paletteKeyOn = 22;
constexpr int paletteKeyOff = 23;
} // namespace

void postPaletteKeyEvent (Engine& engine, int kind, int note, int velocity)
{
    auto& queue = engine.getUiEventQueue();
    MidiEvent event (kind, note, velocity, 16);
    event.setSamplePosition (1);

    const juce::ScopedLock lock (queue.lock);
    queue.events.addEvent (event);
}

PaletteWhiteKey::PaletteWhiteKey (Engine& e, int midiNote) :
    engine (e),
    note (midiNote)
{
    setInterceptsMouseClicks (true, false);
}

PaletteWhiteKey::~PaletteWhiteKey()
{
    release();
}

void PaletteWhiteKey::setChordIndex (int index)
{
    if (index == chordIndex)
        return;

    release();
    chordIndex = index;
    repaint();
}

ChordItem* PaletteWhiteKey::getChord() const
{
    auto& palette = engine.getChordManager().getPalette();
    return chordIndex >= 0 && chordIndex < palette.size() ? palette.getObject (chordIndex) : nullptr;
}

juce::String PaletteWhiteKey::getHelpText() const
{
    const auto* chord = getChord();
    return chord == nullptr ? juce::String() : "Play: " + chordKeyLabel (engine, *chord);
}

void PaletteWhiteKey::mouseDown (const juce::MouseEvent& event)
{
    if (event.position.y >= static_cast<float> (bodyHeight) || pressed)
        return;

    const auto* chord = getChord();

    if (chord == nullptr || chord->getNotes().chord.notes.isEmpty())
        return;

    postPaletteKeyEvent (engine, paletteKeyOn, note, 100);
    pressed = true;
    repaint();
}

void PaletteWhiteKey::mouseUp (const juce::MouseEvent&)
{
    release();
}

void PaletteWhiteKey::release()
{
    if (!pressed)
        return;

    postPaletteKeyEvent (engine, paletteKeyOff, note, 0);
    pressed = false;
    repaint();
}

void PaletteWhiteKey::setNoteOn (bool isOn)
{
    if (noteOn == isOn)
        return;

    noteOn = isOn;
    repaint();
}

void PaletteWhiteKey::paint (juce::Graphics& g)
{
    const auto body = getLocalBounds().toFloat().withHeight (static_cast<float> (juce::jmin (bodyHeight, getHeight())));
    const bool hasChord = getChord() != nullptr;
    const auto text = Palette::text;
    const auto accent = Palette::accent;

    const bool lit = pressed || noteOn;
    g.setColour (lit ? accent : text.withAlpha (hasChord ? 0.8f : 0.1f));
    g.fillRoundedRectangle (body, 20.0f);

    if (hasChord)
    {
        g.setColour (lit ? Palette::background : Palette::background.withAlpha (0.8f));
        g.setFont (juce::Font (20.0f));
        g.drawText (juce::String (chordIndex + 1), body, juce::Justification::centred, true);
    }
}
} // namespace brc
