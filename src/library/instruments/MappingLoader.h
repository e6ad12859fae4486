#pragma once

#include "library/InstrumentMapping.h"
#include "library/instruments/Instrument.h"
#include "library/samples/SampleLoadJob.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace brc
{
class SamplerInterface;

/**
    Loads every sample of an instrument in the background and builds its playback mapping.

    The constructor (message thread) takes a snapshot of the instrument's groups and samples and
    resolves each sample's "path" inside the instrument's folder (a path leading elsewhere is
    refused and logged, like a missing file). runJob, on the instrument manager's pool, starts
    one sample load job per file on a private pool, waits until all have reported (at most the
    time-out, 60 s; samples that already hold audio are not decoded again, since the installed
    mapping may be playing them), builds the mapping and hands it to the completion; a load that is cancelled
    (the job asked to exit), times out or is incomplete calls onAbandoned instead. Exactly one of
    the two is called unless the job is removed before it runs.

    The load context is shared with the per-sample callbacks, so a sample job reporting after
    the loader is gone still finds it.
*/
class MappingLoader : public juce::ThreadPoolJob
{
public:
    using Completion = std::function<void (InstrumentMapping::Ptr)>;
    using Progress = std::function<void (int loaded, int total)>;
    using Abandoned = std::function<void (const juce::String& reason)>;

    struct LoadContext
    {
        std::atomic<int> loaded { 0 };
        std::atomic<bool> cancelled { false };
        std::atomic<int> remaining { 0 };
        std::condition_variable condition;
        std::mutex mutex;
        Progress progress;

        void wake();
    };

    /** One sample to load, with its file resolved (empty when refused or missing). */
    struct Entry
    {
        Sample::Ptr sample;
        juce::File file;
    };

    MappingLoader (Instrument::Ptr instrument, SamplerInterface* samplerInterface, Completion onComplete, Progress onProgress,
                   Abandoned onAbandoned = {});
    ~MappingLoader() override;

    /** Pool thread; blocks up to the time-out. Always jobHasFinished. */
    JobStatus runJob() override;

    /** Time-out of the wait for the samples (ms). Before the job runs. */
    void setTimeoutMs (int ms) noexcept { timeoutMs = ms; }

    /** Counts this loader in `counter` until the last of its members is gone (the pool deletes a
        finished job on its worker after it left the pool's list, so the owner cannot tell from
        the pool when the loader, its private pool and its samples have been released). */
    void countWhileAlive (std::shared_ptr<std::atomic<int>> counter);

    juce::File getPathToInstrument() const { return instrumentFolder; }
    const std::vector<std::vector<Entry>>& getEntries() const noexcept { return entries; }

protected:
    /** The job that loads one sample and calls `done` once (tests replace it). */
    virtual juce::ThreadPoolJob* makeSampleJob (const Entry& entry, SampleLoadJob::Completion done);

private:
    void loadSamples();
    static bool isAlreadyLoaded (const Entry& e);
    void cancelJobs();
    void log (const juce::String& text) const;

    // First member: released after every other one.
    struct AliveToken
    {
        std::shared_ptr<std::atomic<int>> counter;
        ~AliveToken()
        {
            if (counter != nullptr)
                --*counter;
        }
    } aliveToken;

    std::shared_ptr<LoadContext> context;
    Instrument::Ptr instrument;
    SamplerInterface* sampler;
    Completion completion;
    Progress progress;
    Abandoned abandoned;
    std::unique_ptr<juce::ThreadPool> pool;
    juce::File instrumentFolder;
    juce::String instrumentUuid, instanceId, instrumentName;
    std::vector<std::vector<Entry>> entries;
    int timeoutMs = 60000;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingLoader)
};
} // namespace brc
