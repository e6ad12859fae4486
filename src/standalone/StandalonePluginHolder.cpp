/*
 * Runs the life of the standalone processor and links it to the devices. Construction makes the
 * processor, opens the devices, restores the saved state and only then hands the processor to the
 * player; destruction goes the other way, starting with the dialog. Audio arrives in the device
 * callback, which may swap in silence or split a long block before the player passes it to the
 * processor. The mute switch crosses from the message thread to the audio thread through one
 * atomic flag. The settings dialog borrows the holder's device manager and look, so the code that
 * replaces or deletes them has to keep to a fixed order.
 */
#include "standalone/StandalonePluginHolder.h"

#include "core/CheckedXml.h"
#include "core/Colours.h"
#include "standalone/StandaloneEngineAccess.h"
#include "ui/toolkit/AudioMidiSettingsLAF.h"

namespace
{
constexpr int settingsWidth = 500;
constexpr int settingsHeight = 356;
constexpr int settingsItemHeight = 28;
// Taken off the top of the selector's area while the notice shows: of 356 pixels, 312 are then
// left for the selector, and the label gets 36 after its margin of 4 above and below.
constexpr int noticeHeight = 44;
} // namespace

//==============================================================================
/** The content of the "Audio/MIDI Settings" dialog: JUCE's device selector on the panel colour,
    with a notice above it while no audio device is open. */
class StandalonePluginHolder::SettingsComponent : public juce::Component,
                                                  private juce::ChangeListener
{
public:
    // The flags after the channel ranges show the MIDI inputs, show a MIDI output choice only if
    // the processor produces MIDI, list channels as stereo pairs and keep the advanced options in
    // view without a button.
    SettingsComponent (StandalonePluginHolder& pluginHolder, int minIn, int maxIn, int minOut, int maxOut)
        : owner (pluginHolder),
          deviceSelector (pluginHolder.deviceManager, minIn, maxIn, minOut, maxOut,
                          true,
                          pluginHolder.processor != nullptr && pluginHolder.processor->producesMidi(),
                          true,
                          false)
    {
        // Being opaque obliges paint to cover the whole area, which its fillAll does.
        setOpaque (true);
        addAndMakeVisible (deviceSelector);
        deviceSelector.setItemHeight (settingsItemHeight);

        notice.setJustificationType (juce::Justification::centredLeft);
        // A scale of 1 stops the label from squeezing a long error text horizontally.
        notice.setMinimumHorizontalScale (1.0f);
        // Added without being made visible; updateNotice decides that, and resized reads the same
        // visibility flag to share out the space.
        addChildComponent (notice);

        // The manager reports only later changes, so updateNotice is also called once here for the
        // present state.
        owner.deviceManager.addChangeListener (this);
        updateNotice();
    }

    ~SettingsComponent() override
    {
        // The device manager lives longer than the dialog and would otherwise keep a pointer to a
        // deleted listener.
        owner.deviceManager.removeChangeListener (this);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (brc::Palette::panel);
    }

    void resized() override
    {
        auto area = getLocalBounds();

        if (notice.isVisible())
            notice.setBounds (area.removeFromTop (noticeHeight).reduced (8, 4));

        deviceSelector.setBounds (area);
    }

    const juce::Label& getNotice() const noexcept { return notice; }
    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return deviceSelector; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        updateNotice();
    }

    // The text is set on each call, but the layout is redone only when the notice appears or goes,
    // because its visibility is the one thing that changes the selector's bounds.
    void updateNotice()
    {
        const auto message = owner.getNoDeviceMessage();
        const auto shouldShow = message.isNotEmpty();

        notice.setText (message, juce::dontSendNotification);

        if (shouldShow != notice.isVisible())
        {
            notice.setVisible (shouldShow);
            resized();
        }
    }

    StandalonePluginHolder& owner;
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label notice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};

