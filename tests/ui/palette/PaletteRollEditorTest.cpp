// The palette editor's piano roll on a real engine: the layout of the palette in seven slots,
// the key offset, and note edits made with synthetic mouse events (move, resize, add, delete,
// snapping) that change the palette's notes with the editor's undo and redo.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/palette/ChordKeyLabel.h"
#include "ui/palette/PaletteRollEditor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
// The roll is passed as both event component and originator, so both points are in roll
// coordinates. The last argument stays false even for drags, so JUCE's
// mouseWasDraggedSinceMouseDown() reports false and a gesture can be told only from the distance
// between `at` and `downAt`.
juce::MouseEvent rollEvent (PianoRoll& roll, juce::Point<float> at, juce::Point<float> downAt, int clicks = 1,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &roll, &roll, now, downAt, now, clicks, false);
}

// One stored note, in the palette's own key and in beats from the start of its chord, so that
// whole note lists can be compared with EXPECT_EQ.
struct NoteRecord
{
    int midi;
    double start;
    double length;
    int velocity;
    // Beats that come from float pixel positions aren't exact: the Alt drag to 1.1 goes through a
    // multiplication by pixels per beat and back. The tolerance absorbs that, while pitch and
    // velocity must match exactly.
    bool operator== (const NoteRecord& o) const
    {
        return midi == o.midi && std::abs (start - o.start) < 1e-4 && std::abs (length - o.length) < 1e-4 && velocity == o.velocity;
    }
};

// GoogleTest finds this operator by argument lookup and uses it for failed comparisons; without it
// a mismatch would print as raw bytes.
std::ostream& operator<< (std::ostream& os, const NoteRecord& n)
{
    return os << "{" << n.midi << " @" << n.start << " len " << n.length << " vel " << n.velocity << "}";
}

// Member order matters: the references bind into the rig's engine, so the rig must be built first,
// and the editor comes last so that it is destroyed before the engine it refers to.
struct RollFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    ChordPalette& palette = manager.getPalette();
    std::unique_ptr<PaletteRollEditor> editor;

    void SetUp() override
    {
        // With session key and palette key both 0 the key offset is 0, so tests that don't change
        // the key can use stored pitches as roll pitches.
        rig.engine().getPresetManager().setSessionKey (0);
        manager.setPaletteKey (0);
        palette.clear();

        // C, F and G major triads. Four of the seven slots stay empty.
        for (const auto& notes : { juce::Array<int> { 60, 64, 67 }, juce::Array<int> { 65, 69, 72 }, juce::Array<int> { 67, 71, 74 } })
        {
            Chord chord;
            chord.notes = notes;
            chord.root = notes[0];
            chord.noteLengths = { 1.0, 1.0, 1.0 };
            ChordItem::createFromChord (palette, chord, 120.0f);
        }

        // Creating the chords may leave undo steps behind. Clearing them before the editor is
        // built means that what a test undoes is its own edit.
        rig.engine().getUndoManager().clearUndoHistory();
        editor = std::make_unique<PaletteRollEditor> (rig.engine());
        editor->setSize (700, 400);
    }

    // Reads the palette's value tree rather than the roll, so an edit counts only once it has
    // reached the stored chord. Children of other types are skipped, and the chord index must
    // exist because the object is dereferenced unchecked.
    std::vector<NoteRecord> notesOf (int chord)
    {
        std::vector<NoteRecord> out;

        for (const auto& n : palette.getObject (chord)->state.getChildWithName (ids::NOTE_LIST))
            if (n.hasType (ids::NOTE))
                out.push_back ({ n[ids::midi], n[ids::start_time_in_beats], n[ids::duration_in_beats], n[ids::velocity] });

        return out;
    }

    PianoRoll& roll() { return editor->getRoll(); }

    // The centre of the roll note of chord k, note i.
    juce::Point<float> centreOf (int chord, int note)
    {
        // Bounds are looked up at each call since edits and rebuilds move notes. Both indices
        // count from 0, and after a deletion the same index means the next note. A missing note
        // records a failure and yields the point (0, 0), so the test runs on.
        for (const auto& n : roll().getNotes())
            if (n.chord == chord && n.noteInChord == note)
                return roll().noteBounds (n).getCentre();

        ADD_FAILURE() << "no roll note " << chord << "/" << note;
        return {};
    }

    // The pointer jumps to its target in a single drag event, and all three events carry the same
    // press point, so thresholds see the whole travel at once. The modifiers are held from press
    // to release.
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        roll().mouseDown (rollEvent (roll(), from, from, 1, mods));
        roll().mouseDrag (rollEvent (roll(), to, from, 1, mods));
        roll().mouseUp (rollEvent (roll(), to, from, 1, mods));
    }

    // Calls the double-click handler directly, with no press or release before it.
    void doubleClick (juce::Point<float> at) { roll().mouseDoubleClick (rollEvent (roll(), at, at, 2)); }

    // Chord 0 starts at x = 0, so beat b of that chord is at x = ppb() * b. The scale can change
    // with the slot length, so it is read afresh for each use.
    float ppb() { return static_cast<float> (roll().getPixelsPerBeat()); }
    // Rows differ in height between black and white keys, so the middle has to be worked out per
    // pitch.
    static float rowMid (int pitch) { return PianoRoll::rowTop (pitch) + PianoRoll::rowHeight (pitch) / 2.0f; }
};
} // namespace

