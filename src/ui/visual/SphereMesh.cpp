/*
 * Builds a sphere as rows of vertices from the top pole to the bottom one and joins neighbouring
 * rows with triangles. The same vertex data is stored twice in the same order, interleaved and as
 * separate arrays, so the indices fit both.
 */
#include "ui/visual/SphereMesh.h"

#include <algorithm>
#include <cmath>

namespace brc
{
void SphereMesh::generate (int segments, float newRadius)
{
    radius = newRadius;
    heightSegments = std::clamp (segments, 2, 512);
    // Rounded to the nearest: 48 height segments give 64 around, and the minimum of 2 gives 3.
    widthSegments = (int) std::lround ((float) heightSegments * 1.3333334f);

    indices.clear();
    vertices.clear();
    positions.clear();
    normals.clear();
    uvs.clear();

    const float thetaEnd = std::min (thetaStart + thetaLength, 3.1415927f);
    // Holds the vertex number for each row and column. 32 bits are needed: 512 segments make 513 x
    // 684 vertices.
    std::vector<std::vector<std::uint32_t>> grid;
    std::uint32_t next = 0;

    for (int iy = 0; iy <= heightSegments; ++iy)
    {
        std::vector<std::uint32_t> row;
        const float v = (float) iy / (float) heightSegments;

        // Runs one past the last segment, so the last column repeats the positions of the first
        // and closes the seam.
        for (int ix = 0; ix <= widthSegments; ++ix)
        {
            const float u = (float) ix / (float) widthSegments;
            const float phi = phiStart + u * phiLength, theta = thetaStart + v * thetaLength;
            const float p[3] = { -radius * std::cos (phi) * std::sin (theta), radius * std::cos (theta),
                                 radius * std::sin (phi) * std::sin (theta) };
            const float length = std::sqrt (p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            // A radius of 0 gives zero normals instead of a division by zero.
            const float n[3] = { length > 0 ? p[0] / length : 0.0f, length > 0 ? p[1] / length : 0.0f, length > 0 ? p[2] / length : 0.0f };
            const float t[2] = { 0.5f - std::cos (6.2831855f * u) * v * 0.70710677f, 0.5f - std::sin (6.2831855f * u) * v * 0.70710677f };

            positions.insert (positions.end(), p, p + 3);
            normals.insert (normals.end(), n, n + 3);
            uvs.insert (uvs.end(), t, t + 2);
            vertices.insert (vertices.end(), p, p + 3);
            vertices.insert (vertices.end(), n, n + 3);
            vertices.insert (vertices.end(), t, t + 2);
            row.push_back (next++);
        }

        grid.push_back (std::move (row));
    }

    for (int iy = 0; iy < heightSegments; ++iy)
        for (int ix = 0; ix < widthSegments; ++ix)
        {
            const auto a = grid[(size_t) iy][(size_t) ix + 1], b = grid[(size_t) iy][(size_t) ix];
            const auto c = grid[(size_t) iy + 1][(size_t) ix], d = grid[(size_t) iy + 1][(size_t) ix + 1];

            // At the top pole a and b are the same point, so this triangle has no area; it is kept
            // when thetaStart leaves the top open.
            if (iy != 0 || thetaStart > 0.0f)
                indices.insert (indices.end(), { a, b, d });

            // In the last row c and d meet at the bottom pole in the same way. Both triangles run
            // in the same direction round the cell, so they face the same side.
            if (iy != heightSegments - 1 || thetaEnd < 3.1415927f)
                indices.insert (indices.end(), { b, c, d });
        }
}
} // namespace brc
