/*
 * Brings a data folder up to the current factory content: it gathers the generated files and those
 * of the content folder as candidates, compares the recorded, present and new hash of each, and
 * writes what may be written. The manifest is the memory between passes. It is read once without
 * the lock for the quick exit, read again under the lock, changed in memory and saved last.
 * Samples are registered between the file loop and that save, because registering adds their uuids
 * to the same manifest.
 */
#include "library/factory/FactoryInstaller.h"

#include "core/CheckedXml.h"
#include "core/CrossProcessLock.h"
#include "core/FileAccess.h"
#include "library/ContentFolder.h"
#include "library/FileManager.h"
#include "library/InstallFolder.h"
#include "library/samples/PersistentStore.h"

#include <map>

namespace brc::factory
{
namespace
{
/** One file to install: its path below the data folder and its bytes. */
struct Candidate
{
    juce::String path;
    juce::MemoryBlock data;
};

juce::String hashOf (const juce::MemoryBlock& data)
{
    return contentHash (data);
}

// An unreadable file gives an empty string, so against a non-empty recorded hash it counts as
// changed and install() leaves it alone.
juce::String hashOfFile (const juce::File& file)
{
    juce::MemoryBlock data;
    return file.loadFileAsData (data) ? hashOf (data) : juce::String();
}

// The installed state in memory. A default one, with read false, stands for a missing or
// unparsable file; it has no records, so files already on disk then count as kept and are not
// overwritten.
struct Manifest
{
    int version = 0;
    juce::String stamp;
    std::map<juce::String, juce::String> hashes; ///< path below the data folder -> hash as written
    juce::StringArray samples;                   ///< uuids of the factory samples registered once
    bool read = false;
};

Manifest readManifest (const juce::File& file)
{
    Manifest manifest;

    if (auto xml = CheckedXml::parseFileIfTagMatches (file, "FACTORY_CONTENT"))
    {
        manifest.read = true;
        manifest.version = xml->getIntAttribute ("version");
        manifest.stamp = xml->getStringAttribute ("contentStamp");

        for (auto* child : xml->getChildWithTagNameIterator ("FILE"))
            manifest.hashes[child->getStringAttribute ("path")] = child->getStringAttribute ("hash");

        for (auto* child : xml->getChildWithTagNameIterator ("SAMPLE"))
            manifest.samples.addIfNotAlreadyThere (child->getStringAttribute ("uuid"));
    }

    return manifest;
}

bool writeManifest (const juce::File& file, const Manifest& manifest)
{
    juce::XmlElement root ("FACTORY_CONTENT");
    root.setAttribute ("version", manifest.version);
    root.setAttribute ("contentStamp", manifest.stamp);

    for (const auto& [path, hash] : manifest.hashes)
    {
        auto* child = root.createNewChildElement ("FILE");
        child->setAttribute ("path", path);
        child->setAttribute ("hash", hash);
    }

    for (const auto& uuid : manifest.samples)
        root.createNewChildElement ("SAMPLE")->setAttribute ("uuid", uuid);

    // The pointer comes from a temporary string that lives until the end of this statement, and
    // the byte count leaves out the terminating null, so the block holds exactly the XML text.
    return writeFileAtomically (file, juce::MemoryBlock (root.toString().toRawUTF8(), root.toString().getNumBytesAsUTF8()));
}

/** A path below the data folder that stays inside it: generated and content-folder names only,
    but the content folder is outside input all the same. */
bool isConfinedPath (const juce::String& path)
{
    // Backslashes are refused on every platform, since on Windows they separate folders and the
    // split at "/" below would not see them.
    if (path.isEmpty() || juce::File::isAbsolutePath (path) || path.contains ("\\"))
        return false;

    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
        if (! FileManager::isPlainFolderName (part))
            return false;

    return true;
}

/** The previews of the factory presets and the factory instrument list of the content folder. */
void addContentFolderFiles (const juce::File& contentFolder, std::vector<Candidate>& candidates)
{
    if (contentFolder == juce::File())
        return;

    const auto presets = contentFolder.getChildFile ("Presets");

    for (const auto& look : packLooks())
    {
        const auto previews = presets.getChildFile (look.title).getChildFile ("Previews");

        for (const auto& file : FileAccess::listFolder (previews, juce::File::findFiles, false, "*"))
        {
            // The path is built with forward slashes rather than taken from the full path, so the
            // manifest key reads the same on each platform.
            Candidate c { "Presets/" + look.title + "/Previews/" + file.getFileName(), {} };

            // A file that cannot be read is no candidate in this pass; its record in the manifest
            // stays as it was.
            if (! file.getFileName().startsWithChar ('.') && file.loadFileAsData (c.data))
                candidates.push_back (std::move (c));
        }
    }

    if (const auto list = contentFolder.getChildFile ("Instruments").getChildFile ("factory.xml"); list.existsAsFile())
    {
        Candidate c { "Instruments/factory.xml", {} };

        if (list.loadFileAsData (c.data))
            candidates.push_back (std::move (c));
    }
}

/** Registers the content folder's single samples where they lie (by their fixed uuids), or
    points a registered one at the folder again when the install moved. */
int registerSamples (const juce::File& contentFolder, Manifest& manifest)
{
    if (contentFolder == juce::File())
        return 0;

    const auto samplesFolder = contentFolder.getChildFile ("Samples");
    auto xml = CheckedXml::parseFileIfTagMatches (samplesFolder.getChildFile ("samples.xml"), "FACTORY_SAMPLES");

    if (xml == nullptr)
        return 0;

    auto* store = PersistentStore::getInstance();

    if (store == nullptr)
        return 0;

    int count = 0;

    for (auto* element : xml->getChildWithTagNameIterator ("SAMPLE"))
    {
        const auto relative = element->getStringAttribute ("file");

        if (! isConfinedPath (relative))
            continue;

        const auto file = samplesFolder.getChildFile (relative);

        // Skipped before its uuid is recorded, so a sample whose file turns up later can still be
        // registered by a later pass.
        if (! file.existsAsFile())
            continue;

        SampleDescriptor d;
        d.name = element->getStringAttribute ("name");
        d.uuid = element->getStringAttribute ("uuid");
        d.originalPath = file.getFullPathName();
        d.localPath = "/" + element->getStringAttribute ("primaryTag") + "/" + file.getFileName();
        d.primaryTag = element->getStringAttribute ("primaryTag");
        d.tags = "Factory";
        d.midiNote = juce::String (element->getIntAttribute ("rootNote", 60));
        d.detectedPitch = element->getDoubleAttribute ("pitch");
        d.source = "factory";
        d.type = "oneshot";

        if (d.uuid.isEmpty() || d.name.isEmpty())
            continue;

        if (const auto existing = store->findSampleWithUuid (d.uuid))
        {
            // A row the user kept: only its file moves with the install.
            if (existing->originalPath != d.originalPath)
            {
                // The whole row is copied and one field replaced, so a name or tags the user
                // edited survive the move.
                auto moved = *existing;
                moved.originalPath = d.originalPath;
                store->updateSample (moved);
            }
        }
        else if (! manifest.samples.contains (d.uuid) && store->addSample (d))
        {
            ++count;
        }

        // A sample once registered and then removed by the user stays removed.
        manifest.samples.addIfNotAlreadyThere (d.uuid);
    }

    return count;
}
} // namespace

FactoryInstaller::Result FactoryInstaller::install (const juce::File& dataFolder, const juce::File& contentFolder)
{
    Result result;
    const auto manifestFile = dataFolder.getChildFile (manifestPath);
    const auto stamp = ContentFolder::getStamp (contentFolder);

    // A different stamp is enough for a new pass even at the same version, so a changed content
    // folder is picked up.
    auto isCurrent = [&] (const Manifest& m) { return m.read && m.version == contentVersion && m.stamp == stamp; };

    if (isCurrent (readManifest (manifestFile)))
    {
        result.upToDate = true;
        return result;
    }

    // The lock file and the manifest both live in Extras, so the folder has to exist before either
    // is created.
    if (! dataFolder.getChildFile ("Extras").createDirectory())
    {
        result.error = "cannot create " + dataFolder.getChildFile ("Extras").getFullPathName();
        juce::Logger::writeToLog ("FactoryInstaller: " + result.error);
        return result;
    }

    CrossProcessLock lock (dataFolder.getChildFile ("Extras").getChildFile (".factory.lock"));

    if (! lock.lockExclusive (60000))
    {
        result.error = "the data folder is being set up by another instance";
        juce::Logger::writeToLog ("FactoryInstaller: " + result.error);
        return result;
    }

    // Another instance may have done the work while this one waited.
    auto manifest = readManifest (manifestFile);

    if (isCurrent (manifest))
    {
        result.upToDate = true;
        return result;
    }

    juce::Logger::writeToLog ("FactoryInstaller: installing factory content version " + juce::String (contentVersion) + " into "
                              + dataFolder.getFullPathName());

    std::vector<Candidate> candidates;

    for (auto& file : generateContent())
        candidates.push_back ({ file.path, std::move (file.data) });

    addContentFolderFiles (contentFolder, candidates);

    // Only candidates are looked at: when a newer build no longer ships a file, its record stays
    // in the manifest and the file stays on disk.
    for (const auto& candidate : candidates)
    {
        if (! isConfinedPath (candidate.path))
            continue;

        const auto target = dataFolder.getChildFile (candidate.path);
        const auto recorded = manifest.hashes.find (candidate.path);
        const auto newHash = hashOf (candidate.data);

        if (recorded == manifest.hashes.end())
        {
            if (target.exists())
            {
                // Not entered in the manifest, so a later pass that still finds the file keeps it
                // again.
                result.kept.add (candidate.path);
                continue;
            }
        }
        else if (! target.existsAsFile())
        {
            // The record must stay: erasing it would make the file look never installed, and the
            // next pass would write it again.
            result.skippedDeleted.add (candidate.path);
            continue;
        }
        else if (const auto current = hashOfFile (target); current != recorded->second)
        {
            // The old record stays as well. If the user restores the file as it was installed, its
            // hash matches again and later updates reach it.
            result.skippedChanged.add (candidate.path);
            continue;
        }
        else if (current == newHash)
        {
            continue;
        }

        if (! writeFileAtomically (target, candidate.data))
        {
            // The loop goes on with the other files, so the error names the last failure. The hash
            // recorded before stays in place.
            result.error = "could not write " + target.getFullPathName();
            juce::Logger::writeToLog ("FactoryInstaller: " + result.error);
            continue;
        }

        manifest.hashes[candidate.path] = newHash;
        result.written.add (candidate.path);
    }

    result.samplesRegistered = registerSamples (contentFolder, manifest);

    // A pass that could not write everything is tried again at the next start.
    manifest.version = result.error.isEmpty() ? contentVersion : 0;
    // The stamp is stored even after a failure; version 0 alone makes isCurrent() false at the
    // next start, as long as contentVersion is not 0.
    manifest.stamp = stamp;

    // The manifest is written whether or not a file failed, so the files that did succeed are
    // remembered. An earlier error is kept rather than replaced.
    if (! writeManifest (manifestFile, manifest) && result.error.isEmpty())
        result.error = "could not write " + manifestFile.getFullPathName();

    juce::Logger::writeToLog ("FactoryInstaller: " + juce::String (result.written.size()) + " file(s) written, "
                              + juce::String (result.kept.size() + result.skippedChanged.size()) + " kept, "
                              + juce::String (result.skippedDeleted.size()) + " left deleted, "
                              + juce::String (result.samplesRegistered) + " sample(s) registered");
    return result;
}

FactoryInstaller::Result FactoryInstaller::installIfNeeded()
{
    return install (InstallFolder::get(), ContentFolder::get());
}
} // namespace brc::factory
