// SFZ import: the opcodes and the values they become (note names, offsets and ends as fractions,
// loops from opcodes and from "smpl" chunks), the file structure (groups, headers on one line,
// comments, #define, #include refused), an SFZ file as other tools write it imported and played
// through the real multi-sampler (pitch measured at every region's key), the messages (missing
// samples, wrong files), hostile sample paths, failed imports leaving nothing, mutated texts, and
// hostile files (pipes, devices, lines of 160,000 characters, #define chains, folder links).
// DecentSampler presets: positions in frames or fractions, inherited group attributes, sample
// elements in any letter case, an imported preset played through the sampler, warnings for
// missing samples, bundles, mutated presets, and presets that are pipes, of another root or
// without samples. Instruments from dropped files, the factory list, and preview files (16-bit
// AIFF at the source's rate, read back by JUCE and sox).

#include "support/TestSupport.h"
#include "LibraryFixtures.h"

#include "core/CheckedXml.h"
#include "dsp/SamplerTestSupport.h"
#include "dsp/sources/MultiSampler.h"
#include "library/FileManager.h"
#include "library/instruments/InstrumentManager.h"
#include "library/instruments/DecentSamplerImport.h"
#include "library/instruments/SfzImport.h"
#include "support/HostileFiles.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

namespace
{
using orvelle::librarytest::ScopedDataFolder;
using orvelle::librarytest::writeSine;
using namespace orvelle::samplertest;

const juce::Identifier layerId ("INSTRUMENTA");

/** A mono 16-bit WAV of `frames` frames of a 440 Hz sine at 44.1 kHz. */
juce::File writeFrames (const juce::File& file, int frames)
{
    // The frame count is what the tests rely on, because expected positions are fractions of it:
    // with 1000 frames, offset=100 becomes 0.1. The tone only gives the file some content.
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, 0.5f * (float) std::sin (2.0 * pi * 440.0 * i / 44100.0));
    return orvelle::librarytest::writeAudio (file, audio, 44100.0);
}

/** Appends a "smpl" chunk with one loop to a WAV file and mends the RIFF size. */
void addSmplLoop (const juce::File& wav, int type, int start, int end)
{
    // The helper returns void because ASSERT_TRUE leaves a function with a plain return. A failure
    // here therefore ends only the helper, not the test that called it.
    juce::MemoryBlock data;
    ASSERT_TRUE (wav.loadFileAsData (data));
    juce::MemoryOutputStream out;
    out.write (data.getData(), data.getSize());
    out.write ("smpl", 4);
    // The size of the chunk's body: 15 integers of 4 bytes, nine for the header (seven zeros, the
    // loop count 1, one more zero) and six for the loop. It has to change if a field or another
    // loop is added.
    out.writeInt (60);
    for (int i = 0; i < 7; ++i)
        out.writeInt (0);
    out.writeInt (1);
    out.writeInt (0);
    // Type 0 is a forward loop and type 1 a ping-pong one. start and end are frames and end is the
    // last frame played, so 100 and 199 in a file of 1000 frames are expected as 0.1 and 0.2.
    for (int v : { 0, type, start, end, 0, 0 })
        out.writeInt (v);
    auto block = out.getMemoryBlock();
    // The RIFF size at byte 4 counts everything after the first 8 bytes. It still has the value
    // from before the chunk was added, and a reader that goes by it would stop ahead of the loop.
    const auto riff = (juce::uint32) block.getSize() - 8;
    std::memcpy (static_cast<char*> (block.getData()) + 4, &riff, 4); // little-endian machine
    ASSERT_TRUE (wav.replaceWithData (block.getData(), block.getSize()));
}

juce::File writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    // Written as UTF-8 without a byte order mark, so the file begins with the test's own text.
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
    return file;
}

std::vector<juce::ValueTree> samplesOf (const juce::ValueTree& instrument)
{
    // Collects the children of all groups in document order, which is the order the tests index
    // by. A tree without GROUPS gives an empty list, since looping over an invalid ValueTree does
    // nothing. The elements refer to the instrument's own nodes and are not copies.
    std::vector<juce::ValueTree> out;
    for (auto group : instrument.getChildWithName ("GROUPS"))
        for (auto sample : group)
            out.push_back (sample);
    return out;
}

/** Every file below the folder with its content, as relative path -> bytes. */
std::map<juce::String, juce::MemoryBlock> snapshot (const juce::File& folder)
{
    // Tests take one before an import and compare it with one taken after. Only files are listed,
    // so an empty folder left behind does not show, and a link to a folder is not entered.
    std::map<juce::String, juce::MemoryBlock> result;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        result[f.getRelativePathFrom (folder)] = m;
    }
    return result;
}

// One message from the manager, as the notifier in make() receives it. In the tests below icon 1
// comes with a success, 2 with a warning and 3 with a failure.
struct Notice
{
    int icon;
    juce::String title, text;
};

// Adds an import source folder, an instrument manager and a record of its messages to the sampler
// fixture, so a test can go from a file on disk to the pitch of the rendered audio. The manager is
// not built by SetUp: a test calls make() when its files are in place.
class SfzImport : public MultiSamplerBlockFixture
{
protected:
    void SetUp() override
    {
        MultiSamplerBlockFixture::SetUp();
        instruments().createDirectory();
        // Placed beside the data folder and not in it, so a snapshot of the data folder holds what
        // the library wrote and none of the test's own input. The Uuid keeps parallel runs apart.
        source = data.get().getParentDirectory().getChildFile ("sfz-source-" + juce::Uuid().toString());
        source.createDirectory();
    }

    void TearDown() override
    {
        // notices is declared after manager and would be destroyed before it, while the notifier
        // still pushes into it. Resetting the manager here ends it while all the members it uses
        // exist.
        manager.reset();
        source.deleteRecursively();
    }

    static juce::File instruments() { return brc::FileManager::getInstance()->getInstrumentsFolder(); }

    brc::InstrumentManager& make()
    {
        // Built from live and undo and connected to the sampler module of the base fixture. The
        // reference returned is valid until make() is called again or TearDown resets the manager.
        manager = std::make_unique<brc::InstrumentManager> (layerId, live, undo);
        manager->addSampler (*module);
        // Messages are collected instead of shown. Tests clear the list before an import and then
        // expect exactly one entry.
        manager->setNotifier ([this] (int icon, const juce::String& title, const juce::String& text)
                              { notices.push_back ({ icon, title, text }); });
        return *manager;
    }

    Rendered play (int note, int velocity = 127, int blocks = 40)
    {
        // Sends the note in the first block only and never releases it, so the rest of the blocks
        // hold the sustained sound that the pitch and level checks measure.
        Rendered r;
        playKey (note);
        block (r, { noteOn (note, velocity, 0) });
        for (int b = 1; b < blocks; ++b)
            block (r);
        return r;
    }

    brc::Instrument::Ptr find (const juce::String& name)
    {
        // Names are compared exactly and the first match wins. Callers must have called make() and
        // must check for nullptr, since a failed import leaves no such entry.
        for (auto& i : manager->getInstrumentList())
            if (i->getName() == name)
                return i;
        return nullptr;
    }

    ScopedDataFolder data;
    juce::File source;
    juce::ValueTree live { "PRESET" };
    juce::UndoManager undo;
    std::unique_ptr<brc::InstrumentManager> manager;
    std::vector<Notice> notices;
};

