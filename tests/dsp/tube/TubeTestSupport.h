#pragma once

// An independent solver of R-type junctions for the tube tests: the modified nodal equations of
// ports (electromotive force a_k behind R_k, positive at the first node) and one op-amp
// (resistance Ri between its inputs, output v = A (v+ - v-) + Ro J), solved by Gaussian
// elimination with pivoting in double precision, giving S = 2 V - I.

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace orvelle::tubetest
{
struct JunctionPort
{
    int first, second;
    double resistance;
};

struct OpAmpModel
{
    int plus, minus, out;
    double inputResistance, outputResistance, gain;
};

using Matrix = std::vector<std::vector<double>>;

/** Solves A x = b (A square) by elimination with partial pivoting; returns x. */
template <typename T>
std::vector<T> solveLinear (std::vector<std::vector<T>> a, std::vector<T> b)
{
    const auto n = b.size();

    for (size_t col = 0; col < n; ++col)
    {
        size_t pivot = col;

        for (size_t r = col + 1; r < n; ++r)
            if (std::abs (a[r][col]) > std::abs (a[pivot][col]))
                pivot = r;

        std::swap (a[col], a[pivot]);
        std::swap (b[col], b[pivot]);

        for (size_t r = col + 1; r < n; ++r)
        {
            const T f = a[r][col] / a[col][col];

            for (size_t c = col; c < n; ++c)
                a[r][c] -= f * a[col][c];

            b[r] -= f * b[col];
        }
    }

    std::vector<T> x (n);

    for (size_t i = n; i-- > 0;)
    {
        T s = b[i];

        for (size_t c = i + 1; c < n; ++c)
            s -= a[i][c] * x[c];

        x[i] = s / a[i][i];
    }

    return x;
}

/** The port voltages of the junction (nodes 0 = ground .. numNodes - 1) for electromotive
    forces emf[k] behind impedances z[k] (real or complex). */
template <typename T>
std::vector<T> solvePortVoltages (int numNodes, const std::vector<JunctionPort>& ports, const std::vector<T>& z,
                                  const OpAmpModel& op, const std::vector<T>& emf)
{
    const int jIndex = numNodes - 1;
    const auto v = [] (int node) { return node - 1; };
    const auto size = (size_t) numNodes;
    std::vector<std::vector<T>> m (size, std::vector<T> (size, T (0)));
    std::vector<T> rhs (size, T (0));

    for (size_t k = 0; k < ports.size(); ++k)
    {
        const auto& port = ports[k];
        const T g = T (1) / z[k];

        for (int node : { port.first, port.second })
        {
            if (node == 0)
                continue;

            const T sign = node == port.first ? T (1) : T (-1);

            if (port.first != 0)
                m[(size_t) v (node)][(size_t) v (port.first)] -= sign * g;
            if (port.second != 0)
                m[(size_t) v (node)][(size_t) v (port.second)] += sign * g;

            rhs[(size_t) v (node)] -= sign * g * emf[k];
        }
    }

    const T gi = T (1.0 / op.inputResistance);
    m[(size_t) v (op.plus)][(size_t) v (op.plus)] -= gi;
    m[(size_t) v (op.plus)][(size_t) v (op.minus)] += gi;
    m[(size_t) v (op.minus)][(size_t) v (op.plus)] += gi;
    m[(size_t) v (op.minus)][(size_t) v (op.minus)] -= gi;
    m[(size_t) v (op.out)][(size_t) jIndex] += T (1);

    auto& row = m[(size_t) jIndex];
    row[(size_t) v (op.out)] += T (1);
    row[(size_t) v (op.plus)] -= T (op.gain);
    row[(size_t) v (op.minus)] += T (op.gain);
    row[(size_t) jIndex] -= T (op.outputResistance);

    const auto x = solveLinear (m, rhs);
    const auto voltageOf = [&] (int node) { return node == 0 ? T (0) : x[(size_t) v (node)]; };
    std::vector<T> result;

    for (const auto& port : ports)
        result.push_back (voltageOf (port.first) - voltageOf (port.second));

    return result;
}

/** S (row i, column j: a_j into b_i) of the junction with nodes 0 (ground) .. numNodes - 1. */
inline Matrix solveScattering (int numNodes, const std::vector<JunctionPort>& ports, const OpAmpModel& op)
{
    const auto n = ports.size();
    std::vector<double> z;

    for (const auto& port : ports)
        z.push_back (port.resistance);

    Matrix s (n, std::vector<double> (n, 0.0));

    for (size_t j = 0; j < n; ++j)
    {
        std::vector<double> emf (n, 0.0);
        emf[j] = 1.0;
        const auto voltages = solvePortVoltages (numNodes, ports, z, op, emf);

        for (size_t i = 0; i < n; ++i)
            s[i][j] = 2.0 * voltages[i] - (i == j ? 1.0 : 0.0);
    }

    return s;
}

/** The Fizz junction's ports (nodes 1 IN_PLUS, 2 IN_MINUS, 3 OP_OUT, 4 FEEDBACK, 5 LOWPASS, 6 WIPER). */
inline std::vector<JunctionPort> fizzPorts (const double (&r)[10])
{
    const int nodes[10][2] { { 1, 0 }, { 2, 0 }, { 2, 4 }, { 3, 4 }, { 3, 5 }, { 5, 0 }, { 5, 6 }, { 6, 4 }, { 4, 0 }, { 6, 0 } };
    std::vector<JunctionPort> ports;

    for (int k = 0; k < 10; ++k)
        ports.push_back ({ nodes[k][0], nodes[k][1], r[k] });

    return ports;
}

inline OpAmpModel fizzOpAmp (double gain = 100000.0) { return { 1, 2, 3, 500000000.0, 0.1, gain }; }

/** The screamer junction (nodes 1 IN_PLUS, 2 IN_MINUS, 3 OP_OUT), port 0 of resistance r0. */
inline std::vector<JunctionPort> screamerPorts (double r0, double r1, double r2, double r3)
{
    return { { 3, 2, r0 }, { 1, 0, r1 }, { 2, 0, r2 }, { 3, 0, r3 } };
}

inline OpAmpModel screamerOpAmp() { return { 1, 2, 3, 1.0e9, 0.1, 100.0 }; }
} // namespace orvelle::tubetest
