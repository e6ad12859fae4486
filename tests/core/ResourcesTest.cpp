/*
 * Checks the data built into the program, from the lookup table down to the content of single
 * entries. A static list of expected entries drives it: small selectors pick rows by kind, and the
 * parameterised suites run once per row, fetch the bytes through lookUp and hand them to a decoder
 * for audio, images, XML or JSON. Other tests name their entries directly, or go through the
 * program's own accessors for impulse responses and typefaces. The tests share the constant list
 * and the embedded bytes, and each fetches what it needs, so they can run in any order or alone.
 */
#include "BinaryData.h"
#include "ResourceIdentifiers.h"

#include "core/EmbeddedTypefaces.h"
#include "core/Identifiers.h"
#include "core/ImpulseResponses.h"

#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <tuple>
#include <cstring>
#include <set>

namespace
{
// The kind decides which checks an entry gets beyond the table test. wav and aiff rows go to
// Recording, png to Picture, svg to Icon, and waveTable, json, glsl and svg to the text test. Rows
// of kind font, ortModel and dds are not selected by kind; tests for such data name the entry or
// use an accessor.
enum class Kind
{
    font,
    wav,
    aiff,
    waveTable,
    json,
    ortModel,
    glsl,
    dds,
    png,
    svg
};

// One row of the expected table. A row may leave facts open: size 0 and a null fileName each
// switch off one comparison in ResourceEntry, while the remaining checks still run.
struct Expected
{
    // Doubles as the test name suffix through labelOf, so it must be unique within a suite and
    // hold nothing but letters, digits and underscores, as GoogleTest demands.
    const char* identifier;
    // The source file's name with its blanks and hyphens, or null where it is not recorded.
    const char* fileName;
    int size; // 0: the size is not recorded
    Kind kind;
};

// Every entry the program reads, with the byte sizes on record.
const std::vector<Expected>& expectedEntries()
{
    // Built on the first call and unchanged afterwards. The selectors hand out pointers into this
    // vector and the parameterised tests keep them, so it has to live until the program ends and
    // must not grow later.
    static const std::vector<Expected> entries = []
    {
        std::vector<Expected> e{
            { "MediumLLSemiBold_otf", "MediumLL-SemiBold.otf", 0, Kind::font },
            { "MediumLLBook_otf", "MediumLL-Book.otf", 0, Kind::font },
            { "MediumLLTabular_otf", "MediumLL-Tabular.otf", 0, Kind::font },
            { "Inter_18ptMedium_ttf", "Inter_18pt-Medium.ttf", 0, Kind::font },
            { "Ambience_wav", "Ambience.wav", 1287044, Kind::wav },
            { "Ambiverb_wav", "Ambiverb.wav", 2676414, Kind::wav },
            { "Breath_wav", "Breath.wav", 3619160, Kind::wav },
            { "Digital_Hall_wav", "Digital Hall.wav", 1512132, Kind::wav },
            { "Gated_Reverb_wav", "Gated Reverb.wav", 443856, Kind::wav },
            { "Plate_wav", "Plate.wav", 1663002, Kind::wav },
            { "Rainger_wav", "Rainger.wav", 182326, Kind::wav },
            { "Soft_Plate_wav", "Soft Plate.wav", 1512018, Kind::wav },
            { "Tascam_wav", "Tascam.wav", 288044, Kind::wav },
            { "Tunnel_wav", "Tunnel.wav", 7945926, Kind::wav },
            { "_1_White_Noise_wav", "1 White Noise.wav", 1179452, Kind::wav },
            { "_2_Tape_Hiss_wav", "2 Tape Hiss.wav", 943116, Kind::wav },
            { "_3_Tape_Hum_wav", "3 Tape Hum.wav", 1004024, Kind::wav },
            { "_4_Tape_Air_wav", "4 Tape Air.wav", 755144, Kind::wav },
            { "_5_Tape_Crackle_wav", "5 Tape Crackle.wav", 777578, Kind::wav },
            { "_6_Clean_Vinyl_wav", "6 Clean Vinyl.wav", 1931618, Kind::wav },
            { "_7_Dirty_Vinyl_wav", "7 Dirty Vinyl.wav", 1049592, Kind::wav },
            { "_8_Space_Open_wav", "8 Space Open.wav", 1169944, Kind::wav },
            { "_9_Space_Helium_aif", "9 Space Helium.aif", 1195602, Kind::aiff },
            { "_10_Space_Wind_aif", "10 Space Wind.aif", 1214676, Kind::aiff },
            { "sine_dat", "sine.dat", 3338, Kind::waveTable },
            { "triangle_dat", "triangle.dat", 3338, Kind::waveTable },
            { "sawup_dat", "sawup.dat", 3338, Kind::waveTable },
            { "square_dat", "square.dat", 2310, Kind::waveTable },
            { "noise_dat", "noise.dat", 3184, Kind::waveTable },
            { "cnn_note_model_json", "cnn_note_model.json", 115828, Kind::json },
            { "cnn_onset_1_model_json", "cnn_onset_1_model.json", 254506, Kind::json },
            { "cnn_onset_2_model_json", "cnn_onset_2_model.json", 22616, Kind::json },
            { "cnn_contour_model_json", "cnn_contour_model.json", 346123, Kind::json },
            { "features_model_ort", "features_model.ort", 0, Kind::ortModel },
            { "mmi_220500_ort", "mmi_220500.ort", 0, Kind::ortModel },
            { "Quad_vertex_glsl", "Quad.vertex.glsl", 553, Kind::glsl },
            { "Oscilloscope_frag_sdf_line_glsl", "Oscilloscope.frag.sdf_line.glsl", 11604, Kind::glsl },
            { "Blob_Displace_vertex_glsl", "Blob_Displace.vertex.glsl", 9832, Kind::glsl },
            { "Blob_frag_glsl", "Blob.frag.glsl", 8490, Kind::glsl },
            { "PP_Irradiance_dds", "PP_Irradiance.dds", 786580, Kind::dds },
            { "PP_Radiance_dds", "PP_Radiance.dds", 1047700, Kind::dds },
            { "about_png", "about.png", 189941, Kind::png },
            { "largekeybasewhite_png", "large-key-base-white.png", 0, Kind::png },
            { "linecursorbig_png", "line-cursor-big.png", 0, Kind::png },
            { "Vintage_FX_212_svg", "Vintage FX 2-12.svg", 0, Kind::svg },
        };

        // These pictures are listed by identifier alone. With a null file name and size 0 they
        // skip the two exact comparisons, but must still be found, be aligned and terminated, map
        // back to their identifier and decode as an image.
        for (const auto* png : { "intro_slide_1_png", "intro_slide_2_png", "intro_slide_3_png", "eithnotes_png",
                                 "singlenote_png", "largekeybasewhite2_png", "largekeybasewhite3_png",
                                 "largekeybasewhite4_png", "largekeybasewhite5_png", "largekeybasewhite6_png",
                                 "largekeybasewhite7_png", "default_pack_image_png", "pack_rectangle_default_png",
                                 "preset_pack_default_image_png", "knob_shadow_png", "slider_shadow_3_slice_2x_png",
                                 "handle_shadow_png", "SliderBGx4_png", "magnifier_png",
                                 "black_and_white_1_png", "black_and_white_2_png", "black_and_white_3_png",
                                 "bricks_png", "concrete_png", "coral_png", "crushed_metal_png", "grid_png",
                                 "grove_png", "neon_png", "neptune_png", "seafoam_png", "spacey_png", "sunset_png",
                                 "tendo_png", "yellow_gold_png" })
            e.push_back ({ png, nullptr, 0, Kind::png });

        // The same short form for icons. Each one is also parsed and drawn by the Icon suite,
        // where its title has to equal the identifier given here, so a misspelt name fails in more
        // than one test.
        for (const auto* svg : {
                 "caretupdown_svg", "master_slider_maximizer_handle_left_svg", "master_slider_maximizer_handle_right_svg",
                 "record_icon_svg", "arrowleft_svg", "arrowright_svg", "arrowsoutcardinal_svg", "arrowuprightbold_svg",
                 "blobicon_svg", "brc_logo_svg", "caretcircleleft_svg", "caretcircleright_svg", "copy_svg",
                 "filter_key_follow_icon_svg", "filter_type_bandpass_svg", "filter_type_highpass_svg",
                 "filter_type_lowpass_svg", "flask_svg", "Knob_svg", "macro_paramInverse_icon_svg",
                 "macro_paramNormal_icon_svg", "macropanelicon_svg", "orvelle_logo_svg", "pianokeysfill_svg", "pulse_svg",
                 "settingspanelicon_svg", "slidershorizontal_svg", "waveform_svg", "waves_svg", "filearrowdown_svg",
                 "filearrowup_svg", "handgrabbingbold_svg", "lock_svg", "lockopen_svg", "pausecircle_svg",
                 "playcircle_svg", "pushpin_svg", "pushpinfill_svg", "RampTransformerIcon_svg", "Chorus_svg",
                 "Compressor_svg", "Crusher_svg", "Delay_svg", "effect_distortion_icon_small_svg", "EQ_svg",
                 "grabdotsicon_svg", "Grains_svg", "hfaders_svg", "Lazer_svg", "metronomelight_svg", "Noise_svg",
                 "pingponglight_svg", "pluscirclelight_svg", "Reverb_svg", "Shimmer_svg", "snowflakelight_svg",
                 "Tape_svg", "Vintage_FX_Icon_Small_svg", "Waveshaper_svg", "effect_distortion_icon_filled_svg",
                 "effect_distortion_icon_filled_stretched_svg", "fx_tape_animation_wheel_svg", "caretrightbold_svg",
                 "fileaudiothin_svg", "pencilsimplebold_svg", "pluscirclethin_svg", "rampicon_svg", "sparkle_svg",
                 "xbold_svg", "arrowdown_svg", "arrowsquarein_svg", "checkcirclefilled_svg", "downloadsimple_svg",
                 "packs_svg", "playfill_svg", "star_svg", "starfilled_svg", "arrowcircleupright_svg", "arrowupright_svg",
                 "caretright_svg", "fastforward_svg", "fileaudio_svg", "magnifyingglass_svg", "pianokeys_svg", "play_svg",
                 "rewind_svg", "sample_icon_svg", "sample_missing_icon_svg", "sampler_loop_icon_svg",
                 "sampler_zeroCrossMatching_svg", "sampler_zeroCrossNotMatching_svg", "saw_svg", "sine_svg",
                 "speakerhighfill_svg", "speakerslashfill_svg", "square_svg", "triangle_svg", "wave_noise_svg",
                 "wave_super_svg", "arrowleftbold_svg", "arrowsclockwise_svg", "caretcircleleftlight_svg",
                 "caretcirclerightlight_svg", "caretdownbold_svg", "checkcirclethin_svg", "dicefive_svg", "dotsthree_svg",
                 "floppydiskback_svg", "folderopen_svg", "foldersimple_svg", "hand_svg", "handpointingdown_svg",
                 "musicnotessimplebold_svg", "pausefill_svg", "pencil_svg", "pencilsimple_svg", "plus_svg",
                 "pluscircle_svg", "powerbold_svg", "question_svg", "redo_svg", "shift_n_svg", "shift_s_svg",
                 "stepsbold_svg", "strumbold_svg", "trash_svg", "undo_svg", "x_svg", "xcirclethin_svg" })
            e.push_back ({ svg, nullptr, 0, Kind::svg });

        return e;
    }();

    return entries;
}

struct Resource
{
    const char* data = nullptr;
    int size = 0;
};

// Fetches an entry as the program would, by identifier. The result points at the embedded bytes,
// so there is nothing to free.
Resource lookUp (const char* identifier)
{
    Resource r;
    // An impossible size, so that a failed lookup has to write 0 itself. Starting from 0 would let
    // a lookup that leaves the size untouched pass the tests for unknown names.
    r.size = -12345;
    r.data = BinaryData::getNamedResource (identifier, r.size);
    return r;
}

// Keeps the table's order and returns pointers into the static table, which stay valid after the
// returned vector is gone.
std::vector<const Expected*> entriesOfKind (Kind kind)
{
    std::vector<const Expected*> result;

    for (const auto& e : expectedEntries())
        if (e.kind == kind)
            result.push_back (&e);

    return result;
}

std::vector<const Expected*> allEntries()
{
    std::vector<const Expected*> all;

    for (const auto& e : expectedEntries())
        all.push_back (&e);

    return all;
}

// WAV rows first, then AIFF rows, so one suite covers both containers. The test tells them apart
// again by the row's kind.
std::vector<const Expected*> allRecordings()
{
    auto all = entriesOfKind (Kind::wav);

    for (auto* e : entriesOfKind (Kind::aiff))
        all.push_back (e);

    return all;
}

// Gives each parameterised test a readable name, such as
// All/Recording.HasItsFormatAndFillsItsSize/Plate_wav, which can be used in a test filter. Without
// it the tests would be numbered, and the numbers would shift when a row is added.
std::string labelOf (const testing::TestParamInfo<const Expected*>& info)
{
    return info.param->identifier;
}

// Test names show the identifier rather than an address.
void PrintTo (const Expected* e, std::ostream* os)
{
    *os << e->identifier;
}

// --- The table -----------------------------------------------------------------------------

TEST (ResourceTable, CarriesExactlyTheEntriesTheProgramReads)
{
    // Sets make the comparison independent of order. It works both ways: a resource added without
    // a row here fails just as a row without a resource does.
    std::set<std::string> carried, expected;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        carried.insert (BinaryData::namedResourceList[i]);

    for (const auto& e : expectedEntries())
        expected.insert (e.identifier);

    EXPECT_EQ (carried, expected);
}

class ResourceEntry : public testing::TestWithParam<const Expected*>
{
};

// Runs for every row of the table. The two assertions come first because the later checks read
// through the pointer and index by the size.
TEST_P (ResourceEntry, FoundByIdentifierAlignedAndZeroTerminated)
{
    const auto& e = *GetParam();
    const auto r = lookUp (e.identifier);
    ASSERT_NE (r.data, nullptr);
    ASSERT_GT (r.size, 0);

    // Rows without a recorded size skip this comparison and have merely to be non-empty.
    if (e.size > 0)
    {
        EXPECT_EQ (r.size, e.size);
    }

    // A remainder of 0 modulo 16 means the low four address bits are clear.
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (r.data) % 16u, 0u);
    // The byte just past the counted size. The terminator is not part of the size, so text entries
    // can be read as C strings while binary ones keep their exact length.
    EXPECT_EQ (r.data[r.size], 0);

