/*
 * Builds the main window's children, lays them out in layers, and turns action strings and
 * shortcut keys into dialog and page changes. Construction has two steps: the constructor prepares
 * the window and starts listening to the preset manager, and allocateAndInitChildComponents()
 * makes everything visible on it. Callbacks that can arrive between the two check topBar, which is
 * null until the second step. Dialogs open and close through showDialog() and hideDialog() of
 * PanelManager, which calls back into the fade methods and getPanelComponent() here. The drop
 * overlay lies in front of it all and paints only while a macro target is highlighted.
 */
#include "ui/editor/MainWindow.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/PresetManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/editor/macros/MacroParamKnob.h"
#include "ui/editor/sound/CrossfaderPanel.h"
#include "ui/editor/sound/VolumePanel.h"
#include "ui/fx/MasterFXsTab.h"
#include "ui/visual/ContextManager.h"
#include "ui/toolkit/looks/PackColours.h"

namespace brc
{
MacroDropTargetPainter::MacroDropTargetPainter()
{
    // The overlay covers the whole window and stays on top, so without this it would swallow each
    // click meant for the controls beneath it.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setAccessible (false);
}

// Passing null ends the highlight as well. The whole overlay is repainted, because the frame of
// the previous target may lie somewhere else than the new one.
void MacroDropTargetPainter::setTarget (MacroDropTarget* newTarget)
{
    target = newTarget;
    highlighted = newTarget != nullptr;
    repaint();
}

void MacroDropTargetPainter::clear()
{
    highlighted = false;

    // The area has to be asked for while target is still set. The repaint runs later, when
    // highlighted is already false, so paint() draws nothing there and the old frame disappears.
    if (target != nullptr)
        repaint (target->getDropHighlightArea (this));

    target = nullptr;
}

void MacroDropTargetPainter::paint (juce::Graphics& g)
{
    // Nothing for targets with the default empty area, nor once the target's highlight ended.
    if (! highlighted || target == nullptr)
        return;

    target->paintDropHighlight (g, target->getDropHighlightArea (this), 10);
}

//==============================================================================
MainWindow::MainWindow (Engine& e, EditorInterface& ed) : PanelManager (e), engine (e), editor (ed)
{
    setOpaque (true);

    // The keyboard focus a closing dialog gives up comes back here, instead of passing on to
    // the first field that takes it (a macro's name, which would then take the typing).
    setWantsKeyboardFocus (true);
    // Tooltips appear after the mouse has rested for 700 ms, and are drawn inside this window as
    // its parent.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);
    tooltipWindow->setOpaque (false);
    // From here on preset messages can arrive although no child exists yet;
    // actionListenerCallback() ignores them until topBar is set.
    engine.getPresetManager().addActionListener (this);
}

MainWindow::~MainWindow()
{
    auto& storage = engine.getPropertyStorage();

    // The first start ends when the window is destroyed, not when the slideshow closes. The flag
    // counts as true when nothing is stored, and is written only if it has to change.
    if ((bool) storage.getValue (PropertyStorage::firstStart, true))
        storage.setValue (PropertyStorage::firstStart, false);

    engine.getPresetManager().removeActionListener (this);

    // topBar and the dialogs below are null if the children were never built, hence the checks.
    if (topBar != nullptr)
        topBar->presetButton.removeActionListener (this);

    // The casts give the list one element type, since each dialog is a different class.
    for (auto* b : { (juce::ActionBroadcaster*) presetBrowser.get(), (juce::ActionBroadcaster*) saveAsDialog.get(),
                     (juce::ActionBroadcaster*) paletteSaveAsDialog.get(), (juce::ActionBroadcaster*) transformerDialog.get(),
                     (juce::ActionBroadcaster*) introSlideshow.get(), (juce::ActionBroadcaster*) editSampleDialog.get() })
        if (b != nullptr)
            b->removeActionListener (this);

    if (paletteEditDialog != nullptr)
        paletteEditDialog->removeActionListener (this);

    // This callback uses transformerDialog and keyboardPanel but is held by the base class, which
    // outlives both, so it goes first.
    onPanelChanged = nullptr;
    paletteEditDialog = nullptr;
    messageDialog = nullptr;
    tooltipWindow = nullptr;
    // Has to go before keyboardPanel, whose keys its keyBoundsForPitch callback reads.
    transformerDialog = nullptr;
    introSlideshow = nullptr;
    editSampleDialog = nullptr;
    helpBar = nullptr;
    paletteSaveAsDialog = nullptr;
    saveAsDialog = nullptr;
    presetBrowser = nullptr;
    aboutPage = nullptr;
    settingsPage = nullptr;
    keyboardPanel = nullptr;
    soundDesignPage = nullptr;
    macroPage = nullptr;
    sideNav = nullptr;
    topBar = nullptr;
}

void MainWindow::allocateAndInitChildComponents()
{
    // All children are created before setBounds() below, because that call runs resized(), which
    // checks only topBar and sideNav and then uses the others unchecked.
    topBar = std::make_unique<TopBar> (engine, editor, *this);
    topBar->onShowRandomizeOptions = [this] { RandomizeOptionsPopup::showUnder (engine, topBar->diceOptions, *this); };
    sideNav = std::make_unique<SideNavBar> (engine, editor, *this);
    macroPage = std::make_unique<MacroPanel> (engine, editor);
    soundDesignPage = std::make_unique<SoundDesignPanel> (engine, editor, this);
    soundDesignPage->setMixTab (std::make_unique<MasterFXsTab> (
        engine, editor, std::make_unique<CrossfaderPanel> (engine, editor, "MasterFx-MasterFx0-Crossfader1"),
        std::make_unique<VolumePanel> (engine, editor)));
    keyboardPanel = std::make_unique<KeyboardPanel> (engine);
    settingsPage = std::make_unique<SettingsPanel> (engine, editor);
    aboutPage = std::make_unique<AboutPanel> (engine);
    helpBar = std::make_unique<HelpComponent> (engine);
    presetBrowser = std::make_unique<PresetBrowserDialog> (engine);
    saveAsDialog = std::make_unique<SaveAsDialog> (engine);
    paletteSaveAsDialog = std::make_unique<PaletteSaveAsDialog> (engine);
    transformerDialog = std::make_unique<EditMidiTransformerDialog> (engine);
    // Finds the black key that plays the pitch and gives its bounds in the dialog's own
    // coordinates. The result is an empty rectangle when no black key has that note.
    transformerDialog->keyBoundsForPitch = [this] (int pitch) -> juce::Rectangle<int>
    {
        // The transformer card stands above the black key being edited.
        auto& keyboard = keyboardPanel->getKeyboard();

        for (int slot = 0; slot < ChordPaletteKeyboard::numBlackKeys; ++slot)
            if (auto& key = keyboard.getBlackKey (slot); key.getNote() == pitch)
                return transformerDialog->getLocalArea (&key, key.getLocalBounds());

        return {};
    };
    introSlideshow = std::make_unique<IntroSlideshow> (engine);
    messageDialog = std::make_unique<MessageDialog> (engine, 1);
    introSlideshow->setName ("IntroSlideshow");
    messageDialog->setName ("MessageDialog");

    // The size changes from zero here, so JUCE calls resized() at once.
    setBounds (0, 0, 1520, 1024);

    // Added hidden: updatePanels() shows the stored page, and showDialog() shows a dialog on
    // request. The order of adding is also the stacking order, so the bars added next lie in front
    // of these pages.
    for (juce::Component* c : { (juce::Component*) soundDesignPage.get(), (juce::Component*) macroPage.get(),
                                (juce::Component*) keyboardPanel.get(), (juce::Component*) settingsPage.get(),
                                (juce::Component*) aboutPage.get(), (juce::Component*) presetBrowser.get(),
                                (juce::Component*) saveAsDialog.get(), (juce::Component*) paletteSaveAsDialog.get() })
        addChildComponent (c);

    addAndMakeVisible (*topBar);
    addAndMakeVisible (*sideNav);
    addAndMakeVisible (*helpBar);
    addChildComponent (*transformerDialog);
    addChildComponent (*introSlideshow);
    addChildComponent (*messageDialog);

    // The nav bar's flag was added while the main window was still empty; keep it in front.
    sideNav->getFlag().toFront (false);

    // messageDialog is missing here because it reports through its onConfirm and onDismiss
    // callbacks instead of action strings.
    for (auto* b : { (juce::ActionBroadcaster*) presetBrowser.get(), (juce::ActionBroadcaster*) saveAsDialog.get(),
                     (juce::ActionBroadcaster*) paletteSaveAsDialog.get(), (juce::ActionBroadcaster*) transformerDialog.get(),
                     (juce::ActionBroadcaster*) introSlideshow.get(), (juce::ActionBroadcaster*) &keyboardPanel->getHeader(),
                     (juce::ActionBroadcaster*) &keyboardPanel->getKeyboard() })
        b->addActionListener (this);

    topBar->presetButton.addActionListener (this);
    keyboardPanel->getHeader().onEditPalette = [this] (int chordIndex) { openPaletteEditDialog (chordIndex); };
    addAndMakeVisible (dropOverlay);
    // showDialog() brings each dialog to the front; an always-on-top overlay still stays above
    // them.
    dropOverlay.setAlwaysOnTop (true);
    // setBounds() calls resized() only when the size changes, so this call guarantees a layout in
    // any case.
    resized();

    // Has to be set before updatePanels() below, whose first run decides through it whether the
    // keyboard area is visible.
    onPanelChanged = [this] (int newPanel, int)
    {
        if (newPanel != PanelID::soundDesign)
        {
            // A dialog hidden by a page change leaves the stack with it.
            transformerDialog->setVisible (false);
            // Hidden directly rather than through hideDialog(), so the stack entry must be removed
            // by hand.
            forgetDialog (transformerDialog.get());
        }

        // The same two pages are tested when the preset browser closes; keep both conditions in
        // step.
        keyboardPanel->setVisible (newPanel == PanelID::soundDesign || newPanel == PanelID::blob);
    };

    // On this first run the stored page is normally already currentPanel, so it is only faded in
    // and nothing is faded out.
    updatePanels();

    // Comes last, so that the slideshow is raised above the page that was just shown and takes the
    // focus.
    if ((bool) engine.getPropertyStorage().getValue (PropertyStorage::firstStart, true))
        showDialog (introSlideshow.get());
}

void MainWindow::fadeInComponent (juce::Component* c)
{
    if (c != nullptr)
        juce::Desktop::getInstance().getAnimator().fadeIn (c, 100);
}

void MainWindow::fadeOutComponent (juce::Component* c)
{
    if (c == nullptr)
        return;

    // Must happen before the fade, which hides the component: by then JUCE would have passed the
    // focus on by itself. The check includes children, such as a text field inside a dialog.
    if (c->hasKeyboardFocus (true))
        grabKeyboardFocus();

    juce::Desktop::getInstance().getAnimator().fadeOut (c, 100);
}

// An unknown id gives null, which both fade methods accept, so such a panel simply shows nothing.
juce::Component* MainWindow::getPanelComponent (int panel)
{
    switch (panel)
    {
        case PanelID::soundDesign: return soundDesignPage.get();
        case PanelID::blob: return macroPage.get();
        case PanelID::settings: return settingsPage.get();
        case PanelID::about: return aboutPage.get();
        default: return nullptr;
    }
}

bool MainWindow::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Shift has to be the only modifier. Returning false leaves the key to other handlers, so
    // Ctrl+Shift+S, for instance, is not taken here.
    if (topBar == nullptr || ! mods.isShiftDown() || mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    // A dialog hidden by other means than hideDialog() would otherwise stay on the stack and block
    // the shortcuts.
    dropInvisibleDialogs();

    if (! dialogStack.empty())
        return false;

    // Folds both letter cases together: a key code of 's' (115) becomes 'S' (83).
    const int code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());

