/*
 * Lets the user browse, hear and change the chords of one palette through a row of named slots, a
 * note roll, style buttons and a die. The roll editor owns the selection, the edit steps and the
 * undo counts; changes to chords go through it, and the slots, buttons and drag source are brought
 * into line afterwards. A chord has a palette index and a roll slot, which differ when a chord
 * without notes has no slot, so the roll editor converts between them. Pitches are stored in the
 * palette's key and shown with the roll's key offset. Notes sent to the engine's queue are
 * remembered so that they can be released.
 */
#include "ui/palette/ChordPaletteEditDialog.h"

#include "core/NoteNames.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordNoteLists.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/EventBuffer.h"
#include "core/PropertyStorage.h"
#include "library/PresetManager.h"
#include "ui/editor/EditorIcons.h"
#include "ui/editor/EditorInterface.h"
#include "ui/lab/ChordSymbolParsing.h"
#include "ui/palette/ChordKeyLabel.h"
#include "ui/palette/ChordNoteEdits.h"
#include "ui/palette/PaletteLibraryOrder.h"
#include "chords/Scale.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <limits>

namespace brc
{
namespace
{
// Line icons on a 24-unit square, in black so that the buttons can tint them.
std::unique_ptr<juce::Drawable> lineIcon (const std::function<void (juce::Path&)>& draw)
{
    return Icons::createLineIcon (draw, 24.0f, 1.8f);
}

std::unique_ptr<juce::Drawable> hookedArrow (bool right)
{
    return lineIcon ([right] (juce::Path& p)
    {
        // Mirrors x within the 24-unit square when the arrow points right (4 becomes 20), so one
        // outline serves both undo and redo.
        const auto x = [right] (float v) { return right ? 24.0f - v : v; };
        p.startNewSubPath (x (9.0f), 5.0f);
        p.lineTo (x (4.0f), 10.0f);
        p.lineTo (x (9.0f), 15.0f);
        p.startNewSubPath (x (4.0f), 10.0f);
        p.lineTo (x (15.0f), 10.0f);
        p.quadraticTo (x (20.0f), 10.0f, x (20.0f), 15.0f);
        p.quadraticTo (x (20.0f), 20.0f, x (15.0f), 20.0f);
        p.lineTo (x (11.0f), 20.0f);
    });
}

std::unique_ptr<juce::Drawable> circlingArrows()
{
    return lineIcon ([] (juce::Path& p)
    {
        p.addCentredArc (12.0f, 12.0f, 7.0f, 7.0f, 0.0f, 0.3f, 2.8f, true);
        // The first arc turned by half a circle: 0.3 + 3.14 = 3.44 and 2.8 + 3.14 = 5.94. The
        // second arrowhead is likewise the first one turned about the centre (12, 12).
        p.addCentredArc (12.0f, 12.0f, 7.0f, 7.0f, 0.0f, 3.44f, 5.94f, true);
        p.startNewSubPath (17.5f, 15.5f);
        p.lineTo (18.6f, 18.8f);
        p.lineTo (21.6f, 17.0f);
        p.startNewSubPath (6.5f, 8.5f);
        p.lineTo (5.4f, 5.2f);
        p.lineTo (2.4f, 7.0f);
    });
}

std::unique_ptr<juce::Drawable> floppyDisk()
{
    return lineIcon ([] (juce::Path& p)
    {
        p.startNewSubPath (4.0f, 4.0f);
        p.lineTo (17.0f, 4.0f);
        p.lineTo (20.0f, 7.0f);
        p.lineTo (20.0f, 20.0f);
        p.lineTo (4.0f, 20.0f);
        p.closeSubPath();
        p.addRectangle (8.0f, 4.0f, 7.0f, 5.0f);
        p.addRectangle (7.0f, 13.0f, 10.0f, 7.0f);
    });
}

std::unique_ptr<juce::Drawable> chevronCircle (bool right)
{
    return lineIcon ([right] (juce::Path& p)
    {
        p.addEllipse (1.0f, 1.0f, 22.0f, 22.0f);
        const float a = right ? 10.0f : 14.0f;
        const float b = right ? 15.0f : 9.0f;
        p.startNewSubPath (a, 7.0f);
        p.lineTo (b, 12.0f);
        p.lineTo (a, 17.0f);
    });
}

std::unique_ptr<juce::Drawable> cross()
{
    return lineIcon ([] (juce::Path& p)
    {
        p.startNewSubPath (6.0f, 6.0f);
        p.lineTo (18.0f, 18.0f);
        p.startNewSubPath (18.0f, 6.0f);
        p.lineTo (6.0f, 18.0f);
    });
}

// Indexed by palette slot: slot 3 is 5 semitones above C, an F. There are seven entries, so a slot
// must be checked against 6 before it is used here.
constexpr int whiteSemitones[] = { 0, 2, 4, 5, 7, 9, 11 };

// The palette slot of a key's semitone: a black key counts as the white key below it.
int slotForSemitone (int semitone) noexcept
{
    // The way back from whiteSemitones: semitone 5 (F) and semitone 6 (F♯) both give slot 3.
    constexpr int slots[] = { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };
    // The second modulo brings negative semitones into range: -1 becomes 11, slot 6.
    return slots[((semitone % 12) + 12) % 12];
}

void styleIconButton (RoundedButton& b, const juce::Drawable& icon, int inset, std::string_view help)
{
    b.buttonStyle = 12;
    b.onContentColour = Palette::text;
    b.offContentColour = Palette::text;
    b.fadedColour = Palette::text.withAlpha (0.2f);
    b.pillShape = true;
    b.setIcon (&icon, inset);
    b.helpText = help;
}
} // namespace

ChordPaletteEditDialog::ChordPaletteEditDialog (Engine& e) :
    engine (e),
    saveButton (e, "Save"),
    undoButton (e, "Undo"),
    redoButton (e, "Redo"),
    revertButton (e, "Revert"),
    closeButton (e, "Close"),
    timingButton (e, "Timing"),
    diceButton (e, "Dice"),
    addChordsButton (e, "Add Chords"),
    dragSource (e),
    previousButton (e, "Previous"),
    nextButton (e, "Next"),
    palettePicker (e),
    helpBar (e),
    styleButtons (e, {}),
    rollEditor (e),
    slotRow (e)
{
    setName ("ChordPaletteEditDialog");

    titleLabel.setText ("Chords", juce::dontSendNotification);
    titleLabel.setFont (getFont (25, true).withHeight (23.0f));
    titleLabel.setColour (juce::Label::textColourId, Palette::text.withAlpha (0.8f));
    titleLabel.setBorderSize ({});
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    undoIcon = hookedArrow (false);
    redoIcon = hookedArrow (true);
    revertIcon = circlingArrows();
    saveIcon = floppyDisk();
    closeIcon = cross();

    styleIconButton (saveButton, *saveIcon, 5, "Save the chords to disk");
    styleIconButton (undoButton, *undoIcon, 5, "Undo the last chord edit");
    styleIconButton (redoButton, *redoIcon, 5, "Redo the last undone chord edit");
    styleIconButton (revertButton, *revertIcon, 5, "Revert the chords to their last saved state");
    styleIconButton (closeButton, *closeIcon, 4, "Close the chords editor");
    // Has to follow styleIconButton, which sets style 12 on each button it is given.
    closeButton.buttonStyle = 3;

    // Nothing is written here; the message asks for the save dialog. The PaletteSaved message that
    // arrives while this dialog shows makes refresh take a new snapshot for Revert.
    saveButton.onClick = [this] { sendActionMessage ("show palette saveas dialog"); };
    undoButton.onClick = [this] { rollEditor.undo(); updateButtonStates(); };
    redoButton.onClick = [this] { rollEditor.redo(); updateButtonStates(); };
    revertButton.onClick = [this] { revert(); };
    closeButton.onClick = [this] { if (onClose) onClose(); };

    timingButton.setButtonText ("Timing");
    timingButton.buttonStyle = 1;
    timingButton.onFillColour = Palette::accent;
    timingButton.helpText = "Show each chord's note timing. Off plays flat block chords";
    timingButton.setClickingTogglesState (true);
    timingButton.setToggleState (true, juce::dontSendNotification);
    timingButton.onClick = [this]
    {
        rollEditor.setShowTiming (timingButton.getToggleState());
        // The drag source follows the switch, as the roll does, so that what is dragged out agrees
        // with what is shown.
        dragSource.keepTiming = timingButton.getToggleState();

        if (onTimingChanged)
            onTimingChanged (timingButton.getToggleState());
    };

    for (auto* b : { &saveButton, &undoButton, &redoButton, &revertButton, &closeButton })
        addAndMakeVisible (*b);

    // Added hidden; refresh shows it when showTimingSwitch is set.
    addChildComponent (timingButton);

    addChordsButton.setButtonText ("Add Chords");
    addChordsButton.buttonStyle = 0;
    addChordsButton.mainColour = Palette::accent;
    addChordsButton.secondColour = Palette::background;
    addChordsButton.pillShape = true;
    addChordsButton.font = getFont (24, false);
    addChordsButton.setPadding (38.0f, 8.0f);
    addChordsButton.helpText = "Add these chords";
    addChordsButton.onClick = [this] { if (onAddChords) onAddChords(); };
    addChildComponent (addChordsButton);
    addChildComponent (dragSource);

    previousIcon = chevronCircle (false);
    nextIcon = chevronCircle (true);
    styleIconButton (previousButton, *previousIcon, 5, "Previous chords");
    styleIconButton (nextButton, *nextIcon, 5, "Next chords");
    previousButton.onClick = [this] { stepPalette (-1); };
    nextButton.onClick = [this] { stepPalette (1); };
    palettePicker.setTextColour (Palette::text);
    palettePicker.onPaletteSelected = [this] (int id)
    {
        if (id <= 0 || id > palettePicker.getItemCount())
            return;

        // The library is asked again by name, because it may have changed since the menu was
        // built. If the name is gone, the menu is rebuilt and nothing is loaded.
        const auto entry = findPaletteByName (engine.getChordManager().getPaletteLibrary(),
                                              palettePicker.getItemText (palettePicker.indexOfItemId (id)));

        if (entry.has_value())
            loadPaletteAndRefresh (entry->relativePath);
        else
            palettePicker.rebuildMenu (engine.getChordManager().getPaletteLibrary());
    };

    for (juce::Component* c : { (juce::Component*) &previousButton, (juce::Component*) &nextButton, (juce::Component*) &palettePicker })
        addAndMakeVisible (c);

    helpBar.setShowsHelpButton (false);
    addAndMakeVisible (helpBar);
    rollEditor.getRoll().onHoveredPitchChanged = [this] (int pitch)
    {
        if (auto* editor = findParentComponentOfClass<EditorInterface>())
            editor->showHelpText (rollHelpText (pitch).toStdString(), true);
    };
    rollEditor.getRoll().onMouseExit = [this]
    {
        if (auto* editor = findParentComponentOfClass<EditorInterface>())
            editor->hideHelpText (true);
    };

    dieIcon = createEditorDrawable (EditorIcon::die);
    styleIconButton (diceButton, *dieIcon, 6, "Roll a random voicing for every chord");
    // The die alone fills the button: no name drawn beside it, no padding around it.
    diceButton.setButtonText ({});
    diceButton.setPadding (0, 0);
    diceButton.iconSize = 28.0f;
    diceButton.setIcon (dieIcon.get(), 6);
    diceButton.onClick = [this] { rollRandomVoicings(); };
    addAndMakeVisible (diceButton);

    stylesLabel.setText ("Voicing Styles", juce::dontSendNotification);
    stylesLabel.setFont (titleLabel.getFont());
    stylesLabel.setColour (juce::Label::textColourId, Palette::text.withAlpha (0.8f));
    stylesLabel.setBorderSize ({});
    stylesLabel.setJustificationType (juce::Justification::centredLeft);
    stylesLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (stylesLabel);

    styleButtons.helpText = "Apply this style to all chords. Click again to remove it";
    styleButtons.onStyleSelected = [this] (int index)
    {
        selectedStyle = index;
        applySelectedStyle();
    };
    addAndMakeVisible (styleButtons);

    // The roll editor asks for the palette when it needs it, so it follows a change of provider or
    // palette without being told.
    rollEditor.paletteProvider = [this] { return getPalette(); };
    rollEditor.onChordsChanged = [this]
    {
        // An owner that sets onChordsChanged takes over the refreshing of the transformer; it is
        // done here just when there is no such callback.
        if (onChordsChanged)
            onChordsChanged();
        else
            engine.getChordManager().refreshActiveTransformer();

        updateButtonStates();
    };
    // After undo and redo the transformer is refreshed without rebuilding its grooves: that would
    // record new actions and drop the redo steps.
    rollEditor.onChordsRestored = [this]
    {
        if (onChordsChanged)
            onChordsChanged();
        else
            engine.getChordManager().refreshPlaylistGrooves();

        updateButtonStates();
    };
    rollEditor.onRollRebuilt = [this] { updateSlotRow(); };
    addAndMakeVisible (rollEditor);

    rollEditor.onChordClicked = [this] (int)
    {
        slotRow.setSelectedSlot (rollEditor.getSelectedChord());
        triggerSelectedChord (false);
    };

    slotRow.onSlotPressed = [this] (int slot)
    {
        // Goes from slot to palette index for the selection, then reads the selected slot back, so
        // the row shows what the roll editor accepted.
        rollEditor.selectPaletteChord (rollEditor.paletteChordOf (slot));
        slotRow.setSelectedSlot (rollEditor.getSelectedChord());
    };
    // The play button sounds the chord until it is released, while a press on the name lets the
    // chord end after its own length.
    slotRow.onPlayPressed = [this] (int) { triggerSelectedChord (true); };
    slotRow.onPlayReleased = [this] { stopPreviewNote(); };
    slotRow.onNamePressed = [this] (int) { triggerSelectedChord (false); };
    slotRow.onNameEntered = [this] (int slot, const juce::String& text) { enterChordName (slot, text); };
    slotRow.onDragStarted = [this] (int slot) { beginChordDrag (slot); };
    slotRow.onDrag = [this] (int slot, int steps, int inversionSteps, bool semitones) { dragChord (slot, steps, inversionSteps, semitones); };
    slotRow.onDragEnded = [this] (int) { endChordDrag(); };
    addAndMakeVisible (slotRow);
    rollEditor.getRoll().onNotePitchDragged = [this] (int chord, int note, int pitch) { previewDraggedPitch (chord, note, pitch); };
    rollEditor.getRoll().onDragEnded = [this] { noteDragFinished(); };

    // Starts the chord a moment after the note-offs of the one before it. Each further drag move
    // restarts the timer, so a quick drag sounds the chord it rests on and not those it passed.
    // The started notes move to heldAudition, the list from which their note-offs are sent.
    auditionTimer.callback = [this]
    {
        for (int note : pendingAudition)
            queueEngineNoteOnEvent (engine.getUiEventQueue(), note, 100.5f / 127.0f, 0, 26);

        heldAudition.addArray (pendingAudition);
        pendingAudition.clear();
    };

    previewOffTimer.callback = [this] { stopPreviewNote(); };
    playheadTimer.repeating = true;
    playheadTimer.callback = [this] { updatePlayhead(); };
    playheadTimer.startTimerHz (60);

    onDismiss = [this] { if (onClose) onClose(); };
    engine.getChordManager().addListener (this, true);
    engine.getPresetManager().addListener (this, true);
    updateButtonStates();
}

ChordPaletteEditDialog::~ChordPaletteEditDialog()
{
    // The editor holds a pointer to this dialog's help bar, which is about to be destroyed.
    if (auto* editor = findParentComponentOfClass<EditorInterface>())
        editor->setHelpComponentOverride (nullptr);

    engine.getChordManager().removeListener (this);
    engine.getPresetManager().removeListener (this);
    // The playhead stops and the notes still sounding are released while the engine's queue can be
    // reached from here; afterwards nothing would remember which notes to end.
    playheadTimer.stopTimer();
    releaseAuditionNotes();
    stopPreviewNote();

    // The palette stays the manager's or the opener's; only the preview's reference to it goes.
    auto& manager = engine.getChordManager();

    // The comparison leaves a preview palette alone that was set by someone else in the meantime.
    if (auto* palette = getPalette(); palette != nullptr && manager.getPreviewPalette() == palette)
        manager.setPreviewPalette (nullptr, 0);
}

juce::String ChordPaletteEditDialog::rollHelpText (int pitch)
{
    const auto dash = juce::String::charToString (static_cast<juce::juce_wchar> (0x2014));
    const auto help = "Add/remove a note by double clicking. Drag a note to move it " + dash + " hold Alt to disable snapping";

    // A negative pitch means that no key is under the mouse, so the text has no note name before
    // it.
    if (pitch < 0)
        return help;

    return keyboardNoteName (pitch) + "  " + dash + "  " + help;
}

// Hiding ends the sounds and puts the undo state aside. The opener must call refresh while the
// dialog is still hidden, since resumeHistory refuses to run once it is visible.
void ChordPaletteEditDialog::visibilityChanged()
{
    if (auto* editor = findParentComponentOfClass<EditorInterface>())
        editor->setHelpComponentOverride (isVisible() ? &helpBar : nullptr);

    if (! isVisible())
    {
        releaseAuditionNotes();
        stopPreviewNote();
        rememberHistory();
    }
}

bool ChordPaletteEditDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Upper case makes the test the same whether the key code arrives as "z" or "Z".
    const int code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());

    if (mods.isCommandDown() && ! mods.isAltDown())
    {
        const bool undo = code == 'Z' && ! mods.isShiftDown();
        // Redo answers to both Shift+Z and Y with the command key.
        const bool redo = (code == 'Z' && mods.isShiftDown()) || (code == 'Y' && ! mods.isShiftDown());

        if (undo || redo)
        {
            // As the button would, at once; a disabled button does nothing.
            auto& button = undo ? undoButton : redoButton;

            if (button.isEnabled() && button.onClick)
                button.onClick();

            // The key counts as handled even when the button is disabled; otherwise JUCE would
            // pass it on to a parent, which could undo something else.
            return true;
        }
    }

    return DialogBase::keyPressed (key);
}

