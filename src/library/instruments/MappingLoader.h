#pragma once

#include "library/InstrumentMapping.h"
#include "library/instruments/Instrument.h"
#include "library/samples/SampleLoadJob.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace brc
{
class SamplerInterface;

/** The one pool every mapping loader decodes its samples on (at most eight threads), made when
    the first loader or instrument manager needs it and gone with the last: a pool made for each
    load (a thread per core) reserved some 3 GB of address space per load. */
struct SampleDecodePool
{
    juce::ThreadPool pool { juce::jlimit (1, 8, juce::SystemStats::getNumCpus()) };
};

/**
    Loads every sample of an instrument in the background and builds its playback mapping.

    The constructor (message thread) takes a snapshot of the instrument's groups and samples and
    resolves each sample's "path" inside the instrument's folder (a path leading elsewhere is
    refused and logged, like a missing file). runJob, on the instrument manager's pool, starts
    one sample load job per file on the shared SampleDecodePool, waits until all have reported
    (at most the time-out, 60 s; samples that already hold audio are not decoded again, since
    the installed mapping may be playing them), builds the mapping and hands it to the
    completion; a load that is cancelled (the job asked to exit), times out or is incomplete
    calls onAbandoned instead. Exactly one of the two is called unless the job is removed before
    it runs.

    The loader's own sample jobs are told apart from other loaders' on the shared pool: each is
    wrapped in a job of the loader's that is listed in the load context from its creation to its
    destruction. Its clean-up asks them to exit, takes those not started off the pool, and waits
    until every one is destroyed, without a time limit: a sample job ends within one block of
    its decode once asked (see SampleLoadJob), so no job is ever stopped by force.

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

        // The loader's jobs on the shared pool, from their creation to their destruction.
        std::mutex jobsMutex;
        std::condition_variable jobsGone;
        std::set<juce::ThreadPoolJob*> jobs;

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
    juce::SharedResourcePointer<SampleDecodePool> decodePool;
    juce::File instrumentFolder;
    juce::String instrumentUuid, instanceId, instrumentName;
    std::vector<std::vector<Entry>> entries;
    int timeoutMs = 60000;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingLoader)
};
} // namespace brc
