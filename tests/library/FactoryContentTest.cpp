// The factory content itself: every recipe names only what exists, the palettes are voiced as
// the theory library reads their symbols, the packs look different, the first-start installer
// never writes over what a user changed or deleted, and every preview is there and decodes.

#include "FactoryFixtures.h"
#include "LibraryFixtures.h"

#include "core/CheckedXml.h"
#include "core/Identifiers.h"
#include "library/ContentFolder.h"
#include "library/InstallFolder.h"
#include "library/factory/FactoryArt.h"
#include "library/factory/FactoryPalettes.h"
#include "library/samples/PersistentStore.h"

#include "GuideFacts.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <map>
#include <set>

namespace
{
using namespace orvelle::factorytest;
using brc::factory::FactoryInstaller;

//==============================================================================
TEST (FactoryRecipes, EveryPartOfEveryRecipeNamesSomethingThatExists)
{
    // Parameters, effect presets, macro targets, cable ends and palettes: a typo in any recipe
    // shows up here as a problem instead of a preset that silently lacks it.
    juce::StringArray problems;
    const auto files = brc::factory::generateContent (problems);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

    // insert reports false for a path already in the set, which would mean that two generated
    // files land on the same place and one replaces the other.
    std::set<juce::String> paths;

    for (const auto& file : files)
        EXPECT_TRUE (paths.insert (file.path).second) << "made twice: " << file.path;

    std::map<juce::String, int> perTag;
    // Names must differ across all packs, not just within one, because a preset's uuid is made
    // from its name alone (factoryPresetUuid): the same name in two packs would give two presets
    // one identity.
    std::set<juce::String> names;

    for (const auto& recipe : brc::factory::presetRecipes())
    {
        SCOPED_TRACE (recipe.name);
        EXPECT_TRUE (names.insert (recipe.name).second) << "two presets of one name";
        ++perTag[recipe.tag];
        EXPECT_TRUE (paths.count ("Presets/" + recipe.pack + "/" + recipe.name + ".preset"));

        // What a producer finds on the macro page: both macros named and moving something.
        for (const auto& macro : recipe.macros)
        {
            EXPECT_TRUE (macro.label.isNotEmpty());
            EXPECT_FALSE (macro.targets.empty());

            // A target whose two ends are equal would leave its parameter still while the macro
            // turns.
            for (const auto& [id, from, to] : macro.targets)
                EXPECT_NE (from, to) << id;
        }
    }

    // A tag that no recipe uses is created by operator[] with a count of 0, so it fails the
    // comparison like a tag with a single preset.
    for (const auto* tag : { "Keys", "Pads", "Bass", "Leads", "Plucks", "Bells", "Strings", "Textures" })
        EXPECT_GE (perTag[tag], 2) << tag;
}

TEST (FactoryRecipes, EveryFactoryPresetTreeUsesBothLayersEffectsAndItsPalette)
{
    PluginProcessor processor (false, brc::EngineOptions {});

    for (const auto& recipe : brc::factory::presetRecipes())
    {
        SCOPED_TRACE (recipe.name);
        const auto tree = brc::factory::buildPresetTree (processor, recipe);

        // Looks a parameter up by its id among the children of PARAMS. A missing one gives -1,
        // which neither a switched-off (0) nor a switched-on (1) layer stores, so the checks below
        // also fail when the parameter was left out of the tree.
        auto stored = [&tree] (const juce::String& id)
        {
            for (const auto& param : tree.getChildWithName (brc::ids::PARAMS))
                if (param.getProperty (brc::ids::id).toString() == id)
                    return (float) param.getProperty ("value");

            return -1.0f;
        };

        EXPECT_EQ (stored ("Synth-Engines1-On"), 1.0f);
        EXPECT_EQ (stored ("Synth-Engines2-On"), 1.0f);

        // Summed over the chains, so it does not matter which chain holds the effect.
        int effects = 0;

        for (const auto& chain : tree.getChildWithName ("FXS"))
            effects += chain.getNumChildren();

        EXPECT_GE (effects, 1);
        // Each macro target becomes one mapping: with three targets on the first macro and two on
        // the second, the tree must hold five. A target dropped while building shows up here as a
        // lower count.
        EXPECT_EQ (tree.getChildWithName ("MACROMAPPINGS").getNumChildren(),
                   (int) (recipe.macros[0].targets.size() + recipe.macros[1].targets.size()));

        const auto palette = tree.getChildWithName (brc::ids::CHORD_MANAGER).getChildWithName (brc::ids::CHORD_PALETTE_LIST);
        EXPECT_EQ (palette.getNumChildren(), 7);
        EXPECT_EQ (palette.getProperty (brc::ids::chord_palette_name).toString(), recipe.palette);
        // The uuid follows from the name and is not drawn at random, so building the same recipe
        // again gives the same preset identity.
        EXPECT_EQ (tree.getProperty (brc::ids::uuid).toString(), brc::factory::factoryPresetUuid (recipe.name));
    }
}

//==============================================================================
TEST (FactoryPalettes, EveryChordIsVoicedFromItsSymbolWithSmoothVoiceLeading)
{
    std::set<juce::String> styles;
    int minor = 0;

    for (const auto& recipe : brc::factory::paletteRecipes())
    {
        SCOPED_TRACE (recipe.name);
        styles.insert (recipe.style);
        minor += recipe.minor ? 1 : 0;
        ASSERT_EQ (recipe.chords.size(), 7);

        // The seven chords are voiced in one call because the choice of notes for a chord depends
        // on the chord before it; voiced one at a time they would lose the voice leading measured
        // below.
        const auto voiced = brc::factory::voiceChords (recipe.chords);
        ASSERT_EQ (voiced.size(), 7u);
        // Empty for the first chord, which has nothing to lead from and so skips the movement
        // check.
        std::vector<int> previousUpper;

        for (size_t c = 0; c < voiced.size(); ++c)
        {
            SCOPED_TRACE (recipe.chords[(int) c]);
            // The first class is that of the bass, which for a slash chord is the note after the
            // slash: G/B starts with 11, not 7.
            const auto classes = brc::factory::chordPitchClasses (recipe.chords[(int) c]);
            ASSERT_FALSE (classes.empty()) << "the theory library reads the symbol";
            const auto& notes = voiced[c].notes;
            // Asserted, because the bass is taken off below and front() and back() of the rest
            // need at least one note there.
            ASSERT_GE (notes.size(), 3u);

            // The bass is the symbol's bass, low; the upper voices are chord tones in the
            // middle of the keyboard, at most an octave and a sixth wide.
            EXPECT_EQ (notes.front() % 12, classes.front());
            // The range 36 to 52 spans more than an octave, so each pitch class has at least one
            // place in it and C to E have two: a C can be 36 or 48, an F only 41.
            EXPECT_GE (notes.front(), 36);
            EXPECT_LE (notes.front(), 52);
            // Everything above the bass. The checks take front() as the lowest voice and back() as
            // the highest, so the notes have to come in ascending order.
            const std::vector<int> upper (notes.begin() + 1, notes.end());
            EXPECT_GE (upper.front(), 55);
            EXPECT_LE (upper.back(), 83);
            EXPECT_LE (upper.back() - upper.front(), 21);

            for (const int n : upper)
                EXPECT_NE (std::find (classes.begin(), classes.end(), n % 12), classes.end()) << n << " is no chord tone";

            // A third is always there (or the suspension that replaces it), in the bass of a
            // slash chord or above.
            const int root = brc::factory::chordPitchClasses (recipe.chords[(int) c].upToFirstOccurrenceOf ("/", false, false)).front();
            // The interval is counted from the root of the symbol without its slash part, not from
            // the bass. In G/B the root is 7, so a B at 47 gives (47 - 7 + 120) % 12 = 4, a major
            // third. Intervals 3 and 4 are the thirds, 2 and 5 the suspensions; adding 120, a
            // multiple of 12, does not change the remainder.
            bool hasColour = false;

            for (const int n : notes)
                for (const int interval : { 2, 3, 4, 5 })
                    hasColour = hasColour || (n - root + 120) % 12 == interval;

            EXPECT_TRUE (hasColour);

            // Smooth voice leading: on average a voice moves at most a major third.
            if (! previousUpper.empty())
            {
                // Each upper voice is measured to the nearest note of the previous chord, not to
                // the voice at the same index, so chords with different numbers of voices can be
                // compared. From 64, 67, 72 to 65, 69, 72 the distances are 1, 2 and 0, an average
                // of 1 semitone.
                double moved = 0.0;

                for (const int n : upper)
                {
                    int nearest = 127;

                    for (const int p : previousUpper)
                        nearest = std::min (nearest, std::abs (n - p));

                    moved += nearest;
                }

                EXPECT_LE (moved / (double) upper.size(), 4.0);
            }

            previousUpper = upper;
        }
    }

    // styles is a set, so a count of 1 says that the style occurs, not how many palettes have it.
    for (const auto* style : { "Pop", "Jazz", "Neo-Soul", "Gospel", "Cinematic", "Lo-Fi", "EDM" })
        EXPECT_EQ (styles.count (style), 1u) << style;

    // Both modes need at least five palettes; those not marked minor are counted as the rest.
    EXPECT_GT (minor, 4);
    EXPECT_GT ((int) brc::factory::paletteRecipes().size() - minor, 4);
}

TEST (FactoryPalettes, ACommonToneStaysWhereItIs)
{
    // C, F and G over their roots: the upper voices keep C and G where they can and move by
    // steps, the bass follows the roots the shortest way.
    const auto voiced = brc::factory::voiceChords (juce::StringArray { "C", "F", "G", "C" });
    ASSERT_EQ (voiced.size(), 4u);
    EXPECT_EQ (voiced[0].notes, (std::vector<int> { 48, 64, 67, 72 }));
    // From C to F the 72 stays, 64 rises to 65 and 67 to 69. The bass takes 41, the one F between
    // 36 and 52.
    EXPECT_EQ (voiced[1].notes, (std::vector<int> { 41, 65, 69, 72 }));
    // The upper voices of F and G share no tone, so all three step down, by 3, 2 and 1 semitones.
    EXPECT_EQ (voiced[2].notes, (std::vector<int> { 43, 62, 67, 71 }));
    // Back on C the bass goes up 5 semitones from 43 to 48 and not down 7 to 36, and the 67 is
    // held. The progression ends on the very notes it began with.
    EXPECT_EQ (voiced[3].notes, (std::vector<int> { 48, 64, 67, 72 }));

    // A slash chord puts its own bass down; a symbol the library does not know voices nothing.
    EXPECT_EQ (brc::factory::voiceChords (juce::StringArray { "G/B" })[0].notes.front() % 12, 11);
    // An unknown symbol still gets its entry in the result, with no notes in it, so that the
    // result keeps the same indices as the list of symbols.
    EXPECT_TRUE (brc::factory::voiceChords (juce::StringArray { "Hmaj7" })[0].notes.empty());
}

//==============================================================================
TEST (FactoryPacks, EachPackHasItsOwnPicturesAndColours)
{
    std::set<juce::uint32> backgrounds;

    for (const auto& look : brc::factory::packLooks())
    {
        SCOPED_TRACE (look.title);
        EXPECT_TRUE (backgrounds.insert (look.background.getARGB()).second);
        // Taken as an absolute difference, so light text on dark and dark text on light both pass;
        // brightness runs from 0 to 1.
        EXPECT_GT (std::abs (look.background.getPerceivedBrightness() - look.foreground.getPerceivedBrightness()), 0.4f)
            << "the title stays readable on the background";

        for (const auto& [name, size] : brc::factory::packPictureSizes())
        {
            const auto picture = brc::factory::drawPackPicture (look, size);
            EXPECT_EQ (picture.getWidth(), size.x);
            EXPECT_EQ (picture.getHeight(), size.y);
            // A picture that was created but not painted would be transparent here.
            EXPECT_TRUE (picture.getPixelAt (size.x / 2, size.y / 2).isOpaque());
        }
    }

    // Different packs, different art.
    const auto looks = brc::factory::packLooks();
    // Both are drawn at the same size so that they can be compared pixel by pixel; more than 2048
    // of the 4096 pixels must differ, which a changed title alone would hardly reach.
    const auto a = brc::factory::drawPackPicture (looks[0], { 64, 64 });
    const auto b = brc::factory::drawPackPicture (looks[1], { 64, 64 });
    int differing = 0;

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 64 * 64 / 2);
}