void ChordPaletteEditDialog::rememberHistory()
{
    auto* palette = getPalette();

    if (palette == nullptr)
    {
        closedHistory.reset();
        return;
    }

    auto& undo = engine.getUndoManager();
    juce::Array<juce::ValueTree> chords;

    // These are handles to the live nodes, not copies; resumeHistory uses them to tell the same
    // chord from one that merely looks the same.
    for (const auto& chord : palette->parent)
        chords.add (chord);

    // The deep copy of the content serves to notice changed values, the lists of descriptions to
    // notice undo steps made or used elsewhere while the dialog was closed.
    closedHistory = ClosedHistory { palette, palette->parent.createCopy(), savedSnapshot, chords, undo.getUndoDescriptions(),
                                    undo.getRedoDescriptions(), rollEditor.getUndoCount(), rollEditor.getRedoCount() };
}

bool ChordPaletteEditDialog::resumeHistory()
{
    // Only an opening (the dialog is hidden) resumes; a refresh while it shows reads anew.
    if (isVisible() || ! closedHistory.has_value())
        return false;

    const auto history = *closedHistory;
    // Cleared before the checks, so a stored history gets a single try whether or not it matches.
    closedHistory.reset();
    auto* palette = getPalette();
    auto& undo = engine.getUndoManager();

    // A null palette fails the first comparison, because a history is stored for a real palette
    // only; the tests after it can then use the pointer.
    if (palette != history.palette || ! palette->parent.isEquivalentTo (history.content)
        || undo.getUndoDescriptions() != history.undos || undo.getRedoDescriptions() != history.redos
        || palette->parent.getNumChildren() != history.chords.size())
        return false;

    // The steps on the undo manager name the chords' nodes: chords made anew, even alike, are
    // out of their reach.
    for (int i = 0; i < history.chords.size(); ++i)
        if (palette->parent.getChild (i) != history.chords[i])
            return false;

    // Revert goes back to the state remembered before the dialog was closed, not to the one found
    // on opening.
    savedSnapshot = history.snapshot;
    rollEditor.restoreUndoCounters (history.undoCount, history.redoCount);
    return true;
}