// Each row gives the opcodes of one region and the attributes they must become. A row is parsed as
// written and, where its opcodes allow it, a second time with the opcodes moved to a group header,
// which must not change the result.
TEST_F (SfzImport, OpcodesBecomeSampleAttributesInTheirUnits)
{
    writeFrames (source.getChildFile ("a.wav"), 1000);
    // One file carries a ping-pong loop over frames 100 to 199 and the other a forward loop over
    // 500 to 999. The rows without loop points of their own show that these are taken from the
    // file, and that one_shot turns them off.
    addSmplLoop (writeFrames (source.getChildFile ("looped.wav"), 1000), 1, 100, 199);
    addSmplLoop (writeFrames (source.getChildFile ("forward.wav"), 1000), 0, 500, 999);

    struct Case
    {
        const char* region;
        // The type of the expected value chooses the comparison: a double is compared with a
        // tolerance, anything else as text. A position must therefore be written 0.0 or 1.0, not 0
        // or 1.
        std::vector<std::pair<const char*, juce::var>> expected;
    };

    // Frames that count as played are included, so loop_end=499 of 1000 is (499 + 1) / 1000 = 0.5.
    // loop_end=98 lies before loop_start=100, and the loop is held at one frame: (100 + 1) / 1000
    // = 0.101.
    const Case cases[] = {
        { "sample=a.wav", { { "rootNote", 60 }, { "loNote", 0 }, { "hiNote", 127 }, { "loVel", 0 }, { "hiVel", 127 },
                            { "start", 0.0 }, { "end", 1.0 }, { "loopEnabled", false }, { "volume", "" } } },
        // offset is the first frame, end the last one played: fractions of the 1000 frames.
        { "sample=a.wav offset=100 end=499", { { "start", 0.1 }, { "end", 0.5 } } },
        // end is never read out of loop_end; one loop point alone is no loop.
        { "sample=a.wav loop_end=500", { { "end", 1.0 }, { "loopEnabled", false } } },
        { "sample=a.wav loop_start=100 loop_end=499", { { "loopEnabled", true }, { "loopStart", 0.1 }, { "loopEnd", 0.5 },
                                                        { "loopMode", "loop_continuous" } } },
        { "sample=a.wav loop_start=100 loop_end=98", { { "loopStart", 0.1 }, { "loopEnd", 0.101 } } },
        { "sample=a.wav loop_mode=NO_LOOP loop_start=1 loop_end=500", { { "loopEnabled", false }, { "loopStart", 0.0 }, { "loopEnd", 1.0 } } },
        { "sample=looped.wav", { { "loopEnabled", true }, { "loopStart", 0.1 }, { "loopEnd", 0.2 }, { "loopMode", "loop_pingpong" } } },
        { "sample=forward.wav loop_mode=loop_sustain", { { "loopStart", 0.5 }, { "loopEnd", 1.0 }, { "loopMode", "loop_continuous" } } },
        { "sample=looped.wav loop_mode=one_shot", { { "loopEnabled", false } } },
        // Keys as note names (C4 = 60) or through key=; explicit bounds win over key=.
        { "sample=a.wav lokey=c4 hikey=E4 pitch_keycenter=d#4", { { "loNote", 60 }, { "hiNote", 64 }, { "rootNote", 63 } } },
        { "sample=a.wav key=62", { { "loNote", 62 }, { "hiNote", 62 }, { "rootNote", 62 } } },
        { "sample=a.wav key=62 hikey=70", { { "loNote", 62 }, { "hiNote", 70 }, { "rootNote", 62 } } },
        { "sample=a.wav lovel=64 hivel=100", { { "loVel", 64 }, { "hiVel", 100 } } },
        // tune in cents also reaches the sampler's fine tune (semitones); volume stays as written.
        { "sample=a.wav tune=-50 volume=-6 trigger=release", { { "tune", "-50" }, { "fineTune", -0.5 }, { "volume", "-6" }, { "trigger", "release" } } },
        { "sample=\"a.wav\" // a comment after the sample", { { "path", "Samples/a.wav" } } },
        { "sample=A.WAV", { { "path", "Samples/a.wav" } } }, // found by name, case ignored
        // Numbers at and past the ends of 64 bits are held, never wrapped.
        { "sample=a.wav offset=100 end=9223372036854775807", { { "start", 0.1 }, { "end", 1.0 } } },
        { "sample=a.wav offset=-9223372036854775808 end=99999999999999999999999999", { { "start", 0.0 }, { "end", 1.0 } } },
        { "sample=a.wav loop_start=9223372036854775807 loop_end=9223372036854775807", { { "loopEnabled", true }, { "loopStart", 1.0 }, { "loopEnd", 1.0 } } },
        { "sample=a.wav loop_start=-99999999999999999999 loop_end=499", { { "loopStart", 0.0 }, { "loopEnd", 0.5 } } },
        { "sample=a.wav lovel=-99999999999999999999 hivel=99999999999999999999", { { "loVel", 0 }, { "hiVel", 127 } } },
    };

    // What a <group> header may set for its regions: a case whose opcodes are all of these runs
    // again with them on the group and only the sample on the region, and must give the same.
    const juce::StringArray groupOpcodes { "lokey", "hikey", "key", "lovel", "hivel", "pitch_keycenter", "offset", "end", "volume", "tune", "trigger" };

    for (const auto& c : cases)
    {
        // The quote character keeps a quoted name in one piece. In the row with a trailing comment
        // the second token is //, which is no group opcode, so that row is not moved to a group.
        const auto opcodes = juce::StringArray::fromTokens (c.region, " ", "\"");
        std::vector<juce::String> texts { juce::String ("<region> ") + c.region + "\n" };
        // A row with nothing but its sample has no opcode to move, and the split below relies on
        // the sample being the first token.
        bool onAGroup = opcodes.size() > 1 && opcodes[0].startsWith ("sample=");

        for (int i = 1; i < opcodes.size(); ++i)
            onAGroup = onAGroup && groupOpcodes.contains (opcodes[i].upToFirstOccurrenceOf ("=", false, false));

        if (onAGroup)
        {
            // For sample=a.wav offset=100 end=499 this builds a group header with offset=100
            // end=499, followed by a region that has only sample=a.wav.
            auto rest = opcodes;
            rest.remove (0);
            texts.push_back ("<group> " + rest.joinIntoString (" ") + "\n<region> " + opcodes[0] + "\n");
        }

        for (const auto& text : texts)
        {
            SCOPED_TRACE (text);
            const auto file = writeText (source.getChildFile ("case.sfz"), text);
            juce::String error;
            auto instrument = brc::parseSfzFile (file, nullptr, &error);
            // Has to be an ASSERT, because the next line reads through the pointer.
            ASSERT_NE (instrument, nullptr) << error;
            const auto samples = samplesOf (instrument->getTree());
            ASSERT_EQ (samples.size(), 1u);
            // pathFromJson holds the full path of the file the parser found, so this also proves
            // that the sample was located, including the one written as A.WAV.
            EXPECT_TRUE (juce::File (samples[0]["pathFromJson"].toString()).existsAsFile());

            for (const auto& [key, value] : c.expected)
            {
                // Comparing as text makes the integer 60 equal to an attribute stored as the
                // string "60", so the rows need not know in which form the parser keeps a value.
                const auto got = samples[0][key];
                if (value.isDouble())
                    EXPECT_NEAR ((double) got, (double) value, 1e-9) << key;
                else
                    EXPECT_EQ (got.toString(), value.toString()) << key;
            }
        }
    }
}