TEST (FactoryPacks, TheGuideShowsTheStarterPackAsItIs)
{
    // The quick-start guide's third page draws the starter pack in the browser: its preset count
    // and its rows are the pack's own.
    std::map<juce::String, juce::String> tags;

    // Keeps just the recipes of the pack the guide draws, keyed by name, so the size of the map is
    // the pack's preset count as long as names are unique.
    for (const auto& recipe : brc::factory::presetRecipes())
        if (recipe.pack == orvelle::resources::guide::starterPack)
            tags[recipe.name] = recipe.tag;

    EXPECT_EQ ((int) tags.size(), orvelle::resources::guide::starterPackPresets);

    for (const auto& shown : orvelle::resources::guide::shownPresets)
    {
        SCOPED_TRACE (shown.name);
        // Asserted before the lookup, since operator[] would add an empty tag for an unknown name
        // and hide that the guide shows a preset the pack does not have.
        ASSERT_EQ (tags.count (shown.name), 1u);
        EXPECT_EQ (tags[shown.name], shown.tag);
    }
}

//==============================================================================
class FactoryInstall : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the store is gone before its data
    // folder, and the next test starts with a new store instead of the samples registered by this
    // one.
    void TearDown() override { brc::PersistentStore::deleteInstance(); }

    orvelle::librarytest::ScopedDataFolder data;
    // A default File names nothing: installs given this one get the generated files but no samples
    // or previews.
    const juce::File noContent;

    juce::File file (const juce::String& path) const { return data.get().getChildFile (path); }

    /** Makes the data folder look as if an older build had installed it. */
    void ageManifest()
    {
        const auto manifest = file (FactoryInstaller::manifestPath);
        auto text = manifest.loadFileAsString();
        // replace leaves the text as it is when it finds nothing, so without this check a changed
        // manifest format would leave the version current and the next install would do nothing.
        // For the same reason the ageing works only while contentVersion is not 1.
        ASSERT_TRUE (text.contains ("version=\"" + juce::String (brc::factory::contentVersion) + "\""));
        manifest.replaceWithText (text.replace ("version=\"" + juce::String (brc::factory::contentVersion) + "\"", "version=\"1\""));
    }
};

