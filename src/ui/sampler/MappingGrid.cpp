/*
 * Shows a group's samples as boxes on a scrollable keyboard plane, with four editable labels above
 * for the note and velocity limits of the selected one. Selecting a box points selectedState at
 * that sample's tree; label edits are written to the tree, and its change callback refreshes the
 * labels, so edits made elsewhere show up by the same route. Added files go to the group given to
 * setGroup, after which the boxes are rebuilt through setSamples. Callbacks that may arrive late
 * hold a weak reference to the alive member and do nothing once the grid is gone.
 */
#include "ui/sampler/MappingGrid.h"

#include "core/Colours.h"
#include "library/instruments/InstrumentManager.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>

namespace brc
{
namespace
{
using F = MappingValues::Field;
// The position in this array is also the index into captions and values, so its order must match
// the titles in the constructor.
constexpr F headerFields[] = { F::loNote, F::hiNote, F::loVel, F::hiVel };

MappingValues::Mapping mappingOf (const juce::ValueTree& t)
{
    // A property missing from the tree reads as 0.
    return { (int) t["rootNote"], (int) t["loNote"], (int) t["hiNote"], (int) t["loVel"], (int) t["hiVel"] };
}
} // namespace

MappingGrid::MappingGrid (juce::UndoManager* undoManager, Engine* engineToUse) :
    undo (undoManager), keyboardArea (engineToUse), plane (keyboardArea.getPlane()), engine (engineToUse)
{
    const char* titles[] = { "Low Note:", "Hi Note:", "Low Velocity:", "Hi Velocity:" };
    for (auto* t : titles)
    {
        auto* c = captions.add (new juce::Label ({}, t));
        c->setFont (getFont (25));
        c->setColour (juce::Label::textColourId, Palette::textDim);
        addAndMakeVisible (c);

        auto* v = values.add (new juce::Label());
        v->setFont (getFont (23));
        v->setColour (juce::Label::textColourId, Palette::text);
        v->setColour (juce::Label::backgroundColourId, Palette::text.withAlpha (0.05f));
        v->setColour (juce::Label::outlineColourId, Palette::text.withAlpha (0.1f));
        // One click or a double-click opens the editor, and losing the focus keeps the typed text
        // instead of discarding it.
        v->setEditable (true, true, false);
        v->addListener (this);
        addAndMakeVisible (v);
    }

    // The viewport must not delete the keyboard area, which is a member of this class.
    viewport.setViewedComponent (&keyboardArea, false);
    // Hides the viewport's own bars but still allows sideways scrolling without one, since
    // scrollBar below takes their place.
    viewport.setScrollBarsShown (false, false, false, true);
    // However the view moves (the bar, a sideways wheel, a drag), the bar shows where it is,
    // so the next drag of the bar starts from there.
    viewport.onVisibleAreaChanged = [this] (const juce::Rectangle<int>& area)
    { scrollBar.setCurrentRange (area.getX(), area.getWidth(), juce::dontSendNotification); };
    addAndMakeVisible (viewport);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, Palette::text.withAlpha (0.3f));
    scrollBar.setColour (juce::ScrollBar::trackColourId, Palette::text.withAlpha (0.05f));
    scrollBar.addListener (this);
    addAndMakeVisible (scrollBar);

    chooseFiles = [this, weak = std::weak_ptr<bool> (alive)] (std::function<void (const juce::Array<juce::File>&)> answer)
    {
        // Kept in a member because the dialog runs asynchronously and the chooser has to live
        // until it answers.
        fileChooser = std::make_unique<juce::FileChooser> ("Select Audio Files", juce::File(), "*.wav; *.aif; *.aiff; *.flac; *.mp3; *.aac; *.mp4", true, false, this);
        fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::canSelectMultipleItems,
                                  [this, weak, answer] (const juce::FileChooser& fc)
                                  {
                                      if (weak.expired())
                                          return;
                                      const auto results = fc.getResults();
                                      answer (results);
                                      // The answer runs code from outside this lambda that may end
                                      // with the grid destroyed, so the check is repeated before a
                                      // member is touched.
                                      if (! weak.expired())
                                          fileChooser.reset();
                                  });
    };
}

