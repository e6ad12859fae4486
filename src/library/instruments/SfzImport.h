#pragma once

#include "library/instruments/Instrument.h"

#include <cstddef>
#include <map>
#include <set>

namespace brc
{
/** The opcodes of the <group> in force while an SFZ file is read; every value stays text, empty
    when the group does not give it. */
struct SfzGroup
{
    juce::String lokey, hikey, key, pitch_keycenter, offset, end, volume, lovel, hivel, tune, trigger;
    juce::String name; ///< the "//" comment of the group header line, trimmed
};

/** One <region> being read: the group's values copied over the defaults, then the region's own. */
struct SfzRegion
{
    juce::String sample, lokey, hikey, key, pitch_keycenter, offset, end, volume, lovel, hivel, tune, trigger;
    juce::String loop_mode, loop_start, loop_end;
    juce::String groupName;
    int groupIndex = 0;
};

/** Reads the group opcodes of one line with findKeyValue (values found empty are not stored).
    Any thread; allocates. */
void applySfzGroupOpcodes (const juce::String& line, SfzGroup& group);

/** Reads the region opcodes of one line with findKeyValue. Any thread; allocates. */
void applySfzRegionOpcodes (const juce::String& line, SfzRegion& region);

/** The source file of a sample of an SFZ file: the sample text (quotes stripped, "\" read as "/")
    relative to the default path (itself relative to the .sfz file's folder), then relative to the
    .sfz file's folder, then a file of the sample's bare name in the .sfz file's folder or up to
    three folder levels below it (case ignored; folder links are not entered, and a file link
    counts only when it leads to a file inside the .sfz file's folder). Only regular files are
    taken. Absolute paths, drive letters, "~" and URLs are refused: they give an empty
    juce::File, and so do texts that name no existing file.
    Any thread; reads the file system. */
juce::File resolveSfzSamplePath (const juce::File& sfzFile, const juce::String& defaultPath, const juce::String& sampleText);

/** resolveSfzSamplePath for every sample of one .sfz file: the search by name lists the folders
    once, and each sample text is resolved once. Any thread; reads the file system. */
class SfzSampleFinder
{
public:
    explicit SfzSampleFinder (const juce::File& sfzFile);

    juce::File resolve (const juce::String& defaultPath, const juce::String& sampleText);

    /** The most entries the search by name looks at (a .sfz file left in a large folder). */
    static constexpr int maxFilesLookedAt = 100000;

private:
    juce::File find (const juce::String& defaultPath, const juce::String& sampleText);
    void index (const juce::File& folder, int depth, int& budget);

    juce::File sfzFile, folder;
    bool indexed = false;
    std::map<juce::String, juce::File> byName; // lower-case file name -> first file of that name
    std::map<juce::String, juce::File> resolved;
};

/** The file names of an imported instrument's sample copies in its "Samples" folder. Any
    thread; allocates. */
class SampleCopyNames
{
public:
    /** The copy's file name: the readable source's own name (else shownName) made legal
        ("sample.wav" when nothing is left), with " (2)", " (3)" ... when another source already
        took it (case ignored). A source met again keeps its first name; every unreadable sample
        gets a name of its own. */
    juce::String nameFor (const juce::File& readable, const juce::String& shownName);

private:
    std::map<juce::String, juce::String> nameOfSource; // source path -> file name in Samples
    std::set<juce::String> usedNames;                   // lower case
};

/**
    Reads an SFZ file into an instrument whose tree has the form of mapping.xml: "INSTRUMENT"
    (name = the file's name without extension, a new uuid, tags "Imported" / "Default") with one
    "GROUP" per <group> header that holds a region with a sample (regions before the first header
    form the first group), and one "SAMPLE" per such region, in file order.

    Understood: the headers <control>, <global>, <master>, <group>, <region> (others start a
    section whose opcodes are ignored), several headers on one line, "//" comments, #define
    (its $names are replaced in the lines that follow), default_path in <control>, and the
    opcodes sample, key, lokey, hikey, pitch_keycenter (numbers or note names, C4 = 60; 60 when
    absent), lovel, hivel, offset and end (frames, stored as fractions of the sample's length),
    volume (decibels, kept as written when given), tune (cents, also stored as "fineTune" in semitones), trigger (kept),
    loop_mode, loop_start, loop_end (frames, stored as fractions; a WAV "smpl" loop when the file
    gives none). #include is refused. Every "path" is "Samples/" and the source's file name (made
    unique among the instrument's samples), so a copy never leaves the instrument's folder;
    "pathFromJson" holds the resolved source (empty when it was not found or is no audio file
    this build reads).

    Reading is linear in the length of the text, however long its lines are; #define values are
    replaced in one pass (a value has the names defined before it replaced when it is defined),
    and the text they make is counted: more than maxSfzFileBytes of it refuses the file.

    Null when the file is empty, unreadable (a pipe or device included), too large, expands past
    the limit, uses #include, holds more than maxSfzRegions regions or no region with a sample;
    error (when given) then says why in words for the user. Message thread or any thread;
    allocates; reads the file system.
*/
Instrument::Ptr parseSfzFile (const juce::File& sfzFile, juce::UndoManager* undoManager, juce::String* error = nullptr);

/** parseSfzFile for a text already in memory (UTF-8, numBytes long, not necessarily terminated):
    the reading after the file's bytes arrived. sfzFile names the .sfz file the sample paths are
    read against. */
Instrument::Ptr parseSfzText (const char* utf8, std::size_t numBytes, const juce::File& sfzFile, juce::UndoManager* undoManager,
                              juce::String* error = nullptr);

/** The largest .sfz file read (bytes). */
inline constexpr juce::int64 maxSfzFileBytes = 16 * 1024 * 1024;

/** The most regions with a sample (SFZ) or sample elements (DecentSampler) an import reads: well
    above the largest real sets, and few enough that an import stays a matter of a second. */
inline constexpr int maxSfzRegions = 20000;
} // namespace brc
