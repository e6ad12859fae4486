#pragma once

#include "standalone/ComputerKeyboard.h"
#include "standalone/StandalonePluginHolder.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

/**
    The standalone application's main window: it owns the plug-in holder, shows the processor's
    editor, carries a menu bar with the one menu "Options" ("Audio & Midi Settings", "Reset
    Orvelle") and plays notes from the computer keyboard (see ComputerKeyboard).

    The window is not resizable by the user: it follows its content, which follows the editor.
    Its position is kept in the settings as "windowX" and "windowY" (written when the window
    goes, read when it is built; the window is centred when either is missing).

    Held computer-keyboard notes end when the window loses the keyboard focus, and a reset
    forgets them (the engine that played them is gone).

    Thread: message thread only.
*/
class StandaloneFilterWindow : public juce::DocumentWindow,
                               public juce::MenuBarModel,
                               public juce::ApplicationCommandTarget
{
public:
    using PluginInOuts = StandalonePluginHolder::PluginInOuts;

    /** The command ids of the "Options" menu. */
    enum CommandIDs
    {
        showAudioSettingsCommand = 1,
        resetCommand = 2
    };

    /** Builds the window on the desktop (not yet visible), the holder with its processor and
        device, the content with the editor, places the window and installs the menu bar. The
        settings are not owned and may be null. */
    StandaloneFilterWindow (const juce::String& title,
                            juce::Colour backgroundColour,
                            juce::PropertySet* settingsToUse,
                            const juce::String& preferredDefaultDeviceName,
                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                            const juce::Array<PluginInOuts>& constrainToConfiguration,
                            bool autoOpenMidiDevices);

    /** Writes "windowX" and "windowY", stops playing, deletes the content and the holder. */
    ~StandaloneFilterWindow() override;

    juce::AudioProcessor* getAudioProcessor() const noexcept { return pluginHolder->processor.get(); }
    juce::AudioDeviceManager& getDeviceManager() const noexcept { return pluginHolder->deviceManager; }
    StandalonePluginHolder* getPluginHolder() const noexcept { return pluginHolder.get(); }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    const ComputerKeyboard& getComputerKeyboard() const noexcept { return keyboard; }

    /** "Reset Orvelle": a fresh processor and editor in place of the current ones. The audio
        device keeps running, the window stays where it is, and "filterState" is removed. */
    void resetToDefaultState();

    /** What the close button does after saving the state: by default it asks the application
        to quit. */
    std::function<void()> onCloseRequested;

    //==============================================================================
    void closeButtonPressed() override;
    bool keyStateChanged (bool isKeyDown) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void focusLost (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void activeWindowStatusChanged() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}
    void menuBarActivated (bool) override {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    class MainContentComponent;

    /** Moves the window (its frame included) back inside the work area of the display it is
        on, as far as it fits; the editor growing with a zoom calls it. */
    void keepInsideWorkArea();

private:
    class KeyboardTarget;

    void placeWindow();
    void releaseKeyboardNotesIfUnfocused();

    std::unique_ptr<StandalonePluginHolder> pluginHolder;
    juce::ApplicationCommandManager commandManager;
    ComputerKeyboard keyboard;
    std::unique_ptr<KeyboardTarget> keyboardTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};

//==============================================================================
/**
    The window's content: the processor's editor (or a generic parameter editor when it has
    none), and a strip above it that would show a "Settings..." button while the input is muted
    against a feedback loop (this program never has one, so the strip stays hidden).

    The component is the editor's size plus 20 pixels of height when it is made, and follows
    every later move or resize of the editor.
*/
class StandaloneFilterWindow::MainContentComponent : public juce::Component,
                                                     private juce::Value::Listener,
                                                     private juce::Button::Listener,
                                                     private juce::ComponentListener
{
public:
    explicit MainContentComponent (StandaloneFilterWindow& filterWindow);
    ~MainContentComponent() override;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    void resized() override;

private:
    class NotificationArea;

    void valueChanged (juce::Value&) override;
    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void inputMutedChanged (bool newInputMutedValue);
    int getExtraHeight() const noexcept;

    StandaloneFilterWindow& owner;
    std::unique_ptr<NotificationArea> notification;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Value inputMutedValue;
    bool shouldShowNotification = false;
    bool preventResizingEditor = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
