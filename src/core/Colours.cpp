/*
 * Holds the palette as two fixed tables, plain colours by name and shades worked out from a source
 * colour, and answers lookups by linear search. shadeWithAlpha and shadeBrighter ask
 * findDerivedShade first and compute the shade themselves only when the table has no such row. The
 * alpha rows and the fallback share withAlphaByteRounded, so both round alike.
 */
#include "core/Colours.h"

#include <cmath>

namespace brc::Palette
{
juce::Colour withAlphaByteRounded (const juce::Colour& source, float alpha)
{
    // The exact product of the single-precision amount and 255, rounded to nearest. JUCE 7.0.5's
    // withAlpha (float) multiplies in single precision and then rounds ties to even, which turns
    // 0.3f (76.500003) into 76 instead of 77; the palette's shades are defined by the exact product.
    const auto alphaByte = juce::jlimit (0, 255, static_cast<int> (std::lround (static_cast<double> (alpha) * 255.0)));
    // The cast picks JUCE's byte overload; the float one would take the number as a fraction.
    return source.withAlpha (static_cast<juce::uint8> (alphaByte));
}

const std::array<BaseColour, 19>& getBaseColours()
{
    // Built on the first call and kept, so the returned reference stays valid. The array size must
    // follow the list: too many rows do not compile, too few leave default entries at the end.
    static const std::array<BaseColour, 19> table{{
        {"background", background},
        {"panel", panel},
        {"control", control},
        {"slate", slate},
        {"textDim", textDim},
        {"text", text},
        {"accent", accent},
        {"teal", teal},
        {"orange", orange},
        {"skyBlue", skyBlue},
        {"blue", blue},
        {"green", green},
        {"olive", olive},
        {"tan", tan},
        {"mint", mint},
        {"red", red},
        {"purple", purple},
        {"cyan", cyan},
        {"greyTeal", greyTeal},
    }};

    return table;
}

const std::array<DerivedShade, 20>& getDerivedShades()
{
    // Both helpers store source, operation and amount next to the result, so the lookup key cannot
    // drift from what the colour was computed with.
    const auto alpha = [] (const char* name, const juce::Colour& source, float amount)
    {
        return DerivedShade{name, source, ShadeOperation::withAlpha, amount, withAlphaByteRounded (source, amount)};
    };

    const auto brighter = [] (const char* name, const juce::Colour& source, float amount)
    {
        return DerivedShade{name, source, ShadeOperation::brighter, amount, source.brighter (amount)};
    };

    // Names repeat here, so a row is identified by source, operation and amount, not by its name.
    static const std::array<DerivedShade, 20> table{{
        alpha ("text", text, 0.05f),
        alpha ("text", text, 0.1f),
        alpha ("text", text, 0.2f),
        alpha ("text", text, 0.3f),
        alpha ("text", text, 0.4f),
        alpha ("text", text, 0.5f),
        alpha ("text", text, 0.6f),
        alpha ("text", text, 0.7f),
        alpha ("text", text, 0.8f),
        alpha ("background", background, 0.1f),
        alpha ("background", background, 0.2f),
        alpha ("background", background, 0.3f),
        alpha ("background", background, 0.4f),
        alpha ("background", background, 0.5f),
        alpha ("background", background, 0.6f),
        alpha ("background", background, 0.8f),
        alpha ("white", juce::Colours::white, 0.6f),
        alpha ("control", control, 0.6f),
        brighter ("control", control, 0.1f),
        alpha ("greyTeal", greyTeal, 0.8f),
    }};

    return table;
}

std::optional<juce::Colour> findBaseColour (juce::StringRef name)
{
    for (const auto& entry : getBaseColours())
        if (name == juce::StringRef (entry.name))
            return entry.colour;

    return std::nullopt;
}

std::optional<juce::Colour> findDerivedShade (const juce::Colour& source, ShadeOperation operation, float amount)
{
    // Amounts are compared exactly. The literal 0.3f finds its row, while an amount reached by
    // arithmetic may differ in the last bit and miss.
    for (const auto& shade : getDerivedShades())
        if (shade.source == source && shade.operation == operation && shade.amount == amount)
            return shade.colour;

    return std::nullopt;
}

juce::Colour shadeWithAlpha (const juce::Colour& source, float alpha)
{
    if (auto listed = findDerivedShade (source, ShadeOperation::withAlpha, alpha))
        return *listed;

    // Debug builds stop here under a debugger; otherwise the shade is still computed. For text at
    // 0.25f, which is not listed, 63.75 gives alpha 64.
    jassertfalse; // not a shade of the palette
    return withAlphaByteRounded (source, alpha);
}

// The table has one brighter row, control at 0.1f; any other pair reaches the assertion and is
// computed directly.
juce::Colour shadeBrighter (const juce::Colour& source, float amount)
{
    if (auto listed = findDerivedShade (source, ShadeOperation::brighter, amount))
        return *listed;

    jassertfalse; // not a shade of the palette
    return source.brighter (amount);
}
} // namespace brc::Palette
