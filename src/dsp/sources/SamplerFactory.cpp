/*
 * Builds the sampler module that the record's type string names, and returns null for a type that
 * is neither of the two.
 */
#include "dsp/ModuleFactory.h"

#include "dsp/sources/MultiSampler.h"
#include "dsp/sources/Sampler.h"

namespace brc
{
std::unique_ptr<AudioModule> createSamplerModule (const ModuleInfo& record, const ModuleContext& context)
{
    if (record.type == "Sampler")
        return std::make_unique<Sampler> (record, context);

    if (record.type == "MultiSampler")
        return std::make_unique<MultiSampler> (record, context);

    return nullptr;
}
} // namespace brc
