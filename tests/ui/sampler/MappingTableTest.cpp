// The mapping table's cells against the samples' trees and the grid's zones.

#include "support/TestSupport.h"
#include "ui/sampler/MappingTable.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/sampler/SampleBox.h"

#include <gtest/gtest.h>

namespace
{
using brc::MappingTable;

// The null undo manager keeps the building of the tree out of the undo history, so the tests count
// only their own edits.
juce::ValueTree zoneTree (const char* path, int root, int lo, int hi, int loVel, int hiVel)
{
    juce::ValueTree t ("SAMPLE");
    t.setProperty ("path", path, nullptr).setProperty ("rootNote", root, nullptr);
    t.setProperty ("loNote", lo, nullptr).setProperty ("hiNote", hi, nullptr).setProperty ("loVel", loVel, nullptr).setProperty ("hiVel", hiVel, nullptr);
    return t;
}

// Puts the table and one grid box over the same sample and undo manager, so an edit made through
// either can be checked in the other. The box sits on a bare component in place of the whole grid.
struct TableFixture
{
    TableFixture()
    {
        table.setSize (900, 300);
        table.setSamples ({ a, b });
        // At 2250 by 640 a note is 2250 / 128, about 17.6 px wide, and a velocity step is 5 px
        // high. The tests pass the same size to placeZone for the bounds they expect.
        plane.setSize (2250, 640);
        plane.addAndMakeVisible (boxA);
        boxA.updateBounds();
    }

    /** Types text into a cell as the label's editor would, and returns the cell's text after. */
    juce::String type (int row, int column, const juce::String& text)
    {
        auto* l = table.getCellLabel (row, column);
        if (l == nullptr)
            return "<no cell>";
        // Each typed edit gets its own transaction, so one undo takes back one edit.
        undo.beginNewTransaction();
        // The synchronous notification runs the label's listeners before setText returns, so the
        // outcome can be read on the next line.
        l->setText (text, juce::sendNotificationSync);
        // The label is looked up again, so the text comes from whatever label the table has for
        // the cell after the edit.
        return table.getCellLabel (row, column)->getText();
    }

