#pragma once

#include "chords/ChordPalette.h"
#include "core/BrcKeyboardState.h"
#include "core/EventBuffer.h"
#include "ui/palette/PreviewPaletteKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace brc
{
class EditorInterface;
class Engine;
class Keyboard;

/**
    The seven audition keys of the Lab's pages: preview palette keys (the kind the main keyboard
    uses) over a preview palette of their own, key i showing chord i. The keys play into a
    keyboard state of their own (note = slot, channel 1); this row turns that state's notes into
    the engine's preview events: a note-on makes the palette the chord manager's preview palette
    (in the mode previewModeProvider gives, else the row's default) and posts a preview note-on
    (kind 33, velocity 0.8, channel 16) for the slot's white note in the palette octave
    ((octave + 2) * 12 + 0, 2, 4, 5, 7, 9, 11) and lights the key; any note-off of the state
    stops it (kind 34) and darkens every key.

    The row listens to its keys' mouse events: a press on a key with a chord sounds it; dragging
    across the keys glides (the key left behind starts its release fade, the key under the
    pointer lights and sounds; one without a chord only stops the glide); the release stops
    whatever sounds. Once linked to the main window's keyboard area (linkToKeyboard) a key also
    plays itself and points at its chord on the chromatic keyboard and the legend while hovered.
    A 30 ms timer keeps the keys' display flags in step with the state. Each key shows its
    chord's name at the top of its body.

    The palette is never freed while the audio thread may read it: destruction takes it off the
    chord manager and waits for the blocks that started before (they take milliseconds); should
    the audio thread not finish one within half a second, the palette is left allocated rather
    than freed under a reader.

    Message thread only.
*/
class LabPreviewKeys : public juce::Component,
                       private BrcKeyboardState::Listener,
                       private juce::Timer
{
public:
    static constexpr int numKeys = 7;
    static constexpr int keyWidth = 40;
    static constexpr int keyHeight = 72;
    static constexpr int keyGap = 12;
    static constexpr int rowWidth = numKeys * keyWidth + (numKeys - 1) * keyGap; // 352

    LabPreviewKeys (Engine& engine, int previewMode);
    ~LabPreviewKeys() override;

    /** The palette the keys show and play; edit it, then refreshKeys. */
    ChordPalette& getPalette() noexcept { return *palette; }
    juce::ValueTree getPaletteTree() const { return paletteTree; }

    /** Key i takes chord item i of the palette with slot index i, or is cleared; every key
        repaints. */
    void refreshKeys();

    /** The mode the palette is played with (1 flat, 2 as recorded), asked at every note-on. */
    std::function<int()> previewModeProvider;
    int getPreviewMode() const;

    /** The MIDI note of a slot in a palette octave. Any thread. */
    static int previewNoteForSlot (int paletteOctave, int slot) noexcept;

    /** The key bounds in this component (the row centred in the width, keys at the top). */
    juce::Rectangle<int> getKeyBounds (int slot) const;

    /** Where a key's chord name is drawn: the top of the key (the number stands under it). */
    juce::Rectangle<int> labelArea (int slot) const;
    static constexpr int labelHeight = 34;
    static constexpr float labelFontHeight = 15.0f;

    /** The slot of the key under a point of this component, searched from slot 6 down; -1 when
        none. */
    int keyAt (juce::Point<int> position) const;

    bool slotHasChord (int slot) const;
    int getSoundingNote() const noexcept { return soundingNote; }

    /** The slot whose key is lit (sounding), -1 when none. */
    int getSoundingSlot() const;

    PreviewPaletteKey& getKey (int slot) { return *keys[(size_t) juce::jlimit (0, numKeys - 1, slot)]; }
    BrcKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    /** Links every key to the main window's keyboard area (null unlinks). */
    void linkToKeyboard (Keyboard* keyboardArea);

    /** Releases every held note of the row's state, which stops the sounding chord. */
    void stopSounding();

    /** One refresh of the keys from the keyboard state (the 30 ms timer's tick). */
    void timerCallback() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    /** Each key's chord name (as the palette keys name it, in display form) over its body. */
    void paintOverChildren (juce::Graphics&) override;

    /** The name key slot shows, empty without a chord. */
    juce::String getKeyLabel (int slot) const;

private:
    void handleNoteOn (BrcKeyboardState*, int channel, int note, float velocity, bool transformerFlag) override;
    void handleNoteOff (BrcKeyboardState*, int channel, int note, float velocity, bool transformerFlag) override;

    int slotOf (const juce::Component* component) const;
    PreviewPaletteKey* keyUnder (juce::Point<int> position) const;
    void noteOn (PreviewPaletteKey& key);
    void noteOff (PreviewPaletteKey& key);

    Engine& engine;
    const int defaultMode;
    juce::ValueTree paletteTree;
    std::unique_ptr<ChordPalette> palette;
    BrcKeyboardState keyboardState;
    EventBuffer scratch;
    std::array<std::unique_ptr<PreviewPaletteKey>, numKeys> keys;
    PreviewPaletteKey* pressedKey = nullptr;
    PreviewPaletteKey* hoveredKey = nullptr;
    PreviewPaletteKey* glidingKey = nullptr;
    PreviewPaletteKey* exitSuppressedKey = nullptr;
    bool exitSuppressed = false;
    int soundingNote = -1;
    bool published = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabPreviewKeys)
};

/** Links the keys to the keyboard area of the editor's main window (unlinks them when the
    editor has none). Message thread. */
void linkToMainKeyboard (LabPreviewKeys& keys, EditorInterface& editor);
} // namespace brc
