/*
 * Joins the chord controls in one header: chord mode, palette choice, MIDI import and export,
 * recording, locks and the session key. User actions go to the chord manager, and the messages
 * that come back refresh the picker. A picker selection that notifies also loads the palette, so
 * code that only shows a name selects it silently. An import puts its chords into the palette
 * first and asks for name, key and tempo afterwards; a recording ends in the same import. Menus
 * and file choosers finish later, so their callbacks hold weak references to the header.
 */
#include "ui/palette/KeyboardHeader.h"

#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/CheckedSave.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/PropertyStorage.h"
#include "library/PresetManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/MainWindow.h"
#include "ui/lab/LabTab.h"
#include "chords/ChordItem.h"
#include "chords/ScaleModeNames.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/MidiPaletteImporter.h"
#include "ui/palette/PaletteImport.h"
#include "ui/palette/PaletteMidiFile.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/popups/MenuItems.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/browser/BrowserCommon.h"

namespace brc
{
namespace
{
// Line icons on a 32-unit square, in black so that the buttons can tint them.
std::unique_ptr<juce::Drawable> lineIcon (const std::function<void (juce::Path&)>& draw, float thickness = 2.5f)
{
    // The 32 is the side of the square in which the path is drawn, so the coordinates of the line
    // icons below run from 0 to 32.
    return Icons::createLineIcon (draw, 32.0f, thickness);
}

std::unique_ptr<juce::Drawable> powerIcon()
{
    // Drawn 14 px wide in its 24 px button: the strokes are heavy enough to stay whole at the
    // smallest zoom.
    return lineIcon ([] (juce::Path& p)
    {
        // Angles run clockwise from twelve o'clock. Starting at 0.75 and stopping 0.75 short of
        // the full turn leaves a gap of 1.5 radians at the top, through which the vertical stroke
        // comes down.
        p.addCentredArc (16.0f, 17.5f, 10.5f, 10.5f, 0.0f, 0.75f, juce::MathConstants<float>::twoPi - 0.75f, true);
        p.startNewSubPath (16.0f, 4.0f);
        p.lineTo (16.0f, 15.0f);
    }, 4.0f);
}

std::unique_ptr<juce::Drawable> pencilIcon()
{
    return lineIcon ([] (juce::Path& p)
    {
        p.startNewSubPath (6.0f, 26.0f);
        p.lineTo (7.0f, 20.0f);
        p.lineTo (21.0f, 6.0f);
        p.lineTo (26.0f, 11.0f);
        p.lineTo (12.0f, 25.0f);
        p.closeSubPath();
    });
}

std::unique_ptr<juce::Drawable> dotsIcon()
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    juce::Path p;

    for (float x : { 8.0f, 16.0f, 24.0f })
        p.addEllipse (x - 2.5f, 13.5f, 5.0f, 5.0f);

    // Two specks in opposite corners stretch the path's bounds to the full 32-unit square. Without
    // them the bounds would be those of the dots, 21 by 5 units, and an icon fitted by its bounds
    // would come out larger than intended.
    p.addRectangle (0.0f, 0.0f, 0.01f, 0.01f);
    p.addRectangle (31.99f, 31.99f, 0.01f, 0.01f);
    drawable->setPath (p);
    drawable->setFill (juce::Colours::black);
    return drawable;
}

std::unique_ptr<juce::Drawable> fileArrowIcon (bool down)
{
    return lineIcon ([down] (juce::Path& p)
    {
        p.startNewSubPath (20.0f, 3.0f);
        p.lineTo (7.0f, 3.0f);
        p.lineTo (7.0f, 29.0f);
        p.lineTo (25.0f, 29.0f);
        p.lineTo (25.0f, 8.0f);
        p.closeSubPath();
        p.startNewSubPath (16.0f, 11.0f);
        p.lineTo (16.0f, 23.0f);
        // The shaft is the same both ways and only the head moves. Down, it runs from (11, 18)
        // over the tip (16, 23) to (21, 18); up, from (11, 16) over (16, 11) to (21, 16).
        const float tip = down ? 23.0f : 11.0f;
        const float back = down ? 18.0f : 16.0f;
        p.startNewSubPath (11.0f, back);
        p.lineTo (16.0f, tip);
        p.lineTo (21.0f, back);
    });
}

std::unique_ptr<juce::Drawable> chevronCircleIcon (bool right)
{
    return lineIcon ([right] (juce::Path& p)
    {
        p.addEllipse (3.0f, 3.0f, 26.0f, 26.0f);
        // The ends lie 2.5 units and the tip 3 units from the centre at x = 16, on opposite sides,
        // so the two chevrons are mirror images: 13.5 to 19 pointing right, 18.5 to 13 pointing
        // left.
        const float a = right ? 13.5f : 18.5f;
        const float b = right ? 19.0f : 13.0f;
        p.startNewSubPath (a, 10.0f);
        p.lineTo (b, 16.0f);
        p.lineTo (a, 22.0f);
    });
}

std::unique_ptr<juce::Drawable> padlockIcon (bool closed)
{
    return lineIcon ([closed] (juce::Path& p)
    {
        p.addRoundedRectangle (6.0f, 14.0f, 20.0f, 15.0f, 3.0f);
        p.startNewSubPath (10.5f, 14.0f);
        p.lineTo (10.5f, 9.0f);
        // Continues the left leg without a new sub-path, over the top from (10.5, 9) to (21.5, 9).
        p.addCentredArc (16.0f, 9.0f, 5.5f, 5.5f, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);

        // Left open, the shackle ends at y = 9, 5 units above the body; closed, its right leg
        // comes down to the body's top edge at y = 14.
        if (closed)
            p.lineTo (21.5f, 14.0f);
    });
}

constexpr const char* chordModeHelp = "Chord mode on/off";
constexpr const char* editHelp = "Open the chords editor";
constexpr const char* menuHelp = "More chord options";
constexpr const char* exportHelp = "Drag out to save the chords as a MIDI file";
constexpr const char* previousHelp = "Previous chords";
constexpr const char* nextHelp = "Next chords";
constexpr const char* quantizeHelp = "Turn on to snap all notes to the current key and scale";
constexpr const char* keyLockHelp = "Lock chords to the key and scale";
constexpr const char* chordLockHelp = "Lock the chords. When locked the chords won't change when you swap sound presets";

// On and off share one colour because the buttons styled here act on a click and show no state.
// The toggles styled below get a paler off colour instead.
void styleIconButton (RoundedButton& b, const juce::Drawable& icon, int inset, const char* help)
{
    b.buttonStyle = 12;
    b.onContentColour = Palette::text;
    b.offContentColour = Palette::text;
    b.fadedColour = Palette::text.withAlpha (0.2f);
    b.pillShape = true;
    b.setPadding (0.0f, 0.0f); // the icon's inset is its only margin
    b.setIcon (&icon, inset);
    b.helpText = help;
}

void styleToggle (RoundedButton& b, const char* help)
{
    b.buttonStyle = 12;
    b.onContentColour = Palette::text;
    b.offContentColour = juce::Colours::white.withAlpha (0.6f);
    b.pillShape = true;
    b.setPadding (0.0f, 0.0f); // the icon's inset is its only margin
    // A click flips the state before onClick runs, so a handler that reads getToggleState gets the
    // new state.
    b.setClickingTogglesState (true);
    b.helpText = help;
}
} // namespace

