#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace brc
{
/**
    The layout of a DDS cube map held in memory: the header (148 bytes with the "DX10"
    extension, else 128), the texel type chosen by the DXGI format, and where each face's mip
    levels lie. Every image is checked against the data's size with the texel size of its
    format (8 bytes for half floats, 16 for floats), so a short or lying file is refused rather
    than read past its end.

    Threads: any; allocates.
*/
struct DdsCubeMap
{
    enum class TexelType
    {
        halfFloat, // DXGI 10, R16G16B16A16_FLOAT
        fullFloat  // DXGI 2, R32G32B32A32_FLOAT
    };

    struct Image
    {
        int face = 0, level = 0, width = 0, height = 0;
        std::size_t offset = 0, size = 0;
    };

    int width = 0, height = 0, mipLevels = 0;
    std::size_t headerSize = 0;
    TexelType texelType = TexelType::halfFloat;
    std::vector<Image> images; // face by face, each with its levels

    int getBytesPerTexel() const noexcept { return texelType == TexelType::fullFloat ? 16 : 8; }

    /** The layout, or nothing when the data is not a DDS file, uses a format other than the two
        above (or has no DX10 header to say which), or is shorter than its images. */
    static std::optional<DdsCubeMap> parse (const void* data, std::size_t size);
};
} // namespace brc
