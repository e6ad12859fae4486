/*
 * Reads chord styles from the JSON files of one folder, keeps them in memory and applies them to
 * progressions by name. The constructor fills the chord name lists and calls loadStyles, which
 * passes each file to readStyleFile and keeps those that parse. A bad file is logged and skipped,
 * while a bad value inside a good file falls back to a default or is left out. If nothing loads, a
 * built-in style takes its place, so the list is not empty afterwards. applyStyle looks up the
 * style and leaves the voicing to styleops.
 */
#include "chords/ChordStyleLoader.h"

#include "core/FileAccess.h"
#include "library/FileManager.h"
#include "theory/TheoryChordSymbol.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace brc
{
namespace
{
// The position of each key is the family index used for ChordStyle::recipes and must match the
// numbers classifyChordSymbol returns.
constexpr const char* familyKeys[ChordStyle::numFamilies] = { "minor", "major", "dominant", "sus", "diminished", "other" };
constexpr int maximumNesting = 64;
constexpr juce::int64 maximumFileBytes = 4 * 1024 * 1024;

// Without a FileManager instance this is an empty File, which is no directory, so loadStyles goes
// straight to the built-in style.
juce::File defaultStylesFolder()
{
    if (auto* files = FileManager::getInstance())
        return files->getInstallFolder().getChildFile ("ChordStyles");

    return {};
}

int readInteger (const nlohmann::json& value, int fallback)
{
    if (!value.is_number())
        return fallback;

    // Reading as double accepts whole and fractional JSON numbers alike: 2.9 gives 2 and -2.9
    // gives -2. The limit of a million also leaves room for the later multiplication of an octave
    // shift by 12.
    const double d = value.get<double>();

    if (!std::isfinite (d))
        return fallback;

    // Truncated towards zero; held inside int so that a huge number cannot overflow.
    return static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, std::trunc (d)));
}

void readFlag (const nlohmann::json& object, const char* key, bool& flag)
{
    const auto it = object.find (key);

    // Only a real JSON boolean counts; 1 or "true" leaves the flag as it was. This matters for
    // ensureSeventh, which is on unless a file says false.
    if (it != object.end() && it->is_boolean())
        flag = it->get<bool>();
}

ChordStyleRecipe readRecipe (const nlohmann::json& value)
{
    ChordStyleRecipe recipe;

    // An element that is no object still yields a default recipe, so it keeps its place in the
    // list and the recipe choice, which depends on the list's size, does not shift.
    if (!value.is_object())
        return recipe;

    if (const auto it = value.find ("inversion"); it != value.end())
        recipe.inversion = readInteger (*it, recipe.inversion);
    if (const auto it = value.find ("octaveShift"); it != value.end())
        recipe.octaveShift = readInteger (*it, recipe.octaveShift);

    readFlag (value, "useClose", recipe.useClose);
    readFlag (value, "useSpread", recipe.useSpread);
    readFlag (value, "useDrop2", recipe.useDrop2);
    readFlag (value, "useDrop3", recipe.useDrop3);
    readFlag (value, "ensureSeventh", recipe.ensureSeventh);
    readFlag (value, "add9", recipe.add9);
    readFlag (value, "add13", recipe.add13);
    readFlag (value, "addFullJazz", recipe.addFullJazz);
    readFlag (value, "addFlat9", recipe.addFlat9);
    readFlag (value, "addSharp9", recipe.addSharp9);
    readFlag (value, "addSharp11", recipe.addSharp11);
    readFlag (value, "addFlat13", recipe.addFlat13);
    return recipe;
}

// A style with at least one usable pattern runs in pattern mode, and its recipes are then not
// consulted.
void readProgressionPatterns (const nlohmann::json& root, ChordStyle& style)
{
    const auto it = root.find ("progressionPatterns");

    if (it == root.end() || !it->is_array())
        return;

    for (const auto& inner : *it)
    {
        if (!inner.is_array())
            continue;

        std::vector<VoicingStep> pattern;

        // Unknown names and non-strings are dropped and the later steps move up: of
        // "drop2Voicing", "x", "octaveUp" two steps remain, and the second chord gets octaveUp.
        for (const auto& name : inner)
            if (name.is_string())
                if (const auto step = voicingStepFromName (juce::String::fromUTF8 (name.get_ref<const std::string&>().c_str())))
                    pattern.push_back (*step);

        // Keeps the rule that no stored pattern is empty; applyStyleToProgression divides by the
        // pattern's size.
        if (!pattern.empty())
            style.progressionPatterns.push_back (std::move (pattern));
    }
}

juce::String readText (const nlohmann::json& root, const char* key)
{
    const auto it = root.find (key);

    if (it == root.end() || !it->is_string())
        return {};

    const auto& text = it->get_ref<const std::string&>();
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}
} // namespace

ChordStyleLoader::ChordStyleLoader() : ChordStyleLoader (defaultStylesFolder()) {}

