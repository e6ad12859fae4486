#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace brc
{
class AudioParam;

/** Finds a host parameter by its id, or gives null. Message thread (module construction). */
using ParamLookup = std::function<AudioParam* (const juce::String& paramId)>;
} // namespace brc
