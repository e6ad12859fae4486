/*
 * Draws seven numbered chord slots and turns mouse and keyboard gestures on them into callbacks. A
 * press is resolved by hitTestSlot into a pill or a name; mouseDown records which it was,
 * mouseDrag turns the distance from the press into whole steps, and mouseUp ends what was begun.
 * Name editing is one shared text editor moved over a slot, with editingSlot marking it as open. A
 * timer separately follows the sounding key, and paint combines these states into colours. The
 * names change only through setSlotNames and setSlotName, so an edit shows once the owner passes
 * the new names back.
 */
#include "ui/palette/PaletteSlotRow.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/lab/ChordDisplayName.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>

namespace brc
{
namespace
{
constexpr int pillWidth = 40;
constexpr float pillCorner = 20.0f;

const char* const playHelp = "Select and play this chord";
const char* const dragHelp = "Drag up or down to transpose the chord in the scale (hold Alt for semitones), left or right "
                             "to change its voicing, double-click to type a chord name";

juce::String addHelp() { return juce::String::fromUTF8 ("Add a chord \xe2\x80\x94 click, type a chord name like Am7, then press Enter"); }

// A plus sign, black, in a 256-unit square.
std::unique_ptr<juce::Drawable> makePlus()
{
    juce::Path p;
    p.addRoundedRectangle (112.0f, 32.0f, 32.0f, 192.0f, 16.0f);
    p.addRoundedRectangle (32.0f, 112.0f, 192.0f, 32.0f, 16.0f);
    // These two empty sub-paths draw nothing but stretch the path's bounds to the full 256 units.
    // Without them the bounds would be 32 to 224 and the plus would be scaled up to fill its
    // square; with them a 26.667 pixel square gives arms 20 pixels long.
    p.startNewSubPath (0.0f, 0.0f); // the view box's corners
    p.startNewSubPath (256.0f, 256.0f);
    auto d = std::make_unique<juce::DrawablePath>();
    d->setPath (p);
    d->setFill (juce::Colours::black);
    return d;
}
} // namespace

PaletteSlotRow::PaletteSlotRow (Engine& e) : engine (e)
{
    setName ("PaletteSlotRow");
    plusIcon = makePlus();
    plusColour = Palette::text.withAlpha (0.4f);
    // replaceColour finds a colour by exact match, so plusColour must hold the colour the icon has
    // now. paint relies on it for the next swap.
    plusIcon->replaceColour (juce::Colours::black, plusColour);

    nameEditor.setMultiLine (false);
    nameEditor.setJustification (juce::Justification::centred);
    nameEditor.setFont (getFont (2, true).withHeight (26.0f));
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::TextEditor::textColourId, Palette::text);
    nameEditor.setColour (juce::TextEditor::highlightedTextColourId, Palette::text);
    nameEditor.setColour (juce::TextEditor::highlightColourId, Palette::text.withAlpha (0.2f));
    nameEditor.setColour (juce::CaretComponent::caretColourId, Palette::text.withAlpha (0.8f));
    nameEditor.onReturnKey = [this] { finishNameEdit (true); };
    // Return hides the editor, which can also take its focus away and call this a second time.
    // finishNameEdit ignores that call because editingSlot is already -1.
    nameEditor.onFocusLost = [this] { finishNameEdit (true); };
    nameEditor.onEscapeKey = [this] { finishNameEdit (false); };
    addChildComponent (nameEditor);

    startTimer (1000 / 30);
}

PaletteSlotRow::~PaletteSlotRow()
{
    stopTimer();
}

void PaletteSlotRow::setSlotNames (const juce::StringArray& newNames)
{
    if (editingSlot >= 0)
    {
        // Reset before the editor is hidden: a focus loss caused by hiding it then finds no open
        // edit and sends nothing for names that are about to be replaced.
        editingSlot = -1;
        nameEditor.setVisible (false);
        nameEditor.clear();
    }

    names = newNames;
    repaint();
}

void PaletteSlotRow::setSlotName (int index, const juce::String& name)
{
    if (index >= 0 && index < count() && names[index] != name)
    {
        names.set (index, name);
        repaint();
    }
}

void PaletteSlotRow::setSelectedSlot (int slot)
{
    if (slot != selectedSlot)
    {
        selectedSlot = slot;
        repaint();
    }
}

