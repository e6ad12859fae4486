/*
 * Runs the instrument as a desktop program: juce_CreateApplication gives JUCE the application
 * object, whose initialise opens the window and whose shutdown destroys it. The window makes the
 * processor, plays it through the default audio device with MIDI input going to the same player,
 * and shows the processor's editor. Closing the window sends a quit request, so the window is
 * destroyed in shutdown and not inside its own button callback.
 */
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
juce::AudioProcessor* createStandaloneProcessor()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    // The AudioProcessor constructor reads this value, so it is set before createPluginFilter and
    // put back afterwards; otherwise a processor made later would also count as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto* processor = createPluginFilter();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

/** The standalone window: the processor's editor, played through the default audio device. */
class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow()
        : juce::DocumentWindow ("Orvelle", juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        processor.reset (createStandaloneProcessor());

        // With no sound card the error is kept and the window still opens.
        deviceManager.initialiseWithDefaultDevices (2, 2);
        player.setProcessor (processor.get());
        deviceManager.addAudioCallback (&player);
        deviceManager.addMidiInputDeviceCallback ({}, &player);

        setUsingNativeTitleBar (true);
        setContentOwned (processor->createEditorIfNeeded(), true);
        setResizable (false, false);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    ~MainWindow() override
    {
        // The player leaves the devices before it loses its processor, so no callback is running
        // while that changes.
        deviceManager.removeMidiInputDeviceCallback ({}, &player);
        deviceManager.removeAudioCallback (&player);
        player.setProcessor (nullptr);
        clearContentComponent();
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

private:
    // Declared first, so it is destroyed last, after the player and the device manager.
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
};

class StandaloneApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Orvelle"; }
    const juce::String getApplicationVersion() override { return "1.1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override { window = std::make_unique<MainWindow>(); }
    void shutdown() override { window = nullptr; }
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<MainWindow> window;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