//==============================================================================
StandalonePluginHolder::StandalonePluginHolder (juce::PropertySet* settingsToUse,
                                                bool takeOwnershipOfSettings,
                                                const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const juce::Array<PluginInOuts>& channels,
                                                bool shouldAutoOpenMidiDevices)
    : settings (settingsToUse, takeOwnershipOfSettings),
      channelConfiguration (channels),
      autoOpenMidiDevices (shouldAutoOpenMidiDevices)
{
    // A juce::Value tells its listeners asynchronously, so valueChanged runs after this
    // constructor; until then muteInput's own initial true already agrees with the switch.
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    // A virtual call from a constructor runs this class's createPlugin, not a subclass's override.
    // The processor must exist before init, whose channel counts are 0 without one.
    createPlugin();

    // Copied before init, since setupAudioDevices passes a pointer to this copy to the device
    // manager.
    if (preferredSetupOptions != nullptr)
        options = *preferredSetupOptions;

    init (getNumInputChannels() > 0, preferredDefaultDeviceName);
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    stopTimer();

    // The dialog's content refers to this holder and its look; it must not outlive either.
    settingsDialog.deleteAndZero();

    // The player lets go of the processor here, so a device that is still running no longer
    // reaches it when it is deleted. As in the constructor, a subclass's override is not called.
    deletePlugin();
    shutDownAudioDevices();
    settingsLookAndFeel.reset();
}

//==============================================================================
void StandalonePluginHolder::createPlugin()
{
    // The player must never hold a processor that is being deleted.
    if (processor != nullptr)
        deletePlugin();

    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    // The AudioProcessor constructor picks up this type, so it has to be set before
    // createPluginFilter and put back afterwards, or the next processor made would take it too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor.reset (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (44100, 512);

    // True only if both counts are above 0: a configuration of 0 in and 2 out gives false.
    processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;

    rebuildSettingsLookAndFeel();
}

void StandalonePluginHolder::deletePlugin()
{
    stopPlaying();

    // The look keeps the engine's settings store; hand it a look without one before the
    // engine goes.
    if (processor != nullptr)
    {
        // Releasing first makes the member null, so the rebuilt look is made for no engine, while
        // the old engine stays alive until the old look is gone.
        auto* previous = processor.release();
        rebuildSettingsLookAndFeel();
        delete previous;
    }
}

void StandalonePluginHolder::rebuildSettingsLookAndFeel()
{
    auto fresh = std::make_unique<brc::AudioMidiSettingsLAF> (StandaloneEngineAccess::getPropertyStorage (processor.get()));

    // An open dialog is moved to the fresh look before the assignment below destroys the old one;
    // the other order would leave its content pointing at a deleted look.
    if (auto* dialog = settingsDialog.getComponent())
        if (auto* content = dialog->getContentComponent())
            content->setLookAndFeel (fresh.get());

    settingsLookAndFeel = std::move (fresh);
}

// The first configuration entry wins over the processor's bus layout, and further entries are not
// read. With a first entry of 0 in and 2 out this gives 0, even if the main input bus has
// channels.
int StandalonePluginHolder::getNumInputChannels() const
{
    if (processor == nullptr)
        return 0;

    return channelConfiguration.size() > 0 ? (int) channelConfiguration[0].numIns
                                           : processor->getMainBusNumInputChannels();
}

int StandalonePluginHolder::getNumOutputChannels() const
{
    if (processor == nullptr)
        return 0;

    return channelConfiguration.size() > 0 ? (int) channelConfiguration[0].numOuts
                                           : processor->getMainBusNumOutputChannels();
}

//==============================================================================
void StandalonePluginHolder::init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // The state is restored while the player has no processor yet, so the audio thread cannot be
    // running the processor during setStateInformation, although the device may already be calling
    // back.
    setupAudioDevices (enableAudioInput, preferredDefaultDeviceName);
    reloadPluginState();
    startPlaying();

    if (autoOpenMidiDevices)
        startTimer (500);
}

void StandalonePluginHolder::setupAudioDevices (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // Registered before initialise, so that the opening device reaches audioDeviceAboutToStart and
    // the buffers are sized before its first block. shutDownAudioDevices must remove both
    // callbacks with the same arguments.
    deviceManager.addAudioCallback (this);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    std::unique_ptr<juce::XmlElement> savedState;

    if (settings != nullptr)
        savedState = brc::CheckedXml::parse (settings->getValue ("audioSetup"), "the saved audio setup");

    const auto inputs = getNumInputChannels();
    const auto outputs = getNumOutputChannels();

    // Without settings savedState is null. The true after it lets the manager fall back to a
    // default device if the saved one cannot be opened.
    deviceOpenError = deviceManager.initialise (enableAudioInput ? inputs : 0,
                                                outputs,
                                                savedState.get(),
                                                true,
                                                preferredDefaultDeviceName,
                                                options.has_value() ? &*options : nullptr);

    // An empty error text does not prove that a device is open, so both are checked.
    if (deviceOpenError.isNotEmpty() || ! hasOpenAudioDevice())
        juce::Logger::writeToLog ("Standalone: no audio device could be opened"
                                  + (deviceOpenError.isNotEmpty() ? ": " + deviceOpenError : juce::String()));
}

