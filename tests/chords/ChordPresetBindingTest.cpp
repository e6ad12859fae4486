// The chord manager on a real engine across preset switches (chord lock on and off) and host
// restores, the palette library helpers, and the chord randomiser.

#include "ChordTestSupport.h"
#include "EngineTestRig.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordNoteLists.h"
#include "chords/PaletteFiles.h"
#include "core/Engine.h"
#include "core/PluginProcessor.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "library/presets/StateFraming.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace brc;
using namespace orvelle::test;
using orvelle::enginetest::EngineRig;

namespace
{
// A palette tree of major triads on these roots; each chord's notes start at onset * index.
juce::ValueTree paletteOf (std::initializer_list<int> roots, const juce::String& key = "C", double onset = 0.0)
{
    auto palette = makeTree (ids::CHORD_PALETTE_LIST, ids::chord_palette_name, "P", ids::chord_palette_key, key,
                             ids::chord_palette_mode, "Major");

    // An empty root list leaves the palette node without children; the cases about palettes
    // without chords below rely on that.
    for (const int root : roots)
    {
        auto chord = makeTree (ids::CHORD_ITEM, ids::chord_name, "", ids::tempo, 120.0);
        juce::ValueTree notes (ids::NOTE_LIST);
        // The index restarts at 0 for each chord, so all chords share one rhythm. With onset 0.25
        // and root 60 the notes are 60 at 0.0, 64 at 0.25 and 67 at 0.5; with the default onset
        // 0.0 the three start together.
        int i = 0;

        for (const int n : { root, root + 4, root + 7 })
            notes.appendChild (noteNode (n, 100, onset * i++, 0.25, n == root), nullptr);

        chord.appendChild (notes, nullptr);
        palette.appendChild (chord, nullptr);
    }

    return palette;
}

// Holds one engine rig per test together with handles into it. Tests change the chord manager or
// the preset state and then read the result through the helpers here, which look at both the
// manager's own objects and the preset tree.
struct BindingFixture : ::testing::Test
{
    // Must stay the first member: members are initialised in declaration order, and the references
    // below are taken from it.
    EngineRig rig;
    PresetManager& presets = rig.presets();
    ChordManager& manager = rig.engine().getChordManager();
    // A real folder on disk, so palettes written here outlive a single test until SetUp removes
    // them.
    juce::File chords = FileManager::getInstance()->getChordsFolder();

    void SetUp() override
    {
        // Removes the group folders directly below the chords folder with all their contents, so a
        // palette left by one test cannot turn up in another's listing or rhythms. The search is
        // not recursive and finds directories, so loose files at this level stay.
        for (const auto& folder : chords.findChildFiles (juce::File::findDirectories, false, "*"))
            folder.deleteRecursively();

        // Palettes saved with an empty group name end up in this folder, as the paths "My
        // Chords/linked.palette" and "My Chords/abs.palette" below show.
        chords.getChildFile ("My Chords").createDirectory();
        // Both locks start off, so an incoming preset may replace the palette and the session key;
        // a test that wants the chord lock turns it on itself.
        presets.getPresetExtras()->setChordLock (false);
        presets.setKeyLock (false);
    }

    // Looked up again at each call instead of being kept in a member, so the result belongs to the
    // preset state as it is now, also after a load.
    juce::ValueTree managerNode() { return presets.getPresetState().getChildWithName (ids::CHORD_MANAGER); }
    juce::ValueTree paletteNode() { return managerNode().getChildWithName (ids::CHORD_PALETTE_LIST); }

    // Takes the first note of each chord held by the manager, in palette order. For palettes built
    // by paletteOf that is the root, because it appends the root first.
    juce::Array<int> roots()
    {
        juce::Array<int> r;

        for (auto* item : manager.getPalette().getObjects())
            r.add (item->getNotes().chord.notes.getFirst());

        return r;
    }