TEST_F (RollFixture, WithoutTimingEveryChordFillsA4BeatSlotOfASevenSlotLine)
{
    EXPECT_EQ (editor->getSlotLength(), 4.0);
    // Six inner boundaries divide the line into seven slots, 28 beats in all; the two outer edges
    // aren't listed.
    EXPECT_EQ (roll().getSlotBoundaries(), (juce::Array<double> { 4.0, 8.0, 12.0, 16.0, 20.0, 24.0 }));
    EXPECT_GE (roll().getPixelsPerBeat(), 18.0);
    EXPECT_FALSE (editor->isEmptyLabelVisible());

    // The stored notes last one beat, but with timing off each is drawn across its whole slot:
    // chord 2 runs from beat 8 to beat 12.
    for (const auto& n : roll().getNotes())
    {
        EXPECT_DOUBLE_EQ (n.start, n.chord * 4.0);
        EXPECT_DOUBLE_EQ (n.length, 4.0);
    }

    // With timing on, chords whose notes span at most 0.1 beat fall back to 4-beat slots; longer
    // ones set the slot to the longest chord.
    for (auto& item : palette.getObjects())
        for (auto n : item->state.getChildWithName (ids::NOTE_LIST))
            n.setProperty (ids::duration_in_beats, 0.05, nullptr);

    // The durations were written straight into the tree without the undo manager. The cache is
    // rebuilt before the editor lays the chords out again.
    palette.rebuildChordsCache();
    editor->setShowTiming (true);
    EXPECT_EQ (editor->getSlotLength(), 4.0);

    // Only the first note of chord 1 grows to 6 beats. Chord 0 takes roll notes 0 to 2, so this is
    // roll note 3, starting at 1 * 6 = 6, and note 4 beside it keeps its 0.05 beat.
    palette.getObject (1)->state.getChildWithName (ids::NOTE_LIST).getChild (0).setProperty (ids::duration_in_beats, 6.0, nullptr);
    palette.rebuildChordsCache();
    editor->rebuildRoll();
    EXPECT_EQ (editor->getSlotLength(), 6.0);
    EXPECT_DOUBLE_EQ (roll().getNotes()[3].start, 6.0);
    EXPECT_DOUBLE_EQ (roll().getNotes()[3].length, 6.0);
    EXPECT_DOUBLE_EQ (roll().getNotes()[4].length, 0.05);

    palette.clear();
    editor->rebuildRoll();
    EXPECT_TRUE (editor->isEmptyLabelVisible());
}

