// Damaged input: a bounded run of mutated state blocks and preset files. Nothing may crash, and a
// refused input leaves the live state exactly as it was. The sanitizer pass runs this under
// AddressSanitizer.

#include "LibraryFixtures.h"

#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using namespace orvelle::librarytest;

// Gives the damage something to hit in several places: parameters, a macro and nested chord data.
// Each call draws a new uuid, so two results are not equivalent; the tests compare with a copy of
// the live tree and not with a fresh preset.
juce::ValueTree richPreset()
{
    auto tree = presetTree ("Rich", "Keys", juce::Uuid().toString(), true,
                            { { "Synth-VCA1-Pan", 0.25 }, { "Synth-ADSR1-Attack", 12.5 }, { "macroA", 0.5 } });
    auto chords = tree.getOrCreateChildWithName ("CHORD_MANAGER", nullptr);
    chords.setProperty ("chord_palette_file_path", "Starter/Pads.palette", nullptr);
    chords.getOrCreateChildWithName ("CHORD_PALETTE_LIST", nullptr).appendChild (juce::ValueTree ("CHORD_ITEM"), nullptr);
    return tree;
}

/** One random damage: flipped bytes, a cut, a changed length field, inserted or removed bytes. */
juce::MemoryBlock mutate (const juce::MemoryBlock& original, juce::Random& random)
{
    // Works on a copy, so damage does not add up over the rounds and the caller can restore from
    // the intact block.
    juce::MemoryBlock block (original);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    const auto size = (int) block.getSize();

    switch (random.nextInt (6))
    {
        case 0:
            // One to eight hits. The mask runs from 1 to 255 and is never 0, so a single hit does
            // change its byte.
            for (int i = 0, n = 1 + random.nextInt (8); i < n; ++i)
                bytes[random.nextInt (size)] ^= (juce::uint8) (1 + random.nextInt (255));
            break;
        case 1:
            // The new size runs from 0 to one less than the old, so an empty block is among the
            // inputs.
            block.setSize ((size_t) random.nextInt (size), false);
            break;
        case 2:
        {
            // Covers nothing, negative values, a length beyond the data and a plausible one. For a
            // block of 1000 bytes, size claims 1000 although only 992 follow the first eight
            // bytes, and size * 4 claims 4000.
            const juce::int32 lengths[] { 0, -1, std::numeric_limits<juce::int32>::min(), size, size * 4, random.nextInt (size) };
            const auto length = lengths[random.nextInt (6)];
            // Overwrites bytes 4 to 7, right behind the four bytes that the default case damages.
            // In a preset file these are simply characters of the markup.
            std::memcpy (bytes + 4, &length, 4);
            break;
        }
        case 3:
            // The explicit length of five is needed because the text holds a zero byte; a length
            // taken from the string would end after three characters.
            block.insert ("<\"&\0>", (size_t) 5, (size_t) random.nextInt (size));
            break;
        case 4:
            // Removes 0 to 63 bytes. A section that reaches past the end just cuts the block
            // there, and a length of 0 leaves the input intact, which is a legal round too.
            block.removeSection ((size_t) random.nextInt (size), (size_t) random.nextInt (64));
            break;
        default:
            bytes[random.nextInt (4)] = (juce::uint8) random.nextInt (256); // another magic
            break;
    }

    return block;
}