//==============================================================================
void KeyboardHeader::MidiExportDragButton::mouseDrag (const juce::MouseEvent& event)
{
    RoundedButton::mouseDrag (event);

    // While a drag is running no second one starts, and a press that moves 4 px or less stays a
    // plain click. The provider is called only after these checks, so an ordinary click asks for
    // no file.
    if (dragging || !fileProvider || event.getDistanceFromDragStart() <= 4)
        return;

    const auto file = fileProvider();

    // The flag is still false here, so when no file could be made the next mouse move tries again.
    if (!file.existsAsFile())
        return;

    dragging = true;

    // When startDrag is set it takes the place of the system drag. No end callback comes in that
    // case, and the flag stays set until mouseUp clears it.
    if (startDrag)
    {
        startDrag (file);
        return;
    }

    // The end of the system drag is reported through a callback, by which time the button may be
    // gone, hence the safe pointer. The false argument tells the target that it may not move the
    // file away.
    juce::Component::SafePointer<MidiExportDragButton> safe (this);
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, nullptr, [safe]
    {
        if (safe != nullptr)
            safe->dragging = false;
    });
}

void KeyboardHeader::MidiExportDragButton::mouseUp (const juce::MouseEvent& event)
{
    RoundedButton::mouseUp (event);
    dragging = false;
}

