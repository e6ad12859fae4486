/*
 * Places, paints and closes the box that dialogs share. centreDialogBox stores the rectangle in
 * box, which both paint and mouseDown read, so a derived dialog has to call it whenever its size
 * changes, before either is of use.
 */
#include "ui/toolkit/dialogs/DialogBase.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
DialogBase::DialogBase()
{
    setWantsKeyboardFocus (true);
}

DialogBase::~DialogBase()
{
    stopTimer();
}

juce::Font DialogBase::getTitleFont()
{
    auto font = getFont (22);
    font.setHeight (26.0f);
    return font;
}

void DialogBase::centreDialogBox()
{
    const auto bounds = getLocalBounds();
    const auto w = getDialogWidth();
    const auto h = getDialogHeight();
    auto top = (float) bounds.getY() + ((float) bounds.getHeight() - h) / 2.0f;

    if (verticalOffset != 0.0f)
        top += verticalOffset;

    box = { (float) bounds.getX() + ((float) bounds.getWidth() - w) / 2.0f, top, w, h };
}

void DialogBase::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background.withAlpha (0.5f));
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (box, 16.0f);
    g.setColour (Palette::text.withAlpha (0.3f));
    // The half-pixel inset keeps the whole 1-pixel stroke inside the box.
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, box.getWidth() - 1.0f, box.getHeight() - 1.0f, 16.0f,
                            1.0f);
}

void DialogBase::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool outside = p.x < box.getX() || p.y < box.getY() || p.x >= box.getRight() || p.y >= box.getBottom();

    if (outside && onDismiss)
        onDismiss();
}

bool DialogBase::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    if (onDismiss)
        onDismiss();

    return true;
}

// The animator hides the component at once and fades a snapshot of it, so visibilityChanged runs
// when the fade starts, not when it ends.
void DialogBase::fadeOut()
{
    juce::Desktop::getInstance().getAnimator().fadeOut (this, 100);
}
} // namespace brc
