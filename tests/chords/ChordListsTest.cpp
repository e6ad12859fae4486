/*
 * Checks two lists built over value trees, ChordGroovesList and MidiList, which treat their nodes
 * differently. The groove list stays bound to its tree: it completes missing parts on load,
 * follows edits and announces them through the message loop. A MidiList reads its stored notes
 * once into plain clamped fields, and can be filled on a worker thread and handed over. Groove
 * edits go through the undo manager given to the list, while the identities made on loading do
 * not.
 */
#include "ChordTestSupport.h"

#include "chords/ChordGroovesList.h"
#include "chords/MidiList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace brc;
using namespace orvelle::test;

TEST (ChordGrooves, MissingIdentitiesAreMadeOnLoadAndSurviveUndo)
{
    juce::UndoManager undo;
    auto list = makeTree (ids::CHORD_GROOVES_LIST);
    list.appendChild (makeTree (ids::CHORD_GROOVES_ITEM), nullptr);
    list.appendChild (makeTree (ids::CHORD_GROOVES_ITEM), nullptr);
    list.appendChild (makeTree (ids::CHORD_GROOVES_ITEM, ids::cgi_uuid, "kept"), nullptr);

    // An earlier edit in the history, as after a preset load the user had made one.
    undo.beginNewTransaction();
    list.setProperty ("edited", true, &undo);
    // Opens a fresh transaction before the list is built. If the identities went through the undo
    // manager, the undo below would take them back and leave "edited" in place.
    undo.beginNewTransaction();

    ChordGroovesList grooves (list, &undo);
    ASSERT_EQ (grooves.size(), 3);
    const auto first = list.getChild (0)[ids::cgi_uuid].toString();
    const auto second = list.getChild (1)[ids::cgi_uuid].toString();

    EXPECT_TRUE (first.containsOnly ("0123456789abcdef") && first.length() == 32) << first;
    EXPECT_NE (first, second);
    EXPECT_EQ (list.getChild (2)[ids::cgi_uuid].toString(), "kept");
    EXPECT_TRUE (list.getChild (0).getChildWithName (ids::TIME_LIST).isValid());

    undo.undo(); // takes back the user's edit, not the identities
    EXPECT_FALSE (list.hasProperty ("edited"));
    EXPECT_EQ (list.getChild (0)[ids::cgi_uuid].toString(), first);
    EXPECT_EQ (grooves.findGroove (second), grooves.getObjects()[1]);

    // Edits of the identity itself are undoable.
    undo.beginNewTransaction();
    grooves.getObjects()[0]->grooveId = "renamed";
    undo.undo();
    EXPECT_EQ (list.getChild (0)[ids::cgi_uuid].toString(), first);
}

TEST (ChordGrooves, ListChangesAreAnnounced)
{
    auto list = makeTree (ids::CHORD_GROOVES_LIST);
    ChordGroovesList grooves (list, nullptr);
    MessageRecorder recorder;
    grooves.addListener (&recorder, true);

    list.appendChild (makeTree (ids::CHORD_GROOVES_ITEM), nullptr);
    list.appendChild (makeTree (ids::CHORD_GROOVES_ITEM), nullptr);
    list.moveChild (0, 1, nullptr);
    list.removeChild (0, nullptr);
    grooves.listRebuilt();

    // The messages arrive through the message loop, so it is pumped until five are there; only
    // then is their order compared with that of the edits.
    ASSERT_TRUE (pumpUntil ([&] { return recorder.ids.size() == 5; }));
    EXPECT_EQ (recorder.ids, (juce::StringArray { messageIds::ChordGroovesItemAdded, messageIds::ChordGroovesItemAdded,
                                                  messageIds::ChordGroovesListOrderChanged,
                                                  messageIds::ChordGroovesItemRemoved,
                                                  messageIds::ChordGroovesListRebuilt }));
    // The recorder is declared after the list and so destroyed before it; it has to be removed
    // while it still exists.
    grooves.removeListener (&recorder);
}