    // Returns -1 when the manager has no config of this type, a value none of the tests expects,
    // so a missing config fails the comparison instead of crashing. A config that lacks the
    // property reads as 0.
    float configValue (int type, const juce::Identifier& id)
    {
        auto* config = manager.getTransformerConfigs().findByType (type);
        return config != nullptr ? static_cast<float> (config->state[id]) : -1.0f;
    }

    // The list is passed by value, but a ValueTree is a handle to shared data, so the edit reaches
    // the caller's tree. Without a config of the given type nothing changes.
    void setConfig (juce::ValueTree configList, int type, const juce::Identifier& id, float value)
    {
        for (auto config : configList)
            if (static_cast<int> (config[ids::tc_type]) == type)
                config.setProperty (id, value, nullptr);
    }

    // The current preset with another palette, strum time and arpeggiator gate.
    juce::ValueTree otherPreset (const juce::ValueTree& palette, float strumTime, float gate, const juce::String& path = {})
    {
        // A deep copy, so the edits below leave the state that is currently loaded untouched until
        // the test loads the result.
        auto preset = presets.getPresetState().createCopy();
        auto chordManager = preset.getChildWithName (ids::CHORD_MANAGER);
        auto oldPalette = chordManager.getChildWithName (ids::CHORD_PALETTE_LIST);
        // Refills the palette node inside the copy instead of swapping it for another node, so it
        // keeps its place under the chord manager. The source's children are copied, not moved,
        // and the argument stays usable.
        oldPalette.copyPropertiesAndChildrenFrom (palette, nullptr);
        chordManager.setProperty (ids::chord_palette_file_path, path, nullptr);
        auto configs = chordManager.getChildWithName (ids::TRANSFORMER_CONFIG_LIST);
        // Configs are matched by their type property, not by position: type 0 carries the strum
        // time and type 1 the arpeggiator gate.
        setConfig (configs, 0, ids::tc_strum_time, strumTime);
        setConfig (configs, 1, ids::tc_arp_gate_factor, gate);
        return preset;
    }

