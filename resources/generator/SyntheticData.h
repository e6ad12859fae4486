#pragma once

// Stand-in data files: LFO wave tables, the cube-map textures and padded shader sources.

#include "ByteBuffer.h"

#include <string>

namespace orvelle::resources
{
/** A wave table in its text layout: decimal numbers right-aligned, one per line, each but the
    last followed by "," and CR LF. shape: "sine", "triangle", "saw", "square" (257 values,
    the last repeating the first) or "noise" (256 values, the last also followed by ",\r\n"). */
std::string makeWaveTable (const std::string& shape, std::uint64_t seed);

/** A DDS cube map (DX10 header, R16G16B16A16_FLOAT, 128 x 128 per face, six faces, the given
    number of mip levels) of a smooth sky environment; radiance adds a sun whose spot widens
    with each mip level. */
Bytes makeCubeMap (bool radiance, int mipLevels);

/** A shader source padded with trailing white space to exactly totalBytes. */
std::string padText (const std::string& text, std::size_t totalBytes);
} // namespace orvelle::resources
