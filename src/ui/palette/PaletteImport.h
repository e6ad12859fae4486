#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
class Engine;

/** A message box's content after an import step: title, text and icon (1 success, 2 failure). */
struct ImportMessage
{
    bool ok = false;
    juce::String title;
    juce::String text;
    int iconType = 2;
};

/**
    The import dialog's "Save" after a single MIDI import filled the current palette: key
    (keyIndex 1..11, else C), mode ("Minor" for mode item 1, else "Major"), every chord's tempo
    and the name (undoable) are set, and the palette is written to "My Chords" as its safe name
    plus ".palette", linked and loaded again from there.

    A name whose safe stem is empty is refused and nothing is written. A file of that stem that
    already holds another palette is never overwritten: the palette takes the first free "-2",
    "-3" ... name instead.

    Message thread; writes a file.
*/
ImportMessage finishSingleImport (Engine& engine, const juce::String& name, int keyIndex, int modeIndex,
                                  double tempo, int chordCount);

/** The counts of a batch import and its report. */
struct BatchImportReport
{
    int processed = 0;
    int imported = 0;
    int totalChords = 0;
    juce::StringArray failures;
    ImportMessage message;
};

/** The report text: processed and imported counts, failures, the folder, and the failed files
    (one line each for 1 to 10, else a note that there are too many). Any thread. */
juce::String batchImportReportText (const BatchImportReport& report, const juce::String& folderName);

/**
    Imports every file as a palette file of its own in the Chords folder named after the first
    file's folder ("My Chords" when that name is empty, "My Chords" or no plain folder name).

    Each file is read into a palette of its own (never the current one), named after the file,
    and written under a free file name, so neither the current palette's file nor an existing
    palette is overwritten. The session key and scale become the last imported file's, and the
    last imported palette is loaded as the current one (linked to its new file); when nothing
    was imported the current palette is left as it was.

    Message thread; reads and writes files.
*/
BatchImportReport importMidiFiles (Engine& engine, const juce::Array<juce::File>& files);
} // namespace brc