    // Runs a full round trip: the processor saves its state, the edit changes the decoded XML, and
    // the processor reads the re-encoded bytes back. A failed ASSERT in here leaves just this
    // helper, not the calling test, which goes on with its own checks.
    void restoreHostState (const std::function<void (juce::XmlElement&)>& edit)
    {
        juce::MemoryBlock saved;
        rig.processor.getStateInformation (saved);
        auto xml = content::readFramedXml (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_NE (xml, nullptr);
        edit (*xml);
        juce::MemoryBlock edited;
        content::writeFramedXml (*xml, edited);
        rig.processor.setStateInformation (edited.getData(), static_cast<int> (edited.getSize()));
        // The restore is not finished when setStateInformation returns, so the message loop is
        // pumped until the flag clears; the timers then get a further run before the test looks at
        // the result.
        ASSERT_TRUE (pumpUntil ([&] { return ! presets.isRestoringHostState(); }));
        runTimersFor (30);
    }
};

//==============================================================================
TEST_F (BindingFixture, WithoutTheChordLockThePresetBringsItsPaletteAndSettings)
{
    // Differs from the incoming palette in both roots and number of chords, so a load that changed
    // nothing would fail the checks.
    manager.replacePalette (paletteOf ({ 60, 62 }));
    // Starts the session on C, so the 2 expected further down can only come from the incoming
    // palette's key of D.
    presets.setSessionKey (0);

    ASSERT_TRUE (presets.loadPresetSync (otherPreset (paletteOf ({ 65, 67, 69 }, "D"), 0.1f, 0.3f)));

    EXPECT_EQ (roots(), (juce::Array<int> { 65, 67, 69 }));
    EXPECT_FLOAT_EQ (configValue (0, ids::tc_strum_time), 0.1f);
    EXPECT_FLOAT_EQ (configValue (1, ids::tc_arp_gate_factor), 0.3f);
    EXPECT_TRUE (presets.getPresetExtras()->getIsInlinePalette());
    EXPECT_EQ (presets.getPresetExtras()->getCurrentPalettePath(), "");
    EXPECT_EQ (presets.getSessionKeyRoot(), 2);  // the session follows the palette's key
    EXPECT_EQ (manager.getKeyTransposition(), 0);
    EXPECT_FALSE (manager.getDirtTracker().hasUnsavedChanges());

    // The palette that plays is the one in the preset tree.
    EXPECT_EQ (manager.getPalette().parent, paletteNode());
}

TEST_F (BindingFixture, TheChordLockKeepsThePaletteAndTransformerSettingsByType)
{
    manager.replacePalette (paletteOf ({ 60, 62 }));
    // The parent of the config objects is the live tree they are bound to, so the values set here
    // are those configValue reads back. They differ from the preset's 0.1 and 0.3.
    setConfig (manager.getTransformerConfigs().parent, 0, ids::tc_strum_time, 0.9f);
    setConfig (manager.getTransformerConfigs().parent, 1, ids::tc_arp_gate_factor, 0.5f);
    // Both sides name a palette file, so the test also shows that the lock keeps the path and not
    // just the chords.
    manager.setPaletteFilePath ("My Chords/kept.palette");
    presets.getPresetExtras()->setChordLock (true);

    ASSERT_TRUE (presets.loadPresetSync (otherPreset (paletteOf ({ 65, 67, 69 }), 0.1f, 0.3f, "My Chords/other.palette")));

    EXPECT_EQ (roots(), (juce::Array<int> { 60, 62 }));
    EXPECT_FLOAT_EQ (configValue (0, ids::tc_strum_time), 0.9f);
    EXPECT_FLOAT_EQ (configValue (1, ids::tc_arp_gate_factor), 0.5f);
    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/kept.palette");

    // What is saved with the preset is the palette that plays, not the preset's own.
    EXPECT_EQ (collectNoteListMidi (paletteNode().getChild (0).getChildWithName (ids::NOTE_LIST)),
               (juce::Array<int> { 60, 64, 67 }));
    // The incoming palette had three chords; two here means its third did not stay behind in the
    // tree.
    EXPECT_EQ (paletteNode().getNumChildren(), 2);
    EXPECT_EQ (manager.getPalette().parent, paletteNode());
}

TEST_F (BindingFixture, AnIncompleteTransformerListGetsTheDefaults)
{
    auto preset = otherPreset (paletteOf ({ 60 }), 0.1f, 0.3f);
    auto configs = preset.getChildWithName (ids::CHORD_MANAGER).getChildWithName (ids::TRANSFORMER_CONFIG_LIST);
    // Takes out the fourth config, leaving four of the five the manager expects.
    configs.removeChild (3, nullptr);
    ASSERT_EQ (configs.getNumChildren(), 4);

    ASSERT_TRUE (presets.loadPresetSync (preset));

    EXPECT_EQ (manager.getTransformerConfigs().size(), 5);
    // The preset asked for 0.1, yet 0.6 comes back: an incomplete list is replaced as a whole by
    // the defaults, and the entries that were present are not kept.
    EXPECT_FLOAT_EQ (configValue (0, ids::tc_strum_time), 0.6f);
    // The rebuilt configs must have their keys assigned too; type 2 sits one semitone above the
    // palette's base note.
    EXPECT_EQ (manager.getTransformerConfigs().findByType (2)->getBlackKeyPitch(), manager.paletteBaseNote() + 1);
}

TEST_F (BindingFixture, AnEmptyPresetPaletteLoadsItsFileAndCraftedPathsLoadNothing)
{
    manager.replacePalette (paletteOf ({ 64, 65 }));
    // The display name "Linked" becomes the file name linked.palette, in lower case, which is the
    // spelling used in the path below.
    ASSERT_TRUE (manager.saveCurrentPaletteWithName ("Linked", ""));

    // With no chords in the preset itself, the path is the only source for them, so roots 64 and
    // 65 must come from the file. The palette then counts as linked rather than inline.
    ASSERT_TRUE (presets.loadPresetSync (otherPreset (paletteOf ({}), 0.6f, 1.0f, "My Chords/linked.palette")));
    EXPECT_EQ (roots(), (juce::Array<int> { 64, 65 }));
    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/linked.palette");
    EXPECT_FALSE (presets.getPresetExtras()->getIsInlinePalette());

    // A palette in the data folder beside "Chords", reachable only by climbing out of it.
    const auto data = FileManager::getInstance()->getInstallFolder();
    const auto secret = data.getChildFile ("x");
    // Root 30 appears in no other palette of this test, so finding it among the roots proves that
    // this file was read.
    ASSERT_TRUE (writePaletteTree (paletteOf ({ 30 }), secret));
    const auto before = listTree (data);

    // Seen from the chords folder, "../x" and "My Chords/../../x" both lead to the file just
    // written, and the last entry names it by its absolute path. "../../x" climbs one folder
    // further.
    for (const auto& crafted : { juce::String ("../x"), juce::String ("../../x"), juce::String ("My Chords/../../x"),
                                 secret.getFullPathName() })
    {
        ASSERT_TRUE (presets.loadPresetSync (otherPreset (paletteOf ({}), 0.6f, 1.0f, crafted))) << crafted;
        EXPECT_FALSE (roots().contains (30)) << crafted;
        EXPECT_EQ (manager.getCurrentPalettePath(), "") << crafted;

        // The same path now arrives by the second route, the host state, where it is stored in the
        // extras and not in the chord manager node.
        restoreHostState ([&] (juce::XmlElement& xml)
                          {
                              xml.getChildByName (ids::PRESETEXTRAS)->setAttribute (ids::currentPalettePath, crafted);
                              xml.getChildByName (ids::PRESETEXTRAS)->setAttribute (ids::isInlinePalette, false);
                              auto* palette = xml.getChildByName (ids::PRESET)->getChildByName (ids::CHORD_MANAGER)
                                                  ->getChildByName (ids::CHORD_PALETTE_LIST);
                              // Chords stored in the state would fill the palette by themselves;
                              // without them the path is what remains to load from.
                              palette->deleteAllChildElements();
                          });
        EXPECT_FALSE (roots().contains (30)) << crafted;
    }

    // Compares the whole folder listing with the one taken before the loop, so the loads and
    // restores may neither add nor remove an entry.
    EXPECT_EQ (listTree (data), before);
    // SetUp clears folders inside the chords folder only, so this file beside it has to be removed
    // here.
    secret.deleteFile();
}

TEST_F (BindingFixture, AHostRestoreStoresPalettePathsRelativeAndSwitchesTheTransformerOn)
{
    manager.replacePalette (paletteOf ({ 62 }));
    ASSERT_TRUE (manager.saveCurrentPaletteWithName ("Abs", ""));
    // Points into the chords folder, so it can be expressed relative to it: the restore must turn
    // it into "My Chords/abs.palette".
    const auto absolute = chords.getChildFile ("My Chords/abs.palette").getFullPathName();

    restoreHostState ([&] (juce::XmlElement& xml)
                      {
                          auto* extras = xml.getChildByName (ids::PRESETEXTRAS);
                          extras->setAttribute (ids::currentPalettePath, absolute);
                          extras->setAttribute (ids::isInlinePalette, false);
                          extras->setAttribute (ids::activeTransformerType, 1);

                          // A state whose playlist never chose a palette file of its own.
                          for (auto* preset : xml.getChildIterator())
                              if (auto* chordManager = preset->getChildByName (ids::CHORD_MANAGER))
                                  if (auto* configs = chordManager->getChildByName (ids::TRANSFORMER_CONFIG_LIST))
                                      for (auto* config : configs->getChildIterator())
                                          config->removeAttribute (ids::tc_selected_palette_relative_path);
                      });

    // The playlist's palette file comes with the state as the host saved it (none here), so the
    // state the host reads back is the one it restored.
    auto* playlist = manager.getTransformerConfigs().findByType (2);
    ASSERT_NE (playlist, nullptr);
    EXPECT_FALSE (playlist->state.hasProperty (ids::tc_selected_palette_relative_path));
    EXPECT_EQ (presets.getPresetExtras()->getCurrentPalettePath(), "My Chords/abs.palette");
    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/abs.palette");
    // The key is compared with the one belonging to type 1, so the restored type number has to be
    // translated into that transformer's key on the keyboard.
    EXPECT_EQ (manager.getActiveTransformerKey(), manager.getTransformerConfigs().findByType (1)->getBlackKeyPitch());
}

TEST_F (BindingFixture, AHostRestoreKeepsTheStoredUnsavedChangesFlag)
{
    manager.replacePalette (paletteOf ({ 60 }));

    // Both values are tried, because one alone could match whatever the restore leaves by default.
    // The second pass saves the state left by the first, so true must also give way to false.
    for (const bool unsaved : { true, false })
    {
        restoreHostState ([&] (juce::XmlElement& xml)
                          { xml.getChildByName (ids::PRESETEXTRAS)->setAttribute (ids::paletteHasUnsavedChanges, unsaved); });
        EXPECT_EQ (manager.getDirtTracker().hasUnsavedChanges(), unsaved);
        EXPECT_EQ (roots(), (juce::Array<int> { 60 }));
    }
}

TEST_F (BindingFixture, OnlyChangesOutsideThePaletteStopTheChordMidiPlayer)
{
    manager.replacePalette (paletteOf ({ 60, 62 }));
    // Processing a block takes up any pending stop request, as the end of the test shows, so the
    // checks below start from a cleared flag.
    rig.processBlock (64);
    ASSERT_FALSE (manager.isChordMidiStopRequested());

    // Adding a note and clearing the chords are both changes below the palette node, one made
    // through the tree and one through the manager's objects. Neither may raise the request.
    paletteNode().getChild (0).getChildWithName (ids::NOTE_LIST).appendChild (noteNode (72), nullptr);
    manager.getPalette().clear();
    EXPECT_FALSE (manager.isChordMidiStopRequested());

    // Grooves live outside the palette node, so this change does raise the request, and the next
    // processed block takes it up again.
    manager.getGrooves().addGrooveFromTimes ({ 0.0, 0.5 });
    EXPECT_TRUE (manager.isChordMidiStopRequested());
    rig.processBlock (64);
    EXPECT_FALSE (manager.isChordMidiStopRequested());
}

TEST_F (BindingFixture, DetectedChordsBecomeChordsAndGrooves)
{
    Chord rhythmic;
    rhythmic.notes = { 60, 64, 67 };
    // One start per note, in note order. The second note begins later than the third, so the
    // groove check also shows that the times are not sorted.
    rhythmic.noteStarts = { 0.0, 0.5, 0.0 };
    Chord plain;
    plain.notes = { 62, 65, 69 };

    manager.addChordsToPalette ({ rhythmic, plain });

    EXPECT_EQ (roots(), (juce::Array<int> { 60, 62 }));
    const auto grooves = manager.getGrooves().collectGrooves();
    // Both chords enter the palette, but the plain one has no note starts and therefore adds no
    // groove.
    ASSERT_EQ (grooves.size(), 1u);
    EXPECT_EQ (grooves[0].times, (std::vector<float> { 0.0f, 0.5f, 0.0f }));
}

//==============================================================================
TEST (PaletteLibraryHelpers, TidyNames)
{
    // Pairs of input and expected name. Underscores, hyphens and runs of blanks become single
    // spaces, the ends are trimmed and each word gets one leading capital; a tab is kept but still
    // begins a new word. A name with nothing left falls back to "Untitled Chords".
    const std::pair<const char*, const char*> cases[] = {
        { "my_cool-palette", "My Cool Palette" },
        { "  A__B  ", "A B" },
        { "___", "Untitled Chords" },
        { "", "Untitled Chords" },
        { "LOUD chords", "Loud Chords" },
        { "a\tb", "A\tB" },
        // Letters beyond ASCII are cased too, whatever the program's locale: "ete_mineur" with
        // accents, Greek "ALPHA beta", Cyrillic "zhuk".
        { "\xc3\xa9t\xc3\xa9_mineur", "\xc3\x89t\xc3\xa9 Mineur" },
        { "\xce\x91\xce\x9b\xce\xa6\xce\x91 \xce\xb2\xce\xb7\xcf\x84\xce\xb1", "\xce\x91\xce\xbb\xcf\x86\xce\xb1 \xce\x92\xce\xb7\xcf\x84\xce\xb1" },
        { "\xd0\xb6\xd1\x83\xd0\xba", "\xd0\x96\xd1\x83\xd0\xba" },
    };

    // Both sides are wrapped as UTF-8 explicitly, since juce::String does not read a plain char
    // pointer as UTF-8 and the accented cases would be garbled.
    for (const auto& [in, out] : cases)
        EXPECT_EQ (tidyPaletteName (juce::CharPointer_UTF8 (in)), juce::String (juce::CharPointer_UTF8 (out))) << in;
}

TEST (PaletteLibraryHelpers, TransposeSkipsNotesWithoutAPitch)
{
    juce::ValueTree list (ids::NOTE_LIST);
    list.appendChild (noteNode (60), nullptr);
    list.appendChild (makeTree (ids::NOTE, ids::midi, -1), nullptr);
    list.appendChild (makeTree (ids::NOTE), nullptr);
    // Down two semitones takes 60 to 58, while the note stored as -1 must not become -3. The note
    // without a pitch property also reads as -1, and the list keeps its three entries.
    transposeNoteList (list, -2, nullptr);
    EXPECT_EQ (collectNoteListMidi (list), (juce::Array<int> { 58, -1, -1 }));
}

TEST_F (BindingFixture, PlaylistTimeFollowsTheTempoThePaletteWasMadeAt)
{
    struct Case
    {
        double paletteTempo, hostTempo;
        // The expected value follows host tempo divided by palette tempo. In the table, ratios
        // from 1.5 to 2.2 give 0.5 and ratios from 0.45 to 0.55 give 2; anything else gives 1. The
        // edges are tested closely: 220 over 100 gives 0.5 but 230 over 100 gives 1, and 110 over
        // 200 gives 2 but 112 over 200 gives 1.
        float multiplier;
    };
    // A tempo of 0 or less, the host's or the palette's, counts as 120 bpm; a palette without
    // chords (paletteTempo -1 here) was made at 120 bpm.
    const Case cases[] = { { 60, 120, 0.5f },  { 120, 60, 2.0f },   { 120, 100, 1.0f }, { 100, 220, 0.5f },
                           { 100, 230, 1.0f }, { 100, 150, 0.5f },  { 200, 90, 2.0f },  { 200, 110, 2.0f }, { 200, 112, 1.0f },
                           { 60, 0, 0.5f },    { 0, 240, 0.5f },    { -1, 60, 2.0f },   { -1, 120, 1.0f } };

    for (const auto& c : cases)
    {
        auto palette = c.paletteTempo < 0 ? paletteOf ({}) : paletteOf ({ 60 });

        // Overwrites the 120 that paletteOf puts on the chord. Zero is written as it is, so the
        // fallback for a stored tempo of 0 is tested separately from the palette without chords.
        if (c.paletteTempo >= 0)
            palette.getChild (0).setProperty (ids::tempo, c.paletteTempo, nullptr);

        // The palette and the host tempo are both in place before the match is requested, since
        // the multiplier depends on the two together.
        manager.replacePalette (palette);
        manager.setTempoForTesting (c.hostTempo);
        manager.matchPlaylistTimeToTempo();
        EXPECT_FLOAT_EQ (configValue (2, ids::tc_groove_time_multiplier), c.multiplier) << c.paletteTempo << " at " << c.hostTempo;
    }
}

TEST_F (BindingFixture, TheLibraryIsListedAfreshAndFindsTheCurrentPalette)
{
    const auto pack = chords.getChildFile ("Pack");
    // With an onset of 0.5 the notes of both chords start at 0.0, 0.5 and 1.0.
    ASSERT_TRUE (writePaletteTree (paletteOf ({ 60, 62 }, "C", 0.5), pack.getChildFile ("one.palette")));
    auto unnamed = paletteOf ({ 64 });
    // Without a stored name the entry has to take its name from the file, hence the "two" expected
    // below.
    unnamed.removeProperty (ids::chord_palette_name, nullptr);
    // Drops the start of the first note, leaving two starts of 0.0. The missing one must be
    // skipped rather than counted as a third 0.0.
    unnamed.getChild (0).getChildWithName (ids::NOTE_LIST).getChild (0).removeProperty (ids::start_time_in_beats, nullptr);
    ASSERT_TRUE (writePaletteTree (unnamed, pack.getChildFile ("two.palette")));

    manager.refreshPaletteList();
    // The count after one refresh is the reference; two more refreshes must rebuild the list and
    // not append to it.
    const auto rhythmsOnce = manager.getPaletteRhythms().size();
    manager.refreshPaletteList();
    manager.refreshPaletteList();
    EXPECT_EQ (manager.getPaletteRhythms().size(), rhythmsOnce);

    // one.palette: two chords of three onsets; two.palette: the starts present (two of three).
    ASSERT_EQ (rhythmsOnce, 2u);
    EXPECT_EQ (manager.getPaletteRhythms()[0].chordStarts,
               (std::vector<std::vector<double>> { { 0.0, 0.5, 1.0 }, { 0.0, 0.5, 1.0 } }));
    EXPECT_EQ (manager.getPaletteRhythms()[1].name, "two");
    EXPECT_EQ (manager.getPaletteRhythms()[1].chordStarts, (std::vector<std::vector<double>> { { 0.0, 0.0 } }));

    std::vector<PaletteEntry> listed;
    manager.appendPaletteEntriesForGroup ("Pack", listed);
    // An unknown group adds nothing and leaves the entries already collected in place.
    manager.appendPaletteEntriesForGroup ("Nowhere", listed);
    ASSERT_EQ (listed.size(), 2u);
    EXPECT_EQ (listed[1].name, "two");

    // The current palette is looked up by its name, and an empty name must match no entry.
    manager.setPaletteName ("two");
    ASSERT_TRUE (manager.findCurrentPaletteEntry().has_value());
    EXPECT_EQ (manager.findCurrentPaletteEntry()->relativePath, "Pack/two.palette");
    manager.setPaletteName ("");
    EXPECT_FALSE (manager.findCurrentPaletteEntry().has_value());

    // Sets a path first, so the empty path checked below is the work of newChords.
    manager.setPaletteFilePath ("Pack/two.palette");
    manager.newChords();
    EXPECT_EQ (manager.getPalette().size(), 0);
    EXPECT_EQ (manager.getCurrentPalettePath(), "");
    EXPECT_EQ (paletteNode()[ids::chord_palette_name].toString(), "New Chords");
}

//==============================================================================
struct RandomiserFixture : BindingFixture
{
    // The notes of every chord as played, in palette order.
    std::vector<std::vector<std::pair<int, double>>> snapshot()
    {
        std::vector<std::vector<std::pair<int, double>>> all;

        for (auto* item : manager.getPalette().getObjects())
        {
            std::vector<std::pair<int, double>> notes;

            // Reads the tree and not the chord object, so pitches and starts are those stored in
            // the preset. A note without a start reads as 0.0.
            for (const auto& n : item->state.getChildWithName (ids::NOTE_LIST))
                notes.emplace_back (static_cast<int> (n[ids::midi]), static_cast<double> (n[ids::start_time_in_beats]));

            all.push_back (notes);
        }

        return all;
    }