//==============================================================================
KeyboardHeader::KeyboardHeader (Engine& e, ChordPaletteKeyboard& keyboard) :
    engine (e),
    chordManager (e.getChordManager()),
    paletteKeyboard (keyboard),
    palettePicker (e),
    previousButton (e, {}),
    nextButton (e, {}),
    menuButton (e, {}),
    keyLockButton (e, {}),
    chordLockButton (e, {}),
    quantizeButton (e, {}),
    chordModeButton (e, {}),
    editButton (e, {}),
    exportButton (e, {}),
    keyScaleSelector (e),
    popupLookAndFeel (&e.getPropertyStorage())
{
    // These components follow the fade that setFadeForChordMode starts; the edit and export
    // buttons join them further down. The title is not among them, since onAlphaChanged dims it
    // through its text colour.
    addFadingComp (&paletteKeyboard);
    addFadingComp (&palettePicker);
    addFadingComp (&previousButton);
    addFadingComp (&nextButton);
    addFadingComp (&chordLockButton);
    addFadingComp (&menuButton);

    // Chord mode.
    styleToggle (chordModeButton, chordModeHelp);
    // Without padding: the default 16 px would leave no room in 24 px, and the sign would be
    // drawn unfitted, its right side cut off by the button's edge.
    chordModeButton.setPadding (0.0f, 0.0f);
    chordModeButton.setIcon (powerIcon().get(), 5);
    // Takes over the mode the manager already has, without a notification, so that opening the
    // header does not count as a click.
    chordModeButton.setToggleStateInstantly (chordManager.isChordMode(), juce::dontSendNotification);
    chordModeButton.onClick = [this]
    {
        chordManager.setChordMode (chordModeButton.getToggleState());
        setFadeForChordMode (true);
    };
    addAndMakeVisible (chordModeButton);

    titleLabel.setText ("Chords", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setBorderSize ({});
    titleLabel.setFont (getFont (25, true).withHeight (23.0f));
    titleLabel.setColour (juce::Label::textColourId, Palette::text.withAlpha (0.8f));
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (palettePicker);

    styleIconButton (editButton, *pencilIcon(), 8, editHelp);
    // The -1 stands for no particular chord, whereas the keyboard's onEditChord passes the index
    // of one.
    editButton.onClick = [this] { openPaletteEditDialog (-1); };
    addAndMakeVisible (editButton);
    addFadingComp (&editButton);

    popupLookAndFeel.iconSize = 19.0f;
    styleIconButton (menuButton, *dotsIcon(), 8, menuHelp);
    menuButton.onClick = [this] { showAndHandlePopupMenu(); };
    addAndMakeVisible (menuButton);

    exportButton.buttonStyle = 8;
    exportButton.onContentColour = Palette::text;
    exportButton.offContentColour = Palette::text;
    exportButton.onFillColour = Palette::text;
    exportButton.offFillColour = Palette::text;
    exportButton.fadedColour = Palette::text.withAlpha (0.2f);
    exportButton.pillShape = true;
    exportButton.setPadding (0.0f, 0.0f);
    exportButton.setIcon (fileArrowIcon (true).get(), 8);
    exportButton.helpText = exportHelp;
    exportButton.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // Called from mouseDrag once the pointer has moved far enough, so nothing is written while the
    // header is being built.
    exportButton.fileProvider = [this] { return writeDragMidiFile(); };
    addAndMakeVisible (exportButton);
    addFadingComp (&exportButton);

    styleIconButton (previousButton, *chevronCircleIcon (false), 5, previousHelp);
    previousButton.insetFill = true;
    previousButton.onClick = [this] { stepPalette (-1); };
    addAndMakeVisible (previousButton);
    styleIconButton (nextButton, *chevronCircleIcon (true), 5, nextHelp);
    nextButton.insetFill = true;
    nextButton.onClick = [this] { stepPalette (1); };
    addAndMakeVisible (nextButton);

    styleToggle (quantizeButton, quantizeHelp);
    quantizeButton.setButtonText ("Q");
    quantizeButton.font = getFont (34).withHeight (28.0f); // the Regular face
    quantizeButton.setPadding (0.0f, 0.0f);
    quantizeButton.setTooltip ("Quantize notes");
    addAndMakeVisible (quantizeButton);

    styleToggle (keyLockButton, keyLockHelp);
    keyLockButton.setTooltip ("Lock Key");
    keyLockButton.setIcons (padlockIcon (true).get(), 6, padlockIcon (false).get(), 6);
    keyLockButton.iconOffsets[0] = keyLockButton.iconOffsets[1] = { 0.0f, -1.0f }; // both padlocks 1 px higher
    addAndMakeVisible (keyLockButton);

    styleToggle (chordLockButton, chordLockHelp);
    chordLockButton.fadedColour = Palette::text.withAlpha (0.2f);
    chordLockButton.setIcons (padlockIcon (true).get(), 8, padlockIcon (false).get(), 8);
    chordLockButton.iconOffsets[0] = chordLockButton.iconOffsets[1] = { 0.0f, -1.0f };
    addAndMakeVisible (chordLockButton);

    // The locks and Q are bound to the preset extras current now.
    if (auto extras = engine.getPresetManager().getPresetExtras())
        extrasTree = extras->getState();

    // Needs extrasTree, set just above. Without preset extras the three buttons still toggle, but
    // they are bound to no property.
    bindToggle (quantizeButton, ids::quantizeNotesToScale);
    bindToggle (keyLockButton, ids::lock);
    bindToggle (chordLockButton, ids::chordLock);

    addAndMakeVisible (keyScaleSelector);
    palettePicker.onPaletteSelected = [this] (int id) { loadSelectedPalette (id); };
    refreshPalettePicker();

    // The header also listens to its children and whatever is nested in them, because a component
    // gets no mouse events of its own while the pointer is over a child. The loop sees only
    // children that exist now, so a control added later in the constructor would be left out.
    for (auto* child : getChildren())
        child->addMouseListener (this, true);

    // The four hover buttons start hidden until setHoverButtonsShown fades them in. The cast gives
    // the braced list a single pointer type, as exportButton is of a derived class.
    for (auto* b : { &editButton, &chordLockButton, (RoundedButton*) &exportButton, &menuButton })
        b->setVisible (false);

    paletteKeyboard.addChangeListener (this);
    paletteKeyboard.onEditChord = [this] (int index) { openPaletteEditDialog (index); };
    // One dialog serves all imports; startSingleImport fills in its fields and callbacks anew each
    // time.
    importDialog = std::make_unique<MidiImportDialog> (engine);

    chordManager.addListener (this, true);
    chordManager.getPalette().addListener (this, true);
    engine.getPresetManager().addActionListener (this);
    // Comes after the fading components have been added, and without animation, so the header
    // opens in its final look.
    setFadeForChordMode (false);

    if (chordManager.isRecordingMode()) // an editor opened while chords are recorded
        palettePicker.setCustomText ("Recording Chords...");
}

KeyboardHeader::~KeyboardHeader()
{
    // The keyboard, the chord manager with its palette and the preset manager are not owned here
    // and must still exist at this point. onEditChord captures this header, so leaving it set
    // would let a later call reach a deleted object.
    paletteKeyboard.removeChangeListener (this);
    paletteKeyboard.onEditChord = nullptr;
    chordManager.removeListener (this);
    chordManager.getPalette().removeListener (this);
    engine.getPresetManager().removeActionListener (this);
    stopTimer();
}

void KeyboardHeader::bindToggle (RoundedButton& button, const juce::Identifier& property)
{
    if (!extrasTree.isValid())
        return;

    // Makes the button and the tree property share one value: a click writes the property through
    // the preset manager's undo manager, and a change to the property from elsewhere moves the
    // button.
    button.getToggleStateValue().referTo (extrasTree.getPropertyAsValue (property, &engine.getPresetManager().getUndoManager()));
    // A property the tree does not have reads as off.
    button.setToggleStateInstantly (static_cast<bool> (extrasTree.getProperty (property, false)), juce::dontSendNotification);
}

// The fade is that of the dimming, not of the controls: with chord mode on the dimming fades out,
// with it off the dimming fades in. Clicks animate it, while opening the header and loading a
// preset do not.
void KeyboardHeader::setFadeForChordMode (bool animate)
{
    if (chordManager.isChordMode())
        fadeOut (animate);
    else
        fadeIn (animate);
}

void KeyboardHeader::onAlphaChanged()
{
    const auto full = Palette::text.withAlpha (0.8f);
    const auto dim = Palette::text.withAlpha (0.2f);
    // Here alpha is the share of dimming: 0 gives the title an opacity of 0.8, 1 gives 0.2, and
    // 0.5 lands halfway at about 0.5.
    titleLabel.setColour (juce::Label::textColourId, full.interpolatedWith (dim, alpha));
}

//==============================================================================
void KeyboardHeader::resized()
{
    // Keeps 12 px free on the left, on the right and above, but none below, so the columns reach
    // the header's lower edge. The jmax calls keep the size from going negative in a very small
    // header.
    const auto content = juce::Rectangle<int> (12, 12, juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight() - 12));

    using FB = juce::FlexBox;
    using FI = juce::FlexItem;

    // A flex item only points to a nested box, so the rows and columns must stay alive until
    // main.performLayout, which lays them all out in one pass.
    FB rowA;
    rowA.alignItems = FB::AlignItems::center;
    rowA.items.add (FI (chordModeButton).withWidth (24).withHeight (24).withMargin ({ 0, 8, 0, 0 }));
    rowA.items.add (FI (titleLabel).withWidth (static_cast<float> (titleLabel.getFont().getStringWidth (titleLabel.getText()) + 4))
                        .withAlignSelf (FI::AlignSelf::stretch));
    // The spacer takes the free width and so pushes the four buttons to the right end of the 380
    // px column, from where the loop at the end of this method shifts them.
    rowA.items.add (FI().withFlex (1.0f));

    for (auto* b : { &editButton, &chordLockButton, (RoundedButton*) &exportButton, &menuButton })
        rowA.items.add (FI (*b).withWidth (32).withHeight (32).withMargin ({ 0, 0, 0, 8 }));

    FB rowB;
    rowB.alignItems = FB::AlignItems::center;
    rowB.items.add (FI (previousButton).withWidth (40).withHeight (40));
    rowB.items.add (FI (nextButton).withWidth (40).withHeight (40).withMargin ({ 0, 4, 0, 0 }));
    rowB.items.add (FI (palettePicker).withFlex (1.0f).withHeight (getFont (19, true).withHeight (41.4f).getHeight()));

    FB columnC;
    columnC.flexDirection = FB::Direction::column;
    columnC.justifyContent = FB::JustifyContent::center;
    columnC.items.add (FI (rowA).withFlex (1.0f));
    columnC.items.add (FI (rowB).withHeight (40));

    // Never shown or added as a child. It only takes part in the layout so that its bounds can be
    // read into legendArea: the lowest 58 px of the column between the picker and the Q button.
    juce::Component legendPlace;
    FB columnD;
    columnD.flexDirection = FB::Direction::column;
    columnD.items.add (FI().withFlex (1.0f).withMargin ({ 0, 0, 4, 0 }));
    columnD.items.add (FI (legendPlace).withHeight (58));

    FB main;
    main.alignItems = FB::AlignItems::stretch;
    main.items.add (FI (columnC).withWidth (380));
    main.items.add (FI (columnD).withFlex (1.0f));
    main.items.add (FI (quantizeButton).withWidth (34).withHeight (34).withAlignSelf (FI::AlignSelf::center).withMargin ({ 0, 12, 0, 0 }));
    main.items.add (FI (keyLockButton).withWidth (34).withHeight (34).withAlignSelf (FI::AlignSelf::center).withMargin ({ 0, 24, 0, 0 }));
    main.items.add (FI (keyScaleSelector).withWidth (132));
    main.performLayout (content);

    legendArea = legendPlace.getBounds();
    keyScaleArea = keyScaleSelector.getBounds();

    // The hover zone grows a little slower than the header beyond 1120 pixels of content.
    const int w = getWidth();
    // For the same width this is the right edge of the palette keyboard in Keyboard::resized: 12 +
    // (content - m) / 4 with m = (content - 1120) / 28. A width of 1144 gives 0.25 * 1120 + 12 =
    // 292; a width of 1704 gives m = 20 and 0.25 * 1660 + 12 = 427. If one formula changes, the
    // other has to follow.
    hoverZoneRight = juce::roundToInt (0.25 * (w - 24 - static_cast<double> (w - 24 - 1120) / 28.0) + 12.0);
    // Must come after performLayout, which has placed the buttons. At a width of 1144 menuButton
    // ends at 12 + 380 = 392, so the shift is -100; all four move by it and keep their 8 px gaps.
    const int shift = hoverZoneRight - menuButton.getRight();

    for (auto* b : { &editButton, &chordLockButton, (RoundedButton*) &exportButton, &menuButton })
        b->setTopLeftPosition (b->getX() + shift, b->getY());
}

