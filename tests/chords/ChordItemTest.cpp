/*
 * Pins down how a ChordItem completes, reads and rewrites the ValueTree node it wraps, and what
 * the free functions over note lists return. The item tests follow one path: oldChordNode makes a
 * bare node, build constructs an item over it, and the test then compares the node's children or
 * the item's records. Both sides share that node, so the order of writing a property and building
 * the item decides which lists exist. Writes made while loading bypass the undo manager, whereas
 * clearAppliedStyle and setChord go through it. The last two tests need no item and call the list
 * functions directly.
 */
#include "ChordTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordNoteLists.h"
#include "chords/ChordStyleLoader.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brc;
using namespace orvelle::test;

namespace
{
// The loader and the undo manager are members so that both outlive the items a test body builds
// with them. GoogleTest makes a new fixture for each test, so the undo history starts out empty
// and canUndo() tells whether loading an item recorded anything.
struct ChordItemFixture : ::testing::Test
{
    ChordStyleLoader styles;
    juce::UndoManager undo;

    // The item is reference counted, so the pointer holds one counted reference and its deleter
    // calls release() instead of deleting. Without the increment, release() would give back a
    // reference that was never taken.
    std::unique_ptr<ChordItem, void (*) (ChordItem*)> build (const juce::ValueTree& node)
    {
        auto* item = new ChordItem (node, styles, &undo);
        item->incReferenceCount();
        return { item, [] (ChordItem* i) { i->release(); } };
    }
};

// getChildWithName gives the first child of that type, or an invalid tree when there is none.
// Nothing is created by asking, so isValid() on the result tells whether the item has made the
// list.
juce::ValueTree noteList (const juce::ValueTree& chord, const juce::Identifier& type = ids::NOTE_LIST)
{
    return chord.getChildWithName (type);
}
} // namespace

//==============================================================================
TEST_F (ChordItemFixture, OldNodesAreCompletedOnceAndWithoutUndo)
{
    auto node = oldChordNode ("Em", { 64, 60, 67 });
    // Takes the tempo away, so that the 120 expected below can only come from the item's default.
    node.removeProperty (ids::tempo, nullptr);
    {
        auto item = build (node);

        for (const auto& [property, expected] : { std::pair { ids::applied_transformation_type, juce::var (0) },
                                                  std::pair { ids::applied_style_name, juce::var (juce::String()) },
                                                  std::pair { ids::applied_style_variation_index, juce::var (0) },
                                                  std::pair { ids::applied_inversion_amount, juce::var (0) },
                                                  std::pair { ids::applied_random_seed, juce::var (0) } })
        {
            // Presence is asserted before the value, since a missing property reads as a void var
            // and would blur the difference between a stored 0 and nothing stored.
            ASSERT_TRUE (node.hasProperty (property)) << property.toString();
            EXPECT_EQ (node[property], expected) << property.toString();
        }

        EXPECT_FLOAT_EQ (item->tempo.get(), 120.0f); // missing tempo reads its default
        EXPECT_FALSE (undo.canUndo());

        // The first note in list order becomes the root, not the lowest.
        EXPECT_EQ (rootsOf (noteList (node)), (juce::Array<bool> { true, false, false }));

        const auto original = noteList (node, ids::ORIGINAL_NOTE_LIST);
        ASSERT_TRUE (original.isValid());
        // isEquivalentTo compares all properties of the note, so the copy must also carry the root
        // flag that loading gave the first note.
        EXPECT_TRUE (original.getChild (0).isEquivalentTo (noteList (node).getChild (0)));
        EXPECT_EQ (midiOf (original), (juce::Array<int> { 64, 60, 67 }));

        // Later edits of the notes leave the original notes alone.
        noteList (node).getChild (0).setProperty (ids::midi, 65, nullptr);
        EXPECT_EQ (midiOf (original), (juce::Array<int> { 64, 60, 67 }));
    }

    // A ValueTree is only a handle to shared data. Without the deep copy the check below would
    // compare the node with itself.
    const auto before = node.createCopy();
    auto again = build (node);
    EXPECT_TRUE (node.isEquivalentTo (before)) << "a second load changes nothing";

    int originals = 0;

    // getChildWithName stops at the first match, so the children are counted to notice a second
    // list appended by the second load.
    for (const auto& child : node)
        originals += child.hasType (ids::ORIGINAL_NOTE_LIST) ? 1 : 0;

    EXPECT_EQ (originals, 1);
}