// Plays the selected chord by pressing its palette key in chord mode, and as a MIDI clip
// otherwise. In chord mode, hold leaves the key down until stopPreviewNote; without it a timer
// lifts the key after the chord's length.
void ChordPaletteEditDialog::triggerSelectedChord (bool hold)
{
    auto* palette = getPalette();
    const int selected = rollEditor.getSelectedPaletteChord();

    if (palette == nullptr || selected < 0 || selected >= palette->size())
        return;

    auto& manager = engine.getChordManager();

    // Outside chord mode the palette keys do not play chords: the chord plays as a clip.
    if (! manager.isChordMode())
    {
        previewSelectedChordAsSequence();
        return;
    }

    stopPreviewNote();

    // Chord mode has seven white keys for chords, so a later chord makes no sound here; the note
    // before it has already been stopped.
    if (selected > 6)
        return;

    // With an octave setting of 3, slot 2 gives (3 + 2) * 12 + 4 = 64.
    const int key = (engine.getPropertyStorage().getChordPaletteOctave() + 2) * 12 + whiteSemitones[selected];
    // Set before the note-on is queued, so that the key meets this dialog's palette and not the
    // one in use elsewhere.
    manager.setPreviewPalette (palette, previewMode);
    queueEngineNoteOnEvent (engine.getUiEventQueue(), key, 0.8f, 0, 33);
    previewNote = key;

    if (hold)
        return;

    double beats = 4.0;
    double extraMs = 0.0;

    // The length is measured from the notes unless the timing switch is shown and off; flat chords
    // keep the 4 beats set above.
    if (! (showTimingSwitch && ! timingButton.getToggleState()))
    {
        const auto notes = palette->getObject (selected)->getPlaybackNotes().chord;
        double earliest = std::numeric_limits<double>::max();

        for (int i = 0; i < notes.notes.size(); ++i)
            earliest = juce::jmin (earliest, notes.noteStarts[i]);

        // A negative first start counts as 0.
        earliest = juce::jmax (0.0, earliest);
        beats = 0.0;

        for (int i = 0; i < notes.notes.size(); ++i)
        {
            const double length = notes.noteLengths[i] > 0.0 ? notes.noteLengths[i] : 1.6;
            // The chord lasts until its latest note end, counted from the first onset: notes at 1
            // and 2 with lengths 1 and 3 end after 1 and 4 beats, so beats becomes 4.
            beats = juce::jmax (beats, length + juce::jmax (notes.noteStarts[i] - earliest, 0.0));
        }

        // A chord without notes still needs a length for the timer.
        if (! (beats > 0.0))
            beats = 1.6;

        extraMs = 150.0;
    }

    beats /= juce::jmax (manager.getPlaylistTimeMultiplier(), 0.0001);
    // At 120 bpm and a multiplier of 2, 4 beats become 2 and last 1000 ms, plus 150 ms when the
    // length was measured. The lower limits on multiplier and tempo keep both divisions away from
    // zero.
    const double ms = beats / juce::jmax (manager.getTempo(), 1.0) * 60000.0 + extraMs;
    previewOffTimer.startTimer (juce::jmax (1, static_cast<int> (ms)));
}

