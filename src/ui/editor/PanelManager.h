#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brc
{
class Engine;
class PropertyStorage;

/** The editor's pages. Any other number names no page. */
enum PanelID : int
{
    soundDesign = 0,
    blob = 1,
    settings = 2,
    about = 3
};

/** Indexes read back from the settings file, held to the ranges their readers can use (a
    hand-edited "Settings.xml" may hold anything). Message thread. */
namespace EditorSettings
{
/** "openPanel", held to 0..3. */
int readOpenPanel (PropertyStorage& storage, int defaultPanel);

/** "openedSoundDesignTab", held to 0..3 (default 0). */
int readSoundDesignTab (PropertyStorage& storage);

/** "activeModPanel1", held to 0..2 (default 1). */
int readActiveModPanel (PropertyStorage& storage);
} // namespace EditorSettings

/**
    Page switching and the dialog stack of the main window.

    setPanel stores the page ("openedPanelID" of the shared "panelsSettings" tree and the
    setting "openPanel") and sends a change message; the manager hears its own message and runs
    updatePanels, which fades the stored page in and the previous one out, then calls
    onPanelChanged. Other components (the side navigation, the top bar) listen to the same
    change messages.

    The dialog stack holds each dialog at most once, newest last. Dialogs that became invisible
    without going through the stack (hidden by a page change, or by their own fade) leave it
    before every stack operation, so a hide never lands on a stale entry.

    Message thread only.
*/
class PanelManager : public juce::ChangeBroadcaster,
                     public juce::ChangeListener,
                     public juce::ActionListener,
                     private juce::FocusChangeListener
{
public:
    explicit PanelManager (Engine& engine);
    ~PanelManager() override;

    virtual void fadeInComponent (juce::Component* component) = 0;
    virtual void fadeOutComponent (juce::Component* component) = 0;
    virtual juce::Component* getPanelComponent (int panel) = 0;

    /** Selects a page; the switch follows asynchronously. */
    void setPanel (int panel);

    /** Shows the stored page now (also run from the change message). */
    void updatePanels();

    /** Brings a child dialog to the front and pushes it (moving it to the top when it is
        already on the stack), fading it in over 100 ms. The dialog takes the keyboard focus,
        and takes it back whenever the focus falls to the window itself while it is the newest
        dialog (the window takes it when it comes on screen or gets the focus of the desktop,
        which left the intro of the first start deaf to the keyboard until it was clicked). */
    void showDialog (juce::Component* dialog);

    /** Takes the dialog off the stack and fades it out; null or a dialog not on the stack
        does nothing. */
    void hideDialog (juce::Component* dialog);

    /** Fades out and pops the newest dialog; nothing when the stack is empty. */
    void hideTopDialog();

    /** Takes the dialog off the stack without a fade (it was hidden some other way). */
    void forgetDialog (juce::Component* dialog);

    /** The open dialogs, oldest first (invisible ones already dropped). */
    const std::vector<juce::Component*>& getDialogStack();

    int getCurrentPanel() const noexcept { return currentPanel; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    Engine& engine;
    std::function<void (int newPanel, int oldPanel)> onPanelChanged;
    juce::ValueTree panelsSettings { "panelsSettings" };

protected:
    void dropInvisibleDialogs();

    /** A focus that fell to the window itself goes to the newest dialog that shows. */
    void globalFocusChanged (juce::Component* focused) override;

    std::vector<juce::Component*> dialogStack;
    int currentPanel = 0;
};
} // namespace brc