    if (e.fileName != nullptr)
    {
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (e.identifier), e.fileName);
    }

    // Whatever its source file name, the name maps back to this identifier.
    std::set<std::string> taken;
    // The set is new for each entry, so no earlier name is taken and no number is appended. The
    // bare derivation from the file name has to give the identifier.
    EXPECT_EQ (orvelle::resources::makeIdentifier (BinaryData::getNamedResourceOriginalFilename (e.identifier), taken), e.identifier);
}

// The kind does not matter here, so the whole table runs, pictures and icons included.
INSTANTIATE_TEST_SUITE_P (All, ResourceEntry, testing::ValuesIn (allEntries()), labelOf);

TEST (ResourceLookup, NullEmptyAndUnknownNamesGiveNothing)
{
    // Besides null, empty and unknown names, this tries the display name and the file name of an
    // existing recording. Neither counts as an identifier: the blank and the dot would have to be
    // underscores.
    for (const char* name : { static_cast<const char*> (nullptr), "", "Gated Reverb", "Gated Reverb.wav", "no_such_entry" })
    {
        const auto r = lookUp (name);
        EXPECT_EQ (r.data, nullptr) << (name != nullptr ? name : "(null)");
        // Proves that the lookup wrote the size, since lookUp sets it to -12345 beforehand.
        EXPECT_EQ (r.size, 0);
    }

    // The counterpart to the misses above: the same recording is found once its name is spelt as
    // an identifier.
    EXPECT_EQ (lookUp ("Gated_Reverb_wav").size, 443856);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("no_such_entry"), nullptr);
}

