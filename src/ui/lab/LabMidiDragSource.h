#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class ChordPalette;
class Engine;

/**
    "MIDI file": dragging it out of the editor drops the palette's first seven chords, as a
    Standard MIDI File written to the temporary folder (named after the chords), onto the
    desktop or a host. With the timing option the chords keep their own rhythm; without it each
    is a quantised one-bar block chord. Message thread only.
*/
class LabMidiDragSource : public juce::Component
{
public:
    LabMidiDragSource (Engine& engine, ChordPalette& palette);

    /** Without a palette until setPalette gives one (nothing to drag until then). */
    explicit LabMidiDragSource (Engine& engine);
    ~LabMidiDragSource() override;

    /** The palette dragged out (null: none); repaints. */
    void setPalette (ChordPalette* newPalette);
    ChordPalette* getPalette() const noexcept { return palette; }

    /** Writes the drag file (replacing an older one of that name); an empty file when the
        palette has no chords or the write failed. */
    juce::File writeDragFile() const;

    /** The text's width plus 50 pixels. */
    int getPreferredWidth() const;

    bool keepTiming = true;
    juce::String helpText { "Drag out to save the chords as a MIDI file" };

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    Engine& engine;
    ChordPalette* palette = nullptr;
    bool dragging = false;
    bool hovered = false;
};
} // namespace brc
