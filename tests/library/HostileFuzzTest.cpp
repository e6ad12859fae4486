// Bounded mutation runs of the two readers that take whole files from outside: the SFZ reader
// (each input in a heap block of exactly its size, so an AddressSanitizer build reports any read
// past it) and pack import (mutated manifests and pack files, and now and then an entry that is
// a pipe, a socket or a link out of the pack). Neither may crash, read or write outside its
// place, or leave a half-made copy behind. The number of inputs of each run is
// ORVELLE_FUZZ_ITERATIONS (default 2000; the sanitizer pass of the test command runs 10000).

#include "LibraryFixtures.h"

#include "core/CheckedSave.h"
#include "core/FileAccess.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "library/instruments/SfzImport.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

namespace
{
using namespace orvelle::librarytest;

// Both runs take their loop count from here. std::atoi gives 0 for text without a leading number,
// and the lower bound of 1 turns that, or a negative value, into a run of one input instead of an
// empty loop that would pass without testing.
int iterations()
{
    const char* env = std::getenv ("ORVELLE_FUZZ_ITERATIONS");
    return env != nullptr ? juce::jmax (1, std::atoi (env)) : 2000;
}

/** One mutation of a seed: inserted tokens, deleted runs, flipped and planted bytes, splices. */
std::string mutate (const std::string& seed, const std::string& other, const std::vector<std::string>& tokens, std::mt19937& random)
{
    auto text = seed;
    // Returns an index in [0, n), and 0 for n == 0, where the modulo would divide by zero. A
    // caller that indexes with the result must still know that the container is not empty.
    auto pick = [&random] (std::size_t n) { return n == 0 ? std::size_t { 0 } : (std::size_t) (random() % n); };
    const int edits = 1 + (int) (random() % 8);

    for (int e = 0; e < edits; ++e)
    {
        // The position may equal text.size(), which means the end. Both insert and erase accept
        // that value, while one further would throw std::out_of_range.
        const auto at = pick (text.size() + 1);

        switch (random() % 6)
        {
            case 0: text.insert (at, tokens[pick (tokens.size())]); break;
            // Asks for 1 to 16 bytes. std::string::erase stops at the end of the text, so no
            // length check is needed, and a position at the end removes nothing.
            case 1: text.erase (at, 1 + pick (16)); break;
            case 2:
                // Earlier erases can empty the text. pick (0) would then return 0, and flipping a
                // bit of text[0] would change the terminator of an empty string, which is
                // undefined.
                if (! text.empty())
                    text[pick (text.size())] ^= (char) (1u << (random() % 8));
                break;
            // Takes any byte value, so the input may hold a NUL or bytes that are not valid UTF-8.
            case 3: text.insert (at, 1, (char) (random() % 256)); break;
            // A run of 1 to 300 copies of a token's first byte, such as a row of dollar signs or
            // slashes. front() needs tokens that are not empty, so an empty string must not be
            // added to a token list.
            case 4: text.insert (at, std::string (1 + pick (300), tokens[pick (tokens.size())].front())); break;
            default:
            {
                // Splices up to 199 bytes of another seed. substr shortens the count at the end of
                // the text, and for an empty one the position is 0, which it accepts.
                const auto from = pick (other.size());
                text.insert (at, other.substr (from, pick (200)));
                break;
            }
        }
    }

    return text;
}

juce::File writeBytes (const juce::File& file, const std::string& bytes)
{
    // The parent is made first because callers pass paths with folders of their own, such as
    // Previews/a.wav. The bytes are written as they are, so NULs and damaged line ends reach the
    // reader unchanged.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}
} // namespace

// Each round picks a seed and a second text to splice from, mutates, and parses the result. The
// inputs are mostly broken, so the test does not ask whether a parse succeeds, only that a parse
// without an instrument explains itself with an error.
TEST (HostileFuzz, MutatedSfzTextsNeverReadOutsideTheirBuffers)
{
    ScopedDataFolder data;
    const auto folder = data.get().getChildFile ("sfz");
    const auto sfz = folder.getChildFile ("set.sfz");
    orvelle::librarytest::writeSine (folder.getChildFile ("a.wav"), 220.0);
    orvelle::librarytest::writeSine (folder.getChildFile ("sub/b.wav"), 330.0);
    // The last seed names this pipe and the link to /dev/zero as samples. Opening a pipe without a
    // writer blocks and reading /dev/zero never ends, so a reader that opened either of them as an
    // ordinary file would hang the run.
    orvelle::test::makeNamedPipe (folder.getChildFile ("pipe.wav"));
    orvelle::test::makeLink (folder.getChildFile ("zero.wav"), juce::File ("/dev/zero"));

    // The first seed chains defines ($KEY to $K to 60). The third multiplies them: $A is 10
    // characters, $B is 100 and $C is 1000, so its trigger value expands to 3000. Edits to such
    // lines reach the replacement code as well as the header and opcode code.
    const std::vector<std::string> seeds {
        "<control> default_path=sub\\\n#define $K 60\n#define $KEY $K\n<global> volume=-3\n"
        "<group> lokey=$K hikey=72 // Layer\n<region> sample=a.wav offset=10 end=40 loop_start=5 loop_end=50\n"
        "<region> sample=b.wav pitch_keycenter=c4 tune=12 lovel=1 hivel=90 key=$KEY\n",
        "<group> hikey=70 <region> sample=a.wav <region> sample=b.wav lokey=3 trigger=release <master> <curve> v000=0\r\n",
        "#define $A 0123456789\n#define $B $A$A$A$A$A$A$A$A$A$A\n#define $C $B$B$B$B$B$B$B$B$B$B\n<region> sample=a.wav trigger=$C$C$C\n",
        "<region> sample=pipe.wav\n<region> sample=zero.wav\n<region> sample=\"a.wav\" loop_mode=no_loop\n",
    };
    // The NUL token needs the count constructor, because the literal "\0" would convert to an
    // empty string and break front() in mutate. The two bytes of \xc3\xa9 form one UTF-8 character
    // that a later edit may cut in half.
    const std::vector<std::string> tokens { "<region>", "<group>", "<control>", "<global>", "sample=", "=", "//", "\n", "\r", " ", "\t",
                                            "\\", "/", "..", "#define $K ", "#define $", "#include ", "$K", "$KEY", "$", "\"", "'",
                                            "default_path=", "lokey=", "key=-5", "end=99999999999", "<", ">", "<>", "<a_b>", "\xc3\xa9",
                                            "\xff\xfe", std::string (1, '\0') };

    // The fixed seed makes a failing input come back on the next run of the same build. An
    // additional draw anywhere in the loop changes every input after it.
    std::mt19937 random (20261228u);
    const int runs = iterations();

    for (int i = 0; i < runs; ++i)
    {
        const auto& seed = seeds[random() % seeds.size()];
        const auto input = mutate (seed, seeds[random() % seeds.size()], tokens, random);
        // The block has no room for a terminator, so the parser must go by the length it is given.
        // An empty input still gets one byte, which keeps a real allocation behind the pointer
        // while the length passed stays 0.
        auto exact = std::make_unique<char[]> (juce::jmax<std::size_t> (1, input.size()));
        std::copy (input.begin(), input.end(), exact.get());

        // Declared anew for each input, so a message left by an earlier parse cannot satisfy the
        // check below.
        juce::String error;
        auto instrument = brc::parseSfzText (exact.get(), input.size(), sfz, nullptr, &error);
        ASSERT_TRUE (instrument != nullptr || error.isNotEmpty()) << input;

        // Every tenth input goes the whole way from the file too.
        if (i % 10 == 0)
        {
            // Writes over the same set.sfz whose path parseSfzText was given, so the samples
            // beside it are the same for both ways in. The result of the file parse is not
            // checked: it has to return without a crash.
            writeBytes (sfz, input);
            brc::parseSfzFile (sfz, nullptr, &error);
        }
    }

    SUCCEED() << runs << " inputs";
}

namespace
{
// Takes the place of the sample library behind the preset manager. It knows no sample and has no
// file for one, so an import meets nothing that is already there, and it counts what is offered
// without copying it.
struct NoSamples : public brc::PresetManager::SampleLibrary
{
    std::optional<brc::SampleDescriptor> findSample (const juce::String&) const override { return std::nullopt; }
    juce::File getSampleFile (const brc::SampleDescriptor&) const override { return {}; }

