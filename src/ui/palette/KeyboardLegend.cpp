/*
 * Draws a seven-octave miniature keyboard with two windows over it: a draggable one that covers
 * three octaves, and a passive one that marks the octaves mapped to the chord palette. Scrolling
 * runs from the mouse handlers into position, whose onChange stores the page in the UI settings
 * and moves the window; a change made to that setting elsewhere arrives through
 * valueTreePropertyChanged. Key colours take another path: timer ticks poll the keyboard state and
 * the chord manager, while messages flag the active transformer keys and renumber the chords. Both
 * windows are measured from the white keys, so the keys must be laid out first.
 */
#include "ui/palette/KeyboardLegend.h"

#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/BrcKeyboardState.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/PropertyStorage.h"
#include "core/SettingsManager.h"
#include "ui/palette/Keyboard.h"
#include "ui/palette/PaletteBlackKey.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>

namespace brc
{
namespace
{
// Semitones above the octave's C; the position in the table is also the key's index within its
// octave.
constexpr int whiteOffsets[] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int blackOffsets[] = { 1, 3, 6, 8, 10 };
// For each black key, the index of the white key on its left within the octave. Index 2 is absent
// because no black key lies between E and F.
constexpr int blackLeftWhite[] = { 0, 1, 3, 4, 5 };
// The highest scroll position, not the number of stops: seven octaves less the three in the window
// leave positions 0 to 4.
constexpr int numPages = 4;

// The idle colour of the legend's black keys (see LegendKey::getFillColour).
const juce::Colour blackKeyIdle = Palette::textDim;
} // namespace

//==============================================================================
KeyboardLegend::LegendKey::LegendKey (KeyboardLegend& o, int midiNote, bool isBlackKey) :
    owner (o), note (midiNote), black (isBlackKey)
{
    // Clicks pass through the keys, so a press beside the window lands on the legend itself and
    // can start a drag too.
    setInterceptsMouseClicks (false, false);
}

// The order of the tests is the priority of the states. On a black key an active transformer
// outranks a sounding note, and source 29 dims the key even when no note is on; on a white key the
// source counts only while the note sounds.
juce::Colour KeyboardLegend::LegendKey::getFillColour() const
{
    if (! black)
    {
        if (noteOn)
        {
            if (heldSource == 18 || heldSource == 20 || heldSource == 24 || heldSource == 26)
                return Palette::cyan;

            return heldSource == 29 ? Palette::slate : Palette::accent;
        }

        if (highlighted)
            return Palette::text;

        return marked ? Palette::greyTeal.withAlpha (0.8f) : Palette::text.withAlpha (0.3f);
    }

    // The palette octave with one octave on either side: for p = 2 this accepts notes 36 to 71,
    // with 48 to 59 in the middle.
    const int p = owner.paletteOctave();
    const bool inRange = note >= 12 * (p + 1) && note <= 12 * p + 47;

    if (transformerActive && inRange && owner.chordMode)
        return PaletteBlackKey::performanceKindFor (note) > 0 ? Palette::orange : Palette::accent;

    if (noteOn)
    {
        if (heldSource == 29)
            return Palette::textDim;

        return (heldSource == 18 || heldSource == 20 || heldSource == 26) ? Palette::cyan : Palette::accent;
    }

    if (heldSource == 29)
        return Palette::textDim;

    if (marked)
        return Palette::greyTeal.withAlpha (0.8f);

    // The legend sits on the editor's dark background, where dots in the background colour
    // would not show: the black keys take the dim text colour.
    return highlighted ? Palette::text : blackKeyIdle.withAlpha (0.3f);
}

// Called for every key on each refresh, so it packs the look into one integer and repaints only on
// a difference. Anything new that paint depends on must be added here too, or the key keeps its
// old picture.
void KeyboardLegend::LegendKey::repaintIfLookChanged()
{
    // What paint draws, as text: the fill, the number in the palette octave, the ring.
    const bool number = ! black && owner.chordMode && inPaletteOctave && chordNumber != -1;
    const bool ring = black && transformerActive && owner.chordMode;
    const bool darkRing = ring && (owner.engine.getChordManager().isMomentaryMode() || PaletteBlackKey::performanceKindFor (note) > 0);
    // Bits 0 to 31 hold the colour, 32 to 47 the number plus one (0 means no number is drawn), 48
    // and 49 the ring and its dark form. Bit 50 is set in every look, so a packed value can't be
    // zero.
    const auto look = (juce::uint64) getFillColour().getARGB() | ((juce::uint64) (number ? chordNumber + 1 : 0) & 0xffff) << 32
                    | (juce::uint64) (ring ? 1 : 0) << 48 | (juce::uint64) (darkRing ? 1 : 0) << 49 | (juce::uint64) 1 << 50;

    if (look == shownLook)
        return;

    shownLook = look;
    repaint();
}

void KeyboardLegend::LegendKey::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto body = juce::Rectangle<float> (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));
    g.setColour (getFillColour());

    if (! black)
    {
        g.fillRoundedRectangle (body, w / 2.0f);

        // Keys in the neighbouring octaves carry chord numbers as well, but only those flagged as
        // in the palette octave print them.
        if (owner.chordMode && inPaletteOctave && chordNumber != -1)
        {
            g.setColour (Palette::background.withAlpha (0.8f));
            g.setFont (getFont (15).withHeight (juce::jmax (1.0f, h - 6.0f)));
            g.drawText (juce::String (chordNumber), getLocalBounds(), juce::Justification::centred, true);
        }

        return;
    }

    g.fillEllipse (body);

    if (transformerActive && owner.chordMode)
    {
        const bool dark = owner.engine.getChordManager().isMomentaryMode() || PaletteBlackKey::performanceKindFor (note) > 0;
        g.setColour (dark ? juce::Colours::black.withAlpha (0.15f) : Palette::accent);
        g.drawEllipse (body.reduced (1.0f), 2.0f);
    }
}