// Records where added files will go. The boxes on display stay as they are until setSamples is
// called.
void MappingGrid::setGroup (Group::Ptr groupToUse, InstrumentManager* managerToUse)
{
    group = groupToUse;
    manager = managerToUse;
}

void MappingGrid::openFileChooserForSamples()
{
    if (! chooseFiles)
        return;
    // The files join the group shown when the chooser opened, even if another one is shown by
    // the time it returns; the grid then shows them only while that group is still its own.
    chooseFiles ([this, weak = std::weak_ptr<bool> (alive), target = group, into = manager] (const juce::Array<juce::File>& chosen)
    {
        if (weak.expired() || chosen.isEmpty())
            return; // cancelled

        juce::Array<juce::File> files;
        juce::StringArray gone;
        for (auto& f : chosen)
        {
            if (f.existsAsFile())
                files.add (f);
            else
                gone.add (f.getFileName() + ": the file does not exist");
        }

        if (target != nullptr && into != nullptr && ! files.isEmpty())
        {
            // The files that could not be added are named, with the reason; the others stay.
            auto notAdded = gone;
            notAdded.addArray (InstrumentManager::describeFailures (into->addSamplesToGroup (target.get(), files)));

            if (! notAdded.isEmpty() && engine != nullptr)
            {
                // Relies on one line per refused file. With 5 chosen, 1 missing on disk and 1
                // refused by the manager, notAdded holds 2 lines and the message says 3 of 5.
                const int added = chosen.size() - notAdded.size();
                showMessageDialog (*engine, 2, added > 0 ? "Some Samples Not Added" : "Samples Not Added",
                                   notAddedFilesText ("Added " + juce::String (added) + " of " + juce::String (chosen.size())
                                                          + " sample(s) to the group.",
                                                      notAdded));
            }

            if (group != target)
                return;

            // Takes the group's whole sample array, earlier samples as well as new ones, because
            // setSamples replaces every box.
            juce::Array<Sample::Ptr> shown;
            for (auto* s : target->getSampleArray())
                shown.add (s);
            setSamples (shown);
            if (onSamplesAdded)
                onSamplesAdded();
            return;
        }

        if (engine != nullptr)
            showMessageDialog (*engine, 2, "No Group Selected", "Please select a group before adding samples.");
    });
}

MappingGrid::~MappingGrid()
{
    selectedState.removeListener (this);
    // The boxes are children of the plane and their callbacks capture this grid, so they are
    // deleted while both still exist.
    boxes.clear();
}

juce::Label& MappingGrid::getValueLabel (MappingValues::Field f)
{
    for (int i = 0; i < 4; ++i)
        if (headerFields[i] == f)
            return *values[i];
    // A field without a header label, such as the root note, falls back to the first label;
    // getCaption does the same.
    return *values[0];
}

juce::Label& MappingGrid::getCaption (MappingValues::Field f)
{
    for (int i = 0; i < 4; ++i)
        if (headerFields[i] == f)
            return *captions[i];
    return *captions[0];
}

void MappingGrid::setSamples (const juce::Array<Sample::Ptr>& samplesToShow)
{
    // The boxes were built on references to the old samples, so they go before the array holding
    // those samples is replaced.
    boxes.clear();
    samples = samplesToShow;
    for (int i = 0; i < samples.size(); ++i)
    {
        // A null entry gets no box, so box numbers can fall behind array positions: with A, null,
        // B, sample B has box 1.
        if (samples[i] == nullptr)
            continue;
        auto* box = boxes.add (new SampleBox (*samples[i], undo));
        // The number is looked up at the time of the click rather than stored, so it is the box's
        // current position.
        box->onSelected = [this] (SampleBox& b) { selectSample (boxes.indexOf (&b)); };
        plane.addAndMakeVisible (box);
        box->updateBounds();
    }
    repaint();
}

void MappingGrid::selectSample (int index)
{
    if (index < 0 || index >= boxes.size())
        return;
    for (auto* b : boxes)
        b->setSelected (b == boxes[index]);
    selectedState.removeListener (this);
    selectedSample = &boxes[index]->getSample();
    // This is a handle to the sample's own tree, not a copy, so an undo or any other change to the
    // sample reaches valueTreePropertyChanged.
    selectedState = selectedSample->state;
    selectedState.addListener (this);
    showSelectedValues();
    sendActionMessage ("SampleSelected:" + juce::String (index));
}

