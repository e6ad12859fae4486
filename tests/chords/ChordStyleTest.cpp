// Chord styles: reading style files (fixtures written here), the pitch operations and recipes
// against hand-worked voicings, the recipe and pattern choice per chord, and the style
// transformation of chord items inside a palette.

#include "ChordTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordNoteLists.h"
#include "chords/ChordStyleLoader.h"
#include "chords/StyleVoicing.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using namespace brc::styleops;
using namespace orvelle::test;

namespace
{
using Pitches = std::vector<int>;

// Order and repeats are kept, so each comparison against an arrayOf list also checks the order of
// the notes.
juce::Array<int> arrayOf (const Pitches& p)
{
    juce::Array<int> a;
    for (const int n : p)
        a.add (n);
    return a;
}

// Only the name and pitches are set. Onsets, velocities and root stay at the Chord defaults, and a
// test that depends on them fills them in afterwards.
Chord chordOf (const juce::String& name, const Pitches& notes)
{
    Chord c;
    c.name = name;
    c.notes = arrayOf (notes);
    return c;
}

// A failed ASSERT_TRUE returns from this helper only. The failure is recorded, but the calling
// test runs on with the file absent.
void write (const juce::File& folder, const juce::String& name, const juce::String& text)
{
    ASSERT_TRUE (folder.getChildFile (name).replaceWithText (text));
}

//==============================================================================
TEST (ChordStyleFiles, ReadInPathOrderAndDamagedFilesAreSkipped)
{
    const auto folder = makeFreshFolder ("ChordStyles");
    // The minor list mixes an object, a bare number and an object with fractional numbers. The
    // fractions have both signs, so truncation towards zero (1.7 to 1, -1.2 to -1) is told apart
    // from rounding or flooring.
    write (folder, "b.json", R"({"name": "Bee", "recipes": {"minor": [{"add9": true}, 7, {"inversion": 1.7, "octaveShift": -1.2}]}})");
    // Five entries leave two patterns. The unknown step is dropped from the first, which keeps
    // rootPosition. The empty list and the string are dropped whole. Step names are
    // case-sensitive, so ["RootPosition"] loses its only step and goes as well.
    write (folder, "a.json", R"({"name": "Ay", "description": "patterns",
        "progressionPatterns": [["rootPosition", "noSuchStep"], [], ["wide9"], "notAnArray", ["RootPosition"]]})");
    // Valid JSON, but the top level is an array and not an object. It is expected to be logged as
    // malformed just like plain text.
    write (folder, "array.json", R"([{"name": "Array"}])");
    write (folder, "noname.json", R"({"name": "", "recipes": {}})");
    write (folder, "text.json", "name = Text");
    // A hundred thousand open brackets that are never closed. A parser that recursed once per
    // bracket would need as many stack frames, so the loader has to turn this down with a log line
    // and go on to the other files.
    write (folder, "deep.json", "{\"name\": \"Deep\", \"x\": " + juce::String::repeatedString ("[", 100000) + "}");
    // A good style under the wrong extension, and below it one in a subfolder. Neither may appear,
    // because only .json files directly in the folder are read.
    write (folder, "style.txt", R"({"name": "NotJsonExtension"})");
    folder.getChildFile ("sub").createDirectory();
    write (folder.getChildFile ("sub"), "c.json", R"({"name": "Nested"})");

    // The log capture has to exist before the loader, because the constructor already reads the
    // folder and writes the messages checked below.
    CapturedLog log;
    ChordStyleLoader loader (folder);
    const auto& styles = loader.getStyles();

    // b.json was written first, yet Ay comes first: the order follows the paths and not the time
    // of writing.
    ASSERT_EQ (styles.size(), 2u);
    EXPECT_EQ (styles[0].name, "Ay");
    EXPECT_EQ (styles[0].description, "patterns");
    EXPECT_EQ (styles[0].progressionPatterns,
               (std::vector<std::vector<VoicingStep>> { { VoicingStep::rootPosition }, { VoicingStep::wide9 } }));

    const auto& bee = styles[1];
    EXPECT_EQ (bee.name, "Bee");
    EXPECT_TRUE (bee.progressionPatterns.empty());
    // The bare 7 keeps its place as a recipe, unlike the non-array pattern above, which
    // disappears. Later recipes therefore keep their index, and the recipe choice counts by index.
    ASSERT_EQ (bee.recipes[0].size(), 3u);