void StandalonePluginHolder::shutDownAudioDevices()
{
    saveAudioDeviceState();

    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (this);
}

void StandalonePluginHolder::startPlaying()
{
    player.setProcessor (processor.get());
}

void StandalonePluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

//==============================================================================
void StandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    processor->getStateInformation (data);
    settings->setValue ("filterState", data.toBase64Encoding());
}

void StandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;

    // A state of zero bytes also decodes successfully, so the size is tested separately and the
    // processor then keeps its defaults.
    if (data.fromBase64Encoding (settings->getValue ("filterState")) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());
}

void StandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    // JUCE gives null here while no setup has been chosen explicitly; setValue then stores an
    // empty value in place of the earlier one.
    const auto xml = deviceManager.createStateXml();
    settings->setValue ("audioSetup", xml.get());
    settings->setValue ("shouldMuteInput", (bool) shouldMuteInput.getValue());
}

//==============================================================================
bool StandalonePluginHolder::hasOpenAudioDevice() const
{
    return deviceManager.getCurrentAudioDevice() != nullptr;
}

juce::String StandalonePluginHolder::getNoDeviceMessage() const
{
    if (hasOpenAudioDevice())
        return {};

    juce::String message ("No audio device is open, so Orvelle makes no sound.");

    // The error dates from the start. If a device opened then and was lost later, it is empty and
    // the first sentence stands alone.
    if (deviceOpenError.isNotEmpty())
        message << " (" << deviceOpenError << ")";

    return message;
}

void StandalonePluginHolder::showAudioSettingsDialog()
{
    if (auto* open = settingsDialog.getComponent())
    {
        open->toFront (true);
        return;
    }

    // The minimums start at the largest int so that the first count passed to widen replaces them.
    auto minIn = std::numeric_limits<int>::max();
    auto maxIn = 0;
    auto minOut = std::numeric_limits<int>::max();
    auto maxOut = 0;

    const auto widen = [] (int& lowest, int& highest, int count)
    {
        lowest = juce::jmin (lowest, count);
        highest = juce::jmax (highest, count);
    };

    if (channelConfiguration.size() > 0)
    {
        const auto& config = channelConfiguration.getReference (0);
        minIn = config.numIns;
        maxIn = juce::jmax (0, (int) config.numIns);
        minOut = config.numOuts;
        maxOut = juce::jmax (0, (int) config.numOuts);
    }

    if (processor != nullptr)
    {
        // The bus pointer is null if the processor has no such bus. A configuration with 0 inputs
        // keeps the input range at 0 whatever the bus offers, while one with 1 input and a stereo
        // bus gives 1 to 2.
        if (auto* bus = processor->getBus (true, 0))
            if (channelConfiguration.isEmpty() || channelConfiguration.getReference (0).numIns != 0)
                widen (minIn, maxIn, bus->getDefaultLayout().size());

        if (auto* bus = processor->getBus (false, 0))
            widen (minOut, maxOut, bus->getDefaultLayout().size());
    }

    // If nothing set a minimum it is still the largest int; this brings it down to the maximum, so
    // a processor with no input bus and no configuration gets 0 to 0.
    minIn = juce::jmin (minIn, maxIn);
    minOut = juce::jmin (minOut, maxOut);

    auto content = std::make_unique<SettingsComponent> (*this, minIn, maxIn, minOut, maxOut);
    content->setLookAndFeel (settingsLookAndFeel.get());
    content->setSize (settingsWidth, settingsHeight);

    juce::DialogWindow::LaunchOptions launch;
    // The dialog now owns the content, while the look stays with the holder.
    launch.content.setOwned (content.release());
    launch.dialogTitle = TRANS ("Audio/MIDI Settings");
    launch.dialogBackgroundColour = brc::Palette::panel;
    launch.escapeKeyTriggersCloseButton = true;
    launch.useNativeTitleBar = true;
    launch.resizable = false;

    // The dialog deletes itself when dismissed. The safe pointer then turns null, and the next
    // call builds a new dialog.
    settingsDialog = launch.launchAsync();

    // Switching to the native title bar after the content was set leaves the window at the size
    // it had with JUCE's own frame, and the content grown into it.
    if (auto* dialog = settingsDialog.getComponent())
    {
        dialog->setContentComponentSize (settingsWidth, settingsHeight);
        dialog->centreAroundComponent (nullptr, dialog->getWidth(), dialog->getHeight());
    }
}