TEST_F (RollFixture, TheRollShowsTheSessionKeyAndEditsStoreThePaletteKey)
{
    struct Case { int sessionKey; int offset; };

    // The palette key is 0, so the offset is the session key taken the short way round the octave:
    // 9 becomes 9 - 12 = -3 and 7 becomes -5, while 6 stays +6. The first C is then shown at 57
    // for key 9.
    for (const auto& c : { Case { 2, 2 }, Case { 9, -3 }, Case { 6, 6 }, Case { 7, -5 } })
    {
        rig.engine().getPresetManager().setSessionKey (c.sessionKey);
        editor->rebuildRoll();
        EXPECT_EQ (editor->getKeyOffset(), c.offset) << c.sessionKey;
        EXPECT_EQ (roll().getNotes()[0].pitch, 60 + c.offset);
    }

    rig.engine().getPresetManager().setSessionKey (2);
    editor->rebuildRoll();
    const auto from = centreOf (0, 1); // E shown as F#
    // The x position stays the same, so only the pitch changes. The target row is in the shown
    // key, and the editor must take the offset of 2 off again before storing.
    drag (from, { from.x, rowMid (64) });
    EXPECT_EQ (notesOf (0)[1].midi, 62) << "64 shown is 62 stored";
}

TEST_F (RollFixture, GesturesEditTheNotesAndUndoAndRedoRestoreThem)
{
    // Timing shown, 4-beat slots (one long note in the last chord), one-beat notes elsewhere.
    palette.getObject (2)->state.getChildWithName (ids::NOTE_LIST).getChild (0).setProperty (ids::duration_in_beats, 4.0, nullptr);
    // The 4-beat note in the last chord sets the slot length. With one-beat notes alone the slots
    // would be too short for the gestures that reach beats 2 to 4.
    palette.rebuildChordsCache();
    rig.engine().getUndoManager().clearUndoHistory();
    editor->setShowTiming (true);
    ASSERT_EQ (editor->getSlotLength(), 4.0);
    const auto original = notesOf (0);

    // Each gesture works out its positions when it runs, not when the table is built, and each
    // expectation edits a copy of the original notes.
    struct Case
    {
        const char* what;
        std::function<void()> gesture;
        std::function<void (std::vector<NoteRecord>&)> expect;
    };

    // Positions are in beats of chord 0. A move of 1.1 beats snaps to 1.0, or stays 1.1 with Alt.
    // Resizing grabs a note one pixel inside its edge: an end dragged to 0.6 becomes 0.5, a start
    // dragged to 10 stops at 1 - 0.25 = 0.75, and an end dragged to 9 stops at the slot's 4. A
    // note added at 3.9 starts at 3.75, which leaves 0.25 of a beat for its length.
    const Case cases[] = {
        { "move a note up two rows (short horizontal travel: pitch only)",
          [&] { const auto p = centreOf (0, 2); drag (p, { p.x + 10.0f, rowMid (69) }); },
          [] (auto& n) { n[2].midi = 69; } },
        { "move a note's start (beyond 14 px, quarter-beat steps)",
          [&] { const auto p = centreOf (0, 0); drag (p, p + juce::Point<float> (ppb() * 1.1f, 0.0f)); },
          [] (auto& n) { n[0].start = 1.0; } },
        { "move without snapping (Alt)",
          [&] { const auto p = centreOf (0, 0); drag (p, p + juce::Point<float> (ppb() * 1.1f, 0.0f), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)); },
          [] (auto& n) { n[0].start = 1.1; } },
        { "shrink a note from its end, snapped",
          [&] { const auto p = centreOf (0, 1).withX (ppb() - 1.0f); drag (p, p.withX (ppb() * 0.6f)); },
          [] (auto& n) { n[1].length = 0.5; } },
        { "shrink from the start stops 0.25 beat before the end",
          [&] { const auto p = centreOf (0, 1).withX (1.0f); drag (p, p.withX (ppb() * 10.0f)); },
          [] (auto& n) { n[1].start = 0.75; n[1].length = 0.25; } },
        { "stretch from the end stops at the chord's end",
          [&] { const auto p = centreOf (0, 1).withX (ppb() - 1.0f); drag (p, p.withX (ppb() * 9.0f)); },
          [] (auto& n) { n[1].length = 4.0; } },
        { "add a note by double click (velocity 100, at most one beat)",
          [&] { doubleClick ({ ppb() * 2.0f, PianoRoll::rowTop (62) + 1.0f }); },
          [] (auto& n) { n.push_back ({ 62, 2.0, 1.0, 100 }); } },
        { "add near the chord's end: starts 0.25 before it",
          [&] { doubleClick ({ ppb() * 3.9f, PianoRoll::rowTop (62) + 1.0f }); },
          [] (auto& n) { n.push_back ({ 62, 3.75, 0.25, 100 }); } },
        { "delete a note by double click",
          [&] { doubleClick (centreOf (0, 1)); },
          [] (auto& n) { n.erase (n.begin() + 1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.gesture();
        auto expected = original;
        c.expect (expected);
        EXPECT_EQ (notesOf (0), expected);
        EXPECT_TRUE (editor->canUndo());

        // A single undo must take back the whole gesture, even one made of press, drag and release
        // events.
        editor->undo();
        EXPECT_EQ (notesOf (0), original);
        EXPECT_TRUE (editor->canRedo());

        editor->redo();
        EXPECT_EQ (notesOf (0), expected);
        // The second undo puts the chord back to its original notes, which the next case in the
        // table relies on.
        editor->undo();
        EXPECT_EQ (notesOf (0), original);
        EXPECT_EQ (notesOf (1).size(), 3u) << "other chords untouched";
    }
}

TEST_F (RollFixture, AnEditThatChangesNothingNeverLetsUndoReachEarlierEdits)
{
    // An edit made before the editor opened.
    auto& undo = rig.engine().getUndoManager();
    // This edit goes into the same engine-wide undo manager that the editor uses, so undoing one
    // step too many would revert the name.
    undo.beginNewTransaction ("Earlier edit");
    palette.getObject (2)->state.setProperty (ids::chord_name, "Earlier", &undo);

    // A chord of one note: deleting it opens a transaction that records nothing.
    doubleClick (centreOf (0, 0));
    // The first deletion moves the next note to index 0, so the same call removes another one:
    // three notes, then two, then one.
    doubleClick (centreOf (0, 0));

    ASSERT_EQ (notesOf (0).size(), 1u);
    doubleClick (centreOf (0, 0));
    EXPECT_EQ (notesOf (0).size(), 1u) << "a chord keeps its last note";

    // Undoes as far as the editor allows. The refused deletion must not count as a step, or the
    // loop would run on into the earlier edit.
    while (editor->canUndo())
        editor->undo();

    EXPECT_EQ (notesOf (0).size(), 3u);
    EXPECT_EQ (palette.getObject (2)->state[ids::chord_name].toString(), "Earlier") << "the editor's undo stops at its own edits";
}

TEST_F (RollFixture, RemovingTheRootPassesTheMarkAndUnstyledChordsAreRenamed)
{
    // A ValueTree is a handle to shared data, so this list shows the editor's later changes
    // without being fetched again.
    auto list = palette.getObject (0)->state.getChildWithName (ids::NOTE_LIST);
    ASSERT_TRUE (static_cast<bool> (list.getChild (0)[ids::is_root]));

    doubleClick (centreOf (0, 0));
    EXPECT_TRUE (static_cast<bool> (list.getChild (0)[ids::is_root])) << "the first remaining note is the root";
    EXPECT_EQ (static_cast<int> (list.getChild (0)[ids::midi]), 64);
    // Brings C back as note 0, so that E is note 1 again for the drag below.
    editor->undo();

    // E down to Eb: C major becomes C minor.
    const auto p = centreOf (0, 1);
    // The notes become 60, 63, 67, and the stored chord name has to follow the new pitches.
    drag (p, { p.x, rowMid (63) });
    EXPECT_EQ (palette.getObject (0)->state[ids::chord_name].toString(), "Cm");
}

TEST_F (RollFixture, TheKeysBesideTheRollStandByItsRowsAndScrollWithIt)
{
    auto& keys = editor->getKeyboard();
    auto& view = editor->getViewport();
    // The keyboard ends above the horizontal scroll bar, so it is as tall as the visible part of
    // the roll; 44 + 656 fills the width of 700.
    EXPECT_EQ (keys.getBounds(), juce::Rectangle<int> (0, 0, 44, 400 - view.getScrollBarThickness()));
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (44, 0, 656, 400));

    // The chords (60..74) stand in the middle of the view, and the keys beside their rows.
    editor->centreKeyboardOnRoll();
    const int visible = view.getMaximumVisibleHeight();
    // Higher pitches have smaller y values, so the range runs from the top of `hi` to the bottom
    // edge of `lo`.
    const auto middleOf = [&] (int lo, int hi) { return (PianoRoll::rowTop (hi) + PianoRoll::rowTop (lo) + PianoRoll::rowHeight (lo)) / 2.0; };
    // The view position is a whole number of pixels, hence the tolerance of one.
    EXPECT_NEAR (view.getViewPositionY() + visible / 2.0, middleOf (60, 74), 1.0);
    EXPECT_GT (view.getViewPositionY(), 0);
    EXPECT_EQ (keys.getScrollOffset(), view.getViewPositionY());

    // The keyboard takes y within the visible area and the roll takes y within its full height, so
    // the scroll position is added for the roll.
    for (float y : { 0.5f, 37.0f, 121.0f, 300.0f })
        EXPECT_EQ (keys.pitchAt (y), roll().pitchAt (y + static_cast<float> (view.getViewPositionY()))) << y;

    // Scrolling the roll moves the keys; a wheel turn down on the keys scrolls the roll down.
    view.setViewPosition (0, 40);
    EXPECT_EQ (keys.getScrollOffset(), 40);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (source, { 10.0f, 10.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &keys, &keys, now, { 10.0f, 10.0f }, now, 0, false);
    juce::MouseWheelDetails wheel {};
    // A negative deltaY turns the wheel down, which raises the view's y position. The distance
    // isn't fixed by the test, only the direction.
    wheel.deltaY = -0.25f;
    keys.mouseWheelMove (event, wheel);
    EXPECT_GT (view.getViewPositionY(), 40);
    EXPECT_EQ (keys.getScrollOffset(), view.getViewPositionY());

    // The keys are drawn beside their rows: D white to the right edge, C# black on the left, C's
    // accent strip.
    editor->centreKeyboardOnRoll();
    const auto image = orvelle::uitest::renderComponent (keys, keys.getWidth(), keys.getHeight(), juce::Colours::black);
    const auto rowMiddle = [&] (int pitch) { return juce::roundToInt (rowMid (pitch)) - keys.getScrollOffset(); };
    // The counts equal the area of each probe, 4 by 1 pixels here, so every pixel in it must
    // match. Columns 36 to 39 lie right of the black keys' ends.
    EXPECT_EQ (orvelle::uitest::countNear (image, { 36, rowMiddle (62), 4, 1 }, Palette::text, 10), 4);
    EXPECT_EQ (orvelle::uitest::countNear (image, { 4, rowMiddle (61), 4, 1 }, Palette::control, 10), 4);
    EXPECT_EQ (orvelle::uitest::countNear (image, { 36, rowMiddle (63) - 2, 4, 1 }, Palette::text, 10), 4) << "black keys are short";
    EXPECT_EQ (orvelle::uitest::countNear (image, { 0, rowMiddle (60), 2, 1 }, Palette::accent, 10), 2);

    // Without notes the view centres on middle C; notes at the top stop it at the first row.
    palette.clear();
    editor->rebuildRoll();
    editor->centreKeyboardOnRoll();
    EXPECT_NEAR (view.getViewPositionY() + visible / 2.0, middleOf (60, 60), 1.0);

    // These rows are nearer to the roll's top than half the view's height, so centring them would
    // need a negative scroll position; it stops at 0.
    Chord high;
    high.notes = { 100, 104, 107 };
    high.root = 100;
    ChordItem::createFromChord (palette, high, 120.0f);
    editor->rebuildRoll();
    editor->centreKeyboardOnRoll();
    EXPECT_EQ (view.getViewPositionY(), 0);
}

TEST (VerticalKeyboardLabels, OnlyCsAreNamedInTheKeyboardsOctaveNumbering)
{
    // Middle C is C3, as on the chromatic keyboard and the legend.
    const std::pair<int, const char*> cases[] = { { 24, "C0" }, { 60, "C3" }, { 108, "C7" }, { 21, "" }, { 61, "" } };

    for (const auto& [pitch, label] : cases)
        EXPECT_EQ (VerticalKeyboard::keyLabel (pitch), juce::String (label)) << pitch;
}

TEST_F (RollFixture, Screenshot)
{
    editor->setShowTiming (false);
    const auto image = orvelle::uitest::renderComponent (*editor, 700, 400, juce::Colours::black);
    const auto dir = juce::File (ORVELLE_PALETTE_SHOTS_DIR);
    dir.createDirectory();
    juce::FileOutputStream out (dir.getChildFile ("palette-roll.png"));
    // JUCE opens an existing file with the position at its end, so without going back to 0 and
    // truncating, a second run would append its image to the first.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
    // The image is written for people to look at; the test itself only asks for more than 100
    // pixels close to teal.
    EXPECT_GT (orvelle::uitest::countNear (image, image.getBounds(), brc::Palette::teal, 10), 100);
}

TEST_F (RollFixture, TransformedChordsReachTheRollWithTheirStatusRootAndName)
{
    // Chord 1 carries an inversion: its notes are the transformed ones, marked 2; the others 0.
    palette.getObject (1)->applyInversion (1);
    palette.getObject (2)->chordName = "Am/E";
    palette.rebuildChordsCache();
    rig.engine().getPresetManager().setSessionKey (2);
    editor->rebuildRoll();
    ASSERT_EQ (editor->getKeyOffset(), 2);

    // The expected pitches come from the chord's playback notes, so the test doesn't depend on how
    // the inversion orders them.
    const auto shown = palette.getObject (1)->getPlaybackNotes().chord.notes;

    for (const auto& n : roll().getNotes())
    {
        EXPECT_EQ (n.status, n.chord == 1 ? 2 : 0) << n.chord << "/" << n.noteInChord;
        EXPECT_FALSE (n.isLocked());

        if (n.chord == 1)
        {
            EXPECT_EQ (n.pitch, shown[n.noteInChord] + 2);
        }
    }

    // Only the three chords have spans, not the empty slots. The assertion also guards the
    // indexing below.
    ASSERT_EQ (roll().getChordSpans().size(), 3);
    EXPECT_EQ (roll().getChordSpans()[0].root, 62);
    // Shown in the session key, 60, 64, 67 become 62, 66, 69, which are 2, 6 and 9 modulo 12.
    EXPECT_EQ (roll().getChordSpans()[0].pitchClasses, (juce::Array<int> { 2, 6, 9 }));
    // Names in the shown key, sharps written "#", the bass and what follows it kept.
    EXPECT_EQ (roll().getChordSpans()[2].name, "Bm/F#");
    EXPECT_EQ (editor->getSlotNames()[2], "Bm/F#");
}

TEST (ChordNameTransposition, MovesRootAndBassToSharpNamesAndKeepsTheRest)
{
    struct Case { const char* name; int semitones; const char* expected; };

    // Names wrap round the octave: Bb is 10, and 10 + 2 = 12 gives C. Roots are respelled even by
    // 0 semitones, so Ebb (4 - 2 = 2) becomes D. After a slash only a root letter moves, so the x
    // in "C/x" stays.
    for (const auto& c : {
             Case { "Bbm7", 2, "Cm7" },
             Case { "Am/E", -2, "Gm/D" },
             Case { "F#m7", 1, "Gm7" },
             Case { "C", -1, "B" },
             Case { "Ebb", 0, "D" },          // every accidental counts
             Case { "C##maj7", 1, "D#maj7" },
             Case { "G/B add9", 2, "A/C# add9" },
             Case { "am", 2, "am" },          // only upper-case letters are roots
             Case { "N.C.", 3, "N.C." },
             Case { "", 4, "" },
             Case { "C/x", 2, "D/x" },
         })
        EXPECT_EQ (transposeChordName (c.name, c.semitones), juce::String (c.expected)) << c.name << " by " << c.semitones;
}

TEST (PianoRollRows, RowsLineUpWithTheKeysOfAJuceKeyboardAndTileTheRoll)
{
    // An independent vertical keyboard with the same key measures: every key starts where the
    // roll says, and every row is the part of its key beside its neighbours.
    juce::MidiKeyboardState state;
    juce::MidiKeyboardComponent keys (state, juce::MidiKeyboardComponent::verticalKeyboardFacingRight);
    keys.setAvailableRange (PianoRoll::lowestPitch, PianoRoll::highestPitch);
    keys.setBlackNoteWidthProportion (PianoRoll::blackNoteWidthProportion);
    keys.setKeyWidth (PianoRoll::keyWidth);
    keys.setScrollButtonsVisible (false);
    keys.setSize (44, juce::roundToInt (PianoRoll::totalHeight()));
    // Key positions are relative to the lowest visible key, so it must be the roll's lowest pitch
    // for both to count from the same point.
    keys.setLowestVisibleKey (PianoRoll::lowestPitch);

    EXPECT_NEAR (PianoRoll::totalHeight(), keys.getTotalKeyboardWidth(), 0.01);
    EXPECT_NEAR (PianoRoll::totalHeight(), 52 * 16.0f, 0.01) << "52 white keys of 16 px";

    // Holds the top edge of the row last checked. The loop climbs from the lowest pitch at the
    // bottom, so y falls from the total height to 0, and any gap or overlap shows up at its row.
    float below = PianoRoll::totalHeight();

    for (int p = PianoRoll::highestPitch; p >= PianoRoll::lowestPitch; --p)
        EXPECT_NEAR (PianoRoll::keyStart (p), keys.getKeyStartPosition (p), 0.01) << p;

    for (int p = PianoRoll::lowestPitch; p <= PianoRoll::highestPitch; ++p)
    {
        const float top = PianoRoll::rowTop (p), h = PianoRoll::rowHeight (p);
        EXPECT_NEAR (top + h, below, 0.01) << "row " << p << " sits on the row below it";
        // The narrowest rows are white keys between two black ones: D keeps 16 * (1 - 0.58 * 0.8),
        // about 8.58 px.
        EXPECT_GE (h, 8.5f) << p;
        EXPECT_EQ (PianoRoll::pitchAt (top + h / 2.0f), p);
        below = top;
    }

    EXPECT_NEAR (below, 0.0f, 0.01);
    EXPECT_NEAR (PianoRoll::rowHeight (61), 16.0f * 0.58f, 0.01);
    EXPECT_NEAR (PianoRoll::rowHeight (60), 16.0f * (1.0f - 0.58f * 0.6f), 0.01) << "C: below C#'s start";
    // Positions outside the roll give the nearest end pitch instead of an invalid one.
    EXPECT_EQ (PianoRoll::pitchAt (-50.0f), PianoRoll::highestPitch);
    EXPECT_EQ (PianoRoll::pitchAt (5000.0f), PianoRoll::lowestPitch);
}

TEST_F (RollFixture, CKeyLabelsAreDrawnLargeEnoughToRead)
{
    editor->centreKeyboardOnRoll();
    auto& keys = editor->getKeyboard();
    const auto image = orvelle::uitest::renderComponent (keys, keys.getWidth(), keys.getHeight(), juce::Colours::black);

    // The label of C3 (60): dark text on the white key, right of the black keys.
    const int keyTop = juce::roundToInt (PianoRoll::keyTop (60)) - keys.getScrollOffset();
    int firstRow = -1, lastRow = -1;

    // Looks at the 16 px of this white key, cut to the image in case the key is partly scrolled
    // out of view. Columns from 27 on avoid the black keys, whose dark pixels would count as text.
    for (int y = juce::jmax (0, keyTop); y < juce::jmin (image.getHeight(), keyTop + 16); ++y)
        for (int x = 27; x < keys.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < Palette::text.getBrightness() - 0.4f)
            {
                // One dark pixel is enough to mark a row, so the scan leaves it at once. The first
                // row is set once while the last keeps moving down.
                lastRow = y;
                firstRow = firstRow < 0 ? y : firstRow;
                break;
            }

    ASSERT_GE (firstRow, 0) << "no label drawn on C3";
    // The height counts both end rows, so text from row 5 to row 12 is 8 px tall.
    EXPECT_GE (lastRow - firstRow + 1, 8) << "label text is " << (lastRow - firstRow + 1) << " px tall";
}
