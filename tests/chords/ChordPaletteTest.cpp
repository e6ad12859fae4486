/*
 * Checks ChordPalette as the link between a tree of chord nodes, the ChordItem objects over them,
 * and the cache of chord records that the audio side reads. Edits of the tree reach the palette
 * through its listener: added, removed and moved chords show in the cache at once, while property
 * edits are gathered and cost one rebuild when the timers run. Messages arrive later still, so
 * tests pump the loop before they count them. The last tests cover the dirt tracker, which
 * compares a palette with its saved state, and a trip of the whole model through XML.
 */
#include "ChordTestSupport.h"

#include "chords/ChordGroovesList.h"
#include "chords/ChordItem.h"
#include "chords/ChordPalette.h"
#include "chords/ChordStyleLoader.h"
#include "chords/MidiList.h"
#include "chords/PaletteDirtTracker.h"
#include "chords/TransformerConfigList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using namespace orvelle::test;

namespace
{
/** Counts property-change callbacks of a tree. */
struct PropertyCounter : juce::ValueTree::Listener
{
    // Listeners belong to a ValueTree object and not to the data it refers to, so the counter
    // registers on its own member; the parameter is gone once the constructor returns.
    explicit PropertyCounter (juce::ValueTree t) :
        tree (t) { tree.addListener (this); }
    ~PropertyCounter() override { tree.removeListener (this); }
    // A ValueTree listener hears its whole subtree, so property changes of nested chords and notes
    // would count too.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }

    juce::ValueTree tree;
    int changes = 0;
};

// Member order matters: the palette is built from the undo manager, the loader and the node, so
// these come first and are destroyed after it. The recorder comes last and dies before the
// palette, which is why TearDown has to remove it.
struct PaletteFixture : ::testing::Test
{
    juce::UndoManager undo;
    ChordStyleLoader styles;
    juce::ValueTree node { ids::CHORD_PALETTE_LIST };
    std::unique_ptr<ChordPalette> palette = std::make_unique<ChordPalette> (&undo, styles, node);
    MessageRecorder recorder;

    void SetUp() override { palette->addListener (&recorder, true); }
    void TearDown() override { palette->removeListener (&recorder); }

    // Chord i has the notes 60 + i, 64 + i and 67 + i, so a first note of 61 identifies the second
    // chord. The additions are recorded in whatever undo transaction is open.
    void addChords (int count)
    {
        for (int i = 0; i < count; ++i)
            node.appendChild (oldChordNode ("C", { 60 + i, 64 + i, 67 + i }), &undo);
    }

    /** The note lists the audio thread would play now. */
    juce::Array<juce::Array<int>> cachedNotes()
    {
        juce::Array<juce::Array<int>> notes;

        // Asking for the cache is not a mere look: it takes over the newest one, after which none
        // is pending. A null cache gives an empty result here.
        if (const auto* cache = palette->getChordsCache())
            for (const auto& record : *cache)
                notes.add (record.chord.notes);

        return notes;
    }
};
} // namespace

//==============================================================================
TEST_F (PaletteFixture, NewNodeGainsDefaults)
{
    // The name's default is empty, and a missing property would read as an empty string too, so
    // its presence is checked separately.
    EXPECT_TRUE (node.hasProperty (ids::chord_palette_name));
    EXPECT_EQ (node[ids::chord_palette_name].toString(), "");
    EXPECT_EQ (node[ids::chord_palette_key].toString(), "C");
    EXPECT_EQ (node[ids::chord_palette_mode].toString(), "Maj");
    EXPECT_FALSE (undo.canUndo());
    ASSERT_NE (palette->getChordsCache(), nullptr) << "an empty cache is handed over at once";
    EXPECT_TRUE (palette->getChordsCache()->isEmpty());
}

