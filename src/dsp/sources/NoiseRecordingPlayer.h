#pragma once

#include "dsp/sources/NoiseRecordings.h"

#include <array>
#include <memory>

namespace brc
{
/**
    Reads the noise recordings in a loop with one read position shared by all ten, so that a
    change of noise type continues mid-file in the new recording.

    Each output frame interpolates linearly between the frame at the whole part of the position
    and the next one (the first frame after the last, so the loop is seamless), times the type's
    gain; the position then advances by the recording's own rate over the output rate (one
    frame per sample for a 48 kHz recording at 48 kHz) and wraps at the recording's length.
    Before reading, the position is wrapped into the current recording's length: after a switch
    to a shorter recording it may lie beyond its end.

    Threads: setRecordings and setSampleRate belong to set-up; rendering runs on the audio
    thread without allocation or locks.
*/
class NoiseRecordingPlayer
{
public:
    /** Output gain per noise type. */
    static constexpr std::array<float, NoiseRecordings::numRecordings> typeGains { 0.5f, 0.92f, 1.0f, 0.85f, 0.85f,
                                                                                   0.85f, 0.85f, 0.85f, 0.85f, 0.85f };

    NoiseRecordingPlayer() = default;

    /** The recordings to play (shared, not copied). Null plays silence. */
    void setRecordings (std::shared_ptr<const NoiseRecordings> newRecordings) noexcept { recordings = std::move (newRecordings); }
    const NoiseRecordings* getRecordings() const noexcept { return recordings.get(); }

    /** The output rate in Hz (44100 until set). */
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0; }

    /** Adds numSamples frames of recording `type`, times `gain`, into left and right. A type
        outside 0 to 9 or an empty recording adds nothing and leaves the position unchanged. */
    void addFrames (int type, float* left, float* right, int numSamples, float gain) noexcept;

    double getPosition() const noexcept { return position; }
    void setPosition (double newPosition) noexcept { position = newPosition; }

private:
    std::shared_ptr<const NoiseRecordings> recordings;
    double position = 0.0;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseRecordingPlayer)
};
} // namespace brc