//==============================================================================
void KeyboardHeader::updateHoverButtons()
{
    // pointerPosition, when set, replaces the real mouse position.
    updateHoverButtonsFor (pointerPosition ? pointerPosition() : getMouseXYRelative());
}

void KeyboardHeader::updateHoverButtonsFor (juce::Point<int> position)
{
    // An open menu keeps the buttons shown wherever the pointer is, since the menu hangs on one of
    // them. The right edge itself is outside: with hoverZoneRight at 292, x = 291 shows the
    // buttons and x = 292 does not.
    const bool wanted = menuOpen || juce::Rectangle<int> (0, 0, hoverZoneRight, getHeight()).contains (position);

    // Acts only on a change, so repeated calls while the pointer moves do not start the fades over
    // again.
    if (wanted != hoverButtonsShown)
        setHoverButtonsShown (wanted);
}

void KeyboardHeader::setHoverButtonsShown (bool shown)
{
    hoverButtonsShown = shown;
    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (auto* b : { &editButton, &chordLockButton, (RoundedButton*) &exportButton, &menuButton })
    {
        // The animator's fadeIn also makes the button visible and fadeOut leaves it hidden, so no
        // separate setVisible is needed and a faded-out button takes no clicks.
        if (shown)
            animator.fadeIn (b, 100);
        else
            animator.fadeOut (b, 100);
    }
}