void MappingGrid::showSelectedValues()
{
    for (int i = 0; i < 4; ++i)
    {
        // Setting the text closes an open editor and drops what was typed, so a change from
        // elsewhere must skip the label in use.
        if (values[i]->isBeingEdited())
            continue;
        if (! selectedState.isValid())
        {
            values[i]->setText ({}, juce::dontSendNotification);
            continue;
        }
        const int v = (int) selectedState[MappingValues::propertyOf (headerFields[i])];
        values[i]->setText (MappingValues::isNoteField (headerFields[i]) ? MappingValues::noteText (v) : juce::String (v), juce::dontSendNotification);
    }
}

// Offers the typed text to applyEdit and stores the result in the selected sample. Of the returned
// mapping, just the edited field is written, so a single edit changes a single property.
void MappingGrid::labelTextChanged (juce::Label* label)
{
    const int i = values.indexOf (label);
    if (i >= 0 && selectedState.isValid())
    {
        const auto f = headerFields[i];
        const auto current = mappingOf (selectedState);
        if (const auto edited = MappingValues::applyEdit (current, f, label->getText()))
        {
            const auto& id = MappingValues::propertyOf (f);
            const int newValue = f == F::loNote ? edited->loNote : f == F::hiNote ? edited->hiNote : f == F::loVel ? edited->loVel : edited->hiVel;
            // A missing property reads as 0, so comparing values alone would skip an edit to 0 and
            // leave the property unset. An unchanged value is not written, which avoids an empty
            // undo step.
            if ((int) selectedState[id] != newValue || ! selectedState.hasProperty (id))
                selectedState.setProperty (id, newValue, undo);
        }
    }
    // Needed even if nothing was written: a refused or unchanged entry triggers no tree callback,
    // and the label would keep the raw text.
    showSelectedValues();
}

void MappingGrid::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // The listener also hears about changes in child trees, which do not affect the header.
    if (tree == selectedState)
        showSelectedValues();
}

void MappingGrid::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // Moving the view calls onVisibleAreaChanged, which sets the bar without a notification, so
    // the two do not keep triggering each other.
    viewport.setViewPosition ((int) newRangeStart, viewport.getViewPositionY());
}

void MappingGrid::paint (juce::Graphics& g) { g.fillAll (Palette::panel); }

void MappingGrid::resized()
{
    auto b = getLocalBounds();
    auto header = b.removeFromTop (juce::jmin (40, b.getHeight()));
    int x = header.getX() + 10;
    for (int i = 0; i < 4; ++i)
    {
        // Each caption as wide as its text on one line: a label too narrow for its text breaks
        // it over two lines, letter by letter when a word does not fit.
        auto* caption = captions[i];
        const auto border = caption->getBorderSize();
        const int width = (int) std::ceil (caption->getFont().getStringWidthFloat (caption->getText())) + border.getLeftAndRight() + 2;
        caption->setBounds (x, header.getY() + 10, width, 24);
        x += width + 5;
        values[i]->setBounds (x, header.getY() + 10, 80, 24);
        // With a caption 100 wide at x 10, its value covers 115 to 195 and the next caption starts
        // at 205.
        x += 80 + 10;
    }
    scrollBar.setBounds (b.removeFromBottom (juce::jmin (8, b.getHeight())));
    viewport.setBounds (b);
    // Takes the viewport's new height, so it must follow setBounds, and the boxes are placed after
    // it on the resized area.
    keyboardArea.setSize (GridWithMidiKeyboard::keyWidth * 75, viewport.getHeight());
    for (auto* box : boxes)
        box->updateBounds();
    // The limits come before the current range because the bar confines that range to the limits
    // it has at the time.
    scrollBar.setRangeLimits (0.0, keyboardArea.getWidth(), juce::dontSendNotification);
    scrollBar.setCurrentRange (viewport.getViewPositionX(), viewport.getViewWidth(), juce::dontSendNotification);
}
} // namespace brc
