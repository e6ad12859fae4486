/*
 * Puts the processor's editor in a desktop window with an options menu, and lets the computer
 * keyboard play notes on the engine. Key changes go from the window to ComputerKeyboard, which
 * calls back through KeyboardTarget into the engine's event queue; losing the focus ends the held
 * notes. The content component takes its size from the editor and adds room for a notification
 * strip, and the window then moves to stay on the screen. The plugin holder owns the processor, so
 * the content, with its editor, is built after the holder's processor and destroyed before it,
 * both in a reset and at the end.
 */
#include "standalone/StandaloneFilterWindow.h"

#include "standalone/StandaloneEngineAccess.h"

namespace
{
constexpr int optionsMenuBarHeight = 20;
// Has to equal optionsMenuBarHeight. When the window is built with the notification showing, a 600
// pixel high editor asks for 600 + 20 + 30 = 650; the menu bar takes 20 and the notification 30,
// which leaves 600.
constexpr int extraContentHeight = 20;
constexpr int notificationHeight = 30;
// Marks a coordinate that was not stored: placeWindow centres the window when either coordinate
// has this value.
constexpr int unsetPosition = -100;
} // namespace

//==============================================================================
/** Hands the computer keyboard's notes to the engine of the window's current processor. */
class StandaloneFilterWindow::KeyboardTarget : public ComputerKeyboard::NoteTarget
{
public:
    // Keeps the window and not the processor: each call asks for the current processor, so the
    // same target still works after resetToDefaultState has replaced it.
    explicit KeyboardTarget (StandaloneFilterWindow& w) : window (w) {}

    bool canPlayNotes() override { return StandaloneEngineAccess::canPlayNotes (window.getAudioProcessor()); }
    int getChordPaletteOctave() override { return StandaloneEngineAccess::getChordPaletteOctave (window.getAudioProcessor()); }
    void noteOn (int note) override { StandaloneEngineAccess::queueComputerKeyboardNote (window.getAudioProcessor(), note, true); }
    void noteOff (int note) override { StandaloneEngineAccess::queueComputerKeyboardNote (window.getAudioProcessor(), note, false); }

private:
    StandaloneFilterWindow& window;
};

//==============================================================================
StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title,
                                                juce::Colour backgroundColour,
                                                juce::PropertySet* settingsToUse,
                                                const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const juce::Array<PluginInOuts>& constrainToConfiguration,
                                                bool autoOpenMidiDevices)
    : juce::DocumentWindow (title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      keyboardTarget (std::make_unique<KeyboardTarget> (*this))
{
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    // Comes before the content, whose constructor reads the processor and the mute value from the
    // holder.
    pluginHolder = std::make_unique<StandalonePluginHolder> (settingsToUse, false, preferredDefaultDeviceName,
                                                             preferredSetupOptions, constrainToConfiguration,
                                                             autoOpenMidiDevices);

    setContentOwned (new MainContentComponent (*this), true);
    // Needs the window's final size, which setContentOwned has just set from the content.
    placeWindow();

    setWantsKeyboardFocus (true);

    // The manager has to know the commands before the menu is opened, since addCommandItem looks
    // each one up there.
    setApplicationCommandManagerToWatch (&commandManager);
    commandManager.registerAllCommandsForTarget (this);

    if (auto* app = juce::JUCEApplication::getInstance())
        commandManager.registerAllCommandsForTarget (app);

    // The window is its own menu model, so the destructor must take the bar away while the window
    // is still whole.
    setMenuBar (this, optionsMenuBarHeight);
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    if (auto* props = pluginHolder->settings.get())
    {
        // StandaloneFilterApp::shutdown destroys the window before it saves the settings file, so
        // these values are still written; placeWindow reads them at the next start.
        props->setValue ("windowX", getX());
        props->setValue ("windowY", getY());
    }

    setMenuBar (nullptr);

    // The menu-bar model would otherwise leave the command manager (a member, gone before the
    // base) only in its own destructor.
    setApplicationCommandManagerToWatch (nullptr);

    // Audio stops first. The content goes before the holder because its destructor still reports
    // the editor's end to the processor.
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;
}

void StandaloneFilterWindow::placeWindow()
{
    const auto width = getWidth();
    const auto height = getHeight();

    if (auto* props = pluginHolder->settings.get())
    {
        const auto x = props->getIntValue ("windowX", unsetPosition);
        const auto y = props->getIntValue ("windowY", unsetPosition);

        if (x != unsetPosition && y != unsetPosition)
        {
            const auto& displays = juce::Desktop::getInstance().getDisplays();

            // Picks the nearest display when the stored place lies on none, for example after a
            // monitor was unplugged; null means that there is no display at all.
            if (const auto* display = displays.getDisplayForRect ({ x, y, width, height }))
            {
                const auto area = display->userArea;
                // With a work area from 0 to 1920 and a window 800 wide, a stored x of 1500
                // becomes 1120. For a window 2000 wide the upper limit would be -80; jmax raises
                // it to 0, so the limits stay in order and the left edge stays visible.
                setBounds (juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - width), x),
                           juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - height), y),
                           width, height);
                return;
            }
        }
    }

    // Reached without settings, without a stored position or without a display.
    centreWithSize (width, height);
}

