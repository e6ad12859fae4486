#pragma once

#include "core/StateListeners.h"
#include "library/PresetManager.h"
#include "params/AudioParam.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brc
{
/**
    Creates every host parameter, hands them to the audio processor (which owns them from then
    on), carries host changes to the parameters, re-binds them to the "PARAMS" child whenever the
    preset tree is replaced, and finds them by id.

    Host order: the parameters of the catalogue entries 0 to 25 (the modulation group and voice
    0; every voice shares voice 0's set) and 730 to 825 (the two insert chains and the master
    chain), each entry's in its table order, then "macroA" and "macroB". Hosts address the
    parameters by this index, so it never changes.

    Host changes. A change the host makes on the message thread is applied at once with source 4;
    one made on any other thread (the audio thread, a host automation thread) is parked in a
    fixed slot per parameter without locking or allocating, and a message-thread timer applies
    the latest value of each parked parameter shortly after. A change that arrives while the
    parameter is telling the host of its own change is that change's echo and is dropped. Host
    values are stored into the "PARAM" child without an undo step, so that they are saved with
    the preset.

    A host restore (PresetManager::loadPresetFromMemory) drops what is still parked, puts the
    restored values in place at once and parks every later host change until the restored state
    is bound; then the parked changes apply.

    Lifetime: created by the engine on the message thread right after the preset manager, and
    destroyed with the engine, before the processor destroys the parameters. The destructor
    stops the timer and unregisters from the preset manager and from every parameter, so no host
    change can reach a destroyed manager.
*/
class ParameterManager : public juce::AudioProcessorParameter::Listener,
                         public PresetStateListener,
                         public PresetManagerHostRestoreListener,
                         private juce::Timer
{
public:
    /** Creates all parameters into `processor` (which must not be processing yet) and binds them
        to `presetManager`'s live tree. Message thread; allocates. */
    ParameterManager (juce::AudioProcessor& processor, PresetManager& presetManager);
    ~ParameterManager() override;

    //==============================================================================
    /** The parameter with this id (case-sensitive), or null. Any thread; never blocks; does not
        allocate for the parameters this manager made. Look parameters up once and keep the
        pointer: never from the audio thread. */
    AudioParam* getParam (const juce::String& parameterID) const;

    /** As getParam, over every ranged parameter of the processor; throws std::runtime_error with
        "ParameterManager::getParamRef - Parameter ID not found: " and the id when none has it. */
    juce::RangedAudioParameter& getParamRef (const juce::String& parameterID) const;

    /** (current plain value, id) of every parameter whose id contains `text` (case-sensitive), in
        host order; for example one effect module's set from its module id. Message thread. */
    std::vector<std::pair<float, juce::String>> getValuesContaining (const juce::String& text) const;

    /** Every parameter tells its listeners its current value with source 10; the host is not
        told. The editor calls it when it opens. Message thread. */
    void resendAllValues();

    /** Every AudioParam of the processor, in host order. */
    const std::vector<AudioParam*>& getAllParams() const noexcept { return audioParams; }

    //==============================================================================
    /** The host route (juce::AudioProcessorParameter::Listener). Any thread; on threads other
        than the message thread it neither locks nor allocates. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** Re-binds every parameter to the new tree's "PARAMS" child (created when missing): each
        takes its value from the first "PARAM" child with its id (source 2), or returns to its
        default (source 2) and appends a child holding it. Then the host is asked to refresh what it shows. Message
        thread. */
    void presetStateReplaced (juce::ValueTree& newPresetTree) override;
    void presetStateChanged (juce::ValueTree&) override {}

    /** Applies the host changes parked by other threads now instead of at the next timer tick.
        While a host restore is pending nothing is applied: the changes wait for the restored
        state. Message thread. */
    void applyParkedHostChanges();

    /** A host restore: host changes parked before it are dropped (they must never land on the
        restored state), and every parameter takes the value the restored tree holds for it (its
        default when absent) at once, so that the host reads the restored values as soon as its
        call returns; the re-binding follows on the message thread. Host thread; allocates;
        waits briefly for a message-thread application of parked changes in progress. */
    void hostStateArriving (const juce::ValueTree& restoredPresetTree) override;

private:
    struct ParkedChange
    {
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
    };

    void timerCallback() override;
    void applyHostChange (int parameterIndex, float newValue, bool dropOwnEcho);

    juce::AudioProcessor& processor;
    PresetManager& presetManager;

    std::vector<AudioParam*> audioParams;                          // host order, AudioParams only
    std::vector<AudioParam*> paramsByIndex;                        // processor index -> AudioParam or null
    std::unordered_map<juce::String, juce::RangedAudioParameter*> paramsById;

    std::unique_ptr<ParkedChange[]> parked;
    int numParked = 0;
    std::atomic<bool> anyParked { false };

    // Held while parked changes are applied and while a host restore drops them, so that a
    // change the host made before its restore can never be applied after it.
    juce::CriticalSection parkedChangeLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterManager)
};
} // namespace brc
