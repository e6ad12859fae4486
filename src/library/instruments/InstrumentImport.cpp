// Instrument imports of the instrument manager: SFZ files and DecentSampler presets.

#include "core/FileAccess.h"
#include "library/FileManager.h"
#include "detect/audio/OutsideAudio.h"
#include "library/instruments/InstrumentManager.h"
#include "library/instruments/DecentSamplerImport.h"
#include "library/instruments/SfzImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace brc
{
namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog (line);
}

/** The instrument's name from an argument or a file name: a legal plain folder name, or empty. */
juce::String instrumentNameFrom (const juce::String& text)
{
    // Trimmed twice because dropping illegal characters can expose new blanks at the end: "Piano
    // ?" becomes "Piano " and then "Piano".
    const auto legal = juce::File::createLegalFileName (text.trim()).trim();
    return FileManager::isPlainFolderName (legal) ? legal : juce::String();
}

/** The folder for a new instrument: name itself, else "name (2)", "name (3)", ... */
juce::File freeFolder (const juce::File& parent, const juce::String& name)
{
    auto folder = parent.getChildFile (name);

    // Anything of that name counts as taken, be it file or folder, because assembleImport later
    // moves a complete folder to this place.
    for (int n = 2; folder.exists(); ++n)
        folder = parent.getChildFile (name + " (" + juce::String (n) + ")");

    return folder;
}

// Visits exactly two levels, the groups under "GROUPS" and the samples in each. A value tree is a
// handle to shared data, so the callback can change a sample even though it gets it by value.
// Without a "GROUPS" child the loop does not run.
template <typename Fn>
void forEachSample (const juce::ValueTree& instrumentTree, Fn&& fn)
{
    for (auto group : instrumentTree.getChildWithName ("GROUPS"))
        for (auto sample : group)
            if (sample.getType().toString().equalsIgnoreCase ("SAMPLE"))
                fn (sample);
}
// Counts just what forEachSample reaches, so samples nested any deeper do not count. Both
// DecentSampler imports refuse a preset when this is 0.
int countSamples (const juce::ValueTree& instrumentTree)
{
    int count = 0;
    forEachSample (instrumentTree, [&count] (const juce::ValueTree&) { ++count; });
    return count;
}

/** A preset that gives no sample where the format puts them (inside a group of "groups"), for
    example one whose samples sit in groups nested in groups, would make an instrument that
    plays nothing. */
const char* const noSamplesText = "The preset holds no samples: DecentSampler samples sit in the groups of its \"groups\" element.";
} // namespace

// Logs first, so the text is kept even when no notifier is set. The imports here pass 3 for a
// failure, 2 for a warning and 1 for success.
void InstrumentManager::notify (int iconType, const juce::String& title, const juce::String& text)
{
    log ("InstrumentManager: " + title + " - " + text);

    if (notifier)
        notifier (iconType, title, text);
}

// Names at most five entries to keep the message short. With seven names it lists five and ends
// with "... and 2 more".
juce::String InstrumentManager::listOfNames (const juce::StringArray& names, const juce::String& what)
{
    auto text = juce::String (names.size()) + " sample(s) " + what + ":\n";

    for (int i = 0; i < juce::jmin (5, names.size()); ++i)
        text << "  " << names[i] << "\n";

    if (names.size() > 5)
        text << "  ... and " << juce::String (names.size() - 5) << " more\n";

    return text;
}