//==============================================================================
void KeyboardHeader::refreshPalettePicker()
{
    palettePicker.rebuildMenu (chordManager.getPaletteLibrary());
}

void KeyboardHeader::loadSelectedPalette (int itemId)
{
    // An id of 0 means that no item is selected, which is the state selectPaletteWithPath leaves
    // when it finds no match.
    if (itemId <= 0)
        return;

    // Ids run from 1 to the item count, so a larger one does not belong to the present menu. The
    // menu is rebuilt and nothing is loaded.
    if (itemId > palettePicker.getItemCount())
    {
        refreshPalettePicker();
        return;
    }

    // The library is searched by the item's name rather than its position, because it may have
    // changed since the menu was built. A name that is no longer there only causes a rebuild.
    const auto name = palettePicker.getItemText (palettePicker.indexOfItemId (itemId));
    const auto entry = findPaletteByName (chordManager.getPaletteLibrary(), name);

    if (!entry.has_value())
    {
        refreshPalettePicker();
        return;
    }

    // An entry without a path has nothing to load, so the current palette stays.
    if (entry->relativePath.isEmpty())
        return;

    chordManager.loadPaletteFromPath (entry->relativePath);
    refreshPalettePicker();
}

void KeyboardHeader::stepPalette (int delta)
{
    const auto entry = adjacentPalette (chordManager, delta);

    // Without a neighbour to step to, the selection and the palette stay as they are.
    if (!entry.has_value())
        return;

    // The picker's change notification loads the palette (loadSelectedPalette).
    if (!palettePicker.selectItemWithText (*entry))
        return;

    refreshPalettePicker();
}

void KeyboardHeader::selectPaletteWithPath (const juce::String& path)
{
    if (const auto entry = findPaletteByPath (chordManager.getPaletteLibrary(), path))
    {
        palettePicker.clearCustomText();

        for (int id = 1; id <= palettePicker.getItemCount(); ++id)
            if (palettePicker.getItemText (palettePicker.indexOfItemId (id)) == entry->name)
            {
                // Silent on purpose: a notification would run loadSelectedPalette and load again a
                // palette that is merely to be shown.
                palettePicker.setSelectedId (id, juce::dontSendNotification);
                return;
            }
    }

    // Reached when the path is not in the library or no menu item carries the entry's name. The
    // picker then shows no selection rather than the previous palette's name.
    palettePicker.setSelectedId (0, juce::dontSendNotification);
}

