/*
 * Puts the session's key and scale into the current palette, then writes that palette to its
 * linked file if the link resolves inside the Chords folder. Each way out returns the title and
 * text for the caller's message box.
 */
#include "ui/palette/SessionKeyToChords.h"

#include "chords/ChordManager.h"
#include "chords/PaletteFiles.h"
#include "chords/ScaleModeNames.h"
#include "core/Engine.h"
#include "library/PresetManager.h"

namespace brc
{
juce::String scaleModeShortName (int mode)
{
    // Modes count from 1 and the table from 0: mode 2 reads index 1, "Min", while 0 and 12 give an
    // empty text.
    static const char* const names[] = { "Maj", "Min", "Ion", "Dor", "Phr", "Lyd", "Mix", "Aeo", "Loc", "Mel", "Har" };
    return mode >= 1 && mode <= 11 ? juce::String (names[mode - 1]) : juce::String();
}

SessionKeySaveResult saveSessionKeyToChords (Engine& engine)
{
    auto& presets = engine.getPresetManager();
    auto& manager = engine.getChordManager();
    auto& palette = manager.getPalette();

    const int key = presets.getSessionKeyRoot();
    const int scale = presets.getSessionScale();
    // Changed before the link is checked, so the palette in memory keeps the new key and scale
    // even when a later step fails.
    palette.setPaletteKey (key);
    palette.setMode (scale);

    const auto failed = [] (const char* text) { return SessionKeySaveResult { false, "Save Failed", text }; };
    const auto path = manager.getCurrentPalettePath();

    if (path.isEmpty())
        return failed ("The chords file path is not available.");

    const auto chords = manager.getChordsFolder();
    juce::File file;

    if (juce::File::isAbsolutePath (path))
    {
        // An absolute link counts only when it names a file inside the Chords folder.
        if (const auto relative = relativePalettePath (chords, juce::File (path)); relative.isNotEmpty())
            file = resolvePalettePath (chords, relative);
    }
    else
    {
        // Both kinds of link end in resolvePalettePath, so an absolute path gets no way round the
        // folder check.
        file = resolvePalettePath (chords, path);
    }

    // Still the default File when either branch refused the link; returning here keeps
    // writePaletteFile from being called.
    if (file == juce::File())
        return failed ("The chords file path is not available.");

    if (!manager.writePaletteFile (file))
        return failed ("Could not save the session key to the chords file.");

    return { true, "Save Successful",
             "Session key (" + pitchClassName (key) + " " + scaleModeShortName (scale) + ") saved to the chords:\n"
                 + palette.paletteName.get() };
}
} // namespace brc
