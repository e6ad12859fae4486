#include "library/instruments/SfzImport.h"

#include "chords/SfzOpcodes.h"
#include "detect/audio/Mp3AudioFormat.h"
#include "library/FileManager.h"
#include "theory/TheoryNote.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <map>
#include <set>

namespace brc
{
namespace
{
void setIfFound (const juce::String& line, const char* opcode, juce::String& field)
{
    const auto value = findKeyValue (line, opcode);

    if (value.isNotEmpty())
        field = value;
}

juce::String unquoted (juce::String text)
{
    text = text.trim();

    if (text.length() >= 2 && (text[0] == '"' || text[0] == '\'') && text.getLastCharacter() == text[0])
        text = text.substring (1, text.length() - 1).trim();

    return text;
}

/** True for texts that name a place outside the folder they are read against. */
bool isRootedOrUrl (const juce::String& text)
{
    return text.startsWithChar ('/') || text.startsWithChar ('~') || text.contains ("://")
           || (text.length() > 1 && juce::CharacterFunctions::isLetter (text[0]) && text[1] == ':');
}

juce::File findByName (const juce::File& folder, const juce::String& fileName, int depth)
{
    if (! folder.isDirectory() || fileName.isEmpty())
        return {};

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        if (file.getFileName().equalsIgnoreCase (fileName))
            return file;

    if (depth <= 0)
        return {};

    for (const auto& sub : folder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (auto found = findByName (sub, fileName, depth - 1); found != juce::File())
            return found;

    return {};
}

/** A MIDI note from a number or a note name (C4 = 60); absent for anything else. */
std::optional<int> noteValue (const juce::String& text)
{
    if (text.isEmpty())
        return std::nullopt;

    return theory::noteOrNumberToMidi (text.trim().toStdString());
}

std::optional<juce::int64> wholeNumber (const juce::String& text)
{
    const auto t = text.trim();

    if (t.isEmpty() || ! t.containsOnly ("-+0123456789"))
        return std::nullopt;

    return t.getLargeIntValue();
}

/** The text with every $name of the defines replaced (longest names first). */
juce::String substitute (const juce::String& line, const std::vector<std::pair<juce::String, juce::String>>& defines)
{
    if (defines.empty() || ! line.containsChar ('$'))
        return line;

    auto result = line;

    for (const auto& [name, value] : defines)
        result = result.replace (name, value);

    return result;
}

/** Splits one line into the text before its first header and one piece per header ("<region>
    sample=a.wav"), each starting with its header. */
juce::StringArray splitAtHeaders (const juce::String& line)
{
    juce::StringArray pieces;
    int pieceStart = 0;

    for (int i = 0; i < line.length(); ++i)
    {
        if (line[i] != '<')
            continue;

        int j = i + 1;

        while (j < line.length() && (juce::CharacterFunctions::isLetter (line[j]) || line[j] == '_'))
            ++j;

        if (j > i + 1 && j < line.length() && line[j] == '>')
        {
            pieces.add (line.substring (pieceStart, i));
            pieceStart = i;
            i = j;
        }
    }

    pieces.add (line.substring (pieceStart));
    return pieces;
}

enum class Section
{
    none,
    control,
    global,
    master,
    group,
    region,
    other
};

struct Reader
{
    juce::AudioFormatManager formats;
    Reader() { registerBasicAudioFormats (formats); }

    /** Length in frames of a readable audio file, else 0. */
    juce::int64 lengthOf (const juce::File& file)
    {
        if (file == juce::File() || ! file.existsAsFile())
            return 0;

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        return reader != nullptr ? reader->lengthInSamples : 0;
    }
};

double fraction (juce::int64 frames, juce::int64 length)
{
    return juce::jlimit (0.0, 1.0, (double) frames / (double) length);
}
} // namespace

void applySfzGroupOpcodes (const juce::String& line, SfzGroup& group)
{
    setIfFound (line, "lokey", group.lokey);
    setIfFound (line, "hikey", group.hikey);
    setIfFound (line, "key", group.key);
    setIfFound (line, "lovel", group.lovel);
    setIfFound (line, "hivel", group.hivel);
    setIfFound (line, "pitch_keycenter", group.pitch_keycenter);
    setIfFound (line, "offset", group.offset);
    setIfFound (line, "end", group.end);
    setIfFound (line, "volume", group.volume);
    setIfFound (line, "tune", group.tune);
    setIfFound (line, "trigger", group.trigger);
}

void applySfzRegionOpcodes (const juce::String& line, SfzRegion& region)
{
    setIfFound (line, "sample", region.sample);
    setIfFound (line, "lokey", region.lokey);
    setIfFound (line, "hikey", region.hikey);
    setIfFound (line, "key", region.key);
    setIfFound (line, "lovel", region.lovel);
    setIfFound (line, "hivel", region.hivel);
    setIfFound (line, "pitch_keycenter", region.pitch_keycenter);
    setIfFound (line, "offset", region.offset);
    setIfFound (line, "end", region.end);
    setIfFound (line, "volume", region.volume);
    setIfFound (line, "tune", region.tune);
    setIfFound (line, "trigger", region.trigger);
    setIfFound (line, "loop_mode", region.loop_mode);
    setIfFound (line, "loop_start", region.loop_start);
    setIfFound (line, "loop_end", region.loop_end);
}

juce::File resolveSfzSamplePath (const juce::File& sfzFile, const juce::String& defaultPath, const juce::String& sampleText)
{
    const auto text = unquoted (sampleText).replaceCharacter ('\\', '/');
    const auto base = unquoted (defaultPath).replaceCharacter ('\\', '/');
    const auto folder = sfzFile.getParentDirectory();

    if (text.isEmpty() || isRootedOrUrl (text) || text.containsChar (0))
        return {};

    auto existing = [] (const juce::File& f) { return f.existsAsFile() ? f : juce::File(); };

    if (base.isNotEmpty() && ! isRootedOrUrl (base))
        if (auto f = existing (folder.getChildFile (base).getChildFile (text)); f != juce::File())
            return f;

    if (auto f = existing (folder.getChildFile (text)); f != juce::File())
        return f;

    return findByName (folder, text.fromLastOccurrenceOf ("/", false, false), 3);
}

juce::String SampleCopyNames::nameFor (const juce::File& readable, const juce::String& shownName)
{
    if (auto known = nameOfSource.find (readable.getFullPathName()); readable != juce::File() && known != nameOfSource.end())
        return known->second;

    auto baseName = juce::File::createLegalFileName (readable != juce::File() ? readable.getFileName() : shownName);

    if (baseName.isEmpty() || baseName == "." || baseName == "..")
        baseName = "sample.wav";

    auto fileName = baseName;

    for (int n = 2; usedNames.count (fileName.toLowerCase()) > 0; ++n)
        fileName = FileManager::numberedFileName (baseName, n);

    usedNames.insert (fileName.toLowerCase());

    if (readable != juce::File())
        nameOfSource[readable.getFullPathName()] = fileName;

    return fileName;
}

Instrument::Ptr parseSfzFile (const juce::File& sfzFile, juce::UndoManager* undoManager, juce::String* error)
{
    auto fail = [error] (const juce::String& why) -> Instrument::Ptr
    {
        if (error != nullptr)
            *error = why;
        return nullptr;
    };

    const juce::String noRegions ("Failed to parse the SFZ file. Check that it contains valid <region> blocks.");

    if (! sfzFile.existsAsFile() || sfzFile.getSize() <= 0)
        return fail (noRegions);

    if (sfzFile.getSize() > maxSfzFileBytes)
        return fail ("The SFZ file is too large to be an instrument definition.");

    const auto text = sfzFile.loadFileAsString();

    if (text.isEmpty())
        return fail (noRegions);

    juce::StringArray lines;
    lines.addLines (text);

    std::vector<std::pair<juce::String, juce::String>> defines; // longest names first
    std::vector<SfzRegion> regions;
    juce::String defaultPath;
    SfzGroup group;
    SfzRegion region;
    bool inRegion = false;
    int groupCount = 0;
    auto section = Section::none;

    auto endRegion = [&]
    {
        if (inRegion && region.sample.isNotEmpty())
            regions.push_back (region);

        inRegion = false;
    };

    auto readOpcodes = [&] (const juce::String& piece)
    {
        const auto t = piece.trim();

        if (t.isEmpty())
            return;

        switch (section)
        {
            case Section::control:
            {
                const auto value = findKeyValue (t, "default_path");

                if (value.isNotEmpty())
                    defaultPath = unquoted (value);
                break;
            }
            case Section::group: applySfzGroupOpcodes (t, group); break;
            case Section::region: applySfzRegionOpcodes (t, region); break;
            case Section::none:
            case Section::global:
            case Section::master:
            case Section::other: break;
        }
    };

    for (auto raw : lines)
    {
        // A "//" comment runs to the end of the line; a group header's comment names the group.
        const auto comment = raw.contains ("//") ? raw.fromFirstOccurrenceOf ("//", false, false).trim() : juce::String();
        auto line = raw.upToFirstOccurrenceOf ("//", false, false).trim();

        if (line.isEmpty())
            continue;

        if (line.startsWithChar ('#'))
        {
            const auto directive = line.upToFirstOccurrenceOf (" ", false, false).trim();

            if (directive == "#include")
                return fail ("The SFZ file uses #include, which this import does not follow. Combine the included files into one .sfz file.");

            if (directive == "#define")
            {
                const auto rest = line.fromFirstOccurrenceOf ("#define", false, false).trim();
                const auto name = rest.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("\t", false, false).trim();
                const auto value = rest.substring (name.length()).trim();

                if (! name.startsWithChar ('$') || name.length() < 2)
                    return fail ("The SFZ file has a #define this import cannot read: " + line);

                defines.erase (std::remove_if (defines.begin(), defines.end(), [&] (const auto& d) { return d.first == name; }), defines.end());
                defines.emplace_back (name, value);
                std::stable_sort (defines.begin(), defines.end(), [] (const auto& a, const auto& b) { return a.first.length() > b.first.length(); });
                continue;
            }

            continue; // other directives carry nothing this import reads
        }

        line = substitute (line, defines);

        for (const auto& piece : splitAtHeaders (line))
        {
            if (! piece.startsWithChar ('<'))
            {
                readOpcodes (piece);
                continue;
            }

            const auto header = piece.upToFirstOccurrenceOf (">", true, false).toLowerCase();
            const auto rest = piece.fromFirstOccurrenceOf (">", false, false).trim();
            endRegion();

            if (header == "<control>")
                section = Section::control;
            else if (header == "<global>")
                section = Section::global;
            else if (header == "<master>")
                section = Section::master;
            else if (header == "<group>")
            {
                group = SfzGroup();
                group.name = comment;
                ++groupCount;
                section = Section::group;
            }
            else if (header == "<region>")
            {
                region = SfzRegion();

                for (auto [field, from] : { std::pair { &region.lokey, &group.lokey }, { &region.hikey, &group.hikey },
                                            { &region.key, &group.key }, { &region.pitch_keycenter, &group.pitch_keycenter },
                                            { &region.offset, &group.offset }, { &region.end, &group.end },
                                            { &region.volume, &group.volume }, { &region.lovel, &group.lovel },
                                            { &region.hivel, &group.hivel }, { &region.tune, &group.tune },
                                            { &region.trigger, &group.trigger } })
                    if (from->isNotEmpty())
                        *field = *from;

                region.groupName = group.name;
                region.groupIndex = groupCount;
                inRegion = true;
                section = Section::region;
            }
            else
                section = Section::other;

            readOpcodes (rest);
        }
    }

    endRegion();

    if (regions.empty())
        return fail (noRegions);

    auto tree = Instrument::createInstrumentTree (sfzFile.getFileNameWithoutExtension(), "Default", juce::Uuid().toString(), "Imported",
                                                  "Default", nullptr);
    tree.removeProperty ("description", nullptr);
    std::map<int, juce::ValueTree> groupsByIndex;
    SampleCopyNames copyNames;
    Reader reader;

    for (const auto& r : regions)
    {
        auto& groupTree = groupsByIndex[r.groupIndex];

        if (! groupTree.isValid())
            groupTree = juce::ValueTree ("group");

        const auto source = resolveSfzSamplePath (sfzFile, defaultPath, r.sample);
        const auto length = reader.lengthOf (source);
        const auto readable = length > 0 ? source : juce::File();

        // The copy's name: the source's own file name, made unique among this instrument's files.
        const auto shownName = unquoted (r.sample).replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
        const auto fileName = copyNames.nameFor (readable, shownName);

        juce::ValueTree s ("sample");
        s.setProperty ("pathFromJson", readable.getFullPathName(), nullptr);
        s.setProperty ("path", "Samples/" + fileName, nullptr);
        s.setProperty ("sourceSample", shownName, nullptr);

        const auto key = noteValue (r.key);
        s.setProperty ("loNote", noteValue (r.lokey).value_or (key.value_or (0)), nullptr);
        s.setProperty ("hiNote", noteValue (r.hikey).value_or (key.value_or (127)), nullptr);
        s.setProperty ("rootNote", noteValue (r.pitch_keycenter).value_or (key.value_or (60)), nullptr);
        s.setProperty ("loVel", (int) juce::jlimit ((juce::int64) 0, (juce::int64) 127, wholeNumber (r.lovel).value_or (0)), nullptr);
        s.setProperty ("hiVel", (int) juce::jlimit ((juce::int64) 0, (juce::int64) 127, wholeNumber (r.hivel).value_or (127)), nullptr);

        // offset is the first frame played, end the last one (both in frames).
        double start = 0.0, end = 1.0;

        if (length > 0)
        {
            if (const auto offset = wholeNumber (r.offset); offset.has_value() && *offset > 0)
                start = fraction (*offset, length);

            if (const auto last = wholeNumber (r.end); last.has_value() && *last >= 0 && fraction (*last + 1, length) > start)
                end = fraction (*last + 1, length);
        }

        s.setProperty ("start", start, nullptr);
        s.setProperty ("end", end, nullptr);

        if (r.volume.isNotEmpty())
            s.setProperty ("volume", r.volume, nullptr);

        if (r.tune.isNotEmpty() && std::isfinite (r.tune.getDoubleValue()))
        {
            s.setProperty ("tune", r.tune, nullptr);
            s.setProperty ("fineTune", juce::jlimit (-100.0, 100.0, r.tune.getDoubleValue()) / 100.0, nullptr);
        }

        if (r.trigger.isNotEmpty())
            s.setProperty ("trigger", r.trigger, nullptr);

        if (r.groupName.isNotEmpty())
            s.setProperty ("sourceGroupName", r.groupName, nullptr);

        // Loop: the region's loop points, else the file's first "smpl" loop; never for no_loop or
        // one_shot.
        const auto mode = r.loop_mode.trim();
        bool loop = false;
        juce::String loopMode = mode;
        juce::int64 loopFirst = 0, loopLast = 0;

        if (length > 0 && ! mode.equalsIgnoreCase ("no_loop") && ! mode.equalsIgnoreCase ("one_shot"))
        {
            const auto a = wholeNumber (r.loop_start), b = wholeNumber (r.loop_end);

            if (a.has_value() && b.has_value())
            {
                loop = true;
                loopFirst = *a;
                loopLast = *b;

                if (loopMode.isEmpty())
                    loopMode = "loop_continuous";
            }
            else if (const auto info = Instrument::readWavLoopPoints (readable); info.found)
            {
                loop = true;
                loopFirst = info.start;
                loopLast = info.end;
                loopMode = info.type == 1 ? "loop_pingpong" : "loop_continuous";
            }
        }

        if (loop)
        {
            const auto loopStart = fraction (loopFirst, length);
            auto loopEnd = fraction (loopLast + 1, length);

            if (loopStart >= loopEnd)
                loopEnd = juce::jmax (loopStart, juce::jmin (1.0, loopStart + 1.0 / (double) length));

            s.setProperty ("loopEnabled", true, nullptr);
            s.setProperty ("loopStart", loopStart, nullptr);
            s.setProperty ("loopEnd", loopEnd, nullptr);

            if (loopMode.isNotEmpty())
                s.setProperty ("loopMode", loopMode, nullptr);
        }
        else
        {
            s.setProperty ("loopEnabled", false, nullptr);
            s.setProperty ("loopStart", 0.0, nullptr);
            s.setProperty ("loopEnd", 1.0, nullptr);
        }

        groupTree.appendChild (s, nullptr);
    }

    juce::ValueTree groupsTree ("groups");

    for (auto& [index, g] : groupsByIndex)
        groupsTree.appendChild (g, nullptr);

    tree.appendChild (groupsTree, nullptr);
    Instrument::Ptr instrument (new Instrument (Instrument::deepCopyTree (tree), sfzFile.getSiblingFile ("mapping.xml"), undoManager));
    return instrument;
}
} // namespace brc
