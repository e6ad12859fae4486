// The resource generator: writes every embedded file the program uses, under the source file
// names from which the BinaryData identifiers are derived, and the BinaryData sources that embed
// them. The fonts are free fonts copied from the system; the shaders come from resources/shaders;
// everything else is synthesised here from fixed seeds, so every run gives the same bytes.
//
// Usage: orvelle_resource_generator --out <folder> --shaders <folder> --models <folder> --chunks <n>
//            [--style strings|arrays] --font <file name>=<path> ...

#include "Artwork.h"
#include "BinaryDataWriter.h"
#include "ResourceIdentifiers.h"
#include "SyntheticAudio.h"
#include "SyntheticData.h"
#include "SyntheticImages.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace orvelle::resources
{
namespace
{
// Gathers the resources in memory first, then writes them out as separate files, as embeddable
// sources and as a JSON list. main parses the options and hands the folders and font paths to
// Catalogue, whose build runs one step per kind of resource. Each step ends in add, which gives
// the entry its identifier and appends it to a shared list. The order of the steps is therefore
// the order of the output, and it decides which of two clashing names keeps the plain identifier.
// Writing starts only after build has returned, so a missing font or unreadable input stops the
// run before the output folder is touched.
struct Produced
{
    // The part that goes on to writeBinaryData; the two texts below reach the manifest only and
    // have no effect on the embedded bytes.
    Entry entry;
    std::string format; // what the file is
    std::string origin; // how the stand-in was made
};

// Returns the file byte for byte, and an empty result for an empty file. A file that cannot be
// opened throws, and main turns that into a message and exit code 1.
Bytes readFile (const std::string& path)
{
    // Binary mode matters for fonts and models: text mode on Windows would translate line ends and
    // change the bytes.
    std::ifstream in (path, std::ios::binary);

    if (! in)
        throw std::runtime_error ("cannot read " + path);

    return Bytes (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

// Depends on the name alone, so adding, removing or reordering entries leaves the content of the
// others as it was. Renaming a file changes its seed, and with it the generated sound.
std::uint64_t seedFor (const std::string& name)
{
    // FNV-1a over the file name: each entry has its own fixed seed.
    std::uint64_t h = 14695981039346656037ull;

    // The cast to an unsigned byte keeps a character above 127 from being sign-extended and
    // flipping the upper bits of h on platforms where char is signed. The multiplication is meant
    // to wrap modulo 2^64.
    for (const char c : name)
        h = (h ^ static_cast<std::uint8_t> (c)) * 1099511628211ull;

    return h;
}

// Puts a backslash before each quote and backslash, so a"b becomes a\"b. Other characters pass
// through unchanged, which suits the plain one-line texts used in the manifest.
std::string jsonEscape (const std::string& text)
{
    std::string out;

    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';

        out += c;
    }

    return out;
}

// Holds the inputs and the growing list of entries for one run. The private steps share taken and
// produced through add, which is the only place that changes either before build hands the list
// over.
class Catalogue
{
public:
    Catalogue (std::map<std::string, std::string> fontPathsToUse, std::string shaderFolderToUse, std::string modelFolderToUse) :
        fontPaths (std::move (fontPathsToUse)), shaderFolder (std::move (shaderFolderToUse)), modelFolder (std::move (modelFolderToUse))
    {
    }

    // Call it once per object: the list is moved out at the end but taken keeps its identifiers,
    // so a second call would find them in use and append 2 to each.
    std::vector<Produced> build()
    {
        addFonts();
        addImpulseResponses();
        addNoiseRecordings();
        addWaveTables();
        addModels();
        addShaders();
        addCubeMaps();
        addImages();
        addIcons();
        // produced is a member, so a plain return would copy it with all its audio and picture
        // data; the move hands the buffers to the caller.
        return std::move (produced);
    }

private:
    // The single way into the list. data is taken by value and moved along, so a caller passing a
    // temporary causes no copy of a large buffer.
    void add (const std::string& fileName, Bytes data, std::string format, std::string origin)
    {
        Produced p;
        p.entry.fileName = fileName;
        // Names that differ only in dropped or replaced characters can meet here: "a b.png" and
        // "a_b.png" both give a_b_png, and the one added later becomes a_b_png2. The extension
        // stays part of the identifier, so sine.dat and sine.svg remain apart as sine_dat and
        // sine_svg.
        p.entry.identifier = makeIdentifier (fileName, taken);
        p.entry.data = std::move (data);
        p.format = std::move (format);
        p.origin = std::move (origin);
        produced.push_back (std::move (p));
    }

    // The returned reference points into fontPaths and stays valid because the map is not changed
    // after construction.
    const std::string& fontPath (const std::string& name) const
    {
        const auto it = fontPaths.find (name);

        if (it == fontPaths.end())
            throw std::runtime_error ("no font given for " + name);

        return it->second;
    }

    // All four names must have been given with --font. The entry keeps the name from this list
    // whatever the source file is called, so the identifier does not depend on which font is
    // supplied.
    void addFonts()
    {
        // Entry name -> the free face that stands in for it.
        for (const auto& name : { "MediumLL-SemiBold.otf", "MediumLL-Book.otf", "MediumLL-Tabular.otf", "Inter_18pt-Medium.ttf" })
        {
            const auto it = fontPaths.find (name);

            if (it == fontPaths.end())
                throw std::runtime_error (std::string ("no font given for ") + name);

            // Only the last part of the path goes into the origin text, so the manifest does not
            // vary with the folder the fonts lie in: /fonts/A.otf is recorded as "free font
            // A.otf".
            add (name, readFile (it->second), "font", "free font " + std::filesystem::path (it->second).filename().string());
        }
    }

    void addImpulseResponses()
    {
        // Each row is a name and the size in bytes of the whole WAV file. The name also selects
        // the character of the sound in makeImpulseResponse, so it is more than a label.
        const std::pair<const char*, std::size_t> responses[] = {
            { "Ambience", 1287044 },
            { "Ambiverb", 2676414 },
            { "Breath", 3619160 },
            { "Digital Hall", 1512132 },
            { "Gated Reverb", 443856 },
            { "Plate", 1663002 },
            { "Rainger", 182326 },
            { "Soft Plate", 1512018 },
            { "Tascam", 288044 },
            { "Tunnel", 7945926 },
        };

        // Two channels of 24 bits make 6 bytes per frame. The 443856 bytes of "Gated Reverb" thus
        // hold just under 73976 frames once the header is counted, about 0.77 seconds at 96000 Hz.
        const AudioFileFormat format{ AudioContainer::wav, 96000, 24, false, 2 };

        for (const auto& [name, bytes] : responses)
        {
            const std::string fileName = std::string (name) + ".wav";
            // The length follows from the file size, not the other way round. The same size goes
            // to the encoder below, so both calls must keep using the one value from the table.
            const auto frames = framesForFileSize (format, bytes);
            const auto ir = makeImpulseResponse (name, frames, format.sampleRate, seedFor (fileName));
            add (fileName, encodeAudioFile (ir, format, bytes), "WAV, stereo, 24-bit PCM, 96000 Hz",
                 "synthetic: decaying decorrelated stereo noise shaped to its name");
        }
    }

    void addNoiseRecordings()
    {
        // One row of the table below. kind is the key makeNoiseBed receives, while description
        // only goes into the manifest, so rewording the latter leaves the audio alone.
        struct Noise
        {
            const char* fileName;
            std::size_t bytes;
            AudioFileFormat format;
            const char* kind;
            const char* description;
        };

        const AudioFileFormat wav24{ AudioContainer::wav, 48000, 24, false, 2 };
        const AudioFileFormat wav16{ AudioContainer::wav, 48000, 16, false, 2 };
        // The only floating-point format here, with 8 bytes per stereo frame against 6 for 24-bit
        // and 4 for 16-bit. At equal file size and rate it therefore holds half as many frames as
        // the 16-bit one.
        const AudioFileFormat wavFloat{ AudioContainer::wav, 48000, 32, true, 2 };
        const AudioFileFormat wav16At44{ AudioContainer::wav, 44100, 16, false, 2 };
        const AudioFileFormat aiff16{ AudioContainer::aiff, 48000, 16, false, 2 };

        const Noise noises[] = {
            { "1 White Noise.wav", 1179452, wav24, "white", "white noise" },
            { "2 Tape Hiss.wav", 943116, wav24, "hiss", "high-passed noise (hiss)" },
            { "3 Tape Hum.wav", 1004024, wav16, "hum", "50 Hz hum with harmonics" },
            { "4 Tape Air.wav", 755144, wav24, "air", "high-passed pink noise (air)" },
            { "5 Tape Crackle.wav", 777578, wav16, "crackle", "sparse clicks (crackle)" },
            { "6 Clean Vinyl.wav", 1931618, wavFloat, "cleanVinyl", "pink noise with rare clicks and rumble" },
            { "7 Dirty Vinyl.wav", 1049592, wav16At44, "dirtyVinyl", "pink noise with dense clicks and rumble" },
            { "8 Space Open.wav", 1169944, wav24, "open", "slowly swelling pink noise" },
            { "9 Space Helium.aif", 1195602, aiff16, "helium", "noise through a wandering resonance" },
            { "10 Space Wind.aif", 1214676, aiff16, "wind", "gusting band-passed noise (wind)" },
        };

        for (const auto& n : noises)
        {
            const auto frames = framesForFileSize (n.format, n.bytes);
            const auto audio = makeNoiseBed (n.kind, frames, n.format.sampleRate, seedFor (n.fileName));
            const std::string container = n.format.container == AudioContainer::aiff ? "AIFF" : "WAV";
            // The float text names 32 bits outright, which matches wavFloat; a float format of
            // another width would need its own wording.
            const std::string sampleType = n.format.isFloat ? "32-bit float" : std::to_string (n.format.bitsPerSample) + "-bit PCM";
            add (n.fileName, encodeAudioFile (audio, n.format, n.bytes),
                 container + ", stereo, " + sampleType + ", " + std::to_string (n.format.sampleRate) + " Hz",
                 std::string ("synthetic: ") + n.description);
        }
    }

    void addWaveTables()
    {
        // Both members of each pair are deduced as const char*, giving the elements the one common
        // type that a braced list in a range-for needs. The seed is passed for every shape,
        // computed or random, so the loop needs no special case for noise.
        for (const auto& [fileName, shape] : { std::pair{ "sine.dat", "sine" }, std::pair{ "triangle.dat", "triangle" },
                                               std::pair{ "sawup.dat", "saw" }, std::pair{ "square.dat", "square" },
                                               std::pair{ "noise.dat", "noise" } })
            add (fileName, toBytes (makeWaveTable (shape, seedFor (fileName))), "text wave table",
                 std::string ("computed: ") + shape + " shape");
    }

    // These files are embedded exactly as read, with no parsing or checking of their content. Each
    // must be present in the models folder under the very name listed, or readFile ends the run.
    void addModels()
    {
        // The transcription networks' weights, trained on audio rendered from generated MIDI by
        // tools/training/train.py, which writes them into resources/models.
        for (const auto* fileName : { "cnn_contour_model.json", "cnn_note_model.json", "cnn_onset_1_model.json", "cnn_onset_2_model.json" })
            add (fileName, readFile (modelFolder + "/" + fileName), "JSON network weights",
                 "trained: tools/training on General MIDI renders of generated pieces");

        // The two inference models are ONNX files of our own design, written by
        // resources/models/make_detection_models.py and committed beside it.
        add ("features_model.ort", readFile (modelFolder + "/features_model.ort"), "ONNX model (opset 17)",
             "designed: windowed complex-exponential front end at 36 bins per octave, log scaling and harmonic stacking");
        add ("mmi_220500.ort", readFile (modelFolder + "/mmi_220500.ort"), "ONNX model (opset 17)",
             "designed: separation stand-in that passes the mix through to every stem");
    }

    void addShaders()
    {
        // The number beside each name is the length in bytes asked of padText, 553 for
        // Quad.vertex.glsl for instance. It is kept in this table and does not follow the source,
        // so editing a shader does not change it. Writing it as std::size_t makes the pair carry
        // that type instead of int.
        for (const auto& [fileName, bytes] : { std::pair{ "Quad.vertex.glsl", std::size_t (553) },
                                               std::pair{ "Oscilloscope.frag.sdf_line.glsl", std::size_t (11604) },
                                               std::pair{ "Blob_Displace.vertex.glsl", std::size_t (9832) },
                                               std::pair{ "Blob.frag.glsl", std::size_t (8490) } })
        {
            const auto source = readFile (shaderFolder + "/" + fileName);
            add (fileName, toBytes (padText (std::string (source.begin(), source.end()), bytes)), "GLSL 1.40 source",
                 "written for this build from the renderers' description, padded to its recorded size");
        }
    }

    void addCubeMaps()
    {
        // The second argument is the number of mip levels. The format text repeats it by hand,
        // here and in the next call, so both have to be changed together.
        add ("PP_Irradiance.dds", makeCubeMap (false, 1), "DDS cube map, DX10 header, R16G16B16A16_FLOAT, 128 x 128, 1 mip level",
             "synthetic: smooth sky environment");
        // Five levels starting at 128 x 128 halve each time: 128, 64, 32, 16 and 8 pixels a side.
        add ("PP_Radiance.dds", makeCubeMap (true, 5), "DDS cube map, DX10 header, R16G16B16A16_FLOAT, 128 x 128, 5 mip levels",
             "synthetic: sky environment with a sun widening per mip level");
    }

    // Adds the painted guide pages and the About picture first, then one generated picture per
    // name in the list. The painted ones need two of the font paths; addFonts has already required
    // both by the time this step runs.
    void addImages()
    {
        const char* files[] = {
            "eithnotes.png",
            "singlenote.png",
            "large-key-base-white.png",
            "large-key-base-white2.png",
            "large-key-base-white3.png",
            "large-key-base-white4.png",
            "large-key-base-white5.png",
            "large-key-base-white6.png",
            "large-key-base-white7.png",
            "default_pack_image.png",
            "pack_rectangle_default.png",
            "preset_pack_default_image.png",
            "knob_shadow.png",
            "slider_shadow_3_slice_2x.png",
            "handle_shadow.png",
            "line-cursor-big.png",
            "SliderBGx4.png",
            "magnifier.png",
            "black_and_white_1.png",
            "black_and_white_2.png",
            "black_and_white_3.png",
            "bricks.png",
            "concrete.png",
            "coral.png",
            "crushed_metal.png",
            "grid.png",
            "grove.png",
            "neon.png",
            "neptune.png",
            "seafoam.png",
            "spacey.png",
            "sunset.png",
            "tendo.png",
            "yellow_gold.png",
        };

        // The quick-start guide's pages and the About page's picture are the program's own
        // artwork, painted with the faces it embeds.
        const ArtFaces faces{ fontPath ("MediumLL-SemiBold.otf"), fontPath ("MediumLL-Book.otf") };
        const std::string artComment = "Orvelle artwork, drawn by the resource generator.";

        // Page numbers start at 1 and become part of the names, intro_slide_1.png to
        // intro_slide_3.png. The size in the format text is fixed here and not read from the
        // picture, so it must follow any change to the page size.
        for (int page = 1; page <= 3; ++page)
            add ("intro_slide_" + std::to_string (page) + ".png", encodePng (makeGuidePage (page, faces), 0, artComment),
                 "PNG 3040 x 2048 RGB", "artwork: " + describeGuidePage (page));

        add ("about.png", encodePng (makeAboutPicture(), 189941, artComment), "PNG 840 x 840 RGB",
             "artwork: the blob over the chord keys");

        for (const auto* fileName : files)
        {
            // A fresh, empty set means this identifier never gets the 2 for a clash. The picture
            // then depends on the file name alone, not on what was added before it; add works out
            // the entry's real identifier separately against taken.
            std::set<std::string> scratch;
            const auto identifier = makeIdentifier (fileName, scratch);
            const auto picture = makePlaceholderImage (identifier);
            // Width, height and alpha are read back from the finished picture, so the manifest
            // stays right whatever size makePlaceholderImage chooses for a name.
            add (fileName, encodePng (picture),
                 "PNG " + std::to_string (picture.width) + " x " + std::to_string (picture.height) + (picture.withAlpha ? " RGBA" : " RGB"),
                 "synthetic placeholder picture");
        }
    }

    void addIcons()
    {
        // Names come without their extension, and their case and spaces carry through to the file
        // name and the identifier. "Vintage FX 2-12" gives the file "Vintage FX 2-12.svg" and the
        // identifier Vintage_FX_212_svg: spaces and the dot turn into underscores, the hyphen is
        // dropped.
        const char* names[] = {
            "caretupdown",
            "master_slider_maximizer_handle_left",
            "master_slider_maximizer_handle_right",
            "record_icon",
            "arrowleft",
            "arrowright",
            "arrowsoutcardinal",
            "arrowuprightbold",
            "blobicon",
            "brc_logo",
            "caretcircleleft",
            "caretcircleright",
            "copy",
            "filter_key_follow_icon",
            "filter_type_bandpass",
            "filter_type_highpass",
            "filter_type_lowpass",
            "flask",
            "Knob",
            "macro_paramInverse_icon",
            "macro_paramNormal_icon",
            "macropanelicon",
            "orvelle_logo",
            "pianokeysfill",
            "pulse",
            "settingspanelicon",
            "slidershorizontal",
            "waveform",
            "waves",
            "filearrowdown",
            "filearrowup",
            "handgrabbingbold",
            "lock",
            "lockopen",
            "pausecircle",
            "playcircle",
            "pushpin",
            "pushpinfill",
            "RampTransformerIcon",
            "Chorus",
            "Compressor",
            "Crusher",
            "Delay",
            "effect_distortion_icon_small",
            "EQ",
            "grabdotsicon",
            "Grains",
            "hfaders",
            "Lazer",
            "metronomelight",
            "Noise",
            "pingponglight",
            "pluscirclelight",
            "Reverb",
            "Shimmer",
            "snowflakelight",
            "Tape",
            "Vintage FX 2-12",
            "Vintage_FX_Icon_Small",
            "Waveshaper",
            "effect_distortion_icon_filled",
            "effect_distortion_icon_filled_stretched",
            "fx_tape_animation_wheel",
            "caretrightbold",
            "fileaudiothin",
            "pencilsimplebold",
            "pluscirclethin",
            "rampicon",
            "sparkle",
            "xbold",
            "arrowdown",
            "arrowsquarein",
            "checkcirclefilled",
            "downloadsimple",
            "packs",
            "playfill",
            "star",
            "starfilled",
            "arrowcircleupright",
            "arrowupright",
            "caretright",
            "fastforward",
            "fileaudio",
            "magnifyingglass",
            "pianokeys",
            "play",
            "rewind",
            "sample_icon",
            "sample_missing_icon",
            "sampler_loop_icon",
            "sampler_zeroCrossMatching",
            "sampler_zeroCrossNotMatching",
            "saw",
            "sine",
            "speakerhighfill",
            "speakerslashfill",
            "square",
            "triangle",
            "wave_noise",
            "wave_super",
            "arrowleftbold",
            "arrowsclockwise",
            "caretcircleleftlight",
            "caretcirclerightlight",
            "caretdownbold",
            "checkcirclethin",
            "dicefive",
            "dotsthree",
            "floppydiskback",
            "folderopen",
            "foldersimple",
            "hand",
            "handpointingdown",
            "musicnotessimplebold",
            "pausefill",
            "pencil",
            "pencilsimple",
            "plus",
            "pluscircle",
            "powerbold",
            "question",
            "redo",
            "shift_n",
            "shift_s",
            "stepsbold",
            "strumbold",
            "trash",
            "undo",
            "x",
            "xcirclethin",
        };

        for (const auto* name : names)
        {
            const std::string fileName = std::string (name) + ".svg";
            // Empty for each icon, as with the pictures above, so that the drawing is tied to its
            // name and not to its place in the list.
            std::set<std::string> scratch;
            const auto identifier = makeIdentifier (fileName, scratch);
            add (fileName, toBytes (makePlaceholderSvg (identifier)), "SVG icon", "synthetic placeholder icon");
        }
    }

    // Keyed by the entry's file name, as in "MediumLL-Book.otf", with the path of the font on this
    // machine as the value.
    std::map<std::string, std::string> fontPaths;
    std::string shaderFolder;
    std::string modelFolder;
    // Identifiers given out so far, across all kinds of resource. It has to outlive the separate
    // steps, since a clash may be between a picture and an icon as well as within one list.
    std::set<std::string> taken;
    std::vector<Produced> produced;
};

// Writes the JSON by hand, one object per entry in list order. An empty list still gives valid
// JSON with an empty array.
std::string manifest (const std::vector<Produced>& produced)
{
    std::ostringstream m;
    m << "{\n  \"note\": \"Every entry is a stand-in for the program's real resource: free fonts, shaders written for this build, "
         "and synthetic recordings, tables, models and pictures made with fixed seeds.\",\n  \"entries\": [\n";

    for (std::size_t i = 0; i < produced.size(); ++i)
    {
        const auto& p = produced[i];
        // The identifier goes in unescaped because makeIdentifier leaves only ASCII letters,
        // digits and underscores. The other texts may hold quotes or backslashes and pass through
        // jsonEscape.
        m << "    { \"identifier\": \"" << p.entry.identifier << "\", \"file\": \"" << jsonEscape (p.entry.fileName)
          << "\", \"bytes\": " << p.entry.data.size() << ", \"format\": \"" << jsonEscape (p.format)
          << "\", \"standIn\": true, \"origin\": \"" << jsonEscape (p.origin) << "\" }"
          << (i + 1 < produced.size() ? "," : "") << "\n";
    }

    m << "  ]\n}\n";
    return m.str();
}
} // namespace
} // namespace orvelle::resources

// Returns 0 on success and 1 on any standard exception, so a build step that calls the tool can
// stop on failure.
int main (int argc, char** argv)
{
    using namespace orvelle::resources;

    try
    {
        std::string out, shaders, models, stamp;
        int chunks = 8;
        auto style = SourceStyle::stringLiterals;
        std::map<std::string, std::string> fonts;

        // Options come in pairs of name and value after the program name, hence the start at 1 and
        // the step of 2. A number std::stoi cannot read throws and ends in the handler below like
        // the other errors.
        for (int i = 1; i + 1 < argc; i += 2)
        {
            const std::string option = argv[i], value = argv[i + 1];

            if (option == "--out")
                out = value;
            else if (option == "--shaders")
                shaders = value;
            else if (option == "--models")
                models = value;
            else if (option == "--chunks")
                chunks = std::stoi (value);
            else if (option == "--stamp")
                stamp = value;
            else if (option == "--style")
                style = value == "arrays" ? SourceStyle::byteArrays : SourceStyle::stringLiterals;
            else if (option == "--font")
            {
                // Splits at the first equals sign, so the path may itself contain one:
                // "A.otf=/x=y/b.otf" gives the name A.otf and the path /x=y/b.otf.
                const auto equals = value.find ('=');

                if (equals == std::string::npos)
                    throw std::runtime_error ("--font needs <file name>=<path>");

                // Giving the same name twice keeps the later path, so a default can be overridden
                // further along the command line.
                fonts[value.substr (0, equals)] = value.substr (equals + 1);
            }
            else
                throw std::runtime_error ("unknown option " + option);
        }

        // Checked after the loop because the options may come in any order. Fonts are not checked
        // here; the catalogue reports the first missing one by name.
        if (out.empty() || shaders.empty() || models.empty() || chunks < 1)
            throw std::runtime_error ("usage: --out <folder> --shaders <folder> --models <folder> --chunks <n> [--style strings|arrays] [--stamp <file>] --font <name>=<path>...");

        Catalogue catalogue (fonts, shaders, models);
        const auto produced = catalogue.build();

        std::vector<Entry> entries;

        for (const auto& p : produced)
        {
            // Building the string from a begin and end pair keeps zero bytes in the data, which a
            // C string would cut short. The file keeps its original name, spaces included.
            writeFileIfChanged (out + "/files/" + p.entry.fileName, std::string (p.entry.data.begin(), p.entry.data.end()));
            // Copied, not moved, because the manifest below still reads the name, identifier and
            // size from produced.
            entries.push_back (p.entry);
        }

        writeBinaryData (entries, out, chunks, style);
        writeFileIfChanged (out + "/manifest.json", manifest (produced));

        // Written last, and only if asked for, so that a build system can take its time as proof
        // that everything above succeeded. An exception earlier skips it and leaves an old stamp
        // as it was.
        if (! stamp.empty())
        {
            std::ofstream touch (stamp, std::ios::trunc);
            touch << produced.size() << " entries\n";
        }

        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "orvelle_resource_generator: " << e.what() << "\n";
        return 1;
    }
}