    if (code == 'S')
    {
        actionListenerCallback ("show saveas dialog");
        return true;
    }

    if (code == 'N')
    {
        engine.getPresetManager().loadDefaultPreset();
        return true;
    }

    return false;
}

void MainWindow::actionListenerCallback (const juce::String& message)
{
    // The preset manager is listened to from the constructor on, before there is anything to show.
    // Messages that match no branch below are ignored.
    if (topBar == nullptr)
        return;

    if (message == "show saveas dialog")
        showDialog (saveAsDialog.get());
    else if (message == "show palette saveas dialog")
        showDialog (paletteSaveAsDialog.get());
    else if (message == "hide saveas dialog")
        hideDialog (saveAsDialog.get());
    else if (message == "hide palette saveas dialog")
        hideDialog (paletteSaveAsDialog.get());
    else if (message == "show preset browser")
    {
        showDialog (presetBrowser.get());
        fadeOutComponent (keyboardPanel.get());
    }
    else if (message == "hide preset browser")
    {
        hideDialog (presetBrowser.get());

        // The page may have changed while the browser was open, so the keyboard area returns only
        // on the pages that have one.
        if (keyboardPanel != nullptr && (currentPanel == PanelID::soundDesign || currentPanel == PanelID::blob))
            fadeInComponent (keyboardPanel.get());
    }
    else if (message == "show midi transformer dialog")
        showDialog (transformerDialog.get());
    else if (message == "hide midi transformer dialog")
        hideDialog (transformerDialog.get());
    else if (message == "PresetManager::presetLoadFinished")
        repaint();
    else if (message == "show intro slideshow")
        showDialog (introSlideshow.get());
    else if (message == "hide intro slideshow")
    {
        // The slideshow leaves first, so the drag hint starts on a page that it no longer covers.
        // onIntroClosed is optional and runs last.
        hideDialog (introSlideshow.get());

        if (macroPage != nullptr)
            macroPage->dragHint.startAnimation();

        if (onIntroClosed)
            onIntroClosed();
    }
}