//==============================================================================
juce::PopupMenu KeyboardHeader::buildPopupMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&popupLookAndFeel);
    menu.addItem (newChordsItem, "New Chords", true, false, createBrowserDrawable (BrowserIcon::plusCircle));

    const auto floppy = createBrowserDrawable (BrowserIcon::floppy);
    // The raw pointer is handed to saveItem.customComponent, a counted reference, which deletes
    // the component along with the last copy of the item.
    auto* saveAs = new AdjustableIconItem (floppy.get(), "Save Chords As...", 18.0f, 18, 0, 0, 0);
    saveAs->useCustomColour = false;
    saveAs->customColour = Palette::textDim;
    juce::PopupMenu::Item saveItem ("Save Chords As...");
    saveItem.itemID = saveChordsAsItem;
    saveItem.customComponent = saveAs;
    menu.addItem (saveItem);
    menu.addSeparator();

    // Import is offered only with sound design switched on; a setting that was never stored counts
    // as off.
    if (static_cast<bool> (engine.getPropertyStorage().getValue (PropertyStorage::soundDesignEnabled, false)))
        menu.addItem (importFromMidiItem, "Import from MIDI", true, false, fileArrowIcon (false));

    menu.addItem (exportToMidiItem, "Export to MIDI", true, false, fileArrowIcon (true));
    addPlayedNotesItems (menu);
    return menu;
}

void KeyboardHeader::addPlayedNotesItems (juce::PopupMenu& menu)
{
    const bool recording = chordManager.isRecordingMode();
    menu.addSeparator();
    // Greyed out as long as the capture holds no notes.
    menu.addItem (exportPlayedNotesItem, "Export Played Notes to MIDI", chordManager.getMidiCapture().hasNotes(), false,
                  createBrowserDrawable (BrowserIcon::download));
    // One id serves both directions. The text follows the state at the time the menu is built,
    // while toggleChordRecording looks at the state again when the item is chosen.
    menu.addItem (recordChordsItem, recording ? "Stop Recording" : "Record Chords", true, false,
                  createBrowserDrawable (recording ? BrowserIcon::pause : BrowserIcon::play));
}

void KeyboardHeader::showAndHandlePopupMenu()
{
    // Set before the menu appears, so the hover buttons stay while the pointer leaves the header
    // for the menu. The callback also runs when the menu is dismissed, so the flag is cleared in
    // that case too.
    menuOpen = true;
    juce::WeakReference<KeyboardHeader> weak (this);
    buildPopupMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton), [weak] (int result)
    {
        if (weak != nullptr)
            weak->handleMenuResult (result);
    });
}

void KeyboardHeader::handleMenuResult (int itemId)
{
    // The flag has to be cleared first, as updateHoverButtonsFor keeps the buttons shown while it
    // is set. With the pointer already outside the zone they now fade out.
    menuOpen = false;
    updateHoverButtons();

    switch (itemId)
    {
        case newChordsItem:
            chordManager.newChords();

            // In a header that is not inside a main window the new palette is made and no page is
            // changed.
            if (auto* window = findParentComponentOfClass<MainWindow>())
            {
                // The empty palette is filled on the Lab's "chords via text" page.
                window->setPanel (0);

                // Another kind of panel, or no Lab tab, gives null here, and the remaining page
                // changes are skipped.
                if (auto* sound = dynamic_cast<SoundDesignPanel*> (window->getSoundDesignPanel()))
                {
                    sound->tabContainer.setActivePanel (SoundPanelTabContainer::labTab, false);

                    if (auto* lab = sound->tabContainer.getLabTab())
                        lab->changePage (LabTab::Page::textEntry, false);
                }
            }
            break;
        // The header only broadcasts the request; opening the dialog is up to an action listener.
        case saveChordsAsItem: sendActionMessage ("show palette saveas dialog"); break;
        case importFromMidiItem: handleMidiImport(); break;
        case exportToMidiItem: exportChordsToMidiFile(); break;
        case exportPlayedNotesItem: exportPlayedNotesToMidiFile(); break;
        case recordChordsItem: toggleChordRecording(); break;
        // A dismissed menu returns 0 and ends here.
        default: break;
    }
}

void KeyboardHeader::openPaletteEditDialog (int chordIndex)
{
    // Without a callback the edit button and the keyboard's edit requests do nothing.
    if (onEditPalette)
        onEditPalette (chordIndex);
}

juce::File KeyboardHeader::writeDragMidiFile()
{
    return writePaletteDragMidiFile (engine);
}

void KeyboardHeader::handleMidiImport()
{
    // Held in a member because the chooser must outlive this call: destroying it would end the
    // dialog. The exports use the same member, so a new chooser replaces the one before.
    fileChooser = std::make_unique<juce::FileChooser> ("Import Chords from MIDI File(s)",
                                                       juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                       "*.mid;*.midi");
    juce::WeakReference<KeyboardHeader> weak (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::canSelectMultipleItems,
                              [weak] (const juce::FileChooser& chooser)
    {
        // An empty result means that the user cancelled.
        if (weak == nullptr || chooser.getResults().isEmpty())
            return;

        weak->importChosenMidiFiles (chooser.getResults());
    });
}

