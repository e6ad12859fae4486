#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <vector>

namespace brc
{
/** The stem of a file name made from a user-visible name: lower case, spaces become hyphens,
    then everything but a-z, 0-9, "-" and "_" is dropped. May be empty. Any thread; allocates. */
juce::String makeSafeFileName (const juce::String& name);

/** One listed palette file. */
struct PaletteEntry
{
    juce::String name;         ///< the root's "chord_palette_name", else the file name without extension
    juce::String relativePath; ///< from the Chords folder, with "/" between folders
    int numChords = 0;         ///< CHORD_ITEM children
    juce::String group;        ///< the sub-folder's name
};

/** The note rhythm of one listed palette: per chord that has any, its notes' start beats. */
struct PaletteRhythm
{
    juce::String name;
    std::vector<std::vector<double>> chordStarts;
};

/** Appends the palette's rhythm to rhythms: per "CHORD_ITEM" with a "NOTE_LIST", the
    "start_time_in_beats" of every "NOTE" that has one, in order; chords without such notes are
    left out, and a palette without any adds nothing. Another root adds nothing. */
void collectPaletteNoteTimes (const juce::ValueTree& palette, const juce::String& name, std::vector<PaletteRhythm>& rhythms);

/** A palette name made presentable: "_" and "-" become spaces, runs of spaces one, trimmed,
    each word capitalised and the rest lower-cased; "Untitled Chords" when nothing is left.
    Any thread. */
juce::String tidyPaletteName (const juce::String& name);

/** Moves every "NOTE" child with a "midi" of 0 or more by offset semitones, through the undo
    manager (may be null). Notes without a pitch (-1) stay. */
void transposeNoteList (juce::ValueTree noteList, int offset, juce::UndoManager* undoManager);

/** The file a stored palette path names, or File() when the path is refused: empty, absolute,
    containing a ".." component, or leading (also through links) outside chordsFolder. A refusal
    is logged. Paths from presets, packs and host state go through here. Message thread. */
juce::File resolvePalettePath (const juce::File& chordsFolder, const juce::String& path);

/** The path of file relative to chordsFolder with "/" separators ("" when outside it). */
juce::String relativePalettePath (const juce::File& chordsFolder, const juce::File& file);

/** Writes the palette tree as XML (declaration, JUCE's default format, CRLF line ends) through a
    temporary file and a rename; the parent folder is created when missing. False, with the old
    file untouched, when anything fails. Message thread; writes files. */
bool writePaletteTree (const juce::ValueTree& palette, const juce::File& target);

/** The palette tree stored in the file, or an invalid tree (with the reason in error) when the
    file cannot be read, is not XML or its root is not CHORD_PALETTE_LIST. Message thread. */
juce::ValueTree readPaletteFile (const juce::File& file, juce::String& error);

/** The "*.palette" files of the folder in natural order of their names, then its "*.xml" files
    likewise, keeping those whose root is CHORD_PALETTE_LIST. rhythms (when given) gets each
    listed palette's rhythm (collectPaletteNoteTimes), in the listed order. Message thread;
    reads files. */
std::vector<PaletteEntry> scanPaletteFolder (const juce::File& folder, const juce::File& chordsFolder,
                                             const juce::String& group, std::vector<PaletteRhythm>* rhythms = nullptr);

/** "My Chords" and every other direct sub-folder of chordsFolder, each under its name; the map
    orders the groups by plain text comparison. Empty when chordsFolder is not a folder. */
std::map<juce::String, std::vector<PaletteEntry>> listPaletteFolders (const juce::File& chordsFolder,
                                                                      std::vector<PaletteRhythm>* rhythms = nullptr);

/** folder / (stem + ".palette") unless that file exists and is not keep; then the first free
    stem + "-2", "-3" ... so an existing palette of another name is never overwritten. */
juce::File choosePaletteFile (const juce::File& folder, const juce::String& stem, const juce::File& keep);
} // namespace brc