void ChordPaletteEditDialog::stopPreviewNote()
{
    previewOffTimer.stopTimer();

    // -1 stands for no sounding note, so this may be called at any time and sends a single
    // note-off per note-on.
    if (previewNote >= 0)
    {
        queueEngineNoteEvent (engine.getUiEventQueue(), previewNote, 0, 34);
        previewNote = -1;
    }
}

// Works out anew at each tick what the roll shows: a moving line for a chord played in time, a
// flash for one struck at once, or neither. A key that is down comes before the clip player.
void ChordPaletteEditDialog::updatePlayhead()
{
    // These values mean "nothing" to the roll and are passed on unchanged when no chord sounds or
    // the dialog is hidden, which clears the old marks.
    double beat = -1.0, flash = 0.0;
    int headChord = -1, flashChord = -1;
    auto& manager = engine.getChordManager();
    auto& roll = rollEditor.getRoll();

    // Only while the dialog is open (the main window that holds it need not be on screen).
    if (isVisible())
    {
        // Notes light up for 0.35 s, whatever the tempo.
        const double flashBeats = juce::jmax (manager.getTempo(), 1.0) / 60.0 * 0.35;
        roll.setGlowDuration (flashBeats);

        const double speed = juce::jmax (manager.getPlaylistTimeMultiplier(), 0.0001);
        const auto& spans = roll.getChordSpans();
        // Guards the lookups below: a chord may have no slot on the roll, and a span with a
        // negative start has no place there.
        const auto onRoll = [&spans] (int c) { return c >= 0 && c < spans.size() && spans[c].start >= 0.0; };
        const int heldKey = manager.getActivePaletteKey();
        // The held palette key wins; the preview key is asked when none is held.
        const int key = heldKey >= 0 ? heldKey : manager.getActivePreviewKey();

        if (key >= 0)
        {
            const int rollChord = rollEditor.rollChordOf (slotForSemitone (key % 12));

            if (onRoll (rollChord))
            {
                const auto span = spans[rollChord];
                const double elapsed = juce::jmax (manager.getBlockStartBeat() - manager.getLastChordBeat(), 0.0);

                // A held key plays the chord's timing when timing is shown, the playlist always;
                // otherwise the chord sounds at once and its notes flash.
                if ((heldKey >= 0 && showTimingSwitch) || engine.getPresetManager().getActiveTransformerType() == 2)
                {
                    headChord = rollChord;
                    // The roll is drawn in the chord's own beats, so the elapsed time is scaled:
                    // at a multiplier of 2, one beat moves the line by two. It waits at the end of
                    // the span while the key stays down.
                    beat = juce::jmin (span.start + elapsed * speed, span.end);
                }
                else
                {
                    flashChord = rollChord;
                    flash = juce::jmin (flashBeats, elapsed);
                }
            }
        }
        else if (auto& player = manager.getChordMidiPlayer(); player.isPlaying())
        {
            // The clip starts at the chord's first onset, where the roll's slot starts.
            const int rollChord = rollEditor.rollChordOf (sequenceChord);

            if (onRoll (rollChord))
            {
                const auto span = spans[rollChord];

                if (sequenceFlat)
                {
                    flashChord = rollChord;
                    flash = juce::jmin (flashBeats, player.getPosition());
                }
                else
                {
                    headChord = rollChord;
                    beat = juce::jlimit (span.start, span.end, span.start + player.getPosition() * speed);
                }
            }
        }
    }

    roll.setPlayhead (beat, headChord);
    roll.setChordPlaybackProgress (flashChord, flash);
}