// The table checks how regions are sorted into groups and which texts are refused. The file after
// it checks the values: what a group hands on, what a region overrides and how defines are
// replaced.
TEST_F (SfzImport, HeadersGroupsCommentsAndDefinesShapeTheInstrument)
{
    writeFrames (source.getChildFile ("a.wav"), 100);

    struct Case
    {
        const char* what;
        const char* text;
        // The number of regions expected in each group, in file order.
        std::vector<int> groupSizes; // empty: the parse fails
        const char* errorPart;
    };

    // Regions ahead of the first header get a group of their own, hence { 1, 1 }. Of two headers
    // in a row the first holds nothing and yields no element, hence { 1 }. The sample given to
    // master makes no region, so only the one after curve is counted.
    const Case cases[] = {
        { "two groups", "<group>\n<region> sample=a.wav\n<region> sample=a.wav\n<group>\n<region> sample=a.wav\n", { 2, 1 }, "" },
        { "regions before the first group", "<region> sample=a.wav\n<group> lokey=50\n<region> sample=a.wav\n", { 1, 1 }, "" },
        { "headers on one line", "<group> hikey=70 <region> sample=a.wav <region> sample=a.wav lokey=3\n", { 2 }, "" },
        { "a region without a sample is dropped", "<region> lokey=3\n<region> sample=a.wav\n", { 1 }, "" },
        { "an empty group leaves no element", "<group>\n<group>\n<region> sample=a.wav\n", { 1 }, "" },
        { "CR line ends", "<region>\rsample=a.wav\r<region> sample=a.wav\r", { 2 }, "" },
        { "master and curve are skipped", "<master> sample=a.wav\n<curve> v000=0\n<region> sample=a.wav\n", { 1 }, "" },
        { "no region with a sample", "<region> lokey=1\n// sample=a.wav\n", {}, "valid <region> blocks" },
        { "comments only", "// nothing\n", {}, "valid <region> blocks" },
        { "#include is refused", "#include \"other.sfz\"\n<region> sample=a.wav\n", {}, "#include" },
        { "#define without a $ name", "#define X 1\n<region> sample=a.wav\n", {}, "#define" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writeText (source.getChildFile ("case.sfz"), c.text);
        juce::String error;
        auto instrument = brc::parseSfzFile (file, nullptr, &error);

        // A refused text must give no instrument and an error that contains the expected part. The
        // checks after this branch read the instrument, so the loop goes on to the next row here.
        if (c.groupSizes.empty())
        {
            EXPECT_EQ (instrument, nullptr);
            EXPECT_TRUE (error.contains (c.errorPart)) << error;
            continue;
        }

        ASSERT_NE (instrument, nullptr) << error;
        const auto groups = instrument->getTree().getChildWithName ("GROUPS");
        std::vector<int> sizes;
        for (auto g : groups)
        {
            EXPECT_EQ (g.getType().toString(), "GROUP");
            sizes.push_back (g.getNumChildren());
        }
        EXPECT_EQ (sizes, c.groupSizes);
    }

    // Group values reach only the regions after their header; a region's own value wins; a
    // group header's comment names the group; $names are replaced in the lines that follow.
    const auto file = writeText (source.getChildFile ("groups.sfz"), "#define $LO 40\n"
                                                                      "#define $LOUD 100\n"
                                                                      "<region> sample=a.wav\n"
                                                                      "<group> lokey=$LO hivel=$LOUD // Soft layer\n"
                                                                      "<region> sample=a.wav\n"
                                                                      "<region> sample=a.wav lokey=45\n");
    auto instrument = brc::parseSfzFile (file, nullptr);
    ASSERT_NE (instrument, nullptr);
    const auto s = samplesOf (instrument->getTree());
    ASSERT_EQ (s.size(), 3u);
    // This region stands before the group header, so it has the default lower key and no property
    // with a group name at all, not even an empty one.
    EXPECT_EQ ((int) s[0]["loNote"], 0);
    EXPECT_FALSE (s[0].hasProperty ("sourceGroupName"));
    EXPECT_EQ ((int) s[1]["loNote"], 40);
    // $LO is also the beginning of $LOUD. Replacing the shorter name first would turn $LOUD into
    // 40UD, so a value of 100 shows that the longer name was matched as a whole.
    EXPECT_EQ ((int) s[1]["hiVel"], 100);
    EXPECT_EQ (s[1]["sourceGroupName"].toString(), "Soft layer");
    EXPECT_EQ ((int) s[2]["loNote"], 45);
    // No name or tag was given to the parser: the name comes from groups.sfz and the tag is the
    // default for imports.
    EXPECT_EQ (instrument->getName(), "groups");
    EXPECT_EQ (instrument->getPrimaryTag(), "Imported");
}

// Follows one set through the whole chain: import, the files copied, the mapping saved, the load
// into the sampler and the pitch rendered for each region. At the end the same file is imported
// again to see that the first instrument is left alone.
TEST_F (SfzImport, AToolWrittenFileImportsAndEveryRegionPlaysItsSampleAtItsKey)
{
    // Two samples share one file name in different folders; one is found by name two levels down.
    const auto pack = source.getChildFile ("Grand Piano Pack");
    // The two files named tone.wav hold different pitches, so a copy that mixed them up or let one
    // overwrite the other would be heard in the frequency check. The third file lies outside
    // default_path and can only be found by its name.
    writeSine (pack.getChildFile ("samples/low/tone.wav"), 110.0);
    writeSine (pack.getChildFile ("samples/mid/tone.wav"), 220.0);
    writeSine (pack.getChildFile ("extra/deep/high C5.wav"), 523.251);

    const auto sfz = writeText (pack.getChildFile ("Grand Piano - Bright.sfz"),
                                "// Written by a sample tool\r\n"
                                "#define $LOW 45\r\n"
                                "<control>\r\n"
                                "default_path=samples\\\r\n"
                                "<global> ampeg_release=0.4 amp_veltrack=100\r\n"
                                "\r\n"
                                "<group> lovel=0 hivel=127 seq_length=1 // Main\r\n"
                                "<region> sample=low\\tone.wav lokey=$LOW hikey=50 pitch_keycenter=45\r\n"
                                "<region> sample=mid/tone.wav key=57 ampeg_attack=0.001\r\n"
                                "<group> sw_last=24\r\n"
                                "<region>\r\n"
                                "sample=high C5.wav\r\n"
                                "lokey=c5 hikey=127 pitch_keycenter=c5 trigger=attack\r\n");

    auto& m = make();
    // The empty arguments leave the name and tags to the importer. The file is called Grand Piano
    // - Bright, and the part before the dash becomes the instrument's name; the tags become
    // Imported and Default.
    ASSERT_TRUE (m.importSfzPreset (sfz, {}, {}, {}));
    ASSERT_FALSE (notices.empty());
    EXPECT_EQ (notices.back().icon, 1);
    EXPECT_EQ (notices.back().title, "Import Successful");
    EXPECT_EQ (notices.back().text, "Imported \"Grand Piano\"");

    const auto folder = instruments().getChildFile ("Imported/Grand Piano");
    for (const char* name : { "mapping.xml", "Grand Piano - Bright.sfz", "Samples/tone.wav", "Samples/tone (2).wav", "Samples/high C5.wav" })
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
    EXPECT_EQ (instruments().getChildFile ("Imported").findChildFiles (juce::File::findDirectories, false, "*").size(), 1)
        << "no assembly folder stays behind";

    // mapping.xml as written: two groups, plain library paths, no source paths.
    auto xml = juce::parseXML (folder.getChildFile ("mapping.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "INSTRUMENT");
    EXPECT_EQ (xml->getStringAttribute ("primaryTag"), "Imported");
    EXPECT_EQ (xml->getStringAttribute ("secondaryTag"), "Default");
    const auto tree = juce::ValueTree::fromXml (*xml);
    ASSERT_EQ (tree.getChildWithName ("GROUPS").getNumChildren(), 2);
    const auto samples = samplesOf (tree);
    ASSERT_EQ (samples.size(), 3u);
    EXPECT_EQ (samples[0]["path"].toString(), "Samples/tone.wav");
    EXPECT_EQ (samples[1]["path"].toString(), "Samples/tone (2).wav");
    EXPECT_EQ (samples[2]["path"].toString(), "Samples/high C5.wav");
    EXPECT_EQ (samples[0]["sourceGroupName"].toString(), "Main");
    for (const auto& s : samples)
        EXPECT_FALSE (s.hasProperty ("pathFromJson"));

    auto imported = find ("Grand Piano");
    ASSERT_NE (imported, nullptr);
    // Loading goes on in the background, so the test waits until the manager is idle. Without the
    // wait the mapping could still be null and the keys silent.
    m.loadInstrumentWithUuid (imported->getUuid().toString());
    ASSERT_TRUE (m.waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    ASSERT_NE (module->getMapping(), nullptr);

    // A key to play and the pitch expected there. Key 50 is five semitones above its root 45, so
    // 110 Hz becomes 110 * 2^(5/12), about 146.8 Hz. Key 84 is an octave above root 72, so 523.251
    // Hz doubles to 1046.502.
    struct Key
    {
        int note;
        double hz;
    };

    // Each region plays at its own key, transposed from its root.
    for (const auto& k : { Key { 45, 110.0 }, Key { 50, 110.0 * std::pow (2.0, 5.0 / 12.0) }, Key { 57, 220.0 }, Key { 72, 523.251 },
                           Key { 84, 1046.502 } })
    {
        SCOPED_TRACE (k.note);
        const auto r = play (k.note);
        // The level is checked first, because a dominant frequency found in near silence would
        // mean nothing.
        EXPECT_GT (rms (r.left, 256, 2304), 0.01);
        // The search covers 20 percent on either side and the result must be within 1 percent.
        // Neighbouring semitones differ by about 6 percent, so a region played one key off fails.
        EXPECT_NEAR (dominantFrequency (r.left, 44100.0, k.hz * 0.8, k.hz * 1.2, 256, 2304), k.hz, k.hz * 0.01);
    }

    // A key no region covers stays silent.
    EXPECT_LT (rms (play (60).left, 256, 2304), 1e-4);

    // A second import of the same file never replaces the first instrument.
    const auto firstMapping = folder.getChildFile ("mapping.xml").loadFileAsString();
    ASSERT_TRUE (m.importSfzPreset (sfz, {}, {}, {}));
    EXPECT_EQ (folder.getChildFile ("mapping.xml").loadFileAsString(), firstMapping);
    EXPECT_TRUE (instruments().getChildFile ("Imported/Grand Piano (2)/mapping.xml").existsAsFile());
}

// Each import here must return false, give exactly one message with the expected text and leave no
// file in the instruments folder. The messages are compared in full, line breaks included.
TEST_F (SfzImport, BadFilesAndMissingSamplesAreReportedAndCreateNothing)
{
    auto& m = make();
    writeFrames (source.getChildFile ("here.wav"), 100);
    // Has the right name and extension but holds text, so it shows that a file which exists and is
    // no audio is reported in the same way as a missing one.
    source.getChildFile ("not-audio.wav").replaceWithText ("plain text");

    // One sample exists and six do not: a single usable region does not save the import. The
    // message lists five names and sums up the remaining one, so six is the smallest number that
    // gets the closing line.
    juce::String sixMissing = "<region> sample=here.wav\n";
    for (int i = 1; i <= 6; ++i)
        sixMissing << "<region> sample=gone" << i << ".wav\n";

    struct Case
    {
        const char* what;
        juce::File file;
        juce::String text; // written when not empty
        juce::String message;
    };

    const Case cases[] = {
        { "no such file", source.getChildFile ("nothing.sfz"), {}, "The selected file does not exist." },
        { "wrong extension", source.getChildFile ("piano.txt"), "<region> sample=here.wav", "The selected file is not an .sfz file." },
        { "no regions", source.getChildFile ("empty.sfz"), "<group> lokey=1\n",
          "Failed to parse the SFZ file. Check that it contains valid <region> blocks." },
        { "six missing", source.getChildFile ("six.sfz"), sixMissing,
          "6 sample(s) not found:\n  gone1.wav\n  gone2.wav\n  gone3.wav\n  gone4.wav\n  gone5.wav\n  ... and 1 more\n" },
        { "a file that is no audio", source.getChildFile ("text.sfz"), "<region> sample=not-audio.wav\n",
          "1 sample(s) not found:\n  not-audio.wav\n" },
        { "deeper than three levels", source.getChildFile ("deep.sfz"), "<region> sample=buried.wav\n",
          "1 sample(s) not found:\n  buried.wav\n" },
    };
    // Four folders down, one level past the depth the search by name covers, so the sample counts
    // as missing although the file is there.
    writeFrames (source.getChildFile ("1/2/3/4/buried.wav"), 100);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.text.isNotEmpty())
            writeText (c.file, c.text);
        // Cleared for every row, so a size of 1 means that this import gave one message and not
        // that an earlier one was left over.
        notices.clear();
        EXPECT_FALSE (m.importSfzPreset (c.file, {}, {}, {}));
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_EQ (notices[0].icon, 3);
        EXPECT_EQ (notices[0].title, "Import Failed");
        EXPECT_EQ (notices[0].text, c.message);
        // Checked after each row, so the failure that left something behind is the one named in
        // the trace.
        EXPECT_TRUE (snapshot (instruments()).empty());
    }

    // Exactly five missing: no closing line.
    juce::String five;
    for (int i = 1; i <= 5; ++i)
        five << "<region> sample=gone" << i << ".wav\n";
    notices.clear();
    EXPECT_FALSE (m.importSfzPreset (writeText (source.getChildFile ("five.sfz"), five), {}, {}, {}));
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_FALSE (notices[0].text.contains ("more"));
    EXPECT_TRUE (notices[0].text.startsWith ("5 sample(s) not found:\n"));
}

TEST_F (SfzImport, HostileSamplePathsNeverWriteOrReadOutsideTheirPlaces)
{
    auto& m = make();
    // A file a naive import would overwrite: <instrument>/Samples/../../../victim.wav.
    const auto victim = writeFrames (instruments().getChildFile ("victim.wav"), 50);
    const auto outside = writeFrames (data.get().getChildFile ("outside.wav"), 60);
    // Taken when victim.wav and outside.wav are already there. ok.wav is written to the source
    // folder, which is not below the data folder, so it does not belong to the comparison.
    const auto before = snapshot (data.get());
    writeFrames (source.getChildFile ("ok.wav"), 100);

    // Up to the root and back down to the source: found, and a copy by the path as written
    // would land outside the instrument.
    juce::String climb;
    // Forty steps up are more than the source folder is deep, and going up from the root stays at
    // the root. The absolute path then follows without its leading slash, so the whole is a
    // relative path that names a real file.
    for (int i = 0; i < 40; ++i)
        climb << "../";
    const auto upAndDown = climb + source.getFullPathName().substring (1) + "/ok.wav";

    struct Case
    {
        juce::String sample;
        bool imports;
    };

    // The two climbing rows name victim.wav, a file that exists in the library, and one row names
    // /etc/passwd. A reader that left its folder would thus find something and import it, and the
    // expected false would not come about by mere absence.
    const Case cases[] = {
        { upAndDown, true },
        { "../../../victim.wav", false },            // names no file beside the .sfz
        { "..\\..\\..\\victim.wav", false },
        { "/etc/passwd", false },                    // absolute
        { "file:///etc/passwd", false },             // URL
        { "C:\\Windows\\win.ini", false },           // drive letter
        { "~/outside.wav", false },                  // home folder
        { "sub/../ok.wav", true },                   // inside: read, copied by name
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sample);
        const auto sfz = writeText (source.getChildFile ("hostile.sfz"), "<region> sample=" + c.sample + "\n");
        // A fixed name makes the target folder the same for every row, which lets the check below
        // leave out exactly that folder.
        EXPECT_EQ (m.importSfzPreset (sfz, "Hostile", {}, {}), c.imports);
        const auto now = snapshot (data.get());

        if (c.imports)
        {
            const auto folder = instruments().getChildFile ("Imported/Hostile");
            EXPECT_TRUE (folder.getChildFile ("Samples/ok.wav").existsAsFile());
            const auto tree = juce::ValueTree::fromXml (folder.getChildFile ("mapping.xml").loadFileAsString());
            ASSERT_EQ (samplesOf (tree).size(), 1u);
            EXPECT_EQ (samplesOf (tree)[0]["path"].toString(), "Samples/ok.wav");
        }

        // Any file outside the imported instrument must have been there before, with the same
        // bytes. The loop goes over the files present now, so it would not notice one that was
        // deleted.
        for (const auto& [path, bytes] : now)
        {
            if (path.startsWith ("Instruments/Imported/Hostile/"))
                continue;
            ASSERT_EQ (before.count (path), 1u) << "new file " << path;
            EXPECT_TRUE (before.at (path) == bytes) << "changed " << path;
        }

        // Without this the next row would find the name Hostile taken, and its folder would no
        // longer be the one that the check leaves out.
        instruments().getChildFile ("Imported").deleteRecursively();
    }

    // Covers what the comparison in the loop cannot see: a file removed or moved away.
    EXPECT_TRUE (victim.existsAsFile());
    EXPECT_TRUE (outside.existsAsFile());

    // A sample path leading out of the .sfz's folder may be read (sets keep samples beside
    // their folder), but the copy lands in the instrument's Samples by name.
    const auto inner = source.getChildFile ("inner");
    writeFrames (source.getChildFile ("shared/up.wav"), 100);
    const auto sfz = writeText (inner.getChildFile ("up.sfz"), "<control> default_path=..\\shared\\\n<region> sample=up.wav\n");
    ASSERT_TRUE (m.importSfzPreset (sfz, "Up", {}, {}));
    EXPECT_TRUE (instruments().getChildFile ("Imported/Up/Samples/up.wav").existsAsFile());
}

TEST_F (SfzImport, AFailedImportLeavesNoHalfMadeInstrument)
{
    // Without the chattr tool the folder cannot be locked and the test could not make an import
    // fail this way.
    ORVELLE_REQUIRE_DEPENDENCY (std::system ("command -v chattr >/dev/null 2>&1") == 0, "chattr",
                                "install e2fsprogs (./scripts/setup.sh)", "ORVELLE_SKIP_IMMUTABLE_FOLDERS");

    auto& m = make();
    writeFrames (source.getChildFile ("a.wav"), 100);
    const auto sfz = writeText (source.getChildFile ("locked.sfz"), "<region> sample=a.wav\n");
    // The folder must exist before it is locked. The immutable flag stops new entries even for
    // root, where ordinary permission bits would be ignored, so the import fails when it first
    // tries to write below the tag.
    const auto tagFolder = instruments().getChildFile ("Locked");
    tagFolder.createDirectory();
    const auto command = "chattr +i '" + tagFolder.getFullPathName() + "' 2>/dev/null";

    // Having the tool is not enough: setting the flag needs the privilege and a file system that
    // supports it, so the result of the command itself is tested.
    ORVELLE_REQUIRE_DEPENDENCY (std::system (command.toRawUTF8()) == 0, "an immutable folder (chattr +i)",
                                "run the tests as root on a file system that keeps the immutable flag (ext4)",
                                "ORVELLE_SKIP_IMMUTABLE_FOLDERS");

    // The result is kept and checked after the flag has been taken off. An ASSERT that returned in
    // between would leave a folder that not even the clean-up of the fixture could delete.
    const bool result = m.importSfzPreset (sfz, {}, "Locked", {});
    std::system (("chattr -i '" + tagFolder.getFullPathName() + "'").toRawUTF8());

    EXPECT_FALSE (result);
    ASSERT_FALSE (notices.empty());
    EXPECT_EQ (notices.back().title, "Import Failed");
    EXPECT_EQ (notices.back().icon, 3);
    // Looks for files and folders at any depth, so an empty working folder would be found too,
    // which a snapshot would miss.
    EXPECT_TRUE (tagFolder.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());
    EXPECT_TRUE (m.getInstrumentList().empty());
}

// Files an unlucky user or an attacker hands the import: pipes and devices named like a set or a
// sample, lines far longer than any tool writes, a #define chain that multiplies its text, and
// folder links in the search by name. Each is read in one pass and refused or imported as its
// text says, and nothing waits on a pipe.
TEST_F (SfzImport, HostileFilesAreReadInOnePassAndNeverWaitedOn)
{
    auto& m = make();
    writeFrames (source.getChildFile ("a.wav"), 100);
    // The pipes and the link must really exist. Without them these rows would be about missing
    // files, and the test would say nothing about waiting.
    ASSERT_TRUE (orvelle::test::makeNamedPipe (source.getChildFile ("pipe.wav")));
    ASSERT_TRUE (orvelle::test::makeNamedPipe (source.getChildFile ("pipe.sfz")));
    ASSERT_TRUE (orvelle::test::makeLink (source.getChildFile ("zero.sfz"), juce::File ("/dev/zero")));
    const juce::Array<juce::File> pipes { source.getChildFile ("pipe.wav"), source.getChildFile ("pipe.sfz") };

    // Six levels of ten: a million characters once expanded; eight levels pass the 16 MB limit.
    auto chain = [] (int levels)
    {
        // $L0 holds 10 characters and each level repeats the one before ten times. chain (6) uses
        // $L5, which is 10^6 characters, and chain (8) uses $L7, which would be 10^8 and so passes
        // the limit of 16 MB, although the file itself is small.
        juce::String text = "#define $L0 0123456789\n";
        for (int level = 1; level < levels; ++level)
            text << "#define $L" << level << " " << juce::String::repeatedString ("$L" + juce::String (level - 1), 10) << "\n";
        return text + "<region> sample=a.wav trigger=$L" + juce::String (levels - 1) + "\n";
    };

    // Appending 100,000 lines to a std::string takes time in proportion to its length. The keys
    // run through 0 to 127 again and again, so every line is a valid region and the refusal is due
    // to the count alone.
    std::string headers;
    for (int i = 0; i < 100000; ++i)
        headers += "<region> sample=a.wav lokey=" + std::to_string (i % 128) + "\n";
    const juce::String manyHeaders (headers);

    struct Case
    {
        const char* what;
        juce::File file;
        juce::String text; // written when not empty
        int samples;       // 0: the import fails with the message
        juce::String message;
    };

    // The filler opcode has 17 characters with its space, so 9412 of them make just over 160,000.
    // The huge line stays 69 bytes below 16 MB with its region header and line end. The checks
    // after the loop take the long line as cases[3], so a row inserted ahead of it must change
    // that index.
    const Case cases[] = {
        { "a sample that is a pipe", source.getChildFile ("piped.sfz"), "<region> sample=pipe.wav\n", 0, "1 sample(s) not found:\n  pipe.wav\n" },
        { "a set that is a pipe", source.getChildFile ("pipe.sfz"), {}, 0, "The SFZ file cannot be read: it is a named pipe." },
        { "a set linked to /dev/zero", source.getChildFile ("zero.sfz"), {}, 0, "The SFZ file cannot be read: it is a device." },
        { "a line of 160,000 characters", source.getChildFile ("long.sfz"),
          "<region> sample=a.wav hikey=90" + juce::String::repeatedString (" amp_veltrack=100", 9412) + " lokey=30\n", 1, {} },
        { "one line of nearly 16 MB", source.getChildFile ("huge.sfz"),
          "<region> sample=a.wav trigger=" + juce::String::repeatedString ("x", 16 * 1024 * 1024 - 100) + "\n", 1, {} },
        { "a define chain of a million characters", source.getChildFile ("chain6.sfz"), chain (6), 1, {} },
        { "a define chain past the limit", source.getChildFile ("chain8.sfz"), chain (8), 0,
          "The SFZ file's #define values expand to more than 16 MB of text, which this import does not read." },
        { "100,000 headers", source.getChildFile ("many.sfz"), manyHeaders, 0,
          "The SFZ file holds more than 20000 regions with a sample, more than this import reads." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.text.isNotEmpty())
            writeText (c.file, c.text);

        notices.clear();
        bool imported = false;
        // The call runs through the helper with both pipes listed, since a plain call that blocked
        // on one of them would hang the whole test program instead of failing this row.
        ASSERT_TRUE (orvelle::test::returnsWithoutWaiting ([&] { imported = m.importSfzPreset (c.file, {}, {}, {}); }, pipes));
        ASSERT_EQ (notices.size(), 1u);

        // A row without samples expects a refusal with its message and an empty library. The
        // others go on to read the mapping that was written.
        if (c.samples == 0)
        {
            EXPECT_FALSE (imported);
            EXPECT_EQ (notices[0].title, "Import Failed");
            EXPECT_EQ (notices[0].text, c.message);
            EXPECT_TRUE (snapshot (instruments()).empty());
            continue;
        }

        EXPECT_TRUE (imported) << notices[0].text;
        // No name was passed, and these file names have no dash, so the folder is called after the
        // .sfz file.
        const auto mapping = instruments().getChildFile ("Imported").getChildFile (c.file.getFileNameWithoutExtension()).getChildFile ("mapping.xml");
        const auto tree = brc::CheckedXml::parseValueTreeFile (mapping);
        const auto s = samplesOf (tree);
        ASSERT_EQ ((int) s.size(), c.samples);
        EXPECT_EQ (s[0]["path"].toString(), "Samples/a.wav");
        // The next rows that fail expect an empty instruments folder, so an imported instrument
        // must be gone by then.
        instruments().getChildFile ("Imported").deleteRecursively();
    }

    // The long line's opcodes are all read: the first and the last.
    writeText (source.getChildFile ("long.sfz"), cases[3].text);
    auto instrument = brc::parseSfzFile (source.getChildFile ("long.sfz"), nullptr);
    ASSERT_NE (instrument, nullptr);
    EXPECT_EQ ((int) samplesOf (instrument->getTree())[0]["hiNote"], 90);
    EXPECT_EQ ((int) samplesOf (instrument->getTree())[0]["loNote"], 30);

    writeText (source.getChildFile ("chain6.sfz"), chain (6));
    instrument = brc::parseSfzFile (source.getChildFile ("chain6.sfz"), nullptr);
    ASSERT_NE (instrument, nullptr);
    // $L5 expands to 10^6 characters, so the full length shows that the text reached the attribute
    // without being cut.
    EXPECT_EQ (samplesOf (instrument->getTree())[0]["trigger"].toString().length(), 1000000);
}

// The search by name stays inside the folder of the set: a folder link is not entered, and a
// file link counts only when it leads to a file inside that folder.
TEST_F (SfzImport, TheSearchByNameFollowsNoLinkOutOfTheFolder)
{
    // Lies outside both the set's folder and the data folder. The fixture does not know it, so the
    // test deletes it itself at the end.
    const auto elsewhere = data.get().getParentDirectory().getChildFile ("elsewhere-" + juce::Uuid().toString());
    writeFrames (elsewhere.getChildFile ("outside.wav"), 100);
    writeFrames (elsewhere.getChildFile ("linked file.wav"), 100);
    writeFrames (source.getChildFile ("kit/inside.wav"), 100);
    // The links are asserted because the samples behind them are expected not to be found. If a
    // link had not been made, that result would come about for the wrong reason.
    ASSERT_TRUE (orvelle::test::makeLink (source.getChildFile ("more"), elsewhere));
    ASSERT_TRUE (orvelle::test::makeLink (source.getChildFile ("kit/linked file.wav"), elsewhere.getChildFile ("linked file.wav")));
    ASSERT_TRUE (orvelle::test::makeLink (source.getChildFile ("kit/alias.wav"), source.getChildFile ("kit/inside.wav")));

    const auto sfz = writeText (source.getChildFile ("search.sfz"),
                                "<region> sample=outside.wav\n<region> sample=linked file.wav\n<region> sample=alias.wav\n");
    // The parser still returns an instrument when samples are missing. An empty pathFromJson marks
    // each one it did not find; turning that into a failed import is left to the manager.
    auto instrument = brc::parseSfzFile (sfz, nullptr);
    ASSERT_NE (instrument, nullptr);
    const auto s = samplesOf (instrument->getTree());
    ASSERT_EQ (s.size(), 3u);
    EXPECT_EQ (s[0]["pathFromJson"].toString(), "");
    EXPECT_EQ (s[1]["pathFromJson"].toString(), "");
    // The alias leads to a file within the folder and is accepted. The path kept is that of the
    // link and not that of inside.wav.
    EXPECT_EQ (s[2]["pathFromJson"].toString(), source.getChildFile ("kit/alias.wav").getFullPathName());

    // The same rule for a DecentSampler preset's samples found by name.
    const auto preset = writeText (source.getChildFile ("search.dspreset"),
                                   "<DecentSampler><groups><group><sample path='x/outside.wav'/><sample path='x/alias.wav'/></group></groups></DecentSampler>");
    // The paths in the preset begin with a folder x that does not exist, so the samples can only
    // be found through the search by name, the step under test.
    auto converted = brc::convertDecentSamplerPreset (preset, nullptr);
    ASSERT_NE (converted, nullptr);
    const auto d = samplesOf (converted->getTree());
    ASSERT_EQ (d.size(), 2u);
    EXPECT_EQ (d[0]["pathFromJson"].toString(), "");
    EXPECT_EQ (d[1]["pathFromJson"].toString(), source.getChildFile ("kit/alias.wav").getFullPathName());
    elsewhere.deleteRecursively();
}

// Runs the whole import on 300 damaged texts and compares the data folder after each. Whether an
// import succeeds does not matter: old files must keep their bytes and new ones must lie in the
// instrument's folder.
TEST_F (SfzImport, MutatedTextsNeverCrashOrWriteOutsideTheInstrument)
{
    auto& m = make();
    writeFrames (source.getChildFile ("a.wav"), 64);
    writeFrames (source.getChildFile ("sub/b.wav"), 64);
    const auto sentinel = writeFrames (data.get().getChildFile ("sentinel.wav"), 64);
    // Contains the sentinel, so a write over it shows up as a changed file in the loop.
    const auto before = snapshot (data.get());

    const juce::String base = "<control> default_path=sub\\\n#define $K 60\n<global> volume=-3\n"
                              "<group> lokey=$K hikey=72 // Layer\n<region> sample=a.wav offset=10 end=40 loop_start=5 loop_end=50\n"
                              "<region> sample=b.wav pitch_keycenter=c4 tune=12 lovel=1 hivel=90\n";
    const char* tokens[] = { "<region>", "<group>", "<control>", "sample=", "=", "//", "\n", " ", "\\", "/", "..", "../../", "#define $K ",
                             "#include ", "$K", "\"", "default_path=/", "file://", "C:", "~", "lokey=-5", "end=-1", "offset=99999999999",
                             "loop_end=0", "key=zz", "<>", ">", "<" };
    // The seed is fixed, so the same texts come in each run and a failure can be repeated. The
    // text is also printed with each failed check.
    juce::Random random (20261227);

    for (int round = 0; round < 300; ++round)
    {
        auto text = base;
        const int edits = 1 + random.nextInt (6);

        for (int e = 0; e < edits; ++e)
        {
            // The upper bound of nextInt is exclusive, so the added 1 lets an edit fall at the
            // very end of the text.
            const int at = random.nextInt (text.length() + 1);
            // One third insert a token, one third remove 1 to 8 characters and the rest insert a
            // single character from 1 to 126. Zero is left out because a juce::String ends at its
            // first NUL, and the text after it would be lost.
            switch (random.nextInt (3))
            {
                case 0: text = text.substring (0, at) + tokens[random.nextInt ((int) std::size (tokens))] + text.substring (at); break;
                case 1: text = text.substring (0, at) + text.substring (at + 1 + random.nextInt (8)); break;
                default: text = text.substring (0, at) + juce::String::charToString ((juce::juce_wchar) (1 + random.nextInt (126))) + text.substring (at); break;
            }
        }

        const auto sfz = writeText (source.getChildFile ("fuzz.sfz"), text);
        m.importSfzPreset (sfz, {}, {}, {});

        for (const auto& [path, bytes] : snapshot (data.get()))
        {
            if (before.count (path) == 1)
            {
                ASSERT_TRUE (before.at (path) == bytes) << "changed " << path << " by\n" << text;
                continue;
            }
            // No slash follows fuzz here, so a folder whose name merely begins with it is accepted
            // as well.
            ASSERT_TRUE (path.startsWith ("Instruments/Imported/fuzz")) << path << " written by\n" << text;
            ASSERT_FALSE (path.contains (".import-")) << text;
        }

        // Each round starts without earlier imports, so any new file belongs to the text printed
        // with it.
        instruments().getChildFile ("Imported").deleteRecursively();
    }

    EXPECT_TRUE (sentinel.existsAsFile());
}

//==============================================================================
class DecentSamplerImport : public SfzImport
{
};

// The preset format gives positions either as frames or as fractions of the sample, and lets
// attributes be inherited. Each row goes through the converter alone, without an import, and is
// compared with the attributes the mapping uses.
TEST_F (DecentSamplerImport, PositionsLoopsAndGroupAttributesBecomeMappingAttributes)
{
    // With 44100 frames, a position of 4410 is expected as 0.1 and 8820 as 0.2.
    writeFrames (source.getChildFile ("Samples/a.wav"), 44100);
    addSmplLoop (writeFrames (source.getChildFile ("looped.wav"), 1000), 0, 100, 199);

    struct Case
    {
        const char* groupsXml;
        std::vector<std::pair<const char*, juce::var>> expected;
    };

    // Here end='30000' is 30000 / 44100, without the extra frame that an SFZ end gets. The loop
    // read from the file still includes its last frame, so 100 to 199 of 1000 gives 0.2. Values
    // such as 0.25 are taken as fractions, and a missing end is 1.0.
    const Case cases[] = {
        { "<group><sample path='Samples/a.wav' start='1000' end='30000'/></group>", { { "start", 1000.0 / 44100.0 }, { "end", 30000.0 / 44100.0 } } },
        { "<group><sample path='Samples/a.wav' start='0' end='44100'/></group>", { { "start", 0.0 }, { "end", 1.0 } } },
        { "<group><sample path='Samples/a.wav' start='0.25'/></group>", { { "start", 0.25 }, { "end", 1.0 } } },
        { "<group><sample path='Samples/a.wav' start='4410'/></group>", { { "start", 0.1 }, { "end", 1.0 } } },
        { "<group><sample path='Samples/a.wav' loopStart='0.1' loopEnd='0.9'/></group>", { { "loopStart", 0.1 }, { "loopEnd", 0.9 } } },
        { "<group><sample path='Samples/a.wav' loopStart='4410' loopEnd='8820'/></group>", { { "loopStart", 0.1 }, { "loopEnd", 0.2 } } },
        { "<group><sample path='looped.wav'/></group>", { { "loopEnabled", true }, { "loopMode", "loop_continuous" }, { "loopStart", 0.1 }, { "loopEnd", 0.2 } } },
        { "<group><SAMPLE path='Samples\\a.wav' rootNote='50'/></group>", { { "rootNote", 50 }, { "path", "Samples/a.wav" } } },
        { "<group><Sample path='a.wav'/></group>", { { "path", "Samples/a.wav" } } }, // found by name below the preset
        // Attributes the sample does not give come from its group, then from "groups".
        { "<group loNote='40' hiNote='50'><sample path='Samples/a.wav' hiNote='45'/></group>", { { "loNote", 40 }, { "hiNote", 45 }, { "loVel", 10 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.groupsXml);
        // The velocity on the outer element is there for every row, but only the last one expects
        // it: it has to pass through a group that does not mention it down to the sample.
        const auto file = writeText (source.getChildFile ("case.dspreset"),
                                     juce::String ("<DecentSampler><ui/><groups loVel='10'>") + c.groupsXml + "</groups></DecentSampler>");
        auto instrument = brc::convertDecentSamplerPreset (file, nullptr);
        ASSERT_NE (instrument, nullptr);
        const auto samples = samplesOf (instrument->getTree());
        ASSERT_EQ (samples.size(), 1u);
        EXPECT_EQ (samples[0].getType().toString(), "SAMPLE");
        EXPECT_TRUE (juce::File (samples[0]["pathFromJson"].toString()).existsAsFile());

        for (const auto& [key, value] : c.expected)
        {
            const auto got = samples[0][key];
            if (value.isDouble())
                EXPECT_NEAR ((double) got, (double) value, 1e-6) << key;
            else
                EXPECT_EQ (got.toString(), value.toString()) << key;
        }
    }

    // Not XML: no instrument. No "groups": an instrument without groups.
    EXPECT_EQ (brc::convertDecentSamplerPreset (writeText (source.getChildFile ("bad.dspreset"), "<DecentSampler><groups>"), nullptr), nullptr);
    // The converter itself accepts a preset without groups. Refusing it for having no samples is
    // done by importDSPreset, as a later test shows.
    auto empty = brc::convertDecentSamplerPreset (writeText (source.getChildFile ("empty.dspreset"), "<DecentSampler/>"), nullptr);
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getGroupArray().size(), 0);
}

// Imports a whole preset and plays it, then looks at the two weaker results: a preset with one
// missing sample, which is imported with a warning, and files that are refused.
TEST_F (DecentSamplerImport, APresetImportsPlaysAndWarnsOfMissingSamples)
{
    writeSine (source.getChildFile ("Samples/low/tone.wav"), 110.0);
    writeSine (source.getChildFile ("Samples/mid/tone.wav"), 220.0);
    // The upper key of the first sample comes from its group and the lower one from the sample
    // itself. The second sample has a capital in its element name and backslashes in its path, and
    // both forms must work. The key ranges 40 to 50 and 51 to 127 do not overlap, so the pitch
    // tells which sample played.
    const auto preset = writeText (source.getChildFile ("Soft Keys.dspreset"),
                                   "<?xml version='1.0' encoding='UTF-8'?>\n<DecentSampler minVersion='1.0.0'>\n  <ui width='812'/>\n"
                                   "  <groups attack='0.01'>\n"
                                   "    <group name='low' hiNote='50'>\n"
                                   "      <sample path='Samples/low/tone.wav' rootNote='45' loNote='40'/>\n"
                                   "    </group>\n"
                                   "    <group>\n"
                                   "      <Sample path='Samples\\mid\\tone.wav' rootNote='57' loNote='51' hiNote='127'/>\n"
                                   "    </group>\n"
                                   "  </groups>\n  <effects/>\n</DecentSampler>\n");
    auto& m = make();
    m.importDSPreset (preset, {}, "Keys", {});
    // importDSPreset is judged by its message, so the single notice is the evidence of success
    // here.
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].icon, 1);
    EXPECT_EQ (notices[0].text, "Imported \"Soft Keys\"");

    const auto folder = instruments().getChildFile ("Keys/Soft Keys");
    for (const char* name : { "mapping.xml", "Soft Keys.dspreset", "Samples/tone.wav", "Samples/tone (2).wav" })
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;

    auto imported = find ("Soft Keys");
    ASSERT_NE (imported, nullptr);
    EXPECT_EQ (imported->getPrimaryTag(), "Keys");
    // Only the first tag was given, so the second falls back to Default.
    EXPECT_EQ (imported->getSecondaryTag(), "Default");
    m.loadInstrumentWithUuid (imported->getUuid().toString());
    ASSERT_TRUE (m.waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    ASSERT_NE (module->getMapping(), nullptr);

    // Key 40 is five semitones below root 45, so 110 Hz becomes 110 * 2^(-5/12), about 82.4 Hz.
    // Key 69 is an octave above root 57, so 220 Hz becomes 440. Both ways of transposing are
    // covered.
    for (const auto& [note, hz] : { std::pair { 45, 110.0 }, { 40, 110.0 * std::pow (2.0, -5.0 / 12.0) }, { 57, 220.0 }, { 69, 440.0 } })
    {
        SCOPED_TRACE (note);
        const auto r = play (note);
        EXPECT_NEAR (dominantFrequency (r.left, 44100.0, hz * 0.8, hz * 1.2, 256, 2304), hz, hz * 0.01);
    }

    // A missing sample: the instrument is still made, with a warning.
    notices.clear();
    // Differs from the SFZ import, which refuses a set with a missing sample even when others are
    // found. Here the instrument is made from what exists, and the message names the rest.
    const auto partial = writeText (source.getChildFile ("Partial.dspreset"),
                                    "<DecentSampler><groups><group><sample path='Samples/low/tone.wav'/>"
                                    "<sample path='gone.wav'/></group></groups></DecentSampler>");
    m.importDSPreset (partial, {}, {}, {});
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].icon, 2);
    EXPECT_EQ (notices[0].title, "Import Warning");
    EXPECT_EQ (notices[0].text, "1 sample(s) not found:\n  gone.wav\n");
    EXPECT_NE (find ("Partial"), nullptr);

    struct Bad
    {
        juce::File file;
        // A null text means that the file is not written, which is how the first row gets a path
        // that does not exist.
        const char* text;
        const char* message;
    };

    const Bad bad[] = {
        { source.getChildFile ("none.dspreset"), nullptr, "The selected file does not exist." },
        { source.getChildFile ("x.xml"), "<DecentSampler/>", "The selected file is not a .dsbundle or .dspreset file." },
        { source.getChildFile ("broken.dspreset"), "<DecentSampler><groups", "Failed to parse the preset file." },
    };
    // The two instruments imported above are already there, so a refused file is recognised by the
    // number of files staying the same and not by an empty folder.
    const auto before = snapshot (instruments());

    for (const auto& b : bad)
    {
        SCOPED_TRACE (b.message);
        if (b.text != nullptr)
            writeText (b.file, b.text);
        notices.clear();
        m.importDSPreset (b.file, {}, {}, {});
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_EQ (notices[0].icon, 3);
        EXPECT_EQ (notices[0].title, "Import Failed");
        EXPECT_EQ (notices[0].text, b.message);
        EXPECT_EQ (snapshot (instruments()).size(), before.size());
    }
}