TEST_F (ChordItemFixture, MissingListsAreCreatedEmpty)
{
    // A node with neither properties nor children. With no note in the list there is no first note
    // to take as root, so the record's root stays without a value.
    juce::ValueTree node (ids::CHORD_ITEM);
    auto item = build (node);
    EXPECT_TRUE (node.getChildWithName (ids::NOTE_LIST).isValid());
    EXPECT_TRUE (node.getChildWithName (ids::VOICINGS_LIST).isValid());
    EXPECT_EQ (item->notes.size(), 0);
    EXPECT_FALSE (item->getNotes().root.has_value());
}

TEST_F (ChordItemFixture, StoredTransformationWithoutTransformedNotesIsBuiltOnLoad)
{
    auto node = oldChordNode ("C", { 60, 64, 67 });
    // Type and amount are in the node before the item is built, so the constructor makes the
    // missing list. Of 60, 64, 67 the 67 stays, 64 rises to 76 and 60 to 72; they are stored as
    // 67, 76, 72 and not sorted.
    node.setProperty (ids::applied_transformation_type, 2, nullptr);
    node.setProperty (ids::applied_inversion_amount, 1, nullptr);

    auto item = build (node);
    const auto transformed = noteList (node, ids::TRANSFORMED_NOTE_LIST);
    ASSERT_TRUE (transformed.isValid());
    EXPECT_EQ (midiOf (transformed), (juce::Array<int> { 67, 76, 72 }));
    EXPECT_FALSE (undo.canUndo()) << "completing a loaded node is no edit";

    // The root (60, the first note) moved an octave up with its note and is no longer in the list.
    EXPECT_EQ (rootsOf (transformed), (juce::Array<bool> { false, false, false }));
    EXPECT_EQ (item->getPlaybackNotes().chord.notes, (juce::Array<int> { 67, 76, 72 }));
}

TEST_F (ChordItemFixture, PlaybackNotesFallBackToPlainNotesWithoutTransformedList)
{
    auto node = oldChordNode ("C", { 60, 64, 67 });
    auto item = build (node);
    // Writing the property on a live item does not build the transformed list, unlike loading a
    // node that already has it. The node now names a transformation without notes for it, and
    // playback has to use the plain notes.
    node.setProperty (ids::applied_transformation_type, 2, nullptr); // set after construction

    ASSERT_FALSE (node.getChildWithName (ids::TRANSFORMED_NOTE_LIST).isValid());
    EXPECT_EQ (item->getPlaybackNotes(), item->getNotes());
    EXPECT_TRUE (item->copyNoteList().transformedNotes.isEmpty());
}

TEST_F (ChordItemFixture, ClearAppliedStyleIsUndoable)
{
    auto node = oldChordNode ("C", { 60, 64, 67 });
    node.setProperty (ids::applied_transformation_type, 3, nullptr);
    node.setProperty (ids::applied_random_seed, 1234, nullptr);
    auto item = build (node);
    // Copied after the item is built, so that it holds the lists written on load. A copy of the
    // bare node would lack them and the comparison after the undo would fail.
    const auto before = node.createCopy();
    ASSERT_TRUE (node.getChildWithName (ids::TRANSFORMED_NOTE_LIST).isValid());

    // Starts a transaction, so that the single undo below takes back the property resets and the
    // removal of the list together.
    undo.beginNewTransaction();
    item->clearAppliedStyle();
    EXPECT_EQ (static_cast<int> (node[ids::applied_transformation_type]), 0);
    EXPECT_EQ (static_cast<int> (node[ids::applied_random_seed]), 0);
    EXPECT_FALSE (node.getChildWithName (ids::TRANSFORMED_NOTE_LIST).isValid());

    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (node.isEquivalentTo (before));
    EXPECT_EQ (item->getAppliedTransformationType(), 3);
}

