#pragma once

#include "detect/ChordExtractionListener.h"
#include "ui/lab/ChordDetectionState.h"
#include "ui/lab/FallingIconsAnimation.h"

namespace brc
{
/**
    The detection page shown while a file is analysed. Entering it starts the run for the
    context's file on the engine's detection front (MIDI or audio by the file's ending, any
    case); the result leads to the success page (at most the first seven chords) or the error
    page. A file that starts no run (an ending the front does not take, or a path that is not a
    full one) goes to the error page at once, on the next turn of the message loop, so the page
    never waits for a result that cannot come. A busy front answers with an error itself.

    A run still under way when the page goes is cancelled, so no result is delivered to it.
    Message thread only.
*/
class ChordDetectionProcessingState : public ChordDetectionState,
                                      public ChordExtractionListener
{
public:
    ChordDetectionProcessingState (Engine& engine, ChordDetectionContext& context);
    ~ChordDetectionProcessingState() override;

    void onEnter() override;
    void onLeave() override;
    void resized() override;

    void extractionFinished (std::unique_ptr<std::optional<juce::Array<Chord>>> chords, std::unique_ptr<DetectedNoteList> notes,
                             DetectedKey key, const juce::String& errorText) override;
    void progressChanged (ExtractionProgress progress) override;

    /** The most chords the success page shows. */
    static constexpr int maxChords = 7;

    FallingIconsAnimation fallingIcons;
    juce::String getLastError() const { return lastError; }

private:
    void fail (const juce::String& reason);

    juce::String lastError;
};
} // namespace brc
