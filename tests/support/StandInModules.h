#pragma once

#include "graph/AudioModule.h"
#include "graph/ParamLookup.h"

#include <memory>

namespace brc
{
/** Stand-in modules for the test rigs: one per catalogue type, with the type's ports and activity
    rules and the plainest behaviour, so that graph, wiring and engine tests run without DSP. The
    product never builds them: its factory makes the real module of every catalogue type.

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
*/
namespace standins
{
    /** The stand-in for the record's type, or null for a type the catalogue does not have.
        The module's own "on" parameter (where its type has one) is found through lookupParam,
        which may be empty. Message thread; allocates. */
    std::unique_ptr<AudioModule> createStandInModule (const ModuleInfo& record, const ParamLookup& lookupParam);
} // namespace standins
} // namespace brc