    // Declared first and so destroyed last: the samples, the table and the box are all given its
    // address.
    juce::UndoManager undo;
    brc::Sample::Ptr a { new brc::Sample (zoneTree ("Samples/Keys/a.wav", 60, 48, 72, 0, 127), &undo) };
    brc::Sample::Ptr b { new brc::Sample (zoneTree ("Samples/Keys/b.wav", 36, 24, 47, 20, 100), &undo) };
    MappingTable table { &undo };
    juce::Component plane;
    brc::SampleBox boxA { *a, &undo };
};

TEST (MappingTable, ShowsNotesWithNamesAndInvalidOutsideTheRange)
{
    TableFixture f;
    EXPECT_EQ (f.table.getCellLabel (0, MappingTable::pathColumn)->getText(), "Samples/Keys/a.wav");
    EXPECT_FALSE (f.table.getCellLabel (0, MappingTable::pathColumn)->isEditable());
    EXPECT_EQ (f.table.getCellLabel (0, MappingTable::rootNoteColumn)->getText(), "60 (C3)");
    EXPECT_EQ (f.table.getCellLabel (1, MappingTable::hiNoteColumn)->getText(), "47 (B1)");
    EXPECT_EQ (f.table.getCellLabel (1, MappingTable::loVelColumn)->getText(), "20");
    // Writing straight to the tree bypasses the check on typed edits; 130 is above the highest
    // note, 127.
    f.b->state.setProperty ("hiNote", 130, nullptr); // stored by other means
    EXPECT_EQ (f.table.getCellLabel (1, MappingTable::hiNoteColumn)->getText(), "Invalid");

    // Every column keeps room for its title (the narrow velocity numbers too); an empty table
    // keeps at least 40 px.
    const auto cellFont = brc::getFont (26);
    // The null entry stands for the empty table: the first pass measures the fixture's two rows,
    // the second a table given no samples.
    for (auto* t : { &f.table, (MappingTable*) nullptr })
    {
        MappingTable empty { nullptr };
        auto& table = t != nullptr ? *t : empty;
        if (t == nullptr)
            table.setSamples ({});
        auto& header = table.getTable().getHeader();
        // Counting through the ids relies on the columns being numbered without gaps from the path
        // to the high velocity.
        for (int id = MappingTable::pathColumn; id <= MappingTable::hiVelColumn; ++id)
        {
            EXPECT_GE (header.getColumnWidth (id), 40) << id;
            // The title's width is rounded up before the 8 px margin is added, so a fraction of a
            // pixel cannot hide a column that is too narrow.
            EXPECT_GE (header.getColumnWidth (id), (int) std::ceil (cellFont.getStringWidthFloat (header.getColumnName (id))) + 8)
                << header.getColumnName (id) << (t == nullptr ? " (empty)" : "");
        }
    }
}

TEST (MappingTable, EditsAreCheckedAndRefusalsKeepTheSample)
{
    struct Case
    {
        int column;
        const char* text;
        const char* property;
        int stored; // value of the property after the edit (unchanged when refused)
        const char* shown;
    };
    // Row 0 starts at root 60, keys 48 to 72 and velocities 0 to 127. A refused edit must show and
    // store the starting value: 73 as the low note exceeds 72, so 48 stays.
    const Case cases[] = {
        { MappingTable::hiVelColumn, "127", "hiVel", 127, "127" },
        { MappingTable::hiVelColumn, "128", "hiVel", 127, "127" },
        { MappingTable::hiVelColumn, "-1", "hiVel", 127, "127" },
        { MappingTable::loVelColumn, " 64 ", "loVel", 64, "64" },
        { MappingTable::loVelColumn, "C3", "loVel", 0, "0" },
        { MappingTable::rootNoteColumn, "C3", "rootNote", 60, "60 (C3)" },
        { MappingTable::rootNoteColumn, "D#4", "rootNote", 75, "75 (D#4)" },
        { MappingTable::loNoteColumn, "73", "loNote", 48, "48 (C2)" },   // above the high note
        { MappingTable::hiNoteColumn, "C2", "hiNote", 48, "48 (C2)" },   // one key
        { MappingTable::hiNoteColumn, "B1", "hiNote", 72, "72 (C4)" },   // below the low note
        { MappingTable::loNoteColumn, "nonsense", "loNote", 48, "48 (C2)" },
    };
    for (const auto& c : cases)
    {
        // A new fixture for each case keeps an accepted edit from shifting the bounds the next
        // case is checked against.
        TableFixture f;
        EXPECT_EQ (f.type (0, c.column, c.text), c.shown) << c.text;
        EXPECT_EQ ((int) f.a->state[c.property], c.stored) << c.text;
        EXPECT_TRUE (brc::MappingValues::isValid ({ (int) f.a->state["rootNote"], (int) f.a->state["loNote"], (int) f.a->state["hiNote"],
                                                    (int) f.a->state["loVel"], (int) f.a->state["hiVel"] }))
            << c.text;
        // The expected values are rebuilt from the numbers the second sample was made with; the
        // path is left empty because no case reads it.
        EXPECT_EQ ((int) f.b->state[c.property], (int) zoneTree ("", 36, 24, 47, 20, 100)[c.property]) << c.text; // other row untouched
    }
}

TEST (MappingTable, AgreesWithTheGridBothWaysAndUndoes)
{
    TableFixture f;
    // Table to grid: the zone moves at once.
    f.type (0, MappingTable::loNoteColumn, "C4");
    // C4 is 72, equal to the high note, so the zone shrinks to a single key.
    EXPECT_EQ (f.boxA.getBounds(), brc::SampleBox::placeZone (72, 72, 0, 127, 2250, 640));

    // Grid to table: a drag of the zone's right edge shows up in the cell.
    const auto right = f.boxA.getBounds().getRight() - 1;
    // The right edge is exclusive, so the press lands one pixel inside it. Moving 70 px is 70 /
    // 17.58, about 4 notes, which takes the high note from 72 to 76; the height stays at 300 to
    // leave the velocities alone.
    const juce::Point<int> from { right, 300 }, to { right + 70, 300 };
    const auto now = juce::Time::getCurrentTime();
    // Points are given on the plane and converted to the box's coordinates at the moment of the
    // call, because the box can change its bounds between one event and the next.
    auto ev = [&] (juce::Point<int> p, bool dragged) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), f.boxA.getLocalPoint (&f.plane, p).toFloat(),
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &f.boxA, &f.boxA, now,
                                 f.boxA.getLocalPoint (&f.plane, from).toFloat(), now, 1, dragged);
    };
    // Separates the drag from the typed edit before it, so that they undo one at a time.
    f.undo.beginNewTransaction();
    f.boxA.mouseDown (ev (from, false));
    f.boxA.mouseDrag (ev (to, true));
    f.boxA.mouseUp (ev (to, true));
    EXPECT_EQ (f.table.getCellLabel (0, MappingTable::hiNoteColumn)->getText(), "76 (E4)");

    // An edit to the value it already has adds no undo step; undo walks back drag, then edit.
    f.type (0, MappingTable::hiNoteColumn, "76");
    // Retyping 76 opened a transaction but put nothing in it, so this undo already reaches the
    // drag (76 back to 72) and the next one the low note (72 back to 48).
    ASSERT_TRUE (f.undo.undo());
    EXPECT_EQ (f.table.getCellLabel (0, MappingTable::hiNoteColumn)->getText(), "72 (C4)");
    ASSERT_TRUE (f.undo.undo());
    EXPECT_EQ (f.table.getCellLabel (0, MappingTable::loNoteColumn)->getText(), "48 (C2)");
    EXPECT_EQ (f.boxA.getBounds(), brc::SampleBox::placeZone (48, 72, 0, 127, 2250, 640));
}

