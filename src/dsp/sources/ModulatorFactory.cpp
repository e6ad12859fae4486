#include "dsp/ModuleFactory.h"

namespace brc
{
std::unique_ptr<AudioModule> createModulatorModule (const ModuleInfo&, const ModuleContext&)
{
    return nullptr;
}
} // namespace brc
