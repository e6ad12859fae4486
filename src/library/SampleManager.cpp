/*
 * Keeps the list of library samples, imports and deletes their files and records, and loads sample
 * audio on a thread pool. PersistentStore holds the records; availableSamples and tags are copies
 * that refreshAvailableSamples rebuilds, so lookups by uuid see a change in the store only after a
 * refresh. Imports decode and analyse first, then place the file, and add the record last,
 * removing the copied file if that fails. A threaded load looks up the descriptor, queues a
 * SampleLoadJob and comes back through handOver, which delivers the sample on the message thread.
 */
#include "library/SampleManager.h"

#include "core/ApplicationSettings.h"
#include "detect/audio/OutsideAudio.h"
#include "core/FileAccess.h"
#include "library/FileManager.h"
#include "library/samples/PersistentStore.h"
#include "library/samples/PoolWait.h"
#include "library/samples/AudioAnalyzer.h"
#include "library/samples/SampleLoadJob.h"
#include "library/SamplerInterface.h"

#include <cmath>

namespace brc
{
namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog ("SampleManager: " + line);
}

// Asked for anew at each use and may be null, so the callers below test it before they touch the
// library.
PersistentStore* store()
{
    return PersistentStore::getInstance();
}
} // namespace

// One worker thread per CPU. The first refresh runs here, so lookups work as soon as the manager
// exists.
SampleManager::SampleManager()
    : pool (juce::SystemStats::getNumCpus())
{
    refreshAvailableSamples();
}

SampleManager::SampleManager (Engine&)
    : SampleManager()
{
}

SampleManager::~SampleManager()
{
    // A load waiting for the message thread (which is destroying us) gives up its hand-over.
    shuttingDown->store (true);
    // Tells running jobs to stop and waits up to ten seconds for them. This has to come before the
    // rest is torn down, because a job's callback calls handOver on this object.
    pool.removeAllJobs (true, 10000);
    tags.clear();
    availableSamples.clear();
}

// Detection comes first because the root note is derived from the pitch it stores. A uuid that is
// already there is kept, so a sample known elsewhere by it stays the same sample. The audio must
// be loaded before this is called.
bool SampleManager::populateMetadata (Sample& sample)
{
    sample.descriptor.detectedPitch = SampleLoadJob::detectPitchOf (sample);
    sample.setRootNoteFromDetectedPitch();

    if (sample.descriptor.uuid.isEmpty())
        sample.descriptor.uuid = juce::Uuid().toString();

    return true;
}

// Prepares the descriptor on the calling thread and leaves the decoding to the pool. The call
// returns before the audio is there; the sampler, if one is given, hears of it through
// sampleLoaded.
void SampleManager::loadSampleAudioThreaded (Sample::Ptr sample, SamplerInterface* sampler)
{
    if (sample == nullptr)
        return;

    bool detectPitch = false;

    if (auto known = findSample (sample->descriptor.uuid))
    {
        // The library's record replaces the whole descriptor, so whatever the caller had set in it
        // is lost.
        sample->descriptor = *known;

        // A root note of 0 is taken as not yet known and derived from the pitch in the record.
        // Other values, which may be the user's choice, are kept.
        if (sample->getRootNote() == 0)
            sample->setRootNoteFromDetectedPitch();

        sample->file = getSampleFile (*known);
    }
    else
    {
        juce::Logger::writeToLog ("updateSampleDescriptor: Sample that isn't already imported found");
        sample->logDetails();
        // The sample gets a new uuid even when its state named one, since the library has no such
        // record. Its pitch is not on record either, so the job is asked to detect it.
        sample->descriptor.uuid = juce::Uuid().toString();
        detectPitch = true;
    }

    juce::Logger::writeToLog ("Validating Sample");
    sample->logDetails();

    // Reached with an empty uuid only when the library itself holds a record without one, as the
    // branch above fills in a new one.
    if (sample->descriptor.uuid.isEmpty())
    {
        juce::Logger::writeToLog ("Sample::isValidToLoad: Empty Uuid");
        sample->logDetails();
        return;
    }

    if (! sample->validatePaths())
        return;

    // The pool owns the job and deletes it when it has finished. The callback holds a bare pointer
    // to this manager, which is why the destructor empties the pool first.
    pool.addJob (new SampleLoadJob (sample, sampler, detectPitch, true, {},
                                    [this] (Sample::Ptr s, SamplerInterface* to, int pitchDetected) { handOver (s, to, pitchDetected); }),
                 true);
}