TEST (MidiLists, NotesAreClampedAndReadOnce)
{
    struct Case
    {
        juce::var number, velocity, length;
        int expectedNumber, expectedVelocity;
        double expectedLength;
    };

    const Case cases[] = {
        { 200, -5, 1.0, 127, 0, 1.0 },
        { -3, 300, -2.0, 0, 127, 0.0 },
        { 60, 100, 0.0, 60, 100, 0.0 },
        { juce::var(), juce::var(), juce::var(), 0, 0, 0.0 },
    };

    auto node = makeTree (ids::MIDI_LIST);

    for (const auto& c : cases)
    {
        juce::ValueTree note (ids::MIDI_NOTE);

        // A void number stands for the whole note: the last case gets no properties at all and
        // reads as 0 for number, velocity and length.
        if (!c.number.isVoid())
        {
            note.setProperty (ids::note_number, c.number, nullptr);
            note.setProperty (ids::note_velocity, c.velocity, nullptr);
            note.setProperty (ids::note_length_in_beats, c.length, nullptr);
            note.setProperty (ids::note_start_beat, -1.5, nullptr);
        }

        node.appendChild (note, nullptr);
    }

    MidiList list (node);
    ASSERT_EQ (list.size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        auto* note = list.getObjects()[i];
        EXPECT_EQ (note->noteNumber, cases[i].expectedNumber) << i;
        EXPECT_EQ (note->velocity, cases[i].expectedVelocity) << i;
        EXPECT_DOUBLE_EQ (note->lengthBeats, cases[i].expectedLength) << i;
        EXPECT_FALSE (note->muted);
    }

    EXPECT_DOUBLE_EQ (list.getObjects()[0]->startBeat, -1.5) << "onsets are taken as stored";

    // The list shares this node, so the edit does reach the note's tree; the plain field keeps the
    // 60 it was given at construction.
    node.getChild (2).setProperty (ids::note_number, 70, nullptr);
    EXPECT_EQ (list.getObjects()[2]->noteNumber, 60) << "read once, when made";
}

TEST (MidiLists, AddNoteStoresNonNegativeLengths)
{
    MidiList list;

    // A negative length is stored as 0 and not refused: addNote still returns the new note.
    for (const auto& [length, stored] : { std::pair { 0.0, 0.0 }, std::pair { 0.5, 0.5 }, std::pair { -1.0, 0.0 } })
    {
        auto* note = list.addNote (64, 2.0, length, 90);
        ASSERT_NE (note, nullptr);
        EXPECT_EQ (note, list.getObjects().getLast());
        EXPECT_DOUBLE_EQ (static_cast<double> (note->state[ids::note_length_in_beats]), stored);
        EXPECT_FALSE (note->state.hasProperty (ids::note_mute));
        EXPECT_EQ (note->velocity, 90);
        EXPECT_DOUBLE_EQ (note->startBeat, 2.0);
    }

    EXPECT_EQ (list.parent.getNumChildren(), 3);
}

TEST (MidiLists, BuiltAndUsedOnAWorkerThread)
{
    // Chord detection fills its lists on worker threads and hands them over complete.
    // A joined std::thread: JUCE 7.0.5's self-deleting launched thread destroys its own lock
    // while the launching thread may still hold it, which ThreadSanitizer reports.
    std::unique_ptr<MidiList> handedOver;
    std::thread worker ([&handedOver] {
        auto list = std::make_unique<MidiList>();

        for (int i = 0; i < 100; ++i)
            list->addNote (40 + i % 40, i * 0.5, 0.5, 100);

        // Handing the list over is the worker's last act. join() orders it before the reads below,
        // so they need no lock.
        handedOver = std::move (list);
    });
    worker.join();

    ASSERT_NE (handedOver, nullptr);
    EXPECT_EQ (handedOver->size(), 100);
    EXPECT_EQ (handedOver->getObjects()[99]->noteNumber, 40 + 99 % 40);
}

TEST (ChordGrooves, GroovesFromOnsets)
{
    juce::UndoManager undo;
    auto list = makeTree (ids::CHORD_GROOVES_LIST);
    ChordGroovesList grooves (list, &undo);

    // Onsets that are all 0, or none at all, make no groove: null is returned and the tree stays
    // untouched. One onset other than 0 is enough, as { 0.0, 0.5 } shows.
    EXPECT_EQ (grooves.addGrooveFromTimes ({ 0.0, 0.0 }), nullptr);
    EXPECT_EQ (grooves.addGrooveFromTimes ({}), nullptr);
    EXPECT_EQ (list.getNumChildren(), 0);

    auto* groove = grooves.addGrooveFromTimes ({ 0.0, 0.5 });
    ASSERT_NE (groove, nullptr);
    EXPECT_EQ (groove->times.size(), 2) << "a time of 0 is stored too";

    const auto collected = grooves.collectGrooves();
    ASSERT_EQ (collected.size(), 1u);
    EXPECT_EQ (collected[0].uuid, groove->grooveId.get().toStdString());
    EXPECT_EQ (collected[0].times, (std::vector<float> { 0.0f, 0.5f }));

    // No transaction is opened by hand, so the writes for the groove and its times share one and a
    // single undo removes them together.
    undo.undo();
    EXPECT_EQ (grooves.size(), 0) << "adding a groove is one undoable edit";
}
