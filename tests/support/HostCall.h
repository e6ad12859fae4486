#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvelle::test
{
/** Renders one block as a plug-in host's audio thread does: under the processor's callback lock,
    which JUCE's plug-in wrappers and its audio player hold around every block. The engine hands
    out effects' working memory and changes cables under the same lock, so a test thread that
    renders without it races the message thread in a way no host does. */
inline void processAsAHost (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock hostLock (processor.getCallbackLock());
    processor.processBlock (buffer, midi);
}
} // namespace orvelle::test
