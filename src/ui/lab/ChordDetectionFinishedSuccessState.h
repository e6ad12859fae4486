#pragma once

#include "core/Message.h"
#include "ui/lab/ChordDetectionState.h"
#include "ui/lab/DetectedChordsToPalette.h"
#include "ui/lab/LabMidiDragSource.h"
#include "ui/lab/LabPreviewKeys.h"
#include "ui/palette/ChordPaletteEditDialog.h"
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

    /** "Add Chords": flat block chords while the chords editor's "Timing" switch is off. */
    AddDetectedChordsResult addDetectedChords();

    /** "Edit chords": the chords editor over the page's own chords (made on first use), with
        its "Timing" switch, which also decides what "Add Chords" and the MIDI drag keep. */
    void openChordsEditor();
    ChordPaletteEditDialog* getChordsEditor() const noexcept { return chordsEditor.get(); }

    juce::Label subtitleLabel;
    RoundedButton addButton, editButton;
    LabPreviewKeys previewKeys;
    LabMidiDragSource dragSource { engine, previewKeys.getPalette() };

private:
    std::unique_ptr<juce::Drawable> checkIcon, dropIcon;
    void takeEditedChords();

    juce::Rectangle<float> iconBounds;
    std::unique_ptr<ChordPaletteEditDialog> chordsEditor;
};
} // namespace brc
