/*
 * Shows the session key and scale as a label and opens a popup in which both can be changed.
 * Clicks write to the preset manager; the label and the rows then update from the property changes
 * of the state trees they listen to, so changes made elsewhere show up the same way. While the
 * popup is in use, a global mouse listener closes it on clicks outside. A right click offers to
 * save the session key into the current chords instead.
 */
#include "ui/palette/KeyScaleSelector.h"

#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/PropertyStorage.h"
#include "library/PresetManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/palette/SessionKeyToChords.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
constexpr const char* selectorHelp = "Open the key and scale picker";
constexpr int modeRadioGroup = 3195883;
constexpr int popupWidth = 208;
constexpr int popupHeight = 640;

std::unique_ptr<juce::Drawable> padlock (bool closed)
{
    return Icons::createLineIcon ([closed] (juce::Path& line)
    {
        line.addRoundedRectangle (6.0f, 14.0f, 20.0f, 15.0f, 3.0f);
        line.startNewSubPath (10.5f, 14.0f);
        // The shackle rises on the left from the body's top edge at y = 14 to y = 9 and arcs over
        // to x = 21.5. The closed icon brings it down to the body again; the open one ends in the
        // air, 5 units above.
        line.lineTo (10.5f, 9.0f);
        line.addCentredArc (16.0f, 9.0f, 5.5f, 5.5f, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);

        if (closed)
            line.lineTo (21.5f, 14.0f);
    }, 32.0f, 2.5f);
}

// A ValueTree is a handle to shared data, so the result follows the live state. Without preset
// extras it is an invalid tree, which callers must allow for.
juce::ValueTree extrasOf (Engine& engine)
{
    auto extras = engine.getPresetManager().getPresetExtras();
    return extras != nullptr ? extras->getState() : juce::ValueTree();
}
} // namespace

// Values outside 0 to 11 give "C" instead of reading past the name table, so 12 and -1 both become
// "C".
juce::String noteNameForPitchClass (int pitchClass)
{
    return pitchClass >= 0 && pitchClass < 12 ? SharpNoteNames[pitchClass] : juce::String ("C");
}

// The match is exact, including case; an empty or unknown name falls back to mode 1.
int scaleModeFromShortName (const juce::String& shortName)
{
    for (int mode = 1; mode <= 11; ++mode)
        if (scaleModeShortName (mode) == shortName)
            return mode;

    return 1;
}

// Folds the distance into -5 to 6 semitones, the shorter way round the octave. Key 11 against
// palette key 0 gives 11 and folds to -1; key 0 against 6 gives -6 and folds to 6, so a tritone
// always counts upwards.
int foldedKeyOffset (int key, int paletteKey) noexcept
{
    int offset = key - paletteKey;

    while (offset > 6)
        offset -= 12;

    while (offset <= -6)
        offset += 12;

    return offset;
}

//==============================================================================
KeySelectionRow::KeySelectionRow (Engine& e) :
    engine (e),
    lockButton (e, {})
{
    lockButton.buttonStyle = 3;
    lockButton.onFillColour = juce::Colours::white;
    lockButton.offFillColour = juce::Colours::white;
    lockButton.onContentColour = Palette::textDim;
    lockButton.offContentColour = Palette::textDim;
    lockButton.setPadding (0.0f, 0.0f);
    lockButton.pillShape = true;
    lockButton.setClickingTogglesState (true);
    lockButton.setIcons (padlock (true).get(), 6, padlock (false).get(), 6);

    // The toggle state is bound to the lock property itself, so the lock buttons of all rows show
    // one shared state and a click can be undone. Without valid extras the button just keeps a
    // state of its own.
    if (auto extras = extrasOf (engine); extras.isValid())
        lockButton.getToggleStateValue().referTo (extras.getPropertyAsValue (ids::lock, &engine.getPresetManager().getUndoManager()));

    // Added hidden, because setSelected shows the lock on the selected row.
    addChildComponent (lockButton);
}

void KeySelectionRow::setContent (int newKey, const juce::String& newModeName, int paletteKey)
{
    key = newKey;
    modeName = newModeName;
    offset = foldedKeyOffset (newKey, paletteKey);
    repaint();
}

void KeySelectionRow::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    lockButton.setVisible (selected);
    repaint();
}

void KeySelectionRow::mouseUp (const juce::MouseEvent& event)
{
    // A press that is dragged off the row and released elsewhere picks nothing.
    if (event.eventComponent == this && getLocalBounds().contains (event.getPosition()) && onPicked)
        onPicked (key);
}

