#pragma once

#include "graph/AudioModule.h"
#include "graph/ParamLookup.h"

#include <memory>

namespace brc
{
class Engine;

/** What a module constructor may use besides its catalogue record. */
struct ModuleContext
{
    /** Finds a host parameter by id; null when there is none. May be empty in tests. */
    ParamLookup lookupParam;

    /** The owning engine, for modules that reach managers or the transport; null in tests
        that build modules on their own. */
    Engine* engine = nullptr;

    AudioParam* findParam (const juce::String& paramId) const { return lookupParam ? lookupParam (paramId) : nullptr; }
};

/** Makes the DSP module of the record's type, or null for a type the catalogue does not have.
    Message thread; allocates. */
std::unique_ptr<AudioModule> createModule (const ModuleInfo& record, const ModuleContext& context);

/** The factories of each group of module types. Each answers null for a type it does not make,
    so that createModule can ask the next one. */
std::unique_ptr<AudioModule> createModulatorModule (const ModuleInfo& record, const ModuleContext& context);
std::unique_ptr<AudioModule> createOscillatorModule (const ModuleInfo& record, const ModuleContext& context);
std::unique_ptr<AudioModule> createSamplerModule (const ModuleInfo& record, const ModuleContext& context);
std::unique_ptr<AudioModule> createEffectModule (const ModuleInfo& record, const ModuleContext& context);
} // namespace brc
