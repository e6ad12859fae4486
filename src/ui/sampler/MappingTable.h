#pragma once

#include "library/Sample.h"
#include "ui/sampler/MappingValues.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/**
    The mapping editor's table: one row per sample of a group with its path, root note, high and
    low note and low and high velocity. The five number cells are edited in place; a typed value
    goes through MappingValues (0..127, note names in the note columns, a low bound never above
    its high bound), so a refused edit leaves the sample alone and the cell shows the stored value
    again. Accepted edits that change a value are written through the given undo manager. Cells
    only show the sample (they never write it back); the table follows every change of the
    samples' trees at once, so it agrees with the grid's zones. Sends "SampleSelected:<row>" when
    a row is selected. Message thread only.
*/
class MappingTable : public juce::Component,
                     public juce::TableListBoxModel,
                     public juce::ActionBroadcaster,
                     private juce::Label::Listener,
                     private juce::ValueTree::Listener
{
public:
    explicit MappingTable (juce::UndoManager* undoManager);
    ~MappingTable() override;

    enum ColumnId
    {
        pathColumn = 1,
        rootNoteColumn,
        hiNoteColumn,
        loNoteColumn,
        loVelColumn,
        hiVelColumn
    };

    /** Shows these samples, one row each, in this order. Allocates. */
    void setSamples (const juce::Array<Sample::Ptr>& samplesToShow);

    /** The text a cell shows for the sample's current value ("60 (C3)", "Invalid", "100"). */
    juce::String cellText (int row, int columnId) const;

    /** The cell's label, when its row is on screen. */
    juce::Label* getCellLabel (int row, int columnId);

    /** The right-click menu of a cell: "Reveal in Finder" on a path cell, nothing elsewhere. */
    void showCellPopupMenu (int row, int columnId, juce::Component& cell);

    /** Shows the row's sample file in the system's file browser; a missing file gets the "File
        Not Found" alert instead (false). */
    bool revealSampleFile (int row);

    /** Shows a file in the system's file browser (tests replace it). */
    std::function<void (const juce::File&)> reveal = [] (const juce::File& f) { f.revealToUser(); };

    juce::TableListBox& getTable() noexcept { return box; }
    int getSelectedRow() const noexcept { return selectedRow; }

    //==============================================================================
    int getNumRows() override { return samples.size(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    int getColumnAutoSizeWidth (int columnId) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void resized() override;

    class EditableLabel;

private:
    void labelTextChanged (juce::Label*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void detachFromSamples();

    juce::UndoManager* undo = nullptr;
    juce::TableListBox box;
    juce::Font cellFont;
    juce::Array<Sample::Ptr> samples;
    int selectedRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingTable)
};
} // namespace brc
