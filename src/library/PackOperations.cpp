// The preset manager's pack operations: create, rename and delete; the manifests of the content
// a pack's presets use; import and export.

#include "core/CheckedSave.h"
#include "core/FileAccess.h"
#include "core/Identifiers.h"
#include "ui/visual/BlobConfig.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "library/presets/ContentXml.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace brc
{
namespace
{
// These names are part of the preset and manifest file formats, so changing one cuts off files
// already saved. SAMPLE has two uses: a child of SIMPLERA or SIMPLERB in a preset, and an entry of
// samples.xml.
const juce::Identifier instrumentA ("INSTRUMENTA");
const juce::Identifier instrumentB ("INSTRUMENTB");
const juce::Identifier simplerA ("SIMPLERA");
const juce::Identifier simplerB ("SIMPLERB");
const juce::Identifier sampleType ("SAMPLE");
const juce::Identifier sampleUuid ("sampleUuid");
const juce::Identifier instrumentsType ("INSTRUMENTS");
const juce::Identifier instrumentType ("INSTRUMENT");
const juce::Identifier samplesType ("SAMPLES");

void log (const juce::String& line)
{
    juce::Logger::writeToLog ("PresetManager: " + line);
}

/** Logs the heading and one line per entry directly in the folder, in the order the file system
    lists them: "  - name (DIR)" or "  - name (FILE)". */
void logFolderEntries (const juce::String& heading, const juce::File& folder)
{
    log (heading);

    for (const auto& entry : FileAccess::listFolder (folder, juce::File::findFilesAndDirectories, false))
        log ("  - " + entry.getFileName() + (FileAccess::kindOfTarget (entry) == FileKind::folder ? " (DIR)" : " (FILE)"));
}

/** A folder or file name that names one entry of its folder: not empty, ".", "..", and free of
    separators and control characters. */
bool isPlainName (const juce::String& name)
{
    return FileManager::isPlainFolderName (name) && name == name.trim();
}

/** A pack title that names a folder of its own below "Presets" (and is not "Presets" itself). */
bool isUsablePackTitle (const juce::String& title)
{
    // Case is ignored, so "presets" and "PRESETS" are refused as well.
    return isPlainName (title) && ! title.equalsIgnoreCase ("Presets");
}

/** The colours a new pack gets: a dark window colour and a light main colour, none of them the
    accent or near it (the editor draws its held keys, lit transformer keys and labels in the
    accent and the text colour on the window colour), each pair unlike the factory packs'. */
struct NewPackLook
{
    juce::uint32 background, foreground;
};

// Colours are 0xAARRGGBB, with 0xff for fully opaque. The order matters: pickNewPackLook takes the
// first free row, so a later row is used only when the earlier ones are taken.
constexpr NewPackLook newPackLooks[] = {
    { 0xff12302a, 0xff6fe0b0 }, // green and mint
    { 0xff2a1830, 0xffe59be0 }, // plum and pink
    { 0xff10243f, 0xff8fb8ff }, // navy and periwinkle
    { 0xff33150f, 0xffff9a7a }, // oxblood and coral
    { 0xff1f2a12, 0xffc4e07a }, // moss and lime
    { 0xff2a1220, 0xffff8fb8 }, // wine and rose
};

/** The first look whose window colour no pack of the catalogue has, so that a new pack's colour
    is its own; once every look is taken, one picked by the title. */
const NewPackLook& pickNewPackLook (const std::vector<PresetPack::Ptr>& packs, const juce::String& title)
{
    for (const auto& look : newPackLooks)
    {
        const auto taken = std::any_of (packs.begin(), packs.end(), [&look] (const PresetPack::Ptr& pack)
                                        { return pack != nullptr && pack->getBackgroundColour() == juce::Colour (look.background); });

        if (! taken)
            return look;
    }

    // hashCode64 is signed, and a negative remainder would index before the array. As unsigned, a
    // hash of -1 becomes 2^64 - 1, which leaves 3 when divided by the six looks. The same title
    // gets the same look each time.
    return newPackLooks[(size_t) ((juce::uint64) title.hashCode64() % std::size (newPackLooks))];
}

/** The tree of an XML file from outside, or an invalid tree. */
juce::ValueTree readTree (const juce::File& file)
{
    // A file that does not parse gives an invalid tree rather than an error. Reading from it
    // yields no children and empty properties, so the UUID collectors simply find nothing in such
    // a preset, and the hasType test fails for such a manifest.
    if (auto xml = content::parseOutsideXmlFile (file))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

/** Entries directly in a folder, in the order the file system lists them (none for an empty
    juce::File or anything but a folder). */
juce::Array<juce::File> entriesOf (const juce::File& folder)
{
    juce::Array<juce::File> entries;

    // An empty juce::File is an expected input: exportPalettes passes one when the pack is null or
    // its title is not a plain name.
    if (folder == juce::File() || ! folder.isDirectory())
        return entries;

    entries = FileAccess::listFolder (folder, juce::File::findFilesAndDirectories, false);

    return entries;
}

/** True when `inner` lies strictly inside `outer`, by its text and by its real location (links
    on the way resolved). */
bool liesInside (const juce::File& inner, const juce::File& outer)
{
    // The text test stops a path that leaves by its wording, the resolved test one that leaves
    // through a link. The last test drops the case where inner ends up at outer itself, so
    // "inside" means strictly below.
    return FileAccess::liesBelow (inner, outer) && FileAccess::resolvesInside (inner, outer)
           && FileAccess::weaklyResolvedLocation (inner) != FileAccess::realLocation (outer);
}

bool isFolder (const juce::File& file)
{
    return FileAccess::kindOfTarget (file) == FileKind::folder;
}

juce::String megabytes (juce::int64 bytes)
{
    return juce::String ((double) bytes / (1024.0 * 1024.0), 1) + " MB";
}

/** A relative path text from a manifest that stays below its folder: no absolute path, no drive,
    no ".." step, no empty text. */
bool isConfinedRelativePath (const juce::String& path)
{
    // The slash, backslash and colon tests do not depend on the platform, whereas isAbsolutePath
    // does: "C:\x" and "\x" in a pack made on Windows are refused on other systems too.
    if (path.isEmpty() || juce::File::isAbsolutePath (path) || path.startsWithChar ('/') || path.startsWithChar ('\\')
        || path.containsChar (':'))
        return false;

    // Both kinds of slash separate steps, so "a\..\b" splits into "a", ".." and "b" and is
    // refused. Each step is compared whole: "Jazz/pad..v2" has no ".." step and passes.
    for (const auto& part : juce::StringArray::fromTokens (path.replaceCharacter ('\\', '/'), "/", ""))
        if (part == ".." || part.containsAnyOf (juce::String::charToString (0)))
            return false;

    return true;
}
} // namespace

//==============================================================================
void PresetManager::notifyUser (bool isWarning, const juce::String& title, const juce::String& text)
{
    // A notifier that is set replaces the message box entirely. The box is asynchronous, so
    // callers carry on and return their result without waiting for the user.
    if (notifier != nullptr)
    {
        notifier (isWarning, title, text);
        return;
    }

    juce::NativeMessageBox::showMessageBoxAsync (isWarning ? juce::MessageBoxIconType::WarningIcon
                                                           : juce::MessageBoxIconType::InfoIcon,
                                                 title, text, nullptr, nullptr);
}

//==============================================================================
bool PresetManager::createNewPack (const juce::String& name)
{
    auto* files = FileManager::getInstance();
    const auto folder = files->getPackFolder (name);

    // Tested before the first write, because name becomes a folder below both "Presets" and
    // "Chords".
    if (folder == juce::File() || ! isUsablePackTitle (name))
    {
        log ("refused to create a pack named '" + name + "'");
        return false;
    }

    if (! folder.createDirectory())
        return false;

    auto pack = PresetPack::loadFromFolder (folder);
    pack->setTitle (name); // the whole name, also when it holds a dot
    pack->setUserPack (true);

    if (pack->getBlobSettings().getNumChildren() == 0)
    {
        juce::ValueTree source;

        if (auto mySounds = getPackWithName (Preset::defaultPackTitle); mySounds != nullptr && mySounds->getBlobSettings().getNumChildren() > 0)
            source = mySounds->getBlobSettings();
        else
            source = BlobConfig::createDefault();

        // A tree node has one parent, so the children are copied instead of shared. The copies
        // also keep the colour changes below from reaching the pack whose settings serve as the
        // source.
        for (const auto& child : source)
            pack->getBlobSettings().appendChild (child.createCopy(), nullptr);

        // The look comes from "My Sounds" or the default, but the colours are the pack's own:
        // the default's window colour is the accent itself.
        const auto& look = pickNewPackLook (packs, name);
        auto environment = pack->getBlobSettings().getOrCreateChildWithName (ids::ENVIRONMENT, nullptr);
        environment.setProperty (ids::backgroundColor, juce::Colour (look.background).toString(), nullptr);
        environment.setProperty (ids::foregroundColor, juce::Colour (look.foreground).toString(), nullptr);
        pack->bindColours (pack->getBlobSettings());
    }

    // The result of this save is what the caller gets, but the refresh and the message go out
    // either way, since the folder exists by now.
    const bool written = savePackFile (*pack);
    // The pack's palettes live in a folder of the same name below "Chords"; renamePack, deletePack
    // and exportChords find it by the title alone.
    files->getChordsFolder().getChildFile (name).createDirectory();

    refreshPacks();
    sendActionMessage ("PresetManager::createNewPack");
    return written;
}

// Moves the pack folder first and stops there if that fails, with nothing else changed. After that
// the palette folder, the presets in memory and the pack's own title follow the new name, and the
// pack file is saved.
bool PresetManager::renamePack (PresetPack::Ptr pack, const juce::String& newName)
{
    if (pack == nullptr)
        return false;

    auto* files = FileManager::getInstance();
    const auto oldTitle = pack->getTitle();
    const auto oldFolder = files->getPackFolder (oldTitle);
    const auto target = files->getPackFolder (newName);

    if (oldFolder == juce::File() || target == juce::File() || ! isUsablePackTitle (oldTitle) || ! isUsablePackTitle (newName)
        || ! oldFolder.isDirectory())
    {
        log ("refused to rename the pack '" + oldTitle + "' to '" + newName + "'");
        return false;
    }

    // Tested ahead of moveFileTo, which clears a file or empty folder standing at the target
    // before it moves. Renaming a pack to its own name ends here too.
    if (target.exists())
    {
        notifyUser (true, "Pack name already exists", "The pack name you've entered already exists");
        return false;
    }

    if (! oldFolder.moveFileTo (target))
        return false;

    const auto chords = files->getChordsFolder();
    const auto oldChords = chords.getChildFile (oldTitle);

    // A pack without palettes has nothing to move. A failed move is logged and the rename goes on,
    // because the pack folder already carries the new name.
    if (oldChords.isDirectory())
    {
        if (oldChords.moveFileTo (chords.getChildFile (newName)))
            log ("Renamed chords folder '" + oldTitle + "' -> '" + newName + "'");
        else
            log ("WARNING - failed to rename chords folder '" + oldTitle + "' -> '" + newName + "'");
    }

    // Presets know their pack by its title, not by a pointer. Those holding the old title are
    // changed here, or getPackInstrumentUuids and getPackSampleUuids would no longer count them as
    // the pack's.
    for (const auto& preset : allPresets)
        if (preset->getPack() == oldTitle)
            preset->setPack (newName);

    pack->setTitle (newName);
    savePackFile (*pack);
    updateFilteredPresets();
    return true;
}

bool PresetManager::deletePack (PresetPack::Ptr pack)
{
    if (pack == nullptr)
        return false;

    auto* files = FileManager::getInstance();
    const auto title = pack->getTitle();
    const auto folder = files->getPackFolder (title);

    // Everything below folder is about to be removed, so an unusable title, a missing folder or a
    // path that is not below the presets folder ends the call. The title "Presets" itself is
    // caught by isUsablePackTitle.
    if (folder == juce::File() || ! isUsablePackTitle (title) || ! folder.isDirectory() || ! FileAccess::liesBelow (folder, files->getPresetsFolder()))
    {
        log ("refused to delete the pack '" + title + "'");
        return false;
    }

    if (! FileAccess::removeRecursively (folder))
        return false;

    const auto chords = files->getChordsFolder().getChildFile (title);

    // The palette folder gets its own test against the chords folder. By now the pack is gone, so
    // a failure here is logged and the delete still counts as done.
    if (chords.exists() && FileAccess::liesBelow (chords, files->getChordsFolder()) && ! FileAccess::removeRecursively (chords))
        log ("Failed to delete chords folder for pack '" + title + "'");

    refreshPacks();
    updateFilteredPresets();
    sendActionMessage ("PresetManager::refreshPacks");
    return true;
}

//==============================================================================
std::vector<juce::String> PresetManager::getPackInstrumentUuids (PresetPack::Ptr pack) const
{
    // A set, because presets can share an instrument: each UUID comes out once, in sorted order,
    // and exportInstruments copies it once.
    std::set<juce::String> uuids;

    if (pack == nullptr)
        return {};

    for (const auto& preset : allPresets)
    {
        if (preset->getPack() != pack->getTitle())
            continue;

        // The preset's file is read, so unsaved edits do not count. One that cannot be parsed adds
        // nothing and raises no error.
        const auto tree = readTree (getPresetFile (*preset));

        for (const auto& id : { instrumentA, instrumentB })
        {
            const auto child = tree.getChildWithName (id);
            const auto uuid = child.getProperty (ids::uuid).toString();

            if (uuid.isNotEmpty())
            {
                log ("Preset '" + preset->getName() + "' references instrument " + uuid + " in " + id.toString());
                uuids.insert (uuid);
            }
        }
    }

    log ("Found " + juce::String ((int) uuids.size()) + " unique instrument(s) referenced by pack '" + pack->getTitle() + "'");
    return { uuids.begin(), uuids.end() };
}

// Works like getPackInstrumentUuids, but a SIMPLERA or SIMPLERB child can hold several SAMPLE
// entries, so all of them are walked. Children of another type are skipped, as are samples without
// a UUID.
std::vector<juce::String> PresetManager::getPackSampleUuids (PresetPack::Ptr pack) const
{
    std::set<juce::String> uuids;

    if (pack == nullptr)
        return {};

    const auto presets = allPresets;

    for (const auto& preset : presets)
    {
        if (preset->getPack() != pack->getTitle())
            continue;

        const auto tree = readTree (getPresetFile (*preset));

        for (const auto& id : { simplerA, simplerB })
            for (const auto& child : tree.getChildWithName (id))
                if (child.hasType (sampleType) && child.getProperty (sampleUuid).toString().isNotEmpty())
                    uuids.insert (child.getProperty (sampleUuid).toString());
    }

    return { uuids.begin(), uuids.end() };
}

// Sorts each referenced UUID into one of three outcomes. A factory instrument is listed as a
// dependency and not copied; one found on disk is copied, retagged and listed; one found nowhere
// becomes a failure and is left out of the manifest. result.count covers the copied ones, so a
// pack that uses only factory instruments answers 0 without any failure.
PresetManager::ExportResult PresetManager::exportInstruments (PresetPack::Ptr pack, const juce::File& exportFolder)
{
    ExportResult result;
    const auto uuids = getPackInstrumentUuids (pack);

    if (uuids.empty())
    {
        log ("No instruments referenced by pack '" + pack->getTitle() + "'");
        return result;
    }

    auto* files = FileManager::getInstance();
    const auto mappingFiles = files->collectInstrumentFilesByUuid();
    const auto factory = instrumentLibrary != nullptr ? instrumentLibrary->getFactoryInstrumentUuids() : std::set<juce::String>();
    const auto exportName = exportFolder.getFileName();
    const auto legalName = juce::File::createLegalFileName (exportName);
    const auto packInstruments = exportFolder.getChildFile ("Instruments").getChildFile (legalName);

    log ("Exporting instruments for pack '" + pack->getTitle() + "' - " + juce::String ((int) uuids.size()) + " referenced, "
         + juce::String ((int) factory.size()) + " known factory");

    juce::ValueTree root (instrumentsType);
    bool iconDone = false;

    for (const auto& uuid : uuids)
    {
        if (factory.count (uuid) > 0)
        {
            log ("Preset uses instrument " + uuid + " -> source is FACTORY, NOT bundling (recorded as dependency)");
            juce::ValueTree entry (instrumentType);
            entry.setProperty (ids::uuid, uuid, nullptr);
            entry.setProperty ("source", "factory", nullptr);
            entry.setProperty ("bundled", "0", nullptr);
            root.appendChild (entry, nullptr);
            continue;
        }

        log ("Preset uses instrument " + uuid + " -> NOT factory, will bundle into pack");
        const auto found = mappingFiles.find (uuid);

        if (found == mappingFiles.end())
        {
            log ("Warning - instrument UUID '" + uuid + "' not found on disk; skipping");
            result.failures.add ("instrument " + uuid + " (not in the library)");
            continue;
        }

        const auto sourceFolder = found->second.getParentDirectory();
        const auto folderName = sourceFolder.getFileName();
        packInstruments.createDirectory();
        const auto target = packInstruments.getChildFile (folderName);

        // Links in the library's instrument folder are not followed out of it into the export.
        GuardedCopy copy (sourceFolder, "the instrument folder");

        // Each instrument has its own GuardedCopy, so one that fails is reported and the others
        // are still exported.
        if (! copy.copyFolder (sourceFolder, target))
        {
            log ("Failed to copy instrument folder: " + sourceFolder.getFullPathName() + " (" + copy.getProblem() + ")");
            result.failures.add ("instrument " + folderName + " (" + copy.getProblem() + ")");
            continue;
        }

        copy.commit();

        juce::String name = folderName, secondaryTag, source = "user";
        // Read from the copy and written back to the copy: the retagging to the export's name must
        // not touch the instrument in the user's library. If mapping.xml cannot be read, the
        // folder name, an empty tag and "user" stand in for its values in the manifest.
        auto mapping = readTree (target.getChildFile ("mapping.xml"));

        if (mapping.isValid())
        {
            name = mapping.getProperty (ids::name, folderName).toString();
            secondaryTag = mapping.getProperty (ids::secondaryTag).toString();
            source = mapping.getProperty ("source", "user").toString();
            mapping.setProperty (ids::primaryTag, exportName, nullptr);

            if (! content::writeValueTreeToFile (mapping, target.getChildFile ("mapping.xml")))
                result.failures.add ("instrument " + folderName + " (its mapping.xml could not be written)");
        }

        log ("Bundled instrument '" + folderName + "' (" + uuid + ") -> Instruments/" + legalName + "/" + folderName
             + " (primaryTag retagged to '" + exportName + "')");

        // Tried once per export, after the first instrument was bundled, and not repeated if it
        // fails. A missing icon is no failure of the export.
        if (! iconDone)
        {
            iconDone = true;
            const auto icon = files->getInstrumentsFolder().getChildFile ("My Samplers/Assets/instruments.svg");

            if (icon.existsAsFile())
            {
                const auto assets = packInstruments.getChildFile ("Assets");
                assets.createDirectory();

                if (FileAccess::copyFile (icon, assets.getChildFile ("instruments.svg"), nullptr, true))
                    log ("Copied pack Assets/instruments.svg from 'My Samplers'");
                else
                    log ("Failed to copy Assets/instruments.svg");
            }
            else
            {
                log ("No 'My Samplers/Assets/instruments.svg' to copy - skipping pack icon");
            }
        }

        juce::ValueTree entry (instrumentType);
        entry.setProperty (ids::uuid, uuid, nullptr);
        entry.setProperty (ids::name, name, nullptr);
        entry.setProperty (ids::primaryTag, exportName, nullptr);
        entry.setProperty (ids::secondaryTag, secondaryTag, nullptr);
        // Relative to the pack's "Instruments" folder, which is where importInstruments looks it
        // up: the folder "Upright" exported as "Jazz" is stored as "Jazz/Upright".
        entry.setProperty ("folder", legalName + "/" + folderName, nullptr);
        entry.setProperty ("source", source, nullptr);
        entry.setProperty ("bundled", "1", nullptr);
        root.appendChild (entry, nullptr);
        ++result.count;
    }

    // Written also when it holds nothing but factory entries, so the importing side can say which
    // of them are missing there.
    if (! content::writeValueTreeToFile (root, exportFolder.getChildFile ("instruments.xml")))
        result.failures.add ("instruments.xml");

    log ("Exported " + juce::String (result.count) + " instrument(s) for pack '" + pack->getTitle() + "'");
    return result;
}

// Resolves the UUIDs to descriptors first and copies the files second, so nothing is created when
// the library knows none of them. Unknown samples, missing files and failed copies are each added
// to result.failures while the rest goes on.
PresetManager::ExportResult PresetManager::exportSamples (PresetPack::Ptr pack, const juce::File& exportFolder)
{
    ExportResult result;
    const auto uuids = getPackSampleUuids (pack);

    if (uuids.empty())
    {
        log ("No samples found in pack '" + pack->getTitle() + "'");
        return result;
    }

    log ("Found " + juce::String ((int) uuids.size()) + " unique samples in pack '" + pack->getTitle() + "'");

    if (sampleLibrary == nullptr)
    {
        log ("Error - SampleManager not available");
        result.failures.add ("the samples (no sample library)");
        return result;
    }

    std::vector<SampleDescriptor> descriptors;

    for (const auto& uuid : uuids)
    {
        if (auto descriptor = sampleLibrary->findSample (uuid))
            descriptors.push_back (*descriptor);
        else
        {
            log ("Warning - Sample with UUID '" + uuid + "' not found in database");
            result.failures.add ("sample " + uuid + " (not in the library)");
        }
    }

    if (descriptors.empty())
    {
        log ("No valid sample descriptors found");
        return result;
    }

    const auto samplesFolder = exportFolder.getChildFile ("samples");

    if (! samplesFolder.createDirectory())
    {
        log ("Failed to create samples directory");
        result.failures.add ("the samples folder");
        return result;
    }

    juce::ValueTree root (samplesType);

    for (const auto& d : descriptors)
    {
        const auto source = sampleLibrary->getSampleFile (d);

        if (! source.existsAsFile())
        {
            log ("Warning - Source sample file not found: " + source.getFullPathName());
            result.failures.add ("sample " + d.name + " (file missing)");
            continue;
        }

        // Two samples of one file name must not overwrite each other: the later one gets a name
        // of its own, and its entry names that file.
        auto target = samplesFolder.getChildFile (source.getFileName());

        if (target.exists())
            target = target.getNonexistentSibling (true);

        if (juce::String problem; ! FileAccess::copyFile (source, target, &problem))
        {
            log ("Failed to copy sample: " + source.getFileName() + " (" + problem + ")");
            result.failures.add ("sample " + d.name + " (" + problem + ")");
            continue;
        }

        log ("Copied sample: " + target.getFileName());

        // Reached only after a successful copy, so a sample whose file did not make it into
        // "samples" gets no entry in samples.xml.
        juce::ValueTree entry (sampleType);
        entry.setProperty (ids::uuid, d.uuid, nullptr);
        entry.setProperty (ids::name, d.name, nullptr);
        // importSamples tries this name first. It has to be the copy's name: a second "kick.wav"
        // is stored as "kick (2).wav", and the source's name would lead to the first one.
        entry.setProperty ("fileName", target.getFileName(), nullptr);
        entry.setProperty ("local_path", d.localPath, nullptr);
        entry.setProperty ("original_path", d.originalPath, nullptr);
        entry.setProperty ("hash", d.hash, nullptr);
        entry.setProperty ("midiNote", d.midiNote, nullptr);
        entry.setProperty ("isFavorite", d.isFavorite ? "1" : "0", nullptr);
        entry.setProperty (ids::primaryTag, d.primaryTag, nullptr);
        entry.setProperty ("tags", d.tags, nullptr);
        entry.setProperty ("detectedPitch", d.detectedPitch, nullptr);
        entry.setProperty ("type", d.type, nullptr);
        entry.setProperty ("source", d.source, nullptr);
        entry.setProperty ("bpm", d.bpm, nullptr);
        root.appendChild (entry, nullptr);
        ++result.count;
    }

    if (! content::writeValueTreeToFile (root, exportFolder.getChildFile ("samples.xml")))
        result.failures.add ("samples.xml");

    log ("Successfully exported " + juce::String (result.count) + " samples");
    return result;
}

//==============================================================================
PresetManager::ExportResult PresetManager::exportChords (PresetPack::Ptr pack, const juce::File& exportFolder)
{
    ExportResult result;
    const auto title = pack->getTitle();
    const auto chords = FileManager::getInstance()->getChordsFolder();
    const auto source = chords.getChildFile (title);

    // A title that is not a plain name, such as "..", would lead out of the chords folder. Like a
    // missing folder, it is taken to mean that there is nothing to export, not as a failure.
    if (! isPlainName (title) || ! source.isDirectory())
    {
        log ("No chords folder found for pack '" + title + "'");
        return result;
    }

    const auto entries = entriesOf (source);

    if (entries.isEmpty())
    {
        log ("Chords folder for pack '" + title + "' is empty");
        return result;
    }

    const auto target = exportFolder.getChildFile ("Chords");

    if (! target.createDirectory())
    {
        log ("Failed to create Chords directory in export");
        result.failures.add ("the Chords folder");
        return result;
    }

    for (const auto& entry : entries)
    {
        const auto folderEntry = isFolder (entry);
        const auto kind = folderEntry ? juce::String ("directory") : juce::String ("file");
        const auto destination = target.getChildFile (entry.getFileName());

        // Links in the palette folder are not followed out of it: an outside file never travels
        // with the pack.
        GuardedCopy copy (source, "the pack's palette folder");

        // One GuardedCopy per entry, so a refused entry does not keep the others from being
        // copied. importChords shares one copy across its entries instead, because there a failure
        // has to be undone as a whole.
        if (folderEntry ? copy.copyFolder (entry, destination, true) : copy.copyFile (entry, destination, true))
        {
            copy.commit();
            log ("Copied chord " + kind + ": " + entry.getFileName());
            ++result.count;
        }
        else
        {
            log ("Failed to copy chord " + kind + ": " + entry.getFileName() + " (" + copy.getProblem() + ")");
            result.failures.add ("palette " + entry.getFileName() + " (" + copy.getProblem() + ")");
        }
    }

    log ("Chord export complete - Copied: " + juce::String (result.count) + ", Failed: " + juce::String (result.failures.size()));
    return result;
}

// Makes the exported presets find their palettes inside the pack. For each preset that names a
// palette it settles one file, taken from the preset's inline data, from what is already exported
// or from the chords folder, and then rewrites the path in that preset. Only files in exportFolder
// are changed. It must run after exportChords, whose copies it reuses and whose names it avoids.
PresetManager::ExportResult PresetManager::exportPalettes (PresetPack::Ptr pack, const juce::File& exportFolder)
{
    ExportResult result;
    const auto chords = FileManager::getInstance()->getChordsFolder();
    const auto exportName = exportFolder.getFileName();
    const auto legalName = juce::File::createLegalFileName (exportName);
    const auto paletteFolder = exportFolder.getChildFile ("Chords");
    const auto presetFiles = FileAccess::listFolder (exportFolder, juce::File::findFiles, true, "*.preset");

    log ("Palette export scanning " + juce::String (presetFiles.size()) + " .preset file(s) in " + exportFolder.getFullPathName());
    int repointed = 0;

    // Every palette file of the export has a name of its own: two different palettes of one file
    // name ("My Chords/pad.palette", "Jazz/pad.palette") become "pad.palette" and
    // "pad (2).palette", and each preset points at its own. A palette is known by its source
    // (the real location of its file, else its path), so presets sharing one share its copy.
    std::map<juce::String, juce::String> nameOfSource; // source key -> file name in the export
    std::map<juce::String, juce::String> inlineText;   // file name -> the inline palette written there
    std::set<juce::String> usedNames;                  // lower case

    // Names are kept in lower case so that "Pad.palette" and "pad.palette" count as one; on a file
    // system that ignores case, one of the two would overwrite the other.
    for (const auto& entry : entriesOf (paletteFolder))
        usedNames.insert (entry.getFileName().toLowerCase());

    const auto packPalettes = pack != nullptr && isPlainName (pack->getTitle()) ? chords.getChildFile (pack->getTitle()) : juce::File();

    // Ties each palette that exportChords copied to its original in the library, so a preset that
    // names the original reuses the copy. Entries whose copy failed have no file here, and the
    // loop below handles them like any other palette. Folders are passed over.
    for (const auto& entry : entriesOf (packPalettes))
        if (paletteFolder.getChildFile (entry.getFileName()).existsAsFile())
            nameOfSource[FileAccess::realLocation (entry).getFullPathName()] = entry.getFileName();

    auto freeName = [&usedNames] (const juce::String& fileName)
    {
        // Numbers are put on the original name each time, so the third palette is "pad
        // (3).palette" and not "pad (2) (3).palette". The name is reserved at once, before a file
        // exists under it.
        auto name = fileName;

        for (int n = 2; usedNames.count (name.toLowerCase()) > 0; ++n)
            name = FileManager::numberedFileName (fileName, n);

        usedNames.insert (name.toLowerCase());
        return name;
    };

    for (const auto& file : presetFiles)
    {
        const auto name = file.getFileName();
        auto xml = content::parseOutsideXmlFile (file);

        if (xml == nullptr)
        {
            log ("  [" + name + "] skipped - failed to parse as XML");
            continue;
        }

        // The PRESET element is either the root or a direct child of it. preset and chordManager
        // point into xml, so xml has to live until it is written back at the end of the round.
        auto* preset = xml->hasTagName ("PRESET") ? xml.get() : xml->getChildByName ("PRESET");

        if (preset == nullptr)
        {
            log ("  [" + name + "] skipped - no PRESET element (root tag '" + xml->getTagName() + "')");
            continue;
        }

        auto* chordManager = preset->getChildByName ("CHORD_MANAGER");

        if (chordManager == nullptr)
        {
            log ("  [" + name + "] skipped - no CHORD_MANAGER child");
            continue;
        }

        const auto path = chordManager->getStringAttribute ("chord_palette_file_path");

        if (path.isEmpty())
        {
            log ("  [" + name + "] skipped - chord_palette_file_path empty (chords travel inline; nothing to gather)");
            continue;
        }

        log ("  [" + name + "] palette path = '" + path + "'");

        // The path comes from a preset file: it may name only a palette below "Chords", and a
        // link there may not lead out of it.
        const auto sourcePalette = isConfinedRelativePath (path) ? chords.getChildFile (path) : juce::File();
        // The last step of the path, whatever slash it uses: "My Chords\pad.palette" gives
        // "pad.palette", and a path without a slash is taken whole. "Jazz/" gives an empty name
        // and is skipped below.
        const auto paletteName = juce::File::createLegalFileName (path.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false));

        if (paletteName.isEmpty())
        {
            log ("  [" + name + "] skipped - the palette path names no file");
            continue;
        }

        const auto sourceReal = sourcePalette != juce::File() ? FileAccess::realLocation (sourcePalette) : juce::File();
        // Two presets naming one file by different texts meet under its real location. Where no
        // file can be located, the path text is the key, and "path:" keeps it from being taken for
        // a real location.
        const auto sourceKey = sourceReal != juce::File() ? sourceReal.getFullPathName() : "path:" + path.replaceCharacter ('\\', '/');
        // Used together with continue: the round ends before the preset is rewritten, so its old
        // path stays and the failure is listed for the user.
        auto refuse = [&] (const juce::String& why)
        {
            log ("  [" + name + "] palette '" + path + "' " + why + " - the preset keeps its path");
            result.failures.add ("palette '" + path + "' of " + name + " (" + why + ")");
        };

        // exportChords makes this folder only if the pack has palettes of its own, so it may still
        // be missing here.
        if (! paletteFolder.isDirectory() && ! paletteFolder.createDirectory())
        {
            refuse ("the Chords folder could not be made in the export");
            continue;
        }

        juce::String targetName;

        if (auto* inlinePalette = chordManager->getChildByName ("CHORD_PALETTE_LIST"))
        {
            // The inline copy is authoritative: it replaces a file that came with the pack's own
            // palettes under the same source, but never another palette's file.
            const auto text = inlinePalette->toString (juce::XmlElement::TextFormat().singleLine());
            const auto known = nameOfSource.find (sourceKey);

            // A name is reused if no inline palette was written to it yet, or the same one was.
            // Take two presets that name "Jazz/pad.palette" with different inline chords: the
            // first writes "pad.palette", the second finds other text recorded for it and gets
            // "pad (2).palette". Without the text test it would overwrite the first preset's
            // chords.
            if (known != nameOfSource.end() && (inlineText.count (known->second) == 0 || inlineText[known->second] == text))
                targetName = known->second;
            else
                targetName = freeName (paletteName);

            if (known == nameOfSource.end())
                nameOfSource[sourceKey] = targetName;

            juce::XmlElement copy (*inlinePalette);

            if (! CheckedSave::writeXml (copy, paletteFolder.getChildFile (targetName)))
            {
                log ("Failed to write inline palette '" + targetName + "'");
                result.failures.add ("palette " + targetName);
                continue;
            }

            inlineText[targetName] = text;
            ++result.count;
            log ("Wrote palette from inline preset data -> Chords/" + legalName + "/" + targetName
                 + " (authoritative; overwrites any on-disk copy)");
        }
        else if (const auto known = nameOfSource.find (sourceKey); known != nameOfSource.end())
        {
            targetName = known->second; // already in the export
        }
        else if (sourcePalette == juce::File() || ! liesInside (sourcePalette, chords))
        {
            refuse ("is refused: it leads outside the Chords folder");
            continue;
        }
        else if (const auto problem = FileAccess::findProblem (sourcePalette, chords); problem.isNotEmpty())
        {
            // The comparison relies on the exact wording findProblem uses for a missing file. It
            // selects the message only; the palette is refused either way.
            refuse (problem == "does not exist" ? juce::String ("has no inline CHORD_PALETTE_LIST and no source file")
                                                : "is refused: it " + problem);
            continue;
        }
        else
        {
            targetName = freeName (paletteName);
            juce::String copyProblem;

            if (! FileAccess::copyFile (sourcePalette, paletteFolder.getChildFile (targetName), &copyProblem, false, chords))
            {
                refuse ("could not be copied: " + copyProblem);
                continue;
            }

            nameOfSource[sourceKey] = targetName;
            ++result.count;
            log ("No inline data; copied source palette '" + path + "' -> Chords/" + legalName + "/" + targetName);
        }

        // The path is relative to the library's chords folder and names the pack as it will be
        // called after import: exported as "Jazz Set", "pad.palette" becomes "Jazz
        // Set/pad.palette", and importChords puts the file at just that place. exportPackTo writes
        // the same name into pack.xml, which is what makes the two agree.
        const auto newPath = exportName + "/" + targetName;
        chordManager->setAttribute ("chord_palette_file_path", newPath);

        if (auto* configs = chordManager->getChildByName ("TRANSFORMER_CONFIG_LIST"))
            for (auto* config : configs->getChildWithTagNameIterator ("TRANSFORMER_CONFIG"))
                if (config->getStringAttribute ("tc_selected_palette_relative_path").isNotEmpty())
                    config->setAttribute ("tc_selected_palette_relative_path", newPath);

        // xml is the whole document, so a wrapper around PRESET is kept. A failed write is listed
        // and the next preset is still handled.
        if (! CheckedSave::writeXml (*xml, file))
            result.failures.add ("preset " + name);

        ++repointed;
    }

    log ("Palette export for pack '" + exportName + "' - copied " + juce::String (result.count) + " palette file(s), repointed "
         + juce::String (repointed) + " preset(s)");
    return result;
}

// The interactive way in: it asks for a folder and leaves the work to exportPackTo. The pack is
// checked before the chooser opens, so the user is not asked for a destination in vain, and
// cancelling ends the call without a message.
void PresetManager::exportPack (PresetPack::Ptr pack, const juce::String& exportName)
{
    const auto folder = pack != nullptr ? pack->getFolder() : juce::File();

    if (folder == juce::File() || ! folder.isDirectory())
    {
        notifyUser (true, "Export Error", "Invalid pack or pack directory not found.");
        return;
    }

    juce::FileChooser chooser ("Select export destination for '" + exportName + "'",
                               juce::File::getSpecialLocation (juce::File::userHomeDirectory), {});

    if (! chooser.browseForDirectory())
        return;

    exportPackTo (pack, exportName, chooser.getResult());
}

// Copies the pack folder as a whole, then lets four steps add what its presets use from the
// libraries. Up to commit() a failure takes the copy back. After it the export is kept, the
// failures of all steps are gathered, and the result is false if there is even one.
bool PresetManager::exportPackTo (PresetPack::Ptr pack, const juce::String& exportName, const juce::File& destination)
{
    const auto folder = pack != nullptr ? pack->getFolder() : juce::File();

    if (folder == juce::File() || ! isUsablePackTitle (pack->getTitle()) || ! folder.isDirectory() || ! isPlainName (exportName))
    {
        notifyUser (true, "Export Error", "Invalid pack or pack directory not found.");
        return false;
    }

    const auto exportFolder = destination.getChildFile (exportName);

    if (exportFolder.exists())
    {
        notifyUser (true, "Pack Already Exists", "A pack with the name '" + exportName + "' already exists at this location.");
        return false;
    }

    log ("Starting export of pack '" + exportName + "'");
    log ("Source directory: " + folder.getFullPathName());
    log ("Destination directory: " + exportFolder.getFullPathName());
    logFolderEntries ("Contents of SOURCE pack:", folder);

    // Links in the pack folder are not followed out of it: nothing from outside the pack travels
    // with it. A failed copy leaves nothing behind.
    GuardedCopy copy (folder, "the pack");

    // The first test runs before any copying: with the destination inside the pack, the copy would
    // become part of its own source. In that case copy has no problem to report, so the reason is
    // worded here.
    if (FileAccess::resolvesInside (destination, folder) || ! copy.copyFolder (folder, exportFolder))
    {
        const auto why = copy.failed() ? copy.getProblem() : juce::String ("the destination lies inside the pack");
        log ("Failed to copy pack directory (" + why + ")");
        copy.undo();
        notifyUser (true, "Export Failed", "The pack could not be exported (" + why + "). Please check permissions and try again.");
        return false;
    }

    copy.commit();

    log ("Successfully copied pack directory");
    logFolderEntries ("Contents of DESTINATION pack:", exportFolder);

    // importPack takes the pack's name from this title, not from the folder. Without the change a
    // pack "A" exported as "B" would come back as "A", and the palette paths and tags written
    // under "B" would not fit it.
    auto packTree = readTree (exportFolder.getChildFile ("pack.xml"));

    if (packTree.isValid() && packTree.hasProperty (ids::title))
    {
        packTree.setProperty (ids::title, exportName, nullptr);

        if (content::writeValueTreeToFile (packTree, exportFolder.getChildFile ("pack.xml")))
            log ("Updated pack.xml with new name");
    }

    // exportChords has to come before exportPalettes, which builds on its files. exportPalettes in
    // turn rewrites the presets that the folder copy above has placed in exportFolder.
    const auto samples = exportSamples (pack, exportFolder);
    const auto chords = exportChords (pack, exportFolder);
    const auto palettes = exportPalettes (pack, exportFolder);
    const auto instruments = exportInstruments (pack, exportFolder);

    log (chords.failures.isEmpty() ? "Chords exported successfully for pack '" + exportName + "'"
                                   : "Some chord files failed to export for pack '" + exportName + "'");

    juce::StringArray failures;

    for (const auto* step : { &samples, &chords, &palettes, &instruments })
        failures.addArray (step->failures);

    if (! failures.isEmpty())
    {
        notifyUser (true, "Export Failed",
                    "Pack '" + exportName + "' was exported to " + exportFolder.getFullPathName() + ", but these parts are missing: "
                        + failures.joinIntoString (", ") + ".");
        // False although the folder is there: the user can keep a partial export, but the caller
        // must not take it for a complete one.
        return false;
    }

    notifyUser (false, "Export Successful",
                samples.count > 0 ? "Pack '" + exportName + "' has been exported successfully with samples and chords."
                                  : "Pack '" + exportName + "' has been exported successfully (no samples or sample export failed).");
    return true;
}

//==============================================================================
bool PresetManager::importPack (const juce::File& folder)
{
    // A folder name in another encoding ("Caf\xe9" in Latin-1) cannot be represented: JUCE's
    // strings would step past its end. It is refused before anything else looks at it.
    if (! FileAccess::hasRepresentableName (folder))
    {
        log ("Refused the pack " + FileAccess::validText (folder.getFullPathName()) + ": its name is not UTF-8 text");
        notifyUser (true, "Import Error", "The pack folder's name is not UTF-8 text. Rename it and import it again.");
        return false;
    }

    // Nothing is written until createFolder further down, so each refusal up to there can return
    // without cleaning up.
    if (! folder.isDirectory())
    {
        notifyUser (true, "Import Error", "Invalid pack directory.");
        return false;
    }

    const auto packFile = folder.getChildFile ("pack.xml");

    if (! packFile.existsAsFile())
    {
        notifyUser (true, "Import Error", "Pack configuration file not found.");
        return false;
    }

    const auto xml = content::parseOutsideXmlFile (packFile);

    if (xml == nullptr)
    {
        notifyUser (true, "Import Error", "Failed to parse pack configuration.");
        return false;
    }

    const auto tree = juce::ValueTree::fromXml (*xml);
    // A file without a usable tree gives an empty title here and is refused by the test below,
    // together with titles that cannot be a folder name.
    const auto title = tree.getProperty (ids::title).toString();
    auto* files = FileManager::getInstance();
    const auto destination = files->getPackFolder (title);

    if (! tree.isValid() || ! tree.hasProperty (ids::title) || ! isUsablePackTitle (title) || destination == juce::File())
    {
        notifyUser (true, "Import Error", "Invalid pack configuration.");
        return false;
    }

    if (destination.exists())
    {
        notifyUser (true, "Pack Already Exists", "A pack with the name '" + title + "' already exists.");
        return false;
    }

    // The whole pack is looked at before anything is written: a pipe, socket or device anywhere
    // in it, a link that leads out of it or back into itself, or more than the disk can take
    // refuses the import with nothing written.
    GuardedCopy copy (folder, "the pack");
    const auto survey = copy.survey (folder);

    if (survey.problem.isNotEmpty())
    {
        log ("Refused the pack " + folder.getFullPathName() + ": " + survey.problem);
        notifyUser (true, "Import Failed", "The pack cannot be imported: " + survey.problem + ".");
        return false;
    }

    const auto free = files->getInstallFolder().getBytesFreeOnVolume();

    // What would be left after the copy is compared, not the free space itself: with 500 MB free
    // and a pack of 480 MB, the remaining 20 MB are held against keepFreeBytes.
    if (free - survey.totalBytes < GuardedCopy::Limits().keepFreeBytes)
    {
        log ("Refused the pack " + folder.getFullPathName() + ": not enough free space");
        notifyUser (true, "Import Failed", "There is not enough free space to import the pack (" + megabytes (survey.totalBytes)
                                               + " needed, " + megabytes (free) + " free).");
        return false;
    }

    // From here up to the commit, folders and files are made through copy, so that abandon can
    // take them back. A folder created any other way would stay behind after undo().
    if (! copy.createFolder (destination))
    {
        notifyUser (true, "Import Failed", "Failed to create pack directory.");
        return false;
    }

    log ("Starting to iterate through pack directory: " + folder.getFullPathName());
    int folders = 0, fileCount = 0;

    for (const auto& entry : entriesOf (folder))
    {
        const auto name = entry.getFileName();
        const bool entryIsFolder = isFolder (entry);
        log ("Found item: " + name + " (isDirectory: " + (entryIsFolder ? "YES" : "NO") + ")");

        // These parts belong in the shared libraries and not in the pack's folder; importChords,
        // importInstruments and importSamples fetch them from the source later. Kind and name must
        // both fit, so a plain file called "samples" is copied like any other.
        if (entryIsFolder && (name == "samples" || name == "Chords" || name == "Instruments"))
        {
            log ("Skipping " + name + " folder during pack copy (will be imported separately)");
            continue;
        }

        if (! entryIsFolder && (name == "samples.xml" || name == "instruments.xml"))
        {
            log ("Skipping " + name + " (will be processed separately)");
            continue;
        }

        (entryIsFolder ? folders : fileCount) += 1;

        if (entryIsFolder)
        {
            log ("Attempting to copy directory: " + name + " from " + entry.getFullPathName());
            log ("Destination: " + destination.getChildFile (name).getFullPathName());
        }
        else
        {
            log ("Attempting to copy file: " + name);
        }

        if (copy.copyEntry (entry, destination.getChildFile (name)))
        {
            log ("Successfully copied " + juce::String (entryIsFolder ? "directory: " : "file: ") + name);
            continue;
        }

        log ("FAILED to copy " + juce::String (entryIsFolder ? "directory: " : "file: ") + name + " (" + copy.getProblem() + ")");
        break;
    }

    log ("Finished iterating. Found " + juce::String (folders) + " directories and " + juce::String (fileCount) + " files");

    // A copy that fails (a full disk, a file swapped since the survey) takes back everything this
    // import wrote: half a pack would show presets without their parts.
    auto abandon = [&]
    {
        const auto why = copy.getProblem();
        copy.undo();

        // importInstruments may already have made the library scan the folders that undo() has
        // just removed, so it has to scan again.
        if (instrumentLibrary != nullptr)
            instrumentLibrary->refreshInstruments();

        refreshPacks();
        notifyUser (true, "Import Failed", "The pack could not be imported: " + why + ". Nothing of it was kept.");
        return false;
    };

    if (copy.failed())
        return abandon();

    // The palettes and instruments are copied before the samples go into the library, so that a
    // failed copy can still take the whole import back.
    juce::StringArray problems;

    if (folder.getChildFile ("Chords").isDirectory())
    {
        if (importChords (folder, title, copy))
            log ("Chords imported successfully");
        else
        {
            log ("Some chord files failed to import");
            problems.add ("palettes");
        }
    }
    else
    {
        log ("No Chords folder found, skipping chord import");
    }

    // False here need not mean a failed copy: a manifest that names a folder the pack does not
    // hold also gives false. Then copy.failed() stays false, the import goes on and the user gets
    // a warning.
    if (folder.getChildFile ("instruments.xml").existsAsFile() && ! importInstruments (folder, title, copy))
        problems.add ("instruments");

    if (copy.failed())
        return abandon();

    // From here on nothing is undone. A sample that cannot be added leads to a warning and leaves
    // the pack installed.
    copy.commit();

    if (folder.getChildFile ("samples.xml").existsAsFile())
    {
        if (! importSamples (folder, title))
            problems.insert (0, "samples");
    }
    else
    {
        log ("No samples.xml found, skipping sample import");
    }

    refreshPacks();

    if (! problems.isEmpty())
    {
        notifyUser (true, "Import Warning", "Pack '" + title + "' was imported, but some of its " + problems.joinIntoString (", ")
                                                + " could not be installed. Its presets may not find them.");
        return false;
    }

    notifyUser (false, "Import Successful", "Pack '" + title + "' has been imported successfully.");
    return true;
}

// The version for use on its own: it makes a GuardedCopy that covers just the palettes and commits
// it unless a copy failed. importPack uses the other one, so that the palettes share the undo of
// the whole import.
bool PresetManager::importChords (const juce::File& folder, const juce::String& title)
{
    GuardedCopy copy (folder, "the pack");
    const auto ok = importChords (folder, title, copy);

    if (! copy.failed())
        copy.commit();

    return ok;
}

// Copies the pack's palettes to a folder named after the pack below the library's chords folder. A
// pack without palettes answers true. The first failed copy ends the loop; committing or undoing
// is left to the caller, who owns copy.
bool PresetManager::importChords (const juce::File& folder, const juce::String& title, GuardedCopy& copy)
{
    const auto source = folder.getChildFile ("Chords");

    if (! isFolder (source))
    {
        log ("No Chords folder found in imported pack");
        return true;
    }

    const auto entries = entriesOf (source);

    if (entries.isEmpty())
    {
        log ("Chords folder in imported pack is empty");
        return true;
    }

    const auto target = FileManager::getInstance()->getChordsFolder().getChildFile (title);

    if (! isPlainName (title) || ! copy.createFolder (target))
    {
        log ("Failed to create chords directory: " + target.getFullPathName());
        return false;
    }

    int imported = 0, failed = 0;

    for (const auto& entry : entries)
    {
        const auto name = entry.getFileName();
        const auto destination = target.getChildFile (name);

        // The chords folder can outlive its pack, for example when deletePack could not remove it.
        // What is there is not overwritten and does not count as a failure.
        if (destination.exists())
        {
            log ("Skipping existing chord file: " + name);
            continue;
        }

        const auto kind = isFolder (entry) ? juce::String ("directory: ") : juce::String ("file: ");

        if (copy.copyEntry (entry, destination))
        {
            ++imported;
            log ("Imported chord " + kind + name);
        }
        else
        {
            ++failed;
            log ("Failed to import chord " + kind + name + " (" + copy.getProblem() + ")");
            break;
        }
    }

    log ("Chord import complete - Imported: " + juce::String (imported) + ", Failed: " + juce::String (failed));
    return failed == 0;
}

bool PresetManager::importInstruments (const juce::File& folder, const juce::String& title)
{
    GuardedCopy copy (folder, "the pack");
    const auto ok = importInstruments (folder, title, copy);

    if (! copy.failed())
        copy.commit();

    // Both parts are needed: a failed Assets copy is only logged by the other importInstruments
    // and does not show in ok, but copy.failed() reports it.
    return ok && ! copy.failed();
}

// Goes through the manifest and installs the bundled instruments the library does not have yet,
// matching them by UUID. The result is false for an unreadable manifest or a bundled instrument
// that could not be installed.
bool PresetManager::importInstruments (const juce::File& folder, const juce::String& title, GuardedCopy& copy)
{
    const auto file = folder.getChildFile ("instruments.xml");

    if (! file.existsAsFile())
    {
        log ("No instruments.xml found, skipping instrument import");
        return true;
    }

    const auto root = readTree (file);

    if (! root.hasType (instrumentsType))
    {
        log ("Invalid instruments.xml structure");
        return false;
    }

    auto* files = FileManager::getInstance();
    const auto library = files->getInstrumentsFolder();
    const auto includedRoot = folder.getChildFile ("Instruments");
    const auto present = files->collectInstrumentFilesByUuid();
    const auto legalTitle = juce::File::createLegalFileName (title);
    copy.createFolder (library.getChildFile (legalTitle));

    // exportInstruments stored the pack's folders under the legal form of the export name, which
    // is also the title in pack.xml; the same conversion here leads to the same folder.
    const auto assets = includedRoot.getChildFile (legalTitle).getChildFile ("Assets");

    if (isFolder (assets))
    {
        const auto target = library.getChildFile (legalTitle).getChildFile ("Assets");

        // Assets already in the library win, and a failure here does not return at once. It still
        // stops the import, because importPack checks copy.failed() afterwards.
        if (target.isDirectory())
            log ("Pack Assets folder already present at " + target.getFullPathName() + " - leaving existing assets in place");
        else if (copy.copyFolder (assets, target))
            log ("Installed pack Assets folder -> " + target.getFullPathName());
        else
            log ("Failed to copy pack Assets folder from " + assets.getFullPathName() + " (" + copy.getProblem() + ")");
    }
    else
    {
        log ("No Assets folder found in pack at " + assets.getFullPathName() + " - no pack icon to install");
    }

    log ("Importing instruments for pack '" + title + "' (" + juce::String (root.getNumChildren()) + " manifest entries)");
    int installed = 0, skipped = 0, missing = 0, missingBundled = 0;

    for (const auto& entry : root)
    {
        const auto uuid = entry.getProperty (ids::uuid).toString();

        if (! entry.hasType (instrumentType) || uuid.isEmpty())
            continue;

        const auto name = entry.getProperty (ids::name, uuid).toString();
        // The manifest stores "1" or "0" as text, and a var holding "0" converts to false. An
        // entry without the property counts as a dependency, not as bundled.
        const bool included = static_cast<bool> (entry.getProperty ("bundled", false));
        const bool isPresent = present.count (uuid) > 0;

        // Four cases follow from included and isPresent: bundled and present is skipped, bundled
        // and absent is installed, and a dependency is either resolved by the library or counted
        // as missing. Presets refer to instruments by UUID, so a copy under another folder name
        // serves them too.
        if (included && isPresent)
        {
            log ("Instrument '" + name + "' (" + uuid + ") already present; skipping copy");
            ++skipped;
        }
        else if (included)
        {
            const auto relative = entry.getProperty ("folder").toString();
            // The path is the pack's word alone, so it is tested twice: as text here, then by its
            // resolved location in the next condition.
            const auto source = isConfinedRelativePath (relative) ? includedRoot.getChildFile (relative) : juce::File();

            if (source == juce::File() || ! liesInside (source, includedRoot) || ! isFolder (source))
            {
                log ("Bundled instrument folder missing: " + (source == juce::File() ? relative : source.getFullPathName()));
                ++missing;
                ++missingBundled;
                continue;
            }

            auto target = library.getChildFile (relative);

            // relative was tested against the pack's folder; below the library the same text can
            // meet other links, so the target is tested again. The parent, such as "Jazz" for
            // "Jazz/Upright", is made through copy as well, so undo() covers it.
            if (! liesInside (target, library) || ! copy.createFolder (target.getParentDirectory()))
            {
                ++missing;
                ++missingBundled;
                continue;
            }

            // The UUID was not in the library, so a folder of this name holds something else. The
            // new one goes beside it, "Upright" as "Upright (2)", and is still found, because the
            // UUID identifies it.
            if (target.exists())
                target = target.getNonexistentSibling (true);

            if (copy.copyFolder (source, target))
            {
                log ("Installed instrument '" + name + "' (" + uuid + ") -> " + target.getFullPathName());
                auto mapping = readTree (target.getChildFile ("mapping.xml"));

                if (mapping.isValid())
                {
                    mapping.setProperty ("source", "pack", nullptr);
                    content::writeValueTreeToFile (mapping, target.getChildFile ("mapping.xml"));
                }

                ++installed;
            }
            else
            {
                log ("Failed to install instrument: " + source.getFullPathName() + " (" + copy.getProblem() + ")");
                ++missing;
                ++missingBundled;
                break;
            }
        }
        else if (isPresent)
        {
            log ("Factory dependency '" + name + "' (" + uuid + ") resolved locally");
        }
        else
        {
            log ("Missing factory instrument dependency '" + uuid + "' - preset may not resolve");
            ++missing;
        }
    }

    log ("Instrument import - installed: " + juce::String (installed) + ", skipped: " + juce::String (skipped)
         + ", missing: " + juce::String (missing));

    if (instrumentLibrary != nullptr)
    {
        instrumentLibrary->refreshInstruments();
        log ("Triggered instrument rescan on both slots after import");
    }

    // A factory instrument that is not installed here is not part of the pack: its presets wait
    // for it, but the import itself did not fail.
    return missingBundled == 0;
}

// Adds the samples listed in samples.xml to the sample library. Unlike the palettes and
// instruments, they do not go through a GuardedCopy: each entry succeeds or fails by itself, and a
// failed one does not stop the rest. That is why importPack calls this after its commit.
bool PresetManager::importSamples (const juce::File& folder, const juce::String& title)
{
    const auto file = folder.getChildFile ("samples.xml");

    if (! file.existsAsFile())
    {
        log ("No samples.xml found in pack");
        return true;
    }

    const auto xml = content::parseOutsideXmlFile (file);

    if (xml == nullptr)
    {
        log ("Failed to parse samples.xml");
        return false;
    }

    const auto root = juce::ValueTree::fromXml (*xml);

    if (! root.hasType (samplesType))
    {
        log ("Invalid samples.xml structure");
        return false;
    }

    if (sampleLibrary == nullptr)
    {
        log ("SampleManager not available");
        return false;
    }

    const auto samplesFolder = folder.getChildFile ("samples");

    if (! samplesFolder.isDirectory())
    {
        log ("Samples folder not found in pack");
        return false;
    }

    int imported = 0, failed = 0;

    for (const auto& entry : root)
    {
        if (! entry.hasType (sampleType))
            continue;

        // Missing values get defaults: "imported" as the source, 120 as the tempo and 0 as the
        // pitch, while the other texts stay empty.
        SampleDescriptor d;
        d.uuid = entry.getProperty (ids::uuid).toString();
        d.name = entry.getProperty (ids::name).toString();
        d.localPath = entry.getProperty ("local_path").toString();
        d.hash = entry.getProperty ("hash").toString();
        d.midiNote = entry.getProperty ("midiNote").toString();
        d.isFavorite = static_cast<bool> (entry.getProperty ("isFavorite", false));
        d.primaryTag = entry.getProperty (ids::primaryTag).toString();
        d.tags = entry.getProperty ("tags").toString();
        d.detectedPitch = static_cast<double> (entry.getProperty ("detectedPitch", 0.0));
        d.type = entry.getProperty ("type").toString();
        d.source = entry.getProperty ("source", "imported").toString();
        d.bpm = static_cast<double> (entry.getProperty ("bpm", 120.0));

        // Presets find their samples by UUID, so an entry without one is of no use to them. It is
        // skipped without counting as failed, and the result can still be true.
        if (d.uuid.isEmpty())
        {
            log ("Skipping sample with missing UUID");
            continue;
        }

        // The file is looked up in the pack's own "samples" folder only, by a plain file name:
        // first the name the export gave the copy, then the name in the library path.
        juce::File source;

        for (const auto& candidate : { entry.getProperty ("fileName").toString(),
                                       d.localPath.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false) })
        {
            // isPlainName refuses separators, so "../x.wav" does not reach the lookup. An empty
            // candidate, as from a manifest without "fileName", fails the same test and the next
            // one is tried: a local_path of "Drums\kick.wav" then gives "kick.wav".
            if (isPlainName (candidate) && FileAccess::findProblem (samplesFolder.getChildFile (candidate), folder).isEmpty())
            {
                source = samplesFolder.getChildFile (candidate);
                break;
            }
        }

        if (source != juce::File() && sampleLibrary->addPackSample (d, source, title))
            ++imported;
        else
            ++failed;
    }

    sampleLibrary->refreshAvailableSamples();
    log ("Sample import complete - Imported: " + juce::String (imported) + ", Skipped/Failed: " + juce::String (failed));
    return failed == 0;
}
} // namespace brc
