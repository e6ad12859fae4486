#include "standalone/ComputerKeyboard.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
/** The keys held down and the modifier state, as the operating system would report them: a
    key without modifiers counts as down only while no modifier is held. */
struct FakeKeys
{
    std::set<int> down;
    bool modifierHeld = false;

    ComputerKeyboard::KeyStateReader reader()
    {
        return [this] (const juce::KeyPress& key) { return ! modifierHeld && down.count (key.getKeyCode()) > 0; };
    }
};

struct NoteRecord
{
    bool on;
    int note;

    bool operator== (const NoteRecord& other) const { return on == other.on && note == other.note; }
};

void PrintTo (const NoteRecord& record, std::ostream* os)
{
    *os << (record.on ? "on " : "off ") << record.note;
}

struct RecordingTarget : ComputerKeyboard::NoteTarget
{
    bool ready = true;
    int octave = 3;
    std::vector<NoteRecord> notes;

    bool canPlayNotes() override { return ready; }
    int getChordPaletteOctave() override { return octave; }
    void noteOn (int n) override { notes.push_back ({ true, n }); }
    void noteOff (int n) override { notes.push_back ({ false, n }); }
};

class ComputerKeyboardTest : public ::testing::Test
{
protected:
    bool press (char key)
    {
        keys.down.insert (key);
        return keyboard.keyStateChanged (target);
    }

    bool release (char key)
    {
        keys.down.erase (key);
        return keyboard.keyStateChanged (target);
    }

    FakeKeys keys;
    RecordingTarget target;
    ComputerKeyboard keyboard { keys.reader() };
};

//==============================================================================
struct KeyCase
{
    char key;
    int chordPaletteOctave;
    int expectedNote; // -1: plays nothing
};

void PrintTo (const KeyCase& c, std::ostream* os)
{
    *os << c.key << " at octave " << c.chordPaletteOctave;
}

class ComputerKeyboardMapTest : public ComputerKeyboardTest,
                                public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P (ComputerKeyboardMapTest, KeyPlaysItsNoteAndReleaseEndsIt)
{
    const auto param = GetParam();
    target.octave = param.chordPaletteOctave;

    const auto usedDown = press (param.key);
    const auto usedUp = release (param.key);

    if (param.expectedNote < 0)
    {
        EXPECT_FALSE (usedDown);
        EXPECT_FALSE (usedUp);
        EXPECT_TRUE (target.notes.empty());
        return;
    }

    EXPECT_TRUE (usedDown);
    EXPECT_TRUE (usedUp);
    const std::vector<NoteRecord> expected { { true, param.expectedNote }, { false, param.expectedNote } };
    EXPECT_EQ (target.notes, expected);
    EXPECT_TRUE (keyboard.getNotesHeld().isZero());
}

// The white keys of a piano from C (s) to C (l), the black keys on the row above; t (between
// the two black-key groups, like the missing black key between E and F) plays nothing. The base
// is C of the palette octave: octave x 12 + 24.
INSTANTIATE_TEST_SUITE_P (KeyMap, ComputerKeyboardMapTest,
                          ::testing::Values (KeyCase { 's', 3, 60 }, KeyCase { 'e', 3, 61 }, KeyCase { 'd', 3, 62 },
                                             KeyCase { 'r', 3, 63 }, KeyCase { 'f', 3, 64 }, KeyCase { 'g', 3, 65 },
                                             KeyCase { 'y', 3, 66 }, KeyCase { 'h', 3, 67 }, KeyCase { 'u', 3, 68 },
                                             KeyCase { 'j', 3, 69 }, KeyCase { 'i', 3, 70 }, KeyCase { 'k', 3, 71 },
                                             KeyCase { 'l', 3, 72 }, KeyCase { 't', 3, -1 }, KeyCase { 'a', 3, -1 },
                                             KeyCase { 's', 0, 24 }, KeyCase { 'l', 0, 36 }, KeyCase { 's', 8, 120 },
                                             KeyCase { 'l', 8, -1 }),
                          [] (const auto& paramInfo)
                          {
                              return std::string (1, paramInfo.param.key) + "_octave" + std::to_string (paramInfo.param.chordPaletteOctave);
                          });

//==============================================================================
TEST_F (ComputerKeyboardTest, RepeatedDownWithoutReleaseStartsOneNote)
{
    EXPECT_TRUE (press ('s'));
    EXPECT_TRUE (press ('s')); // key repeat: still held, the change is used but starts nothing
    EXPECT_TRUE (keyboard.keyStateChanged (target));

    const std::vector<NoteRecord> expected { { true, 60 } };
    EXPECT_EQ (target.notes, expected);
}

TEST_F (ComputerKeyboardTest, ChordOfKeysStartsAscendingAndEndsOneByOne)
{
    keys.down = { 'l', 'f', 's' };
    EXPECT_TRUE (keyboard.keyStateChanged (target));

    const std::vector<NoteRecord> started { { true, 60 }, { true, 64 }, { true, 72 } };
    EXPECT_EQ (target.notes, started);

    target.notes.clear();
    release ('f');
    const std::vector<NoteRecord> ended { { false, 64 } };
    EXPECT_EQ (target.notes, ended);
    EXPECT_TRUE (keyboard.getNotesHeld()[60]);
    EXPECT_TRUE (keyboard.getNotesHeld()[72]);
}

