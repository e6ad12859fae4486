#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include "standalone/StandaloneDeviceManager.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace brc
{
class AudioMidiSettingsLAF;
}

/**
    Stands between the computer's audio and MIDI devices and the processor of the standalone
    application: it creates the processor, owns the audio device manager and the processor
    player, feeds device audio and MIDI to the processor, keeps the processor's state and the
    device setup in the standalone settings file across runs, and opens the "Audio/MIDI
    Settings" dialog.

    Keys it uses in the settings:
        "filterState"      the processor state (juce::MemoryBlock::toBase64Encoding text),
                           written by savePluginState, read at start, removed by a reset
        "audioSetup"       the device manager's state XML, written when the holder goes
        "shouldMuteInput"  the input-mute switch, written when the holder goes (never read)

    A machine without a sound card is not an error: the device manager then has no open
    device, the processor simply is not called, and the settings dialog says so.

    Thread: construction, destruction, state saving, the dialog and every public function run
    on the message thread; the device callbacks run on the audio device's thread and touch only
    the silent input buffer, the mute flag and the player.
*/
class StandalonePluginHolder : private juce::AudioIODeviceCallback,
                               private juce::Timer,
                               private juce::Value::Listener
{
public:
    /** Channel counts of one supported configuration. */
    struct PluginInOuts
    {
        short numIns, numOuts;
    };

    /** Creates the processor, opens the audio device (the saved setup, else the default one),
        restores the saved processor state and starts playing. The settings may be null; they
        are deleted with the holder only when takeOwnershipOfSettings is true. */
    StandalonePluginHolder (juce::PropertySet* settingsToUse,
                            bool takeOwnershipOfSettings,
                            const juce::String& preferredDefaultDeviceName,
                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                            const juce::Array<PluginInOuts>& channels,
                            bool shouldAutoOpenMidiDevices);

    /** Closes an open settings dialog, deletes the processor, writes the device state into the
        settings and leaves the devices. */
    ~StandalonePluginHolder() override;

    //==============================================================================
    /** Makes the processor (of the standalone type), disables its non-main buses, tells it 44100
        Hz and 512 samples until a device starts, and makes the settings dialog's look anew from
        the new engine's settings store. A previous processor is deleted first. */
    virtual void createPlugin();

    /** Stops playing and deletes the processor; the settings dialog's look lets go of its
        engine's settings store first. */
    virtual void deletePlugin();

    /** The player takes the processor / lets go of it. The device keeps running either way. */
    void startPlaying();
    void stopPlaying();

    /** Writes the processor's state into "filterState" (when there are settings and a
        processor). */
    void savePluginState();

    /** Restores the processor from "filterState" when that decodes into a non-empty block. */
    void reloadPluginState();

    /** Writes "audioSetup" and "shouldMuteInput" (when there are settings). */
    void saveAudioDeviceState();

    /** Opens the "Audio/MIDI Settings" dialog, non-blocking. A dialog that is already open is
        brought to the front instead of opening a second one. */
    void showAudioSettingsDialog();

    /** The open settings dialog, or null. */
    juce::DialogWindow* getSettingsDialog() const noexcept { return settingsDialog.getComponent(); }

    /** The look of the settings dialog (never null while a processor exists). */
    brc::AudioMidiSettingsLAF* getSettingsLookAndFeel() const noexcept { return settingsLookAndFeel.get(); }

    //==============================================================================
    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    juce::Value& getMuteInputValue() noexcept { return shouldMuteInput; }
    bool getProcessorHasPotentialFeedbackLoop() const noexcept { return processorHasPotentialFeedbackLoop; }

    /** True when an audio device is open. */
    bool hasOpenAudioDevice() const;

    /** What the device manager said when it could not open a device at start (empty when it
        opened one). */
    const juce::String& getDeviceOpenError() const noexcept { return deviceOpenError; }

    /** The text the settings dialog shows while no audio device is open (empty while one is). */
    juce::String getNoDeviceMessage() const;

    //==============================================================================
    juce::OptionalScopedPointer<juce::PropertySet> settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    StandaloneDeviceManager deviceManager;
    juce::AudioProcessorPlayer player { false };
    juce::Array<PluginInOuts> channelConfiguration;

    bool processorHasPotentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    juce::Value shouldMuteInput;
    juce::AudioBuffer<float> emptyBuffer;
    bool autoOpenMidiDevices = false;

    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> options;
    juce::Array<juce::MidiDeviceInfo> lastMidiDevices;

    class SettingsComponent;

private:
    void init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
    void setupAudioDevices (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
    void shutDownAudioDevices();
    void rebuildSettingsLookAndFeel();

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String&) override {}

    void timerCallback() override;
    void valueChanged (juce::Value& value) override;

    std::unique_ptr<brc::AudioMidiSettingsLAF> settingsLookAndFeel;
    juce::Component::SafePointer<juce::DialogWindow> settingsDialog;
    juce::String deviceOpenError;

    // The block size the device announced, and channel pointers moved on by the part of a
    // longer block already played; set when the device starts, used on the audio thread.
    int maxBlockSize = 0;
    std::vector<float*> offsetOutputs;
    std::vector<const float*> offsetInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};
