/*
 * Builds small ValueTrees by hand and checks how the config list and its configs read them: which
 * stored lists are usable, what a missing property reads as, and what a reset writes. Data goes
 * from the tree into the config objects, and from the list into the black-key pitches that the
 * lookups search. The lookup tests therefore reset the list, then assign the pitches, and only
 * then search. Changes made directly to the tree must reach the list and its listeners as well.
 */
#include "ChordTestSupport.h"

#include "chords/TransformerConfigList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using namespace orvelle::test;

namespace
{
// A negative type stands for a config without any type property: { 0, -1 } gives two children, of
// which only the first has a type.
juce::ValueTree configList (std::initializer_list<int> types)
{
    auto list = makeTree (ids::TRANSFORMER_CONFIG_LIST);

    for (const int type : types)
        list.appendChild (type < 0 ? makeTree (ids::TRANSFORMER_CONFIG) : makeTree (ids::TRANSFORMER_CONFIG, ids::tc_type, type),
                          nullptr);

    return list;
}
} // namespace

TEST (TransformerConfigs, StoredListUsability)
{
    struct Case
    {
        const char* label;
        juce::ValueTree list;
        bool usable;
    };

    // Five children with the types 0 to 4, so count and types are both right; only the tree type
    // of the last child can make this list unusable.
    auto withForeignChild = configList ({ 0, 1, 2, 3 });
    withForeignChild.appendChild (makeTree (ids::NOTE, ids::tc_type, 4), nullptr);

    // Usable means each type from 0 to 4 exactly once, in any order. { 0, 1, 2, 3, 3 } has the
    // right count but lacks 4, so counting the children is not enough.
    const Case cases[] = {
        { "five types in order", configList ({ 0, 1, 2, 3, 4 }), true },
        { "five types shuffled", configList ({ 4, 2, 0, 3, 1 }), true },
        { "a type twice", configList ({ 0, 1, 2, 3, 3 }), false },
        { "six configs", configList ({ 0, 1, 2, 3, 4, 4 }), false },
        { "four configs", configList ({ 0, 1, 2, 3 }), false },
        { "a child of another type", withForeignChild, false },
        { "a config without type", configList ({ 0, 1, 2, 3, -1 }), false },
        { "empty", configList ({}), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TransformerConfigList::isValidStoredList (c.list), c.usable) << c.label;
}

TEST (TransformerConfigs, MissingPropertiesReadTheirDefaultsWithoutWriting)
{
    auto tree = makeTree (ids::TRANSFORMER_CONFIG);
    TransformerConfig config (tree, nullptr);

    EXPECT_EQ (config.type.get(), 0);
    EXPECT_EQ (config.velocityLow.get(), 64);
    EXPECT_EQ (config.velocityHigh.get(), 127);
    EXPECT_FLOAT_EQ (config.arpNoteDuration.get(), 0.25f);
    EXPECT_EQ (config.arpDirection.get(), 1);
    EXPECT_FLOAT_EQ (config.arpGateFactor.get(), 1.0f);
    EXPECT_EQ (config.arpOctaveLength.get(), 1);
    EXPECT_FLOAT_EQ (config.strumTime.get(), 0.6f);
    EXPECT_FLOAT_EQ (config.strumRandomness.get(), 0.3f);
    EXPECT_FLOAT_EQ (config.grooveTimeMultiplier.get(), 1.0f);
    EXPECT_EQ (config.getBlackKeyPitch(), -1);
    // A getter that stored the default it returns would show up here as a property.
    EXPECT_EQ (tree.getNumProperties(), 0);

    tree.setProperty (ids::tc_strum_time, 1.5, nullptr);
    EXPECT_FLOAT_EQ (config.strumTime.get(), 1.5f) << "the atomic copy follows the tree";
}

TEST (TransformerConfigs, DefaultListHoldsTheFiveConfigsAsWritten)
{
    // Two configs of type 3 to begin with: a reset that appended instead of replacing would end
    // with seven children, not five.
    auto tree = configList ({ 3, 3 });
    TransformerConfigList list (tree);
    list.resetToDefaults();

    ASSERT_EQ (list.size(), 5);
    EXPECT_TRUE (list.isValidStoredList());

    // The counts include the type itself, so the 1 for type 3 means that nothing else is stored
    // there.
    const int propertyCounts[] = { 14, 13, 12, 1, 3 };

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (list.getObjects()[i]->type.get(), i);
        EXPECT_EQ (tree.getChild (i).getNumProperties(), propertyCounts[i]) << i;
        EXPECT_EQ (tree.getChild (i).getPropertyName (0), ids::tc_type) << "type first";
    }

    // The stored number is the float widened to double, about 0.60000002, so an exact comparison
    // with the double literal 0.6 would fail.
    EXPECT_EQ (static_cast<double> (tree.getChild (0)[ids::tc_strum_time]), static_cast<double> (0.6f));
    EXPECT_EQ (static_cast<double> (tree.getChild (0)[ids::tc_strum_randomness]), static_cast<double> (0.3f));
    EXPECT_TRUE (tree.getChild (0)[ids::tc_strum_tilt].isDouble());
    EXPECT_TRUE (tree.getChild (1)[ids::tc_arp_direction].isInt());
    EXPECT_TRUE (tree.getChild (2).hasProperty (ids::tc_selected_groove_uuid));
    EXPECT_EQ (tree.getChild (2)[ids::tc_selected_groove_uuid].toString(), "");
    EXPECT_DOUBLE_EQ (static_cast<double> (tree.getChild (4)[ids::tc_mr_ramp_time_mod_amount]), 1.0);
}