void KeyboardHeader::importChosenMidiFiles (const juce::Array<juce::File>& files)
{
    if (files.isEmpty())
        return;

    // A single file goes through the dialog, where name, key, mode and tempo can be corrected.
    // Several files are imported in one go and end in a single report.
    if (files.size() == 1)
    {
        startSingleImport (files.getReference (0));
        return;
    }

    const auto report = importMidiFiles (engine, files);
    refreshPalettePicker();

    if (auto* editor = findParentComponentOfClass<EditorInterface>())
        editor->showMessageDialog (report.message.iconType, report.message.title, report.message.text, nullptr);
}

void KeyboardHeader::startSingleImport (const juce::File& file)
{
    auto& palette = chordManager.getPalette();
    // The chords go into the current palette here, before the dialog opens. The dialog only
    // settles the details, so closing it does not take the chords out again.
    const auto result = MidiPaletteImporter (file.getFullPathName()).importInto (palette, chordManager.getGrooves());
    auto* editor = findParentComponentOfClass<EditorInterface>();

    // Nothing was added, so the dialog stays closed and the reason, if the importer gave one, is
    // appended to the message.
    if (result.chordsAdded <= 0)
    {
        auto text = "No valid chords were imported from " + file.getFileName();

        if (result.error.isNotEmpty())
            text << "\n\nError: " << result.error;

        if (editor != nullptr)
            editor->showMessageDialog (2, "Import Failed", text, nullptr);

        return;
    }

    const int mode = scaleModeFromName (palette.paletteMode.get());
    // The dialog knows only Major and Minor, so the palette's mode is reduced to one of the two:
    // mode 4, for example, preselects index 1 and mode 1 index 0.
    const bool minor = mode == 2 || mode == 4 || mode == 5 || mode == 8 || mode == 9;
    const auto* first = palette.getObjects().getFirst();

    importDialog->setChordCount (result.chordsAdded);
    importDialog->setPaletteName (result.paletteName);
    // The place in this list is the pitch class, from C at 0 to B at 11, so a palette in pitch
    // class 7 preselects G. Reordering the names would break both this choice and the keyIndex
    // handed back on saving.
    importDialog->setKeyOptions ({ "C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B" },
                                 palette.getPaletteKeyPitchClass());
    importDialog->setModeOptions ({ "Major", "Minor" }, minor ? 1 : 0);
    // The first chord's tempo stands for the whole import, with 120 when the palette has no chord.
    importDialog->setBpm (first != nullptr ? static_cast<double> (first->tempo.get()) : 120.0);

    // Copied for the callback, which runs after this method has returned and its result is gone.
    const int count = result.chordsAdded;
    importDialog->onSaveImport = [this, count] (const juce::String& name, int keyIndex, int modeIndex, double bpm)
    {
        const auto message = finishSingleImport (engine, name, keyIndex, modeIndex, bpm, count);
        refreshPalettePicker();
        closeImportDialog();

        if (auto* host = findParentComponentOfClass<EditorInterface>())
            host->showMessageDialog (message.iconType, message.title, message.text, nullptr);
    };
    // Leaving without saving keeps the imported chords, but they are no longer the file's.
    importDialog->onDismiss = [this]
    {
        chordManager.unlinkPalette();
        closeImportDialog();
    };

    // Outside an editor the dialog is filled in but not shown, and the imported chords remain in
    // the palette.
    if (editor != nullptr)
    {
        if (auto* window = editor->getMainWindow())
            importDialog->setBounds (window->getLocalBounds());

        editor->showDialog (importDialog.get());
    }
}

void KeyboardHeader::closeImportDialog()
{
    // The dialog is only hidden, never deleted, since the next import uses it again.
    if (auto* editor = findParentComponentOfClass<EditorInterface>())
        editor->hideDialog (importDialog.get());
    else
        importDialog->setVisible (false);
}

void KeyboardHeader::exportChordsToMidiFile()
{
    // The default name is the palette's own (not made safe; the dialog lets the user change it).
    const auto name = chordManager.getPalette().paletteName.get();
    // A palette named Verse is offered as Verse.mid, one without a name as exported_chords.mid.
    const auto start = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                           .getChildFile ((name.isEmpty() ? juce::String ("exported_chords") : name) + ".mid");
    fileChooser = std::make_unique<juce::FileChooser> ("Export Chords to MIDI File", start, "*.mid;*.midi");
    juce::WeakReference<KeyboardHeader> weak (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                              [weak] (const juce::FileChooser& chooser)
    {
        // A cancelled chooser returns the default, empty file.
        if (weak == nullptr || chooser.getResult() == juce::File())
            return;

        const auto message = weak->writeMidiExport (chooser.getResult());

        if (auto* editor = weak->findParentComponentOfClass<EditorInterface>())
            editor->showMessageDialog (message.iconType, message.title, message.text, nullptr);
    });
}

