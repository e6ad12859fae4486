#include "library/PresetManager.h"

#include "core/CheckedXml.h"
#include "core/standins/PresetPack.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

namespace brc
{
namespace
{
const juce::Identifier pluginStateType ("PLUGINSTATE");

const juce::StringArray scaleModeNames { "Major", "Minor", "Ionian", "Dorian", "Phrygian", "Lydian",
                                         "Mixolydian", "Aeolian", "Locrian", "Melodic Minor", "Harmonic Minor" };

// Semitone steps of the eleven session scales, in mode order (1 = Major).
constexpr int scaleSteps[11][7] {
    { 2, 2, 1, 2, 2, 2, 1 }, // Major
    { 2, 1, 2, 2, 1, 2, 2 }, // Minor
    { 2, 2, 1, 2, 2, 2, 1 }, // Ionian
    { 2, 1, 2, 2, 2, 1, 2 }, // Dorian
    { 1, 2, 2, 2, 1, 2, 2 }, // Phrygian
    { 2, 2, 2, 1, 2, 2, 1 }, // Lydian
    { 2, 2, 1, 2, 2, 1, 2 }, // Mixolydian
    { 2, 1, 2, 2, 1, 2, 2 }, // Aeolian
    { 1, 2, 2, 1, 2, 2, 2 }, // Locrian
    { 2, 1, 2, 2, 2, 2, 1 }, // Melodic Minor
    { 2, 1, 2, 2, 1, 3, 1 }, // Harmonic Minor
};

// How often the message thread looks for a queued load that the audio thread has started.
constexpr int queuedLoadPollMs = 5;

juce::String nameOf (const juce::ValueTree& preset)
{
    return preset.getProperty (ids::name).toString();
}
} // namespace

//==============================================================================
PresetExtras::PresetExtras (const juce::ValueTree& extrasTree)
    : tree (extrasTree)
{
    tree.addListener (this);
    refresh();
}

PresetExtras::~PresetExtras()
{
    tree.removeListener (this);
}

juce::ValueTree PresetExtras::createDefaultTree()
{
    juce::ValueTree extras (ids::PRESETEXTRAS);
    extras.setProperty (ids::sessionKey, "C", nullptr);
    extras.setProperty (ids::sessionScale, "Major", nullptr);
    extras.setProperty (ids::lock, false, nullptr);
    extras.setProperty (ids::chordLock, false, nullptr);
    extras.setProperty (ids::currentPalettePath, "", nullptr);
    extras.setProperty (ids::isInlinePalette, false, nullptr);
    extras.setProperty (ids::quantizeNotesToScale, false, nullptr);
    extras.setProperty (ids::activeTransformerType, -999, nullptr);
    return extras;
}

void PresetExtras::setQuantizeNotesToScale (bool shouldQuantize)
{
    if (! tree.hasProperty (ids::quantizeNotesToScale) || static_cast<bool> (tree[ids::quantizeNotesToScale]) != shouldQuantize)
        tree.setProperty (ids::quantizeNotesToScale, shouldQuantize, nullptr);
}

juce::String PresetExtras::getSessionKeyName() const { return tree[ids::sessionKey].toString(); }
juce::String PresetExtras::getSessionScaleName() const { return tree[ids::sessionScale].toString(); }

int PresetExtras::getActiveTransformerType() const
{
    return tree.hasProperty (ids::activeTransformerType) ? static_cast<int> (tree[ids::activeTransformerType]) : -999;
}

void PresetExtras::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree == tree && property == ids::quantizeNotesToScale)
        refresh();
}

void PresetExtras::valueTreeRedirected (juce::ValueTree&)
{
    refresh();
}

void PresetExtras::refresh()
{
    quantizeNotesToScale = static_cast<bool> (tree.getProperty (ids::quantizeNotesToScale, false));
}

//==============================================================================
PresetManager::PresetManager()
{
    // Old transactions are in practice never dropped: the limits only guard against runaway
    // memory use, not against a long editing session.
    undoManager.setMaxNumberOfStoredUnits (std::numeric_limits<int>::max(), 10000);

    presetExtras = new PresetExtras (PresetExtras::createDefaultTree());
    rebuildScaleTables();
    startTimer (queuedLoadPollMs);
}

PresetManager::~PresetManager()
{
    stopTimer();
    *alive = false;
}

void PresetManager::addPresetStateListener (PresetStateListener* listener)
{
    if (listener != nullptr)
        presetState.addListener (listener);
}

void PresetManager::removePresetStateListener (PresetStateListener* listener)
{
    presetState.removeListener (listener);
}

