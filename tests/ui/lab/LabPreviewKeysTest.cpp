// The Lab's audition keys on a real engine: seven preview palette keys over a palette of their
// own. A press makes the keys' palette the preview palette and the engine starts the chord's
// pitches; a drag glides from chord to chord (the key left behind fades, the key under the
// pointer lights); keys without a chord stop the glide and sound nothing; the release ends it.
// The mouse events are delivered as JUCE delivers them: to the pressed key, then to the row
// that listens to its keys.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "support/TestSupport.h"
#include "ui/lab/ChordDisplayName.h"
#include "ui/lab/LabPreviewKeys.h"

#include <gtest/gtest.h>

#include <set>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
struct PreviewKeysFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    std::unique_ptr<LabPreviewKeys> keys;
    juce::Component* pressed = nullptr;

    void SetUp() override
    {
        manager.getTransformerPlayer().deactivate();
        manager.getPalette().clear();
        keys = std::make_unique<LabPreviewKeys> (rig.engine(), 1);
        keys->setBounds (0, 0, 400, 72);

        for (const auto& notes : { juce::Array<int> { 60, 64, 67 }, juce::Array<int> { 57, 60, 64 }, juce::Array<int> { 65, 69, 72, 76 } })
        {
            Chord chord;
            chord.notes = notes;
            chord.root = notes[0];
            chord.noteLengths = { 4.0, 4.0, 4.0, 4.0 };
            ChordItem::createFromChord (keys->getPalette(), chord, 120.0f);
        }

        keys->refreshKeys();
        settle();
    }

    void settle()
    {
        for (int i = 0; i < 4; ++i)
        {
            orvelle::test::runTimersFor (5);
            rig.processBlock (256);
        }

        probeLog().clear();
    }

    std::multiset<int> startedNotes()
    {
        probeLog().clear();

        for (int i = 0; i < 4; ++i)
            rig.processBlock (256);

        std::multiset<int> notes;

        for (int i = 0; i < std::min (probeLog().numStarts, ProbeLog::capacity); ++i)
            notes.insert (probeLog().starts[(size_t) i].note);

        return notes;
    }

    /** An event at a point of the row, relative to the component that was pressed. */
    juce::MouseEvent eventAt (juce::Point<int> rowPosition, bool buttonDown = true)
    {
        auto* target = pressed != nullptr ? pressed : static_cast<juce::Component*> (keys.get());
        const auto position = target->getLocalPoint (keys.get(), rowPosition).toFloat();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, position, buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, target, target, now, position, now, 1, false);
    }

    juce::Point<int> centreOf (int slot) { return keys->getKeyBounds (slot).getCentre(); }

    /** A press where JUCE would deliver it: the key under the point (or the row), then the row
        as the listener of its keys. */
    void press (juce::Point<int> rowPosition)
    {
        const int slot = keys->keyAt (rowPosition);
        pressed = slot >= 0 ? static_cast<juce::Component*> (&keys->getKey (slot)) : nullptr;
        const auto e = eventAt (rowPosition);

        if (pressed != nullptr)
            pressed->mouseDown (e);

        keys->mouseDown (e);
    }

    void drag (juce::Point<int> rowPosition)
    {
        const auto e = eventAt (rowPosition);

        if (pressed != nullptr)
            pressed->mouseDrag (e);

        keys->mouseDrag (e);
    }

    void release (juce::Point<int> rowPosition)
    {
        const auto e = eventAt (rowPosition, false);

        if (pressed != nullptr)
            pressed->mouseUp (e);

        keys->mouseUp (e);
        pressed = nullptr;
    }
};
} // namespace

