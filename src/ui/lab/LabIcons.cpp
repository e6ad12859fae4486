/*
 * Builds each icon on demand by wrapping a short piece of SVG markup in an svg element and parsing
 * it into a new Drawable that the caller owns. Square icons go through the first fromSvg, the two
 * coloured notes through the second, which also sets width and height. Fixed icons use pure black
 * because callers recolour them by matching that colour, as DragHintOverlay does with the hand.
 */
#include "ui/lab/LabIcons.h"

namespace brc::labicons
{
namespace
{
std::unique_ptr<juce::Drawable> fromSvg (const char* body, int viewBox = 256)
{
    const auto text = juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ") + juce::String (viewBox) + " "
                      + juce::String (viewBox) + "\">" + body + "</svg>";

    // Markup that is not well-formed XML ends in a nullptr, not an exception, so callers check the
    // result before drawing.
    if (auto xml = juce::parseXML (text))
        return juce::Drawable::createFromSVG (*xml);

    return nullptr;
}

std::unique_ptr<juce::Drawable> fromSvg (const juce::String& body, int width, int height)
{
    const auto text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + juce::String (width) + "\" height=\"" + juce::String (height)
                      + "\" viewBox=\"0 0 " + juce::String (width) + " " + juce::String (height) + "\">" + body + "</svg>";

    if (auto xml = juce::parseXML (text))
        return juce::Drawable::createFromSVG (*xml);

    return nullptr;
}

// The stroke reaches from radius 96 to 112, so the ring covers 16 to 240 of the 256 units and a
// glyph inside has to stay within 96 of the centre.
constexpr const char* ring = "<circle cx=\"128\" cy=\"128\" r=\"104\" fill=\"none\" stroke=\"#000000\" stroke-width=\"16\"/>";
} // namespace

std::unique_ptr<juce::Drawable> cross()
{
    return fromSvg ("<path d=\"M56 56 L200 200 M200 56 L56 200\" stroke=\"#000000\" stroke-width=\"24\" stroke-linecap=\"round\" fill=\"none\"/>");
}

std::unique_ptr<juce::Drawable> backArrow()
{
    return fromSvg ("<path d=\"M216 128 L48 128 M112 64 L48 128 L112 192\" stroke=\"#000000\" stroke-width=\"24\" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\"/>");
}

std::unique_ptr<juce::Drawable> caret()
{
    return fromSvg ("<path d=\"M96 48 L176 128 L96 208\" stroke=\"#000000\" stroke-width=\"24\" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\"/>");
}

std::unique_ptr<juce::Drawable> pencil()
{
    // The short cross line ends exactly on the two long edges (x + y = 216 and 296); move them
    // together.
    return fromSvg ("<path d=\"M40 216 L56 160 L176 40 L216 80 L96 200 Z M152 64 L192 104\" stroke=\"#000000\" stroke-width=\"16\" stroke-linejoin=\"round\" fill=\"none\"/>");
}

std::unique_ptr<juce::Drawable> musicNote()
{
    // Needs the 32 argument: in the default 256 box the note would fill only an eighth of each
    // side.
    return fromSvg ("<path d=\"M12 4 L26 2 L26 22 A4 4 0 1 1 23 18 L23 8 L15 9 L15 26 A4 4 0 1 1 12 22 Z\" fill=\"#000000\"/>", 32);
}

std::unique_ptr<juce::Drawable> quarterNote (juce::Colour colour)
{
    // toDisplayString (false) leaves out the alpha, so opaque red becomes "#FF0000" and a
    // translucent colour is drawn solid.
    const auto fill = "#" + colour.toDisplayString (false);
    return fromSvg ("<ellipse cx=\"12\" cy=\"92\" rx=\"11.5\" ry=\"8.5\" transform=\"rotate(-20 12 92)\" fill=\"" + fill + "\"/>"
                    "<rect x=\"19.5\" y=\"2\" width=\"4\" height=\"88\" rx=\"2\" fill=\"" + fill + "\"/>", 27, 103);
}

std::unique_ptr<juce::Drawable> beamedNotes (juce::Colour colour)
{
    const auto fill = "#" + colour.toDisplayString (false);
    // The right head sits 10 units above the left one, and the beam rises by the same 10 (14 to
    // 4), which keeps both stems 98 long.
    return fromSvg ("<ellipse cx=\"18\" cy=\"114\" rx=\"15\" ry=\"11\" transform=\"rotate(-20 18 114)\" fill=\"" + fill + "\"/>"
                    "<ellipse cx=\"82\" cy=\"104\" rx=\"15\" ry=\"11\" transform=\"rotate(-20 82 104)\" fill=\"" + fill + "\"/>"
                    "<rect x=\"28\" y=\"14\" width=\"5\" height=\"98\" fill=\"" + fill + "\"/>"
                    "<rect x=\"92\" y=\"4\" width=\"5\" height=\"98\" fill=\"" + fill + "\"/>"
                    "<path d=\"M28 14 L97 4 L97 20 L28 30 Z\" fill=\"" + fill + "\"/>", 102, 130);
}

std::unique_ptr<juce::Drawable> sparkle()
{
    // The inner corners lie 24 units from the centre on each axis; moving them closer makes the
    // points slimmer.
    return fromSvg ("<path d=\"M128 16 L152 104 L240 128 L152 152 L128 240 L104 152 L16 128 L104 104 Z\" fill=\"#000000\"/>");
}

std::unique_ptr<juce::Drawable> audioFile()
{
    // The four bars differ in length but are all centred on y = 152.
    return fromSvg ("<path d=\"M64 24 L160 24 L208 72 L208 232 L64 232 Z M160 24 L160 72 L208 72\" stroke=\"#000000\" stroke-width=\"12\" stroke-linejoin=\"round\" fill=\"none\"/>"
                    "<path d=\"M96 168 L96 136 M120 184 L120 120 M144 176 L144 128 M168 160 L168 144\" stroke=\"#000000\" stroke-width=\"12\" stroke-linecap=\"round\"/>");
}

std::unique_ptr<juce::Drawable> questionMark()
{
    // toRawUTF8 selects the square overload, which takes a const char*. The joined string is a
    // temporary that lives until the call returns, and fromSvg has copied it by then.
    return fromSvg ((juce::String (ring) + "<path d=\"M96 104 A32 32 0 1 1 136 136 L128 144 L128 160\" stroke=\"#000000\" stroke-width=\"16\" stroke-linecap=\"round\" fill=\"none\"/>"
                     "<circle cx=\"128\" cy=\"192\" r=\"10\" fill=\"#000000\"/>").toRawUTF8());
}

std::unique_ptr<juce::Drawable> crossCircle()
{
    // SVG fills paths in black by default, but these separate straight lines enclose no area. A
    // path with a bend needs fill="none", as in checkCircle.
    return fromSvg ((juce::String (ring) + "<path d=\"M88 88 L168 168 M168 88 L88 168\" stroke=\"#000000\" stroke-width=\"16\" stroke-linecap=\"round\"/>").toRawUTF8());
}

std::unique_ptr<juce::Drawable> plusCircle()
{
    return fromSvg ((juce::String (ring) + "<path d=\"M128 80 L128 176 M80 128 L176 128\" stroke=\"#000000\" stroke-width=\"16\" stroke-linecap=\"round\"/>").toRawUTF8());
}

std::unique_ptr<juce::Drawable> checkCircle()
{
    return fromSvg ((juce::String (ring) + "<path d=\"M80 132 L112 164 L176 96\" stroke=\"#000000\" stroke-width=\"16\" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\"/>").toRawUTF8());
}

std::unique_ptr<juce::Drawable> hand()
{
    // Each finger is 32 wide, so its tip is a half circle of radius 16.
    return fromSvg ("<path d=\"M96 136 L96 56 A16 16 0 0 1 128 56 L128 120 L128 40 A16 16 0 0 1 160 40 L160 120 L160 56 A16 16 0 0 1 192 56 L192 168 A64 64 0 0 1 128 232 L120 232 A56 56 0 0 1 72 204 L40 152 A16 16 0 0 1 68 136 Z\" fill=\"#000000\"/>");
}
} // namespace brc::labicons