void KeySelectionRow::resized()
{
    auto area = getLocalBounds().reduced (16);
    area.removeFromLeft (4);
    // The 4 px taken from the left move the centre 2 px to the right: in a row 208 px wide the
    // area runs from 20 to 192 and the 30 px button starts at 91.
    lockButton.setBounds (area.withSizeKeepingCentre (30, 30));
}

void KeySelectionRow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto r = bounds.reduced (8.0f, 0.0f);
    const auto t = bounds.reduced (16.0f, 0.0f);

    // Passing true counts the child button as part of the row, so the hover fill stays while the
    // pointer is over the lock.
    if (selected || isMouseOverOrDragging (true))
    {
        const auto fill = Palette::text.withAlpha (0.1f);
        g.setColour (selected ? fill : fill.darker (0.8f));
        g.fillRoundedRectangle (r, 8.0f);
    }

    g.setFont (getFont (24, false));
    g.setColour (selected ? Palette::text : Palette::textDim);
    g.drawText (noteNameForPitchClass (key), t, juce::Justification::centredLeft, true);
    g.drawText (modeName, t.withTrimmedLeft (36.0f), juce::Justification::centredLeft, true);

    if (offset != 0)
    {
        g.setColour (Palette::text.withAlpha (0.4f));
        g.setFont (getFont (23, false));
        // A negative number brings its own sign, so just the plus is added: against palette key 0,
        // key 5 shows "+5" and key 7 shows "-5". The palette's own key shows nothing.
        g.drawText (offset > 0 ? "+" + juce::String (offset) : juce::String (offset), t, juce::Justification::centredRight, true);
    }
}

//==============================================================================
KeyScaleSelectorPopup::KeyScaleSelectorPopup (Engine& e) :
    engine (e)
{
    hideOnMouseExit = false; // opened and closed by clicks
    auto& presets = engine.getPresetManager();
    const int scale = presets.getSessionScale();

    // Button index i stands for scale mode i + 1, here and in refresh.
    for (int i = 0; i < 2; ++i)
    {
        auto& b = modeButtons[static_cast<size_t> (i)];
        b = std::make_unique<RoundedButton> (engine, scaleModeShortName (i + 1));
        b->setButtonText (scaleModeShortName (i + 1));
        b->buttonStyle = 4;
        b->onContentColour = Palette::text;
        b->offContentColour = Palette::textDim;
        b->pillShape = false;
        b->setClickingTogglesState (true);
        b->setRadioGroupId (modeRadioGroup);
        b->setPadding (4.0f, 0.0f);
        b->font = getFont (24, false);
        b->onClick = [this, mode = i + 1] { engine.getPresetManager().setSessionScale (mode); };

        // Set without a notification, so that showing the stored scale does not write it back.
        // With a mode above 2 neither button is switched on here.
        if (scale == i + 1)
            b->setToggleStateInstantly (true, juce::dontSendNotification);

        addAndMakeVisible (*b);
    }

    for (size_t r = 0; r < rows.size(); ++r)
    {
        rows[r] = std::make_unique<KeySelectionRow> (engine);
        // Picking a key also locks it. The row does not mark itself as selected; that comes from
        // refresh when the key property changes.
        rows[r]->onPicked = [this] (int key)
        {
            engine.getPresetManager().setSessionKey (key);
            engine.getPresetManager().setKeyLock (true);
        };
        addAndMakeVisible (*rows[r]);
    }

    // JUCE keeps listeners on the ValueTree object and not on the shared data, so both trees are
    // held as members; a listener added to a temporary handle would be lost with it.
    extrasTree = extrasOf (engine);
    extrasTree.addListener (this);
    paletteTree = engine.getChordManager().getPalette().parent;
    paletteTree.addListener (this);
    setSize (popupWidth, popupHeight);
    refresh();
}

KeyScaleSelectorPopup::~KeyScaleSelectorPopup()
{
    extrasTree.removeListener (this);
    paletteTree.removeListener (this);
}

// Brings the rows and mode buttons in line with the preset and the palette. The palette root is
// read before the loop because each row's offset is worked out against it.
void KeyScaleSelectorPopup::refresh()
{
    auto& presets = engine.getPresetManager();
    paletteRoot = engine.getChordManager().getPaletteKeyRoot();
    const int sessionKey = presets.getSessionKeyRoot();
    const int scale = presets.getSessionScale();
    const auto modeName = scaleModeShortName (scale);

    for (int r = 0; r < numKeys; ++r)
    {
        auto& row = getRow (r);
        row.setContent (keyForRow (r), modeName, paletteRoot);
        row.setSelected (row.getKey() == sessionKey);
    }

    // Modes other than Major and Minor leave the buttons as they are.
    if (scale == 1 || scale == 2)
        modeButtons[static_cast<size_t> (scale - 1)]->setToggleStateInstantly (true, juce::dontSendNotification);
}

