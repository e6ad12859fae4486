/*
 * Passes note events through untouched and forwards two application settings to the processor. The
 * constructor registers this object with the property storage and the destructor removes it, so
 * the engine must outlive it. A notification carries just a setting's name, so the callback reads
 * the current value from storage before passing it on.
 */
#include "core/standins/ChordManager.h"

#include "core/Engine.h"
#include "core/PluginProcessor.h"
#include "core/PropertyStorage.h"
#include "core/TransformerPlaybackControl.h"

namespace brc
{
ChordManager::ChordManager (juce::ValueTree& tree, Engine& ownerEngine)
    : presetTree (tree),
      engine (ownerEngine)
{
    engine.getPropertyStorage().addActionListener (this);
}

ChordManager::~ChordManager()
{
    engine.getPropertyStorage().removeActionListener (this);
}

EventBuffer* ChordManager::processBlock (EventBuffer& blockEvents, int, int, double)
{
    return &blockEvents;
}

void ChordManager::prepareToPlay (int newSampleRate, int)
{
    sampleRate.store (newSampleRate);
}

void ChordManager::deactivateTransformer (int blackKeyNote)
{
    // With no active transformer getActiveKey is -1, so without the first test a note of -1 would
    // count as a match.
    if (blackKeyNote != -1 && transformerPlayer.getActiveKey() == blackKeyNote)
        transformerPlayer.deactivate();
}

void ChordManager::syncUnsavedPaletteFlag()
{
}

void ChordManager::actionListenerCallback (const juce::String& settingName)
{
    // The processor is reached through its control interface; one that does not implement it gets
    // no settings.
    auto* control = dynamic_cast<TransformerPlaybackControl*> (engine.getProcessor());

    if (control == nullptr)
        return;

    auto& settings = engine.getPropertyStorage();

    if (settingName == PropertyStorage::getKeyName (PropertyStorage::disableTransformerOnPlayback))
        control->setDisableTransformerOnPlayback (static_cast<bool> (settings.getValue (PropertyStorage::disableTransformerOnPlayback, true)));
    else if (settingName == PropertyStorage::getKeyName (PropertyStorage::outputTransformerMidi))
        control->setOutputTransformerMidi (static_cast<bool> (settings.getValue (PropertyStorage::outputTransformerMidi, false)));
}
} // namespace brc