// Moves the window but never resizes it. Unlike placeWindow it counts the native frame, which is
// known only once the window is on the desktop.
void StandaloneFilterWindow::keepInsideWorkArea()
{
    if (! isOnDesktop())
        return;

    // Stays zero when there is no peer or the peer cannot tell its frame size yet; the bare bounds
    // are then used.
    juce::BorderSize<int> frame;

    if (auto* peer = getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    const auto outer = frame.addedTo (getBounds());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (outer);

    if (display == nullptr)
        return;

    const auto area = display->userArea;
    const int x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - outer.getWidth()), outer.getX());
    const int y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - outer.getHeight()), outer.getY());

    // The limits apply to the outer frame, but the position set is that of the area inside it, so
    // the frame is added back. With a work area 1040 high, a window 700 high at y 400 and a frame
    // of 30 above and 5 below, the outer top 370 becomes 1040 - 735 = 305 and the window goes to
    // 335.
    if (x != outer.getX() || y != outer.getY())
        setTopLeftPosition (x + frame.getLeft(), y + frame.getTop());
}

//==============================================================================
void StandaloneFilterWindow::resetToDefaultState()
{
    // The order matters: playback stops, the editor goes while its processor still exists, and
    // only then is the processor deleted.
    pluginHolder->stopPlaying();
    clearContentComponent();

    // The notes held now were played on the engine that is about to go.
    keyboard.forgetAllNotes();

    pluginHolder->deletePlugin();

    if (auto* props = pluginHolder->settings.get())
        props->removeValue ("filterState");

    pluginHolder->createPlugin();
    // Built after createPlugin, because its constructor needs the new processor to make an editor.
    setContentOwned (new MainContentComponent (*this), true);
    pluginHolder->startPlaying();
}

void StandaloneFilterWindow::closeButtonPressed()
{
    // Saved before anyone is asked to close, so the state is stored whichever branch follows.
    // Where onCloseRequested is set, closing is left to it.
    pluginHolder->savePluginState();

    if (onCloseRequested != nullptr)
        onCloseRequested();
    else
        juce::JUCEApplicationBase::quit();
}

//==============================================================================
bool StandaloneFilterWindow::keyStateChanged (bool)
{
    // The flag for up or down is not needed, since ComputerKeyboard reads every key afresh.
    // Returning true stops JUCE from offering the key change to other components.
    return keyboard.keyStateChanged (*keyboardTarget);
}

void StandaloneFilterWindow::modifierKeysChanged (const juce::ModifierKeys&)
{
    // A note key counts as down only while Shift, Ctrl and Alt are up, so a modifier going down
    // ends the notes of the keys still held.
    keyboard.keyStateChanged (*keyboardTarget);
}

void StandaloneFilterWindow::focusLost (FocusChangeType)
{
    releaseKeyboardNotesIfUnfocused();
}

void StandaloneFilterWindow::focusOfChildComponentChanged (FocusChangeType)
{
    releaseKeyboardNotesIfUnfocused();
}