TEST_F (PaletteFixture, KeyAndModeTexts)
{
    // Pitch classes outside 0..11 give "C" and do not wrap: -1 would otherwise be "B".
    for (const auto& [pitchClass, text] : { std::pair { 1, "C#" }, std::pair { 11, "B" }, std::pair { 12, "C" },
                                            std::pair { -1, "C" }, std::pair { 6, "F#" }, std::pair { 0, "C" } })
    {
        palette->setPaletteKey (pitchClass);
        EXPECT_EQ (node[ids::chord_palette_key].toString(), text) << pitchClass;
    }

    // The modes run from 1 to 11; a number on either side, 0 or 12, stores an empty text.
    for (const auto& [mode, text] : { std::pair { 10, "Melodic Minor" }, std::pair { 0, "" }, std::pair { 1, "Major" },
                                      std::pair { 11, "Harmonic Minor" }, std::pair { 12, "" }, std::pair { 9, "Locrian" } })
    {
        palette->setMode (mode);
        EXPECT_EQ (node[ids::chord_palette_mode].toString(), text) << mode;
    }
}

TEST_F (PaletteFixture, SameKeyWritesNothingButRebuilds)
{
    // The first call stores the key, so that the second finds it there already. The counter and
    // the rebuild count are taken between the two and see the second call alone.
    palette->setPaletteKey (2);
    PropertyCounter counter (node);
    const int rebuilds = palette->getNumCacheRebuilds();

    palette->setPaletteKey (2);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (palette->getNumCacheRebuilds(), rebuilds + 1);
}

TEST_F (PaletteFixture, ChordsFromChordRecords)
{
    struct Case
    {
        const char* label;
        Chord chord;
        const char* name;
        juce::Array<int> velocities;
        juce::Array<double> starts;
        juce::Array<double> lengths;
        juce::Array<bool> roots;
    };

    auto chord = [] (juce::Array<int> notes, juce::String name, juce::Array<int> velocities, juce::Array<double> starts,
                     juce::Array<double> lengths, std::optional<int> root)
    {
        Chord c;
        c.notes = notes;
        c.name = name;
        c.velocities = velocities;
        c.noteStarts = starts;
        c.noteLengths = lengths;
        c.root = root;
        return c;
    };

    // Arrays shorter than the notes are filled with velocity 100, start 0.0 and length 0.25, so {
    // 2.0, 1.0 } becomes 2.0, 1.0, 0.25. One note at most is flagged: the first that equals the
    // root, as in 60, 72, 60 with root 60, or the first note when no root is given.
    const Case cases[] = {
        { "one velocity, no lengths", chord ({ 60, 64, 67 }, "C", { 77 }, {}, {}, std::nullopt), "C", { 77, 100, 100 },
          { 0.0, 0.0, 0.0 }, { 0.25, 0.25, 0.25 }, { true, false, false } },
        { "repeated root", chord ({ 60, 72, 60 }, "C", {}, {}, {}, 60), "C", { 100, 100, 100 }, { 0.0, 0.0, 0.0 },
          { 0.25, 0.25, 0.25 }, { true, false, false } },
        { "root inside", chord ({ 60, 64, 67 }, "C/E", {}, { 0.5, 1.0, 1.5 }, { 2.0, 1.0 }, 64), "C/E",
          { 100, 100, 100 }, { 0.5, 1.0, 1.5 }, { 2.0, 1.0, 0.25 }, { false, true, false } },
        // An unnamed chord takes its shape's name: one note has no symbol, so its root's name.
        { "unnamed with notes", chord ({ 50 }, "", {}, {}, {}, std::nullopt), "D", { 100 }, { 0.0 }, { 0.25 }, { true } },
        { "unnamed without notes", chord ({}, "", {}, {}, {}, std::nullopt), "?", {}, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        auto* item = ChordItem::createFromChord (*palette, c.chord, 96.0f);
        ASSERT_NE (item, nullptr) << c.label;
        // The items pile up in one palette over the cases, so the new one has to be the last. A
        // chord without notes is added as well.
        EXPECT_EQ (item, palette->getObjects().getLast()) << c.label;
        EXPECT_EQ (item->chordName.get(), c.name) << c.label;
        EXPECT_FLOAT_EQ (item->tempo.get(), 96.0f) << c.label;

        juce::Array<int> velocities;
        juce::Array<double> starts, lengths;
        juce::Array<bool> roots;

        for (auto* note : item->notes.getObjects())
        {
            velocities.add (note->velocity.get());
            starts.add (note->startTimeInBeats.get());
            lengths.add (note->durationInBeats.get());
            roots.add (note->isRoot.get());
        }

        EXPECT_EQ (velocities, c.velocities) << c.label;
        EXPECT_EQ (starts, c.starts) << c.label;
        EXPECT_EQ (lengths, c.lengths) << c.label;
        EXPECT_EQ (roots, c.roots) << c.label;
    }

    // The additions are undoable edits.
    undo.undo();
    // No transaction was opened between the cases, so one undo takes back all the chords together.
    EXPECT_EQ (palette->size(), 0);
}

TEST_F (PaletteFixture, VoicingsAreGeneratedOnlyWhenNoneAreStored)
{
    auto* added = palette->createChordItem ("Am", chordNotes ({ { 57, 100, 0.0, 1.0, true }, { 60 }, { 64 } }), 120.0f);
    ASSERT_NE (added, nullptr);
    EXPECT_GT (added->voicings.size(), 0);

    // This node arrives with a voicing of its own, the single note 45. A count of 1 after loading
    // shows that nothing was generated beside it or in its place.
    auto stored = oldChordNode ("Am", { 57, 60, 64 });
    auto voicings = makeTree (ids::VOICINGS_LIST);
    auto entry = makeTree (ids::VOICING_ENTRY);
    auto list = makeTree (ids::NOTE_LIST);
    list.appendChild (noteNode (45), nullptr);
    entry.appendChild (list, nullptr);
    voicings.appendChild (entry, nullptr);
    stored.appendChild (voicings, nullptr);
    node.appendChild (stored, nullptr);

    ASSERT_EQ (palette->size(), 2);
    EXPECT_EQ (palette->getObjects()[1]->voicings.size(), 1);
    EXPECT_EQ (palette->getObjects()[1]->copyNoteList().voicings[0], (juce::Array<int> { 45 }));
}

TEST_F (PaletteFixture, ClearIsAnnouncedAndUndoable)
{
    addChords (7);
    // Separates the additions from the clearing, so that the undo below brings the seven chords
    // back instead of removing them as well.
    undo.beginNewTransaction();
    // Lets the messages of the additions arrive before the recorder is emptied; otherwise they
    // could turn up among those of clear().
    runTimersFor (20);
    recorder.ids.clear();
    const auto before = node.createCopy();

    palette->clear();
    EXPECT_EQ (palette->size(), 0);
    EXPECT_TRUE (cachedNotes().isEmpty());
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count (messageIds::ChordPaletteCleared) == 1; }));
    // Runs on after the first match, so that a second "cleared" message or a late removal would
    // still be counted.
    runTimersFor (20);
    EXPECT_EQ (recorder.count (messageIds::ChordItemRemoved), 7);
    EXPECT_EQ (recorder.count (messageIds::ChordPaletteCleared), 1);

    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (node.isEquivalentTo (before));
    ASSERT_EQ (palette->size(), 7);

    // Comparing two ValueTrees with == asks whether they refer to the same data, not whether they
    // look alike. The items made again by the undo must wrap the palette's own nodes, in the same
    // order.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (palette->getObjects()[i]->state, node.getChild (i));

    EXPECT_EQ (cachedNotes().size(), 7);
    EXPECT_EQ (cachedNotes()[6], (juce::Array<int> { 66, 70, 73 }));
}

