#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc::SamplerIcons
{
/** The line icons of the instrument editor and browser, drawn in black on a 256-unit grid so
    that brc::Drawable can recolour them. */
enum class Icon
{
    pencil,
    plusCircle,
    loadArrow,    // an arrow up and right inside a circle
    folderClosed,
    folderOpen,
    chevronRight,
    chevronDown,  // the items browser button's caret
    speakerOn,
    speakerOff,
    threeDots,
    linkArrow,    // an arrow leaving to the upper right
    audioFile,
    cross
};

/** A new drawable of the icon, sized to size x size pixels. Message thread; allocates. */
std::unique_ptr<juce::Drawable> create (Icon icon, float size = 16.0f);
} // namespace brc::SamplerIcons