void StandaloneFilterWindow::activeWindowStatusChanged()
{
    // The base class updates its title bar buttons and menu bar here, so its version must still
    // run.
    juce::DocumentWindow::activeWindowStatusChanged();
    releaseKeyboardNotesIfUnfocused();
}

// One change of focus can bring several of the callbacks above. The first call that finds the
// focus gone empties the held set and the later ones return at once, so each note gets one
// note-off.
void StandaloneFilterWindow::releaseKeyboardNotesIfUnfocused()
{
    // Once the focus is elsewhere the window never sees the held keys go up, so their notes
    // end now. Focus moving between the window and its own children changes nothing.
    if (keyboard.getNotesHeld().isZero())
        return;

    // A focused child counts as focus (the true argument), but the window must also be the active
    // one. The engine is still there, so note-offs are sent, unlike in resetToDefaultState.
    if (! hasKeyboardFocus (true) || ! isActiveWindow())
        keyboard.releaseAllNotes (*keyboardTarget);
}

//==============================================================================
juce::StringArray StandaloneFilterWindow::getMenuBarNames()
{
    return { "Options" };
}

juce::PopupMenu StandaloneFilterWindow::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;

    if (topLevelMenuIndex == 0)
    {
        // The text given here is what the menu shows, in place of the name from getCommandInfo. An
        // unknown menu index leaves the menu empty.
        menu.addCommandItem (&commandManager, showAudioSettingsCommand, "Audio & Midi Settings");
        menu.addCommandItem (&commandManager, resetCommand, "Reset Orvelle");
    }

    return menu;
}

void StandaloneFilterWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // Registration asks for this list and then calls getCommandInfo for each entry, so a new
    // command needs a place here, there and in perform.
    commands.add (showAudioSettingsCommand, resetCommand);
}

void StandaloneFilterWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    switch (commandID)
    {
        case showAudioSettingsCommand:
            result.setInfo ("Audio & Midi Settings", "Shows the audio & midi settings", "Options", 0);
            break;

        case resetCommand:
            result.setInfo ("Reset", "Reset", "Options", 0);
            break;

        default:
            break;
    }
}

bool StandaloneFilterWindow::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case showAudioSettingsCommand:
            pluginHolder->showAudioSettingsDialog();
            return true;

        case resetCommand:
            resetToDefaultState();
            return true;

        default:
            return false;
    }
}

//==============================================================================
class StandaloneFilterWindow::MainContentComponent::NotificationArea : public juce::Component
{
public:
    explicit NotificationArea (juce::Button::Listener* settingsButtonListener)
    {
        setOpaque (true);
        notification.setColour (juce::Label::textColourId, juce::Colours::black);
        settingsButton.addListener (settingsButtonListener);
        addAndMakeVisible (notification);
        addAndMakeVisible (settingsButton);
    }

    void paint (juce::Graphics& g) override
    {
        auto area = getLocalBounds();
        g.setColour (juce::Colours::darkgoldenrod);
        // The strip and the rest together fill the whole area, which setOpaque (true) requires:
        // JUCE paints nothing behind an opaque component.
        g.fillRect (area.removeFromBottom (1));
        g.setColour (juce::Colours::lightgoldenrodyellow);
        g.fillRect (area);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (5);
        settingsButton.setBounds (area.removeFromRight (70));
        notification.setBounds (area);
    }

private:
    juce::Label notification { "notification", "Audio input is muted to avoid feedback loop" };
    juce::TextButton settingsButton { "Settings..." };
};

