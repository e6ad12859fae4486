/*
 * Finds, names, reads and writes the palette files below one folder, with small helpers for
 * palette names and notes. A listing walks the sub-folders, reads each matching file through
 * readPaletteFile, which accepts a single root type, and makes an entry whose path is relative to
 * the common folder. resolvePalettePath turns such a stored path back into a file and answers a
 * refusal with an empty File. Apart from the case tables, which are looked up once, the functions
 * share no state.
 */
#include "chords/PaletteFiles.h"

#include "core/FileAccess.h"
#include "core/Identifiers.h"
#include "library/presets/ContentXml.h"

#include <exception>
#include <locale>

namespace brc
{
// Lower-casing comes before the filter, which would drop capitals, and spaces must be hyphens by
// then or words would run together: "Night Été #2" gives "night-t-2". Different names can share a
// stem; choosePaletteFile then adds a number.
juce::String makeSafeFileName (const juce::String& name)
{
    return name.toLowerCase().replace (" ", "-").retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789-_");
}

juce::File resolvePalettePath (const juce::File& chordsFolder, const juce::String& path)
{
    auto refuse = [&] (const juce::String& why)
    {
        juce::Logger::writeToLog ("Palette path refused (" + why + "): " + path);
        return juce::File();
    };

    if (path.trim().isEmpty())
        return refuse ("empty");

    // isAbsolutePath judges by the rules of the running platform, so leading slashes, backslashes
    // and tildes and the colon of a drive letter are tested by hand too: "C:\x.palette" is refused
    // on Linux as well.
    if (juce::File::isAbsolutePath (path) || path.startsWithChar ('/') || path.startsWithChar ('\\')
        || path.containsChar (':') || path.startsWithChar ('~'))
        return refuse ("absolute");

    auto parts = juce::StringArray::fromTokens (path, "/\\", "");

    // Whole components are compared, so a name like "a..b" passes, while trimming makes ".. "
    // count as a parent step.
    for (const auto& part : parts)
        if (part.trim() == "..")
            return refuse ("parent folder");

    const auto file = chordsFolder.getChildFile (parts.joinIntoString ("/"));

    // A link (of the file or of a folder on the way) must not lead out of the folder either.
    if (! FileAccess::liesBelow (file, chordsFolder) || ! FileAccess::resolvesInside (file, chordsFolder))
        return refuse ("outside the Chords folder");

    return file;
}

juce::String relativePalettePath (const juce::File& chordsFolder, const juce::File& file)
{
    if (! FileAccess::liesBelow (file, chordsFolder))
        return {};

    // The native relative path has backslashes on Windows; with "/" the stored text reads the same
    // on every platform.
    return file.getRelativePathFrom (chordsFolder).replaceCharacter ('\\', '/');
}

bool writePaletteTree (const juce::ValueTree& palette, const juce::File& target)
{
    if (! palette.isValid() || ! palette.hasType (ids::CHORD_PALETTE_LIST))
        return false;

    if (! target.getParentDirectory().isDirectory() && ! target.getParentDirectory().createDirectory())
        return false;

    return content::writeValueTreeToFile (palette, target);
}

// error is written on failure and left as it was on success, so the validity of the tree tells the
// outcome.
juce::ValueTree readPaletteFile (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "File not found: " + file.getFullPathName();
        return {};
    }

    auto xml = content::parseOutsideXmlFile (file);

    if (xml == nullptr)
    {
        error = "Error parsing XML for palette: " + file.getFullPathName();
        return {};
    }

    if (! xml->hasTagName (ids::CHORD_PALETTE_LIST.toString()))
    {
        error = "Not a palette (root " + xml->getTagName() + "): " + file.getFullPathName();
        return {};
    }

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        error = "Invalid ValueTree from XML";

    return tree;
}

namespace
{
// Case mapping for the whole of Unicode, whatever the program's locale: the C library's "C"
// locale maps ASCII only, so an accented first letter would never be capitalised. The C.UTF-8 locale's
// tables are read without touching the global locale; without them the C library's mapping is used.
const std::ctype<wchar_t>* unicodeCaseMapping()
{
    static const std::ctype<wchar_t>* const facet = []() -> const std::ctype<wchar_t>*
    {
        for (const auto* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8" })
        {
            try
            {
                // A throwing constructor leaves this static uninitialised, so the next pass builds
                // it from the next name. It has to be static because the facet belongs to the
                // locale and the returned pointer must stay valid after the lambda ends.
                static const std::locale locale (name);
                return &std::use_facet<std::ctype<wchar_t>> (locale);
            }
            catch (const std::exception&)
            {
            }
        }

        return nullptr;
    }();

    return facet;
}

juce::juce_wchar changeCase (juce::juce_wchar c, bool upper)
{
    // Where wchar_t is 16 bits wide, as on Windows, the cast would cut off characters beyond
    // U+FFFF, so JUCE's own mapping is used there.
    if (const auto* facet = unicodeCaseMapping(); facet != nullptr && sizeof (wchar_t) == sizeof (juce::juce_wchar))
    {
        const auto w = static_cast<wchar_t> (c);
        return static_cast<juce::juce_wchar> (upper ? facet->toupper (w) : facet->tolower (w));
    }

    return upper ? juce::CharacterFunctions::toUpperCase (c) : juce::CharacterFunctions::toLowerCase (c);
}

juce::Array<juce::File> filesInNaturalOrder (const juce::File& folder, const juce::String& pattern)
{
    auto files = FileAccess::listFolder (folder, juce::File::findFiles, false, pattern);

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName()) < 0; });

    return files;
}
} // namespace

