#include "ui/palette/VerticalKeyboard.h"

#include "core/NoteNames.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
constexpr float blackLength = 0.6f;
} // namespace

VerticalKeyboard::VerticalKeyboard (const PianoRoll& r) :
    roll (r)
{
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
    return roll.pitchAt (y + static_cast<float> (scrollOffset));
}

bool VerticalKeyboard::isBlackKey (int pitch) noexcept
{
    switch (((pitch % 12) + 12) % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

juce::String VerticalKeyboard::keyLabel (int pitch)
{
    if (pitch < 0 || pitch % 12 != 0)
        return {};

    return keyboardNoteName (pitch);
}

void VerticalKeyboard::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    const int rowHeight = roll.getRowHeight();
    const float width = static_cast<float> (getWidth());
    const auto rowY = [&] (int pitch) { return static_cast<float> (roll.rowTop (pitch) - scrollOffset); };
    const auto visible = [&] (float top, float bottom) { return bottom >= 0.0f && top <= static_cast<float> (getHeight()); };

    // White keys take their own row and half of each black neighbour's.
    for (int p = PianoRoll::lowestPitch; p <= PianoRoll::highestPitch; ++p)
    {
        if (isBlackKey (p))
            continue;

        const float half = static_cast<float> (rowHeight) * 0.5f;
        const float top = rowY (p) - (p < PianoRoll::highestPitch && isBlackKey (p + 1) ? half : 0.0f);
        const float bottom = rowY (p) + static_cast<float> (rowHeight) + (p > PianoRoll::lowestPitch && isBlackKey (p - 1) ? half : 0.0f);

        if (! visible (top, bottom))
            continue;

        const juce::Rectangle<float> key (0.0f, top, width, bottom - top);
        g.setColour (Palette::text);
        g.fillRect (key);
        g.setColour (Palette::background);
        g.drawRect (key, 0.5f);

        if (p % 12 == 0)
        {
            g.setColour (Palette::accent);
            g.fillRect (key.withWidth (3.0f));
            g.setColour (Palette::background);
            g.setFont (getFont (23).withHeight (juce::jmax (6.0f, juce::jmin (13.0f, key.getHeight()))));
            g.drawText (keyLabel (p), key.withTrimmedLeft (width * blackLength).toNearestInt(), juce::Justification::centred, true);
        }
    }

    for (int p = PianoRoll::lowestPitch; p <= PianoRoll::highestPitch; ++p)
    {
        if (! isBlackKey (p) || ! visible (rowY (p), rowY (p) + static_cast<float> (rowHeight)))
            continue;

        const juce::Rectangle<float> key (0.0f, rowY (p), width * blackLength, static_cast<float> (rowHeight));
        g.setColour (Palette::control);
        g.fillRect (key);
        g.setColour (Palette::background);
        g.drawRect (key, 0.5f);
    }
}

void VerticalKeyboard::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (juce::approximatelyEqual (wheel.deltaY, 0.0f) || ! onWheel)
    {
        juce::Component::mouseWheelMove (event, wheel);
        return;
    }

    onWheel (wheel.deltaY * 3.0f);
}
} // namespace brc