//==============================================================================
KeyboardLegend::ViewportWindow::ViewportWindow()
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

// Press and release run the same animation in opposite directions, so letting go early fades back
// from the level reached.
void KeyboardLegend::ViewportWindow::mouseDown (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    pressAmount.restart (true);
    startAnimationTimer (50);
}

void KeyboardLegend::ViewportWindow::mouseUp (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    pressAmount.restart (false);
    startAnimationTimer (50);
}

void KeyboardLegend::ViewportWindow::advanceAnimation()
{
    pressAmount.advance (deltaSeconds);

    // The timer stops once the value has settled, but the repaint below still runs, so the final
    // state gets drawn.
    if (pressAmount.isResting())
        stopTimer();

    repaint();
}

void KeyboardLegend::ViewportWindow::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const float press = pressAmount.position;

    g.setColour (Palette::text.withAlpha (0.6f));
    g.fillRect (0.0f, 0.0f, w, 3.0f);

    // At rest only the bar along the top shows; the glow and the range text exist just while the
    // window is pressed or fading.
    if (press <= 0.0f)
        return;

    const auto glow = Palette::text.withAlpha (0.8f * press);
    g.setGradientFill (juce::ColourGradient (glow, w / 2.0f, 0.0f, glow.withAlpha (0.0f), w / 2.0f, h, false));
    g.fillRect (getLocalBounds());

    g.setColour (Palette::background.withMultipliedAlpha (press));
    g.setFont (getFont (22, true).withHeight (30.0f));
    g.drawText (rangeText, getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
KeyboardLegend::ChordPaletteWindow::ChordPaletteWindow (KeyboardLegend& o) : owner (o)
{
    setInterceptsMouseClicks (false, false);
}

void KeyboardLegend::ChordPaletteWindow::paint (juce::Graphics& g)
{
    if (! owner.chordMode)
        return;

    const int o = owner.paletteOctave();
    // The octave below is missing at palette octave 0 and the one above at 6, so there are two
    // segments at those ends and three in between. These limits must agree with
    // updateChordPaletteWindow, which sets the width being divided here.
    const int below = juce::jmin (o, 1);
    const int above = juce::jmin (6 - o, 1);
    const int segments = below + 1 + above;
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const float m = w / static_cast<float> (segments);

    const auto font = getFont (23).withHeight (18.0f);
    g.setFont (font);
    g.setColour (Palette::text.withAlpha (0.5f));

    auto draw = [&] (const juce::String& text, float start, float margin, float y, int height)
    {
        const float textWidth = font.getStringWidthFloat (text);
        // Centres the text in its segment but keeps it at least margin from the left edge. The
        // inner jmax stops the upper limit falling below the lower one when the text is wider than
        // the segment.
        const float x = juce::jlimit (start + margin, juce::jmax (start + margin, start + m - margin - textWidth),
                                      start + (m - textWidth) / 2.0f);
        g.drawFittedText (text, juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (textWidth), height,
                          juce::Justification::centredLeft, 1, 0.0f);
    };

    draw ("Chords", static_cast<float> (below) * m, 6.0f, h - 17.0f, 20);

    if (below == 1)
        draw ("-1 oct", 0.0f, 4.0f, h - 15.0f, 16);

    if (above == 1)
        draw ("+1 oct", static_cast<float> (segments - 1) * m, 4.0f, h - 15.0f, 16);
}

//==============================================================================
KeyboardLegend::KeyboardLegend (Engine& e) : engine (e)
{
    // Set before any scrolling can happen; the destructor clears it again because the lambda holds
    // a raw this.
    position.onChange = [this] (double p) { positionChanged (p); };

    for (int octave = 0; octave < 7; ++octave)
    {
        const int base = lowestNote + 12 * octave;

        for (int i = 0; i < 7; ++i)
        {
            auto& key = whiteKeys[static_cast<size_t> (7 * octave + i)];
            key = std::make_unique<LegendKey> (*this, base + whiteOffsets[i], false);
            addAndMakeVisible (*key);
        }

        for (int i = 0; i < 5; ++i)
        {
            auto& key = blackKeys[static_cast<size_t> (5 * octave + i)];
            key = std::make_unique<LegendKey> (*this, base + blackOffsets[i], true);
            addAndMakeVisible (*key);
        }
    }

    // Added after the keys so that both windows lie above them, with the draggable one on top to
    // receive the mouse.
    addAndMakeVisible (chordPaletteWindow);
    addAndMakeVisible (viewportWindow);
    // The window takes the presses made on it, so the legend listens to it and handles them in its
    // own mouseDown, mouseDrag and mouseUp.
    viewportWindow.addMouseListener (this, true);

    auto& manager = engine.getChordManager();
    manager.addListener (this, true);
    manager.getPalette().addListener (this, true);
    uiSettings = engine.getSettingsManager().getUiState();

    // Supplies page 2 when nothing is stored yet. This comes before addListener, so the write
    // doesn't call back into a half-built legend.
    if (! uiSettings.hasProperty (ids::keyboardViewportFirstOctave))
        uiSettings.setProperty (ids::keyboardViewportFirstOctave, 2, nullptr);

    uiSettings.addListener (this);
    chordMode = manager.isChordMode();
}

KeyboardLegend::~KeyboardLegend()
{
    stopTimer();
    uiSettings.removeListener (this);
    engine.getChordManager().removeListener (this);
    engine.getChordManager().getPalette().removeListener (this);
    viewportWindow.removeMouseListener (this);
    position.onChange = nullptr;

    // The keyboard may have been given another legend since, and that link must stay; linkKeyboard
    // makes the same check.
    if (keyboard != nullptr && keyboard->getLegend() == this)
        keyboard->setLegend (nullptr);
}

int KeyboardLegend::paletteOctave() const
{
    return engine.getChordManager().getPaletteOctave();
}

// Keeps the link mutual by releasing the old keyboard before attaching the new one. Null just
// unlinks.
void KeyboardLegend::linkKeyboard (Keyboard* keyboardArea)
{
    if (keyboard != nullptr && keyboard->getLegend() == this)
        keyboard->setLegend (nullptr);

    keyboard = keyboardArea;

    if (keyboard != nullptr)
        keyboard->setLegend (this);
}

void KeyboardLegend::syncFromSettings()
{
    // A stored position between two pages (the editor closed while the window was still sliding
    // to one) comes back on the nearest page, and is stored so, for the viewport to follow.
    const double stored = static_cast<double> (uiSettings.getProperty (ids::keyboardViewportFirstOctave, 2));
    // Clamps first, then rounds: a stored 2.6 becomes page 3 and a stored 9 becomes page 4.
    position.setPosition (std::round (juce::jlimit (0.0, static_cast<double> (numPages), stored)));

    if (stored != position.getPosition())
        uiSettings.setPropertyExcludingListener (this, ids::keyboardViewportFirstOctave, position.getPosition(), nullptr);

    setScrollProportion (static_cast<float> (position.getPosition() / numPages));
}

// Maps 0 to 1 onto the free travel of the window. With a strip of 588 pixels and a window of 252
// the travel is 336, so 0.5 moves it 168 pixels, which is 14 white keys or two octaves, and the
// text reads "C2 to C4".
void KeyboardLegend::setScrollProportion (float proportion)
{
    if (whiteKeys[0] == nullptr)
        return;

    const float x0 = static_cast<float> (whiteKeys[0]->getX());
    viewportWindow.setTopLeftPosition (static_cast<int> (x0 + (stripWidth - viewWidth) * proportion), 0);
    const int n = juce::roundToInt (proportion * numPages);
    viewportWindow.rangeText = "C" + juce::String (n) + " to C" + juce::String (n + 2);
    viewportWindow.repaint();
    repaint();
}

// Returns null for a note outside the legend, which callers must check.
KeyboardLegend::LegendKey* KeyboardLegend::findKey (int note)
{
    for (auto& key : whiteKeys)
        if (key->getNote() == note)
            return key.get();

    for (auto& key : blackKeys)
        if (key->getNote() == note)
            return key.get();

    return nullptr;
}

// Places the palette window and hands out the chord numbers. It reads key bounds, so resized must
// have set them for the geometry to be right.
void KeyboardLegend::updateChordPaletteWindow()
{
    const int o = engine.getPropertyStorage().getChordPaletteOctave();
    const int first = o - 1;
    // Gives 2 octaves for o = 0 or 6 and 3 for 1 to 5. At o = 6 the window starts at white key 35
    // and spans 14 keys, ending exactly at the last one, 48.
    const int count = 3 + juce::jmin (o - 1, 0) - juce::jmax (o - 5, 0);
    const int firstWhite = juce::jmin (juce::jmax (7 * first, 0), 48);
    // Used only to measure a width from key 0, not as the real last key: 3 octaves give index 20
    // and so 21 cells.
    const int lastWhite = juce::jlimit (0, 48, 7 * count - 1);

    chordPaletteWindow.setSize (juce::jmax (0, whiteKeys[static_cast<size_t> (lastWhite)]->getRight() - whiteKeys[0]->getX()), getHeight());
    chordPaletteWindow.setTopLeftPosition (whiteKeys[static_cast<size_t> (firstWhite)]->getX(), 0);

    // Clears every key first, as the octaves numbered last time may lie outside the new range.
    for (auto& key : whiteKeys)
        key->setChordNumber (-1, false);

    const int numChords = engine.getChordManager().getPalette().size();
    const int base = 12 * o + 24;

    for (int j = 0; j < count; ++j)
        for (int k = 0; k < 7; ++k)
        {
            auto& key = *whiteKeys[static_cast<size_t> (juce::jmin (7 * juce::jmax (first, 0) + 7 * j + k, 48))];

            // The first seven chords sit on the seven white keys of each octave. With five chords,
            // keys 0 to 4 get 1 to 5 and the other two get none.
            if (k < numChords)
                key.setChordNumber (k + 1, base <= key.getNote() && key.getNote() <= base + 11);
            else
                key.setChordNumber (-1, false);
        }

    chordPaletteWindow.repaint();
    repaint();
}

// Lists the captions from left to right under the same end conditions as the palette window's
// paint; empty when chord mode is off.
juce::StringArray KeyboardLegend::getChordWindowLabels() const
{
    if (! chordMode)
        return {};

    const int o = engine.getPropertyStorage().getChordPaletteOctave();
    juce::StringArray labels;

    if (o >= 1)
        labels.add ("-1 oct");

    labels.add ("Chords");

    if (o <= 5)
        labels.add ("+1 oct");

    return labels;
}

void KeyboardLegend::refreshKeyStates()
{
    auto& manager = engine.getChordManager();

    // Chord mode has no broadcast of its own here; follow the chord manager's flag.
    if (manager.isChordMode() != chordMode)
    {
        // Updated before the key loop, because the keys read owner.chordMode when they work out
        // their look.
        chordMode = manager.isChordMode();
        updateChordPaletteWindow();
    }

    // Reset on each pass, so marks disappear once the chord is no longer shown or the keyboard is
    // unlinked.
    shownChord = nullptr;
    bool transpose = true;

    if (keyboard != nullptr)
    {
        shownChord = keyboard->getChromaticKeyboard().getShownChord();
        transpose = keyboard->getChromaticKeyboard().isTransposingShownChord();
    }

    juce::Array<int> chordNotes;

    if (shownChord != nullptr && manager.isChordMode())
    {
        // The marks follow the transposed pitch: with a key transposition of 2, a chord note 60
        // marks key 62.
        const int t = transpose ? manager.getKeyTransposition() : 0;

        for (auto n : shownChord->getPlaybackNotes().chord.notes)
            chordNotes.add (n + t);
    }

    auto& state = engine.getKeyboardState();

    // Walks both arrays through a pointer to their first element; comparing that pointer tells
    // which size applies.
    for (auto* keys : { &whiteKeys[0], &blackKeys[0] })
    {
        const size_t count = keys == &whiteKeys[0] ? whiteKeys.size() : blackKeys.size();

        for (size_t i = 0; i < count; ++i)
        {
            auto& key = *keys[i];
            const int n = key.getNote();
            // The mask -1 has all channel bits set, so a note on any channel lights the key.
            key.setNoteOn (state.isNoteOnForChannels (-1, n));
            key.setMarked (chordNotes.contains (n));
            key.setHeldSource (state.getKeyEntry (n).sourceKind);
            // Must come after the setters above, since it compares the finished state with what
            // was last drawn.
            key.repaintIfLookChanged();
        }
    }
}

// Lays out the white keys first, then the black keys from their bounds, and last the two windows,
// which need both. The two paths keep the same shapes for paint to fill in one go.
void KeyboardLegend::resized()
{
    // 49 white cells of 12 x 20 in the middle of the legend.
    const int stripW = 49 * 12;
    const int left = (getWidth() - stripW) / 2;
    const int top = (getHeight() - 20) / 2;

    whiteKeyShapes.clear();
    blackKeyShapes.clear();

    for (size_t i = 0; i < whiteKeys.size(); ++i)
    {
        const auto cell = juce::Rectangle<int> (left + 12 * static_cast<int> (i), top, 12, 20);
        whiteKeys[i]->setBounds (cell);
        const auto r = cell.toFloat();
        whiteKeyShapes.addRoundedRectangle (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 2.0f, 0.0f),
                                            juce::jmax (r.getHeight() - 2.0f, 0.0f), (r.getWidth() - 1.0f) / 2.0f);
    }

    stripWidth = static_cast<float> (whiteKeys.back()->getRight() - whiteKeys.front()->getX());

    for (int o = 0; o < 7; ++o)
        for (int j = 0; j < 5; ++j)
        {
            const auto& l = whiteKeys[static_cast<size_t> (7 * o + blackLeftWhite[j])]->getBounds();
            const auto& r = whiteKeys[static_cast<size_t> (7 * o + blackLeftWhite[j] + 1)]->getBounds();
            // Centres the 12 pixel dot on the border between its two white neighbours: with the
            // left cell at x = 106 the pair spans 24 pixels and the dot starts at 112.
            const int x = juce::roundToInt ((juce::jmax (r.getRight() - l.getX(), 0) - 12) / 2.0 + juce::jmin (r.getRight(), l.getX()));
            // Works out to 12 pixels above the white cell, so the dots form a row that ends where
            // the white keys begin.
            const int y = juce::roundToInt ((l.getHeight() - 12) / 2.0 + l.getY() - 16);
            auto& key = *blackKeys[static_cast<size_t> (5 * o + j)];
            key.setBounds (x, y, 12, 12);
            blackKeyShapes.addEllipse (static_cast<float> (x + 1), static_cast<float> (y + 1), 10.0f, 10.0f);
        }

    // Key 20 is the last white key of the third octave, so the window is 21 cells wide.
    viewWidth = static_cast<float> (juce::jmax (whiteKeys[20]->getRight() - whiteKeys[0]->getX(), 0));
    viewportWindow.setSize (static_cast<int> (viewWidth), getHeight());
    updateChordPaletteWindow();
    setScrollProportion (static_cast<float> (position.getPosition() / numPages));
}

