/*
 * Two controls for entering chords: a text field with a clear button, and a wrapping row of toggle
 * buttons that allows one selection. Both turn JUCE's callbacks into std::function hooks that the
 * owner may leave unset. In the row, the selected index and the buttons' toggle states describe
 * the same thing and are changed together, without notifications. Its layout code serves both
 * measuring and placing, and the end of hovering is decided by a delayed check of where the
 * pointer is by then.
 */
#include "ui/lab/ChordTextEditor.h"

#include "core/Colours.h"
#include "ui/lab/LabIcons.h"
#include "ui/toolkit/controls/SafeAsyncCall.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
ChordTextEditor::ChordTextEditor (Engine& engine)
{
    // setFont covers text added later, and applyFontToAllText covers what the field already holds.
    textEditor.setFont (getFont (20).withHeight (28.0f));
    textEditor.applyFontToAllText (getFont (20).withHeight (28.0f), true);
    textEditor.setBorder (juce::BorderSize<int> (0, 20, 2, 0));
    // Background and outlines are transparent so that the pill drawn in paint() shows through.
    textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::textColourId, Palette::background);
    textEditor.setColour (juce::TextEditor::highlightedTextColourId, Palette::background);
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::CaretComponent::caretColourId, Palette::background.withAlpha (0.8f));
    textEditor.setColour (juce::TextEditor::highlightColourId, Palette::background.withAlpha (0.2f));
    textEditor.setMultiLine (false);
    textEditor.setReturnKeyStartsNewLine (false);
    textEditor.setJustification (juce::Justification::centredLeft);
    textEditor.onTextChange = [this] { textChanged(); };
    addAndMakeVisible (textEditor);

    clearButton = std::make_unique<RoundedButton> (engine, juce::String());
    clearButton->buttonStyle = 12;
    clearButton->onContentColour = Palette::background.withAlpha (0.5f);
    clearButton->offContentColour = Palette::background.withAlpha (0.5f);
    clearButton->offFillColour = juce::Colours::transparentBlack;
    const auto icon = labicons::cross();
    clearButton->setIcon (icon.get(), 4);
    clearButton->setPadding (0.0f, 0.0f);
    clearButton->pillShape = true;
    clearButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    clearButton->onClick = [this] { clear(); };
    // Added without being made visible, since the field starts empty.
    addChildComponent (*clearButton);
}

ChordTextEditor::~ChordTextEditor() = default;

void ChordTextEditor::setText (const juce::String& text, bool sendNotification)
{
    textEditor.setText (text, sendNotification);
    // Set here as well because textChanged() does not run when no notification is sent.
    clearButton->setVisible (text.isNotEmpty());
}

void ChordTextEditor::textChanged()
{
    clearButton->setVisible (textEditor.getText().isNotEmpty());

    if (onTextChange != nullptr)
        onTextChange();
}

void ChordTextEditor::clear()
{
    // Through the field's own editing path, so its undo and change notice follow.
    textEditor.selectAll();
    // Inserting empty text over the full selection deletes it.
    textEditor.insertTextAtCaret ({});
    clearButton->setVisible (textEditor.getText().isNotEmpty());

    // Runs at once; the field's own change notice then reaches textChanged() and runs it again, so
    // a handler must cope with two calls for one click.
    if (onTextChange != nullptr)
        onTextChange();
}

void ChordTextEditor::paint (juce::Graphics& g)
{
    g.setColour (Palette::text.withAlpha (0.8f));
    // A corner radius of half the height makes the ends round at any size.
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), static_cast<float> (getHeight()) * 0.5f);
}

void ChordTextEditor::resized()
{
    auto bounds = getLocalBounds();

    if (clearButton != nullptr)
    {
        // The strip is taken even while the button is hidden, so the text does not move when the
        // button appears. A field narrower than 56 pixels gives all its width to the strip.
        const auto strip = bounds.removeFromRight (juce::jmin (56, bounds.getWidth()));
        clearButton->setBounds (juce::Rectangle<int> (24, 24).withCentre (strip.getCentre()));
    }

    textEditor.setBounds (bounds);
}

//==============================================================================
StyleButtonsPanel::StyleButtonsPanel (Engine& e, const std::vector<juce::String>& names) :
    engine (e)
{
    setStyles (names);
}

StyleButtonsPanel::~StyleButtonsPanel() = default;

int StyleButtonsPanel::buttonWidthFor (const juce::String& name)
{
    // A name 50.3 pixels wide gives 51 + 32 = 83; one of 20 pixels would give 52 and is raised to
    // 60.
    return juce::jmax (minimumButtonWidth, juce::roundToInt (std::ceil (getFont (23).getStringWidthFloat (name))) + 32);
}

// Returns null for an index out of range, so callers can pass a selectedIndex of -1 without
// checking it first.
RoundedButton* StyleButtonsPanel::getButton (int index) const
{
    return index >= 0 && index < getNumButtons() ? buttons[(size_t) index].get() : nullptr;
}

// Selection and hover are reset silently: neither onStyleSelected nor onStyleHoverEnded runs, so
// an owner that mirrors them must reset its own copy.
void StyleButtonsPanel::setStyles (const std::vector<juce::String>& names)
{
    for (auto& button : buttons)
        removeChildComponent (button.get());

    buttons.clear();
    styles = names;
    selectedIndex = -1;
    hoveredIndex = -1;

    for (size_t i = 0; i < styles.size(); ++i)
    {
        auto button = std::make_unique<RoundedButton> (engine, styles[i]);
        button->setButtonText (styles[i]);
        button->buttonStyle = 9;
        button->mainColour = Palette::purple.withAlpha (1.0f);
        button->secondColour = Palette::text.withAlpha (0.3f);
        // The button flips its own state before onClick runs, which is why selectStyle() sets the
        // state explicitly afterwards.
        button->setClickingTogglesState (true);
        button->pillShape = true;
        button->font = getFont (23);
        const int index = static_cast<int> (i);
        button->onClick = [this, index] { selectStyle (index); };
        // Makes the panel's mouseEnter and mouseExit receive the button's events, with the button
        // as eventComponent; false leaves out the button's children.
        button->addMouseListener (this, false);
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }

    // New buttons need placing even though the panel's own size has not changed.
    resized();
}

