#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
/** The editor shell's own artwork, as inline SVG documents drawn in black (#000000), so that
    brc::Drawable recolours them. */
enum class EditorIcon
{
    question,        // question mark in a circle, 32 x 32 on 256 units
    die,             // rounded square with five pips
    caretDown,       // downward caret
    chevronLeft,     // left chevron in a circle
    chevronRight,    // right chevron in a circle
    cross,           // close cross
    navSoundDesign,  // two vertical sliders
    navBlob,         // blob outline
    navSettings,     // hexagon around a circle
    logo,            // the product's word mark, view box 1000 x 450
    arrowUpRight,    // link arrow, view box 256 x 256
    logoMark,        // the maker's mark, view box 42 x 20
    dragArrows,      // four outward arrows (the macro drag handle), view box 256 x 256
    rampUp,          // a ramp rising to the right (a macro range as mapped), view box 14 x 7
    rampDown         // the same ramp falling (the range inverted), view box 14 x 7
};

/** A new drawable of the icon; never null. Message thread; allocates. */
std::unique_ptr<juce::Drawable> createEditorDrawable (EditorIcon icon);

/** The icon's outline as one path. Message thread; allocates. */
juce::Path createEditorOutline (EditorIcon icon);
} // namespace brc
