/*
 * Holds the palette to two hand-written tables of exact ARGB values, one for the base colours and
 * one for the shades derived from them. Both are compared with the palette's own tables position
 * by position, so order counts as well as value, and the sizes are asserted before any indexing.
 * The remaining tests recompute some shades from their formulas and probe the lookup with listed
 * and unlisted combinations. Most colours are compared as hex text, so that a failure shows
 * readable channel values.
 */
#include "core/Colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace
{
using brc::Palette::ShadeOperation;

// The constant is held by reference, so each row examines the palette's own object. Binding a
// reference does not read the colour, so building the table does not depend on the constants
// having been initialised first.
struct BaseCase
{
    const char* name;
    const juce::Colour& constant;
    std::uint32_t argb;
};

const BaseCase baseColours[] = {
    {"background", brc::Palette::background, 0xFF1C1D1E},
    {"panel", brc::Palette::panel, 0xFF2D2F32},
    {"control", brc::Palette::control, 0xFF3F3F41},
    {"slate", brc::Palette::slate, 0xFF586368},
    {"textDim", brc::Palette::textDim, 0xFF9A9A9A},
    {"text", brc::Palette::text, 0xFFF1F1F1},
    {"accent", brc::Palette::accent, 0xFFFCC400},
    {"teal", brc::Palette::teal, 0xFF52ABBD},
    {"orange", brc::Palette::orange, 0xFFFFA529},
    {"skyBlue", brc::Palette::skyBlue, 0xFF5EC4ED},
    {"blue", brc::Palette::blue, 0xFF3A8CFF},
    {"green", brc::Palette::green, 0xFF00BB61},
    {"olive", brc::Palette::olive, 0xFF99A707},
    {"tan", brc::Palette::tan, 0xFFB99E74},
    {"mint", brc::Palette::mint, 0xFF68FFAC},
    {"red", brc::Palette::red, 0xFFE53226},
    {"purple", brc::Palette::purple, 0xFFCE8CF2},
    {"cyan", brc::Palette::cyan, 0xFF46C6E9},
    {"greyTeal", brc::Palette::greyTeal, 0xFF699CAB},
};

// The amount means different things by operation: the opacity for withAlpha, the strength of the
// lightening for brighter. The source is a name that sourceColour turns into a colour, so it has
// to be "white" or a base colour's name.
struct ShadeCase
{
    const char* source;
    ShadeOperation operation;
    float amount;
    std::uint32_t argb;
};

// The derived shades in declared order, with their exact results.
const ShadeCase derivedShades[] = {
    {"text", ShadeOperation::withAlpha, 0.05f, 0x0DF1F1F1},
    {"text", ShadeOperation::withAlpha, 0.1f, 0x1AF1F1F1},
    {"text", ShadeOperation::withAlpha, 0.2f, 0x33F1F1F1},
    {"text", ShadeOperation::withAlpha, 0.3f, 0x4DF1F1F1},
    {"text", ShadeOperation::withAlpha, 0.4f, 0x66F1F1F1},
    {"text", ShadeOperation::withAlpha, 0.5f, 0x80F1F1F1},
    {"text", ShadeOperation::withAlpha, 0.6f, 0x99F1F1F1},
    {"text", ShadeOperation::withAlpha, 0.7f, 0xB2F1F1F1},
    {"text", ShadeOperation::withAlpha, 0.8f, 0xCCF1F1F1},
    {"background", ShadeOperation::withAlpha, 0.1f, 0x1A1C1D1E},
    {"background", ShadeOperation::withAlpha, 0.2f, 0x331C1D1E},
    {"background", ShadeOperation::withAlpha, 0.3f, 0x4D1C1D1E},
    {"background", ShadeOperation::withAlpha, 0.4f, 0x661C1D1E},
    {"background", ShadeOperation::withAlpha, 0.5f, 0x801C1D1E},
    {"background", ShadeOperation::withAlpha, 0.6f, 0x991C1D1E},
    {"background", ShadeOperation::withAlpha, 0.8f, 0xCC1C1D1E},
    {"white", ShadeOperation::withAlpha, 0.6f, 0x99FFFFFF},
    {"control", ShadeOperation::withAlpha, 0.6f, 0x993F3F41},
    {"control", ShadeOperation::brighter, 0.1f, 0xFF505052},
    {"greyTeal", ShadeOperation::withAlpha, 0.8f, 0xCC699CAB},
};

// JUCE's hex conversion drops leading zeros and writes lower case. Without the padding 0x0DF1F1F1
// would show as seven digits and its alpha would be easy to misread; here it becomes "0DF1F1F1".
std::string hex (std::uint32_t argb)
{
    return juce::String::toHexString (static_cast<int> (argb)).paddedLeft ('0', 8).toUpperCase().toStdString();
}

// White is a source of one shade but not a base colour, so the palette's lookup cannot supply it.
// Any other name must be a base colour, because the lookup's result is dereferenced directly.
juce::Colour sourceColour (const char* name)
{
    if (juce::String (name) == "white")
        return juce::Colours::white;

    return *brc::Palette::findBaseColour (name);
}

//==============================================================================
TEST (Palette, BaseColoursHoldTheirValuesInDeclaredOrder)
{
    const auto& table = brc::Palette::getBaseColours();
    ASSERT_EQ (table.size(), std::size (baseColours));

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& expected = baseColours[i];
        EXPECT_STREQ (table[i].name, expected.name);
        EXPECT_EQ (hex (table[i].colour.getARGB()), hex (expected.argb)) << expected.name;
        // The table entry and the named constant are each compared with the literal, so neither
        // can drift while the other stays right.
        EXPECT_EQ (hex (expected.constant.getARGB()), hex (expected.argb)) << expected.name;

        const auto found = brc::Palette::findBaseColour (expected.name);
        ASSERT_TRUE (found.has_value()) << expected.name;
        EXPECT_EQ (*found, expected.constant);
    }

    EXPECT_FALSE (brc::Palette::findBaseColour ("Text").has_value());  // names are case-sensitive
    EXPECT_FALSE (brc::Palette::findBaseColour ("white").has_value()); // a JUCE colour, not ours
}

