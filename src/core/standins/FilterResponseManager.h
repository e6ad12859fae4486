// The least form of an EQ band's response manager until the visualisers are built: it keeps the
// catalogue record of its master EQ module and computes nothing.

#pragma once

#include "graph/ModuleInfo.h"

namespace brc
{
class Engine;

/** The frequency response of one master EQ band, for the EQ display. In this form it only
    remembers which module it belongs to. Thread: message thread. */
class FilterResponseManager
{
public:
    FilterResponseManager (Engine& engine, const ModuleInfo& eqModuleInfo);
    ~FilterResponseManager();

    const ModuleInfo& getModuleInfo() const noexcept { return info; }

private:
    Engine& engine;
    const ModuleInfo info;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseManager)
};
} // namespace brc