TEST_F (PreviewKeysFixture, PressGlideAndReleaseSoundTheKeysChords)
{
    press (centreOf (0));
    EXPECT_EQ (manager.getPreviewPalette(), &keys->getPalette());
    EXPECT_EQ (keys->getSoundingNote(), 60);
    EXPECT_EQ (keys->getSoundingSlot(), 0) << "the sounding key is lit";
    EXPECT_EQ (startedNotes(), (std::multiset<int> { 60, 64, 67 }));

    // Gliding to key 2 passes key 1: each sounds on the way, and the key left behind fades.
    drag (centreOf (1));
    EXPECT_EQ (startedNotes(), (std::multiset<int> { 57, 60, 64 }));
    EXPECT_TRUE (keys->getKey (0).isExitSuppressed());
    EXPECT_FLOAT_EQ (keys->getKey (0).getHoverValue(), 1.0f) << "the release fade starts at full glow";
    drag (centreOf (2));
    EXPECT_EQ (keys->getSoundingNote(), 64);
    EXPECT_EQ (keys->getSoundingSlot(), 2);
    EXPECT_EQ (startedNotes(), (std::multiset<int> { 65, 69, 72, 76 }));

    // A key without a chord stops the glide and plays nothing, lighting nothing.
    drag (centreOf (5));
    EXPECT_EQ (keys->getSoundingNote(), -1);
    EXPECT_EQ (keys->getSoundingSlot(), -1);
    EXPECT_TRUE (startedNotes().empty());

    drag (centreOf (0));
    EXPECT_EQ (startedNotes(), (std::multiset<int> { 60, 64, 67 }));
    release (centreOf (0));
    EXPECT_EQ (keys->getSoundingNote(), -1);
    EXPECT_EQ (keys->getSoundingSlot(), -1);
    EXPECT_TRUE (startedNotes().empty());

    // The key the glide left gets its own exit handling back 50 ms after the release.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! keys->getKey (0).isExitSuppressed(); }));
}

TEST_F (PreviewKeysFixture, TheKeyLeftBehindFadesOutByTheToolkitClock)
{
    juce::int64 now = 1000;
    AnimationTimer::setClockForTesting ([&] { return now; });
    press (centreOf (0));
    drag (centreOf (1));
    auto& left = keys->getKey (0);
    ASSERT_FLOAT_EQ (left.getHoverValue(), 1.0f);

    // The palette keys' glow takes 50 ms of the toolkit's clock; each step of the clock moves
    // it by as much, however often the timer ticks meanwhile.
    for (const auto& [ms, expected] : { std::pair { 25, 0.5f }, std::pair { 50, 0.0f } })
    {
        now = 1000 + ms;
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return std::abs (left.getHoverValue() - expected) < 1.0e-4f; })) << ms << " ms";
    }

    release (centreOf (1));
    AnimationTimer::setClockForTesting (nullptr);
}

TEST_F (PreviewKeysFixture, EmptyKeysAndGapsSoundNothing)
{
    for (const auto position : { centreOf (3), centreOf (6), juce::Point<int> (2, 30),
                                 keys->getKeyBounds (0).getTopRight() + juce::Point<int> (4, 10) })
    {
        press (position);
        EXPECT_EQ (keys->getSoundingNote(), -1);
        EXPECT_EQ (keys->getSoundingSlot(), -1);
        release (position);
    }

    EXPECT_EQ (manager.getPreviewPalette(), nullptr);
    EXPECT_TRUE (startedNotes().empty());
}

TEST_F (PreviewKeysFixture, TheKeysShowThePaletteAndFollowItsState)
{
    // Key i holds item i with its slot number; keys beyond the palette hold nothing, never the
    // main palette's chords.
    Chord chord;
    chord.notes = { 62, 65, 69 };
    ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
    ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
    ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
    ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);

    for (int slot = 0; slot < LabPreviewKeys::numKeys; ++slot)
    {
        auto& key = keys->getKey (slot);
        EXPECT_EQ (key.getChord(), slot < 3 ? keys->getPalette().getObject (slot) : nullptr) << slot;
        EXPECT_EQ (key.getChordIndex(), slot < 3 ? slot : -1) << slot;
        EXPECT_EQ (key.getBounds(), keys->getKeyBounds (slot));
    }

    // The 30 ms refresh takes the held flag over from the keys' own state.
    keys->getKeyboardState().noteOn (1, 1, 0.8f, false, 26);
    keys->timerCallback();
    EXPECT_TRUE (keys->getKey (1).isNoteOn());
    EXPECT_FALSE (keys->getKey (0).isNoteOn());
    keys->getKeyboardState().noteOff (1, 1, 0.0f, false);
    keys->timerCallback();
    EXPECT_FALSE (keys->getKey (1).isNoteOn());
}

TEST_F (PreviewKeysFixture, AKeyThatPlaysItselfAndTheRowsPressSoundTheChordOnce)
{
    // A key linked to the keyboard area switches its note on itself, and the row does too.
    keys->getKeyboardState().noteOn (1, 2, 100.0f / 127.0f, true, 22);
    keys->getKeyboardState().noteOn (1, 2, 0.8f, false, 26);
    EXPECT_EQ (startedNotes(), (std::multiset<int> { 65, 69, 72, 76 }));
    keys->getKeyboardState().noteOff (1, 2, 0.0f, false);
    EXPECT_TRUE (startedNotes().empty());
    EXPECT_EQ (keys->getSoundingNote(), -1);
}