// A preset that is a pipe, a sample that is a pipe, another document under the extension and
// samples nested where the format never puts them: each is reported, none waits, and none is
// called a success.
TEST_F (DecentSamplerImport, HostilePresetsAreReportedAndNeverWaitedOn)
{
    // Each row goes through importDSPreset with the pipes watched. The refused ones are then tried
    // a second time through the bundle import, which has to refuse them too.
    auto& m = make();
    writeFrames (source.getChildFile ("a.wav"), 100);
    ASSERT_TRUE (orvelle::test::makeNamedPipe (source.getChildFile ("pipe.wav")));
    ASSERT_TRUE (orvelle::test::makeNamedPipe (source.getChildFile ("pipe.dspreset")));
    const juce::Array<juce::File> pipes { source.getChildFile ("pipe.wav"), source.getChildFile ("pipe.dspreset") };

    // A single valid sample below 250 groups. Only samples in the groups directly below the groups
    // element count, so the preset is refused as empty, and the depth must not exhaust the stack
    // on the way.
    juce::String nested = "<DecentSampler><groups>";
    for (int i = 0; i < 250; ++i)
        nested << "<group>";
    nested << "<sample path='a.wav'/>";
    for (int i = 0; i < 250; ++i)
        nested << "</group>";
    nested << "</groups></DecentSampler>";

    std::string many = "<DecentSampler><groups><group>";
    // The loop includes 20000, so it writes 20,001 samples, one more than the import reads.
    for (int i = 0; i <= 20000; ++i)
        many += "<sample path='a.wav'/>";
    many += "</group></groups></DecentSampler>";

    struct Case
    {
        const char* what;
        juce::File file;
        juce::String text;
        const char* title;
        juce::String message;
    };

    const Case cases[] = {
        { "a preset that is a pipe", source.getChildFile ("pipe.dspreset"), {}, "Import Failed", "Failed to parse the preset file." },
        { "a sample that is a pipe", source.getChildFile ("piped.dspreset"),
          "<DecentSampler><groups><group><sample path='a.wav'/><sample path='pipe.wav'/></group></groups></DecentSampler>", "Import Warning",
          "1 sample(s) not found:\n  pipe.wav\n" },
        { "another root", source.getChildFile ("other.dspreset"), "<Instrument><groups><group><sample path='a.wav'/></group></groups></Instrument>",
          "Import Failed", "The file is not a DecentSampler preset." },
        { "samples nested 250 groups deep", source.getChildFile ("nested.dspreset"), nested, "Import Failed",
          "The preset holds no samples: DecentSampler samples sit in the groups of its \"groups\" element." },
        { "no groups", source.getChildFile ("bare.dspreset"), "<DecentSampler/>", "Import Failed",
          "The preset holds no samples: DecentSampler samples sit in the groups of its \"groups\" element." },
        { "20,001 samples", source.getChildFile ("many.dspreset"), juce::String (many), "Import Failed",
          "The preset holds more than 20000 samples, more than this import reads." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.text.isNotEmpty())
            writeText (c.file, c.text);

        notices.clear();
        // Taken anew for each row, because the row that ends in a warning leaves an instrument
        // behind that the rows after it must not be blamed for.
        const auto before = snapshot (instruments());
        ASSERT_TRUE (orvelle::test::returnsWithoutWaiting ([&] { m.importDSPreset (c.file, {}, {}, {}); }, pipes));
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_EQ (notices[0].title, juce::String (c.title));
        EXPECT_EQ (notices[0].text, c.message);

        // Whole snapshots are compared here, so a changed file would be noticed as well as a new
        // one. The title is made a juce::String first, since comparing two char pointers would
        // compare addresses.
        if (juce::String (c.title) == "Import Failed")
        {
            EXPECT_EQ (snapshot (instruments()), before);
            EXPECT_FALSE (m.importDSPresetFromBundle (source, c.file, "Bundle", "One", "Imported", "Default"));
        }
    }
}