void MainWindow::showMessageDialog (int iconType, const juce::String& title, const juce::String& message,
                                    std::function<void()> onClose)
{
    if (messageDialog == nullptr)
        return;

    messageDialog->setIconType (iconType);
    messageDialog->setTitle (title);
    messageDialog->setMessage (message);
    // Confirming and dismissing do the same: the dialog leaves the stack first, then the caller's
    // onClose runs if there is one. onClose is captured by value because it is needed long after
    // this method has returned.
    auto close = [this, onClose]
    {
        hideDialog (messageDialog.get());

        if (onClose)
            onClose();
    };
    // There is one shared dialog, so each call replaces the callbacks and the text of the call
    // before.
    messageDialog->onConfirm = close;
    messageDialog->onDismiss = close;
    messageDialog->setBounds (getLocalBounds());
    showDialog (messageDialog.get());
}

void MainWindow::showEditSampleDialog (juce::String sampleId)
{
    // A dialog is made for one sampleId, so the previous one is replaced rather than reused. The
    // stack holds plain pointers: the old dialog has to be off it before it is destroyed, or the
    // next visibility check there would read freed memory.
    if (editSampleDialog != nullptr)
    {
        hideDialog (editSampleDialog.get());
        forgetDialog (editSampleDialog.get());
        editSampleDialog->removeActionListener (this);
        removeChildComponent (editSampleDialog.get());
        editSampleDialog = nullptr;
    }

    editSampleDialog = std::make_unique<EditSampleDialog> (engine, editor, sampleId);
    addChildComponent (*editSampleDialog);
    showDialog (editSampleDialog.get());
}