TEST (ResourceLookup, OnlyTheHashIsCompared)
{
    // h = h * 31 + byte: one more in the second-last byte and 31 less in the last gives the
    // same hash, so this other name finds the same entry.
    const auto lookalike = lookUp ("Gated_Reverb_wbW");
    // Worked through: 'a' (97) becomes 'b' (98), which counts 31 times and adds 31, and 'v' (118)
    // becomes 'W' (87), which takes 31 away. The two names share a hash, so the lookup returns the
    // very same pointer.
    EXPECT_EQ (lookalike.data, BinaryData::Gated_Reverb_wav);
    EXPECT_EQ (lookalike.size, 443856);
}

// Whether plain char is signed depends on the platform, so the hash has to fix it. Here the signed
// reading gives -1978, which wraps to 4294965318; unsigned bytes would give 31 * 195 + 169 = 6214
// and a table that differs between compilers.
TEST (ResourceLookup, BytesCountAsSignedEightBitValues)
{
    // "\xc3\xa9" is -61 then -87 as signed bytes: (31 * -61 - 87) modulo 2^32.
    EXPECT_EQ (orvelle::resources::hashIdentifier ("\xc3\xa9"), static_cast<std::uint32_t> (31 * -61 - 87));
    // The ordinary case with positive bytes: 31 * 97 + 98 = 3105. It also shows that the hash
    // starts from 0, as nothing else enters the sum.
    EXPECT_EQ (orvelle::resources::hashIdentifier ("ab"), 31u * 97u + 98u);
    // Bytes outside ASCII must lead to a plain miss.
    EXPECT_EQ (lookUp ("caf\xc3\xa9").data, nullptr);
}

struct IdentifierCase
{
    const char* fileName;
    const char* identifier;
};

// The cases fix the rules between them: blanks and dots become underscores, hyphens vanish,
// existing underscores stay, and a leading digit gets an underscore in front so that the result is
// a valid C++ name. "Vintage FX 2-12.svg" shows three of them at once and gives
// Vintage_FX_212_svg.
TEST (ResourceIdentifier, DerivedFromTheSourceFileName)
{
    const IdentifierCase cases[] = {
        { "Ambience.wav", "Ambience_wav" },
        { "1 White Noise.wav", "_1_White_Noise_wav" },
        { "large-key-base-white.png", "largekeybasewhite_png" },
        { "Vintage FX 2-12.svg", "Vintage_FX_212_svg" },
        { "Digital Hall.wav", "Digital_Hall_wav" },
        { "10 Space Wind.aif", "_10_Space_Wind_aif" },
        { "Inter_18pt-Medium.ttf", "Inter_18ptMedium_ttf" },
    };

    for (const auto& c : cases)
    {
        // New for each case, so that no case can push a number onto a later one.
        std::set<std::string> taken;
        EXPECT_EQ (orvelle::resources::makeIdentifier (c.fileName, taken), c.identifier) << c.fileName;
    }

    // A second file whose identifier is taken gets a "2".
    std::set<std::string> taken;
    // The test puts nothing into the set itself, so this call has to record the name it returns.
    // The next call depends on that.
    EXPECT_EQ (orvelle::resources::makeIdentifier ("logo_xl.svg", taken), "logo_xl_svg");
    // The number goes after the whole identifier, extension included, not after the stem.
    EXPECT_EQ (orvelle::resources::makeIdentifier ("logo_xl.svg", taken), "logo_xl_svg2");
}

// Holds the manifest on disk against the linked table. Malformed JSON or a missing key throws,
// which GoogleTest reports as a failure of this test.
TEST (ResourceManifest, MarksEveryEntryAsAStandIn)
{
    const auto manifestFile = juce::File (ORVELLE_RESOURCE_FOLDER).getChildFile ("manifest.json");
    ASSERT_TRUE (manifestFile.existsAsFile());
    const auto manifest = nlohmann::json::parse (manifestFile.loadFileAsString().toStdString());

    std::set<std::string> listed;

    for (const auto& entry : manifest.at ("entries"))
    {
        const auto id = entry.at ("identifier").get<std::string>();
        listed.insert (id);
        EXPECT_TRUE (entry.at ("standIn").get<bool>()) << id;
        EXPECT_FALSE (entry.at ("origin").get<std::string>().empty()) << id;

        // An identifier the table does not know comes back with size 0, so its byte count cannot
        // match unless the manifest says 0 too.
        const auto r = lookUp (id.c_str());
        EXPECT_EQ (entry.at ("bytes").get<int>(), r.size) << id;
    }

    // Counts distinct identifiers, so an entry listed twice in the manifest cannot make up for one
    // that is absent.
    EXPECT_EQ (static_cast<int> (listed.size()), BinaryData::namedResourceListSize);
}

// --- Recordings ----------------------------------------------------------------------------

struct AudioExpectation
{
    double sampleRate;
    int bits;
    // Needed next to the bit depth, because 32 bits alone could mean integer or floating-point
    // samples.
    bool isFloat;
};

