// Instruments made inside the library: from dropped sample files, the factory list and the
// preview files.

#include "core/CheckedSave.h"
#include "core/CheckedXml.h"
#include "detect/audio/OutsideAudio.h"
#include "core/FileAccess.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "library/instruments/InstrumentManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace brc
{
namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog (line);
}
} // namespace

// Works on the instrument that is current after loadNewInstrument, not on a separate object. Each
// file that can be copied ends up as one sample in a group of its own; a file that is missing or
// fails to copy is logged and the rest carry on.
void InstrumentManager::createInstrumentFromFiles (const juce::String& name, const juce::String& primaryTag, const juce::String& secondaryTag,
                                                   const juce::Array<juce::File>& files)
{
    loadNewInstrument();

    // Both texts become folder names, so neither may contain a path. The secondary tag is only
    // stored as a property and needs no such check.
    if (! FileManager::isPlainFolderName (name) || ! FileManager::isPlainFolderName (primaryTag))
    {
        log ("Refused an instrument name or tag that is not a plain folder name: " + name + " / " + primaryTag);
        return;
    }

    const auto tagFolder = FileManager::getInstance()->getInstrumentsFolder().getChildFile (primaryTag);

    if (! tagFolder.isDirectory() && tagFolder.createDirectory().failed())
    {
        log ("Failed to create primary tag folder: " + tagFolder.getFullPathName());
        return;
    }

    // An instrument already living under that name is never replaced.
    auto folder = tagFolder.getChildFile (name);

    // Only a mapping.xml makes a name taken, so a folder without one is reused. If "Piano" holds a
    // mapping file and "Piano (2)" does not, the result is "Piano (2)".
    for (int n = 2; folder.getChildFile ("mapping.xml").exists(); ++n)
        folder = tagFolder.getChildFile (name + " (" + juce::String (n) + ")");

    if (! folder.isDirectory() && folder.createDirectory().failed())
    {
        log ("Failed to create instrument folder: " + folder.getFullPathName());
        return;
    }

    const auto samples = folder.getChildFile ("Samples");

    if (! samples.isDirectory() && samples.createDirectory().failed())
    {
        log ("Failed to create Samples folder: " + samples.getFullPathName());
        return;
    }

    // Holding a counted pointer keeps this instrument alive through the calls below, even if the
    // current one is exchanged.
    auto instrument = currentInstrument;

    if (instrument == nullptr)
        return;

    // Taken from the folder, not from the argument, so that a suffix such as " (2)" shows in the
    // instrument's name as well.
    const auto instrumentName = folder.getFileName();
    instrument->setName (instrumentName);
    instrument->setTags (primaryTag, secondaryTag);
    auto tree = instrument->getTree();
    tree.setProperty ("name", instrumentName, &undoManager);
    // setTags changed only the cached members. Without these two writes mapping.xml would be saved
    // with the tags the tree had before.
    tree.setProperty ("primaryTag", primaryTag, &undoManager);
    tree.setProperty ("secondaryTag", secondaryTag, &undoManager);
    // Must come before the save at the end, which asks the instrument for its mapping file.
    instrument->setPath (folder.getChildFile ("mapping.xml"));

    for (const auto& file : files)
    {
        if (! file.existsAsFile())
        {
            log ("File does not exist: " + file.getFullPathName());
            continue;
        }

        // The new group is then fetched as the last child of "GROUPS", so this step relies on
        // addGroup appending to the tree held here.
        addGroup();
        auto groupsTree = tree.getChildWithName ("GROUPS");

        if (! groupsTree.isValid() || groupsTree.getNumChildren() == 0)
            continue;

        auto group = groupsTree.getChild (groupsTree.getNumChildren() - 1);
        // The name chosen here can differ from the dropped file's name, which is why the sample's
        // path below is derived from the destination and not from the source.
        const auto destination = FileManager::firstFreeFile (samples, file.getFileName());

        // A dropped pipe or device is refused, not waited on; a failed copy leaves nothing.
        if (juce::String problem; ! FileAccess::copyFile (file, destination, &problem))
        {
            log ("Failed to copy file: " + file.getFullPathName() + " (" + problem + ")");
            continue;
        }

        juce::ValueTree sample ("SAMPLE");
        // Each sample starts out over all notes and velocities, 0 to 127, with root note 60, so
        // several dropped files overlap across the whole keyboard until their ranges are edited.
        // The path is stored relative to the instrument's folder with forward slashes, such as
        // "Samples/kick.wav", which lets the folder move and is a form resolveSamplePath accepts.
        const std::pair<const char*, juce::var> attributes[] = {
            { "sampleUuid", juce::Uuid().toString() },
            { "start", 0.0 },
            { "end", 1.0 },
            { "loopStart", 0.0 },
            { "loopEnd", 1.0 },
            { "path", destination.getRelativePathFrom (folder).replaceCharacter ('\\', '/') },
            { "rootNote", 60 },
            { "loNote", 0 },
            { "hiNote", 127 },
            { "loVel", 0 },
            { "hiVel", 127 },
            { "pitch", 1.0 },
            { "loopEnabled", 0 },
            { "attack", 0.0 },
            { "decay", 0.0 },
            { "loopCrossFade", 0.0 },
            { "bpm", 120.0 },
            { "reversed", 0 },
            { "fineTune", 0.0 },
        };

        // The sample is still detached from the instrument, so its properties need no undo steps;
        // only the append below is recorded.
        for (const auto& [key, value] : attributes)
            sample.setProperty (key, value, nullptr);

        group.appendChild (sample, &presetUndo);
    }

    // A failed save is only logged, and the refresh and load below still run.
    if (! Instrument::writeValueTreeToFile (instrument->getMappingFile(), tree, true))
        log ("Failed to write " + instrument->getMappingFile().getFullPathName());

    refreshInstruments();
    refreshInstruments();
    loadInstrumentMapping (currentInstrument);
}

