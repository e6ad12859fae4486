// Source separation of the audio run: the separation model run chunk by chunk on a pool.

#pragma once

#include "detect/onnx/OnnxRuntime.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace brc
{
/**
    Cuts 44100 Hz audio (two or more channels; the first two are used) into chunks of 220500
    samples, runs each chunk through the separation model ("mmi_220500.ort", input "input"
    [1, 2, 220500], output "output" [1, 8, 220500]) as a job on a pool of four threads, and
    returns output channels 4 and 5 of all chunks, end to end, normalised to a peak of 1.

    The model shipped is a stand-in that passes the mix through to every stem (no trained
    separator is available), so the result is the mix, normalised.

    Cancellation: a job asks shouldExit before it runs its chunk and skips it when set; a merge
    stops copying as soon as it is set. processAudio waits for every job on a condition variable.
    A missing or unusable model, or an error inside a job, makes processAudio throw
    (std::runtime_error or OnnxError) before or after the jobs, never a wait without end.

    Thread: loadModel and processAudio on the worker thread; shouldExit and progress are called
    on the pool's threads. Allocates; blocks on disk and while the jobs run.
*/
class DemucsONNX
{
public:
    static constexpr int chunkLength = 220500;
    static constexpr int outputChannels = 8;
    static constexpr int leftStem = 4, rightStem = 5;

    /** The model in the data folder's "Assets"; the stand-in bundled with the program is written
        there when the file is missing. */
    DemucsONNX();
    /** The model at modelFile (nothing is written there). */
    explicit DemucsONNX (juce::File modelFile);
    ~DemucsONNX();

    /** data folder / "Assets" / "mmi_220500.ort". */
    static juce::File getDefaultModelFile();

    /** Writes the bundled stand-in to file unless the file exists (temporary file and rename).
        True when the file exists afterwards. */
    static bool installBundledModel (const juce::File& file);

    /** Reads the model file and creates the session (logged); on failure no session remains and
        processAudio will throw with the reason. */
    void loadModel();
    bool hasSession() const noexcept { return session != nullptr; }

    /** The separated stereo signal, K * 220500 samples long (K = chunks; 0 for an empty input). */
    juce::AudioBuffer<float> processAudio (const juce::AudioBuffer<float>& input, juce::Thread& thread,
                                           std::function<bool()> shouldExit, std::function<void (float)> progress);

    /** processAudio in place, for a long file's memory: channels 0 and 1 of audio become the
        separated stereo signal's first audio.getNumSamples() samples, tail (resized to 2
        channels) its rest up to whole chunks; further channels of audio are left alone. Each
        job reads its chunk of the mix when it runs, so besides audio only the running jobs'
        chunks are held. The same jobs, progress, cancellation and errors as processAudio. */
    void separateInPlace (juce::AudioBuffer<float>& audio, juce::AudioBuffer<float>& tail, std::function<bool()> shouldExit,
                          std::function<void (float)> progress);

private:
    class ChunkTask;

    juce::File modelFile;
    bool installWhenMissing = false;
    std::unique_ptr<OnnxSession> session;
    juce::String loadError;
    juce::ThreadPool pool { 4 };
    juce::CriticalSection mergeLock;

    JUCE_DECLARE_NON_COPYABLE (DemucsONNX)
};
} // namespace brc
