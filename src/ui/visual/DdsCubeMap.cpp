/*
 * Reads the header of a DDS cube map held in memory and works out where each face's mip levels
 * lie, without copying texels. The header is checked first, because the walk over the images
 * relies on the sizes and texel type it gives. The offsets count from the start of the caller's
 * data, so they mean something only together with that data.
 */
#include "ui/visual/DdsCubeMap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brc
{
namespace
{
std::uint32_t read32 (const unsigned char* p) noexcept
{
    // Put together byte by byte, lowest first, so p needs no alignment and the host's byte order
    // does not matter.
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}
} // namespace

std::optional<DdsCubeMap> DdsCubeMap::parse (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (bytes == nullptr || size < 128 || std::memcmp (bytes, "DDS ", 4) != 0 || read32 (bytes + 4) != 124)
        return std::nullopt;

    DdsCubeMap map;
    const auto h = read32 (bytes + 12), w = read32 (bytes + 16), mips = read32 (bytes + 28);
    const auto formatFlags = read32 (bytes + 80);
    const bool dx10 = (formatFlags & 0x4u) != 0 && std::memcmp (bytes + 84, "DX10", 4) == 0;

    if (! dx10 || size < 148)
        return std::nullopt;

    map.headerSize = 148;

    switch (read32 (bytes + 128))
    {
        case 2: map.texelType = TexelType::fullFloat; break;
        case 10: map.texelType = TexelType::halfFloat; break;
        default: return std::nullopt;
    }

    if (w == 0 || h == 0 || w > 16384 || h > 16384)
        return std::nullopt;

    map.width = (int) w;
    map.height = (int) h;
    map.mipLevels = mips == 0 ? 1 : (int) mips;

    if (map.mipLevels > 15)
        return std::nullopt;

    std::size_t offset = map.headerSize;

    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < map.mipLevels; ++level)
        {
            Image image;
            image.face = face;
            image.level = level;
            image.width = std::max (1, map.width >> level);
            image.height = std::max (1, map.height >> level);
            image.offset = offset;
            image.size = (std::size_t) image.width * (std::size_t) image.height * (std::size_t) map.getBytesPerTexel();

            // offset starts at 148 and grows only after this check, so it stays within size and
            // the subtraction cannot wrap.
            if (image.size > size - offset)
                return std::nullopt;

            offset += image.size;
            map.images.push_back (image);
        }

    return map;
}
} // namespace brc
