// The chord manager's two Lab caches on a real engine: what the detection page and the text
// page store, what comes back, and the defaults for trees written by older or foreign code.

#include "EngineTestRig.h"

#include "chords/ChordManager.h"
#include "chords/ChordNoteLists.h"
#include "core/Engine.h"
#include "core/Identifiers.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::enginetest::EngineRig;

namespace
{
Chord makeChord (juce::Array<int> notes, const juce::String& name, std::optional<int> root)
{
    Chord chord;
    chord.notes = notes;
    chord.name = name;
    chord.root = root;
    chord.startBeat = 2.0;
    chord.endBeat = 3.5;

    for (int i = 0; i < notes.size(); ++i)
    {
        chord.noteStarts.add (0.5 * i);
        chord.velocities.add (90 + i);
        chord.noteLengths.add (1.0);
    }

    return chord;
}
} // namespace

TEST (LabCaches, DetectedChordsComeBackWithRootsTimesAndTheSourceFile)
{
    EngineRig rig;
    auto& manager = rig.engine().getChordManager();
    EXPECT_FALSE (manager.hasDetectedChords());

    // The root, 65, is the second note and not the first, so the flag for the first note and the
    // flag for the root land on different notes.
    auto bare = makeChord ({ 62, 65, 69 }, "Dm", 65);
    bare.velocities.clear();       // shorter per-note arrays fall back to 100 / 0 / 1
    bare.noteStarts.clear();
    bare.noteLengths.clear();
    manager.saveDetectedChordsCache ({ makeChord ({ 48, 52, 55 }, "C", std::nullopt), bare }, "/tmp/Song.wav");

    ASSERT_TRUE (manager.hasDetectedChords());
    EXPECT_EQ (manager.getDetectedChordsSourceFile(), "/tmp/Song.wav");

    const auto tree = manager.getDetectedChordsCacheTree();
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_FLOAT_EQ (static_cast<float> (tree.getChild (0)[ids::tempo]), 120.0f);
    // The notes are 62, 65 and 69. The first is flagged for its place and the second for being the
    // root, which leaves 69 without a flag.
    const auto secondNotes = tree.getChild (1).getChildWithName (ids::NOTE_LIST);
    // is_root on the first note and on the chord's root.
    EXPECT_TRUE (static_cast<bool> (secondNotes.getChild (0)[ids::is_root]));
    EXPECT_TRUE (static_cast<bool> (secondNotes.getChild (1)[ids::is_root]));
    EXPECT_FALSE (static_cast<bool> (secondNotes.getChild (2)[ids::is_root]));

    const auto chords = manager.getDetectedChords();
    ASSERT_EQ (chords.size(), 2);
    EXPECT_EQ (chords[0].notes, (juce::Array<int> { 48, 52, 55 }));
    EXPECT_EQ (chords[0].name, "C");
    EXPECT_EQ (chords[0].velocities, (juce::Array<int> { 90, 91, 92 }));
    EXPECT_DOUBLE_EQ (chords[0].startBeat, 0.0);  // the first note's onset
    EXPECT_DOUBLE_EQ (chords[0].endBeat, 2.0);    // the last note ends at 1 + 1
    // This chord was saved without a root. It comes back with 48 because the first note is flagged
    // in any case, so a missing root does not survive the round trip.
    EXPECT_EQ (chords[0].root, std::optional<int> (48));
    EXPECT_EQ (chords[1].velocities, (juce::Array<int> { 100, 100, 100 }));
    EXPECT_EQ (chords[1].noteLengths, (juce::Array<double> { 1.0, 1.0, 1.0 }));
    EXPECT_EQ (chords[1].root, std::optional<int> (65)); // the last flagged note wins

    manager.clearDetectedChordsCache();
    EXPECT_FALSE (manager.hasDetectedChords());
    EXPECT_TRUE (manager.getDetectedChordsSourceFile().isEmpty());
}

