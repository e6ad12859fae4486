#pragma once

#include "library/Sample.h"
#include "library/instruments/Groups.h"
#include "ui/toolkit/controls/Viewports.h"
#include "ui/sampler/MappingValues.h"
#include "ui/sampler/SampleBox.h"
#include "ui/sampler/GridWithMidiKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class InstrumentManager;

/**
    The mapping editor's grid: a header with the selected zone's "Low Note:", "Hi Note:", "Low
    Velocity:" and "Hi Velocity:" and, below, the key-by-velocity plane (a GridBox above the
    keyboard of GridWithMidiKeyboard, scrolled sideways with the grid's own scroll bar) holding
    one SampleBox per sample. Clicking a zone
    selects it and sends "SampleSelected:<index>". Typed header values go through MappingValues
    (0..127, note names in the note fields, bounds kept ordered): a refused value leaves the
    sample alone and the field shows the stored value again. The scroll bar follows the view
    however it moves (a sideways wheel too) and moves it. "Add Sample" opens a chooser whose
    files join the shown group. Message thread only.
*/
class MappingGrid : public juce::Component,
                    public juce::ActionBroadcaster,
                    private juce::ScrollBar::Listener,
                    private juce::Label::Listener,
                    private juce::ValueTree::Listener
{
public:
    /** engine plays and lights the keyboard under the plane; without one it plays nothing. */
    explicit MappingGrid (juce::UndoManager* undoManager, Engine* engine = nullptr);
    ~MappingGrid() override;

    /** The group the samples belong to and the manager that adds files to it (either may be
        null: adding then shows "No Group Selected"). */
    void setGroup (Group::Ptr groupToUse, InstrumentManager* managerToUse);
    Group::Ptr getGroup() const { return group; }

    /** Opens "Select Audio Files"; the existing chosen files are added to the group shown when
        it opened, and shown while that group is still the grid's. */
    void openFileChooserForSamples();

    /** Chooses audio files; answer receives them (empty when cancelled). Opens the native
        chooser unless replaced (owners, tests). */
    std::function<void (std::function<void (const juce::Array<juce::File>&)> answer)> chooseFiles;

    /** Runs after chosen files were added to the group. */
    std::function<void()> onSamplesAdded;

    /** Shows these samples as zones (boxes made anew), in this order. Allocates. */
    void setSamples (const juce::Array<Sample::Ptr>& samplesToShow);

    /** Selects the zone of that index (as a click would): header and message. */
    void selectSample (int index);

    Sample::Ptr getSelectedSample() const { return selectedSample; }
    GridBox& getPlane() noexcept { return keyboardArea.getPlane(); }
    GridWithMidiKeyboard& getKeyboardArea() noexcept { return keyboardArea; }
    SampleBox* getBox (int index) { return boxes[index]; }
    juce::Label& getValueLabel (MappingValues::Field f);

    /** The header caption before that field's value ("Low Note:" ...). */
    juce::Label& getCaption (MappingValues::Field f);
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void labelTextChanged (juce::Label*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void showSelectedValues();

    juce::UndoManager* undo = nullptr;
    juce::Array<Sample::Ptr> samples;
    Sample::Ptr selectedSample;
    juce::ValueTree selectedState;
    GridWithMidiKeyboard keyboardArea;
    GridBox& plane;
    ScrollSyncViewport viewport;
    juce::ScrollBar scrollBar { false };
    juce::OwnedArray<SampleBox> boxes;
    juce::OwnedArray<juce::Label> captions, values;
    Engine* engine = nullptr;
    InstrumentManager* manager = nullptr;
    Group::Ptr group;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingGrid)
};
} // namespace brc
