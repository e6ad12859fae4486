#include "library/instruments/MappingLoader.h"

#include <chrono>

namespace brc
{
namespace
{
/** One of a loader's sample jobs on the shared pool, listed in the load context for as long as
    it exists, so that the loader can ask exactly its own jobs to exit and wait for them. */
class DecodeJob final : public juce::ThreadPoolJob
{
public:
    DecodeJob (std::shared_ptr<MappingLoader::LoadContext> loadContext, std::unique_ptr<juce::ThreadPoolJob> job)
        : juce::ThreadPoolJob ("Sample Decode"), context (std::move (loadContext)), inner (std::move (job))
    {
        const std::lock_guard<std::mutex> lock (context->jobsMutex);
        context->jobs.insert (this);
    }

    ~DecodeJob() override
    {
        // The sample job (and its sample) goes first, outside the lock (its destructor logs);
        // it is taken under the lock, so a stop() meanwhile finds no job to ask.
        std::unique_ptr<juce::ThreadPoolJob> gone;
        {
            const std::lock_guard<std::mutex> lock (context->jobsMutex);
            gone = std::move (inner);
        }
        gone.reset();

        const std::lock_guard<std::mutex> lock (context->jobsMutex);
        context->jobs.erase (this);
        context->jobsGone.notify_all();
    }

    JobStatus runJob() override
    {
        while (! context->cancelled.load() && ! shouldExit())
            if (inner->runJob() != jobNeedsRunningAgain)
                break;
        return jobHasFinished;
    }

