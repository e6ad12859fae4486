#include "library/instruments/SfzImport.h"

#include "chords/SfzOpcodes.h"
#include "detect/audio/OutsideAudio.h"
#include "core/FileAccess.h"
#include "library/FileManager.h"
#include "theory/TheoryNote.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brc
{
namespace
{
bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed (std::string_view text) noexcept
{
    while (! text.empty() && isBlank (text.front()))
        text.remove_prefix (1);

    while (! text.empty() && isBlank (text.back()))
        text.remove_suffix (1);

    return text;
}

juce::String toJuce (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

void setIfFound (std::string_view line, std::string_view opcode, juce::String& field)
{
    const auto value = findKeyValueUtf8 (line, opcode);

    if (! value.empty())
        field = toJuce (value);
}

void applyGroupOpcodes (std::string_view line, SfzGroup& group)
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

void applyRegionOpcodes (std::string_view line, SfzRegion& region)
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

/**
    The #define table of one file. A name is "$" and at least one more character, none of them
    blank or "$". A value has the names defined before it replaced once, when it is defined; a
    line has every "$" that starts a defined name replaced by that name's value (the longest name
    that fits), in one pass from the left, and what a replacement brings in is not read again. So
    expanding costs time in proportion to the text it makes, and that text is counted: the file
    is refused once its expansions pass the size limit of a whole file.

    Names are found with prefix hashes of the text after each "$" (a seed of the process's own,
    so the hashes cannot be aimed at), and every hit is compared in full.
*/
class Defines
{
public:
    explicit Defines (juce::int64 budgetBytes) : budget (budgetBytes) {}

    bool empty() const noexcept { return values.empty(); }

    /** False when the value would pass the budget. */
    bool define (std::string_view name, std::string_view value)
    {
        std::string expanded;

        if (! expand (value, expanded))
            return false;

        auto [entry, isNew] = values.insert_or_assign (std::string (name), std::move (expanded));

        if (isNew)
            byHash.emplace (hashOf (name), &*entry);

        return true;
    }

    /** The line with its names replaced (into out); false when the budget is passed. */
    bool expand (std::string_view line, std::string& out)
    {
        out.clear();
        std::size_t copiedUpTo = 0;

        for (auto at = line.find ('$'); at != std::string_view::npos; at = line.find ('$', at + 1))
        {
            auto runEnd = at + 1;

            while (runEnd < line.size() && ! isBlank (line[runEnd]) && line[runEnd] != '$')
                ++runEnd;

            const auto* entry = longestNameAt (line, at, runEnd);

            if (entry == nullptr)
                continue;

            if (! spend ((juce::int64) entry->second.size()))
                return false;

            out.append (line.substr (copiedUpTo, at - copiedUpTo));
            out.append (entry->second);
            copiedUpTo = at + entry->first.size();
        }

        const auto rest = line.substr (juce::jmin (copiedUpTo, line.size()));

        if (! spend ((juce::int64) rest.size()))
            return false;

        out.append (rest);
        return true;
    }

private:
    using Entry = std::pair<const std::string, std::string>;

    std::uint64_t hashOf (std::string_view text) const noexcept
    {
        std::uint64_t h = 0;

        for (auto c : text)
            h = h * multiplier + (unsigned char) c + 1;

        return h;
    }

    /** The longest defined name that starts at line[at] and ends by runEnd, or null. Time in
        proportion to runEnd - at (plus full comparisons of the hash hits). */
    const Entry* longestNameAt (std::string_view line, std::size_t at, std::size_t runEnd)
    {
        prefixHashes.clear();
        std::uint64_t h = 0;

        for (auto i = at; i < runEnd; ++i)
        {
            h = h * multiplier + (unsigned char) line[i] + 1;
            prefixHashes.push_back (h);
        }

        for (auto length = prefixHashes.size(); length >= 2; --length)
        {
            const auto range = byHash.equal_range (prefixHashes[length - 1]);

            for (auto it = range.first; it != range.second; ++it)
                if (it->second->first.size() == length && line.compare (at, length, it->second->first) == 0)
                    return it->second;
        }

        return nullptr;
    }

    bool spend (juce::int64 bytes) noexcept
    {
        budget -= bytes;
        return budget >= 0;
    }

    juce::int64 budget;
    const std::uint64_t multiplier = (std::uint64_t) juce::Random::getSystemRandom().nextInt64() | 1u;
    std::map<std::string, std::string> values;
    std::unordered_multimap<std::uint64_t, const Entry*> byHash;
    std::vector<std::uint64_t> prefixHashes;
};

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

/** A MIDI note from a number or a note name (C4 = 60); absent for anything else. */
std::optional<int> noteValue (const juce::String& text)
{
    if (text.isEmpty())
        return std::nullopt;

    return theory::noteOrNumberToMidi (text.trim().toStdString());
}

/** A whole number of frames or steps, held to +-10^18: a file may write any number of digits,
    and the callers add to what they get (the frame after the last one). */
std::optional<juce::int64> wholeNumber (const juce::String& text)
{
    const auto t = text.trim();

    if (t.isEmpty() || ! t.containsOnly ("-+0123456789"))
        return std::nullopt;

    constexpr juce::int64 limit = 1000000000000000000LL;
    const auto* p = t.toRawUTF8();
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;

    // Digits up to the first character that is none (a second sign ends the number, as JUCE's
    // reading did).
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value >= limit / 10 ? limit : juce::jmin (limit, value * 10 + (*p - '0'));

    return negative ? -value : value;
}

/** Splits one line into the text before its first header and one piece per header ("<region>
    sample=a.wav"), each starting with its header. One pass over the line. */
std::vector<std::string_view> splitAtHeaders (std::string_view line)
{
    std::vector<std::string_view> pieces;
    std::size_t pieceStart = 0;

    for (auto i = line.find ('<'); i != std::string_view::npos; i = line.find ('<', i + 1))
    {
        auto j = i + 1;

        while (j < line.size() && (juce::CharacterFunctions::isLetter ((juce::juce_wchar) (unsigned char) line[j]) || line[j] == '_'))
            ++j;

        if (j > i + 1 && j < line.size() && line[j] == '>')
        {
            pieces.push_back (line.substr (pieceStart, i - pieceStart));
            pieceStart = i;
            i = j;
        }
    }

    pieces.push_back (line.substr (pieceStart));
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

/** The audio files the regions name, each opened once however many regions share it. */
struct Reader
{
    std::map<juce::String, juce::int64> lengths;
    std::map<juce::String, Instrument::WavLoopInfo> loops;

    /** Length in frames of a readable audio file (at most what the file holds), else 0. Only a
        regular file whose header passes the screen is read. */
    juce::int64 lengthOf (const juce::File& file)
    {
        if (file == juce::File())
            return 0;

        const auto [known, isNew] = lengths.emplace (file.getFullPathName(), 0);

        if (isNew)
            if (const auto opened = OutsideAudio::open (file); opened.reader != nullptr)
                known->second = opened.reader->lengthInSamples;

        return known->second;
    }

    Instrument::WavLoopInfo loopOf (const juce::File& file)
    {
        const auto [known, isNew] = loops.emplace (file.getFullPathName(), Instrument::WavLoopInfo());

        if (isNew)
            known->second = Instrument::readWavLoopPoints (file);

        return known->second;
    }
};

double fraction (juce::int64 frames, juce::int64 length)
{
    return juce::jlimit (0.0, 1.0, (double) frames / (double) length);
}
} // namespace

void applySfzGroupOpcodes (const juce::String& line, SfzGroup& group)
{
    const auto text = line.toStdString();
    applyGroupOpcodes (text, group);
}

void applySfzRegionOpcodes (const juce::String& line, SfzRegion& region)
{
    const auto text = line.toStdString();
    applyRegionOpcodes (text, region);
}

SfzSampleFinder::SfzSampleFinder (const juce::File& sfzFileToUse) :
    sfzFile (sfzFileToUse), folder (sfzFileToUse.getParentDirectory())
{
}

juce::File SfzSampleFinder::resolve (const juce::String& defaultPath, const juce::String& sampleText)
{
    const auto key = defaultPath + "\n" + sampleText;

    if (const auto known = resolved.find (key); known != resolved.end())
        return known->second;

    return resolved[key] = find (defaultPath, sampleText);
}

juce::File SfzSampleFinder::find (const juce::String& defaultPath, const juce::String& sampleText)
{
    const auto text = unquoted (sampleText).replaceCharacter ('\\', '/');
    const auto base = unquoted (defaultPath).replaceCharacter ('\\', '/');

    if (text.isEmpty() || isRootedOrUrl (text) || text.containsChar (0))
        return {};

    // A path the file writes may climb out of its folder (a default path of "../Samples"), but it
    // must name a regular file: a pipe or device is never taken for a sample.
    auto existing = [] (const juce::File& f) { return FileAccess::kindOfTarget (f) == FileKind::regularFile ? f : juce::File(); };

    if (base.isNotEmpty() && ! isRootedOrUrl (base))
        if (auto f = existing (folder.getChildFile (base).getChildFile (text)); f != juce::File())
            return f;

    if (auto f = existing (folder.getChildFile (text)); f != juce::File())
        return f;

    if (! indexed)
    {
        indexed = true;
        int budget = maxFilesLookedAt;
        index (folder, 3, budget);
    }

    const auto found = byName.find (text.fromLastOccurrenceOf ("/", false, false).toLowerCase());
    return found != byName.end() ? found->second : juce::File();
}

void SfzSampleFinder::index (const juce::File& dir, int depth, int& budget)
{
    // The search by name stays inside the folder of the .sfz file: folder links are not entered
    // and a file link counts only when it leads to a regular file inside that folder. A folder's
    // files come before its subfolders, and the first file of a name wins.
    juce::Array<juce::File> subfolders;

    for (const auto& file : FileAccess::listFolder (dir, juce::File::findFilesAndDirectories, false))
    {
        if (--budget < 0)
            return;

        const auto kind = FileAccess::kindOfEntry (file);

        if (kind == FileKind::folder)
            subfolders.add (file);
        else if (kind == FileKind::regularFile || (kind == FileKind::link && FileAccess::findProblem (file, folder).isEmpty()))
            byName.emplace (file.getFileName().toLowerCase(), file);
    }

    if (depth <= 0)
        return;

    for (const auto& sub : subfolders)
        index (sub, depth - 1, budget);
}

juce::File resolveSfzSamplePath (const juce::File& sfzFile, const juce::String& defaultPath, const juce::String& sampleText)
{
    return SfzSampleFinder (sfzFile).resolve (defaultPath, sampleText);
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

    if (! sfzFile.existsAsFile())
        return fail (noRegions);

    // Read through FileAccess: a pipe or device named .sfz is refused, and so is a file that
    // holds more than the limit (whatever size the file system reports).
    juce::String loaded, problem;

    if (! FileAccess::readText (sfzFile, maxSfzFileBytes, loaded, &problem))
        return fail (problem.startsWith ("is larger") ? juce::String ("The SFZ file is too large to be an instrument definition.")
                                                      : "The SFZ file cannot be read: it " + problem + ".");

    if (loaded.isEmpty())
        return fail (noRegions);

    const auto utf8 = loaded.toStdString();
    loaded = {};
    return parseSfzText (utf8.data(), utf8.size(), sfzFile, undoManager, error);
}

Instrument::Ptr parseSfzText (const char* utf8, std::size_t numBytes, const juce::File& sfzFile, juce::UndoManager* undoManager,
                              juce::String* error)
{
    auto fail = [error] (const juce::String& why) -> Instrument::Ptr
    {
        if (error != nullptr)
            *error = why;
        return nullptr;
    };

    const juce::String noRegions ("Failed to parse the SFZ file. Check that it contains valid <region> blocks.");

    if (utf8 == nullptr || numBytes == 0)
        return fail (noRegions);

    if ((juce::int64) numBytes > maxSfzFileBytes)
        return fail ("The SFZ file is too large to be an instrument definition.");

    // The text is read as UTF-8 bytes through views: every step below is linear in the length of
    // the text it reads, however long a line is. Pieces of it become juce::Strings, which take
    // UTF-8 on trust, so it is made valid first.
    const auto valid = FileAccess::validUtf8 (utf8, numBytes);
    const std::string_view text (valid);

    Defines defines (maxSfzFileBytes);
    const juce::String tooLarge ("The SFZ file's #define values expand to more than " + juce::String (maxSfzFileBytes / (1024 * 1024))
                                 + " MB of text, which this import does not read.");
    std::vector<SfzRegion> regions;
    juce::String defaultPath;
    SfzGroup group;
    SfzRegion region;
    bool inRegion = false;
    int groupCount = 0;
    auto section = Section::none;
    std::string expanded;

    auto endRegion = [&]
    {
        if (inRegion && region.sample.isNotEmpty())
            regions.push_back (region);

        inRegion = false;
    };

    const juce::String tooManyRegions ("The SFZ file holds more than " + juce::String (maxSfzRegions)
                                       + " regions with a sample, more than this import reads.");

    auto readOpcodes = [&] (std::string_view piece)
    {
        const auto t = trimmed (piece);

        if (t.empty())
            return;

        switch (section)
        {
            case Section::control:
            {
                const auto value = findKeyValueUtf8 (t, "default_path");

                if (! value.empty())
                    defaultPath = unquoted (toJuce (value));
                break;
            }
            case Section::group: applyGroupOpcodes (t, group); break;
            case Section::region: applyRegionOpcodes (t, region); break;
            case Section::none:
            case Section::global:
            case Section::master:
            case Section::other: break;
        }
    };

    for (std::size_t lineStart = 0; lineStart < text.size();)
    {
        // CR, LF or CR LF end a line.
        auto lineEnd = text.find_first_of ("\r\n", lineStart);

        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();

        const auto raw = text.substr (lineStart, lineEnd - lineStart);
        lineStart = lineEnd + (text.compare (lineEnd, 2, "\r\n") == 0 ? 2 : 1);

        // A "//" comment runs to the end of the line; a group header's comment names the group.
        const auto commentAt = raw.find ("//");
        const auto comment = commentAt != std::string_view::npos ? trimmed (raw.substr (commentAt + 2)) : std::string_view();
        auto line = trimmed (raw.substr (0, commentAt));

        if (line.empty())
            continue;

        if (line.front() == '#')
        {
            const auto directive = line.substr (0, line.find_first_of (" \t"));

            if (directive == "#include")
                return fail ("The SFZ file uses #include, which this import does not follow. Combine the included files into one .sfz file.");

            if (directive == "#define")
            {
                const auto rest = trimmed (line.substr (directive.size()));
                const auto name = rest.substr (0, rest.find_first_of (" \t"));
                const auto value = trimmed (rest.substr (name.size()));

                if (name.size() < 2 || name.front() != '$' || name.find ('$', 1) != std::string_view::npos)
                    return fail ("The SFZ file has a #define this import cannot read: " + toJuce (line.substr (0, 200)));

                if (! defines.define (name, value))
                    return fail (tooLarge);

                continue;
            }

            continue; // other directives carry nothing this import reads
        }

        if (! defines.empty() && line.find ('$') != std::string_view::npos)
        {
            if (! defines.expand (line, expanded))
                return fail (tooLarge);

            line = expanded;
        }

        for (const auto piece : splitAtHeaders (line))
        {
            if (piece.empty() || piece.front() != '<')
            {
                readOpcodes (piece);
                continue;
            }

            const auto close = piece.find ('>');
            const auto header = toJuce (piece.substr (0, close + 1)).toLowerCase();
            const auto rest = piece.substr (close + 1);
            endRegion();

            // Each region costs its share in every later step (the mapping, its objects, the
            // rescan): a set far larger than any real one is refused as soon as it shows.
            if (regions.size() > (size_t) maxSfzRegions)
                return fail (tooManyRegions);

            if (header == "<control>")
                section = Section::control;
            else if (header == "<global>")
                section = Section::global;
            else if (header == "<master>")
                section = Section::master;
            else if (header == "<group>")
            {
                group = SfzGroup();
                group.name = toJuce (comment);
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

    if (regions.size() > (size_t) maxSfzRegions)
        return fail (tooManyRegions);

    if (regions.empty())
        return fail (noRegions);

    auto tree = Instrument::createInstrumentTree (sfzFile.getFileNameWithoutExtension(), "Default", juce::Uuid().toString(), "Imported",
                                                  "Default", nullptr);
    tree.removeProperty ("description", nullptr);
    std::map<int, juce::ValueTree> groupsByIndex;
    SampleCopyNames copyNames;
    Reader reader;
    SfzSampleFinder finder (sfzFile);

    for (const auto& r : regions)
    {
        auto& groupTree = groupsByIndex[r.groupIndex];

        if (! groupTree.isValid())
            groupTree = juce::ValueTree ("group");

        const auto source = finder.resolve (defaultPath, r.sample);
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
            else if (const auto info = reader.loopOf (readable); info.found)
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