// Writes the chord into a one-track MIDI file and starts the clip player with it; this is how a
// chord is heard outside chord mode. Times are counted from the first onset, so the clip begins
// without a gap.
void ChordPaletteEditDialog::previewSelectedChordAsSequence()
{
    auto* palette = getPalette();
    const int selected = rollEditor.getSelectedPaletteChord();

    if (palette == nullptr || selected < 0 || selected >= palette->size())
        return;

    auto& manager = engine.getChordManager();
    const auto notes = palette->getObject (selected)->getPlaybackNotes().chord;

    if (notes.notes.isEmpty())
        return;

    double earliest = std::numeric_limits<double>::max();

    // A note without a stored start counts as starting at 0.
    for (int i = 0; i < notes.notes.size(); ++i)
        earliest = juce::jmin (earliest, i < notes.noteStarts.size() ? notes.noteStarts[i] : 0.0);

    earliest = juce::jmax (0.0, earliest);
    // Turns the chord's beats into clip beats: a multiplier of 2 halves them.
    const double k = 1.0 / juce::jmax (manager.getPlaylistTimeMultiplier(), 0.0001);
    // Without the switch, the stored timing is used while the active transformer's type is 2.
    const bool timed = showTimingSwitch ? timingButton.getToggleState()
                                        : engine.getPresetManager().getActiveTransformerType() == 2;
    const int keyOffset = rollEditor.getKeyOffset();

    juce::MidiMessageSequence track;

    for (int i = 0; i < notes.notes.size(); ++i)
    {
        // Moved into the shown key and held within 21 to 108, the range the chord drag keeps to as
        // well.
        const int pitch = juce::jlimit (21, 108, notes.notes[i] + keyOffset);
        double m = 0.0;
        int velocity = 100;
        // The length for flat chords, and for timed notes that have no positive length of their
        // own.
        double o = showTimingSwitch ? 4.0 : 1.6;

        if (timed)
        {
            const double start = i < notes.noteStarts.size() ? notes.noteStarts[i] : 0.0;
            m = juce::jmax (start - earliest, 0.0) * k;
            velocity = i < notes.velocities.size() ? juce::jlimit (1, 127, notes.velocities[i]) : 100;

            if (i < notes.noteLengths.size() && notes.noteLengths[i] > 0.0)
                o = juce::jmax (notes.noteLengths[i], 0.05);
        }

        track.addEvent (juce::MidiMessage::noteOn (1, pitch, static_cast<juce::uint8> (velocity)), std::round (m * 960.0));
        // With k = 0.5, a note starting one beat after the first and lasting 2 beats runs from 0.5
        // * 960 = 480 to (2 * 0.5 + 0.5) * 960 = 1440 ticks.
        track.addEvent (juce::MidiMessage::noteOff (1, pitch), std::round ((o * k + m) * 960.0));
    }

    track.updateMatchedPairs();
    lastSequence = juce::MidiFile();
    lastSequence.setTicksPerQuarterNote (960);
    lastSequence.addTrack (track);

    // updatePlayhead reads these two to find the chord being played and to choose between line and
    // flash.
    sequenceChord = selected;
    sequenceFlat = ! timed;
    manager.getChordMidiPlayer().start (lastSequence, juce::jmax (manager.getTempo(), 1.0));
}

// Sounds and names the chord as it would be with the dragged note at this pitch, without writing
// to the palette. The name in the slot is provisional until noteDragFinished.
void ChordPaletteEditDialog::previewDraggedPitch (int rollChord, int rollNote, int pitch)
{
    int n = -1;
    auto* chord = rollEditor.findChordNote (rollChord, rollNote, n);

    if (chord == nullptr || n < 0)
        return;

    const int keyOffset = rollEditor.getKeyOffset();
    juce::Array<int> pitches;

    // The other notes are moved into the shown key, the one that the pitch from the roll is
    // already in.
    for (int note : chord->getPlaybackNotes().chord.notes)
        pitches.add (juce::jlimit (21, 108, note + keyOffset));

    if (n >= pitches.size())
        return;

    pitches.set (n, pitch);
    const auto name = detectChordSymbol (pitches);

    if (name.isNotEmpty())
    {
        if (rollChord < slotRow.getSlotNames().size() && slotRow.getSlotNames()[rollChord] != name)
            slotRow.setSlotName (rollChord, name);

        // Remembers the slot whose name must be read again from the roll editor when the drag
        // ends.
        pendingNameRefresh = rollChord;
    }

    stopPreviewNote();
    engine.getChordManager().stopPalettePreview();

    // The last chord is released before the next is scheduled, since notes common to both would
    // otherwise be cut by a late note-off.
    for (int note : heldAudition)
        queueEngineNoteEvent (engine.getUiEventQueue(), note, 0, 28);

    heldAudition.clear();
    pendingAudition = pitches;
    auditionTimer.startTimer (4);
}

void ChordPaletteEditDialog::releaseAuditionNotes()
{
    // Stopped first, or the waiting chord would start after this release and keep sounding.
    auditionTimer.stopTimer();
    pendingAudition.clear();

    for (int note : heldAudition)
        queueEngineNoteEvent (engine.getUiEventQueue(), note, 0, 27);

    heldAudition.clear();
}

void ChordPaletteEditDialog::noteDragFinished()
{
    releaseAuditionNotes();

    if (const int i = pendingNameRefresh; i >= 0)
    {
        // Reset before the name is restored; a drag that found no chord symbol leaves it at -1 and
        // changes no name.
        pendingNameRefresh = -1;
        const auto& names = rollEditor.getSlotNames();

        if (i < names.size())
            slotRow.setSlotName (i, names[i]);
    }
}

// Asked for afresh at each use and not kept, because loading may change the palette. A provider
// may return null, so callers test the result.
ChordPalette* ChordPaletteEditDialog::getPalette()
{
    if (paletteProvider)
        return paletteProvider();

    return &engine.getChordManager().getPalette();
}

// Brings the dialog in line with the palette as it is now, on opening and after a load or save.
// The history is settled first, then the roll is rebuilt, and the controls that depend on both
// come last. The selection is dropped; refreshKeepingSelection puts it back.
void ChordPaletteEditDialog::refresh (bool reloadStyles)
{
    if (reloadStyles)
    {
        auto& styles = engine.getChordManager().getChordStyles();
        styles.reloadStyles();
        // styleNames and the buttons must keep the same order, because a button reports its index
        // and the style is applied by the name at that index.
        styleNames.clear();

        for (const auto& style : styles.getStyles())
            styleNames.push_back (style.name);

        styleButtons.setStyles (styleNames);
        // The old index could now stand for a different style.
        selectedStyle = -1;
    }

    auto* palette = getPalette();
    // Comes before the snapshot is taken: a resumed history brings its own, and a fresh copy would
    // make Revert return to edits that were not saved.
    const bool resumed = resumeHistory();

    if (! resumed)
        savedSnapshot = palette != nullptr ? palette->parent.createCopy() : juce::ValueTree();

    saveButton.setVisible (showSaveButton);
    timingButton.setVisible (showTimingSwitch);

    for (juce::Component* c : { (juce::Component*) &titleLabel, (juce::Component*) &previousButton, (juce::Component*) &nextButton,
                                (juce::Component*) &palettePicker })
        c->setVisible (showPaletteBrowser);

    if (showPaletteBrowser)
    {
        palettePicker.rebuildMenu (engine.getChordManager().getPaletteLibrary());
        syncPaletteName();
    }

    // Without the switch the roll shows the timing at all times.
    rollEditor.setShowTiming (! showTimingSwitch || timingButton.getToggleState());

    // The undo counters start again for a palette read anew, so that the buttons do not offer
    // steps made before it.
    if (! resumed)
        rollEditor.resetUndoCounters();

    rollEditor.rebuildRoll();
    rollEditor.selectPaletteChord (-1);
    slotRow.setSelectedSlot (-1);
    syncStyleSelection();
    updateControlStates();
    // Centred last, after the roll has its notes and updateControlStates has laid the dialog out.
    rollEditor.centreKeyboardOnRoll();
}

