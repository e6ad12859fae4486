#include "dsp/ModuleFactory.h"
#include "dsp/effects/Limiter.h"

namespace brc
{
std::unique_ptr<AudioModule> createEffectModule (const ModuleInfo& record, const ModuleContext& context)
{
    if (record.type == "Limiter")
        return std::make_unique<Limiter> (record, context);

    return nullptr;
}
} // namespace brc
