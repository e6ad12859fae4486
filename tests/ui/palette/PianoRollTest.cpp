// The chords editor's piano roll on its own: the note under the mouse (highlight, reported pitch)
// and the bracket cursors over a note's resize edges, driven by synthetic mouse moves; how notes
// light up as the play head passes their starts or their chord starts sounding.

#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/palette/PianoRoll.h"

#include <gtest/gtest.h>

using namespace brc;

namespace
{
// Builds an event with the roll as both target and originator. The left button modifier is set for
// moves too, so the kind of gesture comes from which handler the test calls; a drag passes its
// press point as downAt, a plain move passes the same point twice.
juce::MouseEvent rollEvent (PianoRoll& roll, juce::Point<float> at, juce::Point<float> downAt, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &roll,
                             &roll, now, downAt, now, clicks, false);
}

// One chord over beats 0..4 at 18 px per beat (rows as the keys beside them): a 36 px note (edges 6 px), a 12 px
// note (edges 4 px) and a locked note.
struct HoverFixture : ::testing::Test
{
    PianoRoll roll;
    juce::Array<int> reported;
    int exits = 0;

    static PianoRoll::Note note (int pitch, double start, double length, int index, bool locked = false)
    {
        PianoRoll::Note n;
        n.pitch = pitch;
        n.start = start;
        n.length = length;
        n.chord = 0;
        n.noteInChord = index;
        n.status = locked ? 1 : 0;
        return n;
    }

    static juce::Array<PianoRoll::Span> oneChord() { return { PianoRoll::Span { 0.0, 4.0 } }; }

    // At 18 px per beat the notes cover x 0..36, 18..30 and 0..72. The second length is 12/18 of a
    // beat so that it comes out at exactly 12 px.
    juce::Array<PianoRoll::Note> notes { note (60, 0.0, 2.0, 0), note (64, 1.0, 12.0 / 18.0, 1), note (67, 0.0, 4.0, 2, true) };

    // The callbacks are attached after setNotes, so reported and exits record only what the test
    // itself causes.
    void SetUp() override
    {
        roll.setPixelsPerBeat (18.0);
        roll.setNotes (notes, oneChord());
        roll.onHoveredPitchChanged = [this] (int pitch) { reported.add (pitch); };
        roll.onMouseExit = [this] { ++exits; };
    }

    // x is a pixel position across the roll; y is 3 px below the top of the pitch's row, so the
    // point lands inside that row.
    juce::Point<float> at (int pitch, float x) const { return { x, PianoRoll::rowTop (pitch) + 3.0f }; }
    void move (juce::Point<float> p) { roll.mouseMove (rollEvent (roll, p, p, 0)); }

    // Paints the whole roll at scale 1, so component coordinates can index the image directly, and
    // reads the pixel in the middle of the note.
    juce::Colour centreColour (int noteIndex)
    {
        const auto image = roll.createComponentSnapshot (roll.getLocalBounds(), false, 1.0f);
        const auto centre = roll.noteBounds (roll.getNotes()[noteIndex]).getCentre().toInt();
        return image.getPixelAt (centre.x, centre.y);
    }

    // A default-constructed MouseCursor is the normal pointer, so inequality means that the roll
    // has set another cursor.
    bool cursorIsNormal() { return roll.getMouseCursor() == juce::MouseCursor(); }
};

TEST_F (HoverFixture, MovesHighlightTheNoteAndShowTheBracketOverItsEdges)
{
    // note is an index into the roll's notes, with -1 for none. zone is 2 over the start edge, 3
    // over the end edge and 0 elsewhere.
    struct Case
    {
        const char* where;
        int pitch;
        float x;
        int note;
        int zone;
        int reportedPitch; // 0: no report expected
    };
    // The order matters, because the roll keeps its state between rows and reports a pitch only
    // when it changes. The empty row expects no report since the locked note before it has already
    // reported -1. For the edges: the short note covers 18..30, so 21 and 27 lie 3 px inside a 4
    // px edge, while 24 is 6 px from both ends.
    const Case cases[] = {
        { "short note, 3 px from its start", 64, 21.0f, 1, 2, 64 },
        { "short note, its body", 64, 24.0f, 1, 0, 0 },
        { "short note, 3 px before its end", 64, 27.0f, 1, 3, 0 },
        { "long note, 5 px from its start", 60, 5.0f, 0, 2, 60 },
        { "long note, 7 px from its start", 60, 7.0f, 0, 0, 0 },
        { "long note, 5 px before its end", 60, 31.0f, 0, 3, 0 },
        { "locked note", 67, 20.0f, -1, 0, -1 },
        { "empty row inside the chord", 62, 20.0f, -1, 0, 0 },
        { "back on the long note's end", 60, 31.0f, 0, 3, 60 },
    };
    juce::MouseCursor startCursor, endCursor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        // Only the record is emptied here; the roll still remembers the pitch it last reported.
        reported.clear();
        move (at (c.pitch, c.x));
        EXPECT_EQ (roll.getHoveredNote(), c.note);
        EXPECT_EQ (roll.getCursorZone(), c.zone);
        EXPECT_EQ (cursorIsNormal(), c.zone == 0);

        if (c.reportedPitch == 0)
            EXPECT_TRUE (reported.isEmpty());
        else
            EXPECT_EQ (reported, juce::Array<int> { c.reportedPitch });

        // Keeps one cursor of each kind for the comparison after the loop.
        if (c.zone != 0)
            (c.zone == 2 ? startCursor : endCursor) = roll.getMouseCursor();
    }

    EXPECT_FALSE (startCursor == endCursor);
}

