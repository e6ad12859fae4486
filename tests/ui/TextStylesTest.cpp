/*
 * Compares the fonts that brc::getFont returns with a table written out by hand: typeface, height,
 * kerning and underline for styles 0 to 34, each with and without the compact flag. Further tests
 * look at the family names inside the embedded typefaces, at style numbers outside the table and
 * at the width of a drawn word. A deliberate change to a style has to be made in the table here as
 * well.
 */
#include "UiTestSupport.h"

#include "core/EmbeddedTypefaces.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace
{
using Face = brc::EmbeddedTypefaces::Face;

struct StyleRow
{
    int style;
    Face face;
    // Height before scaling: 16 becomes 19.2 normally and 18.4 in compact mode.
    float baseSize;
};

// The editor's text styles by face and design size.
const StyleRow rows[] = {
    { 0, Face::regular, 32 },   { 1, Face::regular, 22 },   { 2, Face::semiBold, 24 },  { 3, Face::regular, 18 },
    { 4, Face::semiBold, 13 },  { 5, Face::semiBold, 13 },  { 6, Face::semiBold, 18 },  { 7, Face::accent, 16 },
    { 8, Face::regular, 14 },   { 9, Face::semiBold, 24 },  { 10, Face::semiBold, 32 }, { 11, Face::semiBold, 48 },
    { 12, Face::accent, 32 },   { 13, Face::semiBold, 36 }, { 14, Face::book, 16 },     { 15, Face::semiBold, 16 },
    { 16, Face::regular, 18 },  { 17, Face::regular, 102 }, { 18, Face::semiBold, 56 }, { 19, Face::book, 26 },
    { 20, Face::semiBold, 26 }, { 21, Face::book, 20 },     { 22, Face::semiBold, 20 }, { 23, Face::book, 18 },
    { 24, Face::semiBold, 18 }, { 25, Face::regular, 16 },  { 26, Face::book, 16 },     { 27, Face::semiBold, 16 },
    { 28, Face::book, 15 },     { 29, Face::semiBold, 15 }, { 30, Face::regular, 27 },  { 31, Face::regular, 20 },
    { 32, Face::regular, 17 },  { 33, Face::regular, 16 },  { 34, Face::regular, 20 },
};

TEST (TextStyles, EveryStyleHasItsFaceHeightAndFlagsInBothSets)
{
    for (const auto& row : rows)
        for (const bool compact : { false, true })
        {
            SCOPED_TRACE ("style " + std::to_string (row.style) + (compact ? " compact" : ""));
            const auto font = brc::getFont (row.style, compact);

            // Style 34 keeps the first set's Regular handle; the second set's accent is the Book cut.
            const int set = (compact && row.style != 34) ? 1 : 0;
            // Compares typeface pointers, so getFont must hand out the very object
            // EmbeddedTypefaces returns; an equal copy would fail.
            EXPECT_EQ (font.getTypefacePtr(), brc::EmbeddedTypefaces::get (row.face, set));
            EXPECT_FLOAT_EQ (font.getHeight(), row.baseSize * (compact ? 1.15f : 1.2f));

            // Tighter letter spacing belongs to these four styles; the check also fails if another
            // style picks it up.
            const bool kerned = row.style == 9 || row.style == 10 || row.style == 11 || row.style == 17;
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), kerned ? -0.02f : 0.0f);
            EXPECT_EQ (font.isUnderlined(), row.style == 4);
        }
}

TEST (TextStyles, TheAccentFaceIsInterOnlyOutsideCompactMode)
{
    // Checked through the embedded files' own family names, not through our handle table.
    for (const int style : { 7, 12 })
    {
        EXPECT_TRUE (brc::getFont (style, false).getTypefacePtr()->getName().startsWithIgnoreCase ("Inter"));
        // Style 14 is the Book face, so in compact mode the accent styles must carry its family
        // name. Names are compared because the two sets hold different handles for the same face.
        EXPECT_EQ (brc::getFont (style, true).getTypefacePtr()->getName(),
                   brc::getFont (14, false).getTypefacePtr()->getName());
    }

    EXPECT_NE (brc::getFont (14, false).getTypefacePtr(), brc::getFont (14, true).getTypefacePtr());
}

TEST (TextStyles, StylesOutsideTheTableGiveThePlainRegularFace)
{
    // -1 and 35 sit just outside 0 to 34. The fallback height stays 14 in both modes; neither the
    // 1.2 nor the 1.15 factor applies.
    for (const int style : { -1, 35, 1000, -35 })
        for (const bool compact : { false, true })
        {
            const auto font = brc::getFont (style, compact);
            EXPECT_EQ (font.getTypefacePtr(), brc::EmbeddedTypefaces::getRegular (compact ? 1 : 0));
            EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
            EXPECT_FALSE (font.isUnderlined());
        }
}

TEST (TextStyles, FontsDrawRealGlyphs)
{
    // The embedded faces must be usable for drawing (a broken resource gives an empty layout).
    for (const int style : { 7, 14, 22, 25 })
        EXPECT_GT (brc::getFont (style).getStringWidthFloat ("Orvelle"), 20.0f) << style;
}
} // namespace