TEST_F (PreviewKeysFixture, KeysFollowThePaletteOctave)
{
    struct Case { int octave; int slot; int note; };

    for (const auto& c : { Case { 3, 0, 60 }, Case { 3, 6, 71 }, Case { 4, 6, 83 }, Case { 0, 1, 26 } })
        EXPECT_EQ (LabPreviewKeys::previewNoteForSlot (c.octave, c.slot), c.note);

    rig.engine().getPropertyStorage().setValue (PropertyStorage::chordPaletteOctave, 4);
    press (centreOf (1));
    EXPECT_EQ (keys->getSoundingNote(), 74);
    release (centreOf (1));
    rig.engine().getPropertyStorage().setValue (PropertyStorage::chordPaletteOctave, 3);
}

TEST_F (PreviewKeysFixture, GoingAwayTakesThePaletteOffTheChordManager)
{
    press (centreOf (0));
    rig.processBlock (256);
    pressed = nullptr;
    keys.reset(); // ends the chord and unpublishes before freeing
    EXPECT_EQ (manager.getPreviewPalette(), nullptr);

    for (int i = 0; i < 4; ++i)
        rig.processBlock (256);
}

// Long chord names break where they read best and stay inside their keys at a size read at the
// smallest zoom: nothing is drawn in the gaps between the keys, and the name's lines are as tall
// as the label type allows (they were squeezed to about 6 pixels on one line).
TEST_F (PreviewKeysFixture, LongChordNamesBreakIntoLinesInsideTheirKeys)
{
    struct Split { const char* name; int maxLines; juce::StringArray lines; };

    for (const auto& c : { Split { "C#min7(b5)", 3, { "C#min7", "(b5)" } },
                           Split { "Amin7 / G", 3, { "Amin7", "/ G" } },
                           Split { "A#maj9(#11,13) / E", 3, { "A#maj9", "(#11,13)", "/ E" } },
                           Split { "A#maj9(#11,13) / E", 2, { "A#maj9(#11,13)", "/ E" } },
                           Split { "G7 sus4", 2, { "G7", "sus4" } },
                           Split { "C7 sus4(b9) / E", 3, { "C7 sus4", "(b9)", "/ E" } },
                           Split { "Cmaj", 3, { "Cmaj" } },
                           Split { "C#min7(b5)", 1, { "C#min7(b5)" } } })
        EXPECT_EQ (splitChordDisplayName (c.name, c.maxLines), c.lines) << c.name << " in " << c.maxLines;

    auto& palette = keys->getPalette();
    palette.clear();

    for (const char* name : { "C#m7b5", "A#maj9#11", "Am7/G" })
    {
        Chord chord;
        chord.notes = { 61, 64, 67, 71 };
        chord.name = name;
        ChordItem::createFromChord (palette, chord, 120.0f);
    }

    keys->refreshKeys();
    // On the page's dark background, as the Lab draws it.
    juce::Image image (juce::Image::ARGB, keys->getWidth(), keys->getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (Palette::background);
        keys->paintEntireComponent (g, true);
    }

    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ (keys->getKeyLabel (slot).contains ("()"), false) << keys->getKeyLabel (slot);

    // The gaps beside the three named keys hold no ink of the names.
    for (int slot = 0; slot < 3; ++slot)
    {
        const auto key = keys->getKeyBounds (slot);
        const auto background = image.getPixelAt (key.getRight() + LabPreviewKeys::keyGap / 2, 40);

        for (int y = 0; y < LabPreviewKeys::labelHeight + 6; ++y)
            for (int x = key.getRight() + 1; x < key.getRight() + LabPreviewKeys::keyGap - 1; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), background) << "slot " << slot << " at " << x << "," << y;

        // The rows holding the name's ink: its lines, each taller than 9 pixels.
        const auto area = keys->labelArea (slot);
        const auto body = image.getPixelAt (key.getCentreX(), area.getBottom() + 30);
        int inkRows = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            bool ink = false;

            for (int x = area.getX(); x < area.getRight() && ! ink; ++x)
                ink = std::abs (image.getPixelAt (x, y).getBrightness() - body.getBrightness()) > 0.3f;

            inkRows += ink ? 1 : 0;
        }

        EXPECT_GE (inkRows, 18) << "slot " << slot << ": two lines of readable type";
    }
}