// Drawn beneath the key components, whose idle fills are translucent, so these shapes brighten the
// keys inside the windows.
void KeyboardLegend::paint (juce::Graphics& g)
{
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (viewportWindow.getBounds());
        g.setColour (Palette::text.withAlpha (0.7f));
        g.fillPath (whiteKeyShapes);
        g.setColour (blackKeyIdle.withAlpha (0.6f));
        g.fillPath (blackKeyShapes);
    }

    if (! chordMode)
        return;

    juce::Graphics::ScopedSaveState save (g);
    juce::RectangleList<int> area (chordPaletteWindow.getBounds());
    // Takes out the part already painted above, so an overlap isn't brightened twice.
    area.subtract (viewportWindow.getBounds());
    g.reduceClipRegion (area);
    g.setColour (Palette::text.withAlpha (0.3f));
    g.fillPath (whiteKeyShapes);
    g.setColour (blackKeyIdle.withAlpha (0.2f));
    g.fillPath (blackKeyShapes);
}

void KeyboardLegend::mouseEnter (const juce::MouseEvent&)
{
    showHelpTextFor (*this, helpText);
}

void KeyboardLegend::mouseExit (const juce::MouseEvent&)
{
    // The legend also gets exits from the window it listens to; the help text stays while the
    // pointer is still over the legend or a child.
    if (! isMouseOver (true))
        hideHelpTextFor (*this, helpText);
}