void PresetManager::updatePresetState (const juce::ValueTree& newState)
{
    if (! newState.isValid())
    {
        juce::Logger::writeToLog ("PresetManager::updatePresetState refused an invalid preset state");
        return;
    }

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && ! messageManager->isThisTheMessageThread())
    {
        // The alive flag is written and read on the message thread only, so a manager deleted
        // before the call runs is seen as gone rather than used after it was freed.
        juce::MessageManager::callAsync ([this, stillAlive = alive, newState]
                                         {
                                             if (*stillAlive)
                                                 applyPresetState (newState); });
        return;
    }

    applyPresetState (newState);
}

void PresetManager::applyPresetState (const juce::ValueTree& newState)
{
    presetState = newState;
    undoManager.clearUndoHistory();
    presetLoading = false;

    juce::Logger::writeToLog ("notifyPresetLoadFinished: " + nameOf (presetState));
    sendActionMessage ("PresetManager::presetLoadFinished");
}

//==============================================================================
bool PresetManager::notifyPresetLoadStart()
{
    if (restoringHostState.load())
    {
        juce::Logger::writeToLog ("PresetManager::notifyPresetLoadStart blocked - DAW restoration in progress");
        return false;
    }

    if (presetLoading.load())
        return false;

    presetLoading = true;
    juce::Logger::writeToLog ("PresetManager::notifyPresetLoadStart");
    sendActionMessage ("PresetManager::presetLoadStart");
    return true;
}

void PresetManager::loadPresetFromFilteredList (int index, bool)
{
    if (presetLoadQueued.load())
    {
        juce::Logger::writeToLog ("loadPresetFromFilteredList: preset already in queue: " + juce::String (index));
        return;
    }

    // The catalogue is not built yet: the filtered list is always empty.
    if (getNumFilteredPresets() == 0)
        return;
}

void PresetManager::queuePresetLoad (const juce::ValueTree& presetStateToLoad)
{
    if (! presetStateToLoad.isValid())
        return;

    if (presetLoadQueued.load() || queuedLoadStarted.load())
    {
        juce::Logger::writeToLog ("loadPresetFromFilteredList: preset already in queue: " + nameOf (presetStateToLoad));
        return;
    }

    juce::Logger::writeToLog ("addingPresetToQueue: " + nameOf (presetStateToLoad));
    queuedPreset = presetStateToLoad;
    presetLoadQueued = true;
}

bool PresetManager::loadPresetSync (const juce::ValueTree& presetStateToLoad)
{
    if (! presetStateToLoad.isValid() || ! notifyPresetLoadStart())
        return false;

    juce::Logger::writeToLog ("loadPresetSync: " + nameOf (presetStateToLoad));
    applyPresetState (presetStateToLoad);
    return true;
}

bool PresetManager::startQueuedPresetLoad() noexcept
{
    // The audio thread's half of the start: the loading state is entered here, so that the next
    // block is already silent; the log line, the announcement and the switch itself follow on
    // the message thread.
    if (! presetLoadQueued.load() || restoringHostState.load() || presetLoading.load())
        return false;

    presetLoading = true;
    queuedLoadStarted = true;
    presetLoadQueued = false;
    return true;
}

void PresetManager::timerCallback()
{
    if (! queuedLoadStarted.load())
        return;

    auto preset = queuedPreset;
    queuedPreset = {};

    juce::Logger::writeToLog ("PresetManager::notifyPresetLoadStart");
    sendActionMessage ("PresetManager::presetLoadStart");

    if (preset.isValid())
        applyPresetState (preset);
    else
        presetLoading = false;

    queuedLoadStarted = false;
}

//==============================================================================
void PresetManager::getStateInformation (juce::MemoryBlock& destination)
{
    juce::ValueTree state (pluginStateType);
    state.appendChild (presetState.createCopy(), nullptr);

    if (presetExtras != nullptr)
        state.appendChild (presetExtras->getState().createCopy(), nullptr);

    if (instanceSettings.isValid())
        state.appendChild (instanceSettings.createCopy(), nullptr);

    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);

    juce::Logger::writeToLog ("Saving DAW Preset: " + nameOf (presetState));
}

