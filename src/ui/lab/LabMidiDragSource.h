#pragma once

#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class ChordPalette;
class Engine;

/**
    "MIDI file": dragging it out of the editor drops the palette's chords (all of them) as a
    Standard MIDI File written to the temporary folder, named after the chords ("Chords - C,
    Am, ...", sharps written "s"), onto the desktop or a host; the file may be moved. With the
    timing option the chords keep their own rhythm; without it each is a quantised one-bar
    block chord (every note the bar long).

    A pill outlined in the dim text colour with a hand icon and "MIDI file" centred in it; it
    glows (0 to 1 over 0.1 s on the animation clock) while pointed at, and shows its help text.
    With no palette or an empty one it is drawn at 30 % and drags nothing. The cursor is the
    dragging hand, the copying cursor while a drag is under way.

    Message thread only.
*/
class LabMidiDragSource : public juce::Component,
                          public juce::DragAndDropContainer,
                          private AnimationTimer
{
public:
    LabMidiDragSource (Engine& engine, ChordPalette& palette);

    /** Without a palette until setPalette gives one (nothing to drag until then). */
    explicit LabMidiDragSource (Engine& engine);
    ~LabMidiDragSource() override;

    /** The palette dragged out (null: none); repaints. */
    void setPalette (ChordPalette* newPalette);
    ChordPalette* getPalette() const noexcept { return palette; }

    /** Whether there is something to drag: a palette with at least one chord. */
    bool isExportable() const;

    /** Writes the drag file (replacing an older one of that name); an empty file when the
        palette has no chords or the write failed. */
    juce::File writeDragFile() const;

    /** The width the content needs: the text's width, the icon and its gap (26 px) and the
        24 px of margins. */
    int getPreferredWidth() const;

    /** The hover glow, 0..1. */
    float getHoverValue() const noexcept { return hover.position; }
    bool isDragging() const noexcept { return dragging; }

    /** Starts the external drag of that file (replaced by tests). */
    std::function<void (const juce::File&)> startDrag;

    bool keepTiming = false;
    juce::String helpText { "Drag out to save the chords as a MIDI file" };

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void advanceAnimation() override;
    void endDrag();

    Engine& engine;
    ChordPalette* palette = nullptr;
    bool dragging = false;
    AnimatedValue hover { 0.0f, false, 0, 0.1f };
    std::unique_ptr<juce::Drawable> icon;
};
} // namespace brc