TEST_F (ChordItemFixture, RootsOfNotesAndNumbers)
{
    auto node = oldChordNode ("", {});
    auto notes = noteList (node);

    // Two notes are flagged, 60 at index 1 and 67 at index 3, and 64 occurs twice. Loading keeps
    // flags that are already there and does not add one to the first note.
    for (const auto& [midi, root] : { std::pair { 64, false }, std::pair { 60, true }, std::pair { 64, false },
                                      std::pair { 67, true } })
        notes.appendChild (noteNode (midi, 100, 0.0, 0.25, root), nullptr);

    auto item = build (node);
    EXPECT_EQ (item->getNotes().chord.root, 67) << "the last flagged note wins";
    EXPECT_EQ (item->getNotes().root, 67);

    // Gives the numbers sorted and without the second 64. Its root rule differs from that of
    // getNotes(): the same flags give 60 here and 67 there, so the two are not interchangeable.
    const auto numbers = collectChordNoteNumbers (notes);
    EXPECT_EQ (numbers.notes, (juce::Array<int> { 60, 64, 67 }));
    EXPECT_EQ (numbers.root, 60) << "the first flagged note wins";

    notes.getChild (1).setProperty (ids::is_root, false, nullptr);
    notes.getChild (3).setProperty (ids::is_root, false, nullptr);
    EXPECT_EQ (collectChordNoteNumbers (notes).root, 60) << "no flag: the lowest";
    EXPECT_EQ (collectChordNoteNumbers (juce::ValueTree()).root, -1);

    // The argument is an index into the list, not a note number: 2 picks the second 64. With four
    // notes the valid indices are 0 to 3, so 4 and -1 are ignored and the earlier choice stays.
    item->setRootNote (2);
    EXPECT_EQ (rootsOf (notes), (juce::Array<bool> { false, false, true, false }));
    item->setRootNote (4);
    item->setRootNote (-1);
    EXPECT_EQ (rootsOf (notes), (juce::Array<bool> { false, false, true, false }));
}

TEST_F (ChordItemFixture, NotesCarryVoicingsOfNonEmptyEntriesOnly)
{
    auto node = oldChordNode ("C", { 60, 64, 67 });
    auto item = build (node);
    // Building the item generated no voicings of its own, so the three entries counted below are
    // the ones added here, two with notes around one without.
    item->addVoicingEntry (chordNotes ({ { 48, 100, 0.0, 1.0, true }, { 55, 100, 0.0, 1.0, false } }));
    node.getChildWithName (ids::VOICINGS_LIST).appendChild (juce::ValueTree (ids::VOICING_ENTRY), nullptr);
    item->addVoicingEntry (chordNotes ({ { 52, 100, 0.0, 1.0, true } }));

    ASSERT_EQ (item->voicings.size(), 3);
    // Skipping the empty entry shifts the indices: 52 is the second voicing of this record but
    // belongs to the third entry of the item.
    EXPECT_EQ (item->getNotes().chord.voicings,
               (juce::Array<juce::Array<int>> { juce::Array<int> { 48, 55 }, juce::Array<int> { 52 } }));
    EXPECT_EQ (item->copyNoteList().voicings.size(), 3) << "the editors see the empty entry too";

    node.getChildWithName (ids::VOICINGS_LIST).removeChild (0, nullptr);
    EXPECT_EQ (item->voicings.size(), 2);
}