// Serves both trees. A lock change needs no refresh, since the lock buttons are bound to that
// property directly.
void KeyScaleSelectorPopup::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == ids::sessionKey || property == ids::sessionScale || property == ids::chord_palette_key)
        refresh();
    else if (property == ids::lock)
        repaint();
}

void KeyScaleSelectorPopup::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (Palette::text.withAlpha (0.6f));
    g.setFont (getFont (24, false));
    g.drawText ("Key", juce::Rectangle<float> (16.0f, 8.0f, juce::jmax (0.0f, bounds.getWidth() - 24.0f), 48.0f),
                juce::Justification::centredLeft, true);
    g.setColour (Palette::text.withAlpha (0.3f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    // The slash between the mode buttons.
    g.setFont (getFont (6, false).withHeight (20.0f));
    // The box is the first button's, moved 5 px to the right, so the right-aligned slash ends 5 px
    // into the gap between the buttons.
    g.drawText ("/", modeButtons[0]->getBounds().translated (5, 0), juce::Justification::centredRight, false);
}

void KeyScaleSelectorPopup::resized()
{
    const int w = getWidth();
    const int a = juce::jmax (w - 16, 0);
    const int t = a / 3;
    // At a width of 208, a is 192 and t is 64, so the strip runs from x = 72 to 200.
    const auto modes = juce::Rectangle<int> (8 + t, 8, juce::jmax (a - t, 0), 48);

    // The mode buttons are packed against the right edge, 8 px apart.
    int right = modes.getRight();

    // Runs from the last button to the first, as each one's right edge depends on the width of the
    // one after it. A second button 50 px wide covers 150 to 200, and the first then ends at 134,
    // leaving 16 px between them.
    for (int i = 1; i >= 0; --i)
    {
        auto& b = *modeButtons[static_cast<size_t> (i)];
        const int width = b.getIdealWidth();
        b.setBounds (right - width, modes.getY(), width, modes.getHeight());
        right -= width + 8 + 8;
    }

    const auto list = juce::Rectangle<int> (0, 56, w, juce::jmax (getHeight() - 56, 0));
    // Integer division; pixels left over stay empty below the last row.
    const int rowHeight = list.getHeight() / numKeys;

    for (int r = 0; r < numKeys; ++r)
        getRow (r).setBounds (list.getX(), list.getY() + r * rowHeight, list.getWidth(), rowHeight);
}

//==============================================================================
KeyScaleSelector::KeyScaleSelector (Engine& e) :
    engine (e),
    popup (e)
{
    label.setJustificationType (juce::Justification::topLeft);
    label.setBorderSize ({});
    label.setFont (getFont (19, true).withHeight (41.4f));
    label.setText ("C Maj", juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, Palette::text);
    // Lets clicks on the text through to the selector, whose mouseDown opens the popup.
    label.setInterceptsMouseClicks (false, false);
    label.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (label);

    updateLabel();
    extrasTree = extrasOf (engine);
    extrasTree.addListener (this);
}

KeyScaleSelector::~KeyScaleSelector()
{
    extrasTree.removeListener (this);
    // The desktop keeps a plain pointer to the closer, so it must be unregistered before this
    // member goes.
    setCloserRegistered (false);

    if (popup.isShown())
        popup.hide (false, false);
}

void KeyScaleSelector::updateLabel()
{
    auto& presets = engine.getPresetManager();
    label.setText (noteNameForPitchClass (presets.getSessionKeyRoot()) + " " + scaleModeShortName (presets.getSessionScale()),
                   juce::dontSendNotification);
}

void KeyScaleSelector::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == ids::sessionKey || property == ids::sessionScale)
        updateLabel();
}

void KeyScaleSelector::paint (juce::Graphics& g)
{
    g.setColour (Palette::text.withAlpha (0.8f));
    g.setFont (getFont (25, true).withHeight (23.0f));
    g.drawText ("Session Key", captionArea, juce::Justification::bottomLeft, false);
}

