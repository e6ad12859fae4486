#pragma once

#include "core/Message.h"
#include "ui/lab/ChordDetectionState.h"
#include "ui/lab/DetectedChordsToPalette.h"
#include "ui/lab/LabMidiDragSource.h"
#include "ui/lab/LabPreviewKeys.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
/**
    The detection page with the chords found: they sit on seven audition keys (a preview
    palette of the page's own, in the session key) and are kept in the chord manager's
    detected-chords cache, so the page comes back when the editor is reopened. "Add Chords"
    writes them as a palette into "My Chords"; the title says "Chords added!" only when the file
    was written. A file dropped here starts a new detection. Message thread only.
*/
class ChordDetectionFinishedSuccessState : public ChordDetectionRetryState,
                                           public MessageListener
{
public:
    ChordDetectionFinishedSuccessState (Engine& engine, ChordDetectionContext& context);
    ~ChordDetectionFinishedSuccessState() override;

    void onEnter() override;
    juce::Rectangle<int> getSlideBounds (juce::Rectangle<int> area) const override { return area; }
    void paint (juce::Graphics&) override;
    void resized() override;

    void messageReceived (const Message& message) override;

    /** "Add Chords". */
    AddDetectedChordsResult addDetectedChords();

    juce::Label subtitleLabel;
    RoundedButton addButton;
    LabPreviewKeys previewKeys;
    LabMidiDragSource dragSource { engine, previewKeys.getPalette() };

private:
    std::unique_ptr<juce::Drawable> checkIcon, dropIcon;
    juce::Rectangle<float> iconBounds;
};
} // namespace brc