TEST_F (PaletteFixture, RebuildFromTreeKeepsEveryChord)
{
    addChords (2);
    juce::ValueTree other (ids::CHORD_PALETTE_LIST);
    other.setProperty (ids::chord_palette_name, "Nine", nullptr);

    for (int i = 0; i < 9; ++i)
        other.appendChild (oldChordNode ("C", { 40 + i }), nullptr);

    runTimersFor (20);
    recorder.ids.clear();
    // The two chords already there are replaced and not added to, so 9 remain and not 11. The
    // source has a name but no key or mode.
    palette->rebuildFromTree (other);

    EXPECT_EQ (palette->size(), 9);
    EXPECT_EQ (palette->paletteName.get(), "Nine");
    EXPECT_EQ (node[ids::chord_palette_key].toString(), "C") << "missing defaults are written";
    EXPECT_EQ (cachedNotes().size(), 9);
    EXPECT_EQ (cachedNotes()[8], (juce::Array<int> { 48 }));
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count (messageIds::ChordPaletteRebuilt) == 1; }));
    EXPECT_EQ (recorder.count (messageIds::ChordItemAdded), 0) << "one pass, no messages per chord";
}

TEST_F (PaletteFixture, RebindToAnotherNode)
{
    addChords (3);
    juce::ValueTree other (ids::CHORD_PALETTE_LIST);
    other.appendChild (oldChordNode ("D", { 62, 66, 69 }), nullptr);

    // Unlike rebuildFromTree, this makes the given tree itself the palette's node, so the missing
    // defaults are written into it.
    palette->rebindToTree (other);
    EXPECT_EQ (palette->size(), 1);
    EXPECT_EQ (other[ids::chord_palette_mode].toString(), "Maj");
    EXPECT_EQ (cachedNotes(), (juce::Array<juce::Array<int>> { juce::Array<int> { 62, 66, 69 } }));

    // The palette follows its new node, and no longer the old one.
    other.appendChild (oldChordNode ("E", { 64 }), nullptr);
    node.appendChild (oldChordNode ("F", { 65 }), nullptr);
    // 1 chord plus the one added to the new node makes 2; a palette still listening to the old
    // node would have 3.
    EXPECT_EQ (palette->size(), 2);
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count (messageIds::ChordPaletteRebuilt) == 1; }));
}

