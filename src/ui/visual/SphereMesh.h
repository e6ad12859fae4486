#pragma once

#include <cstdint>
#include <vector>

namespace brc
{
/**
    The blob's sphere: a latitude-longitude grid of vertices (position, normal and a polar
    texture coordinate: the top pole at the image centre, the bottom pole on a circle of radius
    0.707) and its triangles, without the degenerate ones at the poles.

    Threads: any (one at a time); generate allocates.
*/
struct SphereMesh
{
    std::vector<std::uint32_t> indices;
    std::vector<float> vertices; // per vertex: position xyz, normal xyz, uv (32 bytes)
    std::vector<float> positions, normals, uvs;
    float radius = 1.0f;
    int widthSegments = 4, heightSegments = 3;
    float phiStart = 0.0f, phiLength = 6.2831855f, thetaStart = 0.0f, thetaLength = 3.1415927f;

    static constexpr int floatsPerVertex = 8;

    /** Height segments = segments clamped to 2..512, width segments = 4/3 of that, rounded. */
    void generate (int segments, float newRadius);

    int getNumVertices() const noexcept { return (int) (vertices.size() / floatsPerVertex); }
};
} // namespace brc