void PresetManager::loadPresetFromMemory (const void* data, int sizeInBytes)
{
    restoringHostState = true;

    std::unique_ptr<juce::XmlElement> xml;

    if (data != nullptr && sizeInBytes >= 9)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));

        if (length > 0)
        {
            const auto textSize = juce::jmin (static_cast<size_t> (length), static_cast<size_t> (sizeInBytes - 8));
            xml = CheckedXml::parse (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (textSize)),
                                     "the host's plug-in state");
        }
    }

    if (xml == nullptr)
    {
        restoringHostState = false;
        juce::Logger::writeToLog ("PresetManager::loadPresetFromMemory: nullptr root element");
        return;
    }

    const auto state = juce::ValueTree::fromXml (*xml);

    if (! state.isValid())
    {
        restoringHostState = false;
        juce::Logger::writeToLog ("PresetManager::loadPresetFromMemory invalid pluginState!");
        return;
    }

    // The preset is taken out of the saved document, so that the live tree has no parent.
    const auto preset = state.getChildWithName (ids::PRESET).createCopy();

    if (! preset.isValid())
    {
        restoringHostState = false;
        juce::Logger::writeToLog ("PresetManager::loadPresetFromMemory invalid PRESET state!");
        return;
    }

    juce::Logger::writeToLog ("PresetManager::loadPresetFromMemory name: " + nameOf (preset));

    const auto extras = state.getChildWithName (ids::PRESETEXTRAS);
    const auto settings = state.getChildWithName (ids::INSTANCESETTINGS);

    juce::MessageManager::callAsync ([this, stillAlive = alive, preset, extras, settings]
                                     {
                                         if (*stillAlive)
                                             applyHostState (preset, extras, settings); });
}

void PresetManager::applyHostState (const juce::ValueTree& presetTree, const juce::ValueTree& extrasTree,
                                    const juce::ValueTree& instanceSettingsTree)
{
    if (instanceSettingsTree.isValid() && instanceSettings.isValid())
        instanceSettings.copyPropertiesAndChildrenFrom (instanceSettingsTree, nullptr);

    if (extrasTree.isValid())
    {
        if (presetExtras != nullptr)
            presetExtras->getState().copyPropertiesAndChildrenFrom (extrasTree, nullptr);
        else
            presetExtras = new PresetExtras (extrasTree);
    }
    else
    {
        juce::Logger::writeToLog ("PresetManager::loadPresetFromMemory missing PRESETEXTRAS state!");
    }

    applyPresetState (presetTree);
    restoringHostState = false;
}

//==============================================================================
int PresetManager::getSessionKeyRoot() const
{
    const int index = SharpNoteNames.indexOf (presetExtras->getSessionKeyName());
    return index >= 0 ? index : 0;
}

int PresetManager::getSessionScale() const
{
    const int index = scaleModeNames.indexOf (presetExtras->getSessionScaleName());
    return index >= 0 ? index + 1 : 1;
}

void PresetManager::setSessionKey (int pitchClass)
{
    const auto name = juce::isPositiveAndBelow (pitchClass, 12) ? SharpNoteNames[pitchClass] : SharpNoteNames[0];
    presetExtras->getState().setProperty (ids::sessionKey, name, nullptr);
    rebuildScaleTables();
}

void PresetManager::setSessionScale (int mode)
{
    const auto name = (mode >= 1 && mode <= 11) ? scaleModeNames[mode - 1] : juce::String();
    presetExtras->getState().setProperty (ids::sessionScale, name, nullptr);
    rebuildScaleTables();
}

void PresetManager::rebuildScaleTables()
{
    const int mode = getSessionScale();
    const int root = getSessionKeyRoot() % 12;

    juce::Array<int> pitchClasses;
    pitchClasses.add (root);
    int offset = 0;

    for (int step : scaleSteps[mode - 1])
    {
        offset += step;

        if (offset < 12)
            pitchClasses.add ((root + offset) % 12);
    }

    for (int n = 0; n < 128; ++n)
    {
        inScale[(size_t) n] = pitchClasses.contains (n % 12);

        const int octaveStart = 12 * (n / 12);
        int best = n;
        int bestDistance = std::numeric_limits<int>::max();

        for (int p : pitchClasses)
        {
            for (int candidate : { p + octaveStart - 12, p + octaveStart })
            {
                if (candidate < 0 || candidate > 127)
                    continue;

                const int distance = std::abs (candidate - n);

                if (distance < bestDistance || (distance == bestDistance && candidate < best))
                {
                    best = candidate;
                    bestDistance = distance;
                }
            }
        }

        nearestScaleNote[(size_t) n] = best;
    }
}

int PresetManager::getScaleNote (int note) const noexcept
{
    return nearestScaleNote[(size_t) juce::jlimit (0, 127, note)].load (std::memory_order_relaxed);
}

bool PresetManager::isNoteInScale (int note) const noexcept
{
    return inScale[(size_t) juce::jlimit (0, 127, note)].load (std::memory_order_relaxed);
}

juce::ReferenceCountedObjectPtr<PresetPack> PresetManager::getCurrentPack() const
{
    return {};
}
} // namespace brc
