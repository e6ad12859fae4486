/*
 * Splits stereo audio into chunks of 220500 samples, sends them through a separation model on a
 * thread pool and writes two of the resulting stems back over the mix. loadModel has to succeed
 * first, as it creates the one session that the jobs share. processAudio works on a copy and joins
 * the pieces, while separateInPlace overwrites its argument and puts what lies past the end of the
 * input into tail. The jobs hold references into the frame of separateInPlace, which therefore
 * blocks until the pool has let go of them. The finished audio is scaled to a peak of 1.
 */
#include "detect/separation/DemucsONNX.h"

#include "core/CheckedSave.h"
#include "core/FileAccess.h"
#include "library/FileManager.h"

#include <BinaryData.h>

namespace brc
{
namespace
{
void log (const juce::String& line) { juce::Logger::writeToLog (line); }

/** The count of jobs that have not yet released their chunk, and the wait for it to reach 0. */
struct OpenChunks
{
    std::mutex mutex;
    std::condition_variable released;
    int open = 0;

    void release()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            --open;
        }
        // Notifying after the unlock means the waiter may already have moved on. The OpenChunks
        // object still exists then, because separateInPlace also waits for each job to leave the
        // pool before it returns.
        released.notify_all();
    }

    void waitForAll()
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate covers a count that is already 0, as with empty input, and spurious
        // wake-ups.
        released.wait (lock, [this] { return open == 0; });
    }
};
} // namespace

/** One chunk through the model; the result goes to onDone (on the pool thread), which releases
    the chunk's count exactly once, whatever happens in the job. */
class DemucsONNX::ChunkTask : public juce::ThreadPoolJob
{
public:
    using Done = std::function<void (std::unique_ptr<juce::AudioBuffer<float>>, const juce::String& error)>;

    /** The chunk is read from source (samples index * 220500 on, zeros past its end) only when
        the job runs, so that no more than the running jobs' chunks are copied at once. */
    ChunkTask (int indexToRun, const juce::AudioBuffer<float>& sourceToRead, const OnnxSession& sessionToUse,
               std::function<bool()> shouldExitToUse, Done onDoneToUse)
        : juce::ThreadPoolJob (juce::String (indexToRun)), index (indexToRun), source (sourceToRead), session (sessionToUse),
          shouldExit (std::move (shouldExitToUse)), onDone (std::move (onDoneToUse))
    {
    }

    JobStatus runJob() override
    {
        std::unique_ptr<juce::AudioBuffer<float>> result;
        juce::String error;

        try
        {
            // When the caller wants to stop, result stays null and error stays empty; the merge
            // step takes that as a skipped chunk and silences it.
            if (! shouldExit())
                result = infer();
        }
        catch (const std::exception& e)
        {
            // An exception must not get past this point: onDone would be skipped, the chunk would
            // stay open and separateInPlace would wait forever.
            error = e.what();
        }
        catch (...)
        {
            error = "Unknown error in a separation job";
        }

        onDone (std::move (result), error);
        return jobHasFinished;
    }

private:
    std::unique_ptr<juce::AudioBuffer<float>> infer()
    {
        // Channel after channel: the first two channels fill the tensor.
        std::vector<float> input (static_cast<size_t> (2 * chunkLength), 0.0f);
        // With 500000 samples, chunk 2 starts at 441000 and count is 59000. The other 161500
        // values of each channel keep the zeros they were created with.
        const int first = index * chunkLength;
        const int count = std::min (source.getNumSamples() - first, chunkLength);
        for (int c = 0; c < 2; ++c)
            std::copy_n (source.getReadPointer (c, first), count, input.begin() + c * chunkLength);

        const auto output = session.run (input.data(), { 1, 2, chunkLength }, "input", "output");
        // The stem offsets below index straight into the output, so its size of 1764000 values is
        // verified first.
        if (output.getNumValues() != static_cast<size_t> (outputChannels) * chunkLength)
            throw OnnxError ("The separation model's output does not hold 8 x 220500 values");

        // Only the two stems that the run keeps are carried further.
        auto stems = std::make_unique<juce::AudioBuffer<float>> (2, chunkLength);
        // The samples are copied because output, which owns them, is destroyed when this function
        // returns.
        stems->copyFrom (0, 0, output.getData() + leftStem * chunkLength, chunkLength);
        stems->copyFrom (1, 0, output.getData() + rightStem * chunkLength, chunkLength);
        return stems;
    }

    int index;
    // source and session are references, so both must outlive the job.
    const juce::AudioBuffer<float>& source;
    const OnnxSession& session;
    std::function<bool()> shouldExit;
    Done onDone;
};

// Of the two constructors only this one lets loadModel write the bundled model to disk; with a
// file given by the caller, nothing is installed.
DemucsONNX::DemucsONNX() : DemucsONNX (getDefaultModelFile())
{
    installWhenMissing = true;
}