// Two presets share one bundle and one sample file. Each becomes an instrument of its own with its
// own copy of the sample, in a folder made of the first tag, the bundle and the preset.
TEST_F (DecentSamplerImport, BundlePresetsBecomeInstrumentsOfOneBundleFolder)
{
    auto& m = make();
    const auto bundle = source.getChildFile ("Strings.dsbundle");
    writeSine (bundle.getChildFile ("Samples/shared.wav"), 220.0);
    const juce::String text = "<DecentSampler><groups><group><sample path='Samples/shared.wav' rootNote='57'/></group></groups></DecentSampler>";
    const auto a = writeText (bundle.getChildFile ("Legato.dspreset"), text);
    const auto b = writeText (bundle.getChildFile ("presets/Pizzicato.dspreset"), text); // sample found in the bundle by name

    // These land in Orchestral/Strings/Legato and Orchestral/Strings/Pizzicato. The second tag,
    // Bowed or Plucked, is not part of the path.
    ASSERT_TRUE (m.importDSPresetFromBundle (bundle, a, "Strings", "Legato", "Orchestral", "Bowed"));
    ASSERT_TRUE (m.importDSPresetFromBundle (bundle, b, "Strings", "Pizzicato", "Orchestral", "Plucked"));

    for (const char* preset : { "Legato", "Pizzicato" })
    {
        SCOPED_TRACE (preset);
        const auto folder = instruments().getChildFile ("Orchestral/Strings").getChildFile (preset);
        EXPECT_TRUE (folder.getChildFile ("Samples/shared.wav").existsAsFile());
        const auto tree = juce::ValueTree::fromXml (folder.getChildFile ("mapping.xml").loadFileAsString());
        ASSERT_EQ (samplesOf (tree).size(), 1u);
        EXPECT_EQ (samplesOf (tree)[0]["path"].toString(), "Samples/shared.wav");
        EXPECT_NE (find (preset), nullptr);
    }

    // Invalid arguments and names that are no folder names create nothing.
    const auto before = snapshot (instruments());
    // Each of the four calls has exactly one bad argument, in turn the bundle folder, the bundle
    // name, the preset name and the first tag. A refusal can therefore be put down to that
    // argument.
    EXPECT_FALSE (m.importDSPresetFromBundle (source.getChildFile ("nope"), a, "Strings", "X", "Orchestral", "Bowed"));
    EXPECT_FALSE (m.importDSPresetFromBundle (bundle, a, "../..", "X", "Orchestral", "Bowed"));
    EXPECT_FALSE (m.importDSPresetFromBundle (bundle, a, "Strings", "../X", "Orchestral", "Bowed"));
    EXPECT_FALSE (m.importDSPresetFromBundle (bundle, a, "Strings", "X", "/tmp", "Bowed"));
    EXPECT_EQ (snapshot (instruments()).size(), before.size());
}