// Expected format by identifier. The order matters: the recordings that differ are named first,
// then the leading underscore catches the remaining noises, and the rest are impulse responses. So
// _5_Tape_Crackle_wav gives 48000 Hz at 16 bits, _1_White_Noise_wav falls through to 24 bits, and
// Plate_wav reaches the last line with 96000 Hz.
AudioExpectation audioFormatOf (const std::string& id)
{
    if (id == "_3_Tape_Hum_wav" || id == "_5_Tape_Crackle_wav" || id == "_9_Space_Helium_aif" || id == "_10_Space_Wind_aif")
        return { 48000.0, 16, false };

    if (id == "_6_Clean_Vinyl_wav")
        return { 48000.0, 32, true };

    if (id == "_7_Dirty_Vinyl_wav")
        return { 44100.0, 16, false };

    // The noise files have names that begin with a digit, and that is what puts an underscore in
    // front of the identifier. The impulse responses start with a letter. A new noise in another
    // format needs its own case above this line.
    if (id.front() == '_')
        return { 48000.0, 24, false };

    return { 96000.0, 24, false }; // the impulse responses
}

// Reads four bytes at any address, whatever the byte order of the machine. RIFF and DDS store the
// low byte first, AIFF the high byte: 7c 00 00 00 is 124 in the first reading.
std::uint32_t readUint (const char* p, bool bigEndian)
{
    // Unsigned bytes keep values from 0x80 up from being sign-extended into the higher bits. The
    // casts below widen before shifting for a similar reason, since a byte shifted by 24 would not
    // fit a signed int.
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return bigEndian ? (std::uint32_t (b[0]) << 24 | std::uint32_t (b[1]) << 16 | std::uint32_t (b[2]) << 8 | b[3])
                     : (std::uint32_t (b[3]) << 24 | std::uint32_t (b[2]) << 16 | std::uint32_t (b[1]) << 8 | b[0]);
}

/** The chunk ids of a RIFF or AIFF file, checking that the chunks tile the file exactly. */
juce::StringArray walkChunks (const Resource& r, bool aiff)
{
    juce::StringArray ids;
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_EQ (juce::String (r.data, 4), aiff ? "FORM" : "RIFF");
    // The stored size leaves out the four-byte tag and the size field itself, hence the 8.
    EXPECT_EQ (readUint (r.data + 4, aiff), static_cast<std::uint32_t> (r.size - 8));
    EXPECT_EQ (juce::String (r.data + 8, 4), aiff ? "AIFF" : "WAVE");

    // The first chunk follows the tag, the size and the form type, 4 bytes each.
    std::size_t position = 12;
    const auto size = static_cast<std::size_t> (r.size);

    // Goes on as long as a whole chunk header, id and length, still fits, so the header read never
    // passes the end.
    while (position + 8 <= size)
    {
        ids.add (juce::String (r.data + position, 4));
        const auto length = readUint (r.data + position + 4, aiff);
        // Both formats pad odd chunks to an even length without counting the pad byte. A chunk of
        // length 5 takes 8 + 5 + 1 = 14 bytes; without the last term the next id would be read one
        // byte too early.
        position += 8 + length + (length & 1u);
    }

    // Catches both errors: a last chunk that claims too much leaves the position past the end, and
    // up to seven stray bytes leave it short.
    EXPECT_EQ (position, size) << "the chunks do not add up to the file size";
    return ids;
}

// Picks the format from the data and returns null when no basic format accepts it. The false tells
// the stream not to copy, so the bytes must outlive the reader, which embedded data does.
std::unique_ptr<juce::AudioFormatReader> openReader (const Resource& r)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    return std::unique_ptr<juce::AudioFormatReader> (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (r.data, static_cast<size_t> (r.size), false)));
}

// Decodes the whole file into floats, integer formats scaled to -1 to 1. The buffer owns its
// samples, so the reader may be destroyed afterwards.
juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer (static_cast<int> (reader.numChannels), static_cast<int> (reader.lengthInSamples));
    reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

class Recording : public testing::TestWithParam<const Expected*>
{
};

// Checks the container by hand first and through JUCE's reader second, so a file the reader would
// tolerate despite wrong chunk lengths still fails.
TEST_P (Recording, HasItsFormatAndFillsItsSize)
{
    const auto& e = *GetParam();
    const auto r = lookUp (e.identifier);
    const bool aiff = e.kind == Kind::aiff;
    const auto format = audioFormatOf (e.identifier);

    // Ids are compared with all four characters, which is why the format chunk of a WAV file is
    // looked up with its trailing blank.
    const auto chunks = walkChunks (r, aiff);
    EXPECT_TRUE (chunks.contains (aiff ? "SSND" : "data"));
    EXPECT_TRUE (chunks.contains (aiff ? "COMM" : "fmt "));

    auto reader = openReader (r);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, format.sampleRate);
    EXPECT_EQ (reader->bitsPerSample, static_cast<unsigned> (format.bits));
    EXPECT_EQ (reader->usesFloatingPointData, format.isFloat);
    EXPECT_EQ (reader->numChannels, 2u);

    // The samples take the file's size but for headers and a small padding chunk.
    const auto sampleBytes = reader->lengthInSamples * 2 * format.bits / 8;
    // Two channels at the given depth: 100 frames of 24 bits take 100 * 2 * 24 / 8 = 600 bytes.
    // The product comes before the division, so nothing is lost to rounding.
    EXPECT_LE (sampleBytes, r.size);
    // Leaves room for headers and padding but not for a long extra chunk, so the recorded size
    // also pins down the length of the recording.
    EXPECT_LT (r.size - sampleBytes, 200);

    const auto audio = readAll (*reader);
    const auto peak = audio.getMagnitude (0, audio.getNumSamples());
    // The lower bound rules out silence. The upper one matters most for the floating-point
    // recording, whose samples could exceed full scale.
    EXPECT_GT (peak, 0.01f);
    EXPECT_LE (peak, 1.0f);

    // Done sample by sample because a peak search can miss a NaN, whose comparisons are all false.
    // ASSERT stops at the first bad sample rather than reporting thousands.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (c, i)));
}

INSTANTIATE_TEST_SUITE_P (All, Recording, testing::ValuesIn (allRecordings()), labelOf);

// Similarity of left and right at zero lag, from -1 to 1: equal channels give 1, an inverted copy
// gives -1, unrelated noise comes close to 0. Dividing by both energies takes the level out. A
// silent channel gives 0 / 0, a NaN, which fails the comparison in the caller.
double correlation (const juce::AudioBuffer<float>& b)
{
    double sl = 0, sr = 0, slr = 0;

    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double l = b.getSample (0, i), r = b.getSample (1, i);
        sl += l * l;
        sr += r * r;
        slr += l * r;
    }

    return slr / std::sqrt (sl * sr);
}

// Uses the program's own search by display name, so it covers the path from name to bytes as well
// as the sound.
TEST (ImpulseResponse, DecaysAndIsDecorrelated)
{
    for (const auto& name : brc::ImpulseResponseNames)
    {
        const auto response = brc::ImpulseResponses::find (name);
        ASSERT_NE (response.data, nullptr) << name;

        auto reader = openReader ({ response.data, response.size });
        ASSERT_NE (reader, nullptr);
        const auto ir = readAll (*reader);
        const int tenth = ir.getNumSamples() / 10;

        // Compares the first tenth of the response with the last, adding the RMS levels of both
        // channels. 30 dB means the start is at least about 32 times as strong as the tail.
        const auto early = ir.getRMSLevel (0, 0, tenth) + ir.getRMSLevel (1, 0, tenth);
        const auto late = ir.getRMSLevel (0, ir.getNumSamples() - tenth, tenth) + ir.getRMSLevel (1, ir.getNumSamples() - tenth, tenth);
        EXPECT_GT (juce::Decibels::gainToDecibels (early / late), 30.0f) << name;
        // The absolute value also rejects a right channel that is mostly the left one inverted.
        EXPECT_LT (std::abs (correlation (ir)), 0.2) << name;
    }
}