void KeyboardLegend::mouseDown (const juce::MouseEvent&)
{
    position.beginDrag();
}

void KeyboardLegend::mouseDrag (const juce::MouseEvent& event)
{
    // A drag across the full width counts as 8 pages: in a legend 800 pixels wide, 100 pixels move
    // one page. The width test avoids a division by zero.
    if (getWidth() > 0)
        position.drag (8.0 * event.getDistanceFromDragStartX() / getWidth());
}

void KeyboardLegend::mouseUp (const juce::MouseEvent&)
{
    position.endDrag();
}

void KeyboardLegend::positionChanged (double newPosition)
{
    // Leaves this legend out of the notification; otherwise valueTreePropertyChanged would set the
    // position again in the middle of a drag or slide.
    uiSettings.setPropertyExcludingListener (this, ids::keyboardViewportFirstOctave, newPosition, nullptr);
    setScrollProportion (static_cast<float> (newPosition / numPages));
}

void KeyboardLegend::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A listener on a tree also hears about its children, so both the tree and the property are
    // checked.
    if (tree != uiSettings || property != ids::keyboardViewportFirstOctave)
        return;

    // Taken over without rounding, unlike syncFromSettings, so the window can follow a position
    // between two pages.
    position.setPosition (static_cast<double> (tree.getProperty (property)));
    setScrollProportion (static_cast<float> (position.getPosition() / numPages));
}

