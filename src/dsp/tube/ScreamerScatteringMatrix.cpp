/*
 * Fills the 4 x 4 scattering matrix of an op-amp junction from three port resistances and returns
 * the resistance of port 0. Terms shared by several entries are formed first, the entries go into
 * a local array indexed from arriving to leaving port, and the last loop swaps the indices for the
 * caller. TubeScreamerWDF::ImpedanceCalc supplies the resistances and passes the matrix to its
 * adaptor.
 */
#include "dsp/tube/ScreamerScatteringMatrix.h"

namespace brcdsp::tube
{
float computeScreamerScatteringMatrix (float r1, float r2, float r3, float (&matrix)[4][4]) noexcept
{
    // The op-amp's input resistance and output resistance term; its gain 100 (and the numbers
    // that follow from it) are folded into the expressions.
    constexpr float K = 1.0e9f;
    // K and e enter the entries by name, but the gain exists only as literals such as 100, 101 and
    // 10200, so another gain needs newly derived expressions.
    constexpr float e = 0.1f;
    const float a = r1, b = r2, c = r3;

    const float d = a + b;
    const float f = c * d + K * c;
    // Equals (c - e) (d + K), so r3 must not be 0.1: both g and the divisor of T[3][0] would be 0.
    const float g = f - e * (d + K);
    const float h = a * b;
    const float t = K * (b + c);
    const float u = e * (c * d + h + t);
    const float o = 101.0f * K * b * c;
    const float v = c * h + o - u;

    const float A = a * a;
    const float B = a * a * b;
    const float C = b * b;
    const float D = (a * a - b * b) * c;
    const float E = K * (2.0f * b * c + b * b);
    const float F = 101.0f * K * b * b * c;
    const float G = (102.0f * a * b + 101.0f * b * b) * c;
    const float H = a * b * b;
    const float I = H + B;
    const float Q = (a + b) * (a + b) * c;

    const float L = e * (K * (2.0f * a * b + b * b + 2.0f * c * d) + I + K * t + Q);
    // Expands to (d + K) v, and P below to g v, so a change to v or g must be carried into both.
    const float M = K * G + K * o + c * I - L;

    const float W = (200.0f * a * b + 100.0f * b * b) * c;
    const float X = 101.0f * K * b * c * c;
    const float Y = K * (102.0f * b * c + c * c);

    const float P = c * K * G + K * X + c * c * I + e * L
                    - e * (K * ((104.0f * a * b + 102.0f * b * b) * c + 2.0f * c * c * d) + c * Q + K * Y + 2.0f * c * I);

    // T (i, j): the weight of the wave arriving at port i in the wave leaving port j.
    float T[4][4] {};
    T[0][1] = -h * (c - e) / v;
    T[0][2] = -(c * h + K * b * c - e * (K * b + h)) / v;
    T[0][3] = (100.0f * K * b * c - e * f) / v;
    T[1][0] = (100.0f * K * c - b * c + e * b) / g;
    T[2][0] = -(101.0f * K * c + a * c - e * (a + K)) / g;
    T[3][0] = -e / (c - e);
    T[1][1] = (e * (B - K * t + D - E) + K * o + F - c * B) / M;
    T[2][1] = (101.0f * K * a * b * c + c * B - e * (2.0f * c * (h + A) + B + K * (h + 2.0f * a * c))) / M;
    T[3][1] = -e * a * b / v;
    T[1][2] = ((201.0f * b * b + 100.0f * a * b) * K * c + 100.0f * K * K * b * c + c * H
               - e * (2.0f * c * (h + C) + H + E))
              / M;
    T[2][2] = -(F + c * H - e * (H - K * K * c - D + K * (C - 2.0f * a * c))) / M;
    T[3][2] = -e * (K * b + h) / v;
    // With b = 5000 and c = 1e6 the first product is about 5.1e37, against a float maximum of
    // about 3.4e38; b c c limits the usable resistances.
    T[1][3] = (10200.0f * K * K * b * c * c + K * c * W + e * e * (c * (h + C) + K * b * c)
               - e * (K * K * (200.0f * b * c + 100.0f * c * c) + c * c * (h + C) + K * ((101.0f * b + 100.0f * a) * c * c + W)))
              / P;
    T[2][3] = -(e * (c * c * (h + A) - K * K * (99.0f * c * c + 100.0f * b * c) - K * ((99.0f * b + 98.0f * a) * c * c + 100.0f * a * b * c))
                + 10100.0f * K * K * b * c * c + 100.0f * K * a * b * c * c - e * e * (K * c * (b + 2.0f * a) + K * K * c + c * (h + A)))
              / P;
    T[3][3] = -(c * c * h + X - e * e * (K * b + h) - e * (K * c * c + c * c * d))
              / (c * c * h + X + e * u - e * (2.0f * a * b * c + c * c * d + Y));

    // T is indexed the opposite way round from matrix, hence [j][i].
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            matrix[j][i] = T[i][j];

    // K dominates, so this is close to 101 r2: r2 = 5000 with r3 = 1e6 gives about 505 kOhm.
    return v / g;
}
} // namespace brcdsp::tube