TEST_F (PaletteFixture, PropertyEditsInOnePassCostOneRebuild)
{
    addChords (3);
    // Lets work left over from adding the chords finish first, so that the rebuild count below is
    // a settled starting point.
    runTimersFor (20);
    const int rebuilds = palette->getNumCacheRebuilds();
    auto notes = node.getChild (1).getChildWithName (ids::NOTE_LIST);

    notes.getChild (0).setProperty (ids::velocity, 11, nullptr);
    notes.getChild (1).setProperty (ids::velocity, 22, nullptr);
    node.getChild (2).setProperty (ids::chord_name, "X", nullptr);
    // The three edits have only been noted so far; the rebuild waits for the timers. Code that
    // needs the cache right after a property edit has to call rebuildChordsCache() itself.
    EXPECT_EQ (palette->getNumCacheRebuilds(), rebuilds);

    runTimersFor (50);
    EXPECT_EQ (palette->getNumCacheRebuilds(), rebuilds + 1);
    ASSERT_NE (palette->getChordsCache(), nullptr);
    EXPECT_EQ ((*palette->getChordsCache())[1].chord.velocities[0], 11);
    EXPECT_EQ ((*palette->getChordsCache())[1].chord.velocities[1], 22);

    // Adding a note inside a chord is no property change and no chord of the palette.
    auto extra = noteNode (80);
    notes.appendChild (extra, nullptr);
    runTimersFor (50);
    // The added note is in the tree but caused no rebuild, so the cached chord keeps its former
    // notes until something else rebuilds the cache.
    EXPECT_EQ (palette->getNumCacheRebuilds(), rebuilds + 1);
    EXPECT_EQ (palette->size(), 3);
}

TEST_F (PaletteFixture, AudioSideSeesTheNewestCacheInPaletteOrder)
{
    addChords (2);
    // Takes the cache left by the additions, so the pending one seen below comes from the edits
    // that follow.
    palette->getChordsCache();

    node.getChild (0).getChildWithName (ids::NOTE_LIST).getChild (0).setProperty (ids::midi, 30, nullptr);
    palette->rebuildChordsCache();
    node.getChild (0).getChildWithName (ids::NOTE_LIST).getChild (0).setProperty (ids::midi, 31, nullptr);
    palette->rebuildChordsCache(); // the first never reaches the audio side

    // Two rebuilds leave one cache waiting, the newer. Reading it gives 31 and clears the pending
    // state; the version with 30 is skipped, not queued.
    EXPECT_TRUE (palette->isChordsCachePending());
    EXPECT_EQ (cachedNotes()[0][0], 31);
    EXPECT_FALSE (palette->isChordsCachePending());

    runTimersFor (20);
    recorder.ids.clear();
    node.moveChild (0, 1, nullptr);
    // No timer ran since the move, so a new order reaches the cache at once. The chord starting
    // with 31 is now second, and the other, starting with 61, is first.
    EXPECT_EQ (cachedNotes()[1][0], 31);
    EXPECT_EQ (cachedNotes()[0][0], 61);
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count (messageIds::ChordPaletteOrderChanged) == 1; }));
}

