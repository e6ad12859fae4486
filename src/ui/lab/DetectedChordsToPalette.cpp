/*
 * Makes detected chords the current palette and saves it as a file in the user's chords folder,
 * while trying to keep the grooves that the playlist transformer was using. The order matters: the
 * groove source is tied to a file first, because the palette it may live in is about to get other
 * chords. Then the chords go in, take over the voicings of the preview, and the transformer is
 * reloaded. The palette is written last, and the result holds either its relative path or an error
 * text.
 */
#include "ui/lab/DetectedChordsToPalette.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/PaletteFiles.h"
#include "chords/TransformerConfigList.h"
#include "core/Engine.h"
#include "core/FileAccess.h"
#include "core/Identifiers.h"
#include "library/PresetManager.h"

namespace brc
{
namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog (line);
}

// Returns the first playlist config, or null if there is none; the code below then leaves out the
// groove steps and still saves the chords.
TransformerConfig* findPlaylistConfig (ChordManager& manager)
{
    for (auto* config : manager.getTransformerConfigs().getObjects())
        if (config->getType() == TransformerType::playlist)
            return config;

    return nullptr;
}

/** A palette path relative to the Chords folder, or empty when it does not resolve inside. */
juce::String relativeInsideChords (const juce::File& chordsFolder, const juce::String& path)
{
    if (path.isEmpty())
        return {};

    if (juce::File::isAbsolutePath (path))
    {
        const juce::File file (path);

        // An absolute path counts only if it lies below the Chords folder; otherwise the empty
        // result makes the caller treat the palette as one without a file.
        return FileAccess::liesBelow (file, chordsFolder) ? relativePalettePath (chordsFolder, file) : juce::String();
    }

    // Backslashes are replaced before the test, so one check covers both notations: "Jazz\Ballad"
    // becomes "Jazz/Ballad". Anything containing ".." is refused, even inside a plain file name.
    const auto normalised = path.replaceCharacter ('\\', '/');

    if (normalised.startsWithChar ('/') || normalised.contains (".."))
        return {};

    return normalised;
}

juce::String myChordsRelative (const juce::File& file)
{
    return juce::String (MyChordsFolderName) + "/" + file.getFileName();
}
} // namespace

// For "Songs/My.Loop.wav" the last separator is at 5, which leaves "My.Loop.wav", and cutting at
// the last dot gives "My.Loop". Without a separator the index is -1 and the whole text is used. A
// name such as ".wav" ends up empty and becomes "Detected Chords".
juce::String detectedPaletteName (const juce::String& filePath)
{
    const int slash = juce::jmax (filePath.lastIndexOfChar ('/'), filePath.lastIndexOfChar ('\\'));
    auto name = filePath.substring (slash + 1);

    if (const int dot = name.lastIndexOfChar ('.'); dot >= 0)
        name = name.substring (0, dot);

    return name.isEmpty() ? juce::String ("Detected Chords") : name;
}