//==============================================================================
TEST_F (ChordItemFixture, SetChordKeepsTheItemsRhythm)
{
    auto node = oldChordNode ("C", {});
    auto notes = noteList (node);
    // Each note has its own velocity and start, so a value that ended up at the wrong note would
    // show.
    notes.appendChild (noteNode (60, 90, 0.0, 1.0, true), nullptr);
    notes.appendChild (noteNode (64, 80, 0.5, 0.5), nullptr);
    notes.appendChild (noteNode (67, 70, 1.0, 0.25), nullptr);
    node.setProperty (ids::applied_transformation_type, 2, nullptr);
    node.setProperty (ids::applied_inversion_amount, 1, nullptr);
    auto item = build (node);

    Chord dMinor;
    dMinor.notes = { 62, 65, 69 };
    dMinor.name = "Dm";
    // These velocities and starts differ from the item's own at each index, so the checks below
    // can tell which side was kept.
    dMinor.velocities = { 1, 2, 3 };
    dMinor.noteStarts = { 3.0, 3.0, 3.0 };
    dMinor.root = 62;

    undo.beginNewTransaction();
    item->setChord (dMinor);

    EXPECT_EQ (midiOf (notes), (juce::Array<int> { 62, 65, 69 }));
    juce::Array<int> velocities;
    juce::Array<double> starts;

    for (const auto& n : notes)
    {
        velocities.add (n[ids::velocity]);
        starts.add (n[ids::start_time_in_beats]);
    }

    EXPECT_EQ (velocities, (juce::Array<int> { 90, 80, 70 })) << "the new chord's own velocities are ignored";
    EXPECT_EQ (starts, (juce::Array<double> { 0.0, 0.5, 1.0 }));
    EXPECT_EQ (rootsOf (notes), (juce::Array<bool> { true, false, false }));
    EXPECT_EQ (node[ids::chord_name].toString(), "Dm");
    EXPECT_EQ (static_cast<int> (node[ids::applied_transformation_type]), 0);
    EXPECT_FALSE (node.getChildWithName (ids::TRANSFORMED_NOTE_LIST).isValid());
    EXPECT_EQ (midiOf (noteList (node, ids::ORIGINAL_NOTE_LIST)), (juce::Array<int> { 62, 65, 69 }));
    EXPECT_GT (item->voicings.size(), 0) << "voicings of Dm are generated again";

    // One undo has to bring back the notes and the transformed list together, so setChord must
    // make these writes through the undo manager and within one transaction.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (midiOf (notes), (juce::Array<int> { 60, 64, 67 }));
    EXPECT_TRUE (node.getChildWithName (ids::TRANSFORMED_NOTE_LIST).isValid());
}

TEST_F (ChordItemFixture, SetChordOnAnEmptyItemWritesTheChordsOwnNotes)
{
    auto node = oldChordNode ("", {});
    auto item = build (node);

    Chord chord;
    chord.notes = { 64, 60, 67 };
    // An empty item has no rhythm to keep, so the chord's own values count, and an index past the
    // end of an array takes a default. Velocities { 50 } become 50, 100, 100, starts { 0.5, 0.25 }
    // become 0.5, 0.25, 0.0, and lengths, with none given, are 0.25.
    chord.velocities = { 50 };
    chord.noteStarts = { 0.5, 0.25 };
    chord.root = 61; // not among the notes: the first note becomes the root

    item->setChord (chord);
    const auto notes = noteList (node);
    ASSERT_EQ (notes.getNumChildren(), 3);
    EXPECT_EQ (midiOf (notes), (juce::Array<int> { 64, 60, 67 }));
    EXPECT_EQ (rootsOf (notes), (juce::Array<bool> { true, false, false }));

    const int expectedVelocities[] = { 50, 100, 100 };
    const double expectedStarts[] = { 0.5, 0.25, 0.0 };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (static_cast<int> (notes.getChild (i)[ids::velocity]), expectedVelocities[i]);
        EXPECT_DOUBLE_EQ (static_cast<double> (notes.getChild (i)[ids::start_time_in_beats]), expectedStarts[i]);
        EXPECT_DOUBLE_EQ (static_cast<double> (notes.getChild (i)[ids::duration_in_beats]), 0.25);
    }

    EXPECT_EQ (node[ids::chord_name].toString(), "") << "a chord without a name leaves the name empty";

    const auto before = node.createCopy();
    item->setChord (Chord {});
    EXPECT_TRUE (node.isEquivalentTo (before)) << "a chord without notes changes nothing";
}

//==============================================================================
TEST_F (ChordItemFixture, VoicingsOfAMinorSeventh)
{
    auto node = oldChordNode ("Cm7", { 60, 63, 67, 70 });
    auto item = build (node);
    item->generateAndStoreVoicings (theory::defaultVoicingDictionary());

    ASSERT_GT (item->voicings.size(), 0);
    // The dictionary's "m7" stacks are rootless: minor third, fifth, minor seventh and ninth of C.
    const auto pitchClasses = juce::Array<int> { 3, 7, 10, 2 };

    for (auto* entry : item->voicings.getObjects())
    {
        const auto& noteObjects = entry->notes.getObjects();
        ASSERT_GT (noteObjects.size(), 0);
        int previous = -1;

        for (int i = 0; i < noteObjects.size(); ++i)
        {
            auto* note = noteObjects[i];
            // The bounds lie an octave outside the chord's own notes: 60 - 12 = 48 and 70 + 12 =
            // 82.
            EXPECT_GE (note->midi.get(), 48);  // C3
            EXPECT_LE (note->midi.get(), 82);  // A#5
            EXPECT_TRUE (pitchClasses.contains (note->midi.get() % 12)) << note->midi.get();
            EXPECT_GE (note->midi.get(), previous) << "lowest first";
            // The lowest note of a voicing carries the flag although these stacks leave out C, so
            // the flag marks the bottom note here and not the chord's root.
            EXPECT_EQ (note->isRoot.get(), i == 0);
            EXPECT_EQ (note->velocity.get(), 100);
            EXPECT_DOUBLE_EQ (note->startTimeInBeats.get(), 0.0);
            EXPECT_DOUBLE_EQ (note->durationInBeats.get(), 1.0);
            previous = note->midi.get();
        }
    }

    const int count = item->voicings.size();
    item->generateAndStoreVoicings (theory::defaultVoicingDictionary());
    EXPECT_EQ (item->voicings.size(), count) << "a second run replaces the first";
}