    // The pack folder is taken as two levels above the sample, as in Fuzz/samples/hit.wav, and
    // findProblem must find nothing wrong with the file as seen from that folder. EXPECT lets the
    // run go on after a failure, and the true returned reports the sample as added.
    bool addPackSample (const brc::SampleDescriptor&, const juce::File& source, const juce::String&) override
    {
        // What the library would copy: only files inside the pack reach it.
        EXPECT_TRUE (brc::FileAccess::findProblem (source, source.getParentDirectory().getParentDirectory()).isEmpty()) << source.getFullPathName();
        ++added;
        return true;
    }

    void refreshAvailableSamples() override {}

    int added = 0;
};
} // namespace

/** A data folder of its own in memory (/dev/shm) where there is one: ten thousand imports are a
    lot of small files. */
struct MemoryDataFolder
{
    // base must be initialised before data, which is built from it. Members are initialised in the
    // order of their declaration, so that order must stay. The Uuid keeps test processes that run
    // at the same time apart.
    MemoryDataFolder() :
        base ((juce::File ("/dev/shm").isDirectory() ? juce::File ("/dev/shm") : juce::File::getSpecialLocation (juce::File::tempDirectory))
                  .getChildFile ("orvelle-fuzz-" + juce::Uuid().toString())),
        data (base.getChildFile ("data"))
    {
        data.createDirectory();

        // The old value is copied into a String because the pointer from getenv may become invalid
        // at the setenv below.
        if (const char* old = std::getenv ("ORVELLE_DATA_DIR"))
            previous = old;

        // The test declares this folder ahead of its PresetManager, so the variable already points
        // here when the manager is built.
        setenv ("ORVELLE_DATA_DIR", data.getFullPathName().toRawUTF8(), 1);
    }

