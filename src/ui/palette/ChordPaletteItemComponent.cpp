/*
 * Draws one palette row of a popup menu and runs its preview. A click on the play button leads to
 * togglePreview, which reads the palette file, gives a copy to the chord manager and remembers
 * that copy's address. From then on a 100 ms timer and the manager's messages both lead to
 * checkPreviewStillPlays, which compares the manager's preview palette with that address and
 * resets the button through endPreview. A second timer, every 50 ms, follows the menu's highlight
 * to show or hide the button.
 */
#include "ui/palette/ChordPaletteItemComponent.h"

#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "chords/PaletteTriggerSequencer.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

namespace brc
{
namespace
{
constexpr int highlightTimer = 0;
constexpr int previewTimer = 1;

// A circled play triangle (off) and a circled pair of pause bars (on), on a 32-unit box.
std::unique_ptr<juce::Drawable> previewIcon (bool pause)
{
    juce::Path p;
    p.addEllipse (2.0f, 2.0f, 28.0f, 28.0f);
    p.addEllipse (4.0f, 4.0f, 24.0f, 24.0f);
    // Even-odd filling makes the inner ellipse a hole, leaving a ring 2 units wide, and fills the
    // symbol inside both ellipses again. With non-zero winding the whole icon would be a solid
    // disc.
    p.setUsingNonZeroWinding (false);

    if (pause)
    {
        p.addRectangle (11.5f, 10.0f, 3.0f, 12.0f);
        p.addRectangle (17.5f, 10.0f, 3.0f, 12.0f);
    }
    else
    {
        p.addTriangle (13.0f, 10.0f, 13.0f, 22.0f, 22.0f, 16.0f);
    }

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (p);
    drawable->setFill (juce::Colours::black);
    return drawable;
}
} // namespace

// The false given to CustomComponent keeps the menu from picking the row on a click by itself:
// mouseDown decides, so a press on the play button can leave the menu open.
ChordPaletteItemComponent::ChordPaletteItemComponent (Engine& e, const PaletteEntry& paletteEntry, bool isCurrent) :
    juce::PopupMenu::CustomComponent (false),
    engine (e),
    entry (paletteEntry),
    current (isCurrent),
    playButton (e, {})
{
    playButton.buttonStyle = 12;
    playButton.onContentColour = Palette::textDim;
    playButton.offContentColour = Palette::textDim;
    // The button flips its state before onClick runs, so togglePreview reads the state just asked
    // for.
    playButton.setClickingTogglesState (true);
    playButton.setIcons (previewIcon (true).get(), 0, previewIcon (false).get(), 0);
    playButton.onClick = [this] { togglePreview(); };
    addChildComponent (playButton);

    engine.getChordManager().addListener (this, true);
    startTimer (highlightTimer, 50);
}

ChordPaletteItemComponent::~ChordPaletteItemComponent()
{
    stopTimer (highlightTimer);
    stopTimer (previewTimer);
    engine.getChordManager().removeListener (this);

    // Only a row with a preview of its own stops the manager; the other rows of a closing menu
    // leave it alone.
    if (previewing)
        engine.getChordManager().stopPalettePreview();
}

void ChordPaletteItemComponent::togglePreview()
{
    auto& manager = engine.getChordManager();

    // Switching off only asks for the stop. previewing stays true until checkPreviewStillPlays
    // sees that the sequencer has finished, and endPreview then clears it.
    if (! playButton.getToggleState())
    {
        manager.stopPalettePreview();
        return;
    }

    manager.stopPalettePreview();
    const auto file = resolvePalettePath (manager.getChordsFolder(), entry.relativePath);

    if (file == juce::File() || ! file.existsAsFile())
        return;

    juce::String error;
    const auto tree = readPaletteFile (file, error);

    if (! tree.isValid())
        return;

    auto palette = std::make_unique<ChordPalette> (nullptr, manager.getChordStyles(), juce::ValueTree (ids::CHORD_PALETTE_LIST));
    palette->rebuildFromTree (tree);
    // The address has to be taken before the move below empties the pointer.
    startedPalette = palette.get();
    manager.previewPalette (std::move (palette));
    previewing = true;
    startTimer (previewTimer, 100);
}

void ChordPaletteItemComponent::refreshHighlight()
{
    const bool highlighted = isItemHighlighted();

    if (highlighted == highlightedLastSeen)
        return;

    highlightedLastSeen = highlighted;
    // A row that is previewing keeps its button when the highlight moves away, so the preview can
    // still be switched off there.
    playButton.setVisible (highlighted || playButton.getToggleState());
    repaint();
}

void ChordPaletteItemComponent::checkPreviewStillPlays()
{
    if (! previewing)
        return;

    auto& manager = engine.getChordManager();
    auto& sequencer = manager.getPreviewSequencer();

    // While the last preview releases, this row's palette may wait behind it.
    if (sequencer.isReleasing() && ! sequencer.isPlaying())
        return;

    // Playing alone is not enough: when another row has started its palette, the sequencer plays
    // but the addresses differ, and this row ends its preview.
    if (sequencer.isPlaying() && manager.getPreviewPalette() == startedPalette)
        return;

    endPreview();
}

void ChordPaletteItemComponent::timerCallback (int timerId)
{
    if (timerId == highlightTimer)
        refreshHighlight();
    else if (timerId == previewTimer)
        checkPreviewStillPlays();
}

void ChordPaletteItemComponent::messageReceived (const Message& message)
{
    // Stop messages are posted: one may come from the stop this row made before its own preview
    // started, so it only ends the row's preview when that is no longer playing.
    if (message.is (messageIds::PalettePreviewEnded) || message.is (messageIds::PalettePreviewStopped))
        checkPreviewStillPlays();
}

void ChordPaletteItemComponent::endPreview()
{
    if (! previewing)
        return;

    previewing = false;
    stopTimer (previewTimer);
    // A notification would run onClick and so togglePreview, whose stop could cut off the preview
    // that replaced this one.
    playButton.setToggleState (false, juce::dontSendNotification);
    playButton.setVisible (false);
}

void ChordPaletteItemComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    if (auto* look = dynamic_cast<BRCPopupLNF*> (&getLookAndFeel()))
    {
        look->getIdealPopupMenuItemSize (entry.name, false, 48, idealWidth, idealHeight);
        return;
    }

