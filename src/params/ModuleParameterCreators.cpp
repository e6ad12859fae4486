/*
 * Creates the parameter objects from the static row tables, one table per module type.
 * createAllParameters walks the module catalogue and calls createModuleParameters for each visited
 * module, which turns every row of its table into a parameter through createParameterFromRow. The
 * two text helpers translate a row's text kind into the conversion functions for its value type.
 * The macros belong to no module and are added by a separate call to createMacroParameters. New
 * parameters are appended to the caller's list, which owns them.
 */
#include "params/ModuleParameterCreators.h"

#include "core/Identifiers.h"
#include "graph/ModuleCatalogue.h"
#include "params/ParameterIds.h"
#include "params/RangeHelpers.h"
#include "params/ValueTexts.h"

namespace brc
{
namespace
{
using ParamTables::ParamRow;
using ParamTables::ParamType;
using ParamTables::TextPair;

// Maps a row's text kind to a float formatter. Kinds meant for integers, and classDefault, fall
// back to the plain number text. The switch has no default label, so a compiler with switch
// warnings can point out an enumerator that is added but not handled.
ValueTexts::FloatText floatTextOf (TextPair text)
{
    using F = ValueTexts::FloatText;

    switch (text)
    {
        case TextPair::percent:      return F::percent;
        case TextPair::wholePercent: return F::wholePercent;
        case TextPair::finePercent:  return F::finePercent;
        case TextPair::crossfade:    return F::crossfade;
        case TextPair::time:         return F::time;
        case TextPair::hertz:        return F::hertz;
        case TextPair::fineHertz:    return F::fineHertz;
        case TextPair::gain:         return F::gain;
        case TextPair::decibel:      return F::decibel;
        case TextPair::exactDecibel: return F::exactDecibel;
        case TextPair::degrees:      return F::degrees;
        case TextPair::cents:        return F::cents;
        case TextPair::integer:      return F::integer;
        case TextPair::number:
        case TextPair::classDefault:
        case TextPair::semitones:
        case TextPair::octaves:
        case TextPair::wholeHertz:
        case TextPair::plainInteger:
            break;
    }

    return F::number;
}

// The integer counterpart of floatTextOf: only semitones, octaves and wholeHertz have texts of
// their own, and every other kind listed, `integer` and `plainInteger` included, gets the plain
// integer pair.
ValueTexts::IntPair intTextOf (TextPair text)
{
    switch (text)
    {
        case TextPair::semitones:  return ValueTexts::makeIntPair (ValueTexts::IntText::semitones);
        case TextPair::octaves:    return ValueTexts::makeIntPair (ValueTexts::IntText::octaves);
        case TextPair::wholeHertz: return ValueTexts::makeIntPair (ValueTexts::IntText::wholeHertz);
        case TextPair::classDefault:
        case TextPair::percent:
        case TextPair::wholePercent:
        case TextPair::finePercent:
        case TextPair::crossfade:
        case TextPair::time:
        case TextPair::hertz:
        case TextPair::fineHertz:
        case TextPair::gain:
        case TextPair::decibel:
        case TextPair::exactDecibel:
        case TextPair::degrees:
        case TextPair::cents:
        case TextPair::number:
        case TextPair::integer:
        case TextPair::plainInteger:
            break;
    }

    return ValueTexts::makeIntegerPair();
}
} // namespace

std::unique_ptr<AudioParam> createParameterFromRow (const ParamRow& row, juce::ValueTree& params,
                                                    juce::UndoManager* undoManager, const juce::String& parameterID,
                                                    const juce::String& name)
{
    switch (row.type)
    {
        case ParamType::floatParam:
        {
            // The range must exist before the texts, which read its start and end, and it is moved
            // into the parameter only afterwards.
            auto range = RangeHelpers::makeRange (row.rangeKind, row.minValue, row.maxValue);
            // Typed texts are read into the parameter's own range (see ValueTexts).
            auto texts = ValueTexts::makeFloatPair (floatTextOf (row.text), range.start, range.end);
            return std::make_unique<FloatParam> (params, undoManager, parameterID, name, std::move (range),
                                                 row.versionHint, row.defaultValue, row.hostLabel,
                                                 std::move (texts.toText), std::move (texts.fromText), row.modulatable);
        }

        case ParamType::intParam:
        {
            auto texts = intTextOf (row.text);
            // Rows store their numbers as floating point. The casts drop any fraction towards
            // zero, so 2.9 would become 2; limits and defaults of integer rows should be whole
            // numbers.
            return std::make_unique<IntParam> (params, undoManager, parameterID, name, (int) row.minValue,
                                               (int) row.maxValue, row.versionHint, (int) row.defaultValue,
                                               row.hostLabel, std::move (texts.toText), std::move (texts.fromText),
                                               row.modulatable);
        }

        case ParamType::boolParam:
            // The numeric default becomes a switch state at 0.5: a row value of 1 starts on and 0
            // starts off. The two null arguments stand where the other types pass their text
            // functions.
            return std::make_unique<BoolParam> (params, undoManager, parameterID, name, row.versionHint,
                                                row.defaultValue >= 0.5f, row.hostLabel, nullptr, nullptr,
                                                row.modulatable);

        case ParamType::choiceParam:
            // The default is the index of a choice, counted in the order splitChoices returns
            // them. The row's limits, text kind, host label and modulatable flag play no part for
            // this type.
            return ChoiceParam::create (params, undoManager, parameterID, name, ParamTables::splitChoices (row.choices),
                                        row.versionHint, (int) row.defaultValue);
    }

    // Reached only by a type value outside the four cases above.
    return nullptr;
}

// Appends one parameter per table row, in row order, and returns how many were added. A module
// type without a table is normal: it returns 0 and leaves the list as it was. Ids and names
// combine the module's record with the row's key and label, so modules of the same type can share
// one table.
int createModuleParameters (juce::ValueTree& params, juce::UndoManager* undoManager, ParameterList& list,
                            const ModuleInfo& record)
{
    const auto* table = ParamTables::findTable (record.type);

    if (table == nullptr)
        return 0;

    for (const auto& row : *table)
        list.push_back (createParameterFromRow (row, params, undoManager, buildModuleParamId (record, row.key),
                                                buildModuleParamName (record, row.label)));

    return (int) table->numRows;
}

ParameterList createAllParameters (juce::ValueTree& presetTree, juce::UndoManager* undoManager)
{
    // The child is created without the undo manager, so setting up the parameters leaves no undo
    // step, although the parameters themselves receive the manager.
    auto params = presetTree.getOrCreateChildWithName (ids::PARAMS, nullptr);
    ParameterList list;
    // Only reserves capacity to avoid reallocation while filling; it is not a limit, and the list
    // may grow past it.
    list.reserve (920);

    // Both ends are inclusive, hence the "- 1" in the calls below. The list order is catalogue
    // index first, then row order within each module.
    const auto visit = [&] (int first, int last)
    {
        for (int index = first; index <= last; ++index)
            createModuleParameters (params, undoManager, list, getModuleInfo (index));
    };

    // Voices 1 to 32 (26 to 729) share voice 0's parameters and are not visited.
    visit (0, catalogue::firstVoiceIndex + catalogue::modulesPerVoice - 1);
    // Resumes after the skipped voices and runs to the last catalogue entry.
    visit (catalogue::firstInsertIndex, numCatalogueModules - 1);
    return list;
}

// Both macros get the same set-up: a linear range of 0 to 1, a default of 0, percent text and no
// modulation input flag. The 0 to 1 range matches the position that MacroManager clamps to before
// it works out its targets.
void createMacroParameters (juce::ValueTree& params, juce::UndoManager* undoManager, ParameterList& list)
{
    for (const auto& [id, name] : { std::pair { MacroParamIds::macroA, MacroParamIds::macroAName },
                                    std::pair { MacroParamIds::macroB, MacroParamIds::macroBName } })
    {
        auto range = RangeHelpers::makeRange ("linear", 0.0f, 1.0f);
        // As in createParameterFromRow, the range's limits are read here before the range is moved
        // away in the next statement.
        auto texts = ValueTexts::makeFloatPair (ValueTexts::FloatText::percent, range.start, range.end);
        list.push_back (std::make_unique<FloatParam> (params, undoManager, id, name, std::move (range), 1, 0.0f,
                                                      juce::String(), std::move (texts.toText),
                                                      std::move (texts.fromText), false));
    }
}
} // namespace brc