    ~MemoryDataFolder()
    {
        if (previous.isNotEmpty())
            setenv ("ORVELLE_DATA_DIR", previous.toRawUTF8(), 1);
        else
            unsetenv ("ORVELLE_DATA_DIR");

        // std::filesystem removes sockets too (JUCE's folder walk passes them by) and never
        // follows a link.
        std::error_code ignored;
        // The overload with an error code reports a failed removal without throwing, since an
        // exception leaving a destructor would end the program.
        std::filesystem::remove_all (base.getFullPathName().toStdString(), ignored);
    }

    juce::File base, data;
    juce::String previous;
};

TEST (HostileFuzz, MutatedPacksNeverWriteOutsideTheLibraryOrLeaveHalfACopy)
{
    MemoryDataFolder folders;
    const auto& data = folders.data;
    // Lies beside the data folder under the same base, so both the planted links and a path that
    // climbs out of the library lead to places the test can check, and everything goes with the
    // base folder at the end.
    const auto outside = folders.base.getChildFile ("outside");
    outside.getChildFile ("Folder").createDirectory();
    outside.getChildFile ("secret.txt").replaceWithText ("secret");
    outside.getChildFile ("Folder/inner.wav").replaceWithText ("inner");
    const auto sentinel = data.getChildFile ("sentinel.txt");
    sentinel.replaceWithText ("keep");

    const std::string packXml = "<PACK title=\"Fuzz\" description=\"d\" user_pack=\"1\"><BLOB_CONFIG/></PACK>";
    // The manifests pair a proper entry with one that climbs, so even an unchanged document has a
    // path to refuse. From data/Instruments, the folder ../../escaped is base/escaped, which the
    // loop checks after each import.
    const std::string samplesXml = "<SAMPLES><SAMPLE uuid=\"s1\" name=\"hit\" fileName=\"hit.wav\" local_path=\"/Drums/hit.wav\" bpm=\"90\"/>"
                                   "<SAMPLE uuid=\"s2\" fileName=\"../../pack.xml\" local_path=\"/x/../../pack.xml\"/></SAMPLES>";
    const std::string instrumentsXml = "<INSTRUMENTS><INSTRUMENT uuid=\"i1\" name=\"Piano\" bundled=\"1\" folder=\"Fuzz/Piano\"/>"
                                       "<INSTRUMENT uuid=\"i2\" bundled=\"1\" folder=\"../../escaped\"/><INSTRUMENT uuid=\"f1\" bundled=\"0\"/>"
                                       "</INSTRUMENTS>";
    const std::vector<std::string> tokens { "<", ">", "/>", "\"", "=", " title=\"", "..", "../", "/", "\\", "Fuzz", "Presets", ".",
                                            "<SAMPLE uuid=\"x\" fileName=\"", "<INSTRUMENT uuid=\"y\" bundled=\"1\" folder=\"", "&amp;",
                                            "&#0;", "<!DOCTYPE x>", "~", "C:", "\n", std::string (1, '\0') };

    // The pack, written once; each input rewrites its three documents and now and then plants an
    // entry no pack should hold, which goes again afterwards.
    const auto pack = folders.base.getChildFile ("Fuzz");
    // Only entries that are not regular files are written, so most rounds write nothing here.
    // After a plant has replaced samples/hit.wav and been removed again, the next call puts the
    // plain file back.
    auto writeSkeleton = [&pack]
    {
        for (const auto& [path, text] : { std::pair { "Lead.preset", "<PRESET name=\"Lead\"/>" }, { "Previews/a.wav", "preview" },
                                          { "Chords/a.palette", "<CHORD_PALETTE_LIST/>" }, { "samples/hit.wav", "hit" },
                                          { "Instruments/Fuzz/Piano/mapping.xml", "<INSTRUMENT uuid=\"i1\"/>" } })
            if (brc::FileAccess::kindOfEntry (pack.getChildFile (path)) != brc::FileKind::regularFile)
                writeBytes (pack.getChildFile (path), text);
    };

    // A path inside the pack and the function that creates the entry there. std::function is
    // needed because some of the lambdas capture the pack or the outside folder.
    struct Plant
    {
        const char* path;
        std::function<void (const juce::File&)> make;
    };

    // Each kind would trip a different mistake: the pipe blocks, /dev/zero never ends, the secret
    // links leak a file from outside, and Previews/loop leads a walk that follows links back into
    // the pack forever. The alias is the milder case, a link that stays inside. hit.wav is deleted
    // first because a regular file already has that name.
    const Plant plants[] = {
        { "pipe.preset", [] (const juce::File& f) { orvelle::test::makeNamedPipe (f); } },
        { "Previews/socket", [] (const juce::File& f) { orvelle::test::makeSocketFile (f); } },
        { "Previews/zero.wav", [] (const juce::File& f) { orvelle::test::makeLink (f, juce::File ("/dev/zero")); } },
        { "Chords/secret.palette", [&outside] (const juce::File& f) { orvelle::test::makeLink (f, outside.getChildFile ("secret.txt")); } },
        { "samples/hit.wav", [&outside] (const juce::File& f) { f.deleteFile(); orvelle::test::makeLink (f, outside.getChildFile ("secret.txt")); } },
        { "Instruments/Fuzz/Piano/Samples", [&outside] (const juce::File& f) { orvelle::test::makeLink (f, outside.getChildFile ("Folder")); } },
        { "Previews/loop", [&pack] (const juce::File& f) { orvelle::test::makeLink (f, pack); } },
        { "Previews/alias.wav", [&pack] (const juce::File& f) { orvelle::test::makeLink (f, pack.getChildFile ("Previews/a.wav")); } },
    };

    // Declared before the manager, which is given a pointer to it. Destruction runs in reverse
    // order, so the library outlives the manager.
    NoSamples samples;
    brc::PresetManager presets;
    presets.setSampleLibrary (&samples);
    presets.setNotifier ([] (bool, const juce::String&, const juce::String&) {});

    std::mt19937 random (20261229u);
    const int runs = iterations();
    std::error_code ignored;

    for (int i = 0; i < runs; ++i)
    {
        writeSkeleton();
        // pack.xml is mutated in about one round of four and stays whole in the others, so a
        // broken main document does not end most imports before the sample and instrument lists
        // are looked at.
        writeBytes (pack.getChildFile ("pack.xml"), random() % 4 == 0 ? mutate (packXml, samplesXml, tokens, random) : packXml);
        writeBytes (pack.getChildFile ("samples.xml"), mutate (samplesXml, instrumentsXml, tokens, random));
        writeBytes (pack.getChildFile ("instruments.xml"), mutate (instrumentsXml, samplesXml, tokens, random));
        const Plant* planted = random() % 4 == 0 ? &plants[random() % std::size (plants)] : nullptr;

        if (planted != nullptr)
            planted->make (pack.getChildFile (planted->path));

        // An import that opened the planted pipe would wait without end, which a plain call would
        // show only as a hung test. The pipe's path is passed in every round, planted or not.
        ASSERT_TRUE (orvelle::test::returnsWithoutWaiting ([&] { presets.importPack (pack); }, { pack.getChildFile ("pipe.preset") }));

        // Nothing outside the library changed, no partial copy is left, and every copied file is
        // a plain file.
        ASSERT_EQ (sentinel.loadFileAsString(), "keep");
        ASSERT_EQ (outside.getChildFile ("secret.txt").loadFileAsString(), "secret");
        // The place the second instrument of the manifest points to when its folder is joined
        // without a check.
        ASSERT_FALSE (folders.base.getChildFile ("escaped").exists());

        // Links are not followed, so a link copied into the library is judged as an entry itself
        // and fails the kind check, instead of being judged by the file it leads to.
        for (const auto& entry : juce::RangedDirectoryIterator (data, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        {
            ASSERT_FALSE (brc::CheckedSave::isTemporaryName (entry.getFile().getFileName())) << entry.getFile().getFullPathName();
            ASSERT_EQ (brc::FileAccess::kindOfEntry (entry.getFile()), brc::FileKind::regularFile) << entry.getFile().getFullPathName();
        }

        // Empties the library's folders so that each round is judged on its own copies and the
        // memory folder does not grow with the number of runs. The sentinel lies outside these
        // three folders and stays.
        for (const char* folder : { "Presets", "Chords", "Instruments" })
            std::filesystem::remove_all (data.getChildFile (folder).getFullPathName().toStdString(), ignored);

        // Removes the link or special file itself, never what it leads to. It has to go before the
        // next round, or one plant would mix with another and the skeleton could not be restored.
        if (planted != nullptr)
            std::filesystem::remove (pack.getChildFile (planted->path).getFullPathName().toStdString(), ignored);
    }

    SUCCEED() << runs << " packs, " << samples.added << " samples offered to the library";
}