// Checks everything it can before touching the disk, then lets assembleImport do the copying. The
// parsed tree carries three texts for each sample: "pathFromJson" is the source file,
// "sourceSample" the name shown to the user, and "path" the place below the new instrument's
// folder.
bool InstrumentManager::importSfzPreset (const juce::File& sfzFile, const juce::String& name, const juce::String& primaryTag,
                                         const juce::String& secondaryTag)
{
    // Reports and yields false in one go, so each check below can leave with a single return.
    auto failed = [this] (const juce::String& text)
    {
        notify (3, "Import Failed", text);
        return false;
    };

    if (! sfzFile.existsAsFile())
        return failed ("The selected file does not exist.");

    if (sfzFile.getFileExtension().toLowerCase() != ".sfz")
        return failed ("The selected file is not an .sfz file.");

    juce::String why;
    auto instrument = parseSfzFile (sfzFile, nullptr, &why);

    if (instrument == nullptr)
        return failed (why);

    // A name taken from the file is cut at the first " - ", so "Strings - v2.sfz" gives "Strings";
    // without that separator the whole name stays. A name passed in is not cut.
    auto instrumentName = name.isNotEmpty() ? instrumentNameFrom (name)
                                            : instrumentNameFrom (sfzFile.getFileNameWithoutExtension().upToFirstOccurrenceOf (" - ", false, false));

    if (instrumentName.isEmpty())
        instrumentName = "Imported";

    const auto primary = primaryTag.isNotEmpty() ? primaryTag : juce::String ("Imported");
    const auto secondary = secondaryTag.isNotEmpty() ? secondaryTag : juce::String ("Default");

    // Only the primary tag has to pass this test, because it becomes a folder; the secondary one
    // is merely stored.
    if (! FileManager::isPlainFolderName (primary))
        return failed ("The tag \"" + primary + "\" cannot be used as a folder name.");

    // Every sample must be there before anything is created.
    auto tree = instrument->getTree();
    juce::StringArray missing;
    forEachSample (tree, [&] (const juce::ValueTree& sample)
                   {
                       const auto source = sample.getProperty ("pathFromJson").toString();

                       // The empty test comes first so that no file is made from empty text. The
                       // loop does not stop at the first miss, so the user learns of all the
                       // missing samples at once.
                       if (source.isEmpty() || FileAccess::kindOfTarget (juce::File (source)) != FileKind::regularFile)
                           missing.add (sample.getProperty ("sourceSample").toString());
                   });

    // Stricter than the DecentSampler imports: one missing sample refuses the whole SFZ import.
    if (! missing.isEmpty())
        return failed (listOfNames (missing, "not found"));

    const auto tagFolder = FileManager::getInstance()->getInstrumentsFolder().getChildFile (primary);
    juce::String failure;

    if (! assembleImport (instrument, sfzFile, tagFolder, instrumentName, primary, secondary, missing, failure))
        return failed (failure);

    // Comes after the finished folder is in place, so that the refresh can find the new
    // instrument.
    refreshInstruments();
    sendActionMessage ("InstrumentManager::importSfzPresetFinished");
    notify (1, "Import Successful", "Imported \"" + instrumentName + "\"");
    return true;
}