int PaletteSlotRow::slotForSemitone (int semitone) noexcept
{
    constexpr int table[] = { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
    // The double modulo brings negative semitones into 0..11, so -1 becomes 11, slot 6.
    const int s = ((semitone % 12) + 12) % 12;
    // A -1 entry is a black key and has a white key just before it in the table, and entry 0 is
    // white, so s - 1 stays in range. Semitone 6 reads -1 and takes entry 5, which is slot 3.
    return table[s] >= 0 ? table[s] : table[s - 1];
}

// In a row 700 pixels wide a slot is 100 wide, so slot 2 has its pill at x 200..239 and its name
// at 240..299. The pill counts only within the vertical band, the name over the full height. With
// wide set, a point on the pill still returns the slot, so callers tell the two apart by testing
// again without wide.
int PaletteSlotRow::hitTestSlot (juce::Point<int> p, bool wide) const
{
    const int s = slotWidth();

    // Tested before the division, which rounds towards zero and would put x = -5 in slot 0.
    if (p.x < 0)
        return -1;

    const int d = p.x / s;

    if (! isNamed (d))
        return -1;

    const int y0 = bandTop(), b = bandHeight();

    if (p.x >= d * s && p.x < d * s + pillWidth && p.y >= y0 && p.y < y0 + b)
        return d;

    if (wide && p.x >= d * s + pillWidth && p.x < (d + 1) * s && p.y >= 0 && p.y < getHeight())
        return d;

    return -1;
}

bool PaletteSlotRow::isOverAddSlot (juce::Point<int> p) const
{
    const int n = count();

    if (n >= 7)
        return false;

    const int s = slotWidth(), y0 = bandTop();
    // The area stops 8 pixels short of the next slot, matching the hover background in paint. With
    // three names and 100 pixel slots it is x 300..391.
    return p.x >= n * s && p.x < n * s + s - 8 && p.y >= y0 && p.y < y0 + bandHeight();
}

void PaletteSlotRow::setHelpState (int state)
{
    if (state == helpState)
        return;

    const auto text = [] (int st) -> juce::String
    {
        switch (st)
        {
            case 1: return playHelp;
            case 2: return dragHelp;
            case 3: return addHelp();
            default: return {};
        }
    };

    // Hiding needs the text that is on show, so helpState keeps the old state until after this
    // call.
    if (state == 0)
        hideHelpTextFor (*this, text (helpState));
    else
        showHelpTextFor (*this, text (state));

    helpState = state;
}

void PaletteSlotRow::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int handle = hitTestSlot (p, false);
    const bool overAdd = isOverAddSlot (p);
    const bool overName = handle < 0 && hitTestSlot (p, true) >= 0;

    if (handle != hoveredHandle || overAdd != addHover)
    {
        hoveredHandle = handle;
        addHover = overAdd;
        repaint();
    }

    setMouseCursor (handle >= 0 || overAdd ? juce::MouseCursor::PointingHandCursor
                    : overName             ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                           : juce::MouseCursor::NormalCursor);
    setHelpState (handle >= 0 ? 1 : overAdd ? 3 : overName ? 2 : 0);
}

void PaletteSlotRow::mouseExit (const juce::MouseEvent&)
{
    if (hoveredHandle >= 0 || addHover)
    {
        hoveredHandle = -1;
        addHover = false;
        repaint();
    }

    setHelpState (0);
}

void PaletteSlotRow::mouseDown (const juce::MouseEvent& e)
{
    // An open edit is committed before the hit test, since its callback may change the names and
    // so which slots count as named.
    finishNameEdit (true);
    const auto p = e.getPosition();

    if (isOverAddSlot (p))
    {
        beginNameEdit (count());
        return;
    }

    const int c = hitTestSlot (p, true);

    if (c < 0)
        return;

    // The wide test has found slot c, so a miss by the narrow test means the press was on the name
    // and not on the pill.
    const bool onName = hitTestSlot (p, false) != c;

    // The second press of a double click on a name belongs to mouseDoubleClick and must not select
    // or start a drag again. On the pill it goes on, so quick repeated clicks each play.
    if (onName && e.getNumberOfClicks() >= 2)
        return;

    pressedSlot = c;
    repaint();
    // Only a press on a name can become a drag; with -1 mouseDrag returns at once.
    dragSlot = onName ? c : -1;
    pressPosition = p;
    lastSteps = lastInversionSteps = 0;
    dragging = false;
    lastAlt = e.mods.isAltDown();

    if (onSlotPressed)
        onSlotPressed (c);

    if (onName)
    {
        if (onNamePressed)
            onNamePressed (c);
    }
    else
    {
        playPressed = true;

        if (onPlayPressed)
            onPlayPressed (c);
    }
}