TEST_F (HoverFixture, TheHoveredNoteIsDrawnBrighterUntilTheMouseLeaves)
{
    EXPECT_EQ (centreColour (0), Palette::teal);

    // x 18 is the middle of the 36 px note, well away from both edges.
    move (at (60, 18.0f));
    EXPECT_EQ (centreColour (0), Palette::teal.brighter (0.7f));
    EXPECT_EQ (centreColour (1), Palette::teal);

    move (at (61, 18.0f));
    EXPECT_EQ (centreColour (0), Palette::teal);

    // 3 px before the end at 36, so a bracket cursor is showing when the mouse leaves and the exit
    // has something to reset.
    move (at (60, 33.0f));
    ASSERT_EQ (roll.getCursorZone(), 3);
    // Emptied before the exit, so the final check also proves that leaving reports no pitch
    // through onHoveredPitchChanged.
    reported.clear();
    roll.mouseExit (rollEvent (roll, { -5.0f, 0.0f }, { -5.0f, 0.0f }, 0));
    EXPECT_EQ (exits, 1);
    EXPECT_EQ (roll.getHoveredNote(), -1);
    EXPECT_TRUE (cursorIsNormal());
    EXPECT_EQ (centreColour (0), Palette::teal);

    // Coming back onto the same note reports its pitch again.
    move (at (60, 18.0f));
    EXPECT_EQ (reported, juce::Array<int> { 60 });
}

TEST_F (HoverFixture, AfterADropTheHoverFollowsTheNotesTheOwnerHandsBack)
{
    // Plays the owner: it copies the fixture's untouched notes, replaces the moved one and gives
    // the roll a whole new set from inside the callback. The chord argument is ignored because
    // there is only one chord.
    roll.onNoteMoved = [this] (int, int index, int pitch, double start, double length)
    {
        auto moved = notes;
        moved.getReference (index) = note (pitch, start, length, index);
        roll.setNotes (moved, oneChord());
    };

    // The press is in the note's body, 18 px from each end, so it moves the note and does not
    // resize it. No move event comes first; the press alone has to report the pitch.
    const auto down = at (60, 18.0f);
    roll.mouseDown (rollEvent (roll, down, down));
    EXPECT_EQ (reported, juce::Array<int> { 60 });

    // Same x in another row, so only the pitch changes.
    const auto drop = at (62, 18.0f);
    roll.mouseDrag (rollEvent (roll, drop, down));
    roll.mouseUp (rollEvent (roll, drop, down));

    // The move was reported while dragging; the rebuilt roll forgot it, so the drop reports again.
    EXPECT_EQ (reported, (juce::Array<int> { 60, 62, 62 }));
    EXPECT_EQ (roll.getHoveredNote(), 0);
    EXPECT_EQ (roll.getNotes()[0].pitch, 62);
    EXPECT_EQ (centreColour (0), Palette::teal.brighter (0.7f));
}