// The counterpart of the run on SFZ texts, with 250 damaged XML presets. Here new files must lie
// in the folder fuzz itself.
TEST_F (DecentSamplerImport, MutatedPresetsNeverCrashOrWriteOutsideTheInstrument)
{
    auto& m = make();
    writeFrames (source.getChildFile ("Samples/a.wav"), 64);
    const auto before = snapshot (data.get());
    const juce::String base = "<DecentSampler><groups loNote='1'><group hiNote='90'>"
                              "<sample path='Samples/a.wav' start='10' end='40' loopStart='5' loopEnd='50' rootNote='60'/>"
                              "<sample path='a.wav' start='0.1' end='0.9'/></group></groups></DecentSampler>";
    // Whole path attributes are inserted along with bits of syntax, so an edit inside an element
    // can produce a well-formed preset with a path that leads out. The numbers cover a huge value,
    // a negative one and one that is not a number, for the conversion of positions.
    const char* tokens[] = { "<", ">", "/>", "'", "\"", "=", " path='../../../x.wav'", " path='/etc/passwd'", " path='file:///x'",
                             "<sample path='..\\..\\a.wav'/>", "<group>", "</group>", "<groups>", "&amp;", "&#0;", "<!DOCTYPE x>",
                             " start='1e308'", " end='-5'", " loopEnd='nan'", "<![CDATA[", "\n" };
    juce::Random random (1227);

    for (int round = 0; round < 250; ++round)
    {
        auto text = base;
        for (int e = 0, edits = 1 + random.nextInt (5); e < edits; ++e)
        {
            // One half of the edits insert a token and the other half remove 1 to 6 characters.
            // substring accepts a start beyond the end and gives an empty text, so a cut near the
            // end needs no check.
            const int at = random.nextInt (text.length() + 1);
            if (random.nextBool())
                text = text.substring (0, at) + tokens[random.nextInt ((int) std::size (tokens))] + text.substring (at);
            else
                text = text.substring (0, at) + text.substring (at + 1 + random.nextInt (6));
        }

        m.importDSPreset (writeText (source.getChildFile ("fuzz.dspreset"), text), {}, {}, {});

        for (const auto& [path, bytes] : snapshot (data.get()))
        {
            if (before.count (path) == 1)
            {
                ASSERT_TRUE (before.at (path) == bytes) << "changed " << path << " by\n" << text;
                continue;
            }
            ASSERT_TRUE (path.startsWith ("Instruments/Imported/fuzz/")) << path << " written by\n" << text;
        }

        // Also frees the name fuzz, so the next import does not get a numbered folder that the
        // path check above would reject.
        instruments().getChildFile ("Imported").deleteRecursively();
    }
}