void PaletteSlotRow::mouseDrag (const juce::MouseEvent& e)
{
    if (dragSlot < 0)
        return;

    const auto p = e.getPosition();
    // Steps are measured from the press point, not from the last event, so rounding errors do not
    // add up. Rounding puts the first step half way: 16 pixels up gives 0 and 17 gives 1, and
    // sideways the first step comes at 24 pixels.
    const int steps = (int) std::lround ((pressPosition.y - p.y) / 34.0);
    const int inversions = (int) std::lround ((p.x - pressPosition.x) / 48.0);
    const bool semitones = e.mods.isAltDown();

    if (! dragging)
    {
        // Small movements stay a plain click: onDragStarted waits for the first whole step and
        // therefore comes before the first onDrag.
        if (steps == 0 && inversions == 0)
            return;

        dragging = true;

        if (onDragStarted)
            onDragStarted (dragSlot);
    }
    else if (steps == lastSteps && inversions == lastInversionSteps && semitones == lastAlt)
    {
        return;
    }

    lastSteps = steps;
    lastInversionSteps = inversions;
    lastAlt = semitones;

    if (onDrag)
        onDrag (dragSlot, steps, inversions, semitones);
}

void PaletteSlotRow::mouseUp (const juce::MouseEvent&)
{
    // playPressed, not the pointer position, decides this, so a chord started on the pill is
    // released even when the button comes up elsewhere.
    if (playPressed)
    {
        playPressed = false;

        if (onPlayReleased)
            onPlayReleased();
    }

    // Sent before dragSlot is cleared, and only when a step was reached, so it pairs with
    // onDragStarted.
    if (dragging && onDragEnded)
        onDragEnded (dragSlot);

    dragSlot = -1;
    dragging = false;

    if (pressedSlot >= 0)
    {
        pressedSlot = -1;
        repaint();
    }
}

void PaletteSlotRow::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (hitTestSlot (p, false) >= 0)
        return;

    if (const int c = hitTestSlot (p, true); c >= 0)
    {
        beginNameEdit (c);
        return;
    }

    // A double click on any empty slot opens the first free one: with three chords, a click on
    // slot 5 edits slot 3. The check for d > 6 covers the pixels left over by the division, such
    // as x = 702 in a row 703 wide.
    const int d = p.x / slotWidth();

    if (p.x < 0 || d > 6 || isNamed (d))
        return;

    if (count() < 7)
        beginNameEdit (count());
}

void PaletteSlotRow::beginNameEdit (int slot)
{
    const int s = slotWidth();
    editingSlot = slot;
    // Ends any press in progress, so moving the pointer while typing cannot transpose the chord.
    dragSlot = pressedSlot = -1;
    // The width leaves out the 40 pixel pill and an 8 pixel gap, the same area in which paint
    // draws the name.
    nameEditor.setBounds (slot * s + pillWidth, 0, s - 48, getHeight());
    nameEditor.setText (slot < count() ? names[slot] : juce::String(), juce::dontSendNotification);
    nameEditor.setVisible (true);
    nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
    repaint();
}

void PaletteSlotRow::reopenNameEdit (int slot, const juce::String& text)
{
    // The highest slot allowed is the first free one, or slot 6 when the row is full: three names
    // allow 0..3, seven allow 0..6.
    if (slot < 0 || slot > juce::jmin (count(), 6))
        return;

    beginNameEdit (slot);
    // Replaces the stored name that beginNameEdit put in; the text must be selected again after
    // the change.
    nameEditor.setText (text, juce::dontSendNotification);
    nameEditor.selectAll();
}

