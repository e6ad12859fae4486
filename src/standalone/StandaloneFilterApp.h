#pragma once

#include "standalone/StandaloneFilterWindow.h"
#include "standalone/StandaloneTestHooks.h"
#include "ui/toolkit/XEventQueueWaker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The standalone application: it owns the standalone settings file and the main window.

    The settings file is JUCE's per-user properties file (XML) "Orvelle.settings": on Windows in
    %APPDATA%\Orvelle, on Linux in ~/.config/Orvelle, on macOS in ~/Library/Application
    Support. It is written three seconds after a change and when the application shuts down.

    On Linux, SIGTERM and SIGINT count as the system asking the program to quit, so the state
    is saved as it is when the window is closed.

    Thread: message thread.
*/
class StandaloneFilterApp : public juce::JUCEApplication
{
public:
    StandaloneFilterApp();
    ~StandaloneFilterApp() override;

    /** The storage options of the settings file (application name "Orvelle", suffix
        ".settings"). */
    static juce::PropertiesFile::Options getSettingsFileOptions();

    const juce::String getApplicationName() override { return "Orvelle"; }
    const juce::String getApplicationVersion() override { return "1.1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    /** Saves the processor state, then closes every modal component (trying again after 100 ms
        while any was open) and quits. */
    void systemRequestedQuit() override;

    /** A new main window (the caller owns it): black, with the user settings, no preferred
        device, one channel configuration of no inputs and two outputs, MIDI inputs opened only
        through the settings dialog. */
    virtual StandaloneFilterWindow* createWindow();

protected:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;

private:
    class QuitSignalWatcher;
    std::unique_ptr<QuitSignalWatcher> quitSignalWatcher;
    std::unique_ptr<StandaloneTestHooks> testHooks; // only with ORVELLE_TEST_HOOKS set
    std::unique_ptr<SharedXEventQueueWaker> xEventQueueWaker; // clicks and close requests left in Xlib's queue (the editor holds the same one)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterApp)
};