    idealWidth = 200;
    idealHeight = 48;
}

void ChordPaletteItemComponent::paint (juce::Graphics& g)
{
    if (isItemHighlighted())
    {
        g.setColour (Palette::text.withAlpha (0.1f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    }

    auto* look = dynamic_cast<BRCPopupLNF*> (&getLookAndFeel());
    g.setFont (look != nullptr ? look->getPopupMenuFont() : juce::Font (18.0f));
    g.setColour (current ? Palette::accent : Palette::textDim);
    g.drawText (entry.name, juce::Rectangle<int> (8, 0, juce::jmax (getWidth() - 16, 0), getHeight()),
                juce::Justification::centredLeft, true);
}

void ChordPaletteItemComponent::resized()
{
    // The button keeps 16 pixels to the right edge: in a row 200 wide it spans 154 to 184. In a
    // row under 17 pixels it goes wholly outside, to the left.
    const int x = getWidth() < 17 ? -30 : getWidth() - 46;
    playButton.setBounds (x, (getHeight() - 30) / 2, 30, 30);
}

void ChordPaletteItemComponent::mouseDown (const juce::MouseEvent& event)
{
    // The test uses the button's bounds and not its visibility, so a press in that area never
    // picks the row.
    if (event.eventComponent == &playButton || playButton.getBounds().contains (event.getEventRelativeTo (this).getPosition()))
        return;

    triggerMenuItem();
}
} // namespace brc
