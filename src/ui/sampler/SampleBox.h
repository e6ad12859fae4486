#pragma once

#include "library/Sample.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/**
    One sample's zone on the key-by-velocity plane of the mapping grid: notes run left to right
    (0..127 over the plane's width), velocities bottom to top (0..127 over its height). Dragging
    the inside moves the zone, the edges and corners (5 px bands) resize it; every drag snaps to
    whole notes and velocity steps and writes "loNote", "hiNote", "loVel" and "hiVel" through the
    given undo manager, only the values that changed. The box places itself from the sample's
    four values whenever they change, at once (it listens to the tree itself, so edits from the
    table, the header or an undo move it before they return), except while it is dragged. Its parent is the plane.
    Message thread only.
*/
class SampleBox : public juce::Component,
                  private juce::ValueTree::Listener
{
public:
    SampleBox (Sample& sampleToShow, juce::UndoManager* undoManager);
    ~SampleBox() override;

    //==============================================================================
    /** The rectangle of a zone on a plane of planeWidth x planeHeight px: x = lo * nw,
        y = (127 - hiVel) * nh, width = (hi - lo + 1) * nw, height = (hiVel - loVel + 1) * nh,
        each truncated; a zone whose low bound lies above its high bound gets zero size. */
    static juce::Rectangle<int> placeZone (int loNote, int hiNote, int loVel, int hiVel, int planeWidth, int planeHeight) noexcept;

    /** The four values a rectangle stands for, each rounded to the nearest step and kept in
        0..127 with at least one note and one velocity: {loNote, hiNote, loVel, hiVel}. */
    struct Zone
    {
        int loNote, hiNote, loVel, hiVel;
    };
    static Zone readZone (juce::Rectangle<int> r, int planeWidth, int planeHeight) noexcept;

    /** 0 move, 1 top, 2 bottom, 3 left, 4 right, 5 top-left, 6 top-right, 7 bottom-left,
        8 bottom-right, for a point inside a box of w x h px (edge bands of `edge` px). */
    static int dragZoneAt (int x, int y, int w, int h) noexcept;

    /** The box's rectangle after dragging zone `zone` by (dx, dy) px from `down`: a move keeps
        the size and stays on the plane; a resize moves only the dragged edges, each stopping at
        the plane's border and 5 px before its opposite edge. Then snapped to whole note and
        velocity steps, at least one of each. */
    static juce::Rectangle<int> dragRectangle (int zone, juce::Rectangle<int> down, int dx, int dy, int planeWidth, int planeHeight) noexcept;

    //==============================================================================
    /** Places the box from the sample's values (nothing while dragging or without a parent). */
    void updateBounds();

    /** Writes the values of the box's rectangle to the sample (only those that differ). */
    void writeBoundsToSample();

    Sample& getSample() noexcept { return *sample; }
    bool isSelected() const noexcept { return selected; }
    void setSelected (bool shouldBeSelected);

    /** Called on a left mouse-down, after the box became selected. */
    std::function<void (SampleBox&)> onSelected;

    static constexpr int edge = 5;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    int valueOf (const juce::Identifier& id) const;
    juce::String titleText() const;

    Sample::Ptr sample;
    juce::UndoManager* undo = nullptr;
    juce::ValueTree state;
    bool selected = false, dragging = false;
    int dragZone = 0;
    juce::Point<int> downPosition;
    juce::Rectangle<int> downBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBox)
};
} // namespace brc
