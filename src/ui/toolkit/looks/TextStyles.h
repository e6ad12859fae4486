#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brc
{
/** A text style of the editor: an index 0..34 into one table of faces and sizes. Panels pass a
    style, never a typeface or a size, so the typography changes in one place. */
using FontStyle = int;

namespace TextStyles
{
enum class Face
{
    regular,
    book,
    semiBold,
    accent
};

/** One row of the table: the face, the base size in design pixels and the extras. */
struct Style
{
    Face face;
    float baseSize;
    bool kerned;     // extra kerning factor -0.02
    bool underlined;
};

constexpr int numStyles = 35;

/** The row of a style, or nullptr outside 0..34. Any thread. */
const Style* find (int style) noexcept;

/** The height a style's font gets: base size x 1.2, or x 1.15 when compact (pixels). */
float heightOf (int style, bool compact) noexcept;
} // namespace TextStyles

/** The font of a text style. compact picks the second set of typeface handles (its accent face
    is the Book cut) and the height factor 1.15 instead of 1.2; style 34 always uses the Regular
    handle of the first set. A style outside 0..34 gives the Regular face at JUCE's default
    height, unreported. Any thread that paints; returns a new font value (allocates nothing but
    the font's shared state). */
juce::Font getFont (FontStyle style, bool compact = false);
} // namespace brc