TEST_F (FactoryInstall, AFreshFolderGetsEverythingOnceAndTheNextStartReadsOneFile)
{
    const auto first = FactoryInstaller::install (data.get(), noContent);
    EXPECT_TRUE (first.error.isEmpty()) << first.error;
    EXPECT_FALSE (first.upToDate);

    for (const auto& recipe : brc::factory::presetRecipes())
        EXPECT_TRUE (file ("Presets/" + recipe.pack + "/" + recipe.name + ".preset").existsAsFile()) << recipe.name;

    for (const auto& look : brc::factory::packLooks())
        for (const auto* picture : { "pack_square.png", "pack_rectangle.png", "pack_square_small.png" })
            EXPECT_TRUE (file ("Presets/" + look.title + "/" + picture).existsAsFile());

    for (const auto& palette : brc::factory::paletteRecipes())
        EXPECT_TRUE (file ("Chords/" + brc::factory::paletteRelativePath (palette)).existsAsFile()) << palette.name;

    EXPECT_TRUE (file ("Extras/Default.preset").existsAsFile());

    // Counted between the two installs, so that a second pass that added or removed preset files
    // would show even if it reported nothing written.
    const auto before = file ("Presets").findChildFiles (juce::File::findFiles, true).size();
    const auto again = FactoryInstaller::install (data.get(), noContent);
    EXPECT_TRUE (again.upToDate);
    EXPECT_TRUE (again.written.isEmpty());
    EXPECT_EQ (file ("Presets").findChildFiles (juce::File::findFiles, true).size(), before);
}

