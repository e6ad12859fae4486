#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc::Icons
{
/** The SVG documents the toolkit carries as text. The 256-unit icons are drawn in black so that
    brc::Drawable can recolour them; the two thumb triangles are drawn in white. */
enum class Svg
{
    chevronDown,   // sub-menu arrow (rotated), combo-box carets
    tick,          // the simple toggle's check
    boldTick,      // the audio settings window's check
    checkCircle,   // message dialog, success
    crossCircle,   // message dialog, error
    triangleRight, // maximizer thumb, left marker
    triangleLeft,  // maximizer thumb, right marker
    dropdownCaret  // the rounded button's drop-down chevron (stroked)
};

/** The document's text, exactly as it is parsed (byte for byte). Any thread. */
const juce::String& getSvgText (Svg icon);

/** A new framework drawable parsed from the document; never null for these documents.
    Message thread; allocates. */
std::unique_ptr<juce::Drawable> createDrawable (Svg icon);

/** The outline of the document's drawing as one path (empty when parsing fails). Message
    thread; allocates. */
juce::Path createOutline (Svg icon);
} // namespace brc::Icons
