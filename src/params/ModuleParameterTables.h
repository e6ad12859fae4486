#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/*  The parameter set of every module type, as data.

    Each module type that has host parameters has one table; every catalogue instance of the type
    gets the same rows, in table order. The order of the rows is the order of the host parameters
    (hosts address them by index), and the keys and defaults are part of every stored preset, so
    rows are only ever appended at a type's end with a higher version hint.

    Thread: any (constant data).
*/
namespace brc::ParamTables
{
enum class ParamType
{
    floatParam,
    intParam,
    boolParam,
    choiceParam
};

/** The value-text pair a row's parameter is made with. `classDefault` leaves the class's own
    texts (On/Off for a Bool, the choice texts for a Choice). */
enum class TextPair
{
    classDefault,
    percent,
    wholePercent,
    finePercent,
    crossfade,
    time,
    hertz,
    fineHertz,
    gain,
    decibel,
    exactDecibel,
    degrees,
    cents,
    number,
    integer,
    semitones,
    octaves,
    wholeHertz,
    plainInteger   ///< the bare whole number ("3"), for counts and modes
};

/** A Choice row whose `choices` point here takes the program-wide list of impulse-response
    names instead of a list of its own. */
inline constexpr char impulseResponseNames[] = "<impulse response names>";

struct ParamRow
{
    const char* key;          ///< the id ends in the key with its first letter upper-cased
    const char* label;        ///< the text after " | " in the host name
    ParamType type;
    const char* rangeKind;    ///< Float: the unit name its range is made from; else empty
    float minValue;           ///< Float and Int: the range's start
    float maxValue;           ///< Float and Int: the range's end
    float defaultValue;       ///< plain default (Bool 0 or 1, Choice the index); may lie outside the range
    const char* hostLabel;    ///< the unit label the host sees
    TextPair text;
    bool modulatable;
    const char* choices;      ///< Choice: one text split at every comma, nothing trimmed
    int versionHint;
};

struct ModuleParamTable
{
    const char* typeName;
    const ParamRow* rows;
    std::size_t numRows;

    const ParamRow* begin() const noexcept { return rows; }
    const ParamRow* end() const noexcept { return rows + numRows; }
};

/** The table of the module type, or null for a type without parameters ("GroupOut", "InNode",
    "SlotNode", "OutNode"). */
const ModuleParamTable* findTable (const juce::String& typeName);

/** Every table, in no particular order. */
const ModuleParamTable* allTablesBegin();
const ModuleParamTable* allTablesEnd();

/** The choice texts of a Choice row, split at every comma with nothing trimmed, so an entry
    that follows ", " keeps its leading blank; `impulseResponseNames` gives the program-wide list
    of impulse-response names. Every reader of a row's choices goes through here. */
juce::StringArray splitChoices (const char* choices);
} // namespace brc::ParamTables
