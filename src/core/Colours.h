#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

/*  The program's fixed colour palette: nineteen base colours and the shades derived from them.

    There is no theming: every value is a constant, the same in every deliverable. The base
    colours are inline constants, made during static initialisation before any code that uses
    them, so constants of other files may be built from them at static initialisation too. The
    user-interface role colours each repeat one base colour or derived shade; they are named by
    the panels that draw with them.

    Values are 32-bit ARGB, alpha in the top byte. Read from any thread.
*/
namespace brc::Palette
{
inline const juce::Colour background{0xff1c1d1e};
inline const juce::Colour panel{0xff2d2f32};
inline const juce::Colour control{0xff3f3f41};
inline const juce::Colour slate{0xff586368};
inline const juce::Colour textDim{0xff9a9a9a};
inline const juce::Colour text{0xfff1f1f1};
inline const juce::Colour accent{0xfffcc400};
inline const juce::Colour teal{0xff52abbd};
inline const juce::Colour orange{0xffffa529};
inline const juce::Colour skyBlue{0xff5ec4ed};
inline const juce::Colour blue{0xff3a8cff};
inline const juce::Colour green{0xff00bb61};
inline const juce::Colour olive{0xff99a707};
inline const juce::Colour tan{0xffb99e74};
inline const juce::Colour mint{0xff68ffac};
inline const juce::Colour red{0xffe53226};
inline const juce::Colour purple{0xffce8cf2};
inline const juce::Colour cyan{0xff46c6e9};
inline const juce::Colour greyTeal{0xff699cab};

/** One base colour under its name, as declared above. */
struct BaseColour
{
    const char* name;
    juce::Colour colour;
};

/** How a shade is made from its source. */
enum class ShadeOperation
{
    withAlpha, // alpha byte = amount * 255 rounded to nearest, colour bytes kept (see withAlphaByteRounded)
    brighter   // juce::Colour::brighter (amount): each colour byte c -> 255 - (255 - c) / (1 + amount), truncated
};

/** source with its alpha byte set to alpha (normalised 0-1) * 255, the exact product of the
    single-precision amount and 255 rounded to nearest. Use this (or shadeWithAlpha) rather than
    juce::Colour::withAlpha (float), which rounds 0.3 to 0x4C where the palette has 0x4D. Any thread. */
juce::Colour withAlphaByteRounded (const juce::Colour& source, float alpha);

/** One derived shade: the named source ("white" is juce::Colours::white), the operation and its
    amount, and the resulting colour. */
struct DerivedShade
{
    const char* sourceName;
    juce::Colour source;
    ShadeOperation operation;
    float amount;
    juce::Colour colour;
};

/** The nineteen base colours in declared order. Any thread; built on first use. */
const std::array<BaseColour, 19>& getBaseColours();

/** The twenty derived shades in declared order. Any thread; built on first use. */
const std::array<DerivedShade, 20>& getDerivedShades();

/** The base colour of that name, or nothing. Any thread. */
std::optional<juce::Colour> findBaseColour (juce::StringRef name);

/** The listed shade of source made by the operation with that amount, or nothing when the table
    has no such shade. Any thread. */
std::optional<juce::Colour> findDerivedShade (const juce::Colour& source, ShadeOperation operation, float amount);

/** The listed shade of source at the given alpha (normalised 0-1); a shade the table does not
    list asserts in debug builds and is made with withAlphaByteRounded. Any thread. */
juce::Colour shadeWithAlpha (const juce::Colour& source, float alpha);

/** The listed shade of source brighter by amount; unlisted shades as for shadeWithAlpha. */
juce::Colour shadeBrighter (const juce::Colour& source, float amount);
} // namespace brc::Palette