    ChordStyleRecipe add9;
    add9.add9 = true;
    EXPECT_EQ (bee.recipes[0][0], add9);                // only add9 changed from the defaults
    EXPECT_EQ (bee.recipes[0][1], ChordStyleRecipe());  // not an object: the default recipe
    EXPECT_EQ (bee.recipes[0][2].inversion, 1);          // numbers truncated
    EXPECT_EQ (bee.recipes[0][2].octaveShift, -1);
    // Index 0 is the minor family. Families the file doesn't mention stay as empty lists; loading
    // does not fill them with a default recipe.
    for (int family = 1; family < ChordStyle::numFamilies; ++family)
        EXPECT_TRUE (bee.recipes[family].empty()) << family;

    for (const auto* file : { "array.json", "text.json", "deep.json" })
        EXPECT_TRUE (log.contains ("ChordStyleLoader: malformed JSON in " + folder.getChildFile (file).getFullPathName())) << file;
    EXPECT_TRUE (log.contains ("ChordStyleLoader: missing 'name' in " + folder.getChildFile ("noname.json").getFullPathName()));

    // Emptying the folder and reloading leaves the built-in style only.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
        f.deleteFile();
    // style.txt and the nested c.json are still on disk at this point, so getting only the
    // fallback shows again that neither is read.
    loader.reloadStyles();
    ASSERT_EQ (loader.getStyles().size(), 1u);
    EXPECT_EQ (loader.getStyles()[0].name, "Default");
    EXPECT_EQ (loader.getStyles()[0].description, "Built-in fallback (install ChordStyles JSON files for richer styles)");
    // The fallback differs from a style read from disk: every family holds exactly one default
    // recipe and none is empty.
    for (const auto& list : loader.getStyles()[0].recipes)
        EXPECT_EQ (list, std::vector<ChordStyleRecipe> { ChordStyleRecipe() });
    EXPECT_TRUE (log.contains ("ChordStyleLoader: no styles found on disk; using built-in Default fallback"));
}

// Anyone may put a file in the styles folder: a pipe would hold the engine's start until someone
// wrote to it, a link to /dev/zero would never end. Both are refused with their log line and
// the good files still load.
TEST (ChordStyleFiles, PipesAndDevicesAreRefusedWithoutWaiting)
{
    const auto folder = makeFreshFolder ("ChordStyles");
    write (folder, "good.json", R"({"name": "Good"})");
    ASSERT_TRUE (makeNamedPipe (folder.getChildFile ("s.json")));
    ASSERT_TRUE (makeLink (folder.getChildFile ("zero.json"), juce::File ("/dev/zero")));

    CapturedLog log;
    // The loader is built inside the timed lambda but read after it, so it lives in a pointer
    // declared outside.
    std::unique_ptr<ChordStyleLoader> loader;
    ASSERT_TRUE (returnsWithoutWaiting ([&] { loader = std::make_unique<ChordStyleLoader> (folder); }, { folder.getChildFile ("s.json") }));

    ASSERT_EQ (loader->getStyles().size(), 1u);
    EXPECT_EQ (loader->getStyles()[0].name, "Good");
    // The reason in brackets follows the usual malformed-JSON message, so a pipe and a device can
    // be told apart in the log.
    EXPECT_TRUE (log.contains ("ChordStyleLoader: malformed JSON in " + folder.getChildFile ("s.json").getFullPathName() + " (it is a named pipe)"));
    EXPECT_TRUE (log.contains ("ChordStyleLoader: malformed JSON in " + folder.getChildFile ("zero.json").getFullPathName() + " (it is a device)"));
}

TEST (ChordStyleFiles, AMissingFolderGivesTheDefaultStyle)
{
    ChordStyleLoader loader (makeFreshFolder ("Styles").getChildFile ("absent"));
    ASSERT_EQ (loader.getStyles().size(), 1u);
    EXPECT_EQ (loader.getStyles()[0].name, "Default");
    // The note spellings do not depend on any style file having been read.
    EXPECT_EQ (loader.getNoteSpellings().size(), 17);
}

