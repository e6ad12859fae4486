// The Lab's audition keys on a real engine: a press makes the keys' palette the preview palette
// and the engine starts the chord's pitches; a drag glides from chord to chord; keys without a
// chord stop the glide and sound nothing; the release ends it.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "support/TestSupport.h"
#include "ui/lab/LabPreviewKeys.h"

#include <gtest/gtest.h>

#include <set>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, position, now, 1, false);
}

struct PreviewKeysFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    std::unique_ptr<LabPreviewKeys> keys;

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

    juce::Point<float> centreOf (int slot) { return keys->getKeyBounds (slot).getCentre().toFloat(); }
};
} // namespace

TEST_F (PreviewKeysFixture, PressGlideAndReleaseSoundTheKeysChords)
{
    keys->mouseDown (mouseAt (*keys, centreOf (0)));
    EXPECT_EQ (manager.getPreviewPalette(), &keys->getPalette());
    EXPECT_EQ (keys->getSoundingNote(), 60);
    EXPECT_EQ (startedNotes(), (std::multiset<int> { 60, 64, 67 }));

    keys->mouseDrag (mouseAt (*keys, centreOf (2)));
    EXPECT_EQ (keys->getSoundingNote(), 64);
    EXPECT_EQ (startedNotes(), (std::multiset<int> { 65, 69, 72, 76 }));

    keys->mouseDrag (mouseAt (*keys, centreOf (1)));
    EXPECT_EQ (startedNotes(), (std::multiset<int> { 57, 60, 64 }));

    // A key without a chord stops the glide and plays nothing.
    keys->mouseDrag (mouseAt (*keys, centreOf (5)));
    EXPECT_EQ (keys->getSoundingNote(), -1);
    EXPECT_TRUE (startedNotes().empty());

    keys->mouseDrag (mouseAt (*keys, centreOf (0)));
    EXPECT_EQ (startedNotes(), (std::multiset<int> { 60, 64, 67 }));
    keys->mouseUp (mouseAt (*keys, centreOf (0)));
    EXPECT_EQ (keys->getSoundingNote(), -1);
    EXPECT_TRUE (startedNotes().empty());
}

TEST_F (PreviewKeysFixture, EmptyKeysAndGapsSoundNothing)
{
    for (const auto position : { centreOf (3), centreOf (6), juce::Point<float> (2.0f, 30.0f),
                                 keys->getKeyBounds (0).getTopRight().toFloat() + juce::Point<float> (4.0f, 10.0f) })
    {
        keys->mouseDown (mouseAt (*keys, position));
        EXPECT_EQ (keys->getSoundingNote(), -1);
        keys->mouseUp (mouseAt (*keys, position));
    }

    EXPECT_EQ (manager.getPreviewPalette(), nullptr);
    EXPECT_TRUE (startedNotes().empty());
}

TEST_F (PreviewKeysFixture, KeysFollowThePaletteOctave)
{
    struct Case { int octave; int slot; int note; };

    for (const auto& c : { Case { 3, 0, 60 }, Case { 3, 6, 71 }, Case { 4, 6, 83 }, Case { 0, 1, 26 } })
        EXPECT_EQ (LabPreviewKeys::previewNoteForSlot (c.octave, c.slot), c.note);

    rig.engine().getPropertyStorage().setValue (PropertyStorage::chordPaletteOctave, 4);
    keys->mouseDown (mouseAt (*keys, centreOf (1)));
    EXPECT_EQ (keys->getSoundingNote(), 74);
    keys->mouseUp (mouseAt (*keys, centreOf (1)));
}

TEST_F (PreviewKeysFixture, GoingAwayTakesThePaletteOffTheChordManager)
{
    keys->mouseDown (mouseAt (*keys, centreOf (0)));
    rig.processBlock (256);
    keys.reset(); // ends the chord and unpublishes before freeing
    EXPECT_EQ (manager.getPreviewPalette(), nullptr);

    for (int i = 0; i < 4; ++i)
        rig.processBlock (256);
}
