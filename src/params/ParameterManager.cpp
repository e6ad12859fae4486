/*
 * Fills the processor with parameters, then keeps them in step with the host and the preset tree.
 * A host change enters at parameterValueChanged and goes either straight to applyHostChange or
 * into a slot that the timer later empties through applyParkedHostChanges. A host restore first
 * clears the slots and sets plain values in hostStateArriving; presetStateReplaced then ties the
 * parameters to the new tree. The lookup tables are filled once in the constructor and only read
 * afterwards, while the slots are shared between threads through atomics.
 */
#include "params/ParameterManager.h"
#include "core/MessageThread.h"

#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "params/ModuleParameterCreators.h"

#include <stdexcept>

namespace brc
{
namespace
{
// How often parked host changes reach the message thread. The audio thread already uses the new
// value (the host set it on the parameter); only listeners wait for this.
constexpr int parkedChangeIntervalMs = 10;
} // namespace

ParameterManager::ParameterManager (juce::AudioProcessor& processorToUse, PresetManager& presetManagerToUse)
    : processor (processorToUse),
      presetManager (presetManagerToUse)
{
    auto& presetTree = presetManager.getPresetState();
    auto* undoManager = &presetManager.getUndoManager();

    auto list = createAllParameters (presetTree, undoManager);
    // The null undo manager keeps the creation of this child out of the undo history.
    auto params = presetTree.getOrCreateChildWithName (ids::PARAMS, nullptr);
    createMacroParameters (params, undoManager, list);

    for (auto& param : list)
    {
        // The listener is added while the list still holds the pointer: release() empties it and
        // passes ownership to the processor.
        param->addListener (static_cast<juce::AudioProcessorParameter::Listener*> (this));
        processor.addParameter (param.release());
    }

    const auto& all = processor.getParameters();
    // Positions must match the processor's indices, so a parameter that is not an AudioParam
    // leaves a null here, while audioParams skips it. With AudioParams at 0 and 2 only, this table
    // is p0, null, p2 and audioParams is p0, p2.
    paramsByIndex.resize ((size_t) all.size(), nullptr);
    paramsById.reserve ((size_t) all.size());

    for (int i = 0; i < all.size(); ++i)
    {
        // try_emplace keeps the first parameter if an id occurs twice, the same one a
        // front-to-back search would return.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[i]))
            paramsById.try_emplace (ranged->getParameterID(), ranged);

        if (auto* param = dynamic_cast<AudioParam*> (all[i]))
        {
            paramsByIndex[(size_t) i] = param;
            audioParams.push_back (param);
        }
    }

    numParked = all.size();
    parked = std::make_unique<ParkedChange[]> ((size_t) numParked);

    // Registered last, because the callbacks and the timer use the tables and slots built above.
    presetManager.addPresetStateListener (this);
    presetManager.addHostRestoreListener (this);
    startTimer (parkedChangeIntervalMs);
}

ParameterManager::~ParameterManager()
{
    stopTimer();
    presetManager.removeHostRestoreListener (this);
    presetManager.removePresetStateListener (this);

    // Removing a JUCE listener waits for a notification in progress on that parameter, so after
    // this loop no host change can arrive any more.
    for (auto* param : processor.getParameters())
        param->removeListener (static_cast<juce::AudioProcessorParameter::Listener*> (this));
}

//==============================================================================
AudioParam* ParameterManager::getParam (const juce::String& parameterID) const
{
    // An id found here ends the search: if it belongs to a ranged parameter that is not an
    // AudioParam, the cast gives null.
    if (const auto it = paramsById.find (parameterID); it != paramsById.end())
        return dynamic_cast<AudioParam*> (it->second);

    // Parameters another part of the program added to the processor after this manager.
    for (auto* param : processor.getParameters())
        if (auto* audioParam = dynamic_cast<AudioParam*> (param))
            if (audioParam->getParameterID() == parameterID)
                return audioParam;

    return nullptr;
}

juce::RangedAudioParameter& ParameterManager::getParamRef (const juce::String& parameterID) const
{
    if (const auto it = paramsById.find (parameterID); it != paramsById.end())
        return *it->second;

    for (auto* param : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            if (ranged->getParameterID() == parameterID)
                return *ranged;

    throw std::runtime_error (("ParameterManager::getParamRef - Parameter ID not found: " + parameterID).toStdString());
}

// An empty text is contained in every id, so it returns the whole set.
std::vector<std::pair<float, juce::String>> ParameterManager::getValuesContaining (const juce::String& text) const
{
    std::vector<std::pair<float, juce::String>> result;

    for (auto* param : audioParams)
        if (param->getParameterID().contains (text))
            result.emplace_back (param->get(), param->getParameterID());

    return result;
}

void ParameterManager::resendAllValues()
{
    for (auto* param : audioParams)
        param->notifyListeners (param->getValue(), ParamChangeSource::editorResend);
}

//==============================================================================
void ParameterManager::parameterValueChanged (int parameterIndex, float newValue)
{
    // While a host restore is pending, even a message-thread change is parked, since
    // applyParkedHostChanges holds everything back until the restore is over.
    if (brc::isMessageThread() && ! presetManager.isRestoringHostState())
    {
        // This change is newer than one another thread parked before it: the timer must not put
        // the older value back afterwards.
        if (parameterIndex >= 0 && parameterIndex < numParked)
            parked[(size_t) parameterIndex].pending.store (false, std::memory_order_release);

        applyHostChange (parameterIndex, newValue, true);
        return;
    }

    if (parameterIndex < 0 || parameterIndex >= numParked)
        return;

    auto& slot = parked[(size_t) parameterIndex];
    // The value is written before the release store of pending, so whoever sees pending set also
    // sees this value or a newer one. Parking 0.2 and then 0.7 between two ticks overwrites the
    // slot, and only 0.7 is applied.
    slot.value.store (newValue, std::memory_order_relaxed);
    slot.pending.store (true, std::memory_order_release);
    // Set last: if it came before pending, a tick could clear it, find no pending slot and leave
    // this change waiting until another one is parked.
    anyParked.store (true, std::memory_order_release);
}

void ParameterManager::applyHostChange (int parameterIndex, float newValue, bool dropOwnEcho)
{
    if (parameterIndex < 0 || parameterIndex >= (int) paramsByIndex.size())
        return;

    auto* param = paramsByIndex[(size_t) parameterIndex];

    if (param == nullptr || (dropOwnEcho && param->isTellingHost()))
        return;

    param->setValueFromHost (newValue);
}

void ParameterManager::applyParkedHostChanges()
{
    const juce::ScopedLock sl (parkedChangeLock);

    // Tested before anyParked is cleared, so the parked changes stay marked and a later tick picks
    // them up.
    if (presetManager.isRestoringHostState())
        return;

    // Cleared before the scan, not after it: a change parked during the scan sets it again, and
    // the next tick scans once more.
    if (! anyParked.exchange (false, std::memory_order_acq_rel))
        return;

    for (int i = 0; i < numParked; ++i)
    {
        auto& slot = parked[(size_t) i];

        // The exchange claims the slot before its value is read, so a write landing in between
        // marks it pending again and is applied at the next tick. Echoes are not filtered here,
        // because what the parameter is doing now says nothing about the moment the change was
        // parked.
        if (slot.pending.exchange (false, std::memory_order_acq_rel))
            applyHostChange (i, slot.value.load (std::memory_order_relaxed), false);
    }
}

void ParameterManager::hostStateArriving (const juce::ValueTree& restoredPresetTree)
{
    // The restored tree is only read here: without a PARAMS child this is an invalid tree with no
    // children, and every lookup below misses.
    const auto params = restoredPresetTree.getChildWithName (ids::PARAMS);

    std::unordered_map<juce::String, juce::ValueTree> firstChildById;
    firstChildById.reserve ((size_t) params.getNumChildren());

    for (const auto& child : params)
        if (child.hasType (ids::PARAM))
            firstChildById.try_emplace (child.getProperty (ids::id).toString(), child);

    const juce::ScopedLock sl (parkedChangeLock);

    anyParked.store (false, std::memory_order_release);

    // Cleared under the same lock as the scan in applyParkedHostChanges, so the restored values
    // are written either before or after a whole scan, never in the middle of one.
    for (int i = 0; i < numParked; ++i)
        parked[(size_t) i].pending.store (false, std::memory_order_release);

    for (auto* param : audioParams)
    {
        const auto it = firstChildById.find (param->getParameterID());
        param->setValue (param->normalisedValueStoredIn (it != firstChildById.end() ? it->second : juce::ValueTree()));
    }
}

void ParameterManager::timerCallback()
{
    applyParkedHostChanges();
}

//==============================================================================
void ParameterManager::presetStateReplaced (juce::ValueTree& newPresetTree)
{
    auto params = newPresetTree.getOrCreateChildWithName (ids::PARAMS, nullptr);

    // One index of the tree instead of one walk of it per parameter; the first child with an id
    // wins, as the walk would find it.
    std::unordered_map<juce::String, juce::ValueTree> firstChildById;
    firstChildById.reserve ((size_t) params.getNumChildren());

    for (const auto& child : params)
        if (child.hasType (ids::PARAM))
            firstChildById.try_emplace (child.getProperty (ids::id).toString(), child);

    for (auto* param : audioParams)
    {
        const auto it = firstChildById.find (param->getParameterID());
        param->bindToParamChild (it != firstChildById.end() ? it->second : juce::ValueTree(), params);
    }

    // Binding does not tell the host of each value (that would record automation); one display
    // refresh makes the host read them all again.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withParameterInfoChanged (true));
}
} // namespace brc
