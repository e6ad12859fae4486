/*
 * Plays notes from mouse presses and shows on the keys what the engine sounds. A press is handled
 * twice: first by the key under the pointer, which posts its own note, then by the keyboard, which
 * listens to its keys' mouse events and remembers the pressed one. Once a drag reaches another
 * key, the keyboard has the pressed key end its note and posts the following notes itself. Display
 * runs the other way: a timer copies the engine's note state and the shown chord into the keys,
 * which choose their colours from it when painted.
 */
#include "ui/palette/ChromaticKeyboard.h"

#include "chords/ChordManager.h"
#include "core/BrcKeyboardState.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/EventBuffer.h"
#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "ui/palette/Keyboard.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "core/NoteNames.h"

namespace brc
{
namespace
{
constexpr int keyOn = 16;
constexpr int keyOff = 17;
constexpr int whiteSemitones[] = { 0, 2, 4, 5, 7, 9, 11 };
// Index within the octave of the white key left of each black key, parallel to blackSemitones:
// entry 2 is white key 3 (semitone 5), left of semitone 6.
constexpr int blackLeftWhite[] = { 0, 1, 3, 4, 5 };
constexpr int blackSemitones[] = { 1, 3, 6, 8, 10 };

bool quantizeIsOn (Engine& engine)
{
    auto& presets = engine.getPresetManager();
    return presets.getPresetExtras() != nullptr && presets.shouldQuantizeNotesToScale();
}
} // namespace

ChromaticKey::ChromaticKey (Engine& e, Keyboard* keyboardArea, int midiNote) :
    Key (e, keyboardArea, midiNote)
{
}

ChromaticKey::~ChromaticKey()
{
    stopTimer();
    releaseNow();
}

bool ChromaticKey::isBlack() const noexcept
{
    const int pc = getNote() % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

juce::String ChromaticKey::getOctaveLabel() const
{
    return getNote() % 12 == 0 ? keyboardNoteName (getNote()) : juce::String();
}

bool ChromaticKey::isInPlayingArea (juce::Point<float> p) const
{
    if (! isBlack())
        return p.y < static_cast<float> (whiteBodyHeight);

    // The circle has radius 20 (400 is its square) and rests on the key's bottom edge. In a 64 px
    // key the centre is (20, 44): a press at (6, 34) gives 196 + 100 = 296 and plays, one at (5,
    // 30) gives 225 + 196 = 421 and does not.
    const float dx = p.x - 20.0f;
    const float dy = p.y - static_cast<float> (getHeight() - 20);
    return dx * dx + dy * dy <= 400.0f;
}

void ChromaticKey::mouseDown (const juce::MouseEvent& event)
{
    // A second button pressed while the key is held must not post another note-on, because only
    // one note-off follows.
    if (pressed || ! isInPlayingArea (event.position))
        return;

    postOwnNoteOn();
    pressed = true;
    repaint();
}

void ChromaticKey::mouseUp (const juce::MouseEvent&)
{
    releaseNow();
}

void ChromaticKey::releaseNow()
{
    // A release ends the note only after a press that sounded.
    if (! pressed)
        return;

    postOwnNoteOff();
    pressed = false;
    repaint();
}

bool ChromaticKey::isExitHeldByKeyboard() const
{
    auto* owner = findParentComponentOfClass<ChromaticKeyboard>();
    return owner != nullptr && owner->getReleasedKey() == this;
}

juce::Colour ChromaticKey::getBodyColour() const
{
    const int source = getNoteSource();
    const bool sounding = pressed || (isNoteOn() && source != 18 && source != 22 && source != 24);

    if (sounding)
    {
        // The order decides: the key's own press stays accent whatever the source, and a highlight
        // wins over slate, so a highlighted note of kind 29 is cyan.
        if (! pressed && (hasPrimaryHighlight() || source == 26))
            return Palette::cyan;

        if (! pressed && source == 29)
            return Palette::slate;

        return Palette::accent;
    }

    if (isMarked())
        return Palette::greyTeal.withAlpha (0.8f);

    const bool quantize = quantizeIsOn (engine);
    // The quantize test is needed besides isInScale: with quantizing off, updateScaleMarks marks
    // no key as in scale, and the whole keyboard would be dimmed.
    const float scaleAlpha = quantize && ! isInScale() ? 0.3f : 1.0f;
    // The keyboard sits on the editor's dark background: a black key glows in the control
    // colour (the background colour would not show).
    const auto base = isBlack() ? Palette::control : Palette::text;
    const auto colour = juce::Colours::transparentBlack.interpolatedWith (base, hoverValue.position);
    return colour.withMultipliedAlpha (scaleAlpha);
}

void ChromaticKey::paint (juce::Graphics& g)
{
    const auto body = getBodyColour();
    const int source = getNoteSource();
    // Same condition as in getBodyColour; change both together, or the dark outline of lit keys no
    // longer matches the fill.
    const bool lit = pressed || (isNoteOn() && source != 18 && source != 22 && source != 24);
    const bool quantize = quantizeIsOn (engine);
    const float scaleAlpha = quantize && ! isInScale() ? 0.3f : 1.0f;
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());

    if (isBlack())
    {
        const auto circle = juce::Rectangle<float> (0.0f, h - blackBodySize, blackBodySize, blackBodySize);
        g.setColour (body);
        g.fillEllipse (circle);
        g.setColour ((lit ? juce::Colours::black.withAlpha (0.15f) : Palette::text.withAlpha (0.25f)).withMultipliedAlpha (scaleAlpha));
        g.drawEllipse (circle.reduced (1.0f), 2.0f); // a 2 px outline inside the circle
        return;
    }

    const auto bar = juce::Rectangle<float> (0.0f, 0.0f, w, static_cast<float> (juce::jmin (whiteBodyHeight, getHeight())));
    g.setColour (body);
    g.fillRoundedRectangle (bar, 20.0f);
    g.setColour ((lit ? juce::Colours::black.withAlpha (0.15f) : Palette::text.withAlpha (0.4f)).withMultipliedAlpha (scaleAlpha));
    drawInsetRoundedRect (g, bar, 2.0f, 20.0f);

    if (const auto label = getOctaveLabel(); label.isNotEmpty())
    {
        g.setColour (Palette::text.withAlpha (0.4f));
        g.setFont (getFont (15));
        g.drawText (label, juce::Rectangle<int> (0, getHeight() - 16, getWidth(), 18), juce::Justification::centred, false);
    }
}

//==============================================================================
ChromaticKeyboard::ChromaticKeyboard (Engine& e, Keyboard* keyboardArea) :
    engine (e),
    keyboard (keyboardArea)
{
    // The keyboard takes no clicks itself, so presses in the gaps fall through to what lies behind
    // it, while the listener registration brings it the mouse events of its keys.
    setInterceptsMouseClicks (false, true);
    addMouseListener (this, true);

    if (auto extras = engine.getPresetManager().getPresetExtras())
    {
        auto* undo = &engine.getPresetManager().getUndoManager();
        quantizeValue.referTo (extras->getState().getPropertyAsValue (ids::quantizeNotesToScale, undo));
        scaleValue.referTo (extras->getState().getPropertyAsValue (ids::sessionScale, undo));
        keyValue.referTo (extras->getState().getPropertyAsValue (ids::sessionKey, undo));
    }

    for (auto* v : { &quantizeValue, &scaleValue, &keyValue })
        v->addListener (this);

    for (int note = lowestNote; note <= highestNote; ++note)
    {
        auto& key = keys[static_cast<size_t> (note - lowestNote)];
        key = std::make_unique<ChromaticKey> (engine, keyboard, note);
        addAndMakeVisible (*key);
    }

    startTimerHz (30);
    updateScaleMarks (static_cast<bool> (quantizeValue.getValue()));
}

ChromaticKeyboard::~ChromaticKeyboard()
{
    stopTimer();

    for (auto* v : { &quantizeValue, &scaleValue, &keyValue })
        v->removeListener (this);

    endGlide();
}

void ChromaticKeyboard::showChord (ChordItem* chord, bool transposeToSessionKey)
{
    shownChord = chord;
    transposeShownChord = transposeToSessionKey;
}

void ChromaticKeyboard::updateScaleMarks (bool quantize)
{
    auto& presets = engine.getPresetManager();

    for (auto& key : keys)
        key->setInScale (quantize && presets.isNoteInScale (key->getNote()));
}

void ChromaticKeyboard::valueChanged (juce::Value&)
{
    updateScaleMarks (static_cast<bool> (quantizeValue.getValue()));
}

void ChromaticKeyboard::timerCallback()
{
    auto& manager = engine.getChordManager();
    auto& state = engine.getKeyboardState();
    juce::Array<int> chordNotes;

    if (shownChord != nullptr && manager.isChordMode())
    {
        // Read on each tick, so the marks follow a change of the key transposition.
        const int t = transposeShownChord ? manager.getKeyTransposition() : 0;

        for (auto n : shownChord->getPlaybackNotes().chord.notes)
            chordNotes.add (n + t);
    }

    for (auto& key : keys)
    {
        const int n = key->getNote();
        const auto entry = state.getKeyEntry (n);
        const bool held = state.isNoteOnForChannels (-1, n) && entry.sourceKind != 24;
        key->setNoteOn (held);
        key->setMarked (chordNotes.contains (n));
        key->setPrimaryHighlight (entry.transformerFlag != 0);
        key->setSecondaryHighlight (entry.hostFlag != 0);
        key->setNoteSource (entry.sourceKind);
    }

    // Repaints only the keys whose flag is set, instead of all 84 on every tick.
    for (auto& key : keys)
        if (key->consumeRepaintFlag())
            key->repaint();
}

void ChromaticKeyboard::resized()
{
    const int numWhite = 49;
    const int top = getHeight() - 96;
    // Spare width is shared among the 48 spaces between white keys: at 2440 px, (2440 - 1960) / 48
    // = 10, so white key 3 starts at 3 x 50 = 150. Up to 1960 px the gap is 0 and the keys keep
    // their 40 px, even past the right edge.
    const double gap = getWidth() > numWhite * 40 ? (getWidth() - numWhite * 40) / static_cast<double> (numWhite - 1) : 0.0;
    std::array<juce::Rectangle<int>, 49> whiteCells;
    int w = 0;

    for (int octave = 0; octave < 7; ++octave)
        for (int s : whiteSemitones)
        {
            const auto cell = juce::Rectangle<int> (juce::roundToInt (w * (40.0 + gap)), top, 40, 96);
            whiteCells[static_cast<size_t> (w++)] = cell;
            getKey (lowestNote + octave * 12 + s).setBounds (cell);
        }

    for (int octave = 0; octave < 7; ++octave)
        for (int j = 0; j < 5; ++j)
        {
            const auto& left = whiteCells[static_cast<size_t> (7 * octave + blackLeftWhite[j])];
            const auto& right = whiteCells[static_cast<size_t> (7 * octave + blackLeftWhite[j] + 1)];
            const int l = left.getX();
            const int r = right.getRight();
            // Centres the black key over its two neighbours: with white keys at 0 and 50 the span
            // is 0..90, so x = (90 - 40) / 2 = 25.
            const int x = juce::roundToInt ((juce::jmax (r - l, 0) - 40) / 2.0 + juce::jmin (r, l));
            // 16 + top - 82 puts the key at top - 66, so its 64 px end 2 px above the white keys.
            const int y = juce::roundToInt ((left.getHeight() - 64) / 2.0 + left.getY() - 82);
            getKey (lowestNote + octave * 12 + blackSemitones[j]).setBounds (x, y, 40, 64);
        }
}

// Tests whole bounds, not the playing area, so a drag also sounds a white key from its label strip
// or a black key from a corner outside the circle.
ChromaticKey* ChromaticKeyboard::keyAt (juce::Point<int> position)
{
    for (int pass = 0; pass < 2; ++pass)
        for (auto& key : keys)
            if (key->isBlack() == (pass == 1) && key->isVisible() && key->getBounds().contains (position))
                return key.get();

    return nullptr;
}

void ChromaticKeyboard::mouseDown (const juce::MouseEvent& event)
{
    endGlide();
    // Set even when the press missed the playing area and sounded nothing; dragging on from there
    // still starts a glide.
    pressedKey = dynamic_cast<ChromaticKey*> (event.eventComponent);
    releasedKey = nullptr;
    // Without the cancel, a wait left from the last release could fire during this press and
    // forget a key just handed over.
    releasedKeyClear.cancel();
}

void ChromaticKeyboard::mouseDrag (const juce::MouseEvent& event)
{
    // JUCE keeps sending drags to the key that got the press, in that key's coordinates; keyAt
    // needs the keyboard's.
    auto* key = keyAt (event.getEventRelativeTo (this).getPosition());

    if (key == nullptr)
        return; // between the keys the glide note keeps sounding

    if (pressedKey != nullptr && key != pressedKey)
    {
        // The press is handed over: the pressed key ends its note, fades and lets go of its
        // legend highlight; its own mouse exit comes only after the release and is ignored.
        releasedKey = pressedKey;

        if (auto* chromatic = dynamic_cast<ChromaticKey*> (pressedKey))
            chromatic->releaseNow();

        pressedKey->startReleaseFade();

        if (auto* area = releasedKey->getKeyboard())
            area->setLegendKeyHighlight (releasedKey->getNote(), false, false);

        // With this cleared, dragging back onto the first key plays it as a glide key like the
        // others.
        pressedKey = nullptr;
    }

    if (key == glideKey || key == pressedKey)
        return;

    // Dragging from 60 over 62 to 64 gives off 60 (posted by the key itself), on 62, off 62, on
    // 64; the release then posts off 64.
    if (glideNote >= 0)
        postKeyEvent (engine, keyOff, glideNote, 0, 1);

    postKeyEvent (engine, keyOn, key->getNote(), 100, 1);
    glideKey = key;
    glideNote = key->getNote();
}

void ChromaticKeyboard::mouseUp (const juce::MouseEvent&)
{
    endGlide();
    pressedKey = nullptr;

    if (releasedKey != nullptr)
    {
        if (auto* area = releasedKey->getKeyboard())
            area->setLegendKeyHighlight (releasedKey->getNote(), false, false);

        releasedKeyClear.start (0.05, [this] { releasedKey = nullptr; });
    }
}

void ChromaticKeyboard::endGlide()
{
    if (glideNote >= 0)
        postKeyEvent (engine, keyOff, glideNote, 0, 1);

    glideKey = nullptr;
    glideNote = -1;
}
} // namespace brc
