// The instrument record and mapping.xml: damaged, empty and lower-case files, sample defaults
// written on save, sample paths kept inside the instrument's folder, checked writes, loop points
// from WAV "smpl" chunks, and the playback mapping's ranges, round robin with its fallback and
// live range edits.

#include "support/TestSupport.h"
#include "LibraryFixtures.h"

#include "library/InstrumentMapping.h"
#include "library/instruments/Groups.h"
#include "library/instruments/Instrument.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace orvelle::librarytest;

// Reads a mapping the way these tests need it: the tree from readMappingTree passes through
// deepCopyTree before the constructor takes it, along with the file, whose name can become the
// instrument's name.
brc::Instrument::Ptr readInstrument (const juce::File& mapping)
{
    return new brc::Instrument (brc::Instrument::deepCopyTree (brc::Instrument::readMappingTree (mapping)), mapping, nullptr);
}

// The length test is needed because containsOnly is true for an empty string. Upper-case digits
// are refused.
bool isHex32 (const juce::String& s)
{
    return s.length() == 32 && s.containsOnly ("0123456789abcdef");
}

TEST (MappingFile, DamagedEmptyAndLowerCaseFilesAllGiveInstruments)
{
    // TemporaryFile only picks an unused path, so the folder has to be created before mapping.xml
    // can be written into it.
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto file = folder.getFile().getChildFile ("mapping.xml");

    // Empty: named after the file, random tags.
    file.replaceWithText ("");
    auto empty = readInstrument (file);
    // The name is the file name without its extension: "mapping.xml" gives "mapping".
    EXPECT_EQ (empty->getName(), "mapping");
    // The tags differ from run to run, so only their form can be checked.
    EXPECT_TRUE (isHex32 (empty->getPrimaryTag()));
    EXPECT_TRUE (isHex32 (empty->getSecondaryTag()));

    // Not XML, or refused by the checked reader (a DOCTYPE): no name, "Default" tags.
    for (const char* text : { "this is not xml", "<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]><INSTRUMENT name=\"&e;\"/>" })
    {
        SCOPED_TRACE (text);
        file.replaceWithText (text);
        auto damaged = readInstrument (file);
        // The empty name tells a damaged file from an empty one, which is named after the file.
        // For the DOCTYPE text it also shows that the entity was not expanded, since name would
        // then hold the contents of the file it points to.
        EXPECT_EQ (damaged->getName(), "");
        EXPECT_EQ (damaged->getPrimaryTag(), "Default");
        EXPECT_EQ (damaged->getSecondaryTag(), "Default");
        EXPECT_TRUE (damaged->getGroupArray().isEmpty());
        // The GROUPS node exists even though it holds no group, so the empty array above does not
        // come from a missing node.
        EXPECT_TRUE (damaged->getTree().getChildWithName ("GROUPS").isValid());
    }

    // Lower-case element names read like upper-case ones; attribute names keep their case.
    file.replaceWithText ("<instrument name=\"Low\" Description=\"x\"><groups><group><sample path=\"Samples/a.wav\"/></group>"
                          "<other/><group/></groups></instrument>");
    auto lower = readInstrument (file);
    EXPECT_EQ (lower->getName(), "Low");
    // The file spells the attribute "Description". Its case is kept, so it does not count as the
    // description and the default stands, not "x".
    EXPECT_EQ (lower->getDescription(), "Default");
    // GROUPS has three children here. The "other" element is passed over, which leaves two groups,
    // the second without samples.
    ASSERT_EQ (lower->getGroupArray().size(), 2);
    ASSERT_EQ (lower->getGroupArray()[0]->getSampleArray().size(), 1);

    // A sample with only "path" gains every property's default; a save writes them.
    auto sample = lower->getGroupArray()[0]->getSampleArray()[0];
    EXPECT_EQ (sample->getRootNote(), 60);
    EXPECT_TRUE (brc::Instrument::writeValueTreeToFile (file, lower->getTree(), true));
    // Parsing the saved file again, instead of looking at the tree in memory, shows that the
    // defaults reached the disk.
    const auto saved = juce::parseXML (file);
    ASSERT_NE (saved, nullptr);
    // getChildByName returns the first match, so this is the group that holds the sample and not
    // the empty one after it.
    const auto* written = saved->getChildByName ("GROUPS")->getChildByName ("GROUP")->getChildByName ("SAMPLE");
    ASSERT_NE (written, nullptr);

    for (const char* attribute : { "pitch", "start", "end", "loopEnabled", "loopStart", "loopEnd", "attack", "decay", "loopCrossFade",
                                   "rootNote", "loNote", "hiNote", "loVel", "hiVel", "bpm", "reversed", "fineTune" })
        EXPECT_TRUE (written->hasAttribute (attribute)) << attribute;

    // sampleUuid is the exception to the defaults: a sample that came without one is saved without
    // one.
    EXPECT_FALSE (written->hasAttribute ("sampleUuid"));
}