// Called by the load job once decoding is over, normally on a pool thread. It blocks that thread
// until the message thread has taken the sample or shutdown begins, so the job does not end before
// its result is delivered.
void SampleManager::handOver (Sample::Ptr sample, SamplerInterface* sampler, int pitchDetected)
{
    // Held through the wait below as well, so loads are handed over one at a time.
    const juce::ScopedLock sl (loadLock);

    // Audio of zero length still has a buffer with the four extra frames, so the buffer's size
    // alone does not show that there is nothing to play; isLoaded does.
    if (sample->getAudio().getNumSamples() == 0 || ! sample->isLoaded())
    {
        juce::Logger::writeToLog ("Missing Sample");
        sample->logDetails();
        return;
    }

    // Captures the sample by counted pointer, which keeps it alive until the call has run, and
    // nothing of the manager.
    auto deliver = [sample, sampler, pitchDetected]
    {
        // The root note is written here, on the message thread, because the sample's tree may
        // already belong to the preset's tree.
        if (pitchDetected != 0)
            sample->setRootNoteFromDetectedPitch();

        if (sampler != nullptr)
            sampler->sampleLoaded (sample);
    };

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // With no message thread, or during shutdown, the sample is dropped without being delivered.
    if (mm == nullptr || shuttingDown->load())
        return;

    // Posting and then waiting on this same thread would block for ever, since the posted call
    // could not run.
    if (mm->isThisTheMessageThread())
    {
        deliver();
        return;
    }

    // Shared between both sides, because either may finish first: after a shutdown the waiting
    // thread leaves, and the posted call can still signal an event that exists. The flag is copied
    // for the same reason, so the call need not reach into the manager.
    auto done = std::make_shared<juce::WaitableEvent>();
    auto stop = shuttingDown;
    juce::MessageManager::callAsync ([deliver, done, stop]
                                     {
                                         if (! stop->load())
                                             deliver();
                                         done->signal();
                                     });

    ++handOversWaiting;

    // Waits in steps of 50 ms so that the shutdown flag is noticed even though nobody signals the
    // event.
    while (! done->wait (50))
        if (shuttingDown->load())
            break; // the posted call finds the flag raised and delivers nothing

    --handOversWaiting;
}

bool SampleManager::waitForLoads (int timeoutMs)
{
    return waitForPoolJobs (pool, timeoutMs);
}

juce::File SampleManager::getSamplesFolder() const
{
    return FileManager::getInstance()->getSamplesFolder();
}

// Reloads both lists from the store and announces it. Pointers from findSampleDescriptor become
// invalid here, as the elements they point to are destroyed. Without a store both lists end up
// empty, and the messages are sent all the same.
void SampleManager::refreshAvailableSamples()
{
    availableSamples.clear();
    auto* s = store();

    if (s != nullptr)
    {
        availableSamples = s->getAllSamples();
        log ("Retrieved " + juce::String (availableSamples.size()) + " samples from PersistentStore.");
    }
    else
    {
        log ("Failed to retrieve samples from PersistentStore (store is null).");
    }

    tags.clear();

    if (s != nullptr)
    {
        for (auto& tagName : s->getAllTags())
        {
            auto* tag = new TagWithSamples (tagName);

            // Each tag gets its own copies, so its entries do not point into availableSamples. A
            // tag without samples is still listed, while a sample whose primary tag the store does
            // not list appears under none.
            for (auto& d : availableSamples)
                if (d.primaryTag == tagName)
                    tag->samples.add (new SampleDescriptor (d));

            tags.add (tag);
        }
    }

    const auto message = makeTree ("MESSAGE", ids::messageID, juce::String ("AvailableSamplesUpdated"));
    sendMessage (new Message (message), 0);
    // ValueTree handles share their data, so the second message gets a real copy; a change made
    // through one does not show in the other.
    sendMessage (new Message (message.createCopy()), 1);
}

