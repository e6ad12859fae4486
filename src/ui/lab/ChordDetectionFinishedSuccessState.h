#pragma once

#include "core/Message.h"
#include "ui/lab/ChordDetectionState.h"
#include "ui/lab/DetectedChordsToPalette.h"
#include "ui/lab/LabMidiDragSource.h"
#include "ui/lab/LabPreviewKeys.h"
#include "ui/palette/ChordPaletteEditDialog.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
class EditorInterface;

/**
    The detection page with the chords found: they sit on seven preview palette keys (a preview
    palette of the page's own, in the session key) and are kept in the chord manager's
    detected-chords cache, so the page comes back when the editor is reopened. The keys play
    the chords flat, or as recorded while the chords editor is open with its "Timing" switch on.
    "Add Chords" writes them as a palette into "My Chords"; the title says "Chords added!" only
    when the file was written. The pencil beside the keys opens the chords editor over them (the
    check mark fades out while it is open). A file dropped here starts a new detection.
    Message thread only.
*/
class ChordDetectionFinishedSuccessState : public ChordDetectionRetryState,
                                           public MessageListener,
                                           private juce::Timer
{
public:
    ChordDetectionFinishedSuccessState (Engine& engine, ChordDetectionContext& context, EditorInterface& editor);
    ~ChordDetectionFinishedSuccessState() override;

    void onEnter() override;
    juce::Rectangle<int> getSlideBounds (juce::Rectangle<int> area) const override { return area; }
    void paint (juce::Graphics&) override;
    void resized() override;

    void messageReceived (const Message& message) override;

    /** "Add Chords": flat block chords while the chords editor's "Timing" switch is off. */
    AddDetectedChordsResult addDetectedChords();

    /** The pencil: the chords editor over the page's own chords (made on first use), with its
        "Timing" switch, which also decides how the keys play and what "Add Chords" and the MIDI
        drag keep. */
    void openChordsEditor();
    ChordPaletteEditDialog* getChordsEditor() const noexcept { return chordsEditor.get(); }

    /** 1 (flat) unless the chords editor exists with its "Timing" switch on: 2 (as recorded). */
    int getKeysPreviewMode() const;

    /** The drag source's timing follows the editor's switch; the keys take the palette's
        chords again. */
    void refreshKeys();

    /** The check mark's opacity (0..1); it fades over 0.1 s while the editor opens or closes. */
    const AnimatedValue& getIconOpacity() const noexcept { return iconOpacity; }

    /** One 30 ms tick: the check mark's fade advances by 1/30 s until it rests. */
    void timerCallback() override;

    juce::Label subtitleLabel;
    RoundedButton addButton, editButton;
    LabPreviewKeys previewKeys;
    LabMidiDragSource dragSource { engine, previewKeys.getPalette() };

private:
    void takeEditedChords();
    void closeChordsEditor();

    EditorInterface& editor;
    std::unique_ptr<juce::Drawable> checkIcon, dropIcon;
    juce::Rectangle<float> iconBounds;
    std::unique_ptr<ChordPaletteEditDialog> chordsEditor;
    AnimatedValue iconOpacity { 1.0f, true, 0, 0.1f };
};
} // namespace brc