TEST_F (FactoryInstall, ANewerVersionAddsAndUpdatesButKeepsWhatTheUserChangedOrDeleted)
{
    ASSERT_TRUE (FactoryInstaller::install (data.get(), noContent).error.isEmpty());
    // Five recipes stand for five cases: a record whose file has other bytes, a record without a
    // file, a record that matches its file, neither record nor file, and a file without a record.
    const auto& recipes = brc::factory::presetRecipes();
    const auto changed = file ("Presets/" + recipes[0].pack + "/" + recipes[0].name + ".preset");
    const auto deleted = file ("Presets/" + recipes[1].pack + "/" + recipes[1].name + ".preset");
    const auto stale = file ("Presets/" + recipes[2].pack + "/" + recipes[2].name + ".preset");
    const auto added = file ("Presets/" + recipes[3].pack + "/" + recipes[3].name + ".preset");
    const auto theirs = file ("Presets/" + recipes[4].pack + "/" + recipes[4].name + ".preset");

    // The user edits one preset and deletes another.
    ASSERT_TRUE (changed.replaceWithText (changed.loadFileAsString().replace ("userPreset=\"0\"", "userPreset=\"0\" edited=\"1\"")));
    ASSERT_TRUE (deleted.deleteFile());
    const auto userText = changed.loadFileAsString();

    // An older build had installed another one differently (its hash is recorded); a preset
    // the newer build brings was never installed; a file the user made under a factory name
    // was never the installer's.
    ASSERT_TRUE (stale.replaceWithText ("<PRESET name=\"old\"/>"));
    const auto manifest = file (FactoryInstaller::manifestPath);
    auto text = manifest.loadFileAsString();
    // The manifest writes its paths with forward slashes relative to the data folder, and the text
    // searches below have to match them exactly.
    auto relative = [this] (const juce::File& f) { return f.getRelativePathFrom (data.get()).replaceCharacter ('\\', '/'); };
    // Read back from disk so that the hash covers exactly the bytes that lie there.
    juce::MemoryBlock staleBytes;
    stale.loadFileAsData (staleBytes);
    const auto staleLine = "path=\"" + relative (stale) + "\" hash=\"";
    ASSERT_TRUE (text.contains (staleLine));
    // The recorded hash is whatever stands between this file's hash=" and the next quote. Putting
    // the hash of the old text in its place makes the file look like an untouched one of an
    // earlier install, which may be replaced.
    const auto oldHash = text.fromFirstOccurrenceOf (staleLine, false, false).upToFirstOccurrenceOf ("\"", false, false);
    text = text.replace (staleLine + oldHash, staleLine + brc::factory::contentHash (staleBytes));
    // Under another element name the entry no longer counts as a record of an installed file, and
    // the rest of the manifest stays as it was.
    text = text.replace ("<FILE path=\"" + relative (added) + "\"", "<GONE path=\"" + relative (added) + "\"");
    text = text.replace ("<FILE path=\"" + relative (theirs) + "\"", "<GONE path=\"" + relative (theirs) + "\"");
    // Unlike the deleted preset, this one has lost its record too, and that is what makes it new
    // and not removed by the user.
    ASSERT_TRUE (added.deleteFile());
    ASSERT_TRUE (theirs.replaceWithText ("mine"));
    manifest.replaceWithText (text);
    // Has to follow the write above, as it loads the manifest from disk and changes the version
    // there. The other way round, text would bring the current version back and install would stop
    // as up to date.
    ageManifest();

    const auto result = FactoryInstaller::install (data.get(), noContent);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;

    EXPECT_EQ (changed.loadFileAsString(), userText) << "a preset the user changed is kept";
    EXPECT_TRUE (result.skippedChanged.contains (relative (changed)));
    EXPECT_FALSE (deleted.exists()) << "a preset the user deleted stays deleted";
    EXPECT_TRUE (result.skippedDeleted.contains (relative (deleted)));
    // The old text carried only the name "old", so finding the recipe's name proves that the file
    // was rewritten.
    EXPECT_TRUE (stale.loadFileAsString().contains (recipes[2].name)) << "an untouched factory file gets the new version";
    EXPECT_TRUE (added.existsAsFile()) << "a file the new version brings is added";
    EXPECT_EQ (theirs.loadFileAsString(), "mine") << "a file the installer never wrote is not its to replace";

    // And the pass is recorded: the next start does nothing.
    EXPECT_TRUE (FactoryInstaller::install (data.get(), noContent).upToDate);
}