void PaletteSlotRow::finishNameEdit (bool commit)
{
    const int e = editingSlot;

    if (e < 0)
        return;

    // Cleared before the editor is hidden, because the focus loss that may follow calls this
    // method again and would send the name twice.
    editingSlot = -1;
    nameEditor.setVisible (false);
    repaint();
    // Text and current name are copied before the callback, which may call setSlotNames and so
    // clear the editor. Blank or unchanged text is dropped without a callback.
    const auto text = nameEditor.getText().trim();
    const auto current = e < count() ? names[e] : juce::String();

    if (commit && text.isNotEmpty() && text != current && onNameEntered)
        onNameEntered (e, text);
}

void PaletteSlotRow::pollSoundingSlot()
{
    int slot = -1;

    // A hidden row reads as silent, which also puts out a slot that was lit before.
    if (isShowing())
    {
        auto& manager = engine.getChordManager();
        int key = manager.getActivePreviewKey();

        // The preview key has precedence; the palette key is asked for only when no preview key is
        // active.
        if (key < 0)
            key = manager.getActivePaletteKey();

        if (key >= 0)
        {
            const int s = slotForSemitone (key % 12);

            if (isNamed (s))
                slot = s;
        }
    }

    // The comparison avoids repainting 30 times a second while the same key is held.
    if (slot != soundingSlot)
    {
        soundingSlot = slot;
        repaint();
    }
}

void PaletteSlotRow::paint (juce::Graphics& g)
{
    g.fillAll (Palette::panel);

    const auto large = getFont (2, true).withHeight (32.0f);
    const auto small = getFont (2, true).withHeight (26.0f);
    const int s = slotWidth(), y0 = bandTop(), b = bandHeight(), h = getHeight();
    const int addSlot = count() < 7 ? count() : -1;

    for (int i = 0; i < 7; ++i)
    {
        const int x = i * s;
        const bool named = isNamed (i);
        const bool lit = i == pressedSlot || i == soundingSlot;
        const bool selected = i == selectedSlot;
        const bool editing = i == editingSlot;

        if (i == addSlot && addHover && ! editing)
        {
            g.setColour (Palette::text.withAlpha (0.1f));
            g.fillRoundedRectangle (juce::Rectangle<int> (x, y0, juce::jmax (s - 8, 0), b).toFloat(), pillCorner);
        }

        // The order is the priority: a pressed or sounding slot hides the selection colour, and
        // selection hides the named and empty colours. Hover lightens only a pill that is neither
        // lit nor selected.
        auto pill = lit ? Palette::accent : selected ? Palette::text : named ? Palette::slate : Palette::text.withAlpha (0.2f);

        if (i == hoveredHandle && ! selected && ! lit)
            pill = pill.interpolatedWith (Palette::text, 0.5f);

        const auto pillArea = juce::Rectangle<int> (x, y0, pillWidth, b).toFloat();
        g.setColour (pill);
        g.fillRoundedRectangle (pillArea, pillCorner);

        g.setFont (large);
        g.setColour (lit || selected ? Palette::background : Palette::text.withAlpha (named ? 0.8f : 0.4f));
        g.drawText (juce::String (i + 1), pillArea, juce::Justification::centred, false);

        const juce::Rectangle<int> nameArea (x + pillWidth, 0, s - 48, h);

        if (named && ! editing)
        {
            g.setFont (small);
            g.setColour (selected ? Palette::text : Palette::textDim);
            // A long name takes two lines ("C#min7" over "(b5)") rather than running out of its
            // slot or losing its end to an ellipsis.
            drawChordDisplayName (g, normalizeChordDisplayName (names[i]), nameArea.toFloat().reduced (0.0f, 4.0f), small, 2);
        }
        else if (i == addSlot && ! editing && plusIcon != nullptr)
        {
            const auto colour = Palette::text.withAlpha (addHover ? 0.8f : 0.4f);

            // The icon keeps its last colour between paints, so it is recoloured only when the
            // hover state has changed, and plusColour must be updated with it.
            if (colour != plusColour)
            {
                plusIcon->replaceColour (plusColour, colour);
                plusColour = colour;
            }

            const auto square = nameArea.toFloat().withSizeKeepingCentre (26.667f, 26.667f);
            plusIcon->drawWithin (g, square, juce::RectanglePlacement::centred, 1.0f);
        }
    }
}
} // namespace brc
