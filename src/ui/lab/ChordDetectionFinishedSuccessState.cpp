/*
 * Shows the chords of a successful detection and lets the user play, edit, drag out and store
 * them. On entry the shared context's chords are copied into the palette owned by the preview
 * keys; the drag source and the chords editor work on that same palette. Edits travel the other
 * way, from the palette back into the context, which is then cached again and is what gets written
 * when chords are added. The editor dialog is made on first use and afterwards hidden rather than
 * destroyed, so its timing switch still counts while it is closed.
 */
#include "ui/lab/ChordDetectionFinishedSuccessState.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/lab/LabIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
ChordDetectionFinishedSuccessState::ChordDetectionFinishedSuccessState (Engine& e, ChordDetectionContext& c, EditorInterface& ed) :
    ChordDetectionRetryState (e, c),
    addButton (e, "Add Chords"),
    editButton (e, {}),
    previewKeys (e, 1),
    editor (ed),
    checkIcon (labicons::checkCircle()),
    dropIcon (labicons::plusCircle())
{
    for (auto* label : { &titleLabel, &subtitleLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }

    titleLabel.setText ("Success !", juce::dontSendNotification);
    titleLabel.setFont (getFont (20));
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    subtitleLabel.setText ("Here are the chords we found in your file", juce::dontSendNotification);
    subtitleLabel.setFont (getFont (23));
    subtitleLabel.setColour (juce::Label::textColourId, Palette::textDim);
    subtitleLabel.setMinimumHorizontalScale (1.0f);
    subtitleLabel.setBorderSize ({});

    addButton.setButtonText ("Add Chords");
    addButton.buttonStyle = 0;
    addButton.mainColour = Palette::accent;
    addButton.secondColour = Palette::background;
    addButton.pillShape = true;
    addButton.font = getFont (24);
    addButton.setPadding (38.0f, 8.0f);
    addButton.onClick = [this] { addDetectedChords(); };
    addAndMakeVisible (addButton);

    editButton.buttonStyle = 12;
    editButton.onContentColour = Palette::text;
    editButton.offContentColour = Palette::text;
    editButton.setPadding (0.0f, 0.0f);
    editButton.pillShape = true;
    const auto pencil = labicons::pencil();
    editButton.setIcon (pencil.get(), 8);
    editButton.helpText = "Open the editor for the detected chords";
    editButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    editButton.onClick = [this] { openChordsEditor(); };
    addAndMakeVisible (editButton);

    // The keys ask for the mode through this callback, so the page never has to push a new value
    // into them when the timing switch moves.
    previewKeys.previewModeProvider = [this] { return getKeysPreviewMode(); };
    addAndMakeVisible (previewKeys);
    dragSource.keepTiming = false; // plain bar chords while no chords editor sets the timing
    addAndMakeVisible (dragSource);

    engine.getChordManager().addListener (this, true);
    engine.getPresetManager().addListener (this, true);
    startTimer (30);
}

// The dialog is hidden while it still exists, so the editor is not asked to hide a destroyed
// component. Its callbacks capture this page, which is why it is destroyed here, before the page's
// other members go. Both listener registrations from the constructor are undone as well.
ChordDetectionFinishedSuccessState::~ChordDetectionFinishedSuccessState()
{
    stopTimer();

    if (chordsEditor != nullptr)
        editor.hideDialog (chordsEditor.get());

    chordsEditor.reset();
    engine.getPresetManager().removeListener (this);
    engine.getChordManager().removeListener (this);
}

int ChordDetectionFinishedSuccessState::getKeysPreviewMode() const
{
    // This tests that the dialog exists, not that it is visible. Closing only hides it, so with
    // the switch left on the keys stay in mode 2 after the dialog is gone from the screen.
    return chordsEditor != nullptr && chordsEditor->isTimingOn() ? 2 : 1;
}

// Refills the page from the context on each entry. The title and the hover flag are reset because
// adding chords or dragging a file may have changed them during an earlier visit, and the palette
// is cleared so that chords of an earlier file do not remain.
void ChordDetectionFinishedSuccessState::onEnter()
{
    titleLabel.setText ("Success !", juce::dontSendNotification);
    isFileHovering = false;
    iconOpacity.snap (true);
    linkToMainKeyboard (previewKeys, editor);

    auto& palette = previewKeys.getPalette();
    previewKeys.stopSounding();
    palette.clear();
    palette.setPaletteKey (engine.getPresetManager().getSessionKeyRoot());

    // The smaller of the two counts ends the loop: three detected chords fill three keys, and
    // chords beyond numKeys get no key but stay in the context.
    for (int i = 0; i < juce::jmin (LabPreviewKeys::numKeys, context.chords.size()); ++i)
        ChordItem::createFromChord (palette, context.chords[i], 120.0f);

    palette.rebuildChordsCache();
    previewKeys.refreshKeys();
    dragSource.repaint();
    engine.getChordManager().saveDetectedChordsCache (context.chords, context.filePath);
    // JUCE calls resized by itself only when the size changes, so an entry at an unchanged size
    // needs this call to lay the page out again.
    resized();
}

void ChordDetectionFinishedSuccessState::refreshKeys()
{
    dragSource.keepTiming = chordsEditor != nullptr && chordsEditor->isTimingOn();
    previewKeys.refreshKeys();
    dragSource.repaint();
}

void ChordDetectionFinishedSuccessState::openChordsEditor()
{
    if (chordsEditor == nullptr)
    {
        chordsEditor = std::make_unique<ChordPaletteEditDialog> (engine);
        chordsEditor->paletteProvider = [this] { return &previewKeys.getPalette(); };
        chordsEditor->showTimingSwitch = true;
        chordsEditor->showSaveButton = false;
        chordsEditor->showPaletteBrowser = false;
        // The page's own palette: its keys show the edit, the chord manager's transformer has
        // nothing to do with it.
        chordsEditor->onChordsChanged = [this] { takeEditedChords(); };
        chordsEditor->onTimingChanged = [this] (bool on)
        {
            // The editor's own audition follows its switch as the keys do: as recorded while
            // the timing is shown, flat while the chords are plain bar chords.
            chordsEditor->previewMode = on ? 2 : 1;
            refreshKeys();
        };
        chordsEditor->onClose = [this] { closeChordsEditor(); };
        chordsEditor->onAddChords = [this]
        {
            addDetectedChords();
            closeChordsEditor();
        };
    }

    // The timing callback runs only when the switch changes, so the dialog's own preview mode is
    // set here for each opening, including the first.
    chordsEditor->previewMode = chordsEditor->isTimingOn() ? 2 : 1;
    previewKeys.stopSounding();
    refreshKeys();
    chordsEditor->refresh();
    iconOpacity.restart (false);
    editor.showDialog (chordsEditor.get());

    if (chordsEditor->getParentComponent() == nullptr)
        chordsEditor->setVisible (true); // no editor behind the page (a page on its own)
}

// Hides the dialog without deleting it. This method runs from inside the dialog's own onClose and
// onAddChords callbacks, so destroying the dialog here would delete the function object that is
// still executing.
void ChordDetectionFinishedSuccessState::closeChordsEditor()
{
    if (chordsEditor == nullptr)
        return;

    editor.hideDialog (chordsEditor.get());

    // Without a parent the dialog was shown through its own visible flag when it was opened, so
    // the same flag has to hide it.
    if (chordsEditor->getParentComponent() == nullptr)
        chordsEditor->setVisible (false);

    iconOpacity.restart (true);
}

void ChordDetectionFinishedSuccessState::takeEditedChords()
{
    // The keys hold the first seven chords; the ones past them stay as detected.
    auto& palette = previewKeys.getPalette();
    // A separate array is needed because the second loop still reads the old context chords. With
    // seven palette items and nine context chords, that loop appends indices 7 and 8; with seven
    // of each it appends nothing.
    juce::Array<Chord> chords;

    for (auto* item : palette.getObjects())
        chords.add (item->getNotes().chord);

    for (int i = palette.size(); i < context.chords.size(); ++i)
        chords.add (context.chords[i]);

    context.chords = chords;
    engine.getChordManager().saveDetectedChordsCache (context.chords, context.filePath);
    refreshKeys();
}

AddDetectedChordsResult ChordDetectionFinishedSuccessState::addDetectedChords()
{
    // Flat bar chords while the chords editor's timing is off (the page without the editor keeps
    // the chords' timing).
    const bool timingOff = chordsEditor != nullptr && ! chordsEditor->isTimingOn();
    const auto result = addDetectedChordsToPalette (engine, context.chords, context.filePath, &previewKeys.getPalette(), timingOff);
    titleLabel.setText (result.written ? "Chords added!" : "Could not add the chords", juce::dontSendNotification);

    if (! result.written)
        subtitleLabel.setText (result.error, juce::dontSendNotification);

    return result;
}

void ChordDetectionFinishedSuccessState::messageReceived (const Message& message)
{
    // An empty palette can ignore a key change, since onEnter sets the current session key before
    // it puts chords in.
    if (! (message.is ("SessionKeyChanged") || message.is ("KeyLockChanged")) || previewKeys.getPalette().size() == 0)
        return;

    previewKeys.getPalette().setPaletteKey (engine.getPresetManager().getSessionKeyRoot());
    refreshKeys();
}

void ChordDetectionFinishedSuccessState::timerCallback()
{
    // The timer runs for the whole life of the page, so this early return keeps a resting icon
    // from causing a repaint on each tick.
    if (iconOpacity.isResting())
        return;

    // Each tick counts as 1/30 s, so a fade of 0.1 s takes about three ticks.
    iconOpacity.advance (1.0 / 30.0);
    // The icon's bounds are fractional; rounding them outwards makes the repainted area cover its
    // edges too.
    repaint (iconBounds.getSmallestIntegerContainer());
}

void ChordDetectionFinishedSuccessState::paint (juce::Graphics& g)
{
    const float opacity = iconOpacity.position;

    if (opacity <= 0.0f)
        return;

    if (auto* icon = (isFileHovering ? dropIcon : checkIcon).get())
    {
        // The drawable itself is recoloured, so black is put back after drawing. Otherwise the
        // next paint would find no black to replace, and a changed text colour would not reach the
        // icon.
        icon->replaceColour (juce::Colours::black, Palette::text);
        icon->drawWithin (g, iconBounds, juce::RectanglePlacement::centred, opacity);
        icon->replaceColour (Palette::text, juce::Colours::black);
    }
}

void ChordDetectionFinishedSuccessState::resized()
{
    // Both buttons take the wider of the two widths: ideal widths of 150 and 180 make each of them
    // 180 wide.
    const float w = static_cast<float> (juce::jmax (addButton.getIdealWidth(), dragSource.getPreferredWidth()));
    juce::FlexBox buttons;
    buttons.flexDirection = juce::FlexBox::Direction::row;
    buttons.justifyContent = juce::FlexBox::JustifyContent::center;
    buttons.items.add (juce::FlexItem (addButton).withWidth (w).withHeight (42.0f).withMargin ({ 0, 12, 0, 0 }));
    buttons.items.add (juce::FlexItem (dragSource).withWidth (w).withHeight (42.0f));
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.justifyContent = juce::FlexBox::JustifyContent::center;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    // This item holds no component. It only reserves the icon's square, and its computed bounds
    // are read back after the layout, so it must stay the first item in the box.
    box.items.add (juce::FlexItem (132.0f, 132.0f).withAlignSelf (juce::FlexItem::AlignSelf::center).withMargin ({ 0, 0, 16, 0 }));
    box.items.add (juce::FlexItem (titleLabel).withHeight (titleLabel.getFont().getHeight()).withMargin ({ 0, 0, 16, 0 }));
    box.items.add (juce::FlexItem (subtitleLabel).withHeight (subtitleLabel.getFont().getHeight()).withMargin ({ 0, 0, 16, 0 }));
    box.items.add (juce::FlexItem (previewKeys).withHeight (72.0f).withMargin ({ 0, 0, 16, 0 }));
    box.items.add (juce::FlexItem (buttons).withHeight (42.0f).withMinHeight (42.0f));
    box.performLayout (getLocalBounds().toFloat());
    iconBounds = box.items.getFirst().currentBounds;

    // The pencil: 12 pixels right of the last key, centred on the key row.
    const auto row = previewKeys.getBounds();
    // A key row at x 0, y 300, 556 wide and 72 high puts the button at x 278 + 188 = 466 and y 300
    // + 36 - 16 = 320. Its middle is then at 336, the middle of the row. The offset counts from
    // the row's centre, so it depends on the width of the keys and not on that of the page.
    editButton.setBounds (row.getX() + row.getWidth() / 2 + 188, row.getY() + row.getHeight() / 2 - 16, 32, 32);
}
} // namespace brc