//==============================================================================
using orvelle::librarytest::LogCapture;

// Writes instruments straight into the library, past the importers, for the tests that need some
// to be there already.
class Authoring : public SfzImport
{
protected:
    /** Instruments/<tag>/<name>/mapping.xml with one group per list of (file, loNote, hiNote). */
    juce::File writeMapping (const juce::String& tag, const juce::String& name, const juce::String& uuid,
                             const std::vector<std::vector<std::tuple<juce::String, int, int>>>& groups)
    {
        // Makes the Samples folder but puts nothing in it. A test that needs the audio writes it,
        // and one about missing or misplaced files does not.
        const auto folder = instruments().getChildFile (tag).getChildFile (name);
        folder.getChildFile ("Samples").createDirectory();
        // All instruments written here get Soft as their second tag, which the test of the factory
        // list reads back.
        auto tree = brc::Instrument::createInstrumentTree (name, "d", uuid, tag, "Soft", nullptr);
        juce::ValueTree groupsTree ("GROUPS");
        // Each inner list becomes one GROUP, in the order given. With an empty outer list the file
        // still has a GROUPS element, just without children. No root note is set, so readers fall
        // back on their default.
        for (const auto& zones : groups)
        {
            juce::ValueTree group ("GROUP");
            for (const auto& [path, lo, hi] : zones)
            {
                juce::ValueTree sample ("SAMPLE");
                sample.setProperty ("path", path, nullptr);
                sample.setProperty ("loNote", lo, nullptr);
                sample.setProperty ("hiNote", hi, nullptr);
                group.appendChild (sample, nullptr);
            }
            groupsTree.appendChild (group, nullptr);
        }
        tree.appendChild (groupsTree, nullptr);
        const auto mapping = folder.getChildFile ("mapping.xml");
        EXPECT_TRUE (brc::Instrument::writeValueTreeToFile (mapping, tree, true));
        return mapping;
    }
};

TEST_F (Authoring, DroppedFilesBecomeOneGroupEachAndPlay)
{
    // Both files hold the same 440 Hz. The groups made from them all cover the whole keyboard and
    // take turns, so the pitch check must not depend on which one happens to sound.
    const auto kick = writeSine (source.getChildFile ("kick.wav"), 440.0);
    const auto snare = writeSine (source.getChildFile ("snare.wav"), 440.0);
    // An instrument called Kit exists already, so the one made from the dropped files has to take
    // another name, and its text is kept to show that it was not touched.
    writeMapping ("Drums", "Kit", juce::Uuid().toString(), {});
    const auto existing = instruments().getChildFile ("Drums/Kit/mapping.xml").loadFileAsString();
    auto& m = make();
    LogCapture logs;

    // The same file twice must give two copies with different names, and the path that does not
    // exist must be logged and passed over. Four entries therefore make three groups.
    m.createInstrumentFromFiles ("Kit", "Drums", "Acoustic", { kick, kick, source.getChildFile ("vanished.wav"), snare });
    ASSERT_TRUE (m.waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));

    EXPECT_EQ (instruments().getChildFile ("Drums/Kit/mapping.xml").loadFileAsString(), existing) << "an instrument is never replaced";
    const auto folder = instruments().getChildFile ("Drums/Kit (2)");
    const auto tree = juce::ValueTree::fromXml (folder.getChildFile ("mapping.xml").loadFileAsString());
    ASSERT_EQ (tree.getChildWithName ("GROUPS").getNumChildren(), 3);
    EXPECT_TRUE (logs.contains ("File does not exist: " + source.getChildFile ("vanished.wav").getFullPathName()));
    EXPECT_EQ (tree["primaryTag"].toString(), "Drums");
    EXPECT_EQ (tree["secondaryTag"].toString(), "Acoustic");

    // In the order of the files given, with no gap where the missing one was. The number of groups
    // was asserted to be 3 above, so the index cannot run past this array.
    const char* paths[] = { "Samples/kick.wav", "Samples/kick (2).wav", "Samples/snare.wav" };
    int i = 0;
    for (auto group : tree.getChildWithName ("GROUPS"))
    {
        EXPECT_EQ (group["seqMode"].toString(), "round_robin");
        ASSERT_EQ (group.getNumChildren(), 1);
        const auto s = group.getChild (0);
        EXPECT_EQ (s["path"].toString(), paths[i]);
        EXPECT_TRUE (folder.getChildFile (paths[i]).existsAsFile());
        EXPECT_EQ ((int) s["rootNote"], 60);
        EXPECT_EQ ((int) s["loNote"], 0);
        EXPECT_EQ ((int) s["hiNote"], 127);
        EXPECT_EQ ((int) s["loVel"], 0);
        EXPECT_EQ ((int) s["hiVel"], 127);
        // A juce::Uuid in text form has 32 hexadecimal digits without dashes.
        EXPECT_EQ (s["sampleUuid"].toString().length(), 32);
        ++i;
    }

    // The new instrument is current and plays at once: root note 60 is the file's own pitch.
    ASSERT_NE (m.getCurrentInstrument(), nullptr);
    EXPECT_EQ (m.getCurrentInstrument()->getName(), "Kit (2)");
    ASSERT_NE (module->getMapping(), nullptr);
    for (const auto& [note, hz] : { std::pair { 60, 440.0 }, { 72, 880.0 }, { 48, 220.0 } })
    {
        SCOPED_TRACE (note);
        EXPECT_NEAR (dominantFrequency (play (note).left, 44100.0, hz * 0.8, hz * 1.2, 256, 2304), hz, hz * 0.01);
    }

    // No files: the folders and an empty mapping.xml. A name that is no folder name: nothing.
    m.createInstrumentFromFiles ("Empty", "Drums", "Acoustic", {});
    // The call is followed by a wait just like the one with files, so that the checks do not run
    // while the manager is still at work.
    ASSERT_TRUE (m.waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    const auto empty = juce::ValueTree::fromXml (instruments().getChildFile ("Drums/Empty/mapping.xml").loadFileAsString());
    ASSERT_TRUE (empty.isValid());
    EXPECT_EQ (empty.getChildWithName ("GROUPS").getNumChildren(), 0);
    EXPECT_TRUE (instruments().getChildFile ("Drums/Empty/Samples").isDirectory());

    // Taken after all the valid instruments are made. The two calls that follow have a bad name
    // and a bad tag in turn and must not add a single file.
    const auto before = snapshot (data.get());
    m.createInstrumentFromFiles ("../../Escape", "Drums", "Acoustic", { kick });
    m.createInstrumentFromFiles ("Fine", "../..", "Acoustic", { kick });
    EXPECT_EQ (snapshot (data.get()).size(), before.size());
}