//==============================================================================
TEST (ChordStyleOps, PitchOperations)
{
    // The result column is computed while the table is being built, so the operations have already
    // run when the loop compares them. The text names the failing row.
    struct Case
    {
        const char* what;
        Pitches result, expected;
    };
    // raiseFirst takes the first note as listed, not the lowest: 67 becomes 79 and the result is
    // then sorted. Dropping lowers the second or third note from the top by 12, so 67 becomes 55
    // and 64 becomes 52. A seventh is counted from the lowest note, 10 semitones over a minor
    // third and otherwise 11, and rises by octaves until it clears the top: 55 + 11 = 66 lies
    // below 72 and becomes 78. Likewise the added tone 62 climbs through 74 and 86 to 98 to clear
    // 90.
    const Case cases[] = {
        { "raiseFirst keeps list order before moving", raiseFirst ({ 67, 60, 64 }, 1), { 60, 64, 79 } },
        { "raiseFirst at most n times", raiseFirst ({ 60, 64, 67 }, 5), { 72, 76, 79 } },
        { "raiseFirst of one note", raiseFirst ({ 60 }, 2), { 60 } },
        { "close folds into one octave, repeats stay", close ({ 48, 76, 64, 55 }), { 48, 52, 52, 55 } },
        { "spread moves pairs", spread ({ 60, 62, 64, 65, 67, 69 }), { 60, 62, 76, 77, 91, 93 } },
        { "drop2", drop2 ({ 60, 64, 67, 71 }), { 55, 60, 64, 71 } },
        { "drop2 needs three notes", drop2 ({ 60, 64 }), { 60, 64 } },
        { "drop3", drop3 ({ 60, 64, 67, 71 }), { 52, 60, 67, 71 } },
        { "drop3 needs four notes", drop3 ({ 60, 64, 67 }), { 60, 64, 67 } },
        { "major seventh", addSeventh ({ 60, 64, 67 }), { 60, 64, 67, 71 } },
        { "minor third gives a minor seventh", addSeventh ({ 60, 63, 67 }), { 60, 63, 67, 70 } },
        { "seventh present", addSeventh ({ 60, 64, 67, 70 }), { 60, 64, 67, 70 } },
        { "seventh raised above the top", addSeventh ({ 55, 64, 72 }), { 55, 64, 72, 78 } },
        { "ninth", addTone ({ 60, 64, 67 }, 2), { 60, 64, 67, 74 } },
        { "tone of a present pitch class", addTone ({ 60, 64, 74 }, 2), { 60, 64, 74 } },
        { "tone raised above the top", addTone ({ 60, 64, 79, 90 }, 2), { 60, 64, 79, 90, 98 } },
        { "octave shift keeps order", shiftNotesByOctaves ({ 67, 60 }, -2), { 43, 36 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.result, c.expected) << c.what;
}

TEST (ChordStyleOps, Recipes)
{
    // Each recipe starts from the defaults, which include the added seventh, and changes only the
    // named fields. Rows that want no seventh must switch ensureSeventh off.
    auto recipe = [] (auto change)
    {
        ChordStyleRecipe r;
        change (r);
        return r;
    };

    struct Case
    {
        const char* what;
        Pitches in;
        ChordStyleRecipe recipe;
        Pitches expected;
    };
    // The steps run in a fixed order. With inversion and drop2, {60, 64, 67} becomes {64, 67, 72},
    // then {55, 64, 72}, and only then gets its seventh, counted from the new bass 55 and raised
    // from 66 to 78. Five notes, or a span of 14, skip all steps but the octave shift and are not
    // even sorted. In the full jazz row 74 already has the pitch class of the ninth, so add9 adds
    // nothing more.
    const Case cases[] = {
        { "default adds a major seventh", { 60, 64, 67 }, {}, { 60, 64, 67, 71 } },
        { "default adds a minor seventh", { 67, 60, 63 }, {}, { 60, 63, 67, 70 } },
        { "default keeps a seventh chord", { 60, 64, 67, 70 }, {}, { 60, 64, 67, 70 } },
        { "inversion then drop2, seventh from the new bass", { 60, 64, 67 },
          recipe ([] (auto& r) { r.inversion = 1; r.useDrop2 = true; }), { 55, 64, 72, 78 } },
        { "five notes are only shifted", { 60, 64, 67, 71, 74 },
          recipe ([] (auto& r) { r.octaveShift = -1; r.add9 = true; r.useDrop2 = true; }), { 48, 52, 55, 59, 62 } },
        { "a span of 14 is only shifted, order kept", { 74, 60 },
          recipe ([] (auto& r) { r.octaveShift = 1; }), { 86, 72 } },
        { "full jazz with add9 adds the ninth once", { 60, 64, 67 },
          recipe ([] (auto& r) { r.addFullJazz = true; r.add9 = true; }), { 60, 64, 67, 71, 74, 81 } },
        { "close wins over spread", { 60, 64, 67, 72 },
          recipe ([] (auto& r) { r.useClose = true; r.useSpread = true; r.ensureSeventh = false; }), { 60, 60, 64, 67 } },
        { "altered tones in order", { 60, 64, 67 },
          recipe ([] (auto& r) { r.ensureSeventh = false; r.addFlat9 = true; r.addSharp11 = true; }), { 60, 64, 67, 73, 78 } },
        { "empty", {}, {}, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (applyRecipeToPitches (c.in, c.recipe), c.expected) << c.what;

    // On a chord: one onset (the first note's), four beats, velocity 100, the chord's name.
    auto chord = chordOf ("C", { 60, 64, 67 });
    // The onsets are deliberately out of order. Taking the earliest would give 0.0, while the
    // first note's gives 1.5, and four beats on top of that make the end 5.5.
    chord.noteStarts = { 1.5, 2.0, 0.0 };
    chord.root = 60;
    const auto voiced = applyRecipe (chord, ChordStyleRecipe());
    EXPECT_EQ (voiced.notes, arrayOf ({ 60, 64, 67, 71 }));
    EXPECT_EQ (voiced.noteStarts, (juce::Array<double> { 1.5, 1.5, 1.5, 1.5 }));
    EXPECT_EQ (voiced.velocities, (juce::Array<int> { 100, 100, 100, 100 }));
    EXPECT_EQ (voiced.noteLengths, (juce::Array<double> { 4.0, 4.0, 4.0, 4.0 }));
    EXPECT_DOUBLE_EQ (voiced.startBeat, 1.5);
    EXPECT_DOUBLE_EQ (voiced.endBeat, 5.5);
    EXPECT_EQ (voiced.name, "C");
    // The root set above is not carried over to the voiced chord.
    EXPECT_FALSE (voiced.root.has_value());
}

TEST (ChordStyleOps, PatternSteps)
{
    // wide9 lifts the fifth from 67 to 79 and then puts the ninth above it: 62, 74, 86.
    EXPECT_EQ (voiceByCode ({ 60, 64, 67 }, static_cast<int> (VoicingStep::wide9)), (Pitches { 60, 64, 79, 86 }));
    // Without the ninth, the wide step leaves this triad as it is.
    EXPECT_EQ (voiceByCode ({ 60, 64, 67 }, static_cast<int> (VoicingStep::wide)), (Pitches { 60, 64, 67 }));
    EXPECT_EQ (voiceByCode ({ 60, 64, 67 }, static_cast<int> (VoicingStep::secondInversion)), (Pitches { 67, 72, 76 }));
    EXPECT_EQ (voiceByCode ({ 60, 64, 67 }, static_cast<int> (VoicingStep::addFullJazz)), (Pitches { 60, 64, 67, 71, 74, 81 }));
    // A code that matches no step returns the notes unchanged and is not an error.
    EXPECT_EQ (voiceByCode ({ 60, 64, 67 }, 99), (Pitches { 60, 64, 67 }));

    // A progression step replaces the chord by the fixed progression in its first note's key.
    const auto em7 = applyPatternCode ({ chordOf ("D", { 62, 66, 69 }) }, 17);
    // One chord goes in and three come out, so callers can't assume that the number of chords is
    // kept. With D = 62 the roots are 64, 69 and 62 or its octave, and the third chord starts at
    // beat 8 after two chords of four beats.
    ASSERT_EQ (em7.size(), 3);
    EXPECT_EQ (em7[0].notes, arrayOf ({ 64, 67, 71, 74 }));
    EXPECT_EQ (em7[0].name, "Em7");
    EXPECT_EQ (em7[1].name, "A7");
    EXPECT_EQ (em7[1].notes, arrayOf ({ 69, 73, 76, 79 }));
    EXPECT_EQ (em7[2].name, "Dmaj7");
    EXPECT_DOUBLE_EQ (em7[2].startBeat, 8.0);
    // The key is taken from the first note: 57 is A, and F# lies nine semitones above it.
    EXPECT_EQ (applyPatternCode ({ chordOf ("A", { 57 }) }, 21)[0].name, "F#m7");

    const auto stepped = applyPatternCode ({ chordOf ("C", { 60, 64, 67 }), chordOf ("", { 62, 65, 69 }) }, 8);
    ASSERT_EQ (stepped.size(), 2);
    // An ordinary step keeps one chord per input chord, here raised by 12 each. The place in the
    // progression is held by startBeat alone, and the note onsets stay at 0.
    EXPECT_EQ (stepped[1].notes, arrayOf ({ 74, 77, 81 }));
    EXPECT_DOUBLE_EQ (stepped[1].startBeat, 4.0);
    EXPECT_EQ (stepped[1].noteStarts, (juce::Array<double> { 0.0, 0.0, 0.0 }));
}

//==============================================================================
// Recipes told apart by their octave shift.
ChordStyleRecipe marker (int octaves)
{
    // The seventh is switched off so that the octave shift is the only change to the notes, which
    // markerOf relies on.
    ChordStyleRecipe r;
    r.ensureSeventh = false;
    r.octaveShift = octaves;
    return r;
}

// Recovers the shift given to marker. This holds only for recipes that leave the first note first:
// 72 against 60 gives 1, and 36 against 60 gives -2.
int markerOf (const Chord& voiced, int firstNote)
{
    return (voiced.notes.getFirst() - firstNote) / 12;
}

TEST (ChordStyleSelection, RecipeChoiceDependsOnVariationAndPosition)
{
    ChordStyle style;
    style.name = "Three";
    // Only the minor list is filled, and all four chords below are minor, so every choice falls
    // among these three recipes.
    style.recipes[0] = { marker (0), marker (1), marker (2) };

    const juce::Array<Chord> four { chordOf ("Cm", { 48, 51, 55 }), chordOf ("Dm", { 50, 53, 57 }),
                                    chordOf ("Em", { 52, 55, 59 }), chordOf ("Am", { 45, 48, 52 }) };

    // The index is (31 i + 17 variation) mod 3. For variation 1 and chord 0, 17 mod 3 = 2. For
    // variation -1, -17 mod 3 has to give 1, whereas the plain C++ remainder is -2 and would index
    // outside the list.
    const std::pair<int, std::vector<int>> cases[] = {
        { 0, { 0, 1, 2, 0 } },   // 31 i mod 3
        { 1, { 2, 0, 1, 2 } },   // shifted by 17 mod 3
        { -1, { 1, 2, 0, 1 } },  // non-negative remainder
    };

    for (const auto& [variation, expected] : cases)
    {
        const auto voiced = applyStyleToProgression (style, four, variation);
        ASSERT_EQ (voiced.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (markerOf (voiced[i], four[i].notes.getFirst()), expected[static_cast<size_t> (i)])
                << "variation " << variation << " chord " << i;
    }
}

TEST (ChordStyleSelection, EveryFamilyHasItsRecipes)
{
    ChordStyle style;
    style.name = "Families";
    // Each family gets a single recipe whose octave shift equals the family's index. The position
    // and variation can then make no difference, and the octave heard names the family.
    for (int family = 0; family < ChordStyle::numFamilies; ++family)
        style.recipes[family] = { marker (family) };

    // All names are voiced with the same C major notes, so the symbol alone decides the family:
    // "Cm" lands in 0 although its notes hold a major third. The case of the M matters too, since
    // "Cm" is 0 and "CM" is 1.
    const std::pair<const char*, int> cases[] = {
        { "Cm", 0 }, { "Cm7", 0 }, { "CM", 1 }, { "EbM", 1 }, { "Cmaj7", 1 }, { "C", 1 }, { "G7", 2 },
        { "Csus4", 3 }, { "Bdim", 4 }, { "Caug", 5 },
    };

    for (const auto& [name, family] : cases)
    {
        const auto voiced = applyStyleToProgression (style, { chordOf (name, { 60, 64, 67 }) }, 0);
        EXPECT_EQ (markerOf (voiced[0], 60), family) << name;
    }
}

TEST (ChordStyleSelection, PatternModeAndLookUp)
{
    const auto folder = makeFreshFolder ("ChordStyles");
    write (folder, "p.json", R"({"name": "Pat", "progressionPatterns": [["octaveUp", "rootPosition"], ["octaveDown"]]})");
    // The same style name under a later path, with a different pattern, so the results below show
    // which of the two was used.
    write (folder, "q.json", R"({"name": "Pat", "progressionPatterns": [["drop2Voicing"]]})");
    const ChordStyleLoader loader (folder);

    const juce::Array<Chord> three { chordOf ("C", { 60, 64, 67 }), chordOf ("F", { 65, 69, 72 }),
                                     chordOf ("G", { 67, 71, 74 }) };

    // Pattern 0 alternates octave up and root position; the first of two same-named styles wins.
    const auto up = loader.applyStyle (three, "Pat", 0);
    // The chord's index picks the step modulo the pattern length: chords 0 and 2 take octaveUp,
    // chord 1 takes rootPosition.
    EXPECT_EQ (up[0].notes, arrayOf ({ 72, 76, 79 }));
    EXPECT_EQ (up[1].notes, arrayOf ({ 65, 69, 72 }));
    EXPECT_EQ (up[2].notes, arrayOf ({ 79, 83, 86 }));
    EXPECT_DOUBLE_EQ (up[2].startBeat, 0.0); // each chord is voiced on its own

    EXPECT_EQ (loader.applyStyle (three, "Pat", -1)[0].notes, arrayOf ({ 48, 52, 55 })); // -1 selects pattern 1
    // An unknown or empty style name hands the progression back unchanged, without falling back to
    // another style.
    EXPECT_EQ (loader.applyStyle (three, "Other", 0), three);
    EXPECT_EQ (loader.applyStyle (three, "", 0), three);
    EXPECT_TRUE (loader.applyStyle ({}, "Pat", 0).isEmpty());
}

//==============================================================================
TEST (TriadReduction, SymbolsAndRoots)
{
    // Sevenths are dropped while the quality of the triad is kept, so a minor seventh with a flat
    // fifth reduces to dim. Text that can't be read as a chord gives an empty string.
    const std::pair<const char*, const char*> symbols[] = {
        { "Cm7", "Cm" }, { "G7", "G" }, { "Cmaj7", "C" }, { "F#dim7", "F#dim" }, { "Ebaug", "Ebaug" },
        { "Bbm7b5", "Bbdim" }, { "", "" }, { "not a chord", "" },
    };
    for (const auto& [symbol, triad] : symbols)
        EXPECT_EQ (triadSymbolOf (symbol), juce::String (triad)) << symbol;

    ChordNoteData g7;
    g7.chord = chordOf ("G7", { 55, 59, 62, 65 });
    g7.chord.noteStarts = { 0.5, 0.5, 0.5, 0.5 };
    // The root is stored beside the chord and not in it. The triad is built upwards from this
    // pitch and carries it as its own root.
    g7.root = 55;
    const auto triad = chordTriadFromSymbol (g7);
    EXPECT_EQ (triad.notes, arrayOf ({ 55, 59, 62 }));
    EXPECT_EQ (triad.name, "G");
    EXPECT_EQ (triad.root, std::optional<int> (55));
    // The triad brings no onsets along, although the source chord has some. The rhythm has to be
    // laid on again from the source notes.
    EXPECT_TRUE (triad.noteStarts.isEmpty());

    // Without a stored root the note shape's root places the triad.
    ChordNoteData am;
    am.chord = chordOf ("Am", { 69, 72, 76 });
    EXPECT_EQ (chordTriadFromSymbol (am).notes, arrayOf ({ 69, 72, 76 }));

    ChordNoteData unknown;
    unknown.chord = chordOf ("?", { 60, 61 });
    // With no readable symbol there is no triad to build, so the chord comes back whole, even with
    // just two notes.
    EXPECT_EQ (chordTriadFromSymbol (unknown), unknown.chord);
}

//==============================================================================
struct StyledPalette : ::testing::Test
{
    StyledPalette()
    {
        write (folder, "plain.json", R"({"name": "Plain", "recipes": {}})");
        // Each family shifts by its own index in octaves, the same trick as marker, but here it
        // goes through the file reader.
        write (folder, "families.json", R"({"name": "Families", "recipes": {
            "minor": [{"ensureSeventh": false, "octaveShift": 0}], "major": [{"ensureSeventh": false, "octaveShift": 1}],
            "dominant": [{"ensureSeventh": false, "octaveShift": 2}], "sus": [{"ensureSeventh": false, "octaveShift": 3}],
            "diminished": [{"ensureSeventh": false, "octaveShift": 4}], "other": [{"ensureSeventh": false, "octaveShift": 5}]}})");
        // The loader member was constructed before this body ran, when the folder was still empty.
        // Without this second load it would know only the built-in style.
        styles.loadStyles();
    }

    // A chord node whose notes carry a rhythm: onsets 0, 0.5, 1 ... and velocities 90, 80 ...
    juce::ValueTree addChord (const juce::String& name, std::initializer_list<int> midi)
    {
        auto node = oldChordNode (name, midi);
        auto list = node.getChildWithName (ids::NOTE_LIST);
        for (int i = 0; i < list.getNumChildren(); ++i)
        {
            // Passing no undo manager keeps this setup out of the history that the tests undo.
            list.getChild (i).setProperty (ids::start_time_in_beats, 0.5 * i, nullptr);
            list.getChild (i).setProperty (ids::velocity, 90 - 10 * i, nullptr);
        }
        paletteNode.appendChild (node, nullptr);
        auto* item = new ChordItem (node, styles, &undo);
        items.add (item);
        return node;
    }

    juce::File folder = makeFreshFolder ("ChordStyles");
    ChordStyleLoader styles { folder };
    juce::UndoManager undo;
    juce::ValueTree paletteNode { ids::CHORD_PALETTE_LIST };
    juce::ReferenceCountedArray<ChordItem> items;
};

TEST_F (StyledPalette, TriadsWithASeventhKeepTheirOwnRhythm)
{
    addChord ("Cmaj7", { 60, 64, 67, 71 });
    addChord ("Am", { 57, 60, 64 });
    addChord ("G7", { 55, 59, 62, 65 });
    addChord ("Fsus2", { 53, 55, 60 });

    // The styles are applied only after all chords are in the palette, so the progression is
    // complete for each of them. The last argument asks for the reduction to triads first.
    for (auto* item : items)
        item->applyStyle ("Plain", 0, true);

    const auto played = [&] (int i) { return items[i]->getPlaybackNotes().chord; };

    // Each chord becomes its symbol's triad on its root plus the default recipe's seventh.
    EXPECT_EQ (played (0).notes, arrayOf ({ 60, 64, 67, 71 }));
    EXPECT_EQ (played (1).notes, arrayOf ({ 57, 60, 64, 67 }));
    EXPECT_EQ (played (2).notes, arrayOf ({ 55, 59, 62, 66 })); // the triad G takes a major seventh
    EXPECT_EQ (played (3).notes, arrayOf ({ 53, 57, 60, 64 })); // Fsus2 reads as the triad F

    // Three source rows on four pitches: rows 0, 1, 1, 2 by lround (2 i / 3).
    const auto am = items[1]->getPlaybackNotes().chord;
    // For i = 1, 2 the values 0.67 and 1.33 both round to row 1, so two pitches share the onset
    // 0.5 and the velocity 80. The first and last pitch always meet the first and last row.
    EXPECT_EQ (am.noteStarts, (juce::Array<double> { 0.0, 0.5, 0.5, 1.0 }));
    EXPECT_EQ (am.velocities, (juce::Array<int> { 90, 80, 80, 70 }));
}

TEST_F (StyledPalette, ChordsAsWrittenReachEveryFamily)
{
    const std::pair<const char*, int> chords[] = { { "Cm7", 0 }, { "Cmaj7", 1 }, { "C7", 2 }, { "Csus4", 3 },
                                                   { "Cdim", 4 }, { "Caug", 5 } };
    // Every chord starts on 48, so the first note played tells the family by itself: C7 in family
    // 2 starts on 72.
    const std::initializer_list<int> notes[] = { { 48, 51, 55, 58 }, { 48, 52, 55, 59 }, { 48, 52, 55, 58 },
                                                 { 48, 53, 55 }, { 48, 51, 54 }, { 48, 52, 56 } };
    for (size_t i = 0; i < std::size (chords); ++i)
        addChord (chords[i].first, notes[i]);

    for (int i = 0; i < items.size(); ++i)
    {
        // With false the symbol is used as written. Reduced to a triad, C7 would read as C and
        // never reach the dominant recipes.
        items[i]->applyStyle ("Families", 0, false);
        EXPECT_EQ (items[i]->getPlaybackNotes().chord.notes.getFirst(), 48 + 12 * chords[i].second) << chords[i].first;
    }
}

TEST_F (StyledPalette, SettersStoreTheirKindAndStepVariations)
{
    auto node = addChord ("Am", { 57, 60, 64 });
    auto& item = *items[0];

    // Reads the tree afresh on each call, in the order kind, style name, variation, inversion,
    // seed. A property that isn't there converts to 0 or an empty string, so these checks can't
    // tell a missing one from a zero.
    auto applied = [&]
    {
        return std::tuple { static_cast<int> (node[ids::applied_transformation_type]),
                            node[ids::applied_style_name].toString(),
                            static_cast<int> (node[ids::applied_style_variation_index]),
                            static_cast<int> (node[ids::applied_inversion_amount]),
                            static_cast<int> (node[ids::applied_random_seed]) };
    };

    // Without an explicit variation, applying the same style again steps the index by one, and a
    // different style starts over at 0. Every setter also clears the fields that belong to the
    // other kinds.
    item.applyStyle ("Plain", true);
    EXPECT_EQ (applied(), std::tuple (1, juce::String ("Plain"), 0, 0, 0));
    item.applyStyle ("Plain", true);
    EXPECT_EQ (applied(), std::tuple (1, juce::String ("Plain"), 1, 0, 0));
    item.applyStyle ("Families", true);
    EXPECT_EQ (applied(), std::tuple (1, juce::String ("Families"), 0, 0, 0));
    item.applyRandomVoicing (-7);
    EXPECT_EQ (applied(), std::tuple (3, juce::String(), 0, 0, -7));
    item.applyInversion (0);
    EXPECT_EQ (applied(), std::tuple (2, juce::String(), 0, 0, 0));
    // Families was the last style used, but other transformations came between, so the count
    // starts at 0 again instead of moving to 1.
    item.applyStyle ("Families", true);
    EXPECT_EQ (applied(), std::tuple (1, juce::String ("Families"), 0, 0, 0));

    // An inversion of 0 keeps the notes, with a transformed list equal to them.
    undo.beginNewTransaction();
    item.applyInversion (0);
    const auto transformed = node.getChildWithName (ids::TRANSFORMED_NOTE_LIST);
    ASSERT_TRUE (transformed.isValid());
    EXPECT_EQ (collectNoteListMidi (transformed), arrayOf ({ 57, 60, 64 }));

    // One undo step per setter brings the previous transformation back.
    undo.undo();
    EXPECT_EQ (applied(), std::tuple (1, juce::String ("Families"), 0, 0, 0));
    item.clearAppliedStyle();
    EXPECT_FALSE (node.getChildWithName (ids::TRANSFORMED_NOTE_LIST).isValid());
}

TEST_F (StyledPalette, AChordOutsideAPaletteIsItsOwnProgression)
{
    auto node = oldChordNode ("Dm7", { 62, 65, 69, 72 });
    juce::ReferenceCountedObjectPtr<ChordItem> item (new ChordItem (node, styles, &undo));
    item->applyStyle ("Plain", 0, true);
    // The node has no parent list here. The triad 62, 65, 69 gets 62 + 10 = 72 on top, the same as
    // inside a palette.
    EXPECT_EQ (item->getPlaybackNotes().chord.notes, arrayOf ({ 62, 65, 69, 72 })); // Dm + minor seventh
}

//==============================================================================
NotePattern patternWithRows (int rows, double marker)
{
    NotePattern p;
    p.rowCount = rows;
    for (int r = 0; r < rows; ++r)
        p.events.push_back ({ marker, 100, 0.25, r });
    return p;
}

TEST_F (StyledPalette, StyleVariationIsSeededAndWeightedByRows)
{
    auto node = addChord ("C", { 60, 64, 67 });
    auto& item = *items[0];
    const std::vector<NotePattern> patterns { patternWithRows (3, 3.0), patternWithRows (4, 4.0), patternWithRows (6, 6.0) };
    // Taken before the first variation, as the reference that all 300 runs must leave untouched.
    const auto original = collectNoteListMidi (node.getChildWithName (ids::ORIGINAL_NOTE_LIST));

    std::map<double, int> uses;
    juce::Array<int> first;

    for (int seed = 0; seed < 300; ++seed)
    {
        item.applyStyleVariation (seed, patterns);
        const auto notes = node.getChildWithName (ids::NOTE_LIST);
        const auto midi = collectNoteListMidi (notes);
        // The markers 3, 4 and 6 are exact as doubles, so they can serve as map keys.
        ++uses[static_cast<double> (notes.getChild (0)[ids::start_time_in_beats])];

        // The list need not be in pitch order, so a copy is sorted before it is compared. The
        // unsorted notes are kept for the repeat check at the end.
        auto sorted = midi;
        sorted.sort();
        EXPECT_NE (sorted, arrayOf ({ 60, 64, 67 })) << "seed " << seed << ": an inversion of 0 steps";
        for (const int m : midi)
            EXPECT_TRUE (m % 12 == 0 || m % 12 == 4 || m % 12 == 7) << "seed " << seed;

        // The kind stays 0 because the variation is written into the note list itself and is not
        // stored as an applied transformation.
        EXPECT_EQ (static_cast<int> (node[ids::applied_transformation_type]), 0);
        EXPECT_EQ (collectNoteListMidi (node.getChildWithName (ids::ORIGINAL_NOTE_LIST)), original);

        if (seed == 0)
            first = midi;
    }

    // For a chord of three notes, the pattern with three rows is favoured, four rows turn up less
    // often and six rows never.
    EXPECT_EQ (uses[6.0], 0);
    EXPECT_GT (uses[3.0], uses[4.0]);
    EXPECT_GT (uses[4.0], 0);

    // Seed 0 gives the same notes again after 299 other seeds, so the result depends on the seed
    // and the original chord, not on the variation applied before.
    item.applyStyleVariation (0, patterns);
    EXPECT_EQ (collectNoteListMidi (node.getChildWithName (ids::NOTE_LIST)), first);
}

TEST_F (StyledPalette, StyleVariationWithoutPatternsKeepsTheChordsRhythm)
{
    auto node = addChord ("Am", { 57, 60, 64 });
    items[0]->applyStyleVariation (11, {});
    const auto notes = node.getChildWithName (ids::NOTE_LIST);
    ASSERT_EQ (notes.getNumChildren(), 3);

    // Rows by pitch: the lowest inverted note keeps the lowest note's onset and velocity.
    std::map<int, std::pair<double, int>> byPitch;
    for (const auto& n : notes)
        byPitch[n[ids::midi]] = { n[ids::start_time_in_beats], n[ids::velocity] };
    // Holds for whatever inversion the seed picks: pitches change places, but the lowest takes the
    // first row (0.0, 90) and the highest the last (1.0, 70).
    EXPECT_EQ (byPitch.begin()->second, (std::pair<double, int> { 0.0, 90 }));
    EXPECT_EQ (byPitch.rbegin()->second, (std::pair<double, int> { 1.0, 70 }));

    // Inverting moves the root to another place in the chord, yet exactly one note must still
    // carry the flag.
    int roots = 0;
    for (const auto& n : notes)
        roots += static_cast<bool> (n[ids::is_root]) ? 1 : 0;
    EXPECT_EQ (roots, 1);
}
} // namespace
