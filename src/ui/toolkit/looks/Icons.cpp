/*
 * Keeps the toolkit's icons as SVG text and turns them into drawables or paths. The text is
 * assembled once, on the first request, and getSvgText hands out references to it. createDrawable
 * and createOutline parse it anew on each call, so a caller owns its result and may recolour it
 * freely. createLineIcon uses no SVG: it strokes a path that the caller's function draws.
 */
#include "ui/toolkit/looks/Icons.h"

namespace brc::Icons
{
namespace
{
// The fill sits on the root element and the path inherits it. Black matches the default
// originalColour of brc::Drawable, so the first setColour finds it.
juce::String iconDocument (const char* pathData)
{
    return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" fill=\"#000000\" "
                         "viewBox=\"0 0 256 256\"><path d=\"")
           + pathData + "\"></path></svg>";
}

// The fill is white, so a brc::Drawable made from one of these needs originalColour set to white
// before its first setColour; otherwise nothing matches.
juce::String triangleDocument (const char* pathData)
{
    return juce::String ("<svg width=\"8\" height=\"10\" viewBox=\"0 0 8 10\" fill=\"none\" "
                         "xmlns=\"http://www.w3.org/2000/svg\">\r\n<path d=\"")
           + pathData + "\" fill=\"white\"/>\r\n</svg>\r\n";
}

struct Documents
{
    juce::String chevronDown = iconDocument (
        "M216.49,104.49l-80,80a12,12,0,0,1-17,0l-80-80a12,12,0,0,1,17-17L128,159l71.51-71.52a12,12,0,0,1,17,17Z");
    juce::String tick = iconDocument (
        "M229.66,77.66l-128,128a8,8,0,0,1-11.32,0l-56-56a8,8,0,0,1,11.32-11.32L96,188.69,218.34,66.34a8,8,0,0,1,"
        "11.32,11.32Z");
    juce::String boldTick = iconDocument (
        "M243.31,90.91l-128.4,128.4a16,16,0,0,1-22.62,0l-71.62-72a16,16,0,0,1,0-22.61l20-20a16,16,0,0,1,22.58,0"
        "L104,144.22l96.76-95.57a16,16,0,0,1,22.59,0l19.95,19.54A16,16,0,0,1,243.31,90.91Z");
    juce::String checkCircle = iconDocument (
        "M170.83,101.17a4,4,0,0,1,0,5.66l-56,56a4,4,0,0,1-5.66,0l-24-24a4,4,0,0,1,5.66-5.66L112,154.34l53.17-53.17"
        "A4,4,0,0,1,170.83,101.17ZM228,128A100,100,0,1,1,128,28,100.11,100.11,0,0,1,228,128Zm-8,0a92,92,0,1,0-92,92"
        "A92.1,92.1,0,0,0,220,128Z");
    juce::String crossCircle = iconDocument (
        "M162.83,98.83,133.66,128l29.17,29.17a4,4,0,0,1-5.66,5.66L128,133.66,98.83,162.83a4,4,0,0,1-5.66-5.66"
        "L122.34,128,93.17,98.83a4,4,0,0,1,5.66-5.66L128,122.34l29.17-29.17a4,4,0,1,1,5.66,5.66ZM228,128A100,100,0,1,1,"
        "128,28,100.11,100.11,0,0,1,228,128Zm-8,0a92,92,0,1,0-92,92A92.1,92.1,0,0,0,220,128Z");
    juce::String triangleRight = triangleDocument (
        "M7.5 4.13397C8.16667 4.51888 8.16667 5.48113 7.5 5.86603L1.5 9.33013C0.833334 9.71503 5.06336e-07 9.2339 "
        "5.39985e-07 8.4641L8.42827e-07 1.5359C8.76476e-07 0.766098 0.833334 0.284973 1.5 0.669873L7.5 4.13397Z");
    juce::String triangleLeft = triangleDocument (
        "M0.5 5.86603C-0.166667 5.48113 -0.166667 4.51888 0.5 4.13397L6.5 0.669874C7.16667 0.284973 8 0.766099 8 "
        "1.5359L8 8.4641C8 9.2339 7.16667 9.71503 6.5 9.33013L0.5 5.86603Z");
    // A downward caret stroked 24 units wide, for drop-down buttons.
    juce::String dropdownCaret { "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                                 "viewBox=\"0 0 256 256\"><polyline points=\"48,96 128,176 208,96\" fill=\"none\" "
                                 "stroke=\"#000000\" stroke-width=\"24\" stroke-linecap=\"round\" "
                                 "stroke-linejoin=\"round\"/></svg>" };
};

const Documents& documents()
{
    // A function-local static is built once even when several threads arrive together, and is
    // const afterwards. That is what lets getSvgText be called from any thread and return
    // references.
    static const Documents docs;
    return docs;
}
} // namespace

const juce::String& getSvgText (Svg icon)
{
    const auto& d = documents();

    switch (icon)
    {
        case Svg::chevronDown:   return d.chevronDown;
        case Svg::tick:          return d.tick;
        case Svg::boldTick:      return d.boldTick;
        case Svg::checkCircle:   return d.checkCircle;
        case Svg::crossCircle:   return d.crossCircle;
        case Svg::triangleRight: return d.triangleRight;
        case Svg::triangleLeft:  return d.triangleLeft;
        case Svg::dropdownCaret: return d.dropdownCaret;
    }

    // Reached only with a value outside the enum, since each enumerator has its case above. A new
    // icon needs an enumerator, a document and a case.
    return d.chevronDown;
}

std::unique_ptr<juce::Drawable> createDrawable (Svg icon)
{
    const auto& text = getSvgText (icon);
    return juce::Drawable::createFromImageData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::Path createOutline (Svg icon)
{
    // Either step can yield null, and both failures fall through to the empty path.
    if (auto xml = juce::parseXML (getSvgText (icon)))
        if (auto drawable = juce::Drawable::createFromSVG (*xml))
            return drawable->getOutlineAsPath();

    return {};
}

std::unique_ptr<juce::Drawable> createLineIcon (const std::function<void (juce::Path&)>& draw, float frameSize, float thickness)
{
    juce::Path line;
    // The function runs once, here, and is not kept, so it may capture locals by reference. It
    // must not be empty, as calling an empty std::function throws.
    draw (line);
    juce::Path stroked;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroked, line);
    // The dots join the stroked outline, not the line, so they are not thickened. With a frameSize
    // of 24 they span 0 to 24 exactly. Strokes must stay inside that to keep the frame: at
    // thickness 2, the line itself belongs between 1 and 23.
    stroked.addRectangle (0.0f, 0.0f, 0.01f, 0.01f); // keeps the frame
    stroked.addRectangle (frameSize - 0.01f, frameSize - 0.01f, 0.01f, 0.01f);

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (stroked);
    drawable->setFill (juce::Colours::black);
    return drawable;
}
} // namespace brc::Icons
