#pragma once

#include "ui/browser/PackContentBrowser.h"
#include "ui/browser/PacksPanel.h"
#include "ui/toolkit/dialogs/SimpleTextInputDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    The overlay in which presets and packs are browsed: the packs panel on the left, the pack
    content browser on the right, in a rounded box tinted with the loaded preset's pack colour,
    and the "New Pack", "New Tag" and "Export Pack" naming dialogs. While shown it hears every
    mouse press of its window and closes on one outside its box (but not on the preset button,
    which toggles it, nor on the window's resizers).

    Message thread only.
*/
class PresetBrowserDialog : public juce::Component,
                            public juce::ActionBroadcaster,
                            public juce::ActionListener
{
public:
    explicit PresetBrowserDialog (Engine& engine);
    ~PresetBrowserDialog() override;

    void actionListenerCallback (const juce::String&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Escape closes an open naming dialog, else the browser (keys reach here from the list,
        which holds the focus while the browser is shown). */
    bool keyPressed (const juce::KeyPress&) override;

    /** Only the box (or, while a naming dialog is open, everything) takes presses: the top bar,
        the navigation and the help bar stay reachable, and a press on them closes the browser. */
    bool hitTest (int x, int y) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    bool validateNewPackName (const juce::String&, juce::Label&);
    bool validateNewTagName (const juce::String&, juce::Label&);
    bool validateExportName (const juce::String&, juce::Label&);

    juce::Rectangle<int> getBox() const noexcept { return box; }

    /** What the browser does each time it opens: the pack rows count again what their packs
        hold now (a palette saved since then showed "0 Chords"), and when the loaded preset's
        pack is not among the selected ones (a preset reached with the top bar's arrows, or
        just saved into another pack), that pack becomes the selection, so that the check mark
        stands on the pack whose sound is loaded, not on another one. */
    void opened();

    Engine& engine;
    SimpleTextInputDialog newPackDialog, newTagDialog, exportPackDialog;
    PacksPanel packsPanel;
    PackContentBrowser contentBrowser;

private:
    void listenToDesktop (bool shouldListen);

    juce::Rectangle<int> box;
    bool listening = false;
};
} // namespace brc