TEST_F (ChordItemFixture, VoicingGenerationRefusals)
{
    struct Case
    {
        const char* name;
        bool keepsEntries;
    };

    // The first three names leave the entry added by hand in place. "Cwhatever" does not: the old
    // entry goes and no voicing replaces it, which leaves 0.
    for (const auto& c : { Case { "?", true }, Case { "Unknown", true }, Case { "", true }, Case { "Cwhatever", false } })
    {
        auto node = oldChordNode (c.name, { 60, 64, 67 });
        auto item = build (node);
        item->addVoicingEntry (chordNotes ({ { 40, 100, 0.0, 1.0, true } }));
        item->generateAndStoreVoicings (theory::defaultVoicingDictionary());
        EXPECT_EQ (item->voicings.size(), c.keepsEntries ? 1 : 0) << c.name;
    }
}

TEST_F (ChordItemFixture, VoicingRangeFollowsTheNotesWithinMidi)
{
    // The range reaches an octave below and above the chord's notes and is cut to 0..127. Note 5
    // gives -7..17, cut to 0..17, and 120 gives 108..132, cut to 108..127.
    for (const auto& [name, midi, low, high] : { std::tuple { "F", 5, 0, 17 }, std::tuple { "C", 120, 108, 127 } })
    {
        auto node = oldChordNode (name, { midi });
        auto item = build (node);
        item->generateAndStoreVoicings (theory::defaultVoicingDictionary());

        for (auto* entry : item->voicings.getObjects())
            for (auto* note : entry->notes.getObjects())
            {
                EXPECT_GE (note->midi.get(), low) << name;
                EXPECT_LE (note->midi.get(), high) << name;
            }
    }
}

TEST_F (ChordItemFixture, NumbersFromAFileAtTheEndsOfTheIntRangeStayDefined)
{
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();

    // An inversion stored as 2,147,483,647 (or its negative end) is bounded, not stepped.
    for (const auto& [amount, expected] : { std::pair { most, juce::Array<int> { 67 + 144, 64 + 144, 60 + 12 } },
                                            std::pair { least, juce::Array<int> { 67 - 144, 64 - 144, 60 } } })
    {
        // The bound shows as 144 semitones, twelve octaves, so 67 ends at 211 or -77; the results
        // are not cut to the MIDI range. 60 rises by a single octave for the positive amount and
        // stays for the negative one.
        auto node = oldChordNode ("C", { 60, 64, 67 });
        node.setProperty (ids::applied_transformation_type, 2, nullptr);
        node.setProperty (ids::applied_inversion_amount, amount, nullptr);
        auto item = build (node);
        EXPECT_EQ (midiOf (noteList (node, ids::TRANSFORMED_NOTE_LIST)), expected) << amount;
    }

    // The next variation after the largest index is the first.
    {
        auto node = oldChordNode ("C", { 60, 64, 67 });
        node.setProperty (ids::applied_transformation_type, 1, nullptr);
        node.setProperty (ids::applied_style_name, "Any", nullptr);
        node.setProperty (ids::applied_style_variation_index, most, nullptr);
        auto item = build (node);
        // Applying the style the node already names moves on to the next variation. Adding 1 to
        // the largest int would overflow, so the index has to start again at 0.
        item->applyStyle ("Any", false);
        EXPECT_EQ ((int) node[ids::applied_style_variation_index], 0);
    }

    // Notes at either end give a voicing range at the ends of the keyboard, no wrapped one.
    for (const auto& midi : { most, least, most - 5, least + 5 })
    {
        // The values 5 away from the ends matter as well: an octave added to most - 5 or taken
        // from least + 5 passes the int limit too.
        auto node = oldChordNode ("C", { midi });
        auto item = build (node);
        item->generateAndStoreVoicings (theory::defaultVoicingDictionary());

        for (auto* entry : item->voicings.getObjects())
            for (auto* note : entry->notes.getObjects())
            {
                EXPECT_GE (note->midi.get(), 0) << midi;
                EXPECT_LE (note->midi.get(), 127) << midi;
            }
    }
}

