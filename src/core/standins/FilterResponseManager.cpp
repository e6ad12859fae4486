/*
 * Stores its own copy of the module record, so the caller's ModuleInfo need not outlive this
 * object.
 */
#include "core/standins/FilterResponseManager.h"

namespace brc
{
FilterResponseManager::FilterResponseManager (Engine& ownerEngine, const ModuleInfo& eqModuleInfo)
    : engine (ownerEngine),
      info (eqModuleInfo)
{
    juce::ignoreUnused (engine);
}

FilterResponseManager::~FilterResponseManager() = default;
} // namespace brc