    // The distinct start times over all chords. The steps used in these tests are multiples of
    // 0.25, which a double holds exactly, so comparing them with == is reliable.
    std::set<double> onsets()
    {
        std::set<double> all;

        for (const auto& chord : snapshot())
            for (const auto& [midi, start] : chord)
                all.insert (start);

        return all;
    }
};

TEST_F (RandomiserFixture, RhythmsComeFromTheGroupFolderAndSeedsRepeat)
{
    const auto pack = chords.getChildFile ("Pack");
    // Offers a second rhythm with starts at 0.0, 0.75 and 1.5, next to the palette's own 0.0, 0.25
    // and 0.5.
    ASSERT_TRUE (writePaletteTree (paletteOf ({ 50 }, "C", 0.75), pack.getChildFile ("other.palette")));
    // XML that breaks off in its first tag: a palette that cannot be parsed must not keep the
    // randomiser from using the others in the folder.
    ASSERT_TRUE (pack.getChildFile ("broken.palette").replaceWithText ("<CHORD_PALETTE_LIST"));

    // C major's I, ii (as a major shape: the randomiser keeps the chord's own pitch classes) and V.
    manager.replacePalette (paletteOf ({ 60, 62, 67 }, "C", 0.25));
    // Saving into "Pack" sets the current path, and its folder is where the randomiser looks for
    // rhythms; without this step there would be no group to draw from.
    ASSERT_TRUE (manager.saveCurrentPaletteWithName ("Set", "Pack"));
    ASSERT_EQ (manager.getCurrentPalettePath(), "Pack/set.palette");

    // Taken before the first run, as the measure for both the allowed pitch classes and the change
    // each chord must show.
    const auto original = snapshot();
    manager.randomizeChordRhythms (42);
    const auto first = snapshot();

    // Rhythms of the folder's palettes (0.25 and 0.75 steps), never a pitch class foreign to the chord.
    for (const double onset : onsets())
        EXPECT_TRUE (onset == 0.0 || onset == 0.25 || onset == 0.5 || onset == 0.75 || onset == 1.5) << onset;
    // Starts at 0.0 alone would pass the loop above, so at least one start from a rhythm with
    // distinct steps is required as well.
    EXPECT_TRUE (onsets().count (0.75) || onsets().count (1.5) || onsets().count (0.25));

    for (size_t i = 0; i < first.size(); ++i)
    {
        // Pitches are compared modulo 12, so a note may move by octaves: the chord on 60 allows
        // classes 0, 4 and 7, and 72 or 76 would pass while 62 would not.
        std::set<int> allowed;
        for (const auto& [midi, start] : original[i])
            allowed.insert (midi % 12);
        for (const auto& [midi, start] : first[i])
            EXPECT_TRUE (allowed.count (midi % 12)) << "chord " << i << " note " << midi;
        EXPECT_NE (first[i], original[i]) << "chord " << i;
    }

    // The same seed gives the same result: each run starts from the chords as last set.
    manager.randomizeChordRhythms (42);
    EXPECT_EQ (snapshot(), first);
    // Guards against a result that ignores the seed, which would pass the repeat check above.
    manager.randomizeChordRhythms (43);
    EXPECT_NE (snapshot(), first);
}

TEST_F (RandomiserFixture, WithoutAGroupFolderTheChordsKeepTheirOwnTiming)
{
    manager.replacePalette (paletteOf ({ 60, 65 }));
    // An empty path names no group folder, so there are no rhythms to borrow.
    manager.setPaletteFilePath ("");
    manager.randomizeChordRhythms (7);

    // The chords were built with all notes at 0.0, so any other start would be a timing the
    // randomiser made up. The size check below adds that no note is lost or doubled; pitches are
    // left unchecked.
    EXPECT_EQ (onsets(), (std::set<double> { 0.0 }));
    for (const auto& chord : snapshot())
        EXPECT_EQ (chord.size(), 3u);
}
} // namespace
