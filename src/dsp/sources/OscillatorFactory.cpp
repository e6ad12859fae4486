#include "dsp/ModuleFactory.h"

namespace brc
{
std::unique_ptr<AudioModule> createOscillatorModule (const ModuleInfo&, const ModuleContext&)
{
    return nullptr;
}
} // namespace brc
