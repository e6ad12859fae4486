#pragma once

#include "ui/toolkit/controls/TimerWhileShowing.h"

#include "chords/ChordItem.h"
#include "core/Message.h"
#include "ui/palette/PageSnapPosition.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace brc
{
class Engine;
class Keyboard;

/**
    The keyboard legend: a miniature of the whole playable range (notes 24..107, white keys
    12 x 20 capsules, black keys 12 px dots above them) in the keyboard header.

    It shows the sounding notes (every source, kind-24 notes included) and the notes of the
    chord the chromatic keyboard shows; in chord mode the chord octaves (the palette octave with
    its keys numbered 1..7, one per palette chord, and the octaves below and above, labelled
    "-1 oct" and "+1 oct") and the black keys whose transformer is on (orange for the
    performance keys G# and A#).

    A window three octaves wide marks what the chromatic keyboard shows. Dragging anywhere on
    the legend moves it (half the legend's width is four pages) and it snaps to a whole page on
    release; its position is the UI settings tree's "keyboardViewportFirstOctave", which the
    chromatic keyboard's viewport follows, and the legend follows every other writer of it.

    Message thread only.
*/
class KeyboardLegend : public juce::Component,
                       private juce::ValueTree::Listener,
                       private MessageListener,
                       private juce::Timer
{
public:
    static constexpr int lowestNote = 24;
    static constexpr int highestNote = 107;
    static constexpr const char* helpText =
        "Numbered keys are chords. Octave above plays chords pitched up, below plays chords pitched down. "
        "Drag the window to view a different part of the keyboard.";

    /** One key of the legend; it takes no clicks, so every press reaches the legend. */
    class LegendKey : public juce::Component
    {
    public:
        LegendKey (KeyboardLegend& owner, int note, bool black);

        int getNote() const noexcept { return note; }
        bool isBlack() const noexcept { return black; }

        void setNoteOn (bool on) noexcept { noteOn = on; }
        void setMarked (bool on) noexcept { marked = on; }
        void setHighlighted (bool on) noexcept { highlighted = on; }
        void setHeldSource (int source) noexcept { heldSource = source; }
        void setTransformerActive (bool on) noexcept { transformerActive = on; }
        void setChordNumber (int number, bool inOctave) noexcept { chordNumber = number; inPaletteOctave = inOctave; }

        bool isNoteOn() const noexcept { return noteOn; }
        bool isMarked() const noexcept { return marked; }
        bool isHighlighted() const noexcept { return highlighted; }
        int getHeldSource() const noexcept { return heldSource; }
        bool isTransformerActive() const noexcept { return transformerActive; }
        int getChordNumber() const noexcept { return chordNumber; }
        bool isInPaletteOctave() const noexcept { return inPaletteOctave; }

        /** The body's colour for the current state. */
        juce::Colour getFillColour() const;

        /** Repaints the key when what it shows (colour, number, ring) differs from what it was
            last asked to show; a key whose look stays is left alone. */
        void repaintIfLookChanged();

        void paint (juce::Graphics& g) override;

    private:
        KeyboardLegend& owner;
        const int note;
        const bool black;
        bool noteOn = false, marked = false, highlighted = false, transformerActive = false, inPaletteOctave = false;
        int heldSource = 0;
        int chordNumber = -1;
        juce::uint64 shownLook = 0; // 0: nothing asked for yet
    };

    explicit KeyboardLegend (Engine& engine);
    ~KeyboardLegend() override;

    /** Mirrors that keyboard area (null unlinks): its shown chord, and the keys' hover
        highlights through it. */
    void linkKeyboard (Keyboard* keyboardArea);

    /** Moves the window to the stored page at once (after a layout): a stored position between
        pages is clipped to 0..4 and snapped to the nearest whole page, and the snapped page is
        stored. */
    void syncFromSettings();

    /** Places the window at that share (0..1) of its travel and names its range ("C2 to C4"). */
    void setScrollProportion (float proportion);

    /** The legend key of a note (white first), or null. */
    LegendKey* findKey (int note);

    /** Places and numbers the chord octaves' frame from the palette octave and chord count. */
    void updateChordPaletteWindow();

    /** One display tick (the timer's, 30 times a second). */
    void refreshKeyStates();

    bool isChordMode() const noexcept { return chordMode; }
    double getPagePosition() const noexcept { return position.getPosition(); }
    juce::String getRangeText() const { return viewportWindow.rangeText; }
    juce::Rectangle<int> getViewportWindowBounds() const { return viewportWindow.getBounds(); }
    juce::Rectangle<int> getChordPaletteWindowBounds() const { return chordPaletteWindow.getBounds(); }
    /** The labels the chord octaves' frame draws ("-1 oct", "Chords", "+1 oct"), none outside chord mode. */
    juce::StringArray getChordWindowLabels() const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    struct ViewportWindow : public juce::Component,
                            public AnimationTimer
    {
        ViewportWindow();
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void advanceAnimation() override;

        AnimatedValue pressAmount { 0.0f, false, 0, 0.1f };
        juce::String rangeText;
    };

    struct ChordPaletteWindow : public juce::Component
    {
        explicit ChordPaletteWindow (KeyboardLegend& owner);
        void paint (juce::Graphics& g) override;
        KeyboardLegend& owner;
    };

    void positionChanged (double newPosition);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void messageReceived (const Message& message) override;
    void timerCallback() override;
    int paletteOctave() const;

    Engine& engine;
    Keyboard* keyboard = nullptr;
    juce::ReferenceCountedObjectPtr<ChordItem> shownChord;
    bool chordMode = true;
    juce::ValueTree uiSettings;
    PageSnapPosition position { 0.0, 4.0 };
    juce::Path whiteKeyShapes, blackKeyShapes;
    std::array<std::unique_ptr<LegendKey>, 49> whiteKeys;
    std::array<std::unique_ptr<LegendKey>, 35> blackKeys;
    float stripWidth = 0.0f;
    float viewWidth = 0.0f;
    ViewportWindow viewportWindow;
    ChordPaletteWindow chordPaletteWindow { *this };
    TimerWhileShowing ticking { *this, *this, 33 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardLegend)
};
} // namespace brc