TEST (Palette, DerivedShadesHoldTheirExactValues)
{
    const auto& table = brc::Palette::getDerivedShades();
    ASSERT_EQ (table.size(), std::size (derivedShades));

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& expected = derivedShades[i];
        const auto& shade = table[i];
        // A source name occurs in many rows, so the amount is added to tell them apart, as in
        // "text 0.050000".
        const auto label = std::string (expected.source) + " " + std::to_string (expected.amount);

        EXPECT_STREQ (shade.sourceName, expected.source) << i;
        EXPECT_EQ (shade.source, sourceColour (expected.source)) << label;
        EXPECT_EQ (shade.operation, expected.operation) << label;
        EXPECT_EQ (hex (shade.colour.getARGB()), hex (expected.argb)) << label;

        // The lookup is given the colour taken from the palette's row, not its name, and has to
        // lead back to the same result.
        const auto found = brc::Palette::findDerivedShade (shade.source, expected.operation, expected.amount);
        ASSERT_TRUE (found.has_value()) << label;
        EXPECT_EQ (hex (found->getARGB()), hex (expected.argb)) << label;
    }
}

TEST (Palette, ShadesFollowTheirClosedForms)
{
    // Alpha: the exact product of the single-precision amount and 255, rounded to nearest.
    // 0.05 gives 12.75 -> 0x0D; 0.3 gives 76.500003 -> 0x4D (a single-precision product would tie
    // at 76.5 and could round to 0x4C); 0.7 gives 178.499997 -> 0xB2; 0.5 gives 127.5 -> 0x80.
    const std::pair<float, std::uint32_t> alphaCases[] = {{0.05f, 0x0D}, {0.3f, 0x4D}, {0.5f, 0x80}, {0.7f, 0xB2}};

    for (const auto& [amount, alphaByte] : alphaCases)
        EXPECT_EQ (brc::Palette::withAlphaByteRounded (brc::Palette::text, amount).getARGB(), (alphaByte << 24) | 0xF1F1F1u)
            << amount;

    // Brighter by b: each colour byte c -> 255 - (255 - c) / (1 + b), truncated; 0x3F -> 0x50 and
    // 0x41 -> 0x52 (adding 0.1 * 255 to each byte would give 0x58/0x5A instead).
    const auto brighten = [] (std::uint32_t byte, float b)
    {
        // For 0x3F, which is 63: 255 - 63 = 192, divided by 1.1 is about 174.55, and 255 less that
        // is 80.45, cut to 80 or 0x50. The subtraction from 255 is unsigned, so the byte must not
        // exceed 255; the masks below see to that.
        return static_cast<std::uint32_t> (255.0f - (1.0f / (1.0f + b)) * static_cast<float> (255 - byte));
    };

    const auto control = brc::Palette::control.getARGB();
    const auto expected = 0xff000000u | (brighten ((control >> 16) & 0xff, 0.1f) << 16) | (brighten ((control >> 8) & 0xff, 0.1f) << 8) | brighten (control & 0xff, 0.1f);
    // Ties the formula to a literal first, so that the comparison with the palette below rests on
    // a value already confirmed.
    EXPECT_EQ (hex (expected), "FF505052");

    // The closed form against what the palette actually makes.
    EXPECT_EQ (hex (brc::Palette::shadeBrighter (brc::Palette::control, 0.1f).getARGB()), hex (expected));
}

TEST (Palette, ShadeLookupGivesTheListedConstants)
{
    EXPECT_EQ (brc::Palette::shadeWithAlpha (brc::Palette::text, 0.2f).getARGB(), 0x33F1F1F1u);
    EXPECT_EQ (brc::Palette::shadeWithAlpha (juce::Colours::white, 0.6f).getARGB(), 0x99FFFFFFu);
    EXPECT_EQ (brc::Palette::shadeBrighter (brc::Palette::control, 0.1f).getARGB(), 0xFF505052u);

    // Shades the palette does not list are not found.
    EXPECT_FALSE (brc::Palette::findDerivedShade (brc::Palette::text, ShadeOperation::withAlpha, 0.9f).has_value());
    // The amount 0.6 is listed with withAlpha for other sources, so the source colour has to take
    // part in the match.
    EXPECT_FALSE (brc::Palette::findDerivedShade (brc::Palette::panel, ShadeOperation::withAlpha, 0.6f).has_value());
    // Control is listed as brighter by 0.1 and with alpha 0.6, but not as brighter by 0.6:
    // operation and amount have to match in the same row.
    EXPECT_FALSE (brc::Palette::findDerivedShade (brc::Palette::control, ShadeOperation::brighter, 0.6f).has_value());
}
} // namespace
