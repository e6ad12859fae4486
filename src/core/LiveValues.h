#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace brc
{
/** The live meter values the editor reads, by name: level, group, module instance and value
    name joined by "_" ("MasterFx_MasterFx0_Crossfader1_rmsOut1B"), each with its index 0..7 (the
    two insert chains' output levels, then the master crossfader's input levels A and B). The
    engine resolves each name once to the address of the module's float.

    The one map of the process, made on first use (thread-safe) and kept until the end. Any
    thread. */
const std::map<juce::String, int>& liveValueNames();
} // namespace brc