TEST (MappingFile, SamplePathsResolveOnlyInsideTheInstrumentFolder)
{
    juce::TemporaryFile root;
    // The instrument's folder lies two levels below root, so "../../" from it reaches root, where
    // the outside file is put.
    const auto folder = root.getFile().getChildFile ("Keys").getChildFile ("Piano");
    folder.getChildFile ("Samples").createDirectory();
    folder.getChildFile ("Samples/a.wav").replaceWithText ("x");
    // The outside file really exists, so a refusal below cannot be explained by a missing file.
    const auto outside = root.getFile().getChildFile ("secret.wav");
    outside.replaceWithText ("x");

    // A link inside the folder that leads out of it.
    const auto link = folder.getChildFile ("Samples/escape");
    // The link points to root, which makes "Samples/escape/secret.wav" a path to the outside file
    // although its text never leaves the folder. Comparing path texts alone would accept it.
    ASSERT_TRUE (root.getFile().createSymbolicLink (link, true));

    struct Case
    {
        juce::String path;
        bool inside;
    };

    // What counts is where a path ends up, not how it is written. "Samples/../Samples/a.wav"
    // contains ".." yet stays inside, while "Samples/../../../secret.wav" climbs from Samples
    // through Piano and Keys to root. An absolute path is accepted when it lies in the folder, and
    // "." is refused because it names the folder itself.
    const Case cases[] = {
        { "Samples/a.wav", true },
        { "Samples\\a.wav", true },
        { folder.getChildFile ("Samples/a.wav").getFullPathName(), true },
        { "Samples/../Samples/a.wav", true },
        { "../../secret.wav", false },
        { "Samples/../../../secret.wav", false },
        { outside.getFullPathName(), false },
        { "/etc/passwd", false },
        { "~/secret.wav", false },
        { "C:/Windows/win.ini", false },
        { "Samples/escape/secret.wav", false },
        { "", false },
        { ".", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto resolved = brc::Instrument::resolveSamplePath (folder, c.path);
        // A default-constructed File is the answer for a refused path, so comparing with it gives
        // the accepted or refused result.
        EXPECT_EQ (resolved != juce::File(), c.inside);
    }

    // Without an instrument folder there is nothing to resolve against, so even a plain relative
    // path is refused.
    EXPECT_EQ (brc::Instrument::resolveSamplePath ({}, "Samples/a.wav"), juce::File());
}

TEST (MappingFile, AFailedWriteReportsFalseAndLeavesTheOldFileWhole)
{
    juce::TemporaryFile root;
    root.getFile().createDirectory();
    const auto file = root.getFile().getChildFile ("mapping.xml");
    juce::ValueTree tree ("INSTRUMENT");
    tree.setProperty ("name", "Old", nullptr);
    ASSERT_TRUE (brc::Instrument::writeValueTreeToFile (file, tree, true));
    const auto before = file.loadFileAsString();

    // The writer does not create a missing parent folder; it reports failure.
    EXPECT_FALSE (brc::Instrument::writeValueTreeToFile (root.getFile().getChildFile ("missing/mapping.xml"), tree, true));

    // A folder in which nothing can be created (immutable, so even root cannot).
    const auto command = "chattr +i '" + root.getFile().getFullPathName() + "' 2>/dev/null";

    ORVELLE_REQUIRE_DEPENDENCY (std::system (command.toRawUTF8()) == 0, "an immutable folder (chattr +i)",
                                "run the tests as root on a file system that keeps the immutable flag (ext4), with e2fsprogs",
                                "ORVELLE_SKIP_IMMUTABLE_FOLDERS");

    // The tree must differ from the saved one, or an overwritten file would look the same as an
    // untouched one. The flag on the folder blocks new, renamed and deleted entries but not
    // writing into an existing file, so a writer that overwrote mapping.xml in place would succeed
    // here and fail the checks below.
    tree.setProperty ("name", "New", nullptr);
    const bool written = brc::Instrument::writeValueTreeToFile (file, tree, true);
    // The flag is cleared straight after the write, before any check, because nothing in the
    // folder can be deleted while it is set.
    std::system (("chattr -i '" + root.getFile().getFullPathName() + "'").toRawUTF8());

    EXPECT_FALSE (written);
    EXPECT_EQ (file.loadFileAsString(), before);
}

/** A RIFF WAVE file of the given chunks (id, payload), in order. */
juce::File writeRiff (const juce::File& file, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& chunks)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);

    for (const auto& [id, payload] : chunks)
    {
        body.write (id.toRawUTF8(), 4);
        body.writeInt ((int) payload.getSize());
        body.write (payload.getData(), payload.getSize());

        // Chunks start at even offsets. The pad byte is left out of the chunk's own size but
        // counts towards the RIFF size: a 5-byte payload takes 8 + 5 + 1 = 14 bytes.
        if (payload.getSize() & 1)
            body.writeByte (0);
    }

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size covers "WAVE" and the chunks, not the 8 bytes of id and size in front. A
    // single 36-byte chunk gives 4 + 8 + 36 = 48.
    out.writeInt ((int) body.getDataSize());
    out.write (body.getData(), body.getDataSize());
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