TEST (NoiseRecording, HumSitsAtFiftyHertz)
{
    auto reader = openReader (lookUp ("_3_Tape_Hum_wav"));
    ASSERT_NE (reader, nullptr);
    const auto audio = readAll (*reader);
    // The filter below reads one full second, so a shorter recording has to stop the test here.
    ASSERT_GE (audio.getNumSamples(), static_cast<int> (reader->sampleRate));

    // Goertzel power at a frequency over the first second.
    auto power = [&audio, rate = reader->sampleRate] (double hz)
    {
        // The resonator's coefficient, about 1.99996 for 50 Hz at 48000 Hz. Over exactly one
        // second each frequency asked for completes whole cycles, so a steady 50 Hz tone barely
        // leaks into the reading at 75 Hz.
        const double k = 2.0 * std::cos (juce::MathConstants<double>::twoPi * hz / rate);
        double s1 = 0, s2 = 0;

        for (int i = 0; i < static_cast<int> (rate); ++i)
        {
            const double s = audio.getSample (0, i) + k * s1 - s2;
            // The old s1 has to move into s2 before s1 takes the new value; the other order would
            // lose one step of the recursion.
            s2 = s1;
            s1 = s;
        }

        // Power from the last two states. It is not scaled by the length, so it is good for
        // ratios, not as a level.
        return s1 * s1 + s2 * s2 - k * s1 * s2;
    };

    // A factor of 1000 in power is 30 dB. 75 and 125 Hz lie between the hum's partials and stand
    // for the background.
    EXPECT_GT (power (50.0), 1000.0 * power (75.0));
    EXPECT_GT (power (100.0), 1000.0 * power (125.0));
}

TEST (ImpulseResponse, FoundByName)
{
    // In the order of brc::ImpulseResponseNames, since the loop below compares by position.
    // Reordering the names means reordering this list.
    const std::pair<const char*, int> sizes[] = {
        { "Ambience", 1287044 },
        { "Ambiverb", 2676414 },
        { "Breath", 3619160 },
        { "Gated Reverb", 443856 },
        { "Digital Hall", 1512132 },
        { "Plate", 1663002 },
        { "Soft Plate", 1512018 },
        { "Tascam", 288044 },
        { "Rainger", 182326 },
        { "Tunnel", 7945926 },
    };

    const auto all = brc::ImpulseResponses::findAll (brc::ImpulseResponseNames);
    // The loop indexes the list above by the result's size, so unequal counts must end the test
    // here.
    ASSERT_EQ (all.size(), std::size (sizes));

    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ (all[i].name, sizes[i].first);
        EXPECT_EQ (all[i].size, sizes[i].second) << sizes[i].first;
    }

    EXPECT_EQ (brc::ImpulseResponses::identifierFor ("Gated Reverb"), "Gated_Reverb_wav");
}

// An unknown name in the middle must neither end the loading nor leave a gap: the entries around
// it come back next to each other, in the order asked for.
TEST (ImpulseResponse, MissingNameIsLoggedAndSkipped)
{
    // Collects log lines in memory instead of writing them out. It lives on the stack of this
    // test, and JUCE does not take ownership of a logger.
    struct Capture : juce::Logger
    {
        void logMessage (const juce::String& m) override { lines.add (m); }
        juce::StringArray lines;
    } capture;

    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&capture);
    const auto found = brc::ImpulseResponses::findAll ({ "Plate", "Cathedral", "Tunnel" });
    // Put back right after the call and before any assertion. An ASSERT that returned early would
    // otherwise leave JUCE with a pointer to a logger that no longer exists.
    juce::Logger::setCurrentLogger (previous);

    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[0].name, "Plate");
    EXPECT_EQ (found[1].name, "Tunnel");
    // Joining the lines checks text and number together: a second message would show up after a
    // bar.
    EXPECT_EQ (capture.lines.joinIntoString ("|"), "Failed to Load IR: Cathedral");
}

// --- Text resources ------------------------------------------------------------------------

TEST (TextResource, ReadsAsAZeroTerminatedStringOfItsSize)
{
    for (auto kind : { Kind::waveTable, Kind::json, Kind::glsl, Kind::svg })
        for (const auto* e : entriesOfKind (kind))
        {
            const auto r = lookUp (e->identifier);
            // strlen stops at the first zero, so equality means that none lies inside the text and
            // one follows directly after it. The shader tests rely on this when they build strings
            // from the pointer alone.
            EXPECT_EQ (std::strlen (r.data), static_cast<size_t> (r.size)) << e->identifier;
        }
}

// Splits a table at CR LF, dropping the line ends. A final line end adds no empty line, while text
// after the last one still counts: "1,\\r\\n2" gives "1," and "2", and "1,\\r\\n" gives just "1,".
// So the number of lines is the number of values in both table layouts.
std::vector<std::string> tableLines (const char* identifier)
{
    const auto r = lookUp (identifier);
    const std::string text (r.data, static_cast<size_t> (r.size));
    std::vector<std::string> lines;
    std::size_t start = 0;

    while (start < text.size())
    {
        const auto end = text.find ("\r\n", start);

        if (end == std::string::npos)
        {
            lines.push_back (text.substr (start));
            break;
        }

        lines.push_back (text.substr (start, end - start));
        // Past both the CR and the LF.
        start = end + 2;
    }

    return lines;
}

// Recomputes each table from its formula over a phase from 0 to 1. A table holds 256 steps and a
// closing value that repeats the first, which lets an interpolating reader go past step 255
// without wrapping.
TEST (WaveTable, PeriodicShapesInTheirLayout)
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    // The triangle starts at 0, peaks at phase 0.25 with 2 - 4 * 0.25 = 1 and bottoms at 0.75 with
    // 4 * 0.75 - 4 = -1. The saw begins at -1, and the square flips at step 128. The lambdas can
    // use twoPi without capturing it because it is constexpr.
    const std::pair<const char*, std::function<double (double)>> shapes[] = {
        { "sine_dat", [] (double p)
          { return std::sin (twoPi * p); } },
        { "triangle_dat", [] (double p)
          { return p < 0.25 ? 4 * p : (p < 0.75 ? 2 - 4 * p : 4 * p - 4); } },
        { "sawup_dat", [] (double p)
          { return 2 * p - 1; } },
        { "square_dat", [] (double p)
          { return p < 0.5 ? 1.0 : -1.0; } },
    };

    for (const auto& [id, shape] : shapes)
    {
        const auto lines = tableLines (id);
        ASSERT_EQ (lines.size(), 257u) << id;
        // The first line sets the width for the whole table. It agrees with the recorded sizes:
        // 257 values of 10 characters plus 256 times comma, CR and LF make 3338 bytes for the
        // sine, and with 6 characters 2310 for the square.
        const auto width = lines.front().size() - 1; // without the comma

        for (size_t i = 0; i < lines.size(); ++i)
        {
            auto text = lines[i];

            if (i < 256)
            {
                ASSERT_EQ (text.back(), ',') << id << " line " << i;
                text.pop_back();
            }

            // Right-aligned in one width, padded with leading spaces.
            EXPECT_EQ (text.size(), width) << id << " line " << i;
            EXPECT_NEAR (std::stod (text), shape (static_cast<double> (i % 256) / 256.0), 1e-6) << id << " line " << i;
        }
    }
}