void ChordPaletteEditDialog::syncPaletteName()
{
    auto& manager = engine.getChordManager();
    palettePicker.clearCustomText();

    if (const auto entry = manager.findCurrentPaletteEntry(); entry.has_value() && palettePicker.selectItemWithText (*entry))
        return;

    // A palette that is in no folder of the library (new, unsaved or imported) shows its name,
    // or "New Chords" when it has none.
    const auto name = manager.getPalette().paletteName.get();
    palettePicker.setCustomText (name.isNotEmpty() ? name : juce::String ("New Chords"));
}

void ChordPaletteEditDialog::messageReceived (const Message& message)
{
    // A hidden dialog needs no update, because refresh reads everything again when it is opened.
    if (! isVisible())
        return;

    if (message.is (messageIds::PaletteSaved))
    {
        // After a save the same chords are still there, so the selection is kept; the snapshot
        // becomes the saved state.
        refreshKeepingSelection (true);
    }
    else if (message.is (messageIds::PresetLoaded))
    {
        refresh (false);
    }
    else if (message.is (messageIds::SessionKeyChanged) || message.is (messageIds::PaletteKeyChanged))
    {
        // A change of key moves just the shown pitches and names. The stored chords stay, so the
        // snapshot and the undo counters are left alone, and the selection is carried over the
        // rebuild by palette index.
        const int selected = rollEditor.getSelectedPaletteChord();
        rollEditor.rebuildRoll();
        rollEditor.selectPaletteChord (selected);
        slotRow.setSelectedSlot (rollEditor.getSelectedChord());
        updateSlotRow();
        rollEditor.centreKeyboardOnRoll();
    }
}

void ChordPaletteEditDialog::stepPalette (int delta)
{
    if (const auto entry = adjacentPalette (engine.getChordManager(), delta))
        loadPaletteAndRefresh (entry->relativePath);
}

void ChordPaletteEditDialog::loadPaletteAndRefresh (const juce::String& relativePath)
{
    if (relativePath.isEmpty())
        return;

    stopPreviewNote();
    // This is an index into the old palette; kept, it could light up an unrelated chord of the new
    // one.
    sequenceChord = -1;
    auto& manager = engine.getChordManager();
    manager.stopPalettePreview();
    manager.loadPaletteFromPath (relativePath);
    refresh (false);
}

void ChordPaletteEditDialog::refreshKeepingSelection (bool reloadStyles)
{
    // Read before refresh, which clears the selection.
    const int selected = rollEditor.getSelectedPaletteChord();
    refresh (reloadStyles);
    selectInitialChord (selected);
}

void ChordPaletteEditDialog::selectInitialChord (int index)
{
    auto* palette = getPalette();

    // An index the palette does not have leaves the selection as it is.
    if (palette != nullptr && index >= 0 && index < palette->size())
    {
        rollEditor.selectPaletteChord (index);
        slotRow.setSelectedSlot (rollEditor.getSelectedChord());
    }
}

void ChordPaletteEditDialog::enterChordName (int slot, const juce::String& text)
{
    auto* palette = getPalette();

    if (slot < 0 || palette == nullptr)
        return;

    // Typed in the key the roll shows; stored in the palette's own key.
    const int keyOffset = rollEditor.getKeyOffset();
    // With an offset of +2, a typed "D" is stored as "C" and shown as "D" again.
    const auto stored = keyOffset != 0 ? transposeChordName (text, -keyOffset) : text;
    const auto chord = parseChordSymbolToChord (engine.getChordManager().getChordStyles(), stored, 0.0);

    // No notes means that the text was not understood; the palette is untouched at this point.
    if (chord.notes.isEmpty())
    {
        refuseChordName (slot, text);
        return;
    }

    int index = rollEditor.paletteChordOf (slot);

    if (index >= 0)
    {
        rollEditor.editPalette ("Enter chord name", [&] (juce::UndoManager*) { palette->getObject (index)->setChord (chord); });
    }
    else if (palette->size() < 7)
    {
        rollEditor.editPalette ("Add chord", [&] (juce::UndoManager*) { ChordItem::createFromChord (*palette, chord, 120.0f); });
        index = palette->size() - 1;
    }
    else
    {
        return;
    }

    // Selecting by palette index comes after the edit, when a new chord has its place in the
    // palette and on the roll.
    rollEditor.selectPaletteChord (index);
    slotRow.setSelectedSlot (rollEditor.getSelectedChord());
    updateButtonStates();
    triggerSelectedChord (false);
}

void ChordPaletteEditDialog::refuseChordName (int slot, const juce::String& text)
{
    lastRefusedName = text;
    const auto message = "\"" + text + "\" is not a chord name. Type a chord symbol such as C, Am7, Ebmaj7 or F#m7b5.";
    // The message box may outlive the dialog, so the callback checks that the dialog still exists
    // and is showing before it opens the name field again with the refused text.
    juce::Component::SafePointer<ChordPaletteEditDialog> safe (this);
    const auto reopen = [safe, slot, text]
    {
        if (safe != nullptr && safe->isVisible())
            safe->slotRow.reopenNameEdit (slot, text);
    };

    if (auto* editor = findParentComponentOfClass<EditorInterface>())
        editor->showMessageDialog (2, "Unknown Chord", message, reopen);
    else
        reopen();
}

void ChordPaletteEditDialog::beginChordDrag (int slot)
{
    const int index = rollEditor.paletteChordOf (slot);
    rollEditor.selectPaletteChord (index);
    slotRow.setSelectedSlot (rollEditor.getSelectedChord());
    stopPreviewNote();

    auto* palette = getPalette();
    auto* item = palette != nullptr && index >= 0 && index < palette->size() ? palette->getObject (index) : nullptr;

    if (item == nullptr)
        return;

    dragChordIndex = index;
    // Type 2 is an inversion. Its amount is the starting point to which the drag's inversion steps
    // are added.
    baseInversion = item->getAppliedTransformationType() == 2 ? item->appliedInversionAmount.get() : 0;
    lastInversion = baseInversion;
    lastSteps = 0;
    lastAlt = false;
    rootDragActive = true;
    // The pitches at the start of the drag. Each move is computed from them, so dragging back to
    // the start restores the chord exactly.
    dragSnapshot = item->copyNoteList();

    auto& presets = engine.getPresetManager();
    // Brings the root into 0 to 11, also when the stored value is negative.
    keyRoot = ((presets.getSessionKeyRoot() % 12) + 12) % 12;
    const int mask = Scale (presets.getSessionScale()).getMask();
    scale.clear();

    // Bit k of the mask stands for the note k semitones above the root, so a major scale gives 0,
    // 2, 4, 5, 7, 9, 11 in rising order, as rootDragRemap needs it.
    for (int k = 0; k < 12; ++k)
        if ((mask & (1 << k)) != 0)
            scale.add (k);

    engine.getChordManager().stopPalettePreview();
    // Opens the step that endChordDrag commits, so that the moves in between form a single edit.
    rollEditor.beginEditStep ("Adjust chord");
}