TEST (MappingTable, SelectingARowSendsItsNumber)
{
    TableFixture f;
    struct Catcher : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::StringArray messages;
    } catcher;
    f.table.addActionListener (&catcher);
    f.table.getTable().selectRow (1);
    // Action messages are posted rather than delivered directly, so the message loop has to run
    // before the catcher sees them.
    orvelle::test::runTimersFor (50);
    // The catcher is destroyed before the fixture, so it has to leave the table's listeners while
    // it still exists.
    f.table.removeActionListener (&catcher);
    EXPECT_EQ (f.table.getSelectedRow(), 1);
    EXPECT_TRUE (catcher.messages.contains ("SampleSelected:1")) << catcher.messages.joinIntoString (",");
}
} // namespace

namespace
{
TEST (MappingTable, RevealShowsAnExistingFileAndRefusesAMissingOne)
{
    TableFixture f;
    // The random part of the name keeps runs that share the temp directory apart.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-reveal-" + juce::Uuid().toString());
    folder.createDirectory();
    f.a->file = folder.getChildFile ("a.wav");
    ASSERT_TRUE (f.a->file.replaceWithText ("x"));
    // Only the path is set and no file is created, which makes row 1 the missing case.
    f.b->file = folder.getChildFile ("gone.wav");

    juce::Array<juce::File> revealed;
    // Replaces the reveal action with a recorder, so the test opens no file browser and can tell
    // which files got that far.
    f.table.reveal = [&] (const juce::File& file) { revealed.add (file); };
    EXPECT_TRUE (f.table.revealSampleFile (0));
    EXPECT_FALSE (f.table.revealSampleFile (1)) << "missing: the alert, not the file browser";
    // Rows 0 and 1 are the only ones, so 2 is past the end and must be refused as well.
    EXPECT_FALSE (f.table.revealSampleFile (2));
    EXPECT_EQ (revealed, juce::Array<juce::File> ({ f.a->file }));
    folder.deleteRecursively();
}
} // namespace