DemucsONNX::DemucsONNX (juce::File file) : modelFile (std::move (file)) {}

DemucsONNX::~DemucsONNX()
{
    // Asks running jobs to stop and waits up to 2 seconds. separateInPlace takes its own jobs out
    // before it returns.
    pool.removeAllJobs (true, 2000);
}

juce::File DemucsONNX::getDefaultModelFile()
{
    return FileManager::getInstance()->getInstallFolder().getChildFile ("Assets").getChildFile ("mmi_220500.ort");
}

bool DemucsONNX::installBundledModel (const juce::File& file)
{
    // An existing file is kept whatever it contains, so a different model already there is not
    // replaced.
    if (file.existsAsFile())
        return true;

    if (! file.getParentDirectory().createDirectory())
        return false;

    return CheckedSave::replaceWithData (file, BinaryData::mmi_220500_ort, static_cast<size_t> (BinaryData::mmi_220500_ortSize));
}

void DemucsONNX::loadModel()
{
    // Dropping the old session first means that a failed reload leaves no model in use. On return
    // either session is set or loadError says why not, and separateInPlace throws that text.
    session.reset();
    loadError = {};

    // The result is not needed: if installing failed, the check for the file below reports it as
    // missing.
    if (installWhenMissing)
        installBundledModel (modelFile);

    log ("DemucsONNX: Loading model from " + modelFile.getFullPathName());

    if (! modelFile.existsAsFile())
    {
        loadError = "The separation model " + modelFile.getFullPathName() + " is missing.";
        log ("DemucsONNX: " + loadError);
        return;
    }

    const auto started = juce::Time::getMillisecondCounter();
    juce::MemoryBlock bytes;
    if (! FileAccess::readBytes (modelFile, FileAccess::maxModelFileBytes, bytes))
    {
        loadError = "The separation model " + modelFile.getFullPathName() + " could not be read.";
        log ("DemucsONNX: " + loadError);
        return;
    }
    log ("DemucsONNX: Model loading took " + juce::String (juce::Time::getMillisecondCounter() - started) + " milliseconds");
    log ("DemucsONNX: Model size: " + juce::String (static_cast<juce::int64> (bytes.getSize())) + " bytes");

    try
    {
        // Each run gets a single thread of either kind; chunks go in parallel because several pool
        // jobs call run on this session at once.
        OnnxSession::Options options;
        options.intraOpThreads = 1;
        options.interOpThreads = 1;
        options.parallelExecution = true;
        auto created = std::make_unique<OnnxSession> (bytes.getData(), bytes.getSize(), options);

        const auto& inputs = created->getInputNames();
        const auto& outputs = created->getOutputNames();
        // infer uses these two names. Testing them while the session is still local keeps a model
        // without them from ever being stored.
        if (std::find (inputs.begin(), inputs.end(), "input") == inputs.end()
            || std::find (outputs.begin(), outputs.end(), "output") == outputs.end())
            throw OnnxError ("the model has no input \"input\" or no output \"output\"");

        session = std::move (created);
    }
    catch (const std::exception& e)
    {
        log ("DemucsONNX: Exception caught: " + juce::String (e.what()));
        loadError = "The separation model " + modelFile.getFullPathName() + " is not usable: " + e.what();
    }
}

juce::AudioBuffer<float> DemucsONNX::processAudio (const juce::AudioBuffer<float>& input, juce::Thread&,
                                                   std::function<bool()> shouldExit, std::function<void (float)> progress)
{
    // Without a session this check is passed over, so that separateInPlace can report the load
    // error instead. The copy below has at least two channels for the same reason.
    if (input.getNumChannels() < 2 && session != nullptr)
        throw std::runtime_error ("Separation needs two channels.");

    juce::AudioBuffer<float> stem (std::max (input.getNumChannels(), 2), input.getNumSamples());
    for (int c = 0; c < input.getNumChannels(); ++c)
        stem.copyFrom (c, 0, input, c, 0, input.getNumSamples());

    juce::AudioBuffer<float> tail;
    separateInPlace (stem, tail, std::move (shouldExit), std::move (progress));

    const int n = stem.getNumSamples();
    // The length is a whole number of chunks: 500000 samples give 500000 + 161500 = 661500.
    // Channels after the second are not returned.
    juce::AudioBuffer<float> result (2, n + tail.getNumSamples());
    for (int c = 0; c < 2; ++c)
    {
        result.copyFrom (c, 0, stem, c, 0, n);
        result.copyFrom (c, n, tail, c, 0, tail.getNumSamples());
    }
    return result;
}

