/*
 * Builds a module from the type name in its catalogue record: a constant table pairs each name
 * with a function that constructs the matching class, and the lookup walks that table and calls
 * the function it finds. A new type needs one row here and a constructor that takes the record and
 * the context.
 */
#include "dsp/ModuleFactory.h"

#include "dsp/sources/Adsr.h"
#include "dsp/sources/Atmosphere.h"
#include "dsp/sources/Crossfader.h"
#include "dsp/sources/KeyFollow.h"
#include "dsp/sources/Lfo.h"
#include "dsp/sources/OutModule.h"
#include "dsp/sources/PerformMod.h"
#include "dsp/sources/RoutingNodes.h"
#include "dsp/sources/Trigger.h"
#include "dsp/sources/Vca.h"

namespace brc
{
namespace
{
// Returns the base pointer whatever the class, so that every instantiation has the one signature
// Maker and can sit in the same table.
template <typename ModuleClass>
std::unique_ptr<AudioModule> make (const ModuleInfo& record, const ModuleContext& context)
{
    return std::make_unique<ModuleClass> (record, context);
}

using Maker = std::unique_ptr<AudioModule> (*) (const ModuleInfo&, const ModuleContext&);

struct TypeMaker
{
    const char* type;
    Maker maker;
};

// The routing nodes, amplifiers, envelopes and modulators, by catalogue type name.
constexpr TypeMaker makers[] = {
    { "InNode", &make<InNode> },
    { "SlotNode", &make<SlotNode> },
    { "Bypass", &make<Bypass> },
    { "GroupOut", &make<GroupOut> },
    { "OutNode", &make<OutNode> },
    { "Engines", &make<Engines> },
    { "VCA", &make<VCA> },
    { "OutModule", &make<OutModule> },
    { "Crossfader", &make<Crossfader> },
    { "ADSR", &make<ADSR> },
    { "Lfo", &make<Lfo> },
    { "KeyFollow", &make<KeyFollow> },
    { "Trigger", &make<Trigger> },
    { "PerformMod", &make<PerformMod> },
    { "Atmosphere", &make<Atmosphere> },
};
} // namespace

std::unique_ptr<AudioModule> createModulatorModule (const ModuleInfo& record, const ModuleContext& context)
{
    for (const auto& entry : makers)
        if (record.type == entry.type)
            return entry.maker (record, context);

    // A type with no row gives a null pointer, so the caller has to test the result.
    return nullptr;
}
} // namespace brc
