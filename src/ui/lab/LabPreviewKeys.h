#pragma once

#include "chords/ChordPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace brc
{
class Engine;

/**
    The seven audition keys of the Lab's pages over a preview palette of their own: key i shows
    chord i of the palette. A press on a key with a chord makes the palette the chord manager's
    preview palette and posts a preview note-on (kind 33, velocity 0.8, channel 16) for the
    key's white note in the palette octave ((octave + 2) * 12 + 0, 2, 4, 5, 7, 9, 11); dragging
    across the keys glides: the sounding chord stops (kind 34) and the key under the pointer
    sounds, a key without a chord only stops it; the release stops whatever sounds.

    The palette is never freed while the audio thread may read it: destruction takes it off the
    chord manager and waits for the blocks that started before (they take milliseconds); should
    the audio thread not finish one within half a second, the palette is left allocated rather
    than freed under a reader.

    Message thread only.
*/
class LabPreviewKeys : public juce::Component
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

    /** Key i takes chord item i of the palette (or none); every key repaints. */
    void refreshKeys();

    /** The mode the palette is played with (1 flat, 2 as recorded), asked at every press. */
    std::function<int()> previewModeProvider;

    /** The MIDI note of a slot in a palette octave. Any thread. */
    static int previewNoteForSlot (int paletteOctave, int slot) noexcept;

    /** The key bounds in this component (the row centred in the width, keys at the top). */
    juce::Rectangle<int> getKeyBounds (int slot) const;

    /** The key under a point of this component, -1 when none. */
    int keyAt (juce::Point<int> position) const;

    bool slotHasChord (int slot) const;
    int getSoundingNote() const noexcept { return soundingNote; }
    int getSoundingSlot() const noexcept { return soundingSlot; }

    /** Stops the sounding chord, if any. */
    void stopSounding();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void sound (int slot);

    Engine& engine;
    const int defaultMode;
    juce::ValueTree paletteTree;
    std::unique_ptr<ChordPalette> palette;
    std::array<juce::String, numKeys> labels;
    int soundingNote = -1;
    int soundingSlot = -1;
    int dragSlot = -1;
    bool published = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabPreviewKeys)
};
} // namespace brc