    /** Asks both this job and the sample job inside it to exit. Under the context's jobsMutex. */
    void stop()
    {
        signalJobShouldExit();
        if (inner != nullptr)
            inner->signalJobShouldExit();
    }

private:
    std::shared_ptr<MappingLoader::LoadContext> context;
    std::unique_ptr<juce::ThreadPoolJob> inner;
};
} // namespace

void MappingLoader::LoadContext::wake()
{
    const std::lock_guard<std::mutex> lock (mutex);
    condition.notify_all();
}

MappingLoader::MappingLoader (Instrument::Ptr instrumentToLoad, SamplerInterface* samplerInterface, Completion onComplete,
                              Progress onProgress, Abandoned onAbandoned)
    : juce::ThreadPoolJob ("MappingLoader"),
      context (std::make_shared<LoadContext>()),
      instrument (std::move (instrumentToLoad)),
      sampler (samplerInterface),
      completion (std::move (onComplete)),
      progress (std::move (onProgress)),
      abandoned (std::move (onAbandoned))
{
    context->progress = progress;

    if (instrument == nullptr)
        return;

    instrumentUuid = instrument->getUuid().toString();
    instanceId = instrument->getInstanceId().toString();
    instrumentName = instrument->getName();

    const auto mappingFile = instrument->getMappingFile();

    if (mappingFile.existsAsFile())
        instrumentFolder = mappingFile.getParentDirectory();
    else
        juce::Logger::writeToLog ("MappingLoader::getPathToInstrument - Mapping file not found: " + mappingFile.getFullPathName());

    juce::Logger::writeToLog ("MappingLoader::Constructor - Initialized for instrument at: " + instrumentFolder.getFullPathName());

    // The snapshot is taken here, on the message thread, so the worker never walks the trees
    // while the editor changes them.
    for (auto* group : instrument->getGroupArray())
    {
        std::vector<Entry> groupEntries;

        if (group != nullptr)
        {
            for (auto* sample : group->getSampleArray())
            {
                Entry e;
                e.sample = sample;

                if (sample != nullptr)
                {
                    const auto path = sample->state.getProperty ("path").toString();
                    e.file = Instrument::resolveSamplePath (instrumentFolder, path);

                    if (e.file == juce::File() && path.isNotEmpty() && instrumentFolder != juce::File())
                        log ("] - Refused a sample path outside the instrument folder: " + path);
                }

                groupEntries.push_back (std::move (e));
            }
        }

        entries.push_back (std::move (groupEntries));
    }
}

MappingLoader::~MappingLoader()
{
    juce::Logger::writeToLog ("MappingLoader::Destructor - Starting cleanup");
    context->cancelled.store (true);
    cancelJobs();
    context->wake();
    juce::Logger::writeToLog ("MappingLoader::Destructor - Cleanup complete");
}

void MappingLoader::log (const juce::String& text) const
{
    juce::Logger::writeToLog ("MappingLoader::loadSamples [" + (instrument != nullptr ? instanceId : juce::String ("NULL")) + text);
}

void MappingLoader::countWhileAlive (std::shared_ptr<std::atomic<int>> counter)
{
    jassert (aliveToken.counter == nullptr);

    if (counter != nullptr)
        ++*counter;

    aliveToken.counter = std::move (counter);
}

void MappingLoader::cancelJobs()
{
    juce::Logger::writeToLog ("MappingLoader::cancelJobs - Attempting to cancel jobs");

    {
        const std::lock_guard<std::mutex> lock (context->jobsMutex);
        for (auto* job : context->jobs)
            static_cast<DecodeJob*> (job)->stop();
    }

    // This loader's jobs that have not started leave the shared pool at once (a listed job is
    // alive, so its address names no other loader's job).
    struct Ours : public juce::ThreadPool::JobSelector
    {
        explicit Ours (LoadContext& c) : ctx (c) {}
        bool isJobSuitable (juce::ThreadPoolJob* job) override
        {
            const std::lock_guard<std::mutex> lock (ctx.jobsMutex);
            return ctx.jobs.count (job) > 0;
        }
        LoadContext& ctx;
    } ours (*context);
    decodePool->pool.removeAllJobs (true, -1, &ours);

    // Without a time limit: a sample job ends within one block of its decode once asked, and a
    // pool that gave up waiting would stop its threads by force when it is destroyed (a thread
    // cancelled inside a decode or a lock takes the process down with it).
    std::unique_lock<std::mutex> lock (context->jobsMutex);
    context->jobsGone.wait (lock, [this] { return context->jobs.empty(); });
}

juce::ThreadPoolJob* MappingLoader::makeSampleJob (const Entry& entry, SampleLoadJob::Completion done)
{
    return new SampleLoadJob (entry.sample, sampler, false, false, instrumentUuid, std::move (done), entry.file);
}

juce::ThreadPoolJob::JobStatus MappingLoader::runJob()
{
    juce::Logger::writeToLog ("MappingLoader::runJob - Starting sample loading");

    auto giveUp = [this] (const juce::String& reason)
    {
        juce::Logger::writeToLog (reason);

        if (abandoned)
            abandoned (reason);

        return jobHasFinished;
    };

    if (instrument == nullptr)
        return giveUp ("MappingLoader::runJob - Error: instrumentToLoad is null");

    loadSamples();

    if (context->cancelled.load() || context->remaining.load() != 0)
        return giveUp ("MappingLoader::runJob - Loading incomplete or cancelled for instrument: " + instrumentUuid);

    // A cancel that lands between the check above and this one still delivers nothing.
    if (context->cancelled.load() || shouldExit())
        return giveUp ("MappingLoader::runJob - Loading was cancelled");

    std::vector<juce::ReferenceCountedArray<Sample>> groups;

    for (const auto& g : entries)
    {
        juce::ReferenceCountedArray<Sample> samples;

        for (const auto& e : g)
        {
            if (e.sample == nullptr)
                juce::Logger::writeToLog ("InstrumentMapping::Constructor - Warning: null sample in group");
            else
                samples.add (e.sample);
        }

        groups.push_back (std::move (samples));
    }

    auto mapping = InstrumentMapping::fromGroups (instrumentName, instanceId, groups);

    if (mapping == nullptr)
        return giveUp ("MappingLoader::runJob - Error: Failed to create InstrumentMapping");

    if (context->cancelled.load() || shouldExit())
        return giveUp ("MappingLoader::runJob - Cancelled before callback");

    if (completion)
    {
        juce::Logger::writeToLog ("MappingLoader::runJob - Invoking completion callback");
        completion (mapping);
    }
    else
    {
        juce::Logger::writeToLog ("MappingLoader::runJob - Warning: No callback set");
    }

    juce::Logger::writeToLog ("MappingLoader::runJob - Completed successfully");
    return jobHasFinished;
}

bool MappingLoader::isAlreadyLoaded (const Entry& e)
{
    // A sample that already has audio may be sounding through the installed mapping; decoding
    // it again would free that audio under the audio thread. It keeps what it has.
    return e.sample != nullptr && e.sample->isLoaded();
}

void MappingLoader::loadSamples()
{
    log ("] - Starting");

    int count = 0;

    for (const auto& g : entries)
        for (const auto& e : g)
        {
            if (e.sample == nullptr)
                log ("] - Warning: null sample encountered");
            else if (isAlreadyLoaded (e))
                continue;
            else if (e.file.existsAsFile())
                ++count;
            else
                log ("] - Sample file not found: " + e.file.getFullPathName());
        }

    if (count == 0)
    {
        log ("] - No samples to load");

        if (progress)
            progress (0, 0);

        return;
    }

    log ("] - Loading " + juce::String (count) + " samples");

    if (progress)
        progress (0, count);

    context->remaining.store (count);
    log ("] - About to submit " + juce::String (count) + " jobs");

    int submitted = 0;
    const auto ctx = context;
    const auto id = instanceId;

    for (const auto& g : entries)
    {
        for (const auto& e : g)
        {
            if (e.sample == nullptr || isAlreadyLoaded (e) || ! e.file.existsAsFile())
                continue;

            if (ctx->cancelled.load() || shouldExit())
            {
                ctx->cancelled.store (true);
                log ("] - Cancelled during job submission after " + juce::String (submitted) + " jobs");
                return;
            }

            auto* job = makeSampleJob (e, [ctx, count, id] (Sample::Ptr, SamplerInterface*, int)
                                         {
                                             if (! ctx->cancelled.load())
                                             {
                                                 const int done = ++ctx->loaded;

                                                 if (ctx->progress)
                                                 {
                                                     try
                                                     {
                                                         ctx->progress (done, count);
                                                     }
                                                     catch (...)
                                                     {
                                                         juce::Logger::writeToLog ("MappingLoader::loadSamples [" + id + "] - Exception in progress callback");
                                                     }
                                                 }
                                             }

                                             if (--ctx->remaining == 0)
                                                 ctx->wake();
                                         });
            decodePool->pool.addJob (new DecodeJob (ctx, std::unique_ptr<juce::ThreadPoolJob> (job)), true);
            ++submitted;
        }
    }

    log ("] - All " + juce::String (submitted) + " jobs submitted. About to wait. samplesRemaining=" + juce::String (ctx->remaining.load()));

    // The wait ends when every sample reported, the load was cancelled (also by the owner asking
    // this job to exit, which is checked every 20 ms), or the time-out passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    std::unique_lock<std::mutex> lock (ctx->mutex);

    while (ctx->remaining.load() > 0 && ! ctx->cancelled.load() && std::chrono::steady_clock::now() < deadline)
    {
        if (shouldExit())
        {
            ctx->cancelled.store (true);
            break;
        }

        ctx->condition.wait_for (lock, std::chrono::milliseconds (20));
    }

    if (ctx->cancelled.load())
        log ("] - Loading cancelled");
    else if (ctx->remaining.load() == 0)
        log ("] - All samples loaded successfully");
    else
        log ("] - Warning: Timed out waiting for samples to load. " + juce::String (ctx->remaining.load()) + " samples still pending");
}
} // namespace brc