// Reads the list in three states, with no file, a valid one and a damaged one, then lets the
// manager write it from the instruments on disk and reads that back. Every call must look at the
// file again and not return what it found before.
TEST_F (Authoring, TheFactoryListIsWrittenFromDiskAndReadAfresh)
{
    // This id belongs to the result whatever the file says: it is there without a file, with a
    // damaged one, and beside the ids of the list that is written below.
    const juce::String piano ("6901a62dd7c240838d92cdab1a4375ef");
    LogCapture logs;
    EXPECT_EQ (brc::PresetManager::getFactoryInstrumentUuids(), std::set<juce::String> { piano });
    EXPECT_TRUE (logs.contains ("PresetManager: factory.xml NOT found at "));

    const auto file = instruments().getChildFile ("factory.xml");
    writeText (file, "<FACTORY_INSTRUMENTS><INSTRUMENT uuid='" + piano + "'/><INSTRUMENT uuid=''/>"
                     "<OTHER uuid='00000000000000000000000000000001'/></FACTORY_INSTRUMENTS>");
    // The entry with an empty uuid is left out, while the name of the element is not looked at, so
    // OTHER counts. Together that makes the two ids that the log line mentions.
    EXPECT_EQ (brc::PresetManager::getFactoryInstrumentUuids(), (std::set<juce::String> { piano, "00000000000000000000000000000001" }));
    EXPECT_TRUE (logs.contains ("PresetManager: Loaded 2 factory instrument UUID(s) from " + file.getFullPathName()));

    writeText (file, "<FACTORY_INSTRUMENTS><INSTRUMENT uuid="); // damaged
    // Falls back to the built-in id alone. The id from OTHER, returned a moment ago, must be gone,
    // which shows that nothing was cached.
    EXPECT_EQ (brc::PresetManager::getFactoryInstrumentUuids(), std::set<juce::String> { piano });

    const juce::String ids[] = { "0123456789abcdef0123456789abcde1", "0123456789abcdef0123456789abcde2", "0123456789abcdef0123456789abcde3" };
    // Written before make(), so the three instruments are on disk when the manager is created.
    writeMapping ("Keys", "Alpha", ids[0], {});
    writeMapping ("Keys", "Beta", ids[1], {});
    writeMapping ("Pads", "Gamma", ids[2], {});
    auto& m = make();
    orvelle::librarytest::ActionLog actions (m);
    m.buildFactoryManifest();

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "FACTORY_INSTRUMENTS");
    // Only the three instruments on disk are listed. The built-in id is added by the reader and is
    // not written to the file, which is why the last check of the test expects four ids.
    EXPECT_EQ (xml->getNumChildElements(), 3);
    std::set<juce::String> written;
    for (auto* e : xml->getChildIterator())
    {
        EXPECT_EQ (e->getTagName(), "INSTRUMENT");
        // The order of the attributes is checked as well: name comes first and uuid fourth.
        EXPECT_EQ (e->getAttributeName (0), "name");
        EXPECT_EQ (e->getAttributeName (3), "uuid");
        EXPECT_EQ (e->getStringAttribute ("secondaryTag"), "Soft");
        written.insert (e->getStringAttribute ("uuid"));
    }
    EXPECT_EQ (written, (std::set<juce::String> { ids[0], ids[1], ids[2] }));
    EXPECT_TRUE (logs.contains ("buildFactoryManifest: wrote 3 factory instrument(s) to "));
    EXPECT_TRUE (logs.contains ("buildFactoryManifest: + Alpha [Keys / Soft] (" + ids[0] + ")"));
    // The action is delivered later through timers, so they have to run before it can be counted.
    orvelle::test::runTimersFor (50);
    EXPECT_EQ (actions.count ("InstrumentManager::factoryManifestBuilt"), 1);

    EXPECT_EQ (brc::PresetManager::getFactoryInstrumentUuids(), (std::set<juce::String> { piano, ids[0], ids[1], ids[2] }));
}

// Builds four instruments, two that can have a preview and two that cannot, and runs the generator
// once over all of them. The preview of the first is then read back and compared with its source
// sample by sample.
TEST_F (Authoring, PreviewsAreTheNote60SampleAs16BitAiffAtTheSourceRate)
{
    // A 24-bit 48 kHz stereo source of 70000 frames (more than two copy blocks).
    const auto richFolder = instruments().getChildFile ("Keys/Rich");
    juce::AudioBuffer<float> audio (2, 70000);
    for (int i = 0; i < 70000; ++i)
    {
        // The channels differ in level and in sign, so swapped channels, or a mix of the two,
        // would fail the comparison at the end.
        audio.setSample (0, i, 0.5f * (float) std::sin (2.0 * pi * 300.0 * i / 48000.0));
        audio.setSample (1, i, -0.25f * (float) std::sin (2.0 * pi * 300.0 * i / 48000.0));
    }
    {
        richFolder.getChildFile ("Samples").createDirectory();
        juce::WavAudioFormat wav;
        // The writer takes over the stream. The enclosing block destroys it before the file is
        // used, which is when the header gets its final sizes and the data is flushed.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (richFolder.getChildFile ("Samples/rich.wav")), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, 70000);
    }
    writeSine (richFolder.getChildFile ("Samples/low.wav"), 100.0, 44100.0, 0.1);
    // For note 60 the first group has nothing, as it ends at 40. In the second group rich.wav
    // comes before low.wav and both cover the note, so the first match in order must win.
    writeMapping ("Keys", "Rich", juce::Uuid().toString(), { { { "Samples/low.wav", 0, 40 } }, { { "Samples/rich.wav", 41, 127 }, { "Samples/low.wav", 0, 127 } } });

    // Only 36..48 covered: the fallback sample.
    const auto lowOnly = writeMapping ("Bass", "Low", juce::Uuid().toString(), { { { "Samples/low.wav", 36, 48 } } });
    writeSine (lowOnly.getSiblingFile ("Samples/low.wav"), 100.0, 44100.0, 0.1);

    writeMapping ("Empty", "Nothing", juce::Uuid().toString(), { {} });
    // The path climbs out of its own instrument to rich.wav, which really exists. The failure must
    // therefore come from refusing the path and not from a file that is missing.
    writeMapping ("Bad", "Escape", juce::Uuid().toString(), { { { "../../Keys/Rich/Samples/rich.wav", 0, 127 } } });

    auto& m = make();
    orvelle::librarytest::ActionLog actions (m);
    LogCapture logs;
    m.generateInstrumentPreviews();

    EXPECT_TRUE (logs.contains ("  Using fallback: first available sample"));
    // The root of 60 is the default, since the mapping gives none, and the range is that of
    // rich.wav.
    EXPECT_TRUE (logs.contains ("  Found sample for MIDI note 60 (root: 60, range: 41-127)"));
    EXPECT_TRUE (logs.contains ("  No sample found for C2 in instrument: Nothing"));
    EXPECT_TRUE (logs.contains ("  Source file does not exist: "));
    // Rich and Low succeed, the second through the fallback. Nothing has no sample at all and
    // Escape has a path that is refused, which makes the two failures.
    EXPECT_TRUE (logs.contains ("  Success: 2 | Failed: 2")) << logs.lines.joinIntoString ("\n");
    orvelle::test::runTimersFor (50);
    EXPECT_EQ (actions.count ("InstrumentManager::previewGenerationComplete"), 1);
    EXPECT_FALSE (instruments().getChildFile ("Bad/Escape/preview.aif").exists());

    const auto preview = richFolder.getChildFile ("preview.aif");
    juce::AiffAudioFormat aiff;
    // The reader takes over the stream, and the flag has it deleted also when the file cannot be
    // opened as AIFF.
    std::unique_ptr<juce::AudioFormatReader> reader (aiff.createReaderFor (new juce::FileInputStream (preview), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    // Has to be exact and has to be an ASSERT: the comparison below goes through all 70000 frames,
    // and a preview cut at a block edge would show here first.
    ASSERT_EQ (reader->lengthInSamples, 70000);
    juce::AudioBuffer<float> back (2, 70000);
    ASSERT_TRUE (reader->read (&back, 0, 70000, 0, true, true));
    // Keeps the largest difference over both channels. A block that was dropped, repeated or
    // shifted gives a difference far above one step.
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 70000; ++i)
            worst = std::max (worst, std::abs (back.getSample (c, i) - audio.getSample (c, i)));
    // One step of 16 bits is 1/32768, about 0.00003. The additional percent allows for rounding in
    // the 24-bit source and in float.
    EXPECT_LT (worst, 1.0f / 32768.0f * 1.01f) << "one 16-bit step at most, across the block edges too";

    const auto fallback = instruments().getChildFile ("Bass/Low/preview.aif");
    EXPECT_TRUE (fallback.existsAsFile());

    // sox, an independent reader, agrees.
    if (std::system ("command -v sox >/dev/null 2>&1") == 0)
    {
        // Runs only when sox is installed, so the test does not depend on it. It checks the header
        // as another program understands it: rate, width, length and channels.
        juce::ChildProcess sox;
        ASSERT_TRUE (sox.start (juce::StringArray { "sox", "--i", preview.getFullPathName() }));
        const auto info = sox.readAllProcessOutput();
        EXPECT_TRUE (info.contains ("48000")) << info;
        EXPECT_TRUE (info.contains ("16-bit")) << info;
        EXPECT_TRUE (info.contains ("70000 samples")) << info;
        EXPECT_TRUE (info.contains ("Channels       : 2")) << info;
    }
}
} // namespace