// Builds the instrument in a staging folder and moves it to its final name as the last step, so an
// unfinished one never stands under that name. The name argument goes both ways and returns the
// free name that was chosen. Samples whose source is missing are added to notFound without failing
// the import, whereas a copy that fails does fail it.
bool InstrumentManager::assembleImport (Instrument::Ptr instrument, const juce::File& definition, const juce::File& parent, juce::String& name,
                                        const juce::String& primary, const juce::String& secondary, juce::StringArray& notFound,
                                        juce::String& failure)
{
    if (! parent.isDirectory() && parent.createDirectory().failed())
    {
        failure = "Could not create the folder " + parent.getFullPathName();
        return false;
    }

    const auto finalFolder = freeFolder (parent, name);
    // Placed in the same parent as the final folder, so the closing move is a rename within one
    // directory. The random id keeps it clear of other staging folders.
    const auto staging = parent.getChildFile (".import-" + juce::Uuid().toString());
    const auto stagingSamples = staging.getChildFile ("Samples");

    if (staging.createDirectory().failed() || stagingSamples.createDirectory().failed())
    {
        // The first folder may exist even though the second failed, so it is removed before
        // leaving.
        staging.deleteRecursively();
        failure = "Could not create the instrument folder in " + parent.getFullPathName();
        return false;
    }

    juce::StringArray notCopied;

    // The preset file is kept beside the mapping. If it cannot be copied, the import fails just as
    // it does for a sample.
    if (! FileAccess::copyFile (definition, staging.getChildFile (definition.getFileName())))
        notCopied.add (definition.getFileName());

    auto tree = instrument->getTree();
    forEachSample (tree, [&] (juce::ValueTree sample)
                   {
                       const auto sourceText = sample.getProperty ("pathFromJson").toString();
                       const juce::File source (sourceText.isNotEmpty() ? sourceText : juce::String());
                       // Keeps only what follows "Samples/", so "Samples/kick.wav" is copied to
                       // kick.wav in the staging folder. The parent test below then refuses text
                       // that would leave that folder or go deeper, and also a path without
                       // "Samples/", whose remainder is empty. Samples that share one path are
                       // copied once, because an existing destination is left alone.
                       const auto destination = stagingSamples.getChildFile (
                           sample.getProperty ("path").toString().fromFirstOccurrenceOf ("Samples/", false, false));

                       // Copies go through FileAccess: only regular files, the free space checked,
                       // nothing half written.
                       if (sourceText.isEmpty() || FileAccess::kindOfTarget (source) != FileKind::regularFile)
                           notFound.add (sample.getProperty ("sourceSample").toString());
                       else if (destination.getParentDirectory() != stagingSamples)
                           notCopied.add (source.getFileName());
                       else if (! destination.existsAsFile() && ! FileAccess::copyFile (source, destination))
                           notCopied.add (source.getFileName());

                       // The library never keeps the user's own paths.
                       sample.removeProperty ("pathFromJson", nullptr);
                       // Dropped only now, since the list of missing samples above takes its names
                       // from this property.
                       sample.removeProperty ("sourceSample", nullptr);
                   });

    // The final name may carry a suffix, such as "Piano (2)". It has to be in the tree before
    // mapping.xml is written, or the file would disagree with its folder.
    name = finalFolder.getFileName();
    instrument->setName (name);
    instrument->setTags (primary, secondary);
    // setTags leaves the tree alone, so the tags are written here.
    tree.setProperty ("name", name, &undoManager);
    tree.setProperty ("primaryTag", primary, &undoManager);
    tree.setProperty ("secondaryTag", secondary, &undoManager);

    // Each step runs only if the one before it succeeded: no mapping is written after a failed
    // copy, and nothing is moved without a mapping.
    if (! notCopied.isEmpty())
        failure = listOfNames (notCopied, "failed to copy");
    else if (! Instrument::writeValueTreeToFile (staging.getChildFile ("mapping.xml"), tree, true))
        failure = "Could not write mapping.xml in " + parent.getFullPathName();
    else if (! staging.moveFileTo (finalFolder))
        failure = "Could not create the instrument folder " + finalFolder.getFullPathName();
    else
    {
        // Set only after the move, because until then no mapping file exists at this location.
        instrument->setPath (finalFolder.getChildFile ("mapping.xml"));
        return true;
    }

    // Reached by each failure in the chain above. It removes the staging folder but leaves the
    // parent, even if that was created by this call.
    staging.deleteRecursively();
    return false;
}

// Unlike importSfzPreset it returns nothing, so the outcome reaches the user only through notify.
// Missing samples do not stop it; they turn the closing success message into a warning.
void InstrumentManager::importDSPreset (const juce::File& presetFile, const juce::String& name, const juce::String& primaryTag,
                                        const juce::String& secondaryTag)
{
    if (! presetFile.existsAsFile())
        return notify (3, "Import Failed", "The selected file does not exist.");

    const auto extension = presetFile.getFileExtension().toLowerCase();

    if (extension != ".dspreset" && extension != ".dsbundle")
        return notify (3, "Import Failed", "The selected file is not a .dsbundle or .dspreset file.");

    juce::String why;
    auto instrument = convertDecentSamplerPreset (presetFile, nullptr, &why);

    if (instrument == nullptr)
        return notify (3, "Import Failed", why);

    // Checked before any folder is created, so a preset without usable samples leaves nothing on
    // disk.
    if (countSamples (instrument->getTree()) == 0)
        return notify (3, "Import Failed", noSamplesText);

    // Here the file name is used whole, without the cut at " - " that the SFZ import makes.
    auto instrumentName = instrumentNameFrom (name.isNotEmpty() ? name : presetFile.getFileNameWithoutExtension());

    if (instrumentName.isEmpty())
        instrumentName = "Imported";

    const auto primary = primaryTag.isNotEmpty() ? primaryTag : juce::String ("Imported");
    const auto secondary = secondaryTag.isNotEmpty() ? secondaryTag : juce::String ("Default");

    if (! FileManager::isPlainFolderName (primary))
        return notify (3, "Import Failed", "The tag \"" + primary + "\" cannot be used as a folder name.");

    juce::StringArray notFound;
    juce::String failure;

    // instrumentName is passed by reference, so the success message below shows the name really
    // used, including any number added to it.
    if (! assembleImport (instrument, presetFile, FileManager::getInstance()->getInstrumentsFolder().getChildFile (primary), instrumentName,
                          primary, secondary, notFound, failure))
        return notify (3, "Import Failed", failure);

    refreshInstruments();
    sendActionMessage ("InstrumentManager::importDSPresetFinished");

    if (! notFound.isEmpty())
        notify (2, "Import Warning", listOfNames (notFound, "not found"));
    else
        notify (1, "Import Successful", "Imported \"" + instrumentName + "\"");
}