// Requires that the window's holder already has a processor. The editor is measured first, and the
// final size then adds the menu bar's room and the notification's height.
StandaloneFilterWindow::MainContentComponent::MainContentComponent (StandaloneFilterWindow& filterWindow)
    : owner (filterWindow),
      notification (std::make_unique<NotificationArea> (static_cast<juce::Button::Listener*> (this)))
{
    auto* processor = owner.getAudioProcessor();
    jassert (processor != nullptr);

    editor.reset (processor->hasEditor() ? processor->createEditorIfNeeded()
                                         : new juce::GenericAudioProcessorEditor (*processor));

    // Covers a processor that says it has an editor but returns null.
    if (editor == nullptr)
        editor = std::make_unique<juce::GenericAudioProcessorEditor> (*processor);

    // Shares the holder's value instead of copying it, so a change made elsewhere, such as in the
    // settings dialog, is seen here.
    inputMutedValue.referTo (owner.pluginHolder->getMuteInputValue());

    editor->addComponentListener (this);
    const auto editorArea = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (editorArea.getWidth(), editorArea.getHeight());
    addAndMakeVisible (editor.get());

    addChildComponent (*notification);

    // Without a possible feedback loop no listener is added, so muting the input does not reach
    // valueChanged.
    if (owner.pluginHolder->getProcessorHasPotentialFeedbackLoop())
    {
        inputMutedValue.addListener (this);
        shouldShowNotification = inputMutedValue.getValue();
    }

    notification->setVisible (shouldShowNotification);

    // The menu bar, installed after the content, takes its 20 pixels from the content; this
    // room makes up for them, so the editor keeps the size it asked for.
    setSize (editorArea.getWidth(), editorArea.getHeight() + extraContentHeight + getExtraHeight());
}

StandaloneFilterWindow::MainContentComponent::~MainContentComponent()
{
    if (editor != nullptr)
    {
        // The listener goes first, so tearing the editor down cannot call back into this
        // half-destroyed component. The processor must then drop its pointer to the editor before
        // the editor is deleted.
        editor->removeComponentListener (this);

        if (auto* processor = owner.getAudioProcessor())
            processor->editorBeingDeleted (editor.get());

        editor = nullptr;
    }
}

int StandaloneFilterWindow::MainContentComponent::getExtraHeight() const noexcept
{
    return shouldShowNotification ? notificationHeight : 0;
}

void StandaloneFilterWindow::MainContentComponent::resized()
{
    auto area = getLocalBounds();

    if (shouldShowNotification)
        notification->setBounds (area.removeFromTop (notificationHeight));

    if (editor == nullptr)
        return;

    // The editor's transform also scales its position, so the corner is taken back through the
    // inverse: at a scale of 2, a corner at y 30 is set as 15 and appears at 30.
    const auto topLeft = area.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());

    // True while the editor's own change is being followed: it is then only moved, as setting its
    // bounds here would override the size it has just chosen.
    if (preventResizingEditor)
        editor->setTopLeftPosition (topLeft.toInt());
    else
        editor->setBounds (editor->getLocalArea (this, area.toFloat()).withPosition (topLeft).toNearestInt());
}

void StandaloneFilterWindow::MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Covers the setSize below, which calls resized, and is undone on every return.
    const juce::ScopedValueSetter<bool> scope (preventResizingEditor, true);

    if (editor == nullptr)
        return;

    // Measured in this component's coordinates, so a zoom counts: an 800 x 600 editor at a scale
    // of 1.5 gives 1200 x 900.
    const auto editorArea = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (editorArea.getWidth(), editorArea.getHeight() + getExtraHeight());

    // A zoom that grew the window downwards or to the right keeps it on the screen.
    owner.keepInsideWorkArea();
}

void StandaloneFilterWindow::MainContentComponent::inputMutedChanged (bool newInputMutedValue)
{
    // Set before setSize, since both getExtraHeight and resized read it. With a 600 pixel high
    // editor the content goes to 630 when the input is muted and back to 600 when it is not.
    shouldShowNotification = newInputMutedValue;
    notification->setVisible (shouldShowNotification);

    if (editor != nullptr)
    {
        const auto editorArea = getLocalArea (editor.get(), editor->getLocalBounds());
        setSize (editorArea.getWidth(), editorArea.getHeight() + getExtraHeight());
    }
}

void StandaloneFilterWindow::MainContentComponent::valueChanged (juce::Value& value)
{
    // JUCE calls Value listeners asynchronously, so this reads the value as it is now, which may
    // be later than the change that caused the call.
    inputMutedChanged (value.getValue());
}

void StandaloneFilterWindow::MainContentComponent::buttonClicked (juce::Button*)
{
    // The button is not checked, because this listener is added to the notification's settings
    // button alone.
    owner.pluginHolder->showAudioSettingsDialog();
}