TEST_F (ComputerKeyboardTest, ModifierMakesHeldKeyCountAsUp)
{
    press ('s');
    keys.modifierHeld = true; // Shift goes down while s stays held
    EXPECT_TRUE (keyboard.keyStateChanged (target));

    const std::vector<NoteRecord> expected { { true, 60 }, { false, 60 } };
    EXPECT_EQ (target.notes, expected);
}

TEST_F (ComputerKeyboardTest, OctaveKeyHeldBlocksNotesUntilReleased)
{
    press ('v');
    EXPECT_TRUE (press ('s'));
    EXPECT_TRUE (target.notes.empty());

    // Releasing v starts the still-held s, one octave lower than before v was pressed.
    release ('v');
    const std::vector<NoteRecord> expected { { true, 48 } };
    EXPECT_EQ (target.notes, expected);
}

TEST_F (ComputerKeyboardTest, OctaveKeysStepOncePerPressWithinRange)
{
    EXPECT_EQ (keyboard.getKeyboardOctave(), ComputerKeyboard::initialKeyboardOctave);

    // Other keys changing while b is held do not step again.
    press ('b');
    press ('x');
    release ('x');
    release ('b');
    EXPECT_EQ (keyboard.getKeyboardOctave(), 3);

    for (int i = 0; i < 12; ++i)
    {
        press ('b');
        release ('b');
    }

    EXPECT_EQ (keyboard.getKeyboardOctave(), ComputerKeyboard::highestKeyboardOctave);

    for (int i = 0; i < 12; ++i)
    {
        press ('v');
        release ('v');
    }

    EXPECT_EQ (keyboard.getKeyboardOctave(), ComputerKeyboard::lowestKeyboardOctave);

    // Octave 0 is two below the start: s plays C two octaves under the palette's.
    press ('s');
    const std::vector<NoteRecord> expected { { true, 36 } };
    EXPECT_EQ (target.notes, expected);
}

TEST_F (ComputerKeyboardTest, ReleaseAfterOctaveChangeEndsTheNoteThatWasStarted)
{
    press ('s');     // 60
    press ('b');     // octave up while s is held
    release ('b');
    release ('s');   // must end 60, not 72

    const std::vector<NoteRecord> expected { { true, 60 }, { false, 60 } };
    EXPECT_EQ (target.notes, expected);
    EXPECT_TRUE (keyboard.getNotesHeld().isZero());
}

TEST_F (ComputerKeyboardTest, ReleaseAfterPaletteOctaveChangeEndsTheNoteThatWasStarted)
{
    press ('s');
    target.octave = 5; // the setting changes while the key is held
    release ('s');

    const std::vector<NoteRecord> expected { { true, 60 }, { false, 60 } };
    EXPECT_EQ (target.notes, expected);
}

TEST_F (ComputerKeyboardTest, NothingPlaysWhileTargetIsNotReady)
{
    target.ready = false;
    EXPECT_FALSE (press ('s'));
    EXPECT_TRUE (target.notes.empty());
    EXPECT_TRUE (keyboard.getNotesHeld().isZero());

    // Octave keys are still used.
    EXPECT_TRUE (press ('v'));
}

TEST_F (ComputerKeyboardTest, ReleaseAllEndsEveryHeldNoteAndForgetSendsNothing)
{
    keys.down = { 's', 'e', 'd' };
    keyboard.keyStateChanged (target);
    target.notes.clear();

    keyboard.releaseAllNotes (target);
    const std::vector<NoteRecord> released { { false, 60 }, { false, 61 }, { false, 62 } };
    EXPECT_EQ (target.notes, released);
    EXPECT_TRUE (keyboard.getNotesHeld().isZero());

    // Keys that are still down start their notes again at the next change.
    target.notes.clear();
    keyboard.keyStateChanged (target);
    EXPECT_EQ (target.notes.size(), 3u);

    target.notes.clear();
    keyboard.forgetAllNotes();
    EXPECT_TRUE (target.notes.empty());
    EXPECT_TRUE (keyboard.getNotesHeld().isZero());

    // The keys still down repeat (or another key changes): the new target hears nothing of the
    // forgotten keys, and their release ends nothing.
    keys.down.insert ('l');
    keyboard.keyStateChanged (target);
    const std::vector<NoteRecord> onlyTheNewKey { { true, 72 } };
    EXPECT_EQ (target.notes, onlyTheNewKey);
    target.notes.clear();

    keys.down = { 'l' };
    EXPECT_TRUE (keyboard.keyStateChanged (target));
    EXPECT_TRUE (target.notes.empty()); // forgotten notes get no note-off

    // Pressed again after their release, they play.
    keys.down = { 's', 'l' };
    keyboard.keyStateChanged (target);
    const std::vector<NoteRecord> again { { true, 60 } };
    EXPECT_EQ (target.notes, again);
}
} // namespace