TEST (LabCaches, ForeignDetectedTreesReadWithDefaults)
{
    EngineRig rig;
    auto& manager = rig.engine().getChordManager();
    // A ValueTree is a handle to shared data, so the children appended below go straight into the
    // manager's cache without a save call.
    auto tree = manager.getDetectedChordsCacheTree();

    tree.appendChild (juce::ValueTree ("SOMETHING_ELSE"), nullptr);
    tree.appendChild (juce::ValueTree (ids::CHORD_ITEM), nullptr);                      // no note list
    juce::ValueTree emptyList (ids::CHORD_ITEM);
    emptyList.appendChild (juce::ValueTree (ids::NOTE_LIST), nullptr);                   // no notes
    tree.appendChild (emptyList, nullptr);

    EXPECT_TRUE (manager.hasDetectedChords()) << "any child counts";
    // The two calls answer different questions: a tree can have children and still give no chords,
    // so callers must check the list they get and not rely on hasDetectedChords().
    EXPECT_TRUE (manager.getDetectedChords().isEmpty());

    juce::ValueTree item (ids::CHORD_ITEM);
    juce::ValueTree notes (ids::NOTE_LIST);
    juce::ValueTree longNote (ids::NOTE);
    longNote.setProperty (ids::start_time_in_beats, 1.0, nullptr);
    longNote.setProperty (ids::duration_in_beats, 6.0, nullptr);
    // A note without properties reads as pitch 60, velocity 100 and a length of one beat.
    notes.appendChild (juce::ValueTree (ids::NOTE), nullptr);
    notes.appendChild (longNote, nullptr);
    item.appendChild (notes, nullptr);
    tree.appendChild (item, nullptr);

    const auto chords = manager.getDetectedChords();
    ASSERT_EQ (chords.size(), 1);
    // The second note has a start and a length but no pitch, so it falls back to 60 too. Equal
    // pitches are both kept, not merged.
    EXPECT_EQ (chords[0].notes, (juce::Array<int> { 60, 60 }));
    EXPECT_EQ (chords[0].velocities, (juce::Array<int> { 100, 100 }));
    EXPECT_EQ (chords[0].noteLengths, (juce::Array<double> { 1.0, 6.0 }));
    EXPECT_TRUE (chords[0].name.isEmpty());
    // Neither note carries the root flag, and reading does not put the first note in its place;
    // the first note's flag is set on saving.
    EXPECT_FALSE (chords[0].root.has_value());
    // The long note starts at beat 1 and lasts 6 beats, so the chord ends at 7.
    EXPECT_DOUBLE_EQ (chords[0].endBeat, 7.0); // covers the longest note
}

TEST (LabCaches, TextChordsKeepTheInputStyleAndVariation)
{
    EngineRig rig;
    auto& manager = rig.engine().getChordManager();
    EXPECT_FALSE (manager.hasTextChordsCache());
    // With nothing saved, -1 stands for no style, while the variation starts at 0, which is also a
    // valid saved value.
    EXPECT_EQ (manager.getTextChordsStyleIndex(), -1);
    EXPECT_EQ (manager.getTextChordsVariationIndex(), 0);

    manager.saveTextChordsCache ({ makeChord ({ 60, 64, 67 }, "C", std::nullopt) }, " Am, F ", 2, 5);
    EXPECT_TRUE (manager.hasTextChordsCache());
    // The input comes back exactly as typed, with the spaces at both ends.
    EXPECT_EQ (manager.getTextChordsInput(), " Am, F ");
    EXPECT_EQ (manager.getTextChordsStyleIndex(), 2);
    EXPECT_EQ (manager.getTextChordsVariationIndex(), 5);
    EXPECT_EQ (manager.getTextChordsCacheTree().getNumChildren(), 1);

    // Saving replaces the former chords and does not add to them, so an empty list takes the count
    // from one to zero.
    manager.saveTextChordsCache ({}, "x", -1, 0);
    EXPECT_EQ (manager.getTextChordsCacheTree().getNumChildren(), 0);

    manager.clearTextChordsCache();
    EXPECT_FALSE (manager.hasTextChordsCache());
    EXPECT_TRUE (manager.getTextChordsInput().isEmpty());

    EXPECT_FALSE (manager.getManagerTree().getChildWithName (ids::TEXT_CHORDS_CACHE).isValid())
        << "the caches are no part of the preset";
}

// A chord without a name shows (and is cached under) its shape's name: the library's symbol for
// its notes, else the sharp name of its root; one without notes is "?".
TEST (LabCaches, ChordsWithoutANameGoByTheirShape)
{
    EngineRig rig;
    auto& manager = rig.engine().getChordManager();

    struct Case
    {
        Chord chord;
        juce::String shown;
    };

    // The expected symbol comes from the library itself, so the test fixes only that it starts
    // with "C" and not how a major chord is spelled.
    const auto major = detectChordSymbol ({ 60, 64, 67 });
    ASSERT_TRUE (major.startsWith ("C")) << major;

    // The order matters, as the cached children are matched to these cases by index further down.
    // Note 63 is pitch class 3, which is D#.
    const std::vector<Case> cases {
        { makeChord ({ 60, 64, 67 }, "Cmaj", std::nullopt), "Cmaj" },
        { makeChord ({ 60, 64, 67 }, {}, std::nullopt), major },
        { makeChord ({ 63 }, {}, std::nullopt), "D#" },           // no symbol for one note: its root
        { makeChord ({}, {}, std::nullopt), "?" },
    };

    juce::Array<Chord> chords;

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.chord.hasNotes(), ! c.chord.notes.isEmpty());
        EXPECT_EQ (c.chord.getDisplayName(), c.shown) << c.chord.notes.size();
        chords.add (c.chord);
    }

    manager.saveDetectedChordsCache (chords, "/tmp/Shapes.wav");
    const auto tree = manager.getDetectedChordsCacheTree();
    // The chord without notes gets a child as well; dropping it would shift the indices compared
    // below.
    ASSERT_EQ (tree.getNumChildren(), (int) cases.size());

    for (int i = 0; i < tree.getNumChildren(); ++i)
        EXPECT_EQ (tree.getChild (i)[ids::chord_name].toString(), cases[(size_t) i].shown) << i;
}
