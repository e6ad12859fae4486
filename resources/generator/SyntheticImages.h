#pragma once

// Stand-in pictures: PNG placeholders drawn from simple patterns, and one-path SVG icons.

#include "ByteBuffer.h"

#include <functional>
#include <string>

namespace orvelle::resources
{
struct Rgba
{
    double r = 0, g = 0, b = 0, a = 1; // 0..1
};

/** A picture of width x height pixels given by a function of the pixel position in 0..1. */
struct ImageSpec
{
    int width = 0, height = 0;
    bool withAlpha = false;
    std::function<Rgba (double x, double y)> pixel;
};

/** Encodes the picture as PNG (8 bits per channel, RGB or RGBA) with a text chunk that names it
    a stand-in (or carries the comment given). With exactSize > 0 that chunk is widened until the
    file has exactly that many bytes (the call fails when the picture alone is larger). */
Bytes encodePng (const ImageSpec& image, std::size_t exactSize = 0, const std::string& comment = {});

/** The placeholder picture used for a named image entry (its size and pattern). */
ImageSpec makePlaceholderImage (const std::string& identifier);

/** A small icon: an SVG document with one black path whose shape follows the icon's name
    (arrows, crosses, plus signs, play and pause, rings, checks; a rounded square otherwise),
    carrying the identifier as its title. */
std::string makePlaceholderSvg (const std::string& identifier);
} // namespace orvelle::resources
