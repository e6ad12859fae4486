#pragma once

#include "core/Message.h"
#include "library/presets/Preset.h"
#include "library/previews/AudioPreview.h"

#include <atomic>
#include <functional>

namespace brc
{
class Engine;

/**
    Plays one audio preview at a time on top of the instrument's output. Starting another
    replaces it; "PresetPreviewStart" and "PresetPreviewStop" (messageValue: the preview's id)
    are posted to the listeners registered for posted delivery.

    A preview plays at its own sample rate on any device rate: it is resampled to the device
    rate (setDeviceSampleRate) before it becomes current.

    Threads: startPreview, stopPreview and the queries run on the message thread and wait for the
    preview lock. renderNextBlock runs on the audio thread and only tries the lock (busy: nothing
    is mixed in for that block). isPreviewPlaying reads one atomic flag, never the preview
    pointer. A preview that ends on the audio thread stops sounding at once; a message-thread
    timer that runs while a preview is current (every 20 ms) then releases it and posts its stop
    message, so the audio thread neither frees, allocates nor posts. Files are decoded on the
    manager's pool.
*/
class AudioPreviewManager : public MessageBroadcaster,
                            private juce::Timer
{
public:
    AudioPreviewManager();
    explicit AudioPreviewManager (Engine& engine);
    ~AudioPreviewManager() override;

    /** The device rate previews are played at (Hz). Message thread, before playback. */
    void setDeviceSampleRate (double rate) noexcept { deviceRate.store (rate); }
    double getDeviceSampleRate() const noexcept { return deviceRate.load(); }

    /** Makes the preview current (resampled to the device rate); null stops. Message thread. */
    void startPreview (AudioPreview::Ptr preview);

    /** Stops and releases the current preview, if any. Message thread. */
    void stopPreview();

    /** A current preview exists and has not finished. Any thread; one atomic read. */
    bool isPreviewPlaying() const noexcept { return playing.load(); }

    /** Mixes the current preview into the output. Audio thread; try-lock; no allocation. */
    void renderNextBlock (juce::AudioBuffer<float>& output, int numSamples) noexcept;

    AudioPreview::Ptr getCurrentPreview() const;

    /** Whether the current preview has that id. Message thread. */
    bool isPreviewOf (const juce::String& id) const;
    void stopPreviewOf (const juce::String& id);

    /** Decodes up to 20 seconds of the file on the pool and starts it; false at once when the
        file does not exist. Message thread. */
    bool playPreviewFromFile (const juce::File& file, const juce::String& id, float gain);

    /** Decodes the file with gain 1 and hands the preview (null when unreadable, on the pool
        thread then) to the callback on the message thread without starting it. */
    bool getAudioPreview (const juce::File& file, const juce::String& id, std::function<void (AudioPreview::Ptr)> callback);

    /** Plays the preset's preview file (Preset::getPreviewFile) with the preset's uuid as id;
        false when the preset has none or the file does not exist. Message thread. */
    bool playPresetPreview (Preset::Ptr preset, float gain);

    /** Plays an instrument's preview file under the given id; false when it does not exist. */
    bool playInstrumentPreview (const juce::File& file, const juce::String& id, float gain);

    /** Writes the waveform summary of channel 0 of the audio: 60 segments of n / 60 samples
        (the last one to the end), each the mean of |x|, as {"averageValues": [...]}; a segment
        without samples gives 0. Replaces the file's content through a temporary file; false
        when it could not be written. Any thread; allocates. */
    static bool writeAverageValues (const juce::AudioBuffer<float>& audio, const juce::File& summaryFile);

    /** Decodes every listed preset's preview file that exists on the pool and writes its
        summary beside it (one at a time, on the message thread); nothing is played. Returns the
        number of jobs queued. Message thread. */
    int generatePreviewImages (const std::vector<Preset::Ptr>& presets);

    /** Waits up to the time-out (ms) for the queued preview jobs to end, serving the message
        loop when called on the message thread (tests, developer tools). */
    bool waitForJobs (int timeoutMs);

    static constexpr double maxPreviewSeconds = 20.0;
    static constexpr int summarySegments = 60;

private:
    /** Releases a preview that ended on the audio thread; stops itself once none is current. */
    void timerCallback() override;
    void post (const char* messageId, const juce::String& id);
    /** Runs fn on the message thread and waits for it (in slices, giving up at shutdown). */
    void runOnMessageThreadAndWait (std::function<void()> fn);
    bool addLoadJob (const juce::File& file, const juce::String& id, float gain, std::function<void (AudioPreview::Ptr)> done);

    AudioPreview::Ptr current;
    juce::CriticalSection previewLock;
    juce::CriticalSection loadLock;
    std::atomic<bool> playing { false };
    std::atomic<double> deviceRate { 44100.0 };
    std::atomic<bool> shuttingDown { false };
    std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>> (false); // outlives the manager for posted calls
    juce::ThreadPool pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPreviewManager)
};
} // namespace brc