// Builds a "smpl" payload of nine 32-bit fields, 36 bytes, plus 24 bytes when a loop entry
// follows. The count and the entry are set separately so that a chunk can claim a loop it does not
// contain.
juce::MemoryBlock smpl (int loops, bool withLoop)
{
    juce::MemoryOutputStream s;
    for (int i = 0; i < 7; ++i)
        s.writeInt (0);
    s.writeInt (loops);
    s.writeInt (0);
    if (withLoop)
        for (int v : { 0, 1, 1000, 2000, 7, 0 }) // cue id, type, start, end, fraction, play count
            s.writeInt (v);
    return s.getMemoryBlock();
}

TEST (MappingFile, LoopPointsComeFromTheFirstSmplChunk)
{
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    juce::MemoryBlock odd (5, true);

    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::MemoryBlock>> chunks;
        bool found;
    };

    // In the first case "smpl" starts at 12 + 14 = 26. A reader that ignored the pad byte would
    // look at 25 and miss it.
    const Case cases[] = {
        { "odd-sized chunk first", { { "junk", odd }, { "smpl", smpl (1, true) } }, true },
        { "no loop entry (36 bytes)", { { "smpl", smpl (0, false) } }, false },
        { "loop count without the entry", { { "smpl", smpl (1, false) } }, false },
        { "no smpl chunk", { { "fmt ", juce::MemoryBlock (16, true) } }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case replaces the same l.wav, so the points must be read before the next one is
        // written.
        const auto info = brc::Instrument::readWavLoopPoints (writeRiff (folder.getFile().getChildFile ("l.wav"), c.chunks));
        EXPECT_EQ (info.found, c.found);

        if (c.found)
        {
            // The four values all differ, so a reader that mixed up two fields would fail.
            EXPECT_EQ (info.start, 1000);
            EXPECT_EQ (info.end, 2000);
            EXPECT_EQ (info.type, 1);
            EXPECT_EQ (info.fraction, 7);
        }
    }

    const auto notWav = folder.getFile().getChildFile ("n.wav");
    // Four bytes with the wrong id: the file is neither RIFF nor long enough for a header, and the
    // answer is still just "not found".
    notWav.replaceWithText ("RIFX");
    EXPECT_FALSE (brc::Instrument::readWavLoopPoints (notWav).found);
}

//==============================================================================
brc::Sample::Ptr zone (int loNote, int hiNote, int loVel = 0, int hiVel = 127)
{
    juce::ValueTree tree ("SAMPLE");
    tree.setProperty ("loNote", loNote, nullptr);
    tree.setProperty ("hiNote", hiNote, nullptr);
    tree.setProperty ("loVel", loVel, nullptr);
    tree.setProperty ("hiVel", hiVel, nullptr);
    brc::Sample::Ptr s (new brc::Sample (tree));
    s->setAudio (juce::AudioBuffer<float> (1, 16), 44100.0);
    return s;
}