//==============================================================================
void InstrumentManager::buildFactoryManifest()
{
    log ("buildFactoryManifest: starting - treating ALL instruments on disk as factory");
    // Brings the list up to date first, as the manifest is built from the instruments in memory.
    refreshInstruments();

    juce::ValueTree manifest ("FACTORY_INSTRUMENTS");

    // No entry is filtered out, so instruments made by the user are listed as factory ones too. Of
    // the attributes written, getFactoryInstrumentUuids reads back only the uuid.
    for (const auto& instrument : instruments)
    {
        juce::ValueTree entry ("INSTRUMENT");
        entry.setProperty ("name", instrument->getName(), nullptr);
        entry.setProperty ("primaryTag", instrument->getPrimaryTag(), nullptr);
        entry.setProperty ("secondaryTag", instrument->getSecondaryTag(), nullptr);
        entry.setProperty ("uuid", instrument->getUuid().toString(), nullptr);
        manifest.appendChild (entry, nullptr);
        log ("buildFactoryManifest: + " + instrument->getName() + " [" + instrument->getPrimaryTag() + " / " + instrument->getSecondaryTag()
             + "] (" + instrument->getUuid().toString() + ")");
    }

    const auto folder = FileManager::getInstance()->getInstrumentsFolder();
    // writeValueTreeToFile refuses a target whose folder is missing. The result is not checked
    // here because a failure surfaces as a failed write just below.
    folder.createDirectory();
    const auto file = folder.getChildFile ("factory.xml");

    if (! Instrument::writeValueTreeToFile (file, manifest, true))
        log ("buildFactoryManifest: could not write " + file.getFullPathName());
    else
        log ("buildFactoryManifest: wrote " + juce::String (manifest.getNumChildren()) + " factory instrument(s) to " + file.getFullPathName());

    // Sent whether or not the file was written, so listeners must not take it as proof of success.
    sendActionMessage ("InstrumentManager::factoryManifestBuilt");
}

// Starts from the default instrument's id, so that one counts as factory even with no manifest.
// The set drops duplicates, and the logged number includes the default: three other ids in the
// file are logged as 4.
std::set<juce::String> PresetManager::getFactoryInstrumentUuids()
{
    std::set<juce::String> uuids { InstrumentManager::defaultInstrumentUuid };
    const auto folder = FileManager::getInstance()->getInstrumentsFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile ("factory.xml");

    // A null result can mean a file that would not parse as well as one that is absent; either way
    // only the default id is returned.
    if (auto xml = CheckedXml::parseFile (file))
    {
        // Direct children of the root are taken whatever their element name, and those without a
        // uuid are passed over.
        for (auto* child : xml->getChildIterator())
            if (const auto uuid = child->getStringAttribute ("uuid"); uuid.isNotEmpty())
                uuids.insert (uuid);

        log ("PresetManager: Loaded " + juce::String ((int) uuids.size()) + " factory instrument UUID(s) from " + file.getFullPathName());
    }
    else
    {
        log ("PresetManager: factory.xml NOT found at " + file.getFullPathName() + " - only the default piano is treated as factory");
    }

    return uuids;
}

//==============================================================================
Sample* InstrumentManager::findSampleForNote (const Instrument::Ptr& instrument, int midiNote)
{
    // The result is a plain pointer that owns nothing, so a caller may use it only while the
    // instrument's groups keep the sample alive.
    if (instrument == nullptr)
        return nullptr;

    const auto groups = instrument->getGroupArray();

    // The first match in group and sample order wins, and velocity plays no part. Both ends of the
    // range count: for note 60, a sample over 0 to 59 is passed over and one over 60 to 72 is
    // taken. A sample without range properties matches every note from 0 to 127.
    for (auto* group : groups)
    {
        for (auto* sample : group->getSampleArray())
        {
            // The root note is read for the log line only and has no influence on the choice.
            const int root = sample->state.getProperty ("rootNote", midiNote);
            const int lo = sample->state.getProperty ("loNote", 0);
            const int hi = sample->state.getProperty ("hiNote", 127);

            if (lo <= midiNote && midiNote <= hi)
            {
                log ("  Found sample for MIDI note " + juce::String (midiNote) + " (root: " + juce::String (root) + ", range: " + juce::String (lo)
                     + "-" + juce::String (hi) + ")");
                return sample;
            }
        }
    }

    // No range covers the note, so the first sample of the first group that has one must do. The
    // function therefore returns null only for a null instrument or one without samples.
    for (auto* group : groups)
    {
        const auto list = group->getSampleArray();

        if (! list.isEmpty())
        {
            log ("  Using fallback: first available sample");
            return list.getFirst().get();
        }
    }

    return nullptr;
}

