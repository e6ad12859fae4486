#include "library/SampleManager.h"

#include "core/ApplicationSettings.h"
#include "library/FileManager.h"
#include "library/samples/PersistentStore.h"
#include "library/samples/PitchDetector.h"

#include <cmath>

namespace brc
{
namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog ("SampleManager: " + line);
}

PersistentStore* store()
{
    return PersistentStore::getInstance();
}

/** MIDI note nearest to a frequency (Hz); 60 when there is none. */
int noteForFrequency (double hz)
{
    if (hz <= 0.0)
        return 60;

    return juce::jlimit (0, 127, juce::roundToInt (69.0 + 12.0 * std::log2 (hz / 440.0)));
}

uint32_t readLittle32 (const uint8_t* p)
{
    return uint32_t (p[0]) | (uint32_t (p[1]) << 8) | (uint32_t (p[2]) << 16) | (uint32_t (p[3]) << 24);
}
} // namespace

SampleManager::SampleManager()
    : pool (juce::SystemStats::getNumCpus())
{
    formatManager.registerBasicFormats();
    refreshAvailableSamples();
}

SampleManager::SampleManager (Engine&)
    : SampleManager()
{
}

SampleManager::~SampleManager()
{
    tags.clear();
    availableSamples.clear();
    pool.removeAllJobs (true, 10000);
}

juce::File SampleManager::getSamplesFolder() const
{
    return FileManager::getInstance()->getSamplesFolder();
}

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

            for (auto& d : availableSamples)
                if (d.primaryTag == tagName)
                    tag->samples.add (new SampleDescriptor (d));

            tags.add (tag);
        }
    }

    const auto message = makeTree ("MESSAGE", ids::messageID, juce::String ("AvailableSamplesUpdated"));
    sendMessage (new Message (message), 0);
    sendMessage (new Message (message.createCopy()), 1);
}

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
    if (descriptor.originalPath.isEmpty())
        return juce::File (getSamplesFolder().getFullPathName() + descriptor.localPath);

    return juce::File (descriptor.originalPath);
}

juce::File SampleManager::freeTarget (const juce::File& folder, const juce::String& fileName)
{
    auto target = folder.getChildFile (fileName);
    const auto stem = juce::File::createFileWithoutCheckingPath (fileName).getFileNameWithoutExtension();
    const auto ext = juce::File::createFileWithoutCheckingPath (fileName).getFileExtension();

    for (int n = 2; target.exists(); ++n)
        target = folder.getChildFile (stem + " (" + juce::String (n) + ")" + ext);

    return target;
}

bool SampleManager::isCompleteWavFile (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    uint8_t header[12];

    if (in.read (header, 12) != 12 || std::memcmp (header, "RIFF", 4) != 0 || std::memcmp (header + 8, "WAVE", 4) != 0)
        return true; // not a RIFF WAVE file: the other formats' readers judge it

    const auto fileSize = in.getTotalLength();

    while (! in.isExhausted())
    {
        uint8_t chunk[8];

        if (in.read (chunk, 8) != 8)
            return false;

        const auto size = (juce::int64) readLittle32 (chunk + 4);

        if (std::memcmp (chunk, "data", 4) == 0)
            return in.getPosition() + size <= fileSize;

        if (! in.setPosition (in.getPosition() + size + (size & 1)))
            return false;
    }

    return false; // no data chunk
}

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

