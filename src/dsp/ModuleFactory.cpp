/*
 * Asks the four group factories in turn and returns the first module one of them makes, or null
 * when none answers.
 */
#include "dsp/ModuleFactory.h"

namespace brc
{
std::unique_ptr<AudioModule> createModule (const ModuleInfo& record, const ModuleContext& context)
{
    using Factory = std::unique_ptr<AudioModule> (*) (const ModuleInfo&, const ModuleContext&);

    for (Factory factory : { &createModulatorModule, &createOscillatorModule, &createSamplerModule, &createEffectModule })
        if (auto module = factory (record, context))
            return module;

    return nullptr;
}
} // namespace brc
