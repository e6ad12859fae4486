/*
 * Builds the module that matches a record's type string, passing record and context on to its
 * constructor; an unmatched type gives null, so the result needs a test before use.
 */
#include "dsp/ModuleFactory.h"

#include "dsp/sources/AnalogFilter.h"
#include "dsp/sources/AnalogOscillator.h"
#include "dsp/sources/Noise.h"

namespace brc
{
std::unique_ptr<AudioModule> createOscillatorModule (const ModuleInfo& record, const ModuleContext& context)
{
    if (record.type == "AnalogOscillator")
        return std::make_unique<AnalogOscillator> (record, context);

    if (record.type == "AnalogFilter")
        return std::make_unique<AnalogFilter> (record, context);

    if (record.type == "Noise")
        return std::make_unique<Noise> (record, context);

    return nullptr;
}
} // namespace brc