void DemucsONNX::separateInPlace (juce::AudioBuffer<float>& audio, juce::AudioBuffer<float>& tail, std::function<bool()> shouldExit,
                                  std::function<void (float)> progress)
{
    if (session == nullptr)
        throw std::runtime_error ((loadError.isNotEmpty() ? loadError : juce::String ("The separation model is not loaded.")).toStdString());

    if (audio.getNumChannels() < 2)
        throw std::runtime_error ("Separation needs two channels.");

    const int n = audio.getNumSamples();
    // Rounds up: 500000 samples make 3 chunks and a tail of 161500, 441000 make exactly 2 and an
    // empty tail, and 0 make none.
    const int chunks = (n + chunkLength - 1) / chunkLength;
    tail.setSize (2, chunks * chunkLength - n);
    tail.clear();

    OpenChunks open;
    // Set to the full count before any job is queued; counting up job by job could let the wait
    // see 0 too early.
    open.open = chunks;
    juce::String firstError;
    std::vector<std::unique_ptr<ChunkTask>> jobs;

    for (int i = 0; i < chunks; ++i)
    {
        // A chunk's stems go back where its mix came from (its job has read that span before),
        // the part past the end of the input to the tail; no other job touches either.
        auto merge = [this, i, n, chunks, &audio, &tail, &open, &firstError, shouldExit, progress] (
                         std::unique_ptr<juce::AudioBuffer<float>> stems, const juce::String& error)
        {
            {
                // One merge at a time: the lock guards firstError and also keeps the progress
                // calls from overlapping.
                const juce::ScopedLock lock (mergeLock);

                if (error.isNotEmpty() && firstError.isEmpty())
                    firstError = error;

                const int first = i * chunkLength;
                const int inside = std::min (n - first, chunkLength);
                // A channel whose stem is not copied (skipped or stopped) is silent, not the mix.
                bool stopped = stems == nullptr;
                for (int c = 0; c < 2; ++c)
                {
                    // Asked again before each channel, and once true it holds for the rest of the
                    // chunk. A stop between the two leaves the first channel separated and the
                    // second silent.
                    if (! stopped && shouldExit())
                        stopped = true;
                    if (stopped)
                    {
                        audio.clear (c, first, inside);
                        // Clears the chunk's share of the tail. With n = 500000, chunk 2 gives
                        // start 0 and length 661500 - 500000 = 161500; for chunk 0 both ends clamp
                        // to 0 and nothing is cleared.
                        tail.clear (c, std::max (0, first - n), std::max (0, first + chunkLength - n) - std::max (0, first - n));
                        continue;
                    }
                    audio.copyFrom (c, first, *stems, c, 0, inside);
                    // True for the last chunk at most. There first + inside equals n, so the copy
                    // begins at tail sample 0.
                    if (inside < chunkLength)
                        tail.copyFrom (c, first + inside - n, *stems, c, inside, chunkLength - inside);
                }

                // The value follows the chunk's index, not the number finished: 3 chunks report 0,
                // 1/3 and 2/3 in the order in which they complete.
                if (! stopped)
                    progress (static_cast<float> (i) / static_cast<float> (chunks));
            }
            // Comes last and outside the lock, because the waiting thread may continue as soon as
            // the count reaches 0.
            open.release();
        };

        jobs.push_back (std::make_unique<ChunkTask> (i, audio, *session, shouldExit, std::move (merge)));
    }

    // Only once every job exists: nothing can fail between the first job starting and the wait,
    // which the jobs' references to this frame rely on.
    for (auto& job : jobs)
        pool.addJob (job.get(), false);

    open.waitForAll();

    // A count of 0 shows that the merges are done, not that runJob has returned. A job still
    // running after 100 ms is waited for without limit, since destroying it earlier would pull it
    // from under the pool.
    for (auto& job : jobs)
        if (! pool.removeJob (job.get(), false, 100))
            pool.waitForJobToFinish (job.get(), -1);
    jobs.clear();

    // By now audio is already altered: failed chunks are silent, the others hold unscaled stems. A
    // stop through shouldExit is no error and returns normally, so the caller has to test for it.
    if (firstError.isNotEmpty())
        throw OnnxError (firstError.toStdString());

    progress (1.0f);

    // One peak is taken over both channels and the tail, so a single factor keeps their balance
    // and leaves no step where audio meets tail. A peak of 0.5 doubles every sample; a peak of 0
    // skips the division.
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        peak = std::max ({ peak, audio.getMagnitude (c, 0, n), tail.getMagnitude (c, 0, tail.getNumSamples()) });
    if (peak != 0.0f)
    {
        for (int c = 0; c < 2; ++c)
        {
            juce::FloatVectorOperations::multiply (audio.getWritePointer (c), 1.0f / peak, n);
            juce::FloatVectorOperations::multiply (tail.getWritePointer (c), 1.0f / peak, tail.getNumSamples());
        }
    }
}
} // namespace brc
