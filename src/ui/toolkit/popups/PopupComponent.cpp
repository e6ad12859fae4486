/*
 * Runs small popups that fade in beside a control and fade out shortly after the pointer leaves,
 * and builds two of them: an editable value label and a list of parameter rows. A flag says
 * whether the popup is wanted, and a timer does the actual hiding, so a pointer that comes back
 * before it fires keeps the popup up. Placing picks the side of the target and sets the body area,
 * from which the derived popups lay out their children. While a value is being typed, leaving does
 * not hide the popup; the end of the edit makes up for it.
 */
#include "ui/toolkit/popups/PopupComponent.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
PopupComponent::PopupComponent (juce::Component* host, juce::Component* reference) : hostParent (host)
{
    setVisible (false);

    // Without a host the popup becomes a desktop window and inherits no scaling from a parent, so
    // it takes on the approximate scale of the reference component.
    if (host == nullptr && reference != nullptr)
        setTransform (juce::AffineTransform::scale (juce::Component::getApproximateScaleFactorForComponent (reference)));
}

// For the end of a text edit: the pointer may have left during the edit, when mouseExit was
// ignored, and no further exit would come. A pointer still over the popup or one of its children
// leaves the hiding to the next exit.
void PopupComponent::hideLaterUnlessHovered()
{
    if (isMouseOver (true))
        return;

    shown = false;
    startTimer (hideDelayMs);
}

PopupComponent::~PopupComponent()
{
    stopTimer();
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
}

// Expresses the target in the space that setBounds works in: that of the parent, or of the host
// that show() will add the popup to. On the desktop the popup's own scale is divided out: at scale
// 2, a target at screen x 400 is at 200.
void PopupComponent::positionNextTo (juce::Component& target, int gap)
{
    juce::Rectangle<int> t;

    if (auto* parent = getParentComponent())
        t = parent->getLocalArea (&target, target.getLocalBounds());
    else if (hostParent != nullptr)
        t = hostParent->getLocalArea (&target, target.getLocalBounds());
    else
        t = target.getScreenBounds().transformedBy (getTransform().inverted());

    placeAround (t, gap);
}

void PopupComponent::placeAround (juce::Rectangle<int> T, int gap)
{
    const auto content = getContentSize();
    const int W = content.x, H = content.y;
    // Set before setBounds, because that calls resized(), where the derived popups read it.
    bodyArea = { 0, 0, W, H };

    juce::Rectangle<int> A;

    if (auto* parent = getParentComponent() != nullptr ? getParentComponent() : hostParent)
        A = parent->getLocalBounds();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (T))
        A = display->userArea;

    // The placement bits allow sides: 1 above, 2 below, 4 left, 8 right. A barred side gets -1 and
    // so loses even to an allowed side with no room at all.
    const auto room = [&] (int flag, int value) { return (placement & flag) == 0 ? -1 : juce::jmax (0, value); };
    auto above = room (1, T.getY() - A.getY());
    auto below = room (2, A.getBottom() - T.getBottom());
    auto left = room (4, T.getX() - A.getX());
    auto right = room (8, A.getRight() - T.getRight());

    // A wide target prefers above or below, a tall one left or right, if the popup fits there with
    // more than 20 pixels to spare. Take a 100 x 20 target at (20, 100) in a 400 x 300 window and
    // an 80 x 30 popup: above is 100, below 180, right 280. As 30 + 20 < 100, the sides drop to 0
    // and the popup goes below, at x = 20 + 50 - 40 = 30; by room alone it would have gone right.
    if (2 * T.getHeight() < T.getWidth() && (H + 20 < above || H + 20 < below))
        left = right = 0;
    else if (T.getWidth() < T.getHeight() / 2 && (W + 20 < left || W + 20 < right))
        above = below = 0;

    int x = 0, y = 0;

    // Ties go to above or below over the sides, then to above over below; between left and right,
    // to the right.
    if (juce::jmax (above, below) < juce::jmax (left, right))
    {
        x = right < left ? T.getX() - W - gap : T.getRight() + gap;
        y = T.getY() + T.getHeight() / 2 - H / 2;
    }
    else
    {
        x = T.getX() + T.getWidth() / 2 - W / 2;
        y = above < below ? T.getBottom() + gap : T.getY() - H - gap;
    }

    setBounds (x, y, W, H);
}