void MainWindow::showHelpText (const juce::String& text, bool animate)
{
    if (helpBar != nullptr)
        helpBar->showHelpText (text, animate);
}

void MainWindow::hideHelpText (bool animate)
{
    if (helpBar != nullptr)
        helpBar->hideHelpText (animate);
}

void MainWindow::hideHelpTextAfter (int milliseconds, bool animate)
{
    if (helpBar != nullptr)
        helpBar->hideHelpTextAfter (milliseconds, animate);
}

void MainWindow::openPaletteEditDialog (int chordIndex)
{
    if (paletteEditDialog == nullptr)
    {
        paletteEditDialog = std::make_unique<ChordPaletteEditDialog> (engine);
        paletteEditDialog->onClose = [this] { hideDialog (paletteEditDialog.get()); };
        paletteEditDialog->addActionListener (this);
        addChildComponent (*paletteEditDialog);
    }

    // resized() does not lay this dialog out, so it gets the window's current size at each
    // opening.
    paletteEditDialog->setBounds (getLocalBounds());
    paletteEditDialog->refresh();
    paletteEditDialog->selectInitialChord (chordIndex);
    showDialog (paletteEditDialog.get());
}

void MainWindow::paint (juce::Graphics& g)
{
    // Opaque: the pack's secondary colour over the editor background, toned so that the held
    // keys, the lit transformer keys and the labels drawn on it stay visible.
    g.fillAll (PackColours::backdrop (engine));

    // This runs before the children paint and windowPainted() in paintOverChildren() after them,
    // so the two calls enclose one complete paint of the window. Both are skipped when the editor
    // has no context manager.
    if (auto* gl = editor.getOpenGLContextManager())
        gl->prepareWindowPicture();
}