// The noise has another layout than the periodic tables: a comma and a line end follow the last
// value too, and there is no closing repeat, hence 256 lines instead of 257.
TEST (WaveTable, NoiseHoldsTwoHundredFiftySixValues)
{
    const auto r = lookUp ("noise_dat");
    const std::string text (r.data, static_cast<size_t> (r.size));
    // Keeps the subtraction below from wrapping around on a text shorter than three characters.
    ASSERT_GE (text.size(), 3u);
    EXPECT_EQ (text.substr (text.size() - 3), ",\r\n");

    auto lines = tableLines ("noise_dat");
    ASSERT_EQ (lines.size(), 256u);
    std::set<std::string> distinct;

    for (auto& line : lines)
    {
        ASSERT_EQ (line.back(), ',');
        line.pop_back();
        const auto v = std::stod (line);
        EXPECT_GT (v, -1.0);
        EXPECT_LT (v, 1.0);
        distinct.insert (line);
    }

    // Compares the values as text and leaves room for a few chance repeats, while a constant or
    // short repeating table fails.
    EXPECT_GT (distinct.size(), 250u);
}

// The expected geometry of one convolution layer; the four sizes are also the dimensions of its
// kernel, in the same order.
struct LayerShape
{
    int kernelTime, kernelFeature, channelsIn, channelsOut, stride;
    const char* activation;
};

// The two lists are read with the same index and must keep the same order. The channels chain: the
// first layer of a network takes the last number of its input shape, and a later layer takes what
// the one before puts out, as in the note network with 1 to 32 and 32 to 1.
TEST (NetworkDocument, LayerGeometryOfEachNetwork)
{
    const std::pair<const char*, std::vector<int>> inShapes[] = {
        { "cnn_contour_model_json", { 264, 8 } },
        { "cnn_note_model_json", { 264, 1 } },
        { "cnn_onset_1_model_json", { 264, 8 } },
        { "cnn_onset_2_model_json", { 88, 33 } },
    };
    const std::pair<const char*, std::vector<LayerShape>> layers[] = {
        { "cnn_contour_model_json", { { 3, 39, 8, 8, 1, "relu" }, { 5, 5, 8, 1, 1, "sigmoid" } } },
        { "cnn_note_model_json", { { 7, 7, 1, 32, 3, "relu" }, { 7, 3, 32, 1, 1, "sigmoid" } } },
        { "cnn_onset_1_model_json", { { 5, 5, 8, 32, 3, "relu" } } },
        { "cnn_onset_2_model_json", { { 3, 3, 33, 1, 1, "sigmoid" } } },
    };

    for (size_t n = 0; n < std::size (layers); ++n)
    {
        const auto r = lookUp (layers[n].first);
        const std::string text (r.data, static_cast<size_t> (r.size));
        EXPECT_NE (text.find ("\r\n"), std::string::npos);
        // The first LF has to come directly after the CR of the first CR LF pair, so the first
        // line end is not a bare LF.
        EXPECT_EQ (text.find ("\n", 0) - 1, text.find ("\r\n", 0)) << "line ends are CR LF";

        const auto doc = nlohmann::json::parse (text);
        // The input shape has four parts: a batch of 1, a null for the open time length, then the
        // two numbers listed above.
        EXPECT_EQ (doc.at ("in_shape")[0], 1);
        EXPECT_TRUE (doc.at ("in_shape")[1].is_null());
        EXPECT_EQ (doc.at ("in_shape")[2], inShapes[n].second[0]);
        EXPECT_EQ (doc.at ("in_shape")[3], inShapes[n].second[1]);

        const auto& docLayers = doc.at ("layers");
        // Stops before the loop, which uses the document's layer count to index the expected list.
        ASSERT_EQ (docLayers.size(), layers[n].second.size()) << layers[n].first;

        for (size_t l = 0; l < docLayers.size(); ++l)
        {
            const auto& layer = docLayers[l];
            const auto& want = layers[n].second[l];
            EXPECT_EQ (layer.at ("type"), "conv2d");
            EXPECT_EQ (layer.at ("activation"), want.activation);
            EXPECT_EQ (layer.at ("kernel_size_time"), want.kernelTime);
            EXPECT_EQ (layer.at ("kernel_size_feature"), want.kernelFeature);
            EXPECT_EQ (layer.at ("strides"), want.stride);
            EXPECT_EQ (layer.at ("dilation"), 1);
            EXPECT_EQ (layer.at ("padding"), "same");

            // The first weight array is the kernel, nested as time, feature, channel in, channel
            // out; the second holds one bias per output channel. For the first contour layer that
            // means 3 x 39 x 8 x 8 and 8 biases. Sizes are read along the first element at each
            // depth, and each is asserted before the next level is opened.
            const auto& kernel = layer.at ("weights")[0];
            ASSERT_EQ (kernel.size(), static_cast<size_t> (want.kernelTime));
            ASSERT_EQ (kernel[0].size(), static_cast<size_t> (want.kernelFeature));
            ASSERT_EQ (kernel[0][0].size(), static_cast<size_t> (want.channelsIn));
            ASSERT_EQ (kernel[0][0][0].size(), static_cast<size_t> (want.channelsOut));
            EXPECT_EQ (layer.at ("weights")[1].size(), static_cast<size_t> (want.channelsOut));
            EXPECT_EQ (layer.at ("shape")[3], want.channelsOut);
        }
    }
}

// The table records no size for the models, so the source files themselves are the reference,
// compared byte for byte. Changing a model file without rebuilding the embedded data makes this
// fail.
TEST (FeatureModel, CarriesTheCommittedModelFiles)
{
    for (const auto& [id, file] : { std::pair { "features_model_ort", "features_model.ort" }, std::pair { "mmi_220500_ort", "mmi_220500.ort" } })
    {
        const auto r = lookUp (id);
        juce::MemoryBlock committed;
        ASSERT_TRUE (juce::File (ORVELLE_SOURCE_DIR).getChildFile ("resources/models").getChildFile (file).loadFileAsData (committed));
        // Must hold before memcmp, which reads as many bytes from the embedded data as the file
        // has.
        ASSERT_EQ (static_cast<size_t> (r.size), committed.getSize()) << id;
        EXPECT_EQ (std::memcmp (r.data, committed.getData(), committed.getSize()), 0) << id;
    }
}

