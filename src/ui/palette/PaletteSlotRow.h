#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brc
{
class Engine;

/**
    The strip of seven chord slots in the chords editor: slot i is chord i of the palette, drawn
    as a numbered play pill with the chord's name beside it; the first empty slot shows a plus
    and takes a typed chord name.

    The row only turns gestures into callbacks (it changes no chord itself): a press selects,
    the pill plays while held, a drag on the name transposes (34 px a step up or down) and
    re-voices (48 px a step left or right), a double click or the plus opens the name editor.
    Thirty times a second it asks the chord manager which palette key sounds and lights that
    key's slot (a black key lights the white key below it).

    Message thread only.
*/
class PaletteSlotRow : public juce::Component,
                       private juce::Timer
{
public:
    explicit PaletteSlotRow (Engine& engine);
    ~PaletteSlotRow() override;

    std::function<void (int slot)> onSlotPressed;
    std::function<void (int slot)> onPlayPressed;
    std::function<void()> onPlayReleased;
    std::function<void (int slot)> onNamePressed;
    std::function<void (int slot)> onDragStarted;
    /** steps: scale steps up (positive) or down; inversionSteps: voicing steps right (positive)
        or left; semitones: Alt was held (steps are semitones then). Totals since the press. */
    std::function<void (int slot, int steps, int inversionSteps, bool semitones)> onDrag;
    std::function<void (int slot)> onDragEnded;
    /** A typed name, trimmed, never empty and never the slot's current name. */
    std::function<void (int slot, const juce::String& text)> onNameEntered;

    /** Replaces every slot's name (palette order; an empty name is an empty slot). Closes an
        open name edit without sending it. */
    void setSlotNames (const juce::StringArray& names);
    /** Replaces one name when the index is a slot's and the name differs. */
    void setSlotName (int index, const juce::String& name);
    const juce::StringArray& getSlotNames() const noexcept { return names; }

    void setSelectedSlot (int slot);
    int getSelectedSlot() const noexcept { return selectedSlot; }
    int getSoundingSlot() const noexcept { return soundingSlot; }
    int getEditingSlot() const noexcept { return editingSlot; }
    int getHelpState() const noexcept { return helpState; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }

    /** The slot whose pill (or, with wide, whose name area) holds p; -1 for none or an empty slot. */
    int hitTestSlot (juce::Point<int> p, bool wide) const;
    /** Whether p is over the plus of the first empty slot (never with seven chords). */
    bool isOverAddSlot (juce::Point<int> p) const;

    void beginNameEdit (int slot);
    /** Opens the slot's name editor again on a text it refused, all of it selected. */
    void reopenNameEdit (int slot, const juce::String& text);
    void finishNameEdit (bool commit);

    /** Reads the sounding palette key now (the timer calls it 30 times a second). */
    void pollSoundingSlot();

    /** The slot of a semitone of the octave: white keys C..B are slots 0..6, a black key takes
        the white key below it. */
    static int slotForSemitone (int semitone) noexcept;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { pollSoundingSlot(); }
    int slotWidth() const noexcept { return juce::jmax (1, getWidth() / 7); }
    int bandHeight() const noexcept { return juce::jmin (72, getHeight()); }
    int bandTop() const noexcept { return (getHeight() - bandHeight()) / 2; }
    int count() const noexcept { return names.size(); }
    bool isNamed (int slot) const { return slot >= 0 && slot < count() && names[slot].isNotEmpty(); }
    void setHelpState (int state);

    Engine& engine;
    juce::StringArray names;
    int selectedSlot = -1, hoveredHandle = -1, pressedSlot = -1, soundingSlot = -1;
    int dragSlot = -1, editingSlot = -1, helpState = 0;
    bool addHover = false, playPressed = false, dragging = false, lastAlt = false;
    juce::Point<int> pressPosition;
    int lastSteps = 0, lastInversionSteps = 0;
    std::unique_ptr<juce::Drawable> plusIcon;
    juce::Colour plusColour;
    juce::TextEditor nameEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteSlotRow)
};
} // namespace brc