//==============================================================================
void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const auto numInputs = device->getActiveInputChannels().countNumberOfSetBits();
    const auto numOutputs = device->getActiveOutputChannels().countNumberOfSetBits();
    // At least 1, because the callback uses this as its step through a long block and takes 0 to
    // mean that no device is started.
    maxBlockSize = juce::jmax (1, device->getCurrentBufferSizeSamples());

    // The storage is allocated here so that the audio callback need not allocate.
    emptyBuffer.setSize (numInputs, maxBlockSize);
    emptyBuffer.clear();
    offsetInputs.assign ((size_t) numInputs, nullptr);
    offsetOutputs.assign ((size_t) numOutputs, nullptr);

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                               float* const* outputChannelData, int numOutputChannels,
                                                               int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // Read once, so that a switch made during the callback cannot mix silent and live input
    // pointers within one block.
    const auto muted = muteInput.load();

    if (muted)
    {
        emptyBuffer.clear();
        inputChannelData = emptyBuffer.getArrayOfReadPointers();
        // The silent buffer has only the channels counted at the start, so a larger count would
        // read past its pointer array.
        numInputChannels = juce::jmin (numInputChannels, emptyBuffer.getNumChannels());
    }

    if (numSamples <= maxBlockSize && maxBlockSize > 0)
    {
        player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels,
                                                 outputChannelData, numOutputChannels, numSamples, context);
        return;
    }

    // A device that delivers more than it announced is played in blocks of the announced size:
    // the silent input and the player's own buffers hold no more than that.
    if (maxBlockSize <= 0
        || (size_t) numOutputChannels > offsetOutputs.size()
        || (size_t) numInputChannels > offsetInputs.size())
    {
        // With no announced size, or more channels than the offset arrays hold, the block cannot
        // be split; the outputs are cleared so that the device does not play leftover data.
        for (int ch = 0; ch < numOutputChannels; ++ch)
            if (outputChannelData[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[ch], numSamples);

        return;
    }

    // With 512 announced and 1200 delivered, the positions are 0, 512 and 1024 and the lengths
    // 512, 512 and 176.
    for (int position = 0; position < numSamples; position += maxBlockSize)
    {
        const auto length = juce::jmin (maxBlockSize, numSamples - position);

        for (int ch = 0; ch < numOutputChannels; ++ch)
            offsetOutputs[(size_t) ch] = outputChannelData[ch] + position;

        // Live input moves on with the position. The silent buffer is only one announced block
        // long, so each part reads it from its start.
        for (int ch = 0; ch < numInputChannels; ++ch)
            offsetInputs[(size_t) ch] = muted ? inputChannelData[ch] : inputChannelData[ch] + position;

        player.audioDeviceIOCallbackWithContext (offsetInputs.data(), numInputChannels,
                                                 offsetOutputs.data(), numOutputChannels, length, context);
    }
}

void StandalonePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
    // Sends any block that arrives before the next start to the clearing branch of the callback.
    maxBlockSize = 0;
}

//==============================================================================
void StandalonePluginHolder::timerCallback()
{
    // Polled every 500 ms. The remembered list starts empty, so the first tick enables the devices
    // already present. If the list goes from A, B to B, C, then A is disabled and C enabled, while
    // B keeps whatever the user set in the dialog.
    const auto devices = juce::MidiInput::getAvailableDevices();

    if (devices == lastMidiDevices)
        return;

    for (const auto& old : lastMidiDevices)
        if (! devices.contains (old))
            deviceManager.setMidiInputDeviceEnabled (old.identifier, false);

    for (const auto& added : devices)
        if (! lastMidiDevices.contains (added))
            deviceManager.setMidiInputDeviceEnabled (added.identifier, true);

    // Remembered so that a change is acted on once; otherwise each tick would enable the same
    // devices again and undo the user's choice.
    lastMidiDevices = devices;
}

void StandalonePluginHolder::valueChanged (juce::Value& value)
{
    // Runs on the message thread; the audio callback sees the new value at its next block.
    muteInput = (bool) value.getValue();
}
