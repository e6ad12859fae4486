#pragma once

#include "graph/ModuleInfo.h"
#include "params/AudioParam.h"
#include "params/ModuleParameterTables.h"

#include <memory>
#include <vector>

/*  Parameter creators: every module type's host parameters made from its table.

    A creator reads the catalogue record only to build ids and host names; every instance of a
    type gets the same set in the same order. It registers no listener and reads no other data.
    Message thread (the parameters append their "PARAM" children to the tree); allocates.
*/
namespace brc
{
using ParameterList = std::vector<std::unique_ptr<AudioParam>>;

/** Makes the parameter of one table row with the given id and host name. */
std::unique_ptr<AudioParam> createParameterFromRow (const ParamTables::ParamRow& row, juce::ValueTree& params,
                                                    juce::UndoManager* undoManager, const juce::String& parameterID,
                                                    const juce::String& name);

/** Appends the parameters of the module `record` to `list`, in table order. Types without
    parameters ("GroupOut", "InNode", "SlotNode", "OutNode") append nothing. Returns how many
    were appended. */
int createModuleParameters (juce::ValueTree& params, juce::UndoManager* undoManager, ParameterList& list,
                            const ModuleInfo& record);

/** Every module parameter, in host order: the "PARAMS" child of `presetTree` is taken (or
    created, without undo) and the creator of each catalogue entry is called for the indexes 0 to
    25 (the modulation group and voice 0, whose per-voice parameters serve every voice) and 730
    to 825 (the two insert chains and the master chain). The macros are not included. */
ParameterList createAllParameters (juce::ValueTree& presetTree, juce::UndoManager* undoManager);

/** Appends the two macro parameters, "macroA" and then "macroB": floats from 0 to 1 in steps of
    0.001, default 0, percent texts, not modulatable. */
void createMacroParameters (juce::ValueTree& params, juce::UndoManager* undoManager, ParameterList& list);
} // namespace brc