TEST_F (FactoryInstall, ADamagedManifestIsReadAsNoneAndNothingIsOverwritten)
{
    ASSERT_TRUE (FactoryInstaller::install (data.get(), noContent).error.isEmpty());
    const auto preset = file ("Presets/" + brc::factory::presetRecipes()[0].pack + "/" + brc::factory::presetRecipes()[0].name + ".preset");
    ASSERT_TRUE (preset.replaceWithText ("edited"));
    // Cut off inside an attribute, so it cannot be parsed. Without records the edited preset is a
    // file the installer does not know as its own, and it is kept; the pass then writes a new
    // manifest, which the last check relies on.
    file (FactoryInstaller::manifestPath).replaceWithText ("<FACTORY_CONTENT version=");

    const auto result = FactoryInstaller::install (data.get(), noContent);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (preset.loadFileAsString(), "edited");
    EXPECT_TRUE (FactoryInstaller::install (data.get(), noContent).upToDate);
}

TEST_F (FactoryInstall, TheContentFoldersSamplesAreRegisteredWhereTheyLieAndStayRemovedWhenRemoved)
{
    const auto content = buildContentFolder();
    ASSERT_TRUE (content.getChildFile ("Samples/samples.xml").existsAsFile()) << "the content step renders the samples (scripts/setup.sh)";

    const auto result = FactoryInstaller::install (data.get(), content);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_GE (result.samplesRegistered, 10);

    auto* store = brc::PersistentStore::getInstance();
    // Factory samples have uuids made from their names, so a test can ask for one without reading
    // the sample list.
    const auto kalimba = store->findSampleWithUuid (brc::factory::factorySampleUuid ("Kalimba C4"));
    ASSERT_TRUE (kalimba.has_value());
    EXPECT_TRUE (juce::File (kalimba->originalPath).isAChildOf (content)) << "used where the install put it, not copied";
    EXPECT_TRUE (juce::File (kalimba->originalPath).existsAsFile());
    EXPECT_FALSE (data.get().getChildFile ("Samples").findChildFiles (juce::File::findFiles, true, "*.wav").size() > 0);

    // The previews and the factory instrument list come along.
    EXPECT_TRUE (file ("Instruments/factory.xml").existsAsFile());
    EXPECT_TRUE (file ("Presets/" + brc::factory::presetRecipes()[0].pack + "/Previews/" + brc::factory::presetRecipes()[0].name + ".ogg")
                     .existsAsFile());

    // Removed by the user, a factory sample is not brought back by a newer build.
    ASSERT_TRUE (store->deleteSample (*kalimba));
    // Without this the install would return at the version check and never come to the decision
    // about the removed sample.
    ageManifest();
    EXPECT_TRUE (FactoryInstaller::install (data.get(), content).error.isEmpty());
    EXPECT_FALSE (store->findSampleWithUuid (kalimba->uuid).has_value());
}

