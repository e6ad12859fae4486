#pragma once

#include "chords/PaletteFiles.h"
#include "core/Message.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    One palette row of the palette pickers' menus: the palette's name (accent for the current
    palette) and, while the row is highlighted or a preview runs, a play button at its right
    that previews the palette without loading it. A press elsewhere on the row picks it (the
    menu closes with the row's id); a press on the button only starts or stops the preview.

    The preview reads the palette file (confined to the Chords folder; a missing or unreadable
    file starts nothing) and hands a copy to the chord manager's preview sequencer. It ends
    when the button is switched off, when another preview stops it, when the manager reports the preview ended or stopped, or
    when the sequencer stops playing; a row that goes away (the menu closed) stops any preview.

    Message thread only.
*/
class ChordPaletteItemComponent : public juce::PopupMenu::CustomComponent,
                                  private MessageListener,
                                  private juce::MultiTimer
{
public:
    ChordPaletteItemComponent (Engine& engine, const PaletteEntry& entry, bool isCurrent);
    ~ChordPaletteItemComponent() override;

    const PaletteEntry& getEntry() const noexcept { return entry; }
    bool isCurrentPalette() const noexcept { return current; }
    bool isPreviewing() const noexcept { return previewing; }
    RoundedButton& getPlayButton() noexcept { return playButton; }

    /** Starts (button on) or stops (off) the preview of the row's palette. */
    void togglePreview();

    /** Shows the play button while the row is highlighted or the button is on (timer 0). */
    void refreshHighlight();

    /** Ends the preview once the preview sequencer no longer plays this row's palette (timer 1,
        and on the manager's stop and end messages). */
    void checkPreviewStillPlays();

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    void messageReceived (const Message& message) override;
    void timerCallback (int timerId) override;
    void endPreview();

    Engine& engine;
    const PaletteEntry entry;
    const bool current;
    bool highlightedLastSeen = false;
    bool previewing = false;
    const void* startedPalette = nullptr; // identity only: the sequencer owns the palette
    RoundedButton playButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordPaletteItemComponent)
};
} // namespace brc
