#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <map>
#include <vector>

namespace brc
{
/**
    The process-wide finder of the data folder (InstallFolder) and of the standard folders
    inside it:

        Presets/<pack title>/   pack.xml and .preset files (never created here)
        Extras/                 the default preset
        Chords/My Chords/       palette files; the user's own palettes in "My Chords"
        Instruments/            instrument folders with mapping.xml
        Samples/                imported samples, one folder per primary tag

    It keeps no state: every call looks the data folder up again. One instance per process,
    shared by every plug-in instance and the standalone; deleted at shutdown.

    Thread: every member may be called from any thread; they touch the file system (the folder
    getters that create folders may block briefly on disk) and allocate.
*/
class FileManager : public juce::DeletedAtShutdown
{
public:
    /** Use getInstance(); public only so that the singleton holder can make it. */
    FileManager() = default;
    ~FileManager() override;

    /** The singleton, made on first use under a process-wide lock. A call made while the
        instance is being made (from its own constructor) returns nullptr. */
    JUCE_DECLARE_SINGLETON (FileManager, false)

    /** The data folder (InstallFolder::get). */
    juce::File getInstallFolder() const;

    /** data folder / "Presets"; not created. */
    juce::File getPresetsFolder() const;

    /** data folder / "Extras", created when missing. */
    juce::File getExtrasFolder() const;

    /** data folder / "Chords", created when missing, together with its subfolder "My Chords";
        returns the "Chords" folder. */
    juce::File getChordsFolder() const;

    /** data folder / "Chords" / "My Chords", both created when missing. */
    juce::File getMyChordsFolder() const;

    /** The same folder as getMyChordsFolder (the name some callers use for it). */
    juce::File getUserChordsFolder() const { return getMyChordsFolder(); }

    /** data folder / "Instruments", created when missing. */
    juce::File getInstrumentsFolder() const;

    /** data folder / "Samples", created when missing. */
    juce::File getSamplesFolder() const;

    /** data folder / "Presets" / packTitle; not created. A title that is not a single plain
        folder name (see isPlainFolderName), or whose folder does not resolve to a direct child
        of "Presets", gives an empty juce::File and a log line, so that pack operations fed by a
        damaged or hostile pack.xml can never act on a folder outside "Presets". */
    juce::File getPackFolder (const juce::String& packTitle) const;

    /** True when name can be used as one folder name below a standard folder: not empty after
        trimming, not "." or "..", free of '/', '\\' and control characters, not starting with
        '~' (which JUCE reads as a home folder: "~" is the user's, "~root" root's) and not a
        drive-letter form such as "C:" or "C:x" (absolute or drive-relative on Windows). */
    static bool isPlainFolderName (const juce::String& name);

    /** The child of parent named name, or an empty juce::File when name is not a plain folder
        name or the child does not resolve to a direct child of parent. Used for every folder
        whose name comes from stored data. */
    static juce::File childFolderNamed (const juce::File& parent, const juce::String& name);

    /** fileName with " (n)" before its extension: ("a.wav", 2) gives "a (2).wav", ("a", 3) "a (3)".
        Any thread; allocates. */
    static juce::String numberedFileName (const juce::String& fileName, int n);

    /** folder / fileName when nothing of that name exists there, else the first free
        numberedFileName (fileName, 2), (fileName, 3) ..., so that no file is ever replaced.
        Any thread; reads the folder. */
    static juce::File firstFreeFile (const juce::File& folder, const juce::String& fileName);

    /** Every folder at any depth below data folder / "Presets" (links followed, cycles not),
        sorted by folder name alone in natural order with case ignored; folders of equal name
        keep the order of the search. */
    std::vector<juce::File> getPackFolders() const;

    /** Every "*.preset" file at any depth below folder (links followed, cycles not), sorted by
        file name alone in natural order with case ignored. */
    std::vector<juce::File> getPresetFiles (const juce::File& folder) const;

    /** The file "mapping.xml" of every folder at any depth below the instruments folder that
        holds one (hidden folders included, links followed, cycles not), in the order of the
        recursive search, followed by those below the factory instruments folder. Empty when
        neither folder is a directory. */
    std::vector<juce::File> findMappingFiles() const;

    /** The "Instruments" folder of the factory content (ContentFolder), shared by every user
        and read only; an empty juce::File when there is no factory content. */
    juce::File getFactoryInstrumentsFolder() const;

    /** For every mapping file that parses as XML and whose root carries a non-empty "uuid"
        attribute: uuid text -> file. When a uuid occurs in several folders, the last one in
        search order wins. Files that do not parse, or have no uuid, are left out. */
    std::map<juce::String, juce::File> collectInstrumentFilesByUuid() const;

private:
    static juce::File createdFolder (const juce::File& folder);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileManager)
};
} // namespace brc
