#include "dsp/ModuleFactory.h"
#include "dsp/effects/Crusher.h"
#include "dsp/effects/Eq.h"
#include "dsp/effects/Limiter.h"
#include "dsp/effects/OTTCompressor.h"

namespace brc
{
std::unique_ptr<AudioModule> createEffectModule (const ModuleInfo& record, const ModuleContext& context)
{
    if (record.type == "Limiter")
        return std::make_unique<Limiter> (record, context);

    if (record.type == "Eq")
        return std::make_unique<Eq> (record, context);

    if (record.type == "OTTCompressor")
        return std::make_unique<OTTCompressor> (record, context);

    if (record.type == "Crusher")
        return std::make_unique<Crusher> (record, context);

    return nullptr;
}
} // namespace brc
