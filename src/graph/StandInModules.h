#pragma once

#include "graph/AudioModule.h"

#include <functional>
#include <memory>

namespace brc
{
/** Finds a host parameter by its id, or gives null. Message thread (module construction). */
using ParamLookup = std::function<AudioParam* (const juce::String& paramId)>;

/** Stand-in modules: one per catalogue type, used until the type's DSP module exists.

    Each carries the ports of its type, in the type's port order, and the type's activity rules,
    with the least honest behaviour: the routing nodes, bypasses, crossfader, output module and
    the effects copy input k to output k, the limiter folds channels 2 and 3 onto 0 and 1, the
    input node takes its channels from the work buffer, the amplifiers and the group output add
    their inputs into the work buffer, and the sound sources and modulators output silence.
    processInactive clears every output.

    Activity: Engines, Sampler, MultiSampler, AnalogOscillator, Atmosphere, Bypass, Noise and
    every effect use their own "on" parameter as enable parameter; Sampler, MultiSampler and
    AnalogOscillator are inactive unless their own "on" reads exactly 1; SlotNode and Lfo are
    always active; AnalogFilter, VCA and the other types have no enable parameter.

    Replacing a type by its real module only means making createStandInModule's caller create
    the real class for that type name.
*/
namespace standins
{
    /** The stand-in for the record's type, or null for a type the catalogue does not have.
        The module's own "on" parameter (where its type has one) is found through lookupParam,
        which may be empty. Message thread; allocates. */
    std::unique_ptr<AudioModule> createStandInModule (const ModuleInfo& record, const ParamLookup& lookupParam);
} // namespace standins
} // namespace brc