void KeyboardLegend::messageReceived (const Message& message)
{
    const auto id = message.getMessageID();
    // Messages without a pitch yield -1, which matches no key on the legend.
    const int pitch = message.tree.getProperty (messageProperties::blackKeyPitch, -1);

    if (id == "ChordPaletteRebuilt" || id == "ChordItemAdded" || id == "ChordPaletteCleared" || id == "ChordItemRemoved")
    {
        updateChordPaletteWindow();
    }
    else if (id == "OctaveChanged")
    {
        // The flags belong to pitches of the octave just left, so they are dropped before the
        // palette window moves.
        for (auto& key : blackKeys)
            key->setTransformerActive (false);

        updateChordPaletteWindow();
    }
    else if (id == messageIds::TransformerActivated)
    {
        // Exclusive: activating one transformer clears the flag on all other black keys, whereas
        // the performance kind below adds its key and leaves the rest alone.
        for (auto& key : blackKeys)
            key->setTransformerActive (key->getNote() == pitch);
    }
    else if (id == messageIds::TransformerDeactivated || id == messageIds::PerformanceTransformerDeactivated)
    {
        if (auto* key = findKey (pitch); key != nullptr && key->isBlack())
            key->setTransformerActive (false);
    }
    else if (id == messageIds::PerformanceTransformerActivated)
    {
        if (auto* key = findKey (pitch); key != nullptr && key->isBlack())
            key->setTransformerActive (true);
    }
    else
    {
        // Unrelated messages leave without a repaint.
        return;
    }

    repaint();
}

void KeyboardLegend::timerCallback()
{
    // Note states are polled here rather than pushed, so a change shows at the next tick.
    refreshKeyStates();
}
} // namespace brc
