#pragma once

#include "core/CachedValues.h"
#include "core/Object.h"
#include "library/samples/AudioAnalyzer.h"
#include "library/samples/SampleDescriptor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>

namespace juce
{
class AudioFormatReader;
}

namespace brc
{
/**
    One sample as the sound engine plays it: a "SAMPLE" element of the preset's state (markers,
    loop, fades, key and velocity range, root note) and the decoded audio.

    Markers and loop points are fractions 0-1 of the sample's length; note and velocity values
    are MIDI numbers; "fineTune" is in semitones and "bpm" in beats per minute.

    The audio holds the decoded length plus four extra samples after the end (zero unless the
    loader reads them), so an interpolating reader may look one frame past the last one.

    Loop cross-fade. When the loop jumps from its end back to its start, the samplers read a
    cross-faded stretch instead of the raw frames just before the loop end: frame k of the
    region [first, end) is the material before the loop start fading in over the material
    before the loop end fading out. The region is rebuilt by rebuildLoopCrossfadeIfStale on the
    audio thread when the stale flag says the loop changed; its frames are computed from the
    sample's own audio when read, so a rebuild only sets four integers and never allocates.

    Threads. The state tree and the cached values are changed on the message thread (or on a
    loading thread before the sample is handed to any sampler). The cached values are atomic
    wrappers, so the audio thread reads them at any time without locking. The audio is written
    by setAudio before the sample is handed to a sampler, and reversed in place by setReversed;
    readers on the audio thread then see old or new frames, never freed memory.
*/
class Sample : public Object,
               private juce::ValueTree::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Sample>;

    /** Uses the tree when its type is "SAMPLE", else a new empty "SAMPLE" tree. Every property
        the tree lacks is first written with its default (without undo), then the cached values
        are bound with the given undo manager (may be null). Message thread; allocates. */
    explicit Sample (juce::ValueTree stateToUse = {}, juce::UndoManager* undoManager = nullptr);
    ~Sample() override;

    /** True for a "SAMPLE" tree. */
    bool isSuitableType (const juce::ValueTree& tree) const override;

    /** The usual release: one reference less, deleted at zero. */
    void release() override { releaseReference(); }

    //==============================================================================
    /** Installs decoded audio: at most two channels of `source` (all of its samples) at
        `fileSampleRate` Hz (44100 when 0 or less), stored with four silent extra samples. When
        "reversed" is set the new audio is played backwards (the markers keep their values).
        The audio is installed as it is (only decoded files are cleaned, in loadAudioData). Call
        before the sample is handed to a sampler. Message or loading thread; allocates (false,
        with a log line, when the memory cannot be had; the sample keeps what it had). */
    bool setAudio (const juce::AudioBuffer<float>& source, double fileSampleRate);

    /** Decodes the file through the reader (made by OutsideAudio::open): at most maxSeconds at
        the file's own rate, at most two channels, plus the four samples after the end, read a
        block at a time; the descriptor's name becomes `name` (the file's name when empty) and
        its localPath the file's full path. A sample marked "reversed" ends with its audio
        reversed and its markers as stored. The waveform view is reset to the whole sample.
        False, with a log line, when the reader has no audio, the memory cannot be had, a read
        fails, or shouldExit (asked between blocks; may be empty) says so. Call before the sample
        is handed to a sampler. Message or loading thread; allocates. */
    bool loadAudioData (const juce::String& name, juce::AudioFormatReader& reader, double maxSeconds, const juce::File& sourceFile,
                        const std::function<bool()>& shouldExit = {});

    /** The decoded audio: getNumSamples() frames plus four extra; no channels until loaded. */
    const juce::AudioBuffer<float>& getAudio() const noexcept { return audio; }

    /** The decoded length in frames (without the extra samples). Any thread. */
    int getNumSamples() const noexcept { return numSamples.load (std::memory_order_relaxed); }

    /** The file's sample rate (Hz); 44100 until audio is set. Any thread. */
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    /** True once audio with at least one frame has been set. Any thread. */
    bool isLoaded() const noexcept { return loaded.load(); }

    /** Claims the sample for one decode at a time: the job of a load that is being replaced may
        still be decoding it when the newer load's job for it starts. True when claimed; the
        claimer calls releaseDecoding when done. Any thread. */
    bool claimForDecoding() noexcept
    {
        bool expected = false;
        return decoding.compare_exchange_strong (expected, true);
    }

    void releaseDecoding() noexcept { decoding.store (false); }

    /** Makes the direction of the audio follow the flag: when it differs from the direction the
        audio is in, every channel's frames are reversed in place, "start"/"end" and
        "loopStart"/"loopEnd" are mirrored (new start = min (1 - start, 1 - end), new end the
        max) and written without undo, and the loop cross-fade is marked stale. Message thread. */
    void setReversed (bool shouldBeReversed);

    /** Whether the audio currently holds the frames in reverse order. */
    bool isAudioReversed() const noexcept { return audioReversed; }

    /** Writes "rootNote" (without undo: it follows from analysis) when it differs from the
        cached value or the property is absent. Message thread. */
    void setRootNote (int note);

    /** The MIDI note nearest to the descriptor's detected pitch (Hz), 69 being 440 Hz, as the
        samplers count notes; 0..127. */
    static int rootNoteForPitch (double hz) noexcept;