void MainWindow::paintOverChildren (juce::Graphics& g)
{
    // Painted through the OpenGL context: on a software renderer only what was painted (and the
    // views) is copied over the window.
    if (auto* gl = editor.getOpenGLContextManager())
        gl->windowPainted (g);
}

void MainWindow::resized()
{
    // True until allocateAndInitChildComponents() has made the children; the other pointers below
    // rely on being set by the time these two are.
    if (topBar == nullptr || sideNav == nullptr)
        return;

    const int W = getWidth(), H = getHeight();
    const auto whole = getLocalBounds();

    // These fill the window. macroPage does too, but lies behind the bars, which were added after
    // it.
    for (juce::Component* c : { (juce::Component*) presetBrowser.get(), (juce::Component*) saveAsDialog.get(),
                                (juce::Component*) paletteSaveAsDialog.get(), (juce::Component*) transformerDialog.get(),
                                (juce::Component*) introSlideshow.get(), (juce::Component*) messageDialog.get(),
                                (juce::Component*) &dropOverlay, (juce::Component*) macroPage.get() })
        c->setBounds (whole);

    sideNav->setBounds (0, 0, 64, H);
    topBar->setBounds (0, 0, W, 138);
    // At 1520 x 1024 the page spans x 64 to 1472 and y 138 to 738: 112 is the 64 of the nav bar
    // plus 48 on the right. jmax keeps sizes from going negative in a very small window.
    soundDesignPage->setBounds (64, 138, juce::jmax (0, W - 112), 600);
    // 186 is the top bar's 138 plus the help bar's 48, so at a height of 1024 these pages are 838
    // high and end at 976, where the help bar begins.
    settingsPage->setBounds (64, 138, juce::jmax (0, W - 112), juce::jmax (0, H - 186));
    aboutPage->setBounds (64, 138, juce::jmax (0, W - 112), juce::jmax (0, H - 186));
    // Starts where the sound design page ends. At a height of 1024 it is 1024 - 786 + 8 = 246 high
    // and ends at 984, 8 pixels into the help bar, which is added later and so covers the overlap.
    keyboardPanel->setBounds (64, soundDesignPage->getBottom(), juce::jmax (0, W - 112), juce::jmax (0, H - 186 - 600) + 8);
    helpBar->setBounds (64, H - 48, juce::jmax (0, W - 64), 48);
}
} // namespace brc
