/*
 * Checks the chord, cleanup and key functions that work on a MidiList instead of plain detection
 * notes. Such a list keeps its notes twice, as an array of objects and as children of a value
 * tree, so several checks look at both. Sorting may change the order of the array alone, while
 * joining fragments has to change the two together.
 */
#include "chords/MidiList.h"
#include "core/Identifiers.h"
#include "detect/MidiListNotes.h"
#include "detect/chords/KeyDetection.h"
#include "detect/chords/NoteCleanup.h"
#include "detect/chords/NoteListChords.h"

#include "DetectTestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::test::detect::CapturingLogger;
using orvelle::test::detect::note;

namespace
{
std::unique_ptr<MidiList> listOf (const DetectionNotes& notes)
{
    return MidiListNotes::makeList (notes);
}

// Beats are rounded to two decimals, so tiny floating-point differences do not show in the
// comparison.
juce::String describe (const juce::Array<ChordInfo>& chords)
{
    juce::StringArray parts;
    for (const auto& c : chords)
        parts.add (c.pitchList + " [" + juce::String (c.startBeat, 2) + " - " + juce::String (c.endBeat, 2) + "]");
    return parts.joinIntoString (" | ");
}
} // namespace

TEST (MidiListChords, MembersGroupTheListWithoutChangingIt)
{
    // 67 rings from beat 2 to beat 6 and so stretches the first chord to 6, past the ends of 60
    // and 64 at beat 4.
    const auto list = listOf ({ note (67, 2, 4), note (60, 0, 4), note (64, 0, 4), note (69, 4, 1) });
    EXPECT_EQ (describe (list->extractChordsByOverlap()), "60, 64, 67 [0.00 - 6.00] | 69 [4.00 - 5.00]");
    EXPECT_EQ (list->getObject (0)->noteNumber, 67); // the array keeps its order

    const auto fuzzy = listOf ({ note (60, 0, 1), note (64, 0.05, 1), note (67, 0.09, 1) });
    EXPECT_EQ (describe (fuzzy->extractChordsFuzzy (0.3f)), "60, 64, 67 [0.00 - 1.09]");

    const auto sheet = listOf ({ note (60, 0, 4), note (12, 0, 4), note (64, 0, 4) });
    const auto r = sheet->extractChordsByRootNotes();
    EXPECT_TRUE (r.errorMessage.isEmpty());
    EXPECT_EQ (describe (r.chords), "60, 64 [0.00 - 4.00]");

    // Sorting reorders the array only, not the tree.
    auto& sorted = list->getSortedNotes();
    ASSERT_EQ (sorted.size(), 4);
    EXPECT_DOUBLE_EQ (sorted[0]->startBeat, 0.0);
    EXPECT_DOUBLE_EQ (sorted[3]->startBeat, 4.0);
    EXPECT_EQ (static_cast<int> (list->parent.getChild (0)[ids::note_number]), 67);
}

TEST (MidiListChords, FragmentsJoinInTheListAndItsTree)
{
    CapturingLogger log;
    // The pieces of 60 leave gaps of 0.03 and 0.02 beats, within the 0.05 allowed, and become one
    // note of 3 beats. The gap of 0.5 before beat 3.5 keeps the last one apart, so five notes less
    // two merges leave three.
    auto list = listOf ({ note (60, 1.03, 0.97), note (64, 0, 1), note (60, 0, 1), note (60, 2.02, 0.98), note (60, 3.5, 1) });
    NoteCleanup::consolidateFragmentedNotes (*list, 0.05);

    ASSERT_EQ (list->size(), 3);
    EXPECT_EQ (list->parent.getNumChildren(), 3);
    const auto& notes = list->getObjects();
    EXPECT_DOUBLE_EQ (notes[0]->startBeat, 0.0);
    // Two notes start at beat 0, and either may come first.
    EXPECT_TRUE (notes[0]->noteNumber == 60 || notes[0]->noteNumber == 64);
    for (const auto* n : notes)
    {
        if (n->noteNumber == 60 && n->startBeat == 0.0)
        {
            EXPECT_NEAR (n->lengthBeats, 3.0, 1e-9);
            // The length is held in the object and in its tree state, and both must show the
            // joined value.
            EXPECT_NEAR (static_cast<double> (n->state[ids::note_length_in_beats]), 3.0, 1e-9);
        }
    }
    EXPECT_DOUBLE_EQ (notes[2]->startBeat, 3.5);
    EXPECT_TRUE (log.contains ("Merged: 2"));
}

TEST (MidiListChords, KeyOfAList)
{
    EXPECT_EQ (KeyDetection::detectKey (*listOf ({ note (57, 0, 1), note (60, 0, 1), note (64, 0, 1) })), (DetectedKey { 1, 9 }));
    EXPECT_EQ (KeyDetection::detectKey (MidiList()), DetectedKey {});
}
