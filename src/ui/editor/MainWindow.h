#pragma once

#include "ui/browser/PresetBrowserDialog.h"
#include "ui/browser/SaveAsDialog.h"
#include "ui/palette/ChordPaletteEditDialog.h"
#include "ui/palette/PaletteSaveAsDialog.h"
#include "ui/editor/EmptyPlaces.h"
#include "ui/editor/macros/MacroPanel.h"
#include "ui/editor/HelpComponent.h"
#include "ui/editor/IntroSlideshow.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/PanelManager.h"
#include "ui/editor/SettingsPanel.h"
#include "ui/editor/SideNavBar.h"
#include "ui/editor/TopBar.h"
#include "ui/lab/transformers/EditMidiTransformerDialog.h"
#include "ui/sampler/EditSampleDialog.h"
#include "ui/toolkit/dialogs/MessageDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class EditorInterface;
class MacroDropTarget;

/** The overlay in front of the main window on which the highlighted macro drop target is
    framed (for targets that draw their highlight here: the target names the area). It never
    takes clicks or focus. At most one target; a new one replaces the last. */
class MacroDropTargetPainter : public juce::Component
{
public:
    MacroDropTargetPainter();

    void setTarget (MacroDropTarget* target);
    void clear();
    void paint (juce::Graphics&) override;

    bool highlighted = false;
    MacroDropTarget* target = nullptr;
};

/**
    The root of the interface, always 1520 x 1024 design pixels (the editor scales it). It
    owns every bar, page and shared dialog, lays them out, switches the pages, keeps the dialog
    stack and dispatches the action strings panels send:

    "show saveas dialog", "show palette saveas dialog", "show preset browser" (the keyboard area
    fades out), "show midi transformer dialog", "show intro slideshow" push their dialog;
    each "hide ..." string takes its own dialog off the stack, whichever is on top ("hide
    preset browser" fades the keyboard area back in, "hide intro slideshow" then starts the
    macro page's drag hint); "PresetManager::presetLoadFinished" repaints.

    Message thread only.
*/
class MainWindow : public juce::Component,
                   public PanelManager,
                   public juce::DragAndDropContainer
{
public:
    MainWindow (Engine& engine, EditorInterface& editor);
    ~MainWindow() override;

    /** Builds the children; the editor calls it once. */
    void allocateAndInitChildComponents();

    void fadeInComponent (juce::Component*) override;
    void fadeOutComponent (juce::Component*) override;
    juce::Component* getPanelComponent (int panel) override;

    void actionListenerCallback (const juce::String& message) override;

    /** The keys the preset menu shows beside its items: Shift+S "Save Preset" (the save-as
        dialog), Shift+N "New Preset" (the default preset). Taken only while no dialog is open,
        so a key typed or meant for a dialog never saves or replaces the preset. */
    bool keyPressed (const juce::KeyPress& key) override;

    void showMessageDialog (int iconType, const juce::String& title, const juce::String& message, std::function<void()> onClose);
    void showEditSampleDialog (juce::String sampleId);

    /** The help bar's operations; nothing without a help bar. */
    void showHelpText (const juce::String& text, bool animate);
    void hideHelpText (bool animate);
    void hideHelpTextAfter (int milliseconds, bool animate);

    /** Opens the chords editor on the current palette (made on first use, then reused), the
        chord selected when chordIndex is one of the palette's. */
    void openPaletteEditDialog (int chordIndex);
    ChordPaletteEditDialog* getPaletteEditDialog() const noexcept { return paletteEditDialog.get(); }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    KeyboardPanel* getKeyboardPanel() const noexcept { return keyboardPanel.get(); }
    juce::Component* getSoundDesignPanel() const noexcept { return soundDesignPage.get(); }
    TopBar* getTopBar() const noexcept { return topBar.get(); }
    SideNavBar* getSideNavBar() const noexcept { return sideNav.get(); }
    HelpComponent* getHelpBar() const noexcept { return helpBar.get(); }
    SettingsPanel* getSettingsPanel() const noexcept { return settingsPage.get(); }
    juce::Component* getMacroPage() const noexcept { return macroPage.get(); }
    AboutPanel* getAboutPanel() const noexcept { return aboutPage.get(); }
    IntroSlideshow* getIntroSlideshow() const noexcept { return introSlideshow.get(); }
    MessageDialog* getMessageDialog() const noexcept { return messageDialog.get(); }
    PresetBrowserDialog* getPresetBrowser() const noexcept { return presetBrowser.get(); }
    SaveAsDialog* getSaveAsDialog() const noexcept { return saveAsDialog.get(); }
    PaletteSaveAsDialog* getPaletteSaveAsDialog() const noexcept { return paletteSaveAsDialog.get(); }
    EditMidiTransformerDialog* getTransformerDialog() const noexcept { return transformerDialog.get(); }
    EditSampleDialog* getEditSampleDialog() const noexcept { return editSampleDialog.get(); }
    MacroDropTargetPainter& getDropOverlay() noexcept { return dropOverlay; }

    Engine& engine;
    EditorInterface& editor;

    /** Runs after "hide intro slideshow" (the macro page's drag hint, once it exists). */
    std::function<void()> onIntroClosed;

private:
    MacroDropTargetPainter dropOverlay;
    std::unique_ptr<TopBar> topBar;
    std::unique_ptr<SideNavBar> sideNav;
    std::unique_ptr<MacroPanel> macroPage;
    std::unique_ptr<SoundDesignPanel> soundDesignPage;
    std::unique_ptr<KeyboardPanel> keyboardPanel;
    std::unique_ptr<SettingsPanel> settingsPage;
    std::unique_ptr<AboutPanel> aboutPage;
    std::unique_ptr<PresetBrowserDialog> presetBrowser;
    std::unique_ptr<SaveAsDialog> saveAsDialog;
    std::unique_ptr<PaletteSaveAsDialog> paletteSaveAsDialog;
    std::unique_ptr<ChordPaletteEditDialog> paletteEditDialog;
    std::unique_ptr<HelpComponent> helpBar;
    std::unique_ptr<EditSampleDialog> editSampleDialog;
    std::unique_ptr<IntroSlideshow> introSlideshow;
    std::unique_ptr<EditMidiTransformerDialog> transformerDialog;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<MessageDialog> messageDialog;
};
} // namespace brc