// A uniform that is renamed or missing does not stop a shader from compiling, so the names are
// checked in the source text, without needing a graphics context.
TEST (Shader, DeclaresWhatTheRenderersSet)
{
    const std::pair<const char*, std::vector<const char*>> uniforms[] = {
        { "Oscilloscope_frag_sdf_line_glsl", { "audioVisualData", "resolution", "origin", "lineColour" } },
        { "Blob_Displace_vertex_glsl",
          { "projectionMatrix", "viewMatrix", "macroDistort", "macroDistortAudioInfluence", "macroFrequency",
            "macroPoleAmount", "macroTimeSeconds", "surfaceDistort", "surfaceDistortAudioInfluence", "surfaceFrequency",
            "surfaceNumWaves", "surfacePoleAmount", "surfaceTimeSeconds", "audioMaxMagnitude", "fixNormals" } },
        { "Blob_frag_glsl",
          { "cameraPosition", "ambientLightStrength", "envMapStrength", "blobColor", "transparency", "useGradientTexture",
            "gradientTexture", "metallic", "roughness", "envIrradianceMap", "envRadiancePrefilterMap", "lightPositions",
            "lightColors" } },
    };

    // rfind with position 0 can match at the very start and nowhere else. The version line has to
    // come first in the text, ahead of comments, and end in a bare LF.
    for (const auto* e : entriesOfKind (Kind::glsl))
        EXPECT_EQ (std::string (lookUp (e->identifier).data).rfind ("#version 140\n", 0), 0u) << e->identifier;

    for (const auto& [id, names] : uniforms)
    {
        const std::string source (lookUp (id).data);

        for (const auto* name : names)
        {
            // Accepts a type, the name, and then a semicolon or an opening bracket, so arrays
            // count too. The ending keeps a longer name from standing in for a shorter one:
            // macroDistortAudioInfluence does not satisfy macroDistort.
            const std::regex declaration (std::string (R"(uniform\s+\w+\s+)") + name + R"(\s*[\[;])");
            EXPECT_TRUE (std::regex_search (source, declaration)) << id << " lacks " << name;
        }
    }

    const std::string vertex (lookUp ("Blob_Displace_vertex_glsl").data);

    // Vertex attributes are declared with "in" and a vector type, and the name has to be followed
    // directly by the semicolon.
    for (const auto* attribute : { "position", "normal", "uv" })
        EXPECT_TRUE (std::regex_search (vertex, std::regex (std::string (R"(\bin\s+vec\d\s+)") + attribute + ";"))) << attribute;
}

// --- Textures and pictures -----------------------------------------------------------------

TEST (CubeMap, DdsWithTheDx10HeaderAndHalfFloatFaces)
{
    for (const auto& [id, mips] : { std::pair{ "PP_Irradiance_dds", 1 }, std::pair{ "PP_Radiance_dds", 5 } })
    {
        const auto r = lookUp (id);
        ASSERT_NE (r.data, nullptr);
        EXPECT_EQ (std::string (r.data, 4), "DDS ");
        // The fixed header length of the DDS format. After the 4-byte tag and these 124 bytes come
        // 20 bytes of DX10 header, so the pixels start at 148.
        EXPECT_EQ (readUint (r.data + 4, false), 124u);
        EXPECT_EQ (readUint (r.data + 12, false), 128u); // height
        EXPECT_EQ (readUint (r.data + 16, false), 128u); // width
        EXPECT_EQ (readUint (r.data + 28, false), static_cast<std::uint32_t> (mips));
        EXPECT_EQ (readUint (r.data + 80, false) & 0x4u, 0x4u); // four-character code present
        EXPECT_EQ (std::string (r.data + 84, 4), "DX10");
        EXPECT_EQ (readUint (r.data + 112, false) & 0xfe00u, 0xfe00u); // cube map, all faces
        EXPECT_EQ (readUint (r.data + 128, false), 10u);               // R16G16B16A16_FLOAT
        EXPECT_EQ (readUint (r.data + 136, false) & 0x4u, 0x4u);       // texture cube

        int texels = 0;

        // Each level halves the edge: one level has 128 * 128 = 16384 texels, five have 16384 +
        // 4096 + 1024 + 256 + 64 = 21824.
        for (int m = 0; m < mips; ++m)
            texels += (128 >> m) * (128 >> m);

        // Six faces at 8 bytes a texel, four channels of two bytes each: 148 + 6 * 16384 * 8 =
        // 786580 and 148 + 6 * 21824 * 8 = 1047700, the sizes in the table above.
        EXPECT_EQ (r.size, 148 + 6 * texels * 8);

        // Every half float is a finite, non-negative colour and alpha is 1.
        for (int i = 148; i + 8 <= r.size; i += 8)
        {
            for (int c = 0; c < 4; ++c)
            {
                // Puts the half float together from its low and high byte. The casts to unsigned
                // char stop a low byte of 0x80 or more from setting the whole upper half.
                const auto half = static_cast<std::uint16_t> (static_cast<unsigned char> (r.data[i + 2 * c]) | static_cast<unsigned char> (r.data[i + 2 * c + 1]) << 8);
                // All five exponent bits set marks infinity or NaN in a half float.
                ASSERT_NE (half & 0x7c00u, 0x7c00u) << "infinite or not a number";
                // Tests the sign bit, so a negative zero is refused as well.
                ASSERT_EQ (half & 0x8000u, 0u) << "negative";

                if (c == 3)
                {
                    // 1.0 as a half float: sign 0, exponent 15, which is the bias, and no fraction
                    // bits.
                    ASSERT_EQ (half, 0x3c00u);
                }
            }
        }
    }
}

class Picture : public testing::TestWithParam<const Expected*>
{
};

// JUCE chooses the decoder from the data itself, so this shows that the bytes are a complete
// picture and not just present.
TEST_P (Picture, DecodesAsAnImage)
{
    const auto r = lookUp (GetParam()->identifier);
    const auto image = juce::ImageFileFormat::loadFrom (r.data, static_cast<size_t> (r.size));
    ASSERT_TRUE (image.isValid());
    EXPECT_GT (image.getWidth(), 0);
}

INSTANTIATE_TEST_SUITE_P (All, Picture, testing::ValuesIn (entriesOfKind (Kind::png)), labelOf);

// A plain test can share the name Picture, because the parameterised suite is registered as
// All/Picture.
TEST (Picture, SizesTheControlsRelyOn)
{
    const std::tuple<const char*, int, int> sizes[] = {
        { "knob_shadow_png", 152, 152 },
        { "slider_shadow_3_slice_2x_png", 180, 24 },
        { "handle_shadow_png", 56, 56 },
        { "intro_slide_1_png", 3040, 2048 },
        { "intro_slide_2_png", 3040, 2048 },
        { "intro_slide_3_png", 3040, 2048 },
    };

    for (const auto& [id, width, height] : sizes)
    {
        const auto r = lookUp (id);
        const auto image = juce::ImageFileFormat::loadFrom (r.data, static_cast<size_t> (r.size));
        EXPECT_EQ (image.getWidth(), width) << id;
        EXPECT_EQ (image.getHeight(), height) << id;
    }

    // The two default pack pictures are the same picture.
    const auto a = lookUp ("pack_rectangle_default_png"), b = lookUp ("preset_pack_default_image_png");
    // Equal sizes first, as memcmp reads the same number of bytes from both.
    ASSERT_EQ (a.size, b.size);
    EXPECT_EQ (std::memcmp (a.data, b.data, static_cast<size_t> (a.size)), 0);
}