KeyboardHeader::ExportMessage KeyboardHeader::writeMidiExport (const juce::File& chosen)
{
    juce::MidiFile midi;
    buildPaletteMidiFile (engine, midi, chordManager.getPalette(), false, false, 7);

    // A name typed without its extension gets ".mid".
    const auto target = chosen.hasFileExtension ("mid;midi") ? chosen : chosen.withFileExtension ("mid");

    // The file is written beside the target and moved over it, so a failed write never leaves
    // half a file where the user's file was.
    CheckedSave save (target);

    // Checked before createStream, whose result is dereferenced below without a test of its own.
    if (save.failed())
        return { 2, "Export Error", "Could not open the selected file for writing." };

    // The 1 selects MIDI file type 1, whose tracks play together.
    const bool written = midi.writeTo (*save.createStream(), 1);

    // The short circuit matters: after a failed write commit is not called, so an incomplete file
    // does not replace the target.
    if (! written || ! save.commit())
        return { 2, "Export Error", "Could not write MIDI data to the selected file." };

    return { 1, "Export Successful", "Chords successfully exported to:\n" + target.getFullPathName() };
}

void KeyboardHeader::exportPlayedNotesToMidiFile()
{
    const auto start = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("played_notes.mid");
    fileChooser = std::make_unique<juce::FileChooser> ("Export Played Notes to MIDI", start, "*.mid");
    juce::WeakReference<KeyboardHeader> weak (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                              [weak] (const juce::FileChooser& chooser)
    {
        if (weak == nullptr || chooser.getResult() == juce::File())
            return;

        const auto message = weak->writePlayedNotes (chooser.getResult().withFileExtension ("mid"));

        if (auto* editor = weak->findParentComponentOfClass<EditorInterface>())
            editor->showMessageDialog (message.iconType, message.title, message.text, nullptr);
    });
}

ImportMessage KeyboardHeader::writePlayedNotes (const juce::File& target)
{
    ImportMessage message;
    // This result decides all the other fields. As in writeMidiExport, icon 1 goes with success
    // and 2 with failure.
    message.ok = chordManager.writeCapturedMidiFile (target);
    message.iconType = message.ok ? 1 : 2;
    message.title = message.ok ? "Export Complete" : "Export Failed";
    message.text = message.ok ? "The played notes were saved to " + target.getFileName()
                              : juce::String ("The MIDI file could not be written.");
    return message;
}

void KeyboardHeader::toggleChordRecording()
{
    if (!chordManager.isRecordingMode())
    {
        // Starting only sets the mode and the picker's text; everything else happens on the second
        // call, which stops the recording.
        chordManager.setRecordingMode (true);
        palettePicker.setCustomText ("Recording Chords...");
        return;
    }

    // Recording ends before the notes are read below, so switching the mode off must leave the
    // recorded notes in place.
    chordManager.setRecordingMode (false);
    palettePicker.clearCustomText();
    refreshPalettePicker();

    // The recording passes through a MIDI file so that it can take the same way as a file the user
    // picked. The name is fixed, so the next recording uses the same path.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Recorded Chords.mid");

    // The notes are tested first, so no file is written for an empty recording.
    if (chordManager.getRecordedNotes().empty() || !chordManager.writeRecordedMidiFile (file))
    {
        if (auto* editor = findParentComponentOfClass<EditorInterface>())
            editor->showMessageDialog (2, "Recording Empty", "No notes were played while recording.", nullptr);

        return;
    }

    // From here on it is an ordinary import, with the same dialog and the same result when that is
    // dismissed.
    startSingleImport (file);
}

//==============================================================================
void KeyboardHeader::messageReceived (const Message& message)
{
    const auto id = message.getMessageID();

    if (id == messageIds::ChordPaletteRebuilt)
    {
        const auto path = chordManager.getCurrentPalettePath();

        // A rebuilt palette without a path belongs to no library entry, so the selection and any
        // custom text are left alone.
        if (path.isNotEmpty())
            selectPaletteWithPath (path);

        refreshPalettePicker();
    }
    else if (id == messageIds::PresetLoaded)
    {
        refreshPalettePicker();
        // The loaded preset may have changed chord mode, so the button takes it over silently and
        // the fade jumps to its end.
        chordModeButton.setToggleStateInstantly (chordManager.isChordMode(), juce::dontSendNotification);
        setFadeForChordMode (false);
    }
    else if (id == messageIds::PaletteSaved)
    {
        palettePicker.clearCustomText();
        // The menu must be rebuilt before the selection: a palette saved under a new name has no
        // item until then, and selectPaletteWithPath would fall back to no selection.
        refreshPalettePicker();
        selectPaletteWithPath (message.tree.getProperty (ids::messageValue).toString());
    }
    else if (id == messageIds::ChordPaletteCleared)
    {
        palettePicker.setCustomText ("New Chords");
        refreshPalettePicker();
    }
}

void KeyboardHeader::actionListenerCallback (const juce::String& message)
{
    if (message == "PresetManager::createNewPack" || message == "PresetManager::refreshPacks")
    {
        // The library list is renewed first because the picker's menu is built from it; the other
        // way round the menu would still show the old packs.
        chordManager.refreshPaletteList();
        refreshPalettePicker();
    }
}
} // namespace brc
