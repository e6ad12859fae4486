#include "standalone/StandaloneEngineAccess.h"

#include "core/Engine.h"
#include "core/EventBuffer.h"
#include "core/PluginProcessor.h"
#include "core/PropertyStorage.h"

namespace
{
// The engine of the program's own processor. The processor builds its whole engine, chord
// manager included, before its constructor returns, so any processor the host holds has one.
brc::Engine* findEngine (juce::AudioProcessor* processor)
{
    if (auto* ours = dynamic_cast<PluginProcessor*> (processor))
        return &ours->getEngine();

    return nullptr;
}
} // namespace

brc::PropertyStorage* StandaloneEngineAccess::getPropertyStorage (juce::AudioProcessor* processor)
{
    if (auto* engine = findEngine (processor))
        return &engine->getPropertyStorage();

    return nullptr;
}

bool StandaloneEngineAccess::canPlayNotes (juce::AudioProcessor* processor)
{
    return findEngine (processor) != nullptr;
}

bool StandaloneEngineAccess::queueComputerKeyboardNote (juce::AudioProcessor* processor, int noteNumber, bool isNoteOn)
{
    auto* engine = findEngine (processor);

    if (engine == nullptr)
        return false;

    auto& queue = engine->getUiEventQueue();

    if (isNoteOn)
    {
        // Half a step above 88 so that the helper's truncation of velocity * 127 gives 88 exactly.
        const auto velocity = ((float) noteOnVelocity + 0.5f) / 127.0f;
        brc::queueEngineNoteOnEvent (queue, noteNumber, velocity, 0, noteOnKind);
    }
    else
    {
        brc::queueEngineNoteEvent (queue, noteNumber, 0, noteOffKind);
    }

    return true;
}

int StandaloneEngineAccess::getChordPaletteOctave (juce::AudioProcessor* processor)
{
    if (auto* storage = getPropertyStorage (processor))
        return storage->getChordPaletteOctave();

    return defaultChordPaletteOctave;
}