TEST (DamagedInput, MutatedStateBlocksNeverCrashAndARefusalChangesNothing)
{
    brc::PresetManager presets;
    presets.updatePresetState (richPreset());

    juce::MemoryBlock original;
    presets.getStateInformation (original);

    // The fixed seed repeats the same sequence of draws in each run, and the round number printed
    // with a failure tells how far into it the failure came.
    juce::Random random (20261226);
    int refused = 0, accepted = 0;

    for (int round = 0; round < 3000; ++round)
    {
        const auto block = mutate (original, random);
        // A ValueTree is a handle to shared data, so this one only shows whether the live tree was
        // swapped for another. The deep copy on the next line shows whether its content was edited
        // in place.
        const auto liveBefore = presets.getPresetState();
        const auto treeBefore = liveBefore.createCopy();
        const auto extrasBefore = presets.getPresetExtras()->getState().createCopy();

        presets.loadPresetFromMemory (block.getData(), (int) block.getSize());

        // Read before any message is pumped: an accepted block has set the flag by the time the
        // load call returns, so a clear flag means refusal.
        if (! presets.isRestoringHostState())
        {
            ++refused;
            ASSERT_EQ (presets.getPresetState(), liveBefore) << round;
            ASSERT_TRUE (presets.getPresetState().isEquivalentTo (treeBefore)) << round;
            ASSERT_TRUE (presets.getPresetExtras()->getState().isEquivalentTo (extrasBefore)) << round;
            continue;
        }

        ++accepted;
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! presets.isRestoringHostState(); })) << round;
        ASSERT_TRUE (presets.getPresetState().isValid());

        // Back to the intact state for the next round.
        presets.loadPresetFromMemory (original.getData(), (int) original.getSize());
        // The restore has to finish here, or the next round would find the flag still set and
        // count a refused block as accepted.
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! presets.isRestoringHostState(); }));
    }

    // Both bounds guard the test itself: if nearly all mutations fell on one side, the other
    // branch would hardly be exercised and the run would still pass.
    EXPECT_GT (refused, 500);
    EXPECT_GT (accepted, 100);
}

TEST (DamagedInput, MutatedPresetFilesNeverCrashAndARefusalChangesNothing)
{
    ScopedDataFolder data;
    brc::PresetManager presets;
    presets.updatePresetState (richPreset());

    const auto text = richPreset().toXmlString();
    const juce::MemoryBlock original (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto file = data.get().getChildFile ("Mutated.preset");

    juce::Random random (7);
    int refused = 0;

    for (int round = 0; round < 1000; ++round)
    {
        auto bytes = mutate (original, random);
        file.replaceWithData (bytes.getData(), bytes.getSize());

        const auto liveBefore = presets.getPresetState();
        const auto treeBefore = liveBefore.createCopy();

        if (presets.loadPresetSync (file))
        {
            // Damaged values may get through, but whatever is accepted must still have the preset
            // type at its root.
            ASSERT_TRUE (presets.getPresetState().hasType (brc::ids::PRESET)) << round;
            presets.updatePresetState (richPreset());
        }
        else
        {
            ++refused;
            ASSERT_EQ (presets.getPresetState(), liveBefore) << round;
            ASSERT_TRUE (presets.getPresetState().isEquivalentTo (treeBefore)) << round;
        }

        // Checked after both outcomes, so a refusal may not leave the loading flag behind.
        ASSERT_FALSE (presets.isPresetLoading()) << round;
    }

    EXPECT_GT (refused, 200);
}

TEST (DamagedInput, HostilePresetFilesAreRefusedBeforeTheyAreParsed)
{
    ScopedDataFolder data;
    brc::PresetManager presets;
    presets.updatePresetState (richPreset());
    const auto live = presets.getPresetState();

    // 40,000 nested elements overflow JUCE's recursive parser; a declared entity would expand
    // into markup of the sender's making.
    const std::pair<juce::String, juce::String> files[] {
        { "<PRESET name=\"Deep\">" + juce::String::repeatedString ("<A>", 40000) + juce::String::repeatedString ("</A>", 40000) + "</PRESET>",
          "elements are nested deeper than 256 levels" },
        { "<!DOCTYPE PRESET [<!ENTITY e \"<PARAMS/>\">]><PRESET name=\"Entity\">&e;</PRESET>",
          "it holds a document type or entity declaration" },
    };

    for (const auto& [text, reason] : files)
    {
        const auto file = data.get().getChildFile ("Hostile.preset");
        ASSERT_TRUE (file.replaceWithText (text));

        // Created anew for each file, so the reason logged for the first cannot satisfy the check
        // for the second.
        orvelle::test::CapturedLog log;
        EXPECT_FALSE (presets.loadPresetSync (file)) << reason;
        EXPECT_EQ (presets.getPresetState(), live);
        // Refusal alone would also follow from a failed parse. The logged reason shows that the
        // check ahead of the parser turned the file away.
        EXPECT_TRUE (log.contains ("CheckedXml: refused " + file.getFullPathName() + ": " + reason)) << reason;
    }
}
} // namespace