AddDetectedChordsResult addDetectedChordsToPalette (Engine& engine, const juce::Array<Chord>& detected,
                                                    const juce::String& filePath, ChordPalette* previewPalette,
                                                    bool timingOff)
{
    AddDetectedChordsResult result;
    auto& manager = engine.getChordManager();
    const auto chordsFolder = manager.getChordsFolder();
    const auto myChords = chordsFolder.getChildFile (MyChordsFolderName);

    log ("=== SAVE DETECTED CHORDS ===");

    const auto paletteName = detectedPaletteName (filePath);
    const auto stem = makeSafeFileName (paletteName);

    // Refused before anything has been changed: no folder is created, the palette keeps its chords
    // and the cache of detected chords stays filled.
    if (stem.isEmpty())
    {
        result.error = "The name \"" + paletteName + "\" gives no file name.";
        log ("WARNING: Refused detected chords palette name without a file name: " + paletteName);
        log ("=== SAVE COMPLETE ===");
        return result;
    }

    myChords.createDirectory();
    auto* playlist = findPlaylistConfig (manager);
    juce::String grooveFile;
    bool grooveFileKnown = false;

    if (playlist != nullptr)
    {
        const auto selected = playlist->selectedPaletteRelativePath.get();
        const auto current = manager.getCurrentPalettePath();

        // The groove source is looked for in three places, in this order: the file already
        // selected in the playlist config, the file of the current palette, and finally the
        // palette in memory, which has to be written to a file first.
        if (selected.isNotEmpty())
        {
            grooveFile = selected;
            grooveFileKnown = true;
            log ("Currently using file-based grooves: " + grooveFile);
        }
        else if (const auto relative = relativeInsideChords (chordsFolder, current); relative.isNotEmpty())
        {
            grooveFile = relative;
            grooveFileKnown = true;
            log ("Current palette is file-based: " + grooveFile);
            log ("  Locking this path to preserve grooves");
            // Stored in the config now, since the current palette stops being a source of these
            // grooves once it holds the detected chords.
            playlist->selectedPaletteRelativePath.setValue (grooveFile, nullptr);
        }
        else
        {
            log ("Current palette is inline (no file path)");
            log ("  Saving inline palette to preserve grooves and UI");
            auto keptName = manager.getPalette().paletteName.get();

            if (keptName.isEmpty())
                keptName = "Preserved Grooves";

            auto keptStem = makeSafeFileName (keptName);

            // A second fallback, for a name that is not empty but has no characters usable in a
            // file name.
            if (keptStem.isEmpty())
                keptStem = "preserved-grooves";

            const auto keptFile = choosePaletteFile (myChords, keptStem, {});

            // If writing fails, the run goes on without a groove file: grooveFileKnown stays
            // false, the reload further down is skipped and a warning is logged.
            if (manager.writePaletteFile (keptFile))
            {
                const auto keptRelative = myChordsRelative (keptFile);
                log ("  Saved inline palette as: " + keptRelative);
                playlist->selectedPaletteRelativePath.setValue (keptRelative, nullptr);
                grooveFile = keptRelative;
                grooveFileKnown = true;
                manager.refreshPaletteList();
            }
            else
            {
                log ("  ERROR: Failed to save inline palette");
            }
        }
    }

    log ("Adding " + juce::String (detected.size()) + " detected chords");

    const auto logPlaylist = [playlist] (const char* heading)
    {
        if (playlist == nullptr)
            return;

        log (heading);
        log ("  selectedPaletteRelativePath: " + playlist->selectedPaletteRelativePath.get());
        log ("  grooveMode: " + juce::String (playlist->grooveMode.get()));
    };

    logPlaylist ("=== TRANSFORMER STATE BEFORE initWithChords ===");

    // The input is const, so the timing is changed on a copy.
    auto chords = detected;

    if (timingOff)
    {
        for (auto& chord : chords)
        {
            chord.noteStarts.clear();
            chord.noteLengths.clear();

            // One length per note is needed: a chord of three notes gets 4, 4, 4. The old lengths
            // were cleared first, so the two lists match in size.
            for (int i = 0; i < chord.notes.size(); ++i)
                chord.noteLengths.add (4.0);
        }
    }

    manager.addChordsToPalette (chords);
    auto& palette = manager.getPalette();

    if (previewPalette != nullptr)
    {
        // Items are paired by position, up to the shorter of the two palettes. Chords without a
        // partner in the preview keep their plain voicing.
        for (int i = 0; i < juce::jmin (palette.size(), previewPalette->size()); ++i)
        {
            auto* target = palette.getObject (i);
            auto* source = previewPalette->getObject (i);

            if (target == nullptr || source == nullptr)
                continue;

            // Only the recipe is carried over (style and variation, inversion amount or random
            // seed) and applied to the new item, so its notes come from the detected chord.
            switch (source->getAppliedTransformationType())
            {
                case 1: target->applyStyle (source->appliedStyleName.get(), source->appliedStyleVariationIndex.get(), false); break;
                case 2: target->applyInversion (source->appliedInversionAmount.get()); break;
                case 3: target->applyRandomVoicing (source->appliedRandomSeed.get()); break;
                default: break;
            }
        }
    }

    manager.setPaletteKey (engine.getPresetManager().getSessionKeyRoot());
    logPlaylist ("=== TRANSFORMER STATE AFTER initWithChords ===");

    // Reloaded only after the new chords are in place, and only if the grooves are known to be in
    // a file.
    if (grooveFileKnown && grooveFile.isNotEmpty())
    {
        log ("Reloading transformer to use grooves from: " + grooveFile);
        manager.getTransformerPlayer().reloadActiveConfig();
        log ("  Transformer reloaded - grooves will be preserved");
    }
    else
    {
        log ("WARNING: No file path for grooves - they will not be preserved");
    }

    // Has to follow the voicings applied above, so that the cache is built from the final notes.
    palette.rebuildChordsCache();
    log ("Chord cache updated - new chords are now active");

    log ("Saving detected chords palette: " + paletteName);
    // Named before the write, so that the palette is saved under its new name.
    manager.setPaletteName (paletteName);
    const auto target = choosePaletteFile (myChords, stem, {});

    if (manager.writePaletteFile (target))
    {
        result.written = true;
        result.relativePath = myChordsRelative (target);
        log ("Successfully saved detected chords to: " + result.relativePath);
        manager.refreshPaletteList();

        // Outside momentary mode the playlist is activated and refreshed first, and only then does
        // its path change from the groove file to the new palette. In momentary mode the config
        // keeps the path it was given above.
        if (! manager.isMomentaryMode() && playlist != nullptr)
        {
            manager.activateTransformer (playlist->getBlackKeyPitch());
            manager.refreshActiveTransformer();
            playlist->selectedPaletteRelativePath.setValue (result.relativePath, nullptr);
            manager.sendMessage (makeMessage ("PlaylistGroovesUpdated"), MessageBroadcaster::sendPosted);
        }

        auto* saved = makeMessage (messageIds::PaletteSaved);
        // The path is put into the message before it is sent, because delivery is posted and
        // listeners read it later.
        saved->tree.setProperty (ids::messageValue, result.relativePath, nullptr);
        manager.sendMessage (saved, MessageBroadcaster::sendPosted);
    }
    else
    {
        // Only the file is missing in this case: the new chords stay in the current palette, and
        // result.written is not set.
        result.error = "The chords could not be saved.";
        log ("WARNING: Failed to save detected chords palette");
    }

    // Cleared whether or not the write succeeded; only the early return for an unusable name
    // leaves the cache as it was.
    manager.clearDetectedChordsCache();
    log ("=== SAVE COMPLETE ===");
    return result;
}
} // namespace brc