class Icon : public testing::TestWithParam<const Expected*>
{
};

// The identifier inside the picture's title shows that the bytes belong to this name, which
// catches two icons swapped in the table. Each step asserts what the next one dereferences.
TEST_P (Icon, DrawsInBlackAndCarriesItsIdentifier)
{
    const auto& e = *GetParam();
    const auto r = lookUp (e.identifier);

    auto xml = juce::parseXML (juce::String::fromUTF8 (r.data, r.size));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "svg");
    ASSERT_NE (xml->getChildByName ("title"), nullptr);
    EXPECT_EQ (xml->getChildByName ("title")->getAllSubText(), e.identifier);

    // The check at the end works on this drawable: replaceColour reports whether it changed
    // anything, so an icon without pure black in it fails.
    auto drawable = juce::Drawable::createFromImageData (r.data, static_cast<size_t> (r.size));
    ASSERT_NE (drawable, nullptr);

    // Panels recolour icons by replacing opaque black.
    EXPECT_TRUE (drawable->replaceColour (juce::Colours::black, juce::Colours::red));
}

INSTANTIATE_TEST_SUITE_P (All, Icon, testing::ValuesIn (entriesOfKind (Kind::svg)), labelOf);

// --- Typefaces -----------------------------------------------------------------------------

TEST (Typefaces, EightDistinctHandlesThatStayTheSame)
{
    using brc::EmbeddedTypefaces;
    using Face = EmbeddedTypefaces::Face;

    // Collects the addresses of the typeface objects, so that a typeface handed out for two slots
    // counts once.
    std::set<juce::Typeface*> objects;

    for (int set = 0; set < EmbeddedTypefaces::numSets; ++set)
    {
        for (auto face : { Face::regular, Face::semiBold, Face::book, Face::accent })
        {
            const auto handle = EmbeddedTypefaces::get (face, set);
            ASSERT_NE (handle, nullptr);
            // A second request has to return the same object, not an equal new one.
            EXPECT_EQ (EmbeddedTypefaces::get (face, set).get(), handle.get());
            objects.insert (handle.get());

            juce::Font font (handle);
            font.setHeight (20.0f);
            // A real width at height 20 shows that the typeface brings usable glyphs; an empty one
            // could still give a valid handle.
            EXPECT_GT (font.getStringWidthFloat ("Orvelle"), 10.0f);
        }
    }

    // Four faces in each of two sets, none of them sharing an object, even where two come from the
    // same file.
    EXPECT_EQ (objects.size(), 8u);

    // The two Regular handles are separate objects made from the same file.
    EXPECT_NE (EmbeddedTypefaces::getRegular (0).get(), EmbeddedTypefaces::getRegular (1).get());
    EXPECT_EQ (EmbeddedTypefaces::getRegular (0)->getName(), EmbeddedTypefaces::getRegular (1)->getName());

    // The accent face of the first set is Inter; the second set uses Book there.
    EXPECT_EQ (EmbeddedTypefaces::getAccent (0)->getName(), "Inter");
    // The same font by name, though the count above proves that the two handles are different
    // objects.
    EXPECT_EQ (EmbeddedTypefaces::getAccent (1)->getName(), EmbeddedTypefaces::getBook (0)->getName());
}
} // namespace

// Measures a trait in each of five responses, so that a file with the right format and size but
// the wrong sound is noticed. The levels are compared within a response or as ratios, so overall
// loudness does not matter.
TEST (ImpulseResponse, CarriesTheCharacterOfItsName)
{
    const auto load = [] (const char* name)
    {
        const auto response = brc::ImpulseResponses::find (name);
        auto reader = openReader ({ response.data, response.size });
        return readAll (*reader);
    };

    // The rate that the Recording suite requires of the impulse responses. The times below turn
    // into sample positions through it, so a response at another rate would be measured in the
    // wrong places.
    constexpr double rate = 96000.0;
    // Level of a stretch given in seconds: 0.15 to 0.25 is 9600 samples from sample 14400. The sum
    // of the two channels reads higher than their average, but by the same rule in each window, so
    // differences stay meaningful.
    const auto rmsDb = [] (const juce::AudioBuffer<float>& b, double from, double to)
    {
        const int start = (int) (from * rate), count = (int) ((to - from) * rate);
        return juce::Decibels::gainToDecibels (b.getRMSLevel (0, start, count) + b.getRMSLevel (1, start, count));
    };

    // A swell that builds for a quarter of a second.
    const auto breath = load ("Breath");
    // The later stretch has to be at least 3 dB above the onset, where a normal decay would be
    // below it.
    EXPECT_GT (rmsDb (breath, 0.15, 0.25), rmsDb (breath, 0.005, 0.03) + 3.0f);

    // Held, then cut: a gentle slope before 70 % of the length, a cliff after it.
    const auto gated = load ("Gated Reverb");
    // Length in seconds, so the windows below are fractions of this response and still fit if its
    // length changes.
    const double g = gated.getNumSamples() / rate;
    EXPECT_LT (rmsDb (gated, 0.1 * g, 0.2 * g) - rmsDb (gated, 0.55 * g, 0.65 * g), 10.0f);
    // The windows lie on either side of the cut with some distance from it, so its exact place is
    // not tested. Over 40 dB means a fall to less than a hundredth.
    EXPECT_GT (rmsDb (gated, 0.55 * g, 0.65 * g) - rmsDb (gated, 0.8 * g, 0.9 * g), 40.0f);

    // The tunnel's walls: the left channel repeats itself after 113 ms.
    const auto tunnel = load ("Tunnel");
    // A lag of about 10848 samples over a span of 192000. The loop reads up to the sum of the two,
    // which the tunnel's length of well over a million samples covers.
    const int lag = (int) (0.113 * rate), span = (int) (2.0 * rate);
    double product = 0.0, energy = 0.0;

    for (int i = 0; i < span; ++i)
    {
        product += (double) tunnel.getSample (0, i) * tunnel.getSample (0, i + lag);
        energy += (double) tunnel.getSample (0, i) * tunnel.getSample (0, i);
    }

    // The share of the signal that returns after the lag: close to 0 for unrelated samples, close
    // to 1 for a repeat at full level.
    EXPECT_GT (product / energy, 0.2);

    // The plate is brighter than the soft plate: more of its energy is in sample-to-sample change.
    const auto brightness = [] (const juce::AudioBuffer<float>& b)
    {
        double change = 0.0, total = 0.0;

        // Starts at 1 because each step looks back one sample, and covers the first half second,
        // 48000 samples.
        for (int i = 1; i < (int) (0.5 * rate); ++i)
        {
            change += juce::square ((double) b.getSample (0, i) - b.getSample (0, i - 1));
            total += juce::square ((double) b.getSample (0, i));
        }

        // Dividing by the energy takes the level out. A constant signal gives 0, one that
        // alternates between 1 and -1 gives about 4, and more high frequencies move the value
        // upwards.
        return change / total;
    };

    EXPECT_GT (brightness (load ("Plate")), 1.5 * brightness (load ("Soft Plate")));
}