// Puts the instrument one level deeper than the other imports do: the primary tag's folder, then
// folderName, then the preset's own folder.
bool InstrumentManager::importDSPresetFromBundle (const juce::File& bundleFolder, const juce::File& presetFile, const juce::String& folderName,
                                                  const juce::String& presetName, const juce::String& primaryTag,
                                                  const juce::String& secondaryTag)
{
    // Names are not made legal here as in the other imports; one that is not a plain folder name
    // refuses the import.
    if (! bundleFolder.isDirectory() || ! presetFile.existsAsFile() || ! FileManager::isPlainFolderName (folderName)
        || ! FileManager::isPlainFolderName (presetName) || ! FileManager::isPlainFolderName (primaryTag))
    {
        notify (3, "Import Failed", "Invalid bundle or preset file.");
        return false;
    }

    juce::String why;
    auto instrument = convertDecentSamplerPreset (presetFile, nullptr, &why);

    // The null test has to stand first, since the count reads the instrument's tree. The message
    // below picks its text by the same test.
    if (instrument == nullptr || countSamples (instrument->getTree()) == 0)
    {
        notify (3, "Import Failed", instrument == nullptr ? why : noSamplesText);
        return false;
    }

    // Sources the preset's own path misses are looked for by name in the bundle.
    SfzSampleFinder finder (bundleFolder.getChildFile ("bundle"));
    forEachSample (instrument->getTree(), [&] (juce::ValueTree sample)
                   {
                       // Samples that already have a source keep it, and those without a
                       // "sourceSample" give nothing to search for.
                       if (sample.getProperty ("pathFromJson").toString().isNotEmpty() || ! sample.hasProperty ("sourceSample"))
                           return;

                       const auto found = finder.resolve ({}, sample.getProperty ("sourceSample").toString());
                       // A match counts only if it opens as audio. Otherwise "pathFromJson" stays
                       // unset, and assembleImport lists the sample as not found.
                       if (const auto opened = OutsideAudio::open (found); opened.reader != nullptr)
                           sample.setProperty ("pathFromJson", found.getFullPathName(), nullptr);
                   });

    // A copy, because assembleImport may change the name it is given.
    auto instrumentName = presetName;
    juce::StringArray notFound;
    juce::String failure;
    const auto parent = FileManager::getInstance()->getInstrumentsFolder().getChildFile (primaryTag).getChildFile (folderName);

    if (! parent.getParentDirectory().isDirectory() && parent.getParentDirectory().createDirectory().failed())
        failure = "Could not create the folder " + parent.getParentDirectory().getFullPathName();

    // If the tag folder could not be made, the text set above is kept and assembleImport is not
    // called.
    if (failure.isNotEmpty()
        || ! assembleImport (instrument, presetFile, parent, instrumentName, primaryTag, secondaryTag, notFound, failure))
    {
        // A failure at this stage is logged without a notification, so the caller has to act on
        // the false result.
        log ("InstrumentManager::importDSPresetFromBundle - " + failure);
        return false;
    }

    // Missing samples are only logged and the result is still true, so a caller cannot tell a
    // partial import from a full one by the return value.
    if (! notFound.isEmpty())
        log ("InstrumentManager::importDSPresetFromBundle - " + juce::String (notFound.size()) + " sample(s) not found\n");

    refreshInstruments();
    // The same message as importDSPreset sends, so one listener serves both ways of importing.
    sendActionMessage ("InstrumentManager::importDSPresetFinished");
    return true;
}
} // namespace brc