TEST (TransformerConfigs, BlackKeysAtTheDefaultOctave)
{
    auto tree = makeTree (ids::TRANSFORMER_CONFIG_LIST);
    TransformerConfigList list (tree);
    list.resetToDefaults();

    // Octave 3 gives (3 + 2) * 12 = 60; the expected pitches lie 3, 6, 1, 8 and 10 semitones above
    // it.
    const int paletteBaseNote = (3 + 2) * 12;
    list.assignBlackKeyPitches (paletteBaseNote);

    // Strum, arpeggiator, playlist, reverse, key ramp.
    const int expected[] = { 63, 66, 61, 68, 70 };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (list.getObjects()[i]->getBlackKeyPitch(), expected[i]);

    // Every octave of the palette range (48 to 83) reaches each config.
    for (int i = 0; i < 5; ++i)
        for (const int octave : { -12, 0, 12 })
        {
            // For strum this tries 51, 63 and 75, and both lookups must return the very same
            // object.
            EXPECT_EQ (list.findByBlackKey (expected[i] + octave, 1, 1), list.getObjects()[i]) << expected[i] + octave;
            EXPECT_EQ (list.findByBlackKeyOnMessageThread (expected[i] + octave, 1, 1), list.getObjects()[i]);
        }

    EXPECT_EQ (list.findByBlackKey (54, 1, 1), list.findByType (1));
    EXPECT_EQ (list.findByBlackKey (62, 1, 1), nullptr) << "a white key";
    EXPECT_EQ (list.findByBlackKey (66 + 24, 1, 1), nullptr) << "two octaves away";
    EXPECT_EQ (list.findByBlackKey (-1, 1, 1), nullptr);

    // The base moves to 72, which takes the arpeggiator's key from 66 to 78.
    list.assignBlackKeyPitches ((4 + 2) * 12);
    EXPECT_EQ (list.findByBlackKey (78, 0, 0), list.findByType (1));
    // With 0, 0 a key an octave below the assigned 78 finds nothing, whereas with 1, 1 above, 54
    // still found the config at 66.
    EXPECT_EQ (list.findByBlackKey (66, 0, 0), nullptr);
}

TEST (TransformerConfigs, ListChangesAreAnnounced)
{
    auto tree = makeTree (ids::TRANSFORMER_CONFIG_LIST);
    TransformerConfigList list (tree);
    MessageRecorder recorder;
    // Registered before the first change, so that all five steps below are heard.
    list.addListener (&recorder, true);

    tree.appendChild (makeTree (ids::TRANSFORMER_CONFIG, ids::tc_type, 0), nullptr);
    tree.appendChild (makeTree (ids::TRANSFORMER_CONFIG, ids::tc_type, 1), nullptr);
    tree.moveChild (1, 0, nullptr);
    tree.removeChild (1, nullptr);
    list.listRebuilt();

    ASSERT_TRUE (pumpUntil ([&] { return recorder.ids.size() == 5; }));
    EXPECT_EQ (recorder.ids, (juce::StringArray { messageIds::TransformerConfigAdded, messageIds::TransformerConfigAdded,
                                                  messageIds::TransformerConfigOrderChanged,
                                                  messageIds::TransformerConfigRemoved,
                                                  messageIds::TransformerConfigListRebuilt }));
    // The recorder is declared after the list and so destroyed before it; the list must not keep a
    // pointer to it.
    list.removeListener (&recorder);
}

TEST (TransformerConfigs, ConfigFoundByTheAudioSideOutlivesItsRemoval)
{
    auto tree = makeTree (ids::TRANSFORMER_CONFIG_LIST);
    TransformerConfigList list (tree);
    list.resetToDefaults();
    list.assignBlackKeyPitches (60);

    auto* arpeggiator = list.findByBlackKey (66, 1, 1);
    ASSERT_NE (arpeggiator, nullptr);
    // Only the difference matters below, so the test does not depend on how many owners the config
    // has.
    const int referencesBefore = arpeggiator->getReferenceCount();

    tree.removeChild (1, nullptr); // the list gives its reference up
    EXPECT_EQ (arpeggiator->getReferenceCount(), referencesBefore - 1);
    EXPECT_EQ (arpeggiator->arpDirection.get(), 1) << "still alive: the audio side's table holds it";
    // This lookup comes last because it moves on to a table without the config; the raw pointer is
    // not read after it.
    EXPECT_EQ (list.findByBlackKey (66, 1, 1), nullptr) << "the next lookup takes the new table";
}