ChordStyleLoader::ChordStyleLoader (const juce::File& stylesFolder) : folder (stylesFolder)
{
    for (const auto& name : theory::chordTypeNames())
        chordNames.add (juce::String::fromUTF8 (name.c_str()));

    for (const auto& symbol : theory::chordTypeSymbols())
        chordSymbols.add (juce::String::fromUTF8 (symbol.c_str()));

    loadStyles();
}

const juce::StringArray& ChordStyleLoader::getNoteSpellings()
{
    static const juce::StringArray spellings { "C", "C#", "Db", "D", "D#", "Eb", "E", "F", "F#",
                                               "Gb", "G", "G#", "Ab", "A", "A#", "Bb", "B" };
    return spellings;
}

// One default recipe per family, which adds a seventh where none is present and otherwise only
// sorts the notes: 60, 64, 67 becomes 60, 64, 67, 71.
ChordStyle ChordStyleLoader::makeDefaultStyle()
{
    ChordStyle style;
    style.name = "Default";
    style.description = "Built-in fallback (install ChordStyles JSON files for richer styles)";

    for (auto& list : style.recipes)
        list.push_back (ChordStyleRecipe());

    return style;
}

std::optional<ChordStyle> ChordStyleLoader::readStyleFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    // Anyone may put a file here: only a regular file is read, and only up to the limit (a pipe
    // would hold the engine's start, a device such as /dev/zero would never end).
    juce::MemoryBlock bytes;
    juce::String problem;

    if (!FileAccess::readBytes (file, maximumFileBytes, bytes, &problem))
    {
        juce::Logger::writeToLog ("ChordStyleLoader: malformed JSON in " + path + " (it " + problem + ")");
        return std::nullopt;
    }

    const auto* begin = static_cast<const char*> (bytes.getData());
    bool tooDeep = false;
    const nlohmann::json::parser_callback_t limitDepth = [&tooDeep] (int depth, nlohmann::json::parse_event_t, nlohmann::json&)
    {
        // Returning false makes the parser discard the value, yet the remaining document could
        // still come out as a valid object. The flag records that something was cut, so the whole
        // file is refused below.
        if (depth > maximumNesting)
            tooDeep = true;

        return !tooDeep;
    };

    // The final false turns exceptions off: a syntax error gives a discarded value, which the next
    // check catches. The end pointer is passed because the bytes carry no terminator.
    auto root = nlohmann::json::parse (begin, begin + bytes.getSize(), limitDepth, false);

    if (tooDeep || root.is_discarded() || !root.is_object())
    {
        juce::Logger::writeToLog ("ChordStyleLoader: malformed JSON in " + path);
        return std::nullopt;
    }

    ChordStyle style;
    style.name = readText (root, "name");

    // readText gives an empty string for a missing, non-string or empty name alike. A name is
    // required because styles are looked up by it.
    if (style.name.isEmpty())
    {
        juce::Logger::writeToLog ("ChordStyleLoader: missing 'name' in " + path);
        return std::nullopt;
    }

    style.description = readText (root, "description");

    if (const auto recipes = root.find ("recipes"); recipes != root.end() && recipes->is_object())
    {
        for (int family = 0; family < ChordStyle::numFamilies; ++family)
        {
            // Family keys outside the table are ignored, and a family that is absent keeps an
            // empty list, for which the default recipe is used later.
            const auto list = recipes->find (familyKeys[family]);

            if (list != recipes->end() && list->is_array())
                for (const auto& element : *list)
                    style.recipes[family].push_back (readRecipe (element));
        }
    }

    readProgressionPatterns (root, style);
    return style;
}

void ChordStyleLoader::loadStyles()
{
    std::vector<ChordStyle> loaded;

    if (folder.isDirectory())
    {
        auto files = FileAccess::listFolder (folder, juce::File::findFiles, false, "*.json");
        // A folder listing has no guaranteed order. Sorting by path makes the style order
        // repeatable and settles duplicate names, since findStyle returns the first match.
        std::sort (files.begin(), files.end(),
                   [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });

        for (const auto& file : files)
            if (auto style = readStyleFile (file))
                loaded.push_back (std::move (*style));
    }

    if (loaded.empty())
    {
        juce::Logger::writeToLog ("ChordStyleLoader: no styles found on disk; using built-in Default fallback");
        loaded.push_back (makeDefaultStyle());
    }

    // The new list is built aside and swapped in at the end. Pointers obtained from findStyle
    // before a reload are invalid after this line.
    styles = std::move (loaded);
}

// The match is exact and case-sensitive. The pointer refers into styles and is not the caller's to
// delete.
const ChordStyle* ChordStyleLoader::findStyle (const juce::String& name) const
{
    for (const auto& style : styles)
        if (style.name == name)
            return &style;

    return nullptr;
}

// An unknown style name is not an error: the progression comes back as it was, just as for an
// empty name.
juce::Array<Chord> ChordStyleLoader::applyStyle (const juce::Array<Chord>& progression, const juce::String& styleName,
                                                 int variationIndex) const
{
    if (progression.isEmpty() || styleName.isEmpty())
        return progression;

    if (const auto* style = findStyle (styleName))
        return styleops::applyStyleToProgression (*style, progression, variationIndex);

    return progression;
}
} // namespace brc