void PopupComponent::show()
{
    // Comes before the test below, so a call for a popup already shown still drops a waiting hide.
    stopTimer();

    if (shown)
        return;

    shown = true;

    // A popup still sitting in some other component is taken out first, so that it ends up in its
    // host or on the desktop.
    if (getParentComponent() != nullptr && getParentComponent() != hostParent)
        getParentComponent()->removeChildComponent (this);

    if (getParentComponent() == nullptr)
    {
        if (hostParent != nullptr)
            hostParent->addChildComponent (this);
        else
            addToDesktop (juce::ComponentPeer::windowIsTemporary);
    }

    juce::Desktop::getInstance().getAnimator().fadeIn (this, fadeMs);

    if (onShow)
        onShow();
}

void PopupComponent::mouseEnter (const juce::MouseEvent&)
{
    show();
}

void PopupComponent::mouseExit (const juce::MouseEvent&)
{
    // The popup stays on screen for now; only the timer takes it away, unless show() sets the flag
    // again first.
    shown = false;
    startTimer (hideDelayMs);
}

void PopupComponent::timerCallback()
{
    stopTimer();

    if (shown)
        return;

    juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMs);

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    else if (isOnDesktop())
        removeFromDesktop();

    if (onHide)
        onHide();
}

void PopupComponent::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bodyArea.toFloat(), 8.0f);
    g.setColour (Palette::text.withAlpha (0.3f));
    const auto b = getLocalBounds().toFloat();
    // The half pixel inset centres the 1 pixel line on whole pixels, which keeps it sharp and
    // inside the bounds.
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, b.getWidth() - 1.0f, b.getHeight() - 1.0f, 8.0f, 1.0f);

    // Lets paintContent draw from (0, 0) and confines it to the body; the state is restored on
    // return.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (bodyArea);
    g.setOrigin (bodyArea.getPosition());
    paintContent (g, bodyArea.getWidth(), bodyArea.getHeight());
}

//==============================================================================
PopupValueLabel::PopupValueLabel (Engine& engine, const juce::String& parameterId, juce::Component* host)
    : PopupComponent (host)
{
    // An id that names no parameter leaves the label without an attachment.
    if (auto* param = engine.getParam (parameterId))
        attachment = std::make_unique<LabelParameterAttachment> (*param, label, false, &engine.getUndoManager());

    setAlwaysOnTop (true);
    // 1 + 2 + 4 + 8: every side is allowed.
    placement = 15;

    label.setFont (getFont (25));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Palette::text);
    label.setColour (juce::TextEditor::highlightColourId, Palette::text.withAlpha (0.2f));
    label.setColour (juce::CaretComponent::caretColourId, Palette::text);
    label.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // One click starts the edit, and losing the focus keeps the typed text instead of discarding
    // it.
    label.setEditable (true, false, false);
    // The label covers the whole body, so the pointer enters and leaves the label rather than the
    // popup; listening to it keeps the hover logic working.
    label.addMouseListener (this, false);
    label.addListener (this);
    addAndMakeVisible (label);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PopupValueLabel::~PopupValueLabel()
{
    label.removeListener (this);
    // The attachment works on the label, so it goes while the label still exists.
    attachment = nullptr;
    label.removeMouseListener (this);
}

void PopupValueLabel::editorShown (juce::Label*, juce::TextEditor& field)
{
    field.setJustification (juce::Justification::centred);
    field.setBorder (juce::BorderSize<int> (0, 0, 4, 0));
}

void PopupValueLabel::editorHidden (juce::Label*, juce::TextEditor&)
{
    hideLaterUnlessHovered();
}

void PopupValueLabel::resized()
{
    label.setBounds (bodyArea);
}

void PopupValueLabel::mouseEnter (const juce::MouseEvent& e)
{
    stopTimer();
    PopupComponent::mouseEnter (e);
}

