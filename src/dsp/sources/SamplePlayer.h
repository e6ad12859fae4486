#pragma once

#include "library/Sample.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace brc
{
/**
    Renders a brc::Sample at any pitch ratio by linear interpolation, with the sample's start and
    end points, its loop (reading the loop cross-fade where the sample has one), and a short fade
    when a new note cuts off a sounding one. The multi-sampler and the sampler each own one and
    call render once per block.

    Positions are in frames of the sample (double precision). A ratio of 1 reads one frame per
    output sample; the frequency at which a sample sounds at ratio 1 is sampleBaseFrequency, so
    a module's ratio is its target frequency divided by it.

    Derived positions, recomputed at every call from the sample's properties (N its length):
    start S = floor (N * "start"), end E = int (N * "end"), loop A = int (N * "loopStart") to
    B = int (N * "loopEnd"); the sample loops when "loopEnabled" is set and B > A.

    Raw frames. A call of n samples at ratio r from position p covers the raw frames
    i0 = floor (p) onwards, v = int ((ceil (n r + t) + 1) * 1.5) of them (t = fmod (p, 1)). A raw
    frame i is, in order: the restart fade's frame i - S while the fade is active and
    0 <= i - S < fade length; 0 before S; when looping and i >= B, i folded into the loop
    (j = A + (i - A) mod (B - A); a fold landing before S ends the note and reads 0); 0 at or
    after E (which ends the note); the loop cross-fade frame inside its region; else the sample's
    frame. Frames outside the decoded audio read 0. Output sample m interpolates between raw
    frames e and e + 1 of x = m r + t.

    The raw frames are read where they lie instead of being copied into a scratch buffer, and the
    conditions that end a note are evaluated over the same v frames, so a call of any ratio takes
    the same time and never allocates.

    Restart fade: when a note starts while another sounds, the old note's next L frames (L = 512,
    fewer near the old sample's end), read at the old ratio and faded linearly from the old
    note's level to 0, are added to the new sample's first L frames from S; the fade holds them
    in the new note's raw-frame domain until the reading position has passed them.

    Values that are not numbers or infinite are passed through and reported through the
    rate-limited audio log.

    Threads: construction (which sizes the restart fade) on the message thread or in prepare;
    everything else on the audio thread, without locks or allocation. The caller keeps the
    sample (and the old sample) alive for the length of a call.
*/
class SamplePlayer
{
public:
    static constexpr int restartFadeLength = 512;

    SamplePlayer();

    /** The frequency (Hz) at which a sample sounds when rendered at ratio 1:
        max (440 * 2^((rootNote - 69) / 12), 1) / (fileRate / hostRate) / 1.0594631^fineTune. A
        file rate of 0 or less counts as 44100. Any thread. */
    static float sampleBaseFrequency (const Sample& sample, double hostRate) noexcept;

    /** Silences the restart fade and makes it inactive. Audio thread. */
    void clearFadeBuffers() noexcept;

    /**
        Renders n samples into channels 0 and 1 of `out` (written, not added; at least n samples
        long) and answers the new position.

        restart: prepareRestartFade (sample, oldSample, position, oldRatio, oldLevel,
        wasPlaying), then position = N * "start" and playing = true. Without a restart and with
        playing false nothing is rendered and the position comes back unchanged.

        After the call the position has advanced by n * ratio (folded into the loop when it
        passed B); playing is cleared when a non-looping sample passed E or a raw frame reached
        E, or when a folded frame landed before S. Audio thread.
    */
    double render (const Sample& sample, const Sample* oldSample, juce::AudioBuffer<float>& out, double position, int n,
                   bool restart, bool wasPlaying, float ratio, float oldRatio, bool& playing, float oldLevel) noexcept;

    /** Prepares the fade from an old note (position and ratio of the old sample, level 0-1 at
        which it sounded) into the new sample; answers the fade length, 0 when there is no old
        note (no old sample, wasPlaying false, nothing left of it). Audio thread. */
    int prepareRestartFade (const Sample& sample, const Sample* oldSample, double oldPosition, float oldRatio,
                            float oldLevel, bool wasPlaying) noexcept;

    bool isFadeActive() const noexcept { return fadeActive; }
    int getFadeLength() const noexcept { return fadeLength; }

    /** Frame k of the restart fade on channel c (tests and the editor's diagnostics). */
    float getFadeFrame (int channel, int frame) const noexcept;

private:
    struct Layout;
    struct FrameSource;

    static FrameSource locate (const Layout& layout, long long index) noexcept;
    float read (const Sample& sample, const Layout& layout, const FrameSource& source, int channel) const noexcept;
    void applyEndConditions (const Layout& layout, long long firstIndex, long long count, bool& playing) const noexcept;

    juce::AudioBuffer<float> fadeBuffer;
    int fadeLength = restartFadeLength;
    bool fadeActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePlayer)
};
} // namespace brc
