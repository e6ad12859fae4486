/*
 * Builds and combines column-major matrices as pure functions, with each element at index column *
 * 4 + row, so a translation sits at 12 to 14.
 */
#include "ui/visual/Matrix4.h"

#include <cmath>

namespace brc::OpenGLUtil
{
Matrix4 identityMatrix() noexcept
{
    return { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };
}

Matrix4 rotate (const Matrix4& m, float angle, std::array<float, 3> axis) noexcept
{
    const float length = std::sqrt (axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);

    // The negated test also catches a NaN length, before the divisions below.
    if (! (length > 0.0f))
        return m;

    const float x = axis[0] / length, y = axis[1] / length, z = axis[2] / length;
    const float c = std::cos (angle), s = std::sin (angle), k = 1.0f - c;

    // Each inner list is one column of the rotation: 90 degrees about z makes the first { 0, 1, 0
    // }, so x turns into y.
    const float r[3][3] = { { x * x * k + c, x * y * k + z * s, x * z * k - y * s },
                            { x * y * k - z * s, y * y * k + c, y * z * k + x * s },
                            { x * z * k + y * s, y * z * k - x * s, z * z * k + c } };

    Matrix4 result = m;

    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            result[(size_t) (column * 4 + row)] = at (m, row, 0) * r[column][0] + at (m, row, 1) * r[column][1]
                                                + at (m, row, 2) * r[column][2];

    return result;
}

Matrix4 multiply (const Matrix4& a, const Matrix4& b) noexcept
{
    Matrix4 result {};

    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;

            for (int k = 0; k < 4; ++k)
                sum += at (a, row, k) * at (b, k, column);

            result[(size_t) (column * 4 + row)] = sum;
        }

    return result;
}

Matrix4 translation (float x, float y, float z) noexcept
{
    auto m = identityMatrix();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Matrix4 perspective (float fieldOfViewY, float aspect, float nearPlane, float farPlane) noexcept
{
    const float f = 1.0f / std::tan (fieldOfViewY * 0.5f);
    Matrix4 m {};
    m[0] = f / aspect;
    m[5] = f;
    // Together with m[14] this maps the near plane to -1 and the far plane to 1 after the divide
    // by w = -z. Planes 1 and 3 give -2 here and -3 there, so z = -3 becomes 3 / 3. The planes
    // must differ.
    m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    m[11] = -1.0f;
    m[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    return m;
}
} // namespace brc::OpenGLUtil
