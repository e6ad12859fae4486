/*
 * Completes palette imports from MIDI files, either for the current palette or for a batch of
 * files. The single import sets key, mode, tempos and name on the current palette, then saves it
 * and loads it back from its new file. The batch fills a separate palette for each file and
 * touches the manager's current palette only at the end, by loading the last one saved. Both pick
 * their target through choosePaletteFile() and hand their outcome back as message content.
 */
#include "ui/palette/PaletteImport.h"

#include "chords/ChordGroovesList.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "chords/PaletteFiles.h"
#include "chords/ScaleModeNames.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "ui/palette/MidiPaletteImporter.h"

namespace brc
{
namespace
{
const juce::String myChords ("My Chords");
} // namespace

ImportMessage finishSingleImport (Engine& engine, const juce::String& name, int keyIndex, int modeIndex,
                                  double tempo, int chordCount)
{
    auto& manager = engine.getChordManager();
    auto& palette = manager.getPalette();

    // Values outside 1 to 11 become key 0, so 12 and -1 both end as C.
    palette.setPaletteKey (keyIndex >= 1 && keyIndex <= 11 ? keyIndex : 0);
    palette.setMode (modeIndex == 1 ? 2 : 1);

    // A chord with no stored tempo is written even when its default equals the wanted one, so that
    // the property exists in the saved state. Chords that already match are left alone.
    for (auto* item : palette.getObjects())
        if (!item->state.hasProperty (ids::tempo) || !juce::approximatelyEqual (static_cast<double> (item->tempo.get()), tempo))
            item->tempo.setValue (static_cast<float> (tempo), palette.getUndoManager());

    palette.paletteName.setValue (name, &engine.getPresetManager().getUndoManager());

    const ImportMessage saveFailed { false, "Save Failed", "Chords were imported but could not be saved.", 2 };
    const auto stem = makeSafeFileName (name);

    // Only the file is refused here: the palette already carries the new key, mode, tempos and
    // name.
    if (stem.isEmpty())
    {
        juce::Logger::writeToLog ("finishSingleImport - Refused palette name without a file name: " + name);
        return saveFailed;
    }

    const auto folder = manager.getChordsFolder().getChildFile (myChords);
    folder.createDirectory();

    // The imported chords are a new palette: a file of that stem holds another one.
    const auto target = choosePaletteFile (folder, stem, juce::File());
    const auto relative = myChords + "/" + target.getFileName();
    manager.setPaletteFilePath (relative);

    if (!manager.writePaletteFile (target))
        return saveFailed;

    manager.refreshPaletteList();
    manager.loadPaletteFromPath (relative);

    return { true, "Import Successful",
             "Successfully imported " + juce::String (chordCount) + " chords and saved as '" + name + "'.", 1 };
}

juce::String batchImportReportText (const BatchImportReport& report, const juce::String& folderName)
{
    juce::String text;
    text << "Processed " << report.processed << " MIDI files.\n\n"
         << "Successfully imported: " << report.imported << " files (" << report.totalChords << " total chords)\n"
         << "Failed: " << report.failures.size() << " files\n"
         << "Saved to folder: '" << folderName << "'";

    if (report.failures.size() > 10)
    {
        text << "\n\n(Too many failures to list)";
    }
    else if (!report.failures.isEmpty())
    {
        text << "\n\nFailed files:\n";

        for (const auto& failure : report.failures)
            text << "- " << failure << "\n";
    }

    return text;
}

BatchImportReport importMidiFiles (Engine& engine, const juce::Array<juce::File>& files)
{
    BatchImportReport report;
    auto& manager = engine.getChordManager();
    auto& presets = engine.getPresetManager();

    // The first file decides the group for the whole batch, even if later files lie in other
    // folders.
    const auto folderName = files.isEmpty() ? juce::String() : files.getReference (0).getParentDirectory().getFileName();
    const bool plainGroup = folderName.isNotEmpty() && folderName != myChords && FileManager::isPlainFolderName (folderName)
                            && folderName == folderName.trim();
    const auto group = plainGroup ? folderName : myChords;
    const auto chordsFolder = manager.getChordsFolder();
    const auto folder = chordsFolder.getChildFile (group);
    folder.createDirectory();

    juce::String lastSaved;

    for (const auto& file : files)
    {
        ++report.processed;

        // A palette and grooves of the file's own, on nodes of their own.
        juce::ValueTree paletteNode (ids::CHORD_PALETTE_LIST);
        // The palette works on paletteNode, and that same node is what writePaletteTree() receives
        // below.
        ChordPalette palette (nullptr, manager.getChordStyles(), paletteNode);
        ChordGroovesList grooves (juce::ValueTree (ids::CHORD_GROOVES_LIST), nullptr);

        const auto result = MidiPaletteImporter (file.getFullPathName()).importInto (palette, grooves);

        // The file counts as processed and failed, and the batch goes on. Each file ends up either
        // in imported or in failures, so the two add up to processed.
        if (result.chordsAdded <= 0)
        {
            report.failures.add (file.getFileName());
            continue;
        }

        report.totalChords += result.chordsAdded;
        const auto name = result.paletteName.isNotEmpty() ? result.paletteName : file.getFileNameWithoutExtension();
        palette.paletteName.setValue (name, nullptr);

        auto stem = makeSafeFileName (name);

        // Unlike the single import, a name that gives no file name does not end the import: the
        // file is called "palette" while the palette keeps its name.
        if (stem.isEmpty())
            stem = "palette";

        const auto target = choosePaletteFile (folder, stem, juce::File());

        if (!writePaletteTree (paletteNode, target))
        {
            report.failures.add (file.getFileName() + " (save failed)");
            continue;
        }

        ++report.imported;
        lastSaved = relativePalettePath (chordsFolder, target);
        // Reached only after a successful write, so a file that failed leaves the session key and
        // scale alone and the last saved one wins.
        presets.setSessionKey (palette.getPaletteKeyPitchClass());
        presets.setSessionScale (scaleModeFromName (palette.paletteMode.get()));
    }

    // lastSaved is filled exactly when something was imported, so the load below has a path.
    if (report.imported > 0)
    {
        manager.refreshPaletteList();
        manager.loadPaletteFromPath (lastSaved);
    }

    const bool any = report.imported > 0;
    report.message = { any, any ? "Batch Import Complete" : "Batch Import Failed", batchImportReportText (report, group),
                       any ? 1 : 2 };
    return report;
}
} // namespace brc