void KeyScaleSelector::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.justifyContent = juce::FlexBox::JustifyContent::center;
    juce::Component caption;
    box.items.add (juce::FlexItem (caption).withHeight (23.0f).withFlex (1.0f));
    box.items.add (juce::FlexItem (label).withHeight (label.getFont().getHeight()).withFlex (1.0f));
    box.performLayout (getLocalBounds());
    captionArea = caption.getBounds().toFloat();
    placePopup();
}

// Centres the popup on the selector moved 16 px left, with its bottom on the selector's top edge.
// A selector at (200, 700), 160 px wide, has its shifted centre at 264, so the popup goes to x =
// 160, y = 60. It is not clamped to the parent, and before the first opening, when it has no
// parent, nothing happens.
void KeyScaleSelector::placePopup()
{
    auto* parent = popup.getParentComponent();

    if (parent == nullptr)
        return;

    const auto area = parent->getLocalArea (this, getLocalBounds()).translated (-16, 0);
    popup.setBounds (area.getCentreX() - popupWidth / 2, area.getY() - popupHeight, popupWidth, popupHeight);
}

// The flag keeps adding and removing paired, so repeated calls with the same value do nothing.
void KeyScaleSelector::setCloserRegistered (bool registered)
{
    if (registered == closerRegistered)
        return;

    closerRegistered = registered;

    if (registered)
        juce::Desktop::getInstance().addGlobalMouseListener (&closer);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (&closer);
}

void KeyScaleSelector::togglePopup()
{
    if (popup.isShown())
    {
        popup.hide (true, false);
        setCloserRegistered (false);
        return;
    }

    // The parent is the one set from outside, else the editor's main window, else the top-level
    // component, which JUCE returns as this component itself when it has no parent.
    auto* parent = popupParent;

    if (parent == nullptr)
        if (auto* editor = findParentComponentOfClass<EditorInterface>())
            parent = editor->getMainWindow();

    if (parent == nullptr)
        parent = getTopLevelComponent();

    // Placed before it shows: the fade-in holds the popup at the bounds it starts from.
    popup.setOwner (parent); // the popup lays itself into its owner while shown
    // The popup needs its parent before placePopup, which converts the selector's bounds into the
    // parent's coordinates and returns early without one.
    parent->addChildComponent (popup);
    popup.refresh();
    placePopup();
    setCloserRegistered (true);
    popup.show (true);
}

juce::PopupMenu KeyScaleSelector::buildSaveMenu()
{
    juce::PopupMenu menu;
    // Id 1 is what mouseDown checks for in the menu's result. The item is greyed out when no
    // palette path is current.
    menu.addItem (1, "Save session key to current chords", engine.getChordManager().getCurrentPalettePath().isNotEmpty());
    return menu;
}

void KeyScaleSelector::saveSessionKeyToCurrentChords()
{
    const auto result = saveSessionKeyToChords (engine);
    juce::AlertWindow::showMessageBoxAsync (result.saved ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon,
                                            result.title, result.text);
}

void KeyScaleSelector::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
    {
        // With the setting off or absent, a right click ends here and does not open the key popup
        // either.
        if (!static_cast<bool> (engine.getPropertyStorage().getValue (PropertyStorage::soundDesignEnabled, false)))
            return;

        // The menu answers asynchronously and the selector may be gone by then, so the callback
        // goes through a safe pointer. Dismissing the menu gives 0 and saves nothing.
        juce::Component::SafePointer<KeyScaleSelector> safe (this);
        buildSaveMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe] (int result)
        {
            if (safe != nullptr && result == 1)
                safe->saveSessionKeyToCurrentChords();
        });
        return;
    }

    togglePopup();
}

// Receives mouse presses from the whole desktop while the closer is registered. It stays
// registered after a close from here, and the test for a shown popup makes later presses do
// nothing until the next opening.
void KeyScaleSelector::handleGlobalMouseDown (const juce::MouseEvent& event)
{
    if (!popup.isShown())
        return;

    if (popup.getScreenBounds().contains (event.getScreenPosition()))
        return;

    // Walking up the parents also covers presses on the selector's children. Without this, one
    // click would reach both togglePopup and the closer, and the two would work against each
    // other.
    for (auto* c = event.eventComponent; c != nullptr; c = c->getParentComponent())
        if (c == this)
            return; // the selector's own click toggles

    popup.hide (true, false);
}

void KeyScaleSelector::mouseEnter (const juce::MouseEvent&)
{
    showHelpTextFor (*this, selectorHelp);
}

void KeyScaleSelector::mouseExit (const juce::MouseEvent&)
{
    hideHelpTextFor (*this, selectorHelp);
}
} // namespace brc
