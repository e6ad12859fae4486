/*
 * Turns an icon value into a new JUCE drawable or a plain path. The logo is built from glyph
 * outlines, while the other icons pass as inline SVG text through the XML parser and JUCE's SVG
 * reader. If either of those steps fails the result is an empty path drawable, which is why
 * createEditorOutline() can dereference it unchecked.
 */
#include "ui/editor/EditorIcons.h"

#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// The texts are string literals, so the returned pointer stays valid and is not to be freed. The
// switch has no default label, which lets a compiler warn when a new enumerator has no case.
const char* svgText (EditorIcon icon)
{
    switch (icon)
    {
        // The view box sets the scale: 256 units on 32 pixels is 8 units a pixel, so the 20 unit
        // stroke comes out 2.5 pixels wide. The stroke reaches 120 units from the centre, 8 short
        // of the edge, and is not cut off.
        case EditorIcon::question:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 256 256"><circle cx="128" cy="128" r="110" fill="none" stroke="#000000" stroke-width="20"/><path fill="none" stroke="#000000" stroke-width="22" d="M86 102C86 78 104 62 128 62C152 62 170 78 170 100C170 130 128 132 128 162"/><rect x="116" y="180" width="24" height="24" fill="#000000"/></svg>)";
        case EditorIcon::die:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 256 256"><rect x="34" y="34" width="188" height="188" rx="40" fill="none" stroke="#000000" stroke-width="20"/><circle cx="84" cy="84" r="16" fill="#000000"/><circle cx="172" cy="84" r="16" fill="#000000"/><circle cx="128" cy="128" r="16" fill="#000000"/><circle cx="84" cy="172" r="16" fill="#000000"/><circle cx="172" cy="172" r="16" fill="#000000"/></svg>)";
        // A filled shape, not a stroked line: the relative steps lead from the inner corner at
        // (128, 140) round to the tip at (128, 168), which gives the arms their thickness.
        case EditorIcon::caretDown:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 256 256"><path fill="#000000" d="M52 92l14-14l62 62l62-62l14 14l-76 76z"/></svg>)";
        case EditorIcon::chevronLeft:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 256 256"><circle cx="128" cy="128" r="112" fill="none" stroke="#000000" stroke-width="14"/><path fill="none" stroke="#000000" stroke-width="20" d="M150 76L98 128L150 180"/></svg>)";
        // The left chevron mirrored about x = 128: 150 becomes 106 and 98 becomes 158. Change the
        // two together.
        case EditorIcon::chevronRight:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 256 256"><circle cx="128" cy="128" r="112" fill="none" stroke="#000000" stroke-width="14"/><path fill="none" stroke="#000000" stroke-width="20" d="M106 76L158 128L106 180"/></svg>)";
        case EditorIcon::cross:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 256 256"><path fill="#000000" d="M58 44l70 70l70-70l14 14l-70 70l70 70l-14 14l-70-70l-70 70l-14-14l70-70l-70-70z"/></svg>)";
        case EditorIcon::navSoundDesign:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path fill="#000000" fill-rule="evenodd" d="M7 2h2v5h2v4H9v11H7V11H5V7h2zM15 2h2v11h2v4h-2v5h-2v-5h-2v-4h2z"/></svg>)";
        case EditorIcon::navBlob:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path fill="none" stroke="#000000" stroke-width="2" d="M12 3C16 3 19 5 20 8C21 11 20 15 17 18C14 21 10 21 7 19C4 17 3 14 4 10C5 6 8 3 12 3Z"/></svg>)";
        case EditorIcon::navSettings:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path fill="none" stroke="#000000" stroke-width="2" d="M12 2L20.7 7L20.7 17L12 22L3.3 17L3.3 7Z"/><circle cx="12" cy="12" r="3.5" fill="none" stroke="#000000" stroke-width="2"/></svg>)";
        case EditorIcon::logo:
            return ""; // drawn from the text styles' glyphs (createEditorDrawable)
        case EditorIcon::arrowUpRight:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256"><path fill="#000000" d="M80 40h136v136h-28V88L60 216l-20-20L168 68H80z"/></svg>)";
        // The even-odd rule turns the inner subpaths into holes. Each "m" after a "z" counts from
        // the start of the subpath just closed, so "m4 4" begins at (4, 4) and the following "m0
        // 8" at (4, 12).
        case EditorIcon::logoMark:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="42" height="20" viewBox="0 0 42 20"><path fill="#000000" fill-rule="evenodd" d="M0 0h12a5 5 0 0 1 0 10a5 5 0 0 1 0 10H0zm4 4v4h7a2 2 0 0 0 0-4zm0 8v4h7a2 2 0 0 0 0-4zM16 0h10a6 6 0 0 1 2 11.6L32 20h-4.4l-3.6-8H20v8h-4zm4 4v4h6a2 2 0 0 0 0-4zM42 4h-6a6 6 0 0 0 0 12h6v4h-6a10 10 0 0 1 0-20h6z"/></svg>)";
        case EditorIcon::rampUp:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="14" height="7" viewBox="0 0 14 7"><path fill="#000000" d="M0 7L14 0L14 7Z"/></svg>)";
        // The rising ramp mirrored left to right, in the same view box, so swapping one for the
        // other does not shift the picture.
        case EditorIcon::rampDown:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="14" height="7" viewBox="0 0 14 7"><path fill="#000000" d="M0 0L14 7L0 7Z"/></svg>)";
        // The shafts run from 116 to 140, centred on 128, and the tips lie 112 units from the
        // centre on both axes.
        case EditorIcon::dragArrows:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256"><path fill="#000000" d="M128 16 L168 56 L140 56 L140 116 L200 116 L200 88 L240 128 L200 168 L200 140 L140 140 L140 200 L168 200 L128 240 L88 200 L116 200 L116 140 L56 140 L56 168 L16 128 L56 88 L56 116 L116 116 L116 56 L88 56 Z"/></svg>)";
    }

    // Reached only by a value that is none of the enumerators, since each of them returns above.
    return "";
}
} // namespace

std::unique_ptr<juce::Drawable> createEditorDrawable (EditorIcon icon)
{
    if (icon == EditorIcon::logo)
    {
        // The word mark: the product name in the heavy face of the text styles, as a path.
        juce::GlyphArrangement glyphs;
        auto font = getFont (20);
        font.setHeight (300.0f);
        // Limited to one line, so a longer word would be squeezed rather than wrapped. The 1000 x
        // 450 box only positions the glyphs; the path holds their outlines and not the box.
        glyphs.addFittedText (font, "Orvelle", 0.0f, 0.0f, 1000.0f, 450.0f, juce::Justification::centred, 1);
        juce::Path path;
        glyphs.createPath (path);
        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (path);
        // Black like the SVG artwork, because that is the colour brc::Drawable replaces.
        drawable->setFill (juce::Colours::black);
        return drawable;
    }

    // Both the parser and the SVG reader can return null, and either failure falls through to the
    // empty drawable.
    if (auto xml = juce::XmlDocument::parse (svgText (icon)))
        if (auto drawable = juce::Drawable::createFromSVG (*xml))
            return drawable;

    return std::make_unique<juce::DrawablePath>();
}

// The drawable lives only for this statement; the path is returned by value and does not depend on
// it.
juce::Path createEditorOutline (EditorIcon icon)
{
    return createEditorDrawable (icon)->getOutlineAsPath();
}
} // namespace brc
