#include "dsp/ModuleFactory.h"

namespace brc
{
std::unique_ptr<AudioModule> createEffectModule (const ModuleInfo&, const ModuleContext&)
{
    return nullptr;
}
} // namespace brc