// Points into availableSamples and lasts only until the next refresh. findSample returns a copy
// instead and suits callers that keep the result.
SampleDescriptor* SampleManager::findSampleDescriptor (const juce::String& uuid)
{
    for (auto& d : availableSamples)
        if (d.uuid == uuid)
            return &d;

    return nullptr;
}

bool SampleManager::containsSample (const juce::String& uuid) const
{
    return findSample (uuid).has_value();
}

std::optional<SampleDescriptor> SampleManager::findSample (const juce::String& uuid) const
{
    for (auto& d : availableSamples)
        if (d.uuid == uuid)
            return d;

    return std::nullopt;
}

juce::File SampleManager::getSampleFile (const SampleDescriptor& descriptor) const
{
    // The two strings are joined as they are, so localPath has to begin with a slash:
    // "/Drums/kick.wav" lands in the folder "Drums" below the samples folder. When originalPath is
    // set it wins, and localPath plays no part in finding the file.
    if (descriptor.originalPath.isEmpty())
        return juce::File (getSamplesFolder().getFullPathName() + descriptor.localPath);

    return juce::File (descriptor.originalPath);
}

// A file that fails is logged and skipped, and the rest go on. The list is refreshed once after
// the loop, because importSampleFromFile only writes to the store.
juce::ReferenceCountedArray<Sample> SampleManager::importFiles (const juce::Array<juce::File>& files, const juce::String& primaryTag)
{
    log ("Starting sample import. Number of files: " + juce::String (files.size()));
    juce::ReferenceCountedArray<Sample> imported;

    for (auto& file : files)
    {
        if (file.isDirectory())
        {
            log ("Skipping directory: " + file.getFullPathName());
            continue;
        }

        log ("Importing file: " + file.getFullPathName());

        if (auto sample = importSampleFromFile (file, primaryTag))
        {
            imported.add (sample);
            log ("Successfully imported sample: " + file.getFileName());
        }
        else
        {
            log ("Failed to import file: " + file.getFullPathName());
        }
    }

    log ("Updating available samples after import.");
    refreshAvailableSamples();
    log ("Finished importing samples. Total imported: " + juce::String (imported.size()));
    return imported;
}