//==============================================================================
TEST (FactoryPreviews, EveryFactoryPresetHasAPreviewThatDecodesAndItsWaveform)
{
    // The install is shared by the whole test process and goes to InstallFolder::get(), not to a
    // scoped folder as in the tests above.
    ASSERT_TRUE (installedContent().error.isEmpty()) << installedContent().error;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& recipe : brc::factory::presetRecipes())
    {
        SCOPED_TRACE (recipe.name);
        const auto previews = brc::InstallFolder::get().getChildFile ("Presets").getChildFile (recipe.pack).getChildFile ("Previews");
        const auto audioFile = previews.getChildFile (recipe.name + ".ogg");
        ASSERT_TRUE (audioFile.existsAsFile());

        // createReaderFor hands over ownership and gives null when no registered format can open
        // the file, so this is also the check that the preview decodes.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (audioFile));
        ASSERT_NE (reader, nullptr);
        // At least five seconds: 220500 samples at 44.1 kHz.
        EXPECT_GE (reader->lengthInSamples, (juce::int64) (5.0 * reader->sampleRate));
        EXPECT_EQ (reader->numChannels, 2u);

        juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        EXPECT_TRUE (allFinite (audio));
        // An RMS of 0.003 is about -50 dB below full scale, low enough for a quiet preset but not
        // for a silent render.
        EXPECT_GT (rmsOf (audio, 0.0, audio.getNumSamples() / reader->sampleRate, reader->sampleRate), 0.003) << "the preview sounds";

        // The waveform the preset list draws without decoding the audio.
        const auto summary = juce::JSON::parse (previews.getChildFile (recipe.name + ".json").loadFileAsString());
        // A missing file or property ends as a null array here, not as an exception.
        const auto* values = summary["averageValues"].getArray();
        ASSERT_NE (values, nullptr);
        EXPECT_EQ (values->size(), 60);
    }
}
} // namespace