/** The groups' samples as the mapping takes them. */
std::vector<juce::ReferenceCountedArray<brc::Sample>> groupsOf (std::initializer_list<std::vector<brc::Sample::Ptr>> groups)
{
    std::vector<juce::ReferenceCountedArray<brc::Sample>> result;
    for (const auto& g : groups)
    {
        juce::ReferenceCountedArray<brc::Sample> samples;
        for (const auto& s : g)
            samples.add (s);
        result.push_back (samples);
    }
    return result;
}

TEST (PlaybackMapping, RangesAreInclusiveAndTheFirstZoneOfAGroupWins)
{
    // Zone d covers everything and comes last, so it catches whatever the narrower zones refuse. A
    // wrong bound then shows up as the wrong sample and not as null.
    auto a = zone (60, 60), b = zone (70, 50), c = zone (0, 127, 0, 63), d = zone (0, 127);
    auto mapping = brc::InstrumentMapping::fromGroups ("Keys", "id", groupsOf ({ { a, b, c, d } }));

    struct Case
    {
        int note, velocity;
        brc::Sample* expected;
    };

    const Case cases[] = {
        { 60, 100, a.get() }, { 59, 100, d.get() }, { 61, 100, d.get() }, // 60..60 is exactly note 60
        { 50, 100, b.get() }, { 55, 100, d.get() }, { 70, 100, d.get() }, // lo 70 > hi 50: only 50
        { 40, 63, c.get() },  { 40, 64, d.get() },                        // velocity bound inclusive
        { 60, 10, a.get() },                                              // overlapping: the first listed
    };

    for (const auto& k : cases)
    {
        // The last argument is the group index; asking group 0 directly keeps the round robin out
        // of this test.
        auto* entry = mapping->getSampleForMidi (k.note, k.velocity, 0);
        ASSERT_NE (entry, nullptr) << k.note << "/" << k.velocity;
        EXPECT_EQ (entry->sample.get(), k.expected) << k.note << "/" << k.velocity;
    }
}

TEST (PlaybackMapping, RoundRobinFallsBackToAGroupThatCanPlayTheNote)
{
    auto full0 = zone (0, 127), full1 = zone (0, 127), low = zone (30, 45);

    // Two full groups alternate.
    auto alternating = brc::InstrumentMapping::fromGroups ("Two", "id", groupsOf ({ { full0 }, { full1 } }));
    std::vector<brc::Sample*> played;
    for (int i = 0; i < 4; ++i)
        played.push_back (alternating->getSampleForNoteOn (60, 100)->sample.get());
    EXPECT_EQ (played, (std::vector<brc::Sample*> { full0.get(), full1.get(), full0.get(), full1.get() }));

    // Only group 0 covers note 40: every note-on still plays, and the counter still advances.
    auto high = zone (60, 127);
    auto partial = brc::InstrumentMapping::fromGroups ("Partial", "id", groupsOf ({ { low }, { high } }));
    // The turn passes between two groups, so some of these four note-ons fall to the group that
    // starts at note 60. Without the fallback they would return null.
    for (int i = 0; i < 4; ++i)
    {
        auto* entry = partial->getSampleForNoteOn (40, 100);
        ASSERT_NE (entry, nullptr) << i;
        EXPECT_EQ (entry->sample.get(), low.get());
    }
    // The fallback works in the other direction too: note 90 lies only in the second group.
    EXPECT_EQ (partial->getSampleForNoteOn (90, 100)->sample.get(), high.get());

    // No group, or no zone anywhere: nothing, without a crash.
    auto none = brc::InstrumentMapping::fromGroups ("None", "id", groupsOf ({}));
    // With no groups there is no valid group index at all, so this has to be handled before a
    // group is chosen.
    EXPECT_EQ (none->getSampleForNoteOn (60, 100), nullptr);
    auto nothing = brc::InstrumentMapping::fromGroups ("Nothing", "id", groupsOf ({ { low } }));
    EXPECT_EQ (nothing->getSampleForNoteOn (100, 100), nullptr);
}

