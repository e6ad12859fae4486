// The closed forms of the two op-amp junctions: the generated ten-port matrix against the exact
// reference matrices (row-relative 4e-7) and an independent nodal solver in double precision,
// its circuit properties (unit rows, homogeneity, loop and cut laws, finite over the circuit's
// range); the four-port screamer form against its exact values and the same solver.

#include "dsp/tube/OpAmpScatteringMatrix.h"
#include "dsp/tube/ScreamerScatteringMatrix.h"

#include "TubeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace
{
using namespace orvelle::tubetest;
using brcdsp::tube::computeOpAmpScatteringMatrix;
using brcdsp::tube::computeScreamerScatteringMatrix;

using Float10 = float[10][10];

// Runs the ten-port form with the op-amp's two resistances fixed at 5e8 and 0.1, so the tests vary
// just the port resistances and the gain. The homogeneity check in CircuitLawsHold passes 1e9 and
// 0.2 itself; those must stay exactly twice the values here.
void evaluate (const float (&r)[10], Float10& s, float gain = 100000.0f)
{
    computeOpAmpScatteringMatrix (r, 500000000.0f, 0.1f, gain, s);
}

// Largest difference in a row over the row's largest reference magnitude.
template <typename Reference>
double worstRowError (const Float10& s, const Reference& reference, int row)
{
    // The error is relative to the row and not to the entry, because a row mixes very different
    // magnitudes. In row 3 of the constructed matrix the largest entry is 7931.586, so a limit of
    // 4e-7 allows about 0.0032 on each entry, even on the 0.0145 in column 4. The reference row
    // must have a non-zero entry, or the final division has no meaning.
    double largest = 0.0, worst = 0.0;

    for (int c = 0; c < 10; ++c)
        largest = std::max (largest, std::abs ((double) reference[(size_t) row][(size_t) c]));

    // Both sides are widened to double before subtracting, so the comparison adds no float
    // rounding of its own. The size_t casts serve references that are containers, such as the
    // solver's result.
    for (int c = 0; c < 10; ++c)
        worst = std::max (worst, std::abs ((double) s[row][c] - (double) reference[(size_t) row][(size_t) c]));

    return worst / largest;
}

// Reference for ten equal ports of 1000 ohms. Row and column are the outgoing and incoming wave,
// as in s.
const float allThousand[10][10] {
    { 1, 1.288653e-10f, 9.331748e-11f, -3.55518e-11f, -4.445975e-12f, 4.441975e-12f, -8.887951e-12f, -2.221788e-11f, 3.55478e-11f, 1.332993e-11f },
    { 1.999889f, -0.9999356f, 4.665883e-5f, -1.777594e-5f, -2.222992e-6f, 2.220992e-6f, -4.443984e-6f, -1.110896e-5f, 1.777394e-5f, 6.664976e-6f },
    { -1.999889f, 1.999936f, 0.9999533f, 1.777597e-5f, 2.222997e-6f, -2.220997e-6f, 4.443993e-6f, 1.110898e-5f, -1.777397e-5f, -6.66499e-6f },
    { 7.110716f, -4.444215f, -2.666501f, 0.7777146f, 0.2222143f, -0.2222143f, 0.4444286f, 1.111072f, -1.777715f, -0.666643f },
    { 6.444086f, -3.77757f, -2.666516f, 1.111054f, -0.1111183f, -0.8888817f, -0.2222365f, 0.4444086f, -1.111054f, -0.6666452f },
    { 4.666407f, -2.666516f, -1.999891f, 0.6666252f, -0.6666719f, -0.3333282f, 0.6666563f, 0.6666407f, -0.6666252f, 1.555163e-5f },
    { 1.777679f, -1.111054f, -0.6666252f, 0.4444286f, -0.4444464f, 0.4444464f, 0.1111072f, -0.2222321f, -0.4444286f, -0.6666607f },
    { -1.111049f, 0.4444086f, 0.6666407f, 0.2222321f, -0.222221f, 0.222221f, -0.444442f, -0.1111049f, -0.2222321f, 0.666663f },
    { 3.999778f, -1.999871f, -1.999907f, -3.555191e-5f, -4.445989e-6f, 4.441989e-6f, -8.887977e-6f, -2.221794e-5f, -0.9999645f, 1.332997e-5f },
    { 2.888728f, -1.555462f, -1.333266f, 0.2221965f, -0.2222254f, 0.2222254f, -0.4444509f, 0.8888728f, -0.2221965f, -0.3333237f },
};

// Port resistances belonging to the constructed matrix below; the two must be changed together.
// Ports 6 and 7 are the two sections of the tone pot and add up to 47000.
const float constructedR[10] { 11040.583f, 221.04167f, 100000.0f, 10000.0f, 10000.0f, 473.48483f, 23500.0f, 23500.0f, 1127.0325f, 47221.633f };

// Port 1 is only 221 ohms here, which drives entries in columns 0 and 1 into the thousands. They
// nearly cancel in pairs, as 7931.586 and -7914.283 do in row 3, so this matrix is a harder
// precision test than the one with equal ports.
const float constructed[10][10] {
    { 0.9999981f, 1.938532e-6f, 4.243065e-9f, -4.190007e-10f, -3.194426e-12f, 6.737712e-11f, -7.057155e-11f, -1.063673e-10f, 3.717697e-9f, 3.579574e-11f },
    { 1.912015f, -0.9122068f, 0.0001921619f, -1.89759e-5f, -1.446707e-7f, 3.051406e-6f, -3.196077e-6f, -4.817211e-6f, 0.0001683688f, 1.621134e-6f },
    { -865.0019f, 865.0888f, 0.9130653f, 0.008584764f, 6.544953e-5f, -0.001380467f, 0.001445917f, 0.002179324f, -0.07617063f, -0.0007334069f },
    { 7931.586f, -7914.283f, -17.30325f, 0.9061688f, 0.01451352f, -0.3065423f, 0.3210558f, 0.4839039f, -16.91317f, -0.1628481f },
    { 8398.673f, -8380.33f, -18.34274f, 1.812824f, -0.8968125f, -2.179339f, 0.2825264f, 0.4449784f, -16.08494f, -0.1624521f },
    { 399.8273f, -398.9539f, -0.8733802f, 0.08474126f, -0.08873962f, 0.8741801f, 0.03708033f, 0.03674133f, -0.7518976f, 0.0003390005f },
    { -107.3453f, 107.1031f, 0.2421683f, 0.05425764f, -0.05318416f, 1.12325f, -0.1764339f, -0.7778462f, -0.4814203f, -0.3985877f },
    { -359.7414f, 358.944f, 0.7973246f, 0.03908736f, -0.03548987f, 0.7495468f, -0.7850367f, -0.1832283f, -0.3468163f, 0.3981917f },
    { 866.9139f, -865.001f, -1.912873f, -0.00860374f, -6.55942e-5f, 0.001383519f, -0.001449113f, -0.002184141f, -0.923661f, 0.0007350281f },
    { 507.1725f, -506.057f, -1.115548f, 0.03048362f, -0.03555546f, 0.7509303f, -0.7864858f, 0.8145875f, -0.2704773f, -0.6010733f },
};

TEST (OpAmpScatteringMatrix, MatchesTheExactReferenceMatricesRowByRow)
{
    struct Case
    {
        const char* name;
        float r[10];
        const float (*reference)[10];
    };

    // The second case leaves r empty because its resistances come from constructedR. The loop
    // recognises it by its reference pointer, so the zeros are not evaluated.
    const Case cases[] {
        { "all ports 1000", { 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000 }, allThousand },
        { "as constructed at 48 kHz", {}, constructed },
    };

    for (const auto& c : cases)
    {
        float r[10];
        // Both sources are arrays of ten floats, so sizeof (r) covers the whole set. Another case
        // that keeps its resistances outside the table would need its own branch here.
        std::memcpy (r, c.reference == constructed ? constructedR : c.r, sizeof (r));
        Float10 s;
        evaluate (r, s);

        for (int row = 0; row < 10; ++row)
            EXPECT_LT (worstRowError (s, c.reference, row), 4.0e-7) << c.name << ", row " << row;
    }
}

// Checks single entries at two edges of the circuit's range: one pot section at zero, and the
// drive resistance from hundreds to tens of thousands of ohms.
TEST (OpAmpScatteringMatrix, PotAtOneEndAndDriveSweepGiveTheExactEntries)
{
    // The tone pot at one end: port 6 is 0 ohms, so its row is the unit row.
    {
        float r[10];
        std::memcpy (r, constructedR, sizeof (r));
        r[6] = 0.0f;
        r[7] = 47000.0f;
        Float10 s;
        evaluate (r, s);

        // The outgoing wave is b = a - 2 R i, so with R = 0 it equals the incoming wave whatever
        // the current is. The comparison is exact: a rounding residue in this row is an error.
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ (s[6][c], c == 6 ? 1.0f : 0.0f) << c;

        const float row7[10] { -470.9318f, 469.8839f, 1.047894f, 0.09254924f, -0.08783981f, 1.855178f, -1.943018f, -0.9616194f, -0.8211759f, 0.01860161f };
        // A single tolerance for the row, taken from its largest entry: 4e-7 times 470.9318 is
        // about 1.9e-4.
        for (int c = 0; c < 10; ++c)
            EXPECT_NEAR (s[7][c], row7[c], 4.0e-7 * 470.9318) << c;

        // The extra 1e-3 comes on top of the relative part, giving about 0.0042 for an entry near
        // 7880.
        EXPECT_NEAR (s[3][0], 7880.762f, 4.0e-7 * 7880.762 + 1.0e-3);
        EXPECT_NEAR (s[3][1], -7863.57f, 4.0e-7 * 7880.762 + 1.0e-3);

        for (const auto& row : s)
            for (float v : row)
                EXPECT_TRUE (std::isfinite (v));
    }

    // The drive resistor sets the size of the large entries.
    struct Sweep
    {
        // s40 is the expected entry in row 4, column 0, for the given resistance of port 1.
        float r1, s40;
    };

    // The entry grows as the resistance falls: about 60 at 47221 ohms, 119 at 19472 and 2782 at
    // 691.
    for (const auto& sweep : { Sweep { 19472.24f, 118.6232f }, Sweep { 691.0417f, 2782.042f }, Sweep { 47221.04f, 60.20238f } })
    {
        float r[10];
        std::memcpy (r, constructedR, sizeof (r));
        r[1] = sweep.r1;
        r[9] = 47061.523f;
        Float10 s;
        evaluate (r, s);
        EXPECT_NEAR (s[4][0], sweep.s40, 4.0e-7 * std::abs (sweep.s40) * 2.0 + 1.0e-4) << sweep.r1;

        // Only this sweep point has a reference for entry [9][9]. The float comparison is reliable
        // because both sides come from the same literal.
        if (sweep.r1 == 19472.24f)
        {
            EXPECT_NEAR (s[9][9], -0.6004124f, 4.0e-7 * 120.0);
        }
    }
}

TEST (OpAmpScatteringMatrix, AgreesWithAnIndependentNodalSolution)
{
    // Random impedances over what the circuit presents from 8 kHz to 384 kHz, and a few gains,
    // including the ideal-op-amp limit's neighbourhood and a passive network.
    std::mt19937 generator (1234);
    // Drawing evenly in the logarithm gives each decade the same weight. A plain uniform draw from
    // 1 to 47000 would almost never try a pot section below 100 ohms. The generator is captured by
    // reference so that successive calls advance it; adding or reordering draws changes all later
    // trials.
    const auto logUniform = [&generator] (double lo, double hi)
    { return std::exp (std::uniform_real_distribution<double> (std::log (lo), std::log (hi)) (generator)); };

    for (int trial = 0; trial < 40; ++trial)
    {
        // Trials 9, 19, 29 and 39 run with zero gain, the other 36 with the usual 1e5.
        const float gain = trial % 10 == 9 ? 0.0f : 100000.0f;
        float r[10];
        double rd[10];
        r[0] = (float) logUniform (10001.0, 10130.0);
        r[1] = (float) logUniform (221.0, 48000.0);
        r[2] = 100000.0f;
        r[3] = r[4] = 10000.0f;
        r[5] = (float) logUniform (59.0, 2841.0);
        r[6] = (float) logUniform (1.0, 47000.0);
        // The two pot sections share 47000 ohms, so the second follows from the first and is not
        // drawn.
        r[7] = 47000.0f - r[6];
        r[8] = (float) logUniform (1016.0, 1763.0);
        r[9] = (float) logUniform (47017.0, 2.0e6);

        // The solver gets the values after rounding to float. Giving it the unrounded draws would
        // count input rounding as an error of the closed form.
        for (int k = 0; k < 10; ++k)
            rd[k] = r[k];

        Float10 s;
        evaluate (r, s, gain);
        const auto reference = solveScattering (7, fizzPorts (rd), fizzOpAmp (gain));

        // The limit is 1e-6 here, wider than the 4e-7 used against the tabulated matrices.
        for (int row = 0; row < 10; ++row)
            EXPECT_LT (worstRowError (s, reference, row), 1.0e-6) << "trial " << trial << ", row " << row;
    }
}

// Needs no reference values: whatever waves arrive, the resulting voltages and currents must
// satisfy the wiring of the junction. This catches an error that affects several rows
// inconsistently.
TEST (OpAmpScatteringMatrix, CircuitLawsHold)
{
    float r[10];
    std::memcpy (r, constructedR, sizeof (r));
    Float10 s;
    evaluate (r, s);

    // Port voltages v = (I + S) a / 2 and currents i = (I - S) a / (2 R) for a few wave vectors:
    // the loop and cut equations of the junction.
    std::mt19937 generator (99);
    std::uniform_real_distribution<double> wave (-5.0, 5.0);

    for (int trial = 0; trial < 5; ++trial)
    {
        double a[10], v[10], i[10];

        for (double& x : a)
            x = wave (generator);

        for (int k = 0; k < 10; ++k)
        {
            double sa = 0.0;

            for (int j = 0; j < 10; ++j)
                sa += (double) s[k][j] * a[j];

            // From a = v + R i and b = v - R i, with b the row sum sa. The current divides by the
            // port resistance, so this form needs every r[k] above zero.
            v[k] = (a[k] + sa) / 2.0;
            i[k] = (a[k] - sa) / (2.0 * r[k]);
        }

        const double vScale = 1.0e4; // the largest entries times the waves
        EXPECT_NEAR (v[8], v[1] - v[2], 1.0e-6 * vScale);
        // The same law can be read from the matrix. In column 0 of the constructed reference, rows
        // 4, 6 and 7 give 8398.673 - 107.3453 - 359.7414 = 7931.586, which is row 3.
        EXPECT_NEAR (v[3], v[4] + v[6] + v[7], 1.0e-6 * vScale);
        EXPECT_NEAR (v[5], v[1] - v[2] + v[3] - v[4], 1.0e-6 * vScale);
        EXPECT_NEAR (v[9], v[1] - v[2] + v[3] - v[4] - v[6], 1.0e-6 * vScale);

        // The smallest port resistance, about 221 ohms, turns a voltage error into the largest
        // current error. The limit becomes about 4.5e-5, against 0.01 for the voltages.
        const double iScale = 1.0e4 / 221.0;
        EXPECT_NEAR (i[0] + i[1] + i[2], 0.0, 1.0e-6 * iScale);
        EXPECT_NEAR (i[5] + i[6], i[4], 1.0e-6 * iScale);
        EXPECT_NEAR (i[8], i[2] + i[3] + i[7], 1.0e-6 * iScale);
        EXPECT_NEAR (i[7] + i[9], i[6], 1.0e-6 * iScale);
    }

    // Doubling every resistance, the op-amp's included, leaves the matrix bit for bit.
    float doubled[10];

    // Multiplying by two changes only a float's exponent, so a ratio of resistances keeps every
    // bit. Another factor, such as three, would round and make the bitwise comparison below
    // meaningless.
    for (int k = 0; k < 10; ++k)
        doubled[k] = 2.0f * r[k];

    Float10 s2;
    computeOpAmpScatteringMatrix (doubled, 1.0e9f, 0.2f, 100000.0f, s2);
    // memcmp is stricter than comparing values, since it also tells 0 from -0.
    EXPECT_EQ (std::memcmp (s, s2, sizeof (s)), 0);
}

TEST (OpAmpScatteringMatrix, ZeroAndExtremeImpedancesStayFinite)
{
    // scale multiplies constructedR, except that a negative value is a marker for setting every
    // port to 0.001 ohms. zeroPorts is applied afterwards and overrides either.
    struct Case
    {
        const char* name;
        std::vector<int> zeroPorts;
        float scale;
    };

    const Case cases[] {
        { "port 1 at 0", { 1 }, 1.0f },
        { "port 9 at 0", { 9 }, 1.0f },
        { "both pot sections at 0", { 6, 7 }, 1.0f },
        { "ports 2 and 5 at 0", { 2, 5 }, 1.0f },
        { "every port a thousandth of an ohm", {}, -1.0f },
        { "everything three times the construction values", {}, 3.0f },
    };

    for (const auto& c : cases)
    {
        float r[10];

        for (int k = 0; k < 10; ++k)
            r[k] = c.scale < 0.0f ? 0.001f : constructedR[k] * c.scale;

        for (int k : c.zeroPorts)
            r[k] = 0.0f;

        Float10 s;
        evaluate (r, s);

        // The assertion stops at the first bad entry, so one failing case does not print a hundred
        // messages.
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                ASSERT_TRUE (std::isfinite (s[i][j])) << c.name << " [" << i << "][" << j << "]";

        // With two ports at zero, both rows must be exact unit rows, even when the ports are
        // neighbours in the circuit, as the pot sections are.
        for (int k : c.zeroPorts)
            for (int j = 0; j < 10; ++j)
                EXPECT_EQ (s[k][j], j == k ? 1.0f : 0.0f) << c.name << " row " << k;
    }
}

//==============================================================================
TEST (ScreamerScatteringMatrix, MatchesTheExactValues)
{
    // r1 to r3 are the inputs and r0 is the resistance the function should return for port 0. rows
    // pairs a row index with its four values, so a case may list only some rows, as the 44.1 kHz
    // one does.
    struct Case
    {
        const char* name;
        float r1, r2, r3, r0;
        std::vector<std::pair<int, std::vector<float>>> rows;
    };

    const Case cases[] {
        { "48 kHz", 10.405828f, 4921.6313f, 1000000.0f, 497082.3f,
          { { 0, { 0.0f, 99.99951f, -100.9995f, -1e-07f } },
            { 1, { -1.03028e-10f, 1.0f, 1.040577e-08f, -1.03028e-17f } },
            { 2, { -0.009900991f, 0.9901041f, -5.12278e-06f, -9.900992e-10f } },
            { 3, { 0.990099f, 100.9896f, -99.99952f, -1.0f } } } },
        { "44.1 kHz", 11.325028f, 4941.2314f, 1000000.0f, 499061.9f,
          { { 0, { 0.0f, 99.99951f, -100.9995f, -1e-07f } }, { 2, { -0.009900991f, 0.9901042f, -5.141582e-06f, -9.900992e-10f } } } },
        { "all 1000", 1000.0f, 1000.0f, 1000.0f, 101009.7f,
          { { 0, { 0.0f, 100.0098f, -101.0098f, -0.00010001f } },
            { 1, { -9.90002e-09f, 0.999999f, 9.99997e-07f, -9.90101e-13f } },
            { 2, { -0.009900029f, 0.990102f, -1.9901e-06f, -9.90102e-07f } },
            { 3, { 0.9901f, 100.9999f, -100.0098f, -1.000101f } } } },
    };

    for (const auto& c : cases)
    {
        float s[4][4];
        const float r0 = computeScreamerScatteringMatrix (c.r1, c.r2, c.r3, s);
        EXPECT_NEAR (r0, c.r0, 1.0e-6 * c.r0) << c.name; // the table's seven digits
        // Exactly zero, not merely small: the wave leaving port 0 must not depend on the one
        // arriving there.
        EXPECT_EQ (s[0][0], 0.0f) << c.name;

        for (const auto& [row, values] : c.rows)
        {
            float largest = 0.0f;

            for (float v : values)
                largest = std::max (largest, std::abs (v));

            // The limit has a part for the row and a part for the entry. For the 48 kHz case, row
            // 0, column 1, it is 2e-7 times 100.9995 plus 5e-7 times 99.99951, about 7e-5. Entries
            // near 1e-10 are in effect held only to the row part.
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR (s[row][col], values[(size_t) col], 2.0e-7 * largest + 5.0e-7 * std::abs (values[(size_t) col]))
                    << c.name << " [" << row << "][" << col << "]";
        }
    }
}

TEST (ScreamerScatteringMatrix, AgreesWithAnIndependentNodalSolutionAndIsAdapted)
{
    // Over the circuit's range of port impedances (8 kHz to 384 kHz).
    const float points[][2] { { 1.3f, 4730.0f }, { 10.405828f, 4921.6313f }, { 62.0f, 6030.0f }, { 30.0f, 5200.0f } };

    for (const auto& p : points)
    {
        float s[4][4];
        const float r0 = computeScreamerScatteringMatrix (p[0], p[1], 1.0e6f, s);
        // The solver takes the returned r0 as its port 0 resistance and knows nothing of
        // adaptation. Its own [0][0] therefore vanishes only if r0 is right, which tests the
        // returned value independently of s.
        const auto reference = solveScattering (4, screamerPorts (r0, p[0], p[1], 1.0e6), screamerOpAmp());

        // Adapted: with the returned resistance no wave is reflected back up.
        EXPECT_LT (std::abs (reference[0][0]), 1.0e-5) << p[0];

        for (int row = 0; row < 4; ++row)
        {
            double largest = 0.0;

            for (int col = 0; col < 4; ++col)
                largest = std::max (largest, std::abs (reference[(size_t) row][(size_t) col]));

            // Row 0 starts at column 1 because its first entry has already been compared with zero
            // in the solver's result.
            for (int col = row == 0 ? 1 : 0; col < 4; ++col)
                EXPECT_NEAR (s[row][col], reference[(size_t) row][(size_t) col], 1.0e-5 * largest)
                    << p[0] << " [" << row << "][" << col << "]";
        }
    }
}
} // namespace