// Moves a note by semitones or by degrees of the session scale. In C major without an offset, 64
// (E) by 1 has octave c = 5 and degree i = 2, so j = 38 lies in octave 5 at degree 3, and the
// result is 64 + 5 - 4 = 65. From 71 (B), j = 42 falls into octave 6 at degree 0, giving 72.
int ChordPaletteEditDialog::rootDragRemap (int note, int steps, bool semitones) const
{
    if (semitones)
        return note + steps;

    const int n = scale.size();

    if (n == 0 || steps == 0)
        return note;

    // Rounds down where C++ division rounds towards zero: -1 by 12 gives -1, not 0, so notes below
    // the key root land in the octave beneath it.
    const auto floorDiv = [] (int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const int b = note + rollEditor.getKeyOffset() - keyRoot;
    const int c = floorDiv (b, 12);
    const int r = b - 12 * c;
    int i = 0;

    // Finds the highest scale note not above r. A note outside the scale keeps its distance from
    // it: in C major, 61 by 1 becomes 63, a semitone above D as it was above C.
    while (i + 1 < n && scale[i + 1] <= r)
        ++i;

    // Numbers the degrees on through the octaves, so that stepping past the end of the scale needs
    // no special case.
    const int j = i + steps + n * c;
    const int d = floorDiv (j, n);
    return note + scale[j - n * d] + 12 * d - 12 * c - scale[i];
}

// Applies the drag so far. Both step counts are totals since the drag began, not changes since the
// last call, and are first reduced until the chord fits the keyboard. The transposition comes
// before the inversion, which is computed from the moved notes.
void ChordPaletteEditDialog::dragChord (int slot, int steps, int inversionSteps, bool semitones)
{
    juce::ignoreUnused (slot);
    auto* palette = getPalette();

    if (! rootDragActive || palette == nullptr || dragChordIndex < 0 || dragChordIndex >= palette->size())
        return;

    auto* item = palette->getObject (dragChordIndex);
    const int keyOffset = rollEditor.getKeyOffset();
    const auto fits = [keyOffset] (const juce::Array<int>& notes)
    {
        for (int note : notes)
            if (note + keyOffset < 21 || note + keyOffset > 108)
                return false;

        return true;
    };

    // The largest step count towards the asked one that keeps every note on the keyboard.
    int e = steps;

    // Steps back towards 0, which ends the loop at the chord's starting pitches. Asked for 5
    // semitones with a top note of 106, it settles on 2, which puts that note at 108.
    while (e != 0)
    {
        juce::Array<int> moved;

        for (int note : dragSnapshot.notes)
            moved.add (rootDragRemap (note, e, semitones));

        if (fits (moved))
            break;

        e += e > 0 ? -1 : 1;
    }

    bool changed = false;

    rollEditor.editInStep ([&] (juce::UndoManager* undo)
    {
        // Switching between semitones and scale steps moves the notes even at the same count,
        // except at 0, where both ways agree.
        if (e != lastSteps || (semitones != lastAlt && e != 0))
        {
            const auto before = item->getNotes().chord;
            // Taken before the remap, to measure afterwards how far the root moved; the first note
            // stands in for a missing root.
            const int r0 = before.root.has_value() ? *before.root : (before.notes.isEmpty() ? -1 : before.notes[0]);

            ChordNoteEdits::remapNotes (*item, dragSnapshot, [&] (int note) { return rootDragRemap (note, e, semitones); }, undo);

            // remapNotes does not touch the inverted list, so the inversion is made again from the
            // moved notes.
            if (item->getAppliedTransformationType() == 2)
                item->applyInversion (item->appliedInversionAmount.get());

            lastSteps = e;
            lastAlt = semitones;
            changed = true;

            const auto after = item->getNotes().chord;
            auto name = detectChordSymbol (after.notes);

            // When the new notes form no known symbol, the old name is moved by the distance of
            // the root: 60 to 62 turns "Cm7" into "Dm7".
            if (name.isEmpty() && r0 >= 0)
            {
                const int r1 = after.root.has_value() ? *after.root : (after.notes.isEmpty() ? r0 : after.notes[0]);
                name = transposeChordName (item->chordName.get(), r1 - r0);
            }

            if (name.isNotEmpty())
                item->chordName.setValue (name, undo);
        }

        // Inversions from the one at the start, limited like the steps.
        // The stored inversion may be anything a file held: the sum is taken wide.
        const int h = (int) juce::jlimit<juce::int64> (-6, 6, (juce::int64) inversionSteps + baseInversion);
        int t = h;
        // Read after the transposition above, so the fit is tested with the notes at their new
        // pitches.
        const auto current = item->getNotes().chord.notes;

        if (! current.isEmpty())
        {
            while (t != 0)
            {
                const auto inverted = brc::applyInversion (current, t, nullptr);

                if (inverted.isEmpty() || fits (inverted))
                    break;

                t += t > 0 ? -1 : 1;
            }
        }

        if (t != lastInversion)
        {
            // At 0 the transformation is removed instead of being stored as an inversion by
            // nothing, so the chord shows its own notes again.
            if (t != 0)
                item->applyInversion (t);
            else
                item->clearAppliedStyle();

            lastInversion = t;
            changed = true;
        }
    });

    // Mouse moves that stay within the same step end here, so the chord is not struck again for
    // them.
    if (! changed)
        return;

    rollEditor.selectPaletteChord (dragChordIndex);
    slotRow.setSelectedSlot (rollEditor.getSelectedChord());
    updateButtonStates();
    triggerSelectedChord (true);
}

void ChordPaletteEditDialog::endChordDrag()
{
    // A drag that never found a chord opened no edit step, so there is none to commit.
    if (! rootDragActive)
        return;

    rootDragActive = false;
    stopPreviewNote();
    rollEditor.commitEdits();
    // The drag may have added or removed an inversion, which decides whether a common style can
    // still be shown.
    syncStyleSelection();
    updateControlStates();
}

void ChordPaletteEditDialog::updateSlotRow()
{
    // One slot per chord on the roll (chords without notes have none), named in the shown key.
    slotRow.setSlotNames (rollEditor.getSlotNames());
    slotRow.setSelectedSlot (rollEditor.getSelectedChord());
}

void ChordPaletteEditDialog::revert()
{
    rollEditor.revertTo (savedSnapshot);
    updateButtonStates();
}

void ChordPaletteEditDialog::rollRandomVoicings()
{
    auto* palette = getPalette();

    if (palette == nullptr || palette->size() == 0)
        return;

    // Collected once before the edit, so that voicings given to the first chords do not influence
    // the choice for later ones.
    const auto patterns = engine.getChordManager().collectNotePatterns (palette->parent);

    rollEditor.editPalette ("Roll random voicings", [&] (juce::UndoManager*)
    {
        for (auto* item : palette->getObjects())
            item->applyStyleVariation (juce::Random::getSystemRandom().nextInt(), patterns);
    });

    // The chords now carry random voicings, so no style button may stay lit.
    selectedStyle = -1;
    styleButtons.clearSelection();
    updateControlStates();
}

void ChordPaletteEditDialog::selectStyle (int index)
{
    selectedStyle = index;
    applySelectedStyle();
}

void ChordPaletteEditDialog::applySelectedStyle()
{
    auto* palette = getPalette();

    if (palette == nullptr || palette->size() == 0)
        return;

    // An index outside the list, such as the -1 of a deselected button, removes the style from the
    // chords.
    const bool clear = selectedStyle < 0 || selectedStyle >= static_cast<int> (styleNames.size());

    rollEditor.editPalette (clear ? "Clear chord style" : "Apply chord style", [&] (juce::UndoManager*)
    {
        for (auto* item : palette->getObjects())
        {
            if (clear)
                item->clearAppliedStyle();
            else
                item->applyStyle (styleNames[static_cast<size_t> (selectedStyle)], item->isVoicingFromTriad());
        }
    });

    if (clear)
        styleButtons.clearSelection();
    else
        styleButtons.setSelectedIndex (selectedStyle);

    updateControlStates();
}

// Lights a style button when the chords agree on one style, each with transformation type 1 and
// the same name; a single chord that differs leaves the selection empty.
void ChordPaletteEditDialog::syncStyleSelection()
{
    selectedStyle = -1;
    styleButtons.clearSelection();
    auto* palette = getPalette();

    if (palette == nullptr || palette->size() == 0)
        return;

    const auto name = palette->getObject (0)->appliedStyleName.get();

    for (auto* item : palette->getObjects())
        if (item->getAppliedTransformationType() != 1 || item->appliedStyleName.get() != name)
            return;

    // The palette may name a style that is not among the loaded ones; no button is lit then.
    const auto found = std::find (styleNames.begin(), styleNames.end(), name);

    if (name.isNotEmpty() && found != styleNames.end())
    {
        selectedStyle = static_cast<int> (found - styleNames.begin());
        styleButtons.setSelectedIndex (selectedStyle);
    }
}

void ChordPaletteEditDialog::updateControlStates()
{
    auto* palette = getPalette();
    const bool hasChords = palette != nullptr && palette->size() > 0;
    styleButtons.setEnabled (hasChords);
    diceButton.setEnabled (hasChords);
    updateButtonStates();
    // Runs after updateButtonStates, because the layout leaves no room for hidden buttons and must
    // know which are shown.
    resized();
    repaint();
}

void ChordPaletteEditDialog::updateButtonStates()
{
    undoButton.setEnabled (rollEditor.canUndo());
    redoButton.setEnabled (rollEditor.canRedo());
    revertButton.setEnabled (savedSnapshot.isValid());

    auto* palette = getPalette();
    // Handed over at each update, so the drag source does not keep a palette that has since been
    // replaced.
    dragSource.setPalette (palette);
    dragSource.keepTiming = ! showTimingSwitch || timingButton.getToggleState();
    dragSource.setVisible (true);
    // Adding chords makes sense for a palette supplied from outside, and needs someone to receive
    // the click.
    addChordsButton.setVisible (paletteProvider != nullptr && onAddChords != nullptr);
    addChordsButton.setEnabled (palette != nullptr && palette->size() > 0);
}

void ChordPaletteEditDialog::resized()
{
    centreDialogBox();
    auto area = box.toNearestInt().reduced (32, 24);

    auto header = area.removeFromTop (44);
    closeButton.setBounds (header.removeFromRight (44).withSizeKeepingCentre (36, 36));
    header.removeFromRight (16);

    // Room is cut from the right, so this order reads Save, Undo, Redo, Revert from left to right
    // on screen.
    for (auto* b : { &revertButton, &redoButton, &undoButton, &saveButton })
    {
        if (b->isVisible())
        {
            b->setBounds (header.removeFromRight (40).withSizeKeepingCentre (36, 36));
            header.removeFromRight (8);
        }
    }

    if (timingButton.isVisible())
    {
        timingButton.setBounds (header.removeFromRight (120).withSizeKeepingCentre (110, 32));
        header.removeFromRight (8);
    }

    titleLabel.setBounds (header);
    area.removeFromTop (16);

    if (showPaletteBrowser)
    {
        auto row = area.removeFromTop (40);
        previousButton.setBounds (row.removeFromLeft (40));
        nextButton.setBounds (row.removeFromLeft (40));
        row.removeFromLeft (4);
        palettePicker.setBounds (row.withWidth (juce::jmin (row.getWidth(), 420)));
        area.removeFromTop (36);
    }

    stylesLabel.setBounds (area.removeFromTop (32));
    area.removeFromTop (12);
    // The height of the style buttons depends on the width they get, and is at least 32 even
    // without styles.
    styleButtons.setBounds (area.removeFromTop (juce::jmax (styleButtons.getRequiredHeight (area.getWidth()), 32)));
    area.removeFromTop (24);
    slotRow.setBounds (area.removeFromTop (72).withTrimmedLeft (44));
    // Sits in the 44 pixels kept free to the left of the slots: from -8 to 32, which leaves a gap
    // of 12.
    diceButton.setBounds (area.getX() - 8, slotRow.getY() + 16, 40, 40);
    area.removeFromTop (12);

    // Bottom row: the drag source alone, or "Add Chords" and the drag source at one width.
    auto bottom = area.removeFromBottom (42);
    area.removeFromBottom (24);

    if (addChordsButton.isVisible())
    {
        // Both take the wider one's width: 150 and 180 give 2 * 180 + 12 = 372 pixels, centred as
        // a pair.
        const int w = juce::jmax (addChordsButton.getIdealWidth(), dragSource.getPreferredWidth());
        auto pair = bottom.withSizeKeepingCentre (2 * w + 12, 42);
        addChordsButton.setBounds (pair.removeFromLeft (w));
        dragSource.setBounds (pair.removeFromRight (w));
    }
    else
    {
        dragSource.setBounds (bottom.withSizeKeepingCentre (dragSource.getPreferredWidth(), 42));
    }

    // The roll comes last and takes whatever height the fixed rows have left.
    rollEditor.setBounds (area);
    // Lies in the 24-pixel margin below the content area, so it takes no height from the roll.
    helpBar.setBounds (area.getX(), box.toNearestInt().getBottom() - 24, area.getWidth(), 22);
}
} // namespace brc