TEST (PlaybackMapping, RangeEditsTakeEffectOnceAttached)
{
    auto s = zone (60, 72);
    auto mapping = brc::InstrumentMapping::fromGroups ("Keys", "id", groupsOf ({ { s } }));
    mapping->attachRanges();

    EXPECT_EQ (mapping->getSampleForMidi (78, 100, 0), nullptr);
    // The edit goes straight to the sample's state. The mapping is not built again, so the changed
    // result shows that it follows the state: 78 lies above 72 but within 80.
    s->state.setProperty ("hiNote", 80, nullptr);
    EXPECT_NE (mapping->getSampleForMidi (78, 100, 0), nullptr);
    // The note still fits, but velocity 100 is now below the lower bound of 101.
    s->state.setProperty ("loVel", 101, nullptr);
    EXPECT_EQ (mapping->getSampleForMidi (78, 100, 0), nullptr);

    // A sample without audio is left out of the mapping.
    brc::Sample::Ptr silent (new brc::Sample());
    auto withSilent = brc::InstrumentMapping::fromGroups ("Keys", "id", groupsOf ({ { silent } }));
    // The group itself remains, with no samples in it, so group indices do not shift.
    EXPECT_EQ (withSilent->getNumSamplesInGroup (0), 0);
}
} // namespace

namespace
{
/** The ids of the messages a list posted, in the order they came. */
struct MessageLog : brc::MessageListener
{
    void messageReceived (const brc::Message& message) override { ids.add (message.getMessageID()); }
    juce::StringArray ids;
};

struct ActionLog : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { actions.add (message); }
    juce::StringArray actions;
};

// Unlike the function of the same name above, this builds a GROUPS tree. Paths are numbered g * 10
// + s, so group 1 starts at 10.wav, and they stay distinct with up to ten samples in a group.
juce::ValueTree groupsOf (int numGroups, int samplesEach)
{
    juce::ValueTree groups ("GROUPS");

    for (int g = 0; g < numGroups; ++g)
    {
        juce::ValueTree group ("GROUP");

        for (int s = 0; s < samplesEach; ++s)
            group.appendChild (juce::ValueTree ("SAMPLE").setProperty ("path", "Samples/" + juce::String (g * 10 + s) + ".wav", nullptr), nullptr);

        groups.appendChild (group, nullptr);
    }

    return groups;
}

// A list re-bound to another tree rebuilds its objects and says so: the editor's group and
// sample views listen for the rebuild, and without it they would keep showing the old tree.
TEST (InstrumentGroups, ReBindingAListRebuildsItAndAnnouncesTheRebuild)
{
    juce::ValueTree instrument ("INSTRUMENT");
    instrument.appendChild (groupsOf (2, 1), nullptr);
    brc::Groups groups (instrument, nullptr);
    auto& list = groups.getGroupList();
    ASSERT_EQ (list.size(), 2);

    MessageLog groupMessages, sampleMessages;
    ActionLog actions;
    list.addListener (&groupMessages, true);
    groups.addActionListener (&actions);

    // Assigning the parent rebuilds the list at once, so its size can be checked directly. The
    // announcements arrive later through the message loop, hence the pumping before the logs are
    // read.
    list.parent = groupsOf (3, 2);
    EXPECT_EQ (list.size(), 3);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! groupMessages.ids.isEmpty() && ! actions.actions.isEmpty(); }));
    // Comparing the whole array also catches a second announcement or a different one that has
    // arrived by then.
    EXPECT_EQ (groupMessages.ids, juce::StringArray ("GroupsRebuilt"));
    EXPECT_EQ (actions.actions, juce::StringArray ("Groups Updated"));

    // This is fetched after the rebuild, since the group objects made for the earlier tree have
    // been replaced. Two samples, not one, confirm that it belongs to the new tree.
    auto& samples = list.getObject (0)->getSampleList();
    ASSERT_EQ (samples.size(), 2);
    samples.addListener (&sampleMessages, true);
    // A sample list is bound to a GROUP node, one level below what the group list takes, so the
    // first child is passed.
    samples.parent = groupsOf (1, 4).getChild (0);
    EXPECT_EQ (samples.size(), 4);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! sampleMessages.ids.isEmpty(); }));
    EXPECT_EQ (sampleMessages.ids, juce::StringArray ("SamplesRebuilt"));

    // The logs are locals declared after groups and are destroyed before it, so they are taken off
    // the lists while both sides still exist.
    samples.removeListener (&sampleMessages);
    groups.removeActionListener (&actions);
    list.removeListener (&groupMessages);
}
} // namespace
