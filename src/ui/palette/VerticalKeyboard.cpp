/*
 * Paints a column of piano keys that follows a PianoRoll's geometry, shifted by a scroll offset.
 * The roll is only read: a wheel turn goes out through onWheel, and the keys move once the owner
 * calls setScrollOffset. The roll is held by reference and must outlive the keyboard.
 */
#include "ui/palette/VerticalKeyboard.h"

#include "core/NoteNames.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Share of the keyboard's width that black keys cover; C labels start where it ends. At 60 px
// wide, black keys take 36 px and labels the other 24.
constexpr float blackLength = 0.6f;
} // namespace

VerticalKeyboard::VerticalKeyboard (const PianoRoll& r) :
    roll (r)
{
    // An opaque component must cover its whole area, which the fillAll at the start of paint
    // ensures.
    setOpaque (true);
}

void VerticalKeyboard::setScrollOffset (int pixels)
{
    if (pixels == scrollOffset)
        return;

    scrollOffset = pixels;
    repaint();
}

int VerticalKeyboard::pitchAt (float y) const noexcept
{
    // The reverse of paint's shift: at offset 100, the key top at 148 is drawn at y 48, and a
    // height of 48 looks up 148 again.
    return roll.pitchAt (y + static_cast<float> (scrollOffset));
}

bool VerticalKeyboard::isBlackKey (int pitch) noexcept
{
    return PianoRoll::isBlackKey (pitch);
}

juce::String VerticalKeyboard::keyLabel (int pitch)
{
    // Negative pitches need their own test because -12 % 12 is also 0 in C++.
    if (pitch < 0 || pitch % 12 != 0)
        return {};

    return keyboardNoteName (pitch);
}

void VerticalKeyboard::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    const float width = static_cast<float> (getWidth());
    const float offset = static_cast<float> (scrollOffset);
    const auto visible = [&] (const juce::Rectangle<float>& key) { return key.getBottom() >= 0.0f && key.getY() <= static_cast<float> (getHeight()); };
    const auto keyArea = [&] (int p, float length)
    { return juce::Rectangle<float> (0.0f, PianoRoll::keyTop (p) - offset, length, PianoRoll::keyLength (p)); };

    // White keys first, their full key width long; the black keys lie over them.
    for (int p = PianoRoll::lowestPitch; p <= PianoRoll::highestPitch; ++p)
    {
        if (isBlackKey (p))
            continue;

        const auto key = keyArea (p, width);

        if (! visible (key))
            continue;

        g.setColour (Palette::text);
        g.fillRect (key);
        g.setColour (Palette::background);
        g.drawRect (key, 0.5f);

        if (p % 12 == 0)
        {
            g.setColour (Palette::accent);
            g.fillRect (key.withWidth (3.0f));
            g.setColour (Palette::background);
            g.setFont (getFont (23).withHeight (PianoRoll::keyWidth - 3.0f));
            g.drawText (keyLabel (p), key.withTrimmedLeft (width * blackLength), juce::Justification::centred, true);
        }
    }

    // A separate pass after all white keys, since a white neighbour drawn later would cover part
    // of a black key.
    for (int p = PianoRoll::lowestPitch; p <= PianoRoll::highestPitch; ++p)
    {
        if (! isBlackKey (p))
            continue;

        const auto key = keyArea (p, width * blackLength);

        if (! visible (key))
            continue;

        g.setColour (Palette::control);
        g.fillRect (key);
        g.setColour (Palette::background);
        g.drawRect (key, 0.5f);
    }
}

void VerticalKeyboard::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Purely horizontal turns, or turns with no handler set, go to the base class, which passes
    // them on to the parent. The test also keeps an empty std::function from being called, which
    // would throw.
    if (juce::approximatelyEqual (wheel.deltaY, 0.0f) || ! onWheel)
    {
        juce::Component::mouseWheelMove (event, wheel);
        return;
    }

    onWheel (wheel.deltaY * 3.0f);
}
} // namespace brc