// Decodes the source block by block and writes it as 16-bit AIFF with the source's sample rate and
// channel count. The output goes through CheckedSave, so the destination is replaced only by the
// commit at the end; each earlier return gives up before that point.
bool InstrumentManager::writePreviewFile (const juce::File& source, const juce::File& destination)
{
    auto opened = OutsideAudio::open (source);
    auto& reader = opened.reader;

    if (reader == nullptr)
    {
        log ("  Failed to create reader for: " + source.getFullPathName() + " (" + opened.problem + ")");
        return false;
    }

    // Declared outside the inner block on purpose: the stream and the writer are destroyed when
    // that block ends, and commit must not run while either still has the file open.
    CheckedSave save (destination);
    {
        auto stream = save.createStream();

        if (save.failed())
        {
            log ("  Failed to create output stream for: " + destination.getFullPathName());
            return false;
        }

        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            aiff.createWriterFor (stream.get(), reader->sampleRate, reader->numChannels, 16, {}, 0));

        // A failed createWriterFor does not take over the stream, so the unique_ptr still deletes
        // it on this return. Only after this check may the pointer be released, or the stream
        // would be deleted twice.
        if (writer == nullptr)
        {
            log ("  Failed to create AIFF writer");
            return false;
        }

        stream.release(); // the writer owns the stream now
        const int channels = (int) reader->numChannels;
        // A fixed block of 32768 frames keeps memory use independent of the length of the source.
        juce::AudioBuffer<float> buffer (channels, 32768);

        for (juce::int64 position = 0; position < reader->lengthInSamples;)
        {
            // The minimum is taken in 64 bits before the cast, as a long file's remainder may not
            // fit an int. A source of 70000 frames is handled as 32768, 32768 and 4464.
            const auto count = (int) juce::jmin ((juce::int64) 32768, reader->lengthInSamples - position);

            if (! reader->read (&buffer, 0, count, position, true, true))
            {
                log ("  Failed to read audio data");
                return false;
            }

            // Runs before the conversion to 16 bits. Only the first count frames are passed on,
            // because in a short last block the rest of the buffer still holds older audio.
            OutsideAudio::cleanDecodedAudio (buffer, count);

            if (! writer->writeFromAudioSampleBuffer (buffer, 0, count))
            {
                log ("  Failed to write audio data");
                return false;
            }

            position += count;
        }

        writer.reset(); // completes the header and closes the file
    }

    // The writer reports no failure of its stream when it completes the header: the save knows.
    if (! save.commit())
    {
        log ("  Failed to write audio data (" + save.getProblem() + ")");
        return false;
    }

    return true;
}

// Goes through the list as it stands, without refreshing it, and finishes all the work before
// returning. One instrument's failure is counted and does not stop the others; null entries enter
// neither count.
void InstrumentManager::generateInstrumentPreviews()
{
    log ("InstrumentManager::generateInstrumentPreviews - Starting preview generation for all instruments");
    int successes = 0, failures = 0;

    for (const auto& instrument : instruments)
    {
        if (instrument == nullptr)
            continue;

        log ("Processing instrument: " + instrument->getName());
        // Thanks to the fallback in findSampleForNote, null here means the instrument has no
        // samples at all, not that none covers note 60.
        auto* sample = findSampleForNote (instrument, 60);

        if (sample == nullptr)
        {
            log ("  No sample found for C2 in instrument: " + instrument->getName());
            ++failures;
            continue;
        }

        const auto folder = instrument->getFolder();
        // The path comes from a mapping file, so it is resolved through the check that keeps it
        // inside the instrument's folder. A refused path comes back as an empty file and is
        // counted as a failure below.
        const auto source = Instrument::resolveSamplePath (folder, sample->state.getProperty ("path").toString());

        if (source == juce::File() || ! source.existsAsFile())
        {
            // A refused path has no file name to show, so the raw text from the mapping is logged
            // in its place.
            log ("  Source file does not exist: " + (source != juce::File() ? source.getFullPathName() : sample->state.getProperty ("path").toString()));
            ++failures;
            continue;
        }

        const auto preview = folder.getChildFile ("preview.aif");

        if (writePreviewFile (source, preview))
        {
            log ("  Successfully created preview: " + preview.getFullPathName());
            ++successes;
        }
        else
        {
            log ("  Failed to create preview for: " + instrument->getName());
            ++failures;
        }
    }

    log ("InstrumentManager::generateInstrumentPreviews - Completed!");
    log ("  Success: " + juce::String (successes) + " | Failed: " + juce::String (failures));
    // Announces that the run is over, not that it succeeded; the counts appear only in the log.
    sendActionMessage ("InstrumentManager::previewGenerationComplete");
}
} // namespace brc