Sample::Ptr SampleManager::importSampleFromFile (const juce::File& file, const juce::String& primaryTag)
{
    log ("Importing sample from file: " + file.getFullPathName());

    if (! FileManager::isPlainFolderName (primaryTag))
    {
        log ("Refused the primary tag '" + primaryTag + "': not a plain folder name");
        return nullptr;
    }

    if (! isCompleteWavFile (file))
    {
        log ("Failed to create sample from file (truncated or damaged WAV data): " + file.getFullPathName());
        return nullptr;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
    {
        log ("Failed to create sample from file: " + file.getFullPathName());
        return nullptr;
    }

    const auto rate = reader->sampleRate > 0 ? reader->sampleRate : 44100.0;
    const auto frames = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (rate * maxSecondsPerFile));
    const int channels = (int) juce::jmin (2u, reader->numChannels);
    juce::AudioBuffer<float> audio (channels, frames);

    if (! reader->read (&audio, 0, frames, 0, true, channels > 1))
    {
        log ("Failed to create sample from file: " + file.getFullPathName());
        return nullptr;
    }

    reader.reset();

    juce::ValueTree tree ("SAMPLE");
    Sample::Ptr sample (new Sample (tree));
    sample->setAudio (audio, rate);
    log ("Successfully created sample from file: " + file.getFileName());

    SampleDescriptor d;
    d.name = file.getFileName();
    d.primaryTag = primaryTag;

    const auto window = PitchDetector::windowFor (frames);
    d.detectedPitch = 0.0;

    if (window > 0)
    {
        PitchDetector detector ((int) rate, window);
        d.detectedPitch = detector.detectPitch (audio.getReadPointer (0));
    }

    d.uuid = juce::Uuid().toString();
    tree.setProperty ("name", d.name, nullptr);
    tree.setProperty ("uuid", d.uuid, nullptr);
    tree.setProperty ("detectedPitch", d.detectedPitch, nullptr);
    tree.setProperty (ids::rootNote, noteForFrequency (d.detectedPitch), nullptr);
    log ("Populated metadata for sample: " + file.getFileName());

    const auto tagFolder = getSamplesFolder().getChildFile (primaryTag);

    if (! tagFolder.isDirectory())
    {
        tagFolder.createDirectory();
        log ("Created directory for primary tag: " + primaryTag);
    }

    const bool copyFiles = ApplicationSettings::getInstance()->getValue ("1", "1") != "0";
    auto storedName = file.getFileName();

    if (! copyFiles)
    {
        log ("Copying disabled. Using original path: " + file.getFullPathName());
        d.originalPath = file.getFullPathName();
    }
    else
    {
        const auto target = freeTarget (tagFolder, file.getFileName());
        log ("Source file path: " + file.getFullPathName());
        log ("Target file path: " + target.getFullPathName());

        if (! file.copyFileTo (target))
        {
            log ("Error copying file: could not copy " + file.getFullPathName() + " to " + target.getFullPathName());
            return nullptr;
        }

        log ("Copied file to: " + target.getFullPathName());
        storedName = target.getFileName();
    }

    d.localPath = "/" + primaryTag + "/" + storedName;
    tree.setProperty ("localPath", d.localPath, nullptr);
    log ("Updated sample local path: " + d.localPath);

    auto* s = store();

    if (s == nullptr || ! s->addSample (d))
    {
        log ("Failed to add sample to database: " + file.getFileName());

        if (copyFiles)
            getSampleFile (d).deleteFile();

        return nullptr;
    }

    log ("Successfully added sample to database: " + file.getFileName());
    lastImported = d;
    return sample;
}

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

    if (! source.existsAsFile())
    {
        log ("Source file not found: " + source.getFullPathName());
        return false;
    }

    auto copyTo = [&] (const juce::File& target, bool restoring) -> bool
    {
        const auto folder = target.getParentDirectory();

        if (! folder.isDirectory() && ! folder.createDirectory())
        {
            log ("Failed to create directory: " + folder.getFullPathName());
            return false;
        }

        if (! source.copyFileTo (target))
        {
            log (restoring ? juce::String ("Failed to copy file to existing location")
                           : "Failed to copy file from " + source.getFullPathName() + " to " + target.getFullPathName());
            return false;
        }

        return true;
    };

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

        if (file == juce::File() || ! existing->originalPath.isEmpty() || ! file.isAChildOf (getSamplesFolder()))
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
    d.originalPath = {};
    const auto tagFolder = getSamplesFolder().getChildFile (primaryTag);
    const auto target = freeTarget (tagFolder, source.getFileName());
    d.localPath = "/" + primaryTag + "/" + target.getFileName();

    if (! copyTo (target, false))
        return false;

    log ("Successfully copied sample: " + target.getFileName());

    if (! s->addSample (d))
    {
        log ("Failed to add sample to database: " + d.name);
        target.deleteFile();
        return false;
    }

    log ("Successfully added sample to database with path: " + d.localPath);
    return true;
}

bool SampleManager::addPackSample (const SampleDescriptor& descriptor, const juce::File& sourceFile, const juce::String& packTitle)
{
    auto d = descriptor;
    d.localPath = "/" + packTitle + "/" + sourceFile.getFileName();
    return addSampleToDatabase (d, sourceFile.getParentDirectory(), packTitle);
}

void SampleManager::deleteSample (SampleDescriptor descriptor, bool deleteFile)
{
    if (deleteFile)
    {
        const auto file = getSampleFile (descriptor);

        if (descriptor.originalPath.isEmpty() && file.isAChildOf (getSamplesFolder()))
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

    if (s == nullptr || ! s->updateSample (descriptor))
        return false;

    refreshAvailableSamples();
    return true;
}
} // namespace brc
