#pragma once

#include <juce_core/juce_core.h>

namespace brc::ShaderSources
{
/** The embedded GLSL 1.40 texts. Any thread; allocates. */
juce::String quadVertex();
juce::String oscilloscopeFragment();
juce::String blobDisplaceVertex();
juce::String blobFragment();
} // namespace brc::ShaderSources
