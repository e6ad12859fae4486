/*
 * Stacks a grid plane on a keyboard and sizes the plane from the keyboard's own key and total
 * widths, so that columns stay above their keys.
 */
#include "ui/sampler/GridWithMidiKeyboard.h"

namespace brc
{
GridWithMidiKeyboard::GridWithMidiKeyboard (Engine* engine) : keyboard (engine)
{
    keyboard.setKeyWidth ((float) keyWidth);
    addAndMakeVisible (plane);
    addAndMakeVisible (keyboard);
}

void GridWithMidiKeyboard::resized()
{
    auto b = getLocalBounds();
    keyboard.setBounds (b.removeFromBottom (juce::jmin (maxKeyboardHeight, b.getHeight())));
    plane.whiteKeyWidth = (int) keyboard.getKeyWidth();
    plane.setBounds (b.withWidth ((int) keyboard.getTotalKeyboardWidth()));
}
} // namespace brc