// With apply false nothing moves: the items have no component and are laid out in the given width
// with ample height. With apply true the buttons are placed in the panel's bounds and width is not
// used.
int StyleButtonsPanel::layoutButtons (int width, bool apply)
{
    if (buttons.empty())
        return 0;

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::wrap;
    box.alignContent = juce::FlexBox::AlignContent::flexStart;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        juce::FlexItem item (static_cast<float> (buttonWidthFor (styles[i])), static_cast<float> (buttonHeight));
        // The order is top, right, bottom, left. The last button has no right margin, so two
        // buttons of 60 fit exactly into 60 + 12 + 60 = 132 pixels.
        item.margin = juce::FlexItem::Margin (0.0f, i + 1 == buttons.size() ? 0.0f : static_cast<float> (gap),
                                              static_cast<float> (gap), 0.0f);

        if (apply)
            item.associatedComponent = buttons[i].get();

        box.items.add (item);
    }

    const auto area = apply ? getLocalBounds().toFloat() : juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), 10000.0f);
    box.performLayout (area);
    // The item's bounds exclude its margin, so the gap under the last row is not counted: two rows
    // need 28 + 12 + 28 = 68 pixels.
    return static_cast<int> (std::ceil (box.items.getLast().currentBounds.getBottom()));
}

int StyleButtonsPanel::getRequiredHeight (int width)
{
    return layoutButtons (width, false);
}

void StyleButtonsPanel::resized()
{
    layoutButtons (getWidth(), true);
}

// With 2 selected, a click on 2 reports -1, and a click on 3 switches 2 off and reports 3. The
// toggle changes send no notification, because a notified change would trigger onClick and come
// back here.
void StyleButtonsPanel::selectStyle (int index)
{
    if (selectedIndex == index)
    {
        buttons[(size_t) index]->setToggleState (false, juce::dontSendNotification);
        selectedIndex = -1;
    }
    else
    {
        if (auto* previous = getButton (selectedIndex))
            previous->setToggleState (false, juce::dontSendNotification);

        selectedIndex = index;
        buttons[(size_t) index]->setToggleState (true, juce::dontSendNotification);
    }

    // Called last, so that getSelectedIndex() already agrees with the reported index.
    if (onStyleSelected != nullptr)
        onStyleSelected (selectedIndex);
}

void StyleButtonsPanel::setSelectedIndex (int index)
{
    // The old button goes off before the new one goes on; in the other order, choosing the current
    // index again would leave its button unlit.
    if (auto* previous = getButton (selectedIndex))
        previous->setToggleState (false, juce::dontSendNotification);

    selectedIndex = index < 0 ? -1 : index;

    if (auto* button = getButton (index))
        button->setToggleState (true, juce::dontSendNotification);
}

void StyleButtonsPanel::clearSelection()
{
    if (auto* previous = getButton (selectedIndex))
        previous->setToggleState (false, juce::dontSendNotification);

    selectedIndex = -1;
}

// Gives -1 for the panel itself, whose own mouse events reach the same handlers.
int StyleButtonsPanel::indexOf (const juce::Component* component) const
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == component)
            return static_cast<int> (i);

    return -1;
}

void StyleButtonsPanel::mouseEnter (const juce::MouseEvent& event)
{
    // helpShown keeps the help text from being requested again at each move between buttons.
    if (helpText.isNotEmpty() && ! helpShown)
    {
        helpShown = true;
        showHelpTextFor (*this, helpText);
    }

    if (const int index = indexOf (event.eventComponent); index >= 0)
    {
        hoveredIndex = index;

        if (onStyleHovered != nullptr)
            onStyleHovered (index);
    }
}

void StyleButtonsPanel::mouseExit (const juce::MouseEvent& event)
{
    const auto overRow = [this]
    {
        return isPointerOverRow != nullptr ? isPointerOverRow() : isMouseOver (true);
    };

    // Narrower than overRow: in the gap between two buttons the pointer is still over the row but
    // over no button, so the hover ends while the help stays.
    const auto overAnyButton = [this]
    {
        if (isPointerOverAnyButton != nullptr)
            return isPointerOverAnyButton();

        for (auto& button : buttons)
            if (button->isMouseOver (true))
                return true;

        return false;
    };

    if (helpShown)
    {
        // The check lambda is captured by value because the local one is gone when the delayed
        // call runs.
        SafeAsyncCall::after (150, this, [this, overRow]
        {
            // Several exits can be waiting at once; the first that hides the help clears the flag,
            // and the rest do nothing.
            if (helpShown && ! overRow())
            {
                helpShown = false;
                hideHelpTextFor (*this, helpText);
            }
        });
    }

    if (indexOf (event.eventComponent) >= 0)
    {
        SafeAsyncCall::after (150, this, [this, overAnyButton]
        {
            // If the pointer has reached another button by now, mouseEnter has already stored that
            // index, and it must not be cleared.
            if (! overAnyButton())
            {
                hoveredIndex = -1;

                if (onStyleHoverEnded != nullptr)
                    onStyleHoverEnded();
            }
        });
    }
}
} // namespace brc
