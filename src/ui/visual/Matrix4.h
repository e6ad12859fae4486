#pragma once

#include <array>
#include <cstddef>

namespace brc::OpenGLUtil
{
/** A 4 x 4 float matrix stored column by column, the layout GLSL's mat4 expects. */
using Matrix4 = std::array<float, 16>;

/** The identity matrix. Any thread. */
Matrix4 identityMatrix() noexcept;

/** m with the right-handed rotation by angle (radians) about the axis applied after it: the
    first three columns are combined with the rotation's, the fourth is kept. A zero axis leaves
    m unchanged. Any thread. */
Matrix4 rotate (const Matrix4& m, float angle, std::array<float, 3> axis) noexcept;

/** The product a x b (column j of the result is a times column j of b). Any thread. */
Matrix4 multiply (const Matrix4& a, const Matrix4& b) noexcept;

/** The translation by (x, y, z). Any thread. */
Matrix4 translation (float x, float y, float z) noexcept;

/** The right-handed perspective projection with a vertical field of view (radians), the
    width / height aspect and the near and far planes (both positive). Any thread. */
Matrix4 perspective (float fieldOfViewY, float aspect, float nearPlane, float farPlane) noexcept;

/** The element at row r and column c. Any thread. */
inline float at (const Matrix4& m, int r, int c) noexcept { return m[(std::size_t) (c * 4 + r)]; }
} // namespace brc::OpenGLUtil