TEST_F (PaletteFixture, CacheUsesTransformedNotesOnlyWhenTheyExist)
{
    auto transformed = oldChordNode ("C", { 60, 64, 67 });
    // Set before the node joins the palette, so that loading it builds the transformed notes. The
    // second chord gets the same type only after it was added and therefore has none.
    transformed.setProperty (ids::applied_transformation_type, 2, nullptr);
    transformed.setProperty (ids::applied_inversion_amount, -1, nullptr);
    node.appendChild (transformed, nullptr);
    ASSERT_TRUE (transformed.getChildWithName (ids::TRANSFORMED_NOTE_LIST).isValid());

    auto missing = oldChordNode ("C", { 60, 64, 67 });
    node.appendChild (missing, nullptr);
    missing.setProperty (ids::applied_transformation_type, 2, nullptr);
    // The property edit alone would rebuild only once the timers run, so the cache is rebuilt by
    // hand before it is read.
    palette->rebuildChordsCache();

    // Inversion -1 of 60, 64, 67: the 64 falls an octave to 52, the others keep their pitch, and
    // the order becomes 67, 52, 60.
    EXPECT_EQ (cachedNotes()[0], (juce::Array<int> { 67, 52, 60 }));
    EXPECT_EQ (cachedNotes()[1], (juce::Array<int> { 60, 64, 67 }));
}

//==============================================================================
TEST (PaletteDirt, FollowsEditsSavesAndUndo)
{
    juce::UndoManager undo;
    ChordStyleLoader styles;
    juce::ValueTree node (ids::CHORD_PALETTE_LIST);
    ChordPalette palette (&undo, styles, node);
    node.appendChild (oldChordNode ("C", { 60, 64, 67 }), nullptr);

    PaletteDirtTracker tracker (node);
    juce::Array<bool> heard;
    tracker.onDirtChanged = [&heard] (bool dirty) { heard.add (dirty); };
    // Sets the state to compare with and reports it: the callback hears false although nothing was
    // dirty before.
    tracker.resetSnapshot();
    EXPECT_EQ (heard, (juce::Array<bool> { false }));
    EXPECT_FALSE (tracker.hasUnsavedChanges());

    auto velocity = node.getChild (0).getChildWithName (ids::NOTE_LIST).getChild (0);
    undo.beginNewTransaction();
    // Both edits share the transaction just opened, so one undo takes back 60 and 50 together and
    // the node equals the snapshot again.
    velocity.setProperty (ids::velocity, 50, &undo);
    velocity.setProperty (ids::velocity, 60, &undo);
    EXPECT_EQ (heard, (juce::Array<bool> { false, true })) << "heard once per clean period";
    EXPECT_TRUE (tracker.hasUnsavedChanges());

    undo.undo();
    // The two questions differ: this one stays true once an edit was seen, while
    // hasUnsavedChanges() turns false again when the content matches the snapshot.
    EXPECT_TRUE (tracker.hasChangedSinceSnapshot());
    EXPECT_FALSE (tracker.hasUnsavedChanges()) << "back to the saved state";

    undo.redo();
    EXPECT_TRUE (tracker.hasUnsavedChanges());

    tracker.resetSnapshot(); // a save
    EXPECT_FALSE (tracker.hasUnsavedChanges());
    palette.clear();
    EXPECT_TRUE (tracker.hasUnsavedChanges());
    // The third entry comes from resetSnapshot() and the fourth from clear(). The undo and redo in
    // between added none, so the callback alone does not follow a return to the saved state.
    EXPECT_EQ (heard, (juce::Array<bool> { false, true, false, true }));

    tracker.restoreDirtState (true);
    EXPECT_TRUE (tracker.hasUnsavedChanges()) << "a restored unsaved state stays unsaved";
    tracker.resetSnapshot();
    EXPECT_FALSE (tracker.hasUnsavedChanges());
}