void collectPaletteNoteTimes (const juce::ValueTree& palette, const juce::String& name, std::vector<PaletteRhythm>& rhythms)
{
    if (! palette.hasType (ids::CHORD_PALETTE_LIST))
        return;

    PaletteRhythm rhythm;
    rhythm.name = name;

    for (const auto& item : palette)
    {
        if (! item.hasType (ids::CHORD_ITEM))
            continue;

        const auto noteList = item.getChildWithName (ids::NOTE_LIST);

        if (! noteList.isValid())
            continue;

        std::vector<double> times;

        for (const auto& n : noteList)
            if (n.hasType (ids::NOTE) && n.hasProperty (ids::start_time_in_beats))
                times.push_back (static_cast<double> (n[ids::start_time_in_beats]));

        // Chords without note times are skipped, so a position in chordStarts is not the chord's
        // position in the palette: if the second of three chords is empty, the third lands at
        // index 1.
        if (! times.empty())
            rhythm.chordStarts.push_back (std::move (times));
    }

    if (! rhythm.chordStarts.empty())
        rhythms.push_back (std::move (rhythm));
}

juce::String tidyPaletteName (const juce::String& name)
{
    const juce::String untitled ("Untitled Chords");

    if (name.isEmpty())
        return untitled;

    auto text = name.replaceCharacter ('_', ' ').replaceCharacter ('-', ' ');

    // One pass can leave double spaces, since four become two, so it repeats until none are left.
    while (text.contains ("  "))
        text = text.replace ("  ", " ");

    text = text.trim();
    juce::String result;
    bool startOfWord = true;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (juce::CharacterFunctions::isWhitespace (c))
        {
            result << juce::String::charToString (c);
            startOfWord = true;
            continue;
        }

        // Just the first character after whitespace is raised and the rest are lowered:
        // "my_cool-JAZZ" ends as "My Cool Jazz", and "o'neil" as "O'neil".
        result << juce::String::charToString (changeCase (c, startOfWord));
        startOfWord = false;
    }

    result = result.trim();
    return result.isEmpty() ? untitled : result;
}

void transposeNoteList (juce::ValueTree noteList, int offset, juce::UndoManager* undoManager)
{
    // note is a handle on the shared node, so writing through this copy changes the list itself.
    for (auto note : noteList)
    {
        if (! note.hasType (ids::NOTE))
            continue;

        const int midi = note.getProperty (ids::midi, -1);

        if (midi >= 0)
            note.setProperty (ids::midi, midi + offset, undoManager);
    }
}

std::vector<PaletteEntry> scanPaletteFolder (const juce::File& folder, const juce::File& chordsFolder,
                                             const juce::String& group, std::vector<PaletteRhythm>* rhythms)
{
    std::vector<PaletteEntry> entries;

    for (const auto* pattern : { "*.palette", "*.xml" })
    {
        for (const auto& file : filesInNaturalOrder (folder, pattern))
        {
            juce::String error;
            const auto tree = readPaletteFile (file, error);

            if (! tree.isValid())
                continue;

            PaletteEntry entry;
            entry.name = tree[ids::chord_palette_name].toString();

            if (entry.name.isEmpty())
                entry.name = file.getFileNameWithoutExtension();

            entry.relativePath = relativePalettePath (chordsFolder, file);
            entry.group = group;

            for (const auto& item : tree)
                if (item.hasType (ids::CHORD_ITEM))
                    ++entry.numChords;

            // Rhythms are appended in reading order, before the entries are sorted, and a palette
            // without note times adds none, so an index into rhythms does not match an index into
            // entries.
            if (rhythms != nullptr)
                collectPaletteNoteTimes (tree, entry.name, *rhythms);

            entries.push_back (std::move (entry));
        }
    }

    // The menus list a group by the palettes' names ("Chord 9" before "Chord 10", case aside);
    // two palettes of one name keep the order they were read in.
    std::stable_sort (entries.begin(), entries.end(), [] (const PaletteEntry& a, const PaletteEntry& b)
                      { return a.name.compareNatural (b.name, false) < 0; });

    return entries;
}

std::map<juce::String, std::vector<PaletteEntry>> listPaletteFolders (const juce::File& chordsFolder,
                                                                      std::vector<PaletteRhythm>* rhythms)
{
    std::map<juce::String, std::vector<PaletteEntry>> groups;

    if (! chordsFolder.isDirectory())
    {
        juce::Logger::writeToLog ("Chords folder does not exist: " + chordsFolder.getFullPathName());
        return groups;
    }

    // My Chords gets its key even when nothing is found in it, and its rhythms come first wherever
    // the map sorts the group. The loop below skips it, or its rhythms would be appended twice.
    groups[MyChordsFolderName] = scanPaletteFolder (chordsFolder.getChildFile (MyChordsFolderName), chordsFolder,
                                                    MyChordsFolderName, rhythms);

    for (const auto& sub : FileAccess::listFolder (chordsFolder, juce::File::findDirectories, false, "*"))
        if (sub.getFileName() != MyChordsFolderName)
            groups[sub.getFileName()] = scanPaletteFolder (sub, chordsFolder, sub.getFileName(), rhythms);

    return groups;
}

// With "blues.palette" and "blues-2.palette" present, the stem "blues" gives "blues-3.palette"; if
// keep is "blues-2.palette", the search stops there and that file is reused. Nothing is created
// here, so the name is free only at the time of the check.
juce::File choosePaletteFile (const juce::File& folder, const juce::String& stem, const juce::File& keep)
{
    auto candidate = folder.getChildFile (stem + ".palette");

    for (int n = 2; candidate.exists() && candidate != keep; ++n)
        candidate = folder.getChildFile (stem + "-" + juce::String (n) + ".palette");

    return candidate;
}
} // namespace brc
