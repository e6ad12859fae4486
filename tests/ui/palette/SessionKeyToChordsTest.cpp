// "Save session key to current chords" on a real engine: the palette takes the session key and
// scale, and is written only to a file inside the Chords folder whatever its stored link says.

#include "EngineTestRig.h"

#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "chords/PaletteFiles.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/palette/SessionKeyToChords.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::enginetest::EngineRig;

namespace
{
// Lists each file and folder below the given one by relative path and size, so an entry that
// appears, vanishes or changes size alters the result. Sorting makes two lists comparable whatever
// order the file system returns.
juce::StringArray listTree (const juce::File& folder)
{
    juce::StringArray lines;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        lines.add (f.getRelativePathFrom (folder) + " " + juce::String (f.getSize()));

    lines.sort (false);
    return lines;
}
} // namespace

TEST (SessionKeyToChords, SavesOnlyIntoTheChordsFolder)
{
    EngineRig rig;
    auto& manager = rig.engine().getChordManager();
    auto& palette = manager.getPalette();
    const auto chords = manager.getChordsFolder();
    // The parent folder is where the escaping links would land. Listing it also covers the Chords
    // folder inside it.
    const auto outside = chords.getParentDirectory();
    chords.getChildFile ("My Chords").createDirectory();
    palette.paletteName.setValue ("My Song", nullptr);

    struct Case
    {
        juce::String link;
        bool saved;
        juce::String text;
        juce::String writtenFile; // relative to the Chords folder
    };

    const auto unavailable = juce::String ("The chords file path is not available.");
    const auto savedText = juce::String ("Session key (A Min) saved to the chords:\nMy Song");

    // Relative links are resolved against the Chords folder, and absolute ones are accepted only
    // when they end up inside it. "My Chords/../../escape.palette" starts inside, but its two
    // steps up lead to the parent, so a check of the beginning of the path alone would let it
    // through.
    const std::vector<Case> cases {
        { "", false, unavailable, {} },
        { "My Chords/song.palette", true, savedText, "My Chords/song.palette" },
        { chords.getChildFile ("My Chords/absolute.palette").getFullPathName(), true, savedText,
          "My Chords/absolute.palette" },
        { "../escape.palette", false, unavailable, {} },
        { "My Chords/../../escape.palette", false, unavailable, {} },
        { outside.getChildFile ("escape.palette").getFullPathName(), false, unavailable, {} },
        { chords.getChildFile ("My Chords/../../escape.palette").getFullPathName(), false, unavailable, {} },
    };

    for (const auto& c : cases)
    {
        // Puts the palette back to another key and mode, so the values taken over in the previous
        // row cannot satisfy this row's checks. Session key 9 is A, counting semitones from C at
        // 0, and scale 2 is Minor.
        palette.setPaletteKey (0);
        palette.setMode (1);
        rig.presets().setSessionKey (9);
        rig.presets().setSessionScale (2);
        manager.setPaletteFilePath (c.link);

        // Taken after all the setup, so a difference can come only from the save.
        const auto before = listTree (outside);
        const auto result = saveSessionKeyToChords (rig.engine());

        EXPECT_EQ (result.saved, c.saved) << c.link;
        EXPECT_EQ (result.title, c.saved ? "Save Successful" : "Save Failed") << c.link;
        EXPECT_EQ (result.text, c.text) << c.link;

        // The palette takes the session key in memory whatever happens to the file.
        EXPECT_EQ (palette.paletteKey.get(), "A") << c.link;
        EXPECT_EQ (palette.paletteMode.get(), "Minor") << c.link;

        if (c.saved)
        {
            juce::String error;
            // Reads the file back from disk, because the palette in memory has the new key even
            // when nothing is written.
            const auto written = readPaletteFile (chords.getChildFile (c.writtenFile), error);
            ASSERT_TRUE (written.isValid()) << c.link << ": " << error;
            EXPECT_EQ (written.getProperty (ids::chord_palette_key).toString(), "A");
            EXPECT_EQ (written.getProperty (ids::chord_palette_mode).toString(), "Minor");
        }
        else
        {
            EXPECT_EQ (listTree (outside), before) << c.link << " wrote a file";
        }
    }
}

TEST (SessionKeyToChords, ShortScaleNames)
{
    // The index is the mode number. Modes 1 to 11 have a short name; 0 and 12, just outside that
    // range, give an empty string, as does -1 below.
    const char* expected[] = { "", "Maj", "Min", "Ion", "Dor", "Phr", "Lyd", "Mix", "Aeo", "Loc", "Mel", "Har", "" };

    for (int mode = 0; mode <= 12; ++mode)
        EXPECT_EQ (scaleModeShortName (mode), expected[mode]) << mode;

    EXPECT_EQ (scaleModeShortName (-1), "");
}
