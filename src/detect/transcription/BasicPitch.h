// The note-transcription stage of the audio run.

#pragma once

#include "detect/networks/CnnModelSet.h"
#include "detect/transcription/Features.h"
#include "detect/transcription/NoteConverter.h"

#include <functional>
#include <memory>

namespace brc
{
/**
    Feature frames from the feature model, the network set run over every frame, and note
    events from the three posteriorgrams. Row j of each posteriorgram belongs to feature frame j.
    A signal of fewer than lookahead (10) frames gives empty posteriorgrams and no note events.

    Construction loads the network weights (the embedded documents unless a set is given) and
    throws when a document is malformed.
    Thread: the extractor's worker thread, one at a time; progress is called on that thread.
    Allocates the posteriorgrams once per run; the per-frame work allocates nothing.
*/
class BasicPitch
{
public:
    BasicPitch();
    /** With a network set whose weights are already loaded, and a feature calculator. */
    BasicPitch (std::unique_ptr<CnnModelSet> networks, std::unique_ptr<Features> features);
    ~BasicPitch();

    /** samples: numSamples mono floats at 22050 Hz. progress receives j / N after each frame of
        the main pass. Feature-model errors leave before anything is changed. */
    void transcribe (const float* samples, int numSamples, std::function<void (float)> progress);

    /** Longer audio than this many frames (half a minute: 2584 frames of 256 samples at 22050 Hz)
        has its features computed in windows of this many frames, each with this much context
        on either side (96 frames, 1.1 s: more than half the transform's longest kernel). */
    static constexpr std::size_t featureWindowFrames = 2584, featureContextFrames = 96;

    NoteConversionParams& getConversionParams() noexcept { return conversionParams; }
    const std::vector<NoteEvent>& getNoteEvents() const noexcept { return noteEvents; }
    const Posteriorgram& getContourPosteriorgram() const noexcept { return contour; }
    const Posteriorgram& getNotePosteriorgram() const noexcept { return notes; }
    const Posteriorgram& getOnsetPosteriorgram() const noexcept { return onsets; }
    std::size_t getNumFrames() const noexcept { return numFrames; }

private:
    Posteriorgram contour, notes, onsets;
    std::vector<NoteEvent> noteEvents;
    NoteConversionParams conversionParams;
    std::size_t numFrames = 0;
    std::unique_ptr<Features> features;
    std::unique_ptr<CnnModelSet> networks;
};
} // namespace brc