TEST_F (HoverFixture, NotesLightUpAsThePlayHeadPassesTheirStartsOrTheirChordSounds)
{
    // These notes are never handed to the roll; glowOf works from the note it is given and the
    // play state. Their starts lie just before, at and after the heads used below.
    PianoRoll::Note at20 = note (60, 2.0, 1.0, 0), at18 = note (62, 1.8, 1.0, 1), at22 = note (64, 2.2, 1.0, 2);
    auto other = note (65, 2.0, 1.0, 0);
    other.chord = 1;

    struct Case
    {
        const char* what;
        double head;
        int headChord;
        int playingChord;
        double elapsed;
        double glowDuration; // 0: the default
        float at20, at18, at22, other;
    };
    // The glow falls linearly from 1 to 0 over the duration. Head 2.1 is 0.1 past the start at
    // 2.0, so 1 - 0.1 / 0.3 = 2/3; the note at 1.8 is 0.3 past and dark, the one at 2.2 is still
    // ahead. A flashing chord uses its elapsed value: 1 - 0.075 / 0.3 = 0.75. A duration of -1 is
    // raised to 0.0001, so 0.00005 past the start gives one half.
    const Case cases[] = {
        { "nothing plays", -1.0, -1, -1, 0.0, 0.0, 0.0f, 0.0f, 0.0f, 0.0f },
        { "just past 2.0", 2.1, -1, -1, 0.0, 0.0, 2.0f / 3.0f, 0.0f, 0.0f, 2.0f / 3.0f },
        { "only chord 0 follows the head", 2.1, 0, -1, 0.0, 0.0, 2.0f / 3.0f, 0.0f, 0.0f, 0.0f },
        { "a longer glow reaches 1.8", 2.1, -1, -1, 0.0, 0.6, 5.0f / 6.0f, 0.5f, 0.0f, 5.0f / 6.0f },
        { "chord 1 flashes, the head lights chord 0", 2.1, 0, 1, 0.075, 0.0, 2.0f / 3.0f, 0.0f, 0.0f, 0.75f },
        { "a faded flash", -1.0, -1, 1, 0.3, 0.0, 0.0f, 0.0f, 0.0f, 0.0f },
        { "no glow duration below 0.0001", 2.00005, -1, -1, 0.0, -1.0, 0.5f, 0.0f, 0.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // All three inputs are set for each row, because the roll is shared and would keep the
        // values of the row before.
        roll.setGlowDuration (juce::approximatelyEqual (c.glowDuration, 0.0) ? 0.3 : c.glowDuration);
        roll.setPlayhead (c.head, c.headChord);
        roll.setChordPlaybackProgress (c.playingChord, c.elapsed);
        EXPECT_NEAR (roll.glowOf (at20), c.at20, 1e-4);
        EXPECT_NEAR (roll.glowOf (at18), c.at18, 1e-4);
        EXPECT_NEAR (roll.glowOf (at22), c.at22, 1e-4);
        EXPECT_NEAR (roll.glowOf (other), c.other, 1e-4);
    }
}

TEST_F (HoverFixture, GlowingNotesOfTheSelectedChordTurnTowardTheTextColourOthersBrighten)
{
    roll.setNotes ({ note (60, 0.0, 2.0, 0) }, oneChord());
    roll.setGlowDuration (0.3);
    // 0.1 past the start with a duration of 0.3 leaves a glow of 2/3, the g used below.
    roll.setPlayhead (0.1, -1);
    const float g = 2.0f / 3.0f;
    EXPECT_EQ (centreColour (0), Palette::teal.brighter (g * 1.6f));

    roll.setSelectedChord (0);
    // Selection changes the base colour to the accent, and the glow then blends 2/3 * 0.9 = 0.6 of
    // the way to the text colour.
    EXPECT_EQ (centreColour (0), Palette::accent.interpolatedWith (Palette::text, g * 0.9f));

    // 0.4 is beyond the 0.3 duration, so the glow is 0 and the plain accent remains.
    roll.setPlayhead (0.4, -1);
    EXPECT_EQ (centreColour (0), Palette::accent) << "faded";
}

TEST (PianoRollCursors, TheStartBracketOpensRightAndTheEndBracketOpensLeft)
{
    const auto opaque = [] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() == 255; };

    for (const bool start : { true, false })
    {
        SCOPED_TRACE (start ? "start" : "end");
        const auto image = PianoRoll::makeResizeCursorImage (start);
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (16, 16));
        // The two images mirror each other about x 8: the stem is at 4 or 12, and other is where
        // the opposite bracket has its stem.
        const int stem = start ? 4 : 12, other = start ? 12 : 4;
        const int inside = start ? 7 : 9, outside = start ? 1 : 14;

        // The white stem over its black outline, the ticks toward the inside at both ends.
        EXPECT_TRUE (opaque (image, stem, 8));
        EXPECT_GT (image.getPixelAt (stem, 8).getBrightness(), 0.5f);
        // Two pixels to the outer side of the stem lies the dark outline.
        EXPECT_LT (image.getPixelAt (stem + (start ? -2 : 2), 8).getBrightness(), 0.2f);
        EXPECT_TRUE (opaque (image, inside, 2));
        EXPECT_TRUE (opaque (image, inside, 14));
        EXPECT_EQ (image.getPixelAt (outside, 2).getAlpha(), 0);
        // Nothing is drawn at the opposite stem's place, so the shape is open on that side.
        EXPECT_EQ (image.getPixelAt (other, 8).getAlpha(), 0);
    }
}
} // namespace
