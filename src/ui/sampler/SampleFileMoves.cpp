/*
 * Moves samples between tag folders and deletes them after a question, keeping library records and
 * files in step. Both paths first ask isInPlace(), since a file used where it lies must never be
 * moved or deleted here. A move copies, then updates the record, then removes the old file, so a
 * failed step leaves the record with a file that still exists.
 */
#include "ui/sampler/SampleFileMoves.h"

#include "core/FileAccess.h"
#include "library/FileManager.h"

namespace brc::SampleFileMoves
{
namespace
{
// Refuses names that could lead out of the samples folder or change on disk: "../Kicks" fails on
// the slash, " Kicks" on the trim.
bool isPlainFolderName (const juce::String& tag)
{
    return tag.isNotEmpty() && tag == tag.trim() && tag != "." && tag != ".." && ! tag.containsAnyOf ("/\\:")
           && juce::File::createLegalFileName (tag) == tag;
}

bool anotherRecordNames (SampleManager& manager, const SampleDescriptor& sample, const juce::File& file)
{
    for (const auto& other : manager.getAvailableSamples())
        if (other.uuid != sample.uuid && manager.getSampleFile (other) == file)
            return true;
    return false;
}
} // namespace

juce::Result moveToTag (SampleManager& manager, const SampleDescriptor& sample, const juce::String& newTag)
{
    if (! isPlainFolderName (newTag))
        return juce::Result::fail ("Invalid tag name.");
    // Without this exit, a sample already in that folder would be copied beside itself under
    // another name.
    if (newTag == sample.primaryTag)
        return juce::Result::ok();

    auto updated = sample;
    updated.primaryTag = newTag;

    if (isInPlace (sample))
        return manager.updateSampleDescriptor (updated) ? juce::Result::ok() : juce::Result::fail ("The library could not be updated.");

    const auto samplesFolder = FileManager::getInstance()->getSamplesFolder();
    const auto source = manager.getSampleFile (sample);
    if (! source.existsAsFile())
        return juce::Result::fail ("The sample file does not exist.");

    const auto folder = samplesFolder.getChildFile (newTag);
    // The location is tested first, so no folder is created outside the samples folder.
    if (! FileAccess::liesBelow (folder, samplesFolder) || ! folder.createDirectory())
        return juce::Result::fail ("The tag folder could not be created.");

    const auto destination = FileManager::firstFreeFile (folder, source.getFileName());
    if (! FileAccess::copyFile (source, destination))
        return juce::Result::fail ("The sample file could not be copied.");

    // Takes the name from the destination, as it may differ from the source's when that name was
    // taken.
    updated.localPath = "/" + newTag + "/" + destination.getFileName();
    if (! manager.updateSampleDescriptor (updated))
    {
        destination.deleteFile();
        return juce::Result::fail ("The library could not be updated.");
    }

    // Runs after the update, when this sample's record no longer needs the source.
    if (FileAccess::liesBelow (source, samplesFolder) && ! anotherRecordNames (manager, updated, source))
        source.deleteFile();
    return juce::Result::ok();
}

juce::String deleteQuestion (const SampleDescriptor& sample)
{
    if (isInPlace (sample))
        return "Remove \"" + sample.name + "\" from the library? Your file stays where it is.";
    return "Delete \"" + sample.name + "\" and its file from the library?";
}

void deleteAfterAsking (SampleManager& manager, const SampleDescriptor& sample, const Ask& ask)
{
    if (! ask)
        return;
    // The answer may come after this function returns, so the sample is captured by copy; the
    // manager is held by reference and must outlive it.
    ask ("Delete Sample", deleteQuestion (sample),
         [&manager, sample] (bool yes)
         {
             if (yes)
                 manager.deleteSample (sample, ! isInPlace (sample));
         });
}
} // namespace brc::SampleFileMoves