//==============================================================================
TEST (ChordNoteLists, ChordShapes)
{
    struct Case
    {
        juce::Array<int> notes;
        std::optional<int> root;
        int expectedRoot;
        juce::Array<int> intervals;
        int octave;
    };

    // With no root given the lowest note is taken; a given -1 leaves the shape empty, as does a
    // chord without notes. Intervals count from the root, sorted and without duplicates, so 64,
    // 60, 67 over 64 gives -4, 0, 3. The octave rounds down: 24 gives 2 - 1 = 1 and -7 gives -1 -
    // 1 = -2, where truncating division would give -1.
    const Case cases[] = {
        { { 64, 60, 67 }, std::nullopt, 60, { 0, 4, 7 }, 4 },
        { { 64, 60, 67 }, 64, 64, { -4, 0, 3 }, 4 },
        { { 64, 60, 67 }, -1, -1, {}, -1 },
        { {}, 60, -1, {}, -1 },
        { { 24, 36, 24 }, std::nullopt, 24, { 0, 12 }, 1 },
        { { 5 }, -7, -7, { 12 }, -2 },
    };

    for (const auto& c : cases)
    {
        Chord chord;
        chord.notes = c.notes;
        const auto shape = chordShapeFromNotes (chord, c.root);
        EXPECT_EQ (shape.rootNote, c.expectedRoot);
        EXPECT_EQ (shape.intervals, c.intervals);
        EXPECT_EQ (shape.octave, c.octave);
    }
}

TEST (ChordNoteLists, NoteListReadsFallBackPerNote)
{
    juce::ValueTree list (ids::NOTE_LIST);
    EXPECT_EQ (chordFromNoteList (list, "Keep").chord.name, "Keep");
    EXPECT_FALSE (chordFromNoteList (list, "Keep").root.has_value());

    list.appendChild (makeTree (ids::NOTE, ids::midi, 62), nullptr);
    list.appendChild (juce::ValueTree (ids::TIME_ITEM), nullptr); // other types are skipped
    list.appendChild (makeTree (ids::NOTE), nullptr);

    const auto data = chordFromNoteList (list, "");
    // The note without a number reads as 0 here but as -1 in collectNoteListMidi below. Both keep
    // its place in the list, whereas the TIME_ITEM takes none.
    EXPECT_EQ (data.chord.notes, (juce::Array<int> { 62, 0 }));
    EXPECT_EQ (data.chord.velocities, (juce::Array<int> { 100, 100 }));
    EXPECT_EQ (data.chord.noteLengths, (juce::Array<double> { 0.25, 0.25 }));
    EXPECT_EQ (data.chord.noteStarts, (juce::Array<double> { 0.0, 0.0 }));
    EXPECT_EQ (data.chord.name, "?") << "nothing detected and no name given";

    EXPECT_EQ (collectNoteListMidi (list), (juce::Array<int> { 62, -1 }));
    EXPECT_TRUE (collectNoteListMidi (juce::ValueTree()).isEmpty());

    // A detected symbol replaces the given name; the last root flag wins.
    juce::ValueTree triad (ids::NOTE_LIST);

    for (const int m : { 57, 60, 64 })
        triad.appendChild (noteNode (m, 100, 0.0, 0.25, m != 64), nullptr);

    // 57 and 60 are flagged, so the root is 60 although the detected symbol is built on A (57):
    // the flags do not decide the name.
    const auto minor = chordFromNoteList (triad, "given");
    EXPECT_TRUE (minor.chord.name.startsWith ("Am")) << minor.chord.name;
    EXPECT_EQ (minor.root, 60);
    EXPECT_EQ (minor.chord.root, 60);
}