void PopupValueLabel::mouseExit (const juce::MouseEvent& e)
{
    if (label.isBeingEdited())
        return;

    PopupComponent::mouseExit (e);
}

//==============================================================================
PopupParamList::PopupParamList (Engine& e, EditorInterface& ed, juce::Component* host, juce::Colour c)
    : PopupComponent (host), engine (e), editor (ed), colour (c)
{
}

// Rows, labels and dots call back into this list, so it is taken off their listener lists before
// the rows are destroyed.
PopupParamList::~PopupParamList()
{
    for (auto& row : rows)
    {
        row->valueLabel.removeListener (this);
        row->removeMouseListener (this);

        if (row->dot != nullptr)
            row->dot->removeMouseListener (this);
    }

    rows.clear();
}

// The returned reference stays valid as more rows are added: the vector holds pointers, and
// growing it moves those, not the rows.
ParamRow& PopupParamList::addParam (AudioParam* param, const juce::String& caption)
{
    auto row = std::make_unique<ParamRow> (engine, editor, param, caption, colour);
    row->valueLabel.addListener (this);
    row->setDot (std::make_unique<MacroDot> (engine, row->paramID, nullptr, &editor));
    // The true includes the row's children, so the pointer anywhere on the row counts as being on
    // the list. Moving from row to row starts the hide on leaving and drops it on entering.
    row->addMouseListener (this, true);
    addAndMakeVisible (*row);

    // The dot shows in the list, left of its row; hovering it keeps the list up.
    row->dot->addMouseListener (this, true);
    row->dot->attachTo (this);

    rows.push_back (std::move (row));

    const auto f = getFont (14).getHeight();
    // Each row takes the font height plus 8, and the 12 is the 6 pixel margin above and below. At
    // a font height of 14, three rows need 22 * 3 + 12 = 78.
    preferredHeight = juce::roundToInt ((f + 8.0f) * (float) rows.size() + 12.0f);
    resized();
    return *rows.back();
}

bool PopupParamList::refreshMacroDots()
{
    for (auto& row : rows)
    {
        row->dot->refreshMacroLetter();

        if (row->dot->getLetter().isNotEmpty())
            return true;
    }

    return false;
}

juce::Point<int> PopupParamList::getContentSize()
{
    // The 20 extra pixels make room for the dots when a row has a macro letter; resized() turns
    // them into the gap on the left.
    return { preferredWidth + (refreshMacroDots() ? 20 : 0), preferredHeight };
}

void PopupParamList::resized()
{
    const auto f = getFont (14).getHeight();
    const auto inner = bodyArea.reduced (6);
    const int rowHeight = (int) (f + 8.0f);
    const int rowWidth = juce::jmax (0, juce::jmin (inner.getWidth(), preferredWidth - 12));
    // With a preferred width of 200 and the 20 extra, inner is 208 wide from x = 6, a row 188 and
    // the gap 20. Rows then start at 26, and a dot at 6 + (20 - 32) / 2 = 0, so its 32 pixels are
    // centred on the gap.
    const int gap = inner.getWidth() - rowWidth;
    int y = inner.getY();
    int remaining = inner.getHeight();

    for (auto& row : rows)
    {
        // Rows that no longer fit get what height is left, down to zero, never a negative one.
        const int h = juce::jmax (0, juce::jmin (remaining, rowHeight));
        row->setBounds (inner.getX() + gap, y, rowWidth, h);
        row->dot->setBounds (inner.getX() + (juce::jmin (gap, 32) - 32) / 2, y + h / 2 - 16, 32, 32);
        y += h;
        remaining -= h;
    }
}

void PopupParamList::editorHidden (juce::Label*, juce::TextEditor&)
{
    hideLaterUnlessHovered();
}

void PopupParamList::mouseExit (const juce::MouseEvent& e)
{
    // An edit in whichever row keeps the whole list up; editorHidden then decides about hiding.
    for (auto& row : rows)
        if (row->valueLabel.isBeingEdited())
            return;

    PopupComponent::mouseExit (e);
}
} // namespace brc
