/*
 * Turns the type name in a module record into a newly built effect, which the caller then owns.
 */
#include "dsp/ModuleFactory.h"
#include "dsp/effects/Chorus.h"
#include "dsp/effects/Crusher.h"
#include "dsp/effects/Delay.h"
#include "dsp/effects/Lazer.h"
#include "dsp/effects/Eq.h"
#include "dsp/effects/Limiter.h"
#include "dsp/effects/OTTCompressor.h"
#include "dsp/effects/Reverb.h"
#include "dsp/effects/Shimmer.h"
#include "dsp/grains/Grains.h"
#include "dsp/tube/TubeDistortion.h"
#include "dsp/effects/TapeDrive.h"
#include "dsp/effects/Vintage.h"
#include "dsp/effects/Waveshaper.h"

namespace brc
{
// The comparison is exact and case-sensitive, so "delay" does not build a Delay. The names differ
// from one another, so at most one branch matches and their order has no effect on the result. A
// new effect needs its header included above and a branch here; without the branch its records end
// at the null return.
std::unique_ptr<AudioModule> createEffectModule (const ModuleInfo& record, const ModuleContext& context)
{
    if (record.type == "Limiter")
        return std::make_unique<Limiter> (record, context);

    if (record.type == "Eq")
        return std::make_unique<Eq> (record, context);

    if (record.type == "OTTCompressor")
        return std::make_unique<OTTCompressor> (record, context);

    if (record.type == "Reverb")
        return std::make_unique<Reverb> (record, context);

    if (record.type == "Shimmer")
        return std::make_unique<Shimmer> (record, context);

    if (record.type == "Delay")
        return std::make_unique<Delay> (record, context);

    if (record.type == "Chorus")
        return std::make_unique<Chorus> (record, context);

    if (record.type == "Lazer")
        return std::make_unique<Lazer> (record, context);

    if (record.type == "Grains")
        return std::make_unique<Grains> (record, context);

    if (record.type == "Crusher")
        return std::make_unique<Crusher> (record, context);

    if (record.type == "TubeDistortion")
        return std::make_unique<TubeDistortion> (record, context);

    if (record.type == "TapeDrive")
        return std::make_unique<TapeDrive> (record, context);

    if (record.type == "Vintage")
        return std::make_unique<Vintage> (record, context);

    if (record.type == "Waveshaper")
        return std::make_unique<Waveshaper> (record, context);

    // Null means the type is not one of the effects listed here, not that building one failed.
    // Callers have to test for it before using the module.
    return nullptr;
}
} // namespace brc
