#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

/** A line icon of our own: the path `draw` makes, stroked `thickness` wide with rounded joints
    and ends, filled black (so a button can tint it) and held on a frameSize-unit square (two
    dots at its corners), so it is placed by its frame and not by the drawing's extent.
    Message thread; allocates. */
std::unique_ptr<juce::Drawable> createLineIcon (const std::function<void (juce::Path&)>& draw, float frameSize, float thickness);
} // namespace brc::Icons
