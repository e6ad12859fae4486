/*
 * Builds small vector icons from SVG text: body supplies the shapes for one icon, and create wraps
 * them in an svg element of the requested size and parses the result. The shapes share a 256 by
 * 256 coordinate space and are pure black, so a caller can tint an icon by replacing that one
 * colour.
 */
#include "ui/sampler/SamplerIcons.h"

namespace brc::SamplerIcons
{
namespace
{
// Stroke widths are in view box units and shrink with the icon: at size 24, a width of 16 is drawn
// 1.5 wide. New shapes should stay clear of the edges by at least half their stroke.
const char* body (Icon icon)
{
    switch (icon)
    {
        case Icon::pencil:
            return R"(<path d="M40 216 L56 160 L176 40 L216 80 L96 200 Z" fill="none" stroke="#000000" stroke-width="20" stroke-linejoin="round"/>)";
        case Icon::plusCircle:
            // The plus needs no fill="none", since its straight lines enclose no area; a curved or
            // bent path without it would be filled black.
            return R"(<circle cx="128" cy="128" r="104" fill="none" stroke="#000000" stroke-width="16"/><path d="M128 76 V180 M76 128 H180" stroke="#000000" stroke-width="16" stroke-linecap="round"/>)";
        case Icon::loadArrow:
            return R"(<circle cx="128" cy="128" r="104" fill="none" stroke="#000000" stroke-width="16"/><path d="M92 164 L164 92 M108 92 H164 V148" fill="none" stroke="#000000" stroke-width="16" stroke-linecap="round" stroke-linejoin="round"/>)";
        case Icon::folderClosed:
            return R"(<path d="M32 64 H104 L124 88 H224 V200 H32 Z" fill="none" stroke="#000000" stroke-width="16" stroke-linejoin="round"/>)";
        case Icon::folderOpen:
            return R"(<path d="M32 200 V64 H104 L124 88 H200 V112 M32 200 L64 112 H240 L208 200 Z" fill="none" stroke="#000000" stroke-width="16" stroke-linejoin="round"/>)";
        case Icon::chevronRight:
            return R"(<path d="M96 56 L168 128 L96 200" fill="none" stroke="#000000" stroke-width="20" stroke-linecap="round" stroke-linejoin="round"/>)";
        case Icon::chevronDown:
            return R"(<path d="M38 92 L128 172 L218 92" fill="none" stroke="#000000" stroke-width="24" stroke-linecap="round" stroke-linejoin="round"/>)";
        case Icon::speakerOn:
            return R"(<path d="M40 100 H80 L136 52 V204 L80 156 H40 Z" fill="#000000"/><path d="M168 96 Q192 128 168 160 M196 68 Q240 128 196 188" fill="none" stroke="#000000" stroke-width="16" stroke-linecap="round"/>)";
        // The horn is the same path as in speakerOn, so switching between the two changes only the
        // marks beside it. Edit both together.
        case Icon::speakerOff:
            return R"(<path d="M40 100 H80 L136 52 V204 L80 156 H40 Z" fill="#000000"/><path d="M168 96 L224 160 M224 96 L168 160" fill="none" stroke="#000000" stroke-width="16" stroke-linecap="round"/>)";
        case Icon::threeDots:
            return R"(<circle cx="60" cy="128" r="12" fill="#000000"/><circle cx="128" cy="128" r="12" fill="#000000"/><circle cx="196" cy="128" r="12" fill="#000000"/>)";
        case Icon::linkArrow:
            return R"(<path d="M64 192 L192 64 M96 64 H192 V160" fill="none" stroke="#000000" stroke-width="20" stroke-linecap="round" stroke-linejoin="round"/>)";
        case Icon::audioFile:
            return R"(<path d="M56 24 H160 L208 72 V232 H56 Z M160 24 V72 H208" fill="none" stroke="#000000" stroke-width="16" stroke-linejoin="round"/><path d="M92 132 H112 L140 108 V188 L112 164 H92 Z" fill="#000000"/>)";
        case Icon::cross:
            return R"(<path d="M64 64 L192 192 M192 64 L64 192" fill="none" stroke="#000000" stroke-width="24" stroke-linecap="round"/>)";
    }
    // Reached only by a value outside the cases above; create then yields a drawing without
    // shapes.
    return "";
}
} // namespace

std::unique_ptr<juce::Drawable> create (Icon icon, float size)
{
    // The leading juce::String makes each + a string concatenation; two bare literals could not be
    // added. Width and height are equal, matching the square view box, so nothing is stretched.
    const auto text = juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" width=")") + juce::String (size) + "\" height=\""
                    + juce::String (size) + R"(" viewBox="0 0 256 256">)" + body (icon) + "</svg>";
    auto xml = juce::parseXML (text);
    // A fragment that is not well-formed XML ends here. Both failure paths return an empty path
    // instead of null, so callers can use the result without a check.
    if (xml == nullptr)
        return std::make_unique<juce::DrawablePath>();

    auto drawable = juce::Drawable::createFromSVG (*xml);
    if (drawable == nullptr)
        return std::make_unique<juce::DrawablePath>();

    return drawable;
}
} // namespace brc::SamplerIcons