// Returns null at the first step that fails. The checks and the decoding come before anything is
// written to the library, so a file that cannot be read leaves no folder, copy or record behind.
Sample::Ptr SampleManager::importSampleFromFile (const juce::File& file, const juce::String& primaryTag)
{
    log ("Importing sample from file: " + file.getFullPathName());

    // The tag becomes a folder name below the samples folder, so one that is not a plain name is
    // refused before it is used in a path.
    if (! FileManager::isPlainFolderName (primaryTag))
    {
        log ("Refused the primary tag '" + primaryTag + "': not a plain folder name");
        return nullptr;
    }

    // The screen refuses what no reader may see and tells a file cut short from a whole one
    // (JUCE's readers would pad the missing frames with silence).
    auto opened = OutsideAudio::open (file, maxSecondsPerFile);
    auto& reader = opened.reader;

    if (reader == nullptr)
    {
        log ("Failed to create sample from file: " + file.getFullPathName() + " (" + opened.problem + ")");
        return nullptr;
    }

    // An incomplete file would otherwise be imported with silence in place of the frames it lacks.
    if (! opened.header.isComplete())
    {
        log ("Failed to create sample from file (truncated or damaged audio data: its header claims "
             + juce::String (opened.header.claimedFrames) + " frames, the file holds " + juce::String (opened.header.heldFrames)
             + "): " + file.getFullPathName());
        return nullptr;
    }

    juce::ValueTree tree ("SAMPLE");
    Sample::Ptr sample (new Sample (tree));

    if (! sample->loadAudioData (file.getFileName(), *reader, maxSecondsPerFile, file))
    {
        log ("Failed to create sample from file: " + file.getFullPathName());
        return nullptr;
    }

    // The audio is now in the sample, so the reader is let go before the file is copied.
    reader.reset();
    log ("Successfully created sample from file: " + file.getFileName());

    sample->descriptor.primaryTag = primaryTag;
    populateMetadata (*sample);
    auto& d = sample->descriptor;
    // loadAudioData put the source's full path here, but a library record holds a path relative to
    // the samples folder, which is set further down.
    d.localPath = {};
    // `tree` and the sample's state are the same element, so this writes the uuid into the sample
    // itself. A sample built later from that state finds its library record by it.
    tree.setProperty ("sampleUuid", d.uuid, nullptr);
    log ("Populated metadata for sample: " + file.getFileName());
    AudioAnalyzer::findZeroCrossings (*sample);
    log ("Analyzed zero-crossing markers for sample: " + file.getFileName());

    const auto tagFolder = getSamplesFolder().getChildFile (primaryTag);

    if (! tagFolder.isDirectory())
    {
        tagFolder.createDirectory();
        log ("Created directory for primary tag: " + primaryTag);
    }

    // Only the value "0" turns copying off.
    const bool copyFiles = ApplicationSettings::getInstance()->getValue ("1", "1") != "0";
    auto storedName = file.getFileName();

    if (! copyFiles)
    {
        log ("Copying disabled. Using original path: " + file.getFullPathName());
        // A non-empty originalPath is what marks a sample as living outside the library:
        // getSampleFile returns it, and deleteSample keeps its file.
        d.originalPath = file.getFullPathName();
    }
    else
    {
        const auto target = FileManager::firstFreeFile (tagFolder, file.getFileName());
        log ("Source file path: " + file.getFullPathName());
        log ("Target file path: " + target.getFullPathName());

        if (juce::String problem; ! FileAccess::copyFile (file, target, &problem))
        {
            log ("Error copying file: could not copy " + file.getFullPathName() + " to " + target.getFullPathName() + " (" + problem + ")");
            return nullptr;
        }

        log ("Copied file to: " + target.getFullPathName());
        // The target takes the first free name, which may differ from the source's, so the record
        // must use the name on disk.
        storedName = target.getFileName();
    }

    d.localPath = "/" + primaryTag + "/" + storedName;
    // Must follow the two path assignments, as getSampleFile works from them.
    sample->file = getSampleFile (d);
    log ("Updated sample local path: " + d.localPath);

    auto* s = store();

    if (s == nullptr || ! s->addSample (d))
    {
        log ("Failed to add sample to database: " + file.getFileName());

        // Without copying, getSampleFile names the user's own file, so only a copy made above is
        // deleted.
        if (copyFiles)
            getSampleFile (d).deleteFile();

        return nullptr;
    }

    log ("Successfully added sample to database: " + file.getFileName());
    lastImported = d;
    return sample;
}