    /** setRootNote (rootNoteForPitch (descriptor.detectedPitch)). Message thread. */
    void setRootNoteFromDetectedPitch();

    /** Logs the sample's three paths; true when at least one of them is set. Any thread. */
    bool validatePaths() const;

    /** Logs the descriptor's fields, one line each. Any thread. */
    void logDetails() const;

    //==============================================================================
    /** The loop cross-fade region, as the samplers read it. */
    struct LoopCrossfade
    {
        int first = 0;      ///< first frame of the region
        int end = 0;        ///< one past its last frame; equal to first when there is none
        int fadeLength = 0; ///< L: the fade runs over L frames
        int loopStart = 0;  ///< the loop start frame the fade was built for
        int loopEnd = 0;    ///< the loop end frame the fade was built for
    };

    /** When the stale flag was raised (atomically exchanged back to false), rebuilds the region
        from the current loop points: a = int (N * loopStart), b = int (N * loopEnd) (both kept
        within 0..N), c = int (max (0, b - a) * loopCrossFade), L = min (a, c); no region when
        L < 1 or a >= b, else [max (a, b - L), b). Answers whether it rebuilt. Audio thread
        (under the owning sampler's lock); never allocates. */
    bool rebuildLoopCrossfadeIfStale() noexcept;

    /** The region last built; empty until then. Any thread. */
    LoopCrossfade getLoopCrossfade() const noexcept;

    /** True when frame j lies in the cross-fade region. Audio thread. */
    bool isInLoopCrossfade (int frame) const noexcept
    {
        return frame >= crossfadeFirst.load (std::memory_order_relaxed) && frame < crossfadeEnd.load (std::memory_order_relaxed);
    }

    /** Frame `frame` (inside the region) of the cross-faded loop material on the given audio
        channel: data[a - L + k] * k / L + data[b - L + k] * (1 - k / L), k = frame - first.
        Audio thread; the caller checks isInLoopCrossfade first. */
    float getLoopCrossfadeFrame (int channel, int frame) const noexcept;

    /** Raises the stale flag, so that the next rebuild happens. Any thread. */
    void markLoopCrossfadeStale() noexcept { loopChanged.store (true); }
    bool isLoopCrossfadeStale() const noexcept { return loopChanged.load(); }

    //==============================================================================
    // Audio-thread reads of the cached properties (one atomic load each).
    float getStart() const noexcept { return start.get(); }
    float getEnd() const noexcept { return end.get(); }
    bool isLoopEnabled() const noexcept { return loopEnabled.get(); }
    float getLoopStart() const noexcept { return loopStart.get(); }
    float getLoopEnd() const noexcept { return loopEnd.get(); }
    int getRootNote() const noexcept { return rootNote.get(); }
    float getFineTune() const noexcept { return fineTune.get(); }
    float getBpm() const noexcept { return bpm.get(); }
    float getLoopCrossFadeAmount() const noexcept { return loopCrossFade.get(); }

    //==============================================================================
    /** The library record; its uuid is the sample's "sampleUuid". Written while the sample is
        not yet handed to any sampler, then on the message thread. */
    SampleDescriptor descriptor;

    /** The zero crossings of the first channel, ascending (AudioAnalyzer::findZeroCrossings). */
    ZeroCrossings zeroCrossings;

    /** The file to decode (set by whoever loads the sample) and the state's "path" as read at
        construction ("" when absent): a path relative to an instrument's folder. */
    juce::File file;
    juce::String pathText;

    /** The sample editor's waveform view: zoom, and the drawn range in seconds. */
    struct WaveformView
    {
        float zoomCoeff = 1.0f, startDrawPos = 0.0f, endDrawPos = 0.0f;
        bool valid = false;
    };
    WaveformView waveformView;

    /** The "SAMPLE" element. */
    juce::ValueTree state;

    /** The cached properties, bound to the state with the undo manager given at construction.
        Writing one writes the tree (message thread). */
    juce::CachedValue<AtomicWrapper<float>> pitch, start, end;
    juce::CachedValue<AtomicWrapper<bool>> loopEnabled;
    juce::CachedValue<AtomicWrapper<float>> loopStart, loopEnd;
    juce::CachedValue<AtomicWrapper<bool>> reversed;
    juce::CachedValue<AtomicWrapper<int>> rootNote, hiNote, loNote;
    juce::CachedValue<AtomicWrapper<float>> bpm;
    juce::CachedValue<AtomicWrapper<int>> loVel, hiVel;
    juce::CachedValue<AtomicWrapper<float>> attack, decay, fineTune, loopCrossFade;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void reverseAudioInPlace() noexcept;
    /** loudest: decoded samples are cleaned to within it (NaN and infinities to 0); infinity
        installs them as they are. */
    void installAudio (juce::AudioBuffer<float>&& frames, int decodedLength, double fileSampleRate, float loudest);

    juce::AudioBuffer<float> audio;
    std::atomic<int> numSamples { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> loaded { false };
    std::atomic<bool> decoding { false };
    bool audioReversed = false;

    std::atomic<bool> loopChanged { false };
    std::atomic<int> crossfadeFirst { 0 }, crossfadeEnd { 0 }, crossfadeLength { 0 };
    std::atomic<int> crossfadeLoopStart { 0 }, crossfadeLoopEnd { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sample)
};
} // namespace brc
