/*
 * Turns a style number into a font through one constant table. getFont looks up the row with find,
 * maps its face to an embedded typeface, then applies the height from heightOf and the row's
 * extras. Nothing here is modified after start-up, and an unknown number falls back to a plain
 * font instead of failing.
 */
#include "ui/toolkit/looks/TextStyles.h"

#include "core/EmbeddedTypefaces.h"

#include <array>

namespace brc
{
namespace TextStyles
{
namespace
{
constexpr Face R = Face::regular;
constexpr Face B = Face::book;
constexpr Face S = Face::semiBold;
constexpr Face A = Face::accent;

// The position of a row is its style number, so inserting, removing or merging rows renumbers the
// styles after it, even where two rows are equal, such as 3 and 16. Too many rows do not compile,
// but a missing one would be filled silently with the regular face at size 0.
constexpr std::array<Style, numStyles> table { {
    { R, 32.0f, false, false },  // 0
    { R, 22.0f, false, false },  // 1
    { S, 24.0f, false, false },  // 2
    { R, 18.0f, false, false },  // 3
    { S, 13.0f, false, true },   // 4
    { S, 13.0f, false, false },  // 5
    { S, 18.0f, false, false },  // 6
    { A, 16.0f, false, false },  // 7
    { R, 14.0f, false, false },  // 8
    { S, 24.0f, true, false },   // 9
    { S, 32.0f, true, false },   // 10
    { S, 48.0f, true, false },   // 11
    { A, 32.0f, false, false },  // 12
    { S, 36.0f, false, false },  // 13
    { B, 16.0f, false, false },  // 14
    { S, 16.0f, false, false },  // 15
    { R, 18.0f, false, false },  // 16
    { R, 102.0f, true, false },  // 17
    { S, 56.0f, false, false },  // 18
    { B, 26.0f, false, false },  // 19
    { S, 26.0f, false, false },  // 20
    { B, 20.0f, false, false },  // 21
    { S, 20.0f, false, false },  // 22
    { B, 18.0f, false, false },  // 23
    { S, 18.0f, false, false },  // 24
    { R, 16.0f, false, false },  // 25
    { B, 16.0f, false, false },  // 26
    { S, 16.0f, false, false },  // 27
    { B, 15.0f, false, false },  // 28
    { S, 15.0f, false, false },  // 29
    { R, 27.0f, false, false },  // 30
    { R, 20.0f, false, false },  // 31
    { R, 17.0f, false, false },  // 32
    { R, 16.0f, false, false },  // 33
    { R, 20.0f, false, false },  // 34: the Regular handle of the first set, whatever compact says
} };

EmbeddedTypefaces::Face handleFace (Face face) noexcept
{
    switch (face)
    {
        case Face::regular:  return EmbeddedTypefaces::Face::regular;
        case Face::book:     return EmbeddedTypefaces::Face::book;
        case Face::semiBold: return EmbeddedTypefaces::Face::semiBold;
        case Face::accent:   return EmbeddedTypefaces::Face::accent;
    }

    // Reached only by a value outside the enumeration.
    return EmbeddedTypefaces::Face::regular;
}
} // namespace

const Style* find (int style) noexcept
{
    // Checked before the cast, which would turn a negative style into a huge index.
    if (style < 0 || style >= numStyles)
        return nullptr;

    return &table[static_cast<size_t> (style)];
}

float heightOf (int style, bool compact) noexcept
{
    // Style 4 has base size 13, giving 15.6 normally and 14.95 when compact.
    if (const auto* row = find (style))
        return row->baseSize * (compact ? 1.15f : 1.2f);

    return 14.0f;
}
} // namespace TextStyles

juce::Font getFont (FontStyle style, bool compact)
{
    const int set = compact ? 1 : 0;
    const auto* row = TextStyles::find (style);

    // Returns before any height is set, so the 14 pixels heightOf gives for an unknown style are
    // not applied here.
    if (row == nullptr)
        return juce::Font (EmbeddedTypefaces::getRegular (set));

    // Only the typeface handle of style 34 ignores compact; its height still follows it, 23
    // instead of 24.
    const int handleSet = style == 34 ? 0 : set;
    juce::Font font (EmbeddedTypefaces::get (TextStyles::handleFace (row->face), handleSet));
    font.setHeight (TextStyles::heightOf (style, compact));

    // The factor is a proportion of the font height, so style 11 at 57.6 pixels is tightened by
    // about 1.15 pixels per character.
    if (row->kerned)
        font.setExtraKerningFactor (-0.02f);

    if (row->underlined)
        font.setUnderline (true);

    return font;
}
} // namespace brc