// Copies one sample from a folder into the library and records it. Only the last part of
// descriptor.localPath is used, looked up directly in sourceFolder: "/Pack/kick.wav" means
// "kick.wav" there. The available list is not refreshed, so the new record shows up in lookups
// after the next refresh.
bool SampleManager::addSampleToDatabase (SampleDescriptor descriptor, const juce::File& sourceFolder, const juce::String& primaryTag)
{
    auto* s = store();

    if (s == nullptr)
    {
        log ("PersistentStore not available");
        return false;
    }

    const auto sourceName = descriptor.localPath.fromLastOccurrenceOf ("/", false, false);

    if (! FileManager::isPlainFolderName (sourceName) || ! FileManager::isPlainFolderName (primaryTag))
    {
        log ("Refused a pack sample with an unsafe file name or tag: " + descriptor.name);
        return false;
    }

    const auto source = sourceFolder.getChildFile (sourceName);

    if (const auto problem = FileAccess::findProblem (source, sourceFolder); problem.isNotEmpty())
    {
        log ("Source file not found: " + source.getFullPathName() + " (it " + problem + ")");
        return false;
    }

    // Serves both the restoring of a lost file and a new copy; `restoring` changes only the
    // wording of the log.
    auto copyTo = [&] (const juce::File& target, bool restoring) -> bool
    {
        const auto folder = target.getParentDirectory();

        if (! folder.isDirectory() && ! folder.createDirectory())
        {
            log ("Failed to create directory: " + folder.getFullPathName());
            return false;
        }

        if (juce::String problem; ! FileAccess::copyFile (source, target, &problem, false, sourceFolder))
        {
            log (restoring ? "Failed to copy file to existing location (" + problem + ")"
                           : "Failed to copy file from " + source.getFullPathName() + " to " + target.getFullPathName() + " (" + problem + ")");
            return false;
        }

        return true;
    };

    // A known uuid never adds a second record. If its file is on disk there is nothing to do, and
    // the given tag is ignored; if not, the file is put back where the record expects it.
    if (s->containsSampleWithUuid (descriptor.uuid))
    {
        auto existing = s->findSampleWithUuid (descriptor.uuid);
        const auto file = existing ? getSampleFile (*existing) : juce::File();

        if (file.existsAsFile())
        {
            log ("Sample already exists in database and on disk, skipping: " + descriptor.name);
            return true;
        }

        log ("Sample exists in database but not on disk, copying file: " + descriptor.name);

        // The order matters: a lookup that found nothing gives an empty file, so the first test
        // ends the condition before `existing` is dereferenced. Files are put back only below the
        // samples folder, not at an outside path named by originalPath.
        if (file == juce::File() || ! existing->originalPath.isEmpty() || ! FileAccess::liesBelow (file, getSamplesFolder()))
        {
            log ("Failed to copy file to existing location");
            return false;
        }

        if (! copyTo (file, true))
            return false;

        log ("Successfully restored sample file: " + file.getFileName());
        return true;
    }

    auto d = descriptor;
    d.primaryTag = primaryTag;
    // Cleared so that getSampleFile resolves to the library's copy and not to a path that came
    // with the descriptor.
    d.originalPath = {};
    const auto tagFolder = getSamplesFolder().getChildFile (primaryTag);
    const auto target = FileManager::firstFreeFile (tagFolder, source.getFileName());
    d.localPath = "/" + primaryTag + "/" + target.getFileName();

    if (! copyTo (target, false))
        return false;

    log ("Successfully copied sample: " + target.getFileName());

    if (! s->addSample (d))
    {
        log ("Failed to add sample to database: " + d.name);
        // Without a record nothing would refer to the copy, so it is removed again.
        target.deleteFile();
        return false;
    }

    log ("Successfully added sample to database with path: " + d.localPath);
    return true;
}

// The pack's title serves as the primary tag and thus as the folder in the library, so it too must
// be a plain folder name or the sample is refused.
bool SampleManager::addPackSample (const SampleDescriptor& descriptor, const juce::File& sourceFile, const juce::String& packTitle)
{
    auto d = descriptor;
    d.localPath = "/" + packTitle + "/" + sourceFile.getFileName();
    return addSampleToDatabase (d, sourceFile.getParentDirectory(), packTitle);
}

// The descriptor is taken by value, so a caller may pass an element of availableSamples, which the
// refresh at the end destroys.
void SampleManager::deleteSample (SampleDescriptor descriptor, bool deleteFile)
{
    if (deleteFile)
    {
        const auto file = getSampleFile (descriptor);

        // Both conditions must hold before a file is deleted: the record has no outside path, and
        // the resolved file really lies below the samples folder. The second one stops a localPath
        // that leads elsewhere. The record is deleted in either case.
        if (descriptor.originalPath.isEmpty() && FileAccess::liesBelow (file, getSamplesFolder()))
            file.deleteFile();
        else
            log ("Kept the file of a sample outside the library: " + file.getFullPathName());
    }

    if (auto* s = store())
        s->deleteSample (descriptor);

    refreshAvailableSamples();
}

bool SampleManager::updateSampleDescriptor (SampleDescriptor descriptor)
{
    auto* s = store();

    // When the store is absent or refuses the update, the lists stay as they are and no message is
    // sent.
    if (s == nullptr || ! s->updateSample (descriptor))
        return false;

    refreshAvailableSamples();
    return true;
}
} // namespace brc