//==============================================================================
TEST (ChordModelXml, EveryNodeTypeRoundTrips)
{
    juce::UndoManager undo;
    ChordStyleLoader styles;
    juce::ValueTree manager (ids::CHORD_MANAGER);

    auto paletteNode = makeTree (ids::CHORD_PALETTE_LIST, ids::chord_palette_name, "Round trip");
    paletteNode.appendChild (oldChordNode ("Cm7", { 60, 63, 67, 70 }), nullptr);
    auto inverted = oldChordNode ("C", { 60, 64, 67 });
    inverted.setProperty (ids::applied_transformation_type, 3, nullptr);
    inverted.setProperty (ids::applied_random_seed, 99, nullptr);
    paletteNode.appendChild (inverted, nullptr);
    manager.appendChild (paletteNode, nullptr);

    auto grooves = makeTree (ids::CHORD_GROOVES_LIST);
    // Left without an identity on purpose of the check further down: the groove list makes one on
    // load, and that same one must come back from the XML.
    auto groove = makeTree (ids::CHORD_GROOVES_ITEM);
    auto times = makeTree (ids::TIME_LIST);
    times.appendChild (makeTree (ids::TIME_ITEM, ids::ti_time_in_beats, 0.5), nullptr);
    times.appendChild (makeTree (ids::TIME_ITEM, ids::ti_time_in_beats, 1.75), nullptr);
    groove.appendChild (times, nullptr);
    grooves.appendChild (groove, nullptr);
    manager.appendChild (grooves, nullptr);

    manager.appendChild (makeTree (ids::TRANSFORMER_CONFIG_LIST), nullptr);

    auto midiList = makeTree (ids::MIDI_LIST);
    midiList.appendChild (makeTree (ids::MIDI_NOTE, ids::note_number, 61, ids::note_start_beat, 0.5,
                                    ids::note_length_in_beats, 1.5, ids::note_velocity, 90, ids::note_mute, true),
                          nullptr);

    // Collected in an inner scope, so that the records outlive the models. These complete the
    // nodes in place, and the XML below is written from the completed trees after they are gone.
    juce::Array<ChordNoteData> firstRecords;
    {
        ChordPalette palette (&undo, styles, paletteNode);
        ChordGroovesList grooveList (grooves, &undo);
        TransformerConfigList configs (manager.getChildWithName (ids::TRANSFORMER_CONFIG_LIST));
        configs.resetToDefaults();
        MidiList notes (midiList);

        for (auto* item : palette.getObjects())
            firstRecords.add (item->getPlaybackNotes());
    }

    const auto xml = manager.createXml()->toString();
    const auto midiXml = midiList.createXml()->toString();
    const auto parsed = juce::ValueTree::fromXml (*juce::parseXML (xml));
    const auto parsedMidi = juce::ValueTree::fromXml (*juce::parseXML (midiXml));
    // XML holds only text, so the parsed properties are strings. The comparison relies on var
    // comparing by value across types, such as "1.75" with 1.75.
    ASSERT_TRUE (parsed.isEquivalentTo (manager));
    ASSERT_TRUE (parsedMidi.isEquivalentTo (midiList));

    // Building the model over the parsed trees writes nothing and reads the same records.
    const auto reference = parsed.createCopy();
    {
        ChordPalette palette (&undo, styles, parsed.getChildWithName (ids::CHORD_PALETTE_LIST));
        ChordGroovesList grooveList (parsed.getChildWithName (ids::CHORD_GROOVES_LIST), &undo);
        TransformerConfigList configs (parsed.getChildWithName (ids::TRANSFORMER_CONFIG_LIST));
        MidiList notes (parsedMidi);

        ASSERT_EQ (palette.size(), 2);
        EXPECT_GT (palette.getObjects()[0]->voicings.size(), 0);

        for (int i = 0; i < palette.size(); ++i)
            EXPECT_EQ (palette.getObjects()[i]->getPlaybackNotes(), firstRecords[i]) << i;

        ASSERT_EQ (grooveList.size(), 1);
        // The local groove refers to the same data as the child of manager, so it shows the
        // identity written during the first pass.
        EXPECT_EQ (grooveList.getObjects()[0]->grooveId.get(), groove[ids::cgi_uuid].toString());
        EXPECT_DOUBLE_EQ (grooveList.getObjects()[0]->times.getObjects()[1]->timeInBeats.get(), 1.75);
        EXPECT_TRUE (configs.isValidStoredList());
        ASSERT_EQ (notes.size(), 1);
        EXPECT_EQ (notes.getObjects()[0]->noteNumber, 61);
        EXPECT_TRUE (notes.getObjects()[0]->muted);
    }
    // Compared with a deep copy taken before the second pass: once completed, a tree has nothing
    // left for loading to write.
    EXPECT_TRUE (parsed.isEquivalentTo (reference));
}
