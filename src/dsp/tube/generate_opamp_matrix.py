#!/usr/bin/env python3
"""Writes OpAmpScatteringMatrix.cpp: the closed-form 10x10 scattering matrix of the Fizz
circuit's op-amp junction, solved exactly ahead of time.

The junction joins ten ports and the op-amp model (an input resistance Ri between the two
inputs, an output branch holding v(out) = A (v(+) - v(-)) + Ro J for the current J it
delivers). Each port k is an electromotive force a_k behind its resistance R_k between its two
nodes; the modified nodal equations (six node voltages and J) are solved symbolically with
sympy in exact arithmetic, which gives the port voltages v = V a and so the scattering matrix
S = 2 V - I (b_k = 2 v_k - a_k). Every entry of V is a polynomial over one shared
denominator; both are multilinear in the twelve resistances (R0..R9, Ri, Ro) and the gain
enters only as a factor (1 + A) of some denominator terms. The polynomials are written as
nested products (a variable at a time, the most common first) in C++.

Usage: generate_opamp_matrix.py OUTPUT      writes the file
       generate_opamp_matrix.py --check FILE exits 1 unless FILE is what would be written
The output depends only on this script (terms are ordered by their exponents, not by sympy's
printing), so any sympy version that solves the system gives the same file.
"""

import sys

import sympy

NAMES = ["R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "Ri", "Ro", "A"]
NUM_PORTS = 10

# Nodes: 0 GND, 1 IN_PLUS, 2 IN_MINUS, 3 OP_OUT, 4 FEEDBACK, 5 LOWPASS, 6 WIPER.
# Each port's element sits between (first node, second node), its positive terminal first.
PORTS = [(1, 0), (2, 0), (2, 4), (3, 4), (3, 5), (5, 0), (5, 6), (6, 4), (4, 0), (6, 0)]


def solve():
    """Port-voltage numerators N[k][j] and the denominator D as dicts {exponents: coefficient}
    over NAMES, with S[k][j] = 2 N[k][j] / D - (k == j)."""
    g = sympy.symbols("g0:10")
    gi, ro, gain = sympy.symbols("gi Ro A")
    a = sympy.symbols("a0:10")
    v = sympy.symbols("V1:7")
    j_out = sympy.Symbol("J")

    def node_voltage(n):
        return 0 if n == 0 else v[n - 1]

    equations = []
    for node in range(1, 7):
        total = 0
        for k, (p, q) in enumerate(PORTS):
            i_k = g[k] * (a[k] - (node_voltage(p) - node_voltage(q)))
            if p == node:
                total += i_k
            if q == node:
                total -= i_k
        through_input = gi * (node_voltage(1) - node_voltage(2))
        if node == 1:
            total -= through_input
        if node == 2:
            total += through_input
        if node == 3:
            total += j_out
        equations.append(sympy.expand(total))
    equations.append(node_voltage(3) - gain * (node_voltage(1) - node_voltage(2)) - ro * j_out)

    unknowns = list(v) + [j_out]
    m, rhs = sympy.linear_eq_to_matrix(equations, unknowns)
    det = sympy.expand(m.det(method="berkowitz"))
    adj = m.adjugate(method="berkowitz")
    solution = [sympy.expand(sum(adj[r, c] * rhs[c] for c in range(7))) for r in range(7)]

    def port_voltage(k):
        p, q = PORTS[k]
        value = 0
        if p != 0:
            value += solution[p - 1]
        if q != 0:
            value -= solution[q - 1]
        return sympy.expand(value)

    g_vars = list(g) + [gi]

    def to_resistances(expr):
        """Multiplies by R0..R9 Ri: each conductance factor cancels its resistance."""
        poly = sympy.Poly(expr, *g_vars, ro, gain)
        result = {}
        for monomial, coefficient in poly.terms():
            assert all(e <= 1 for e in monomial), "not multilinear"
            key = tuple(1 - e for e in monomial[:11]) + tuple(monomial[11:])
            result[key] = result.get(key, 0) + int(coefficient)
        return {k: c for k, c in result.items() if c != 0}

    denominator = to_resistances(det)
    numerators = []
    for k in range(NUM_PORTS):
        vk = port_voltage(k)
        numerators.append([to_resistances(sympy.expand(sympy.diff(vk, a[jj]))) for jj in range(NUM_PORTS)])

    # The sign convention: terms without Ro count +1 in the denominator.
    sign = 1 if any(c > 0 for key, c in denominator.items() if key[11] == 0) else -1
    denominator = {key: sign * c for key, c in denominator.items()}
    numerators = [[{key: sign * c for key, c in n.items()} for n in row] for row in numerators]
    return numerators, denominator


def check_structure(numerators, denominator):
    degree = lambda key: sum(key[:12])
    assert all(degree(key) == 6 for key in denominator), "denominator not homogeneous"
    for row in numerators:
        for n in row:
            assert all(degree(key) == 6 for key in n), "numerator not homogeneous"
    with_gain = [key for key in denominator if key[12] == 1]
    merged = {key[:12] for key in denominator}
    return len(merged), len(with_gain)


def horner(poly):
    """A C++ expression for a polynomial {exponents: coefficient}."""
    if not poly:
        return "0"
    if len(poly) == 1:
        (key, c), = poly.items()
        factors = [NAMES[i] for i, e in enumerate(key) if e]
        if not factors:
            return "Real (%d)" % c
        body = " * ".join(factors)
        if c == 1:
            return body
        if c == -1:
            return "-(" + body + ")"
        return "Real (%d) * %s" % (c, body)
    counts = [0] * len(NAMES)
    for key in poly:
        for i, e in enumerate(key):
            counts[i] += e
    best = max(range(len(NAMES)), key=lambda i: (counts[i], -i))
    if counts[best] == 0:
        total = sum(poly.values())
        return "Real (%d)" % total
    with_var, without = {}, {}
    for key, c in poly.items():
        if key[best]:
            reduced = key[:best] + (0,) + key[best + 1:]
            with_var[reduced] = c
        else:
            without[key] = c
    if NAMES[best] == "A" and with_var == without:
        rest = horner(without)
        return "(A + Real (1))" if rest == "Real (1)" else "(A + Real (1)) * (" + rest + ")"
    inner = horner(with_var)
    if inner == "Real (1)":
        product = NAMES[best]
    elif inner == "Real (-1)":
        product = "-" + NAMES[best]
    else:
        product = NAMES[best] + " * (" + inner + ")"
    if not without:
        return product
    return product + " + " + "(" + horner(without) + ")"


HEADER = """// Generated by generate_opamp_matrix.py from the op-amp junction's nodal equations; do not edit.
// Regenerate with: python3 src/dsp/tube/generate_opamp_matrix.py src/dsp/tube/OpAmpScatteringMatrix.cpp
//
// Shared denominator: %d products of six of the twelve resistances, %d of them with the factor (1 + A).

#include "dsp/tube/OpAmpScatteringMatrix.h"

namespace brcdsp::tube
{
namespace
{
using Real = double;

struct Values
{
    Real R0, R1, R2, R3, R4, R5, R6, R7, R8, R9, Ri, Ro, A;
};
"""


def emit(numerators, denominator):
    terms, gain_terms = check_structure(numerators, denominator)
    out = [HEADER % (terms, gain_terms)]
    unpack = "    const Real R0 = v.R0, R1 = v.R1, R2 = v.R2, R3 = v.R3, R4 = v.R4, R5 = v.R5, R6 = v.R6, R7 = v.R7,\n" \
             "               R8 = v.R8, R9 = v.R9, Ri = v.Ri, Ro = v.Ro, A = v.A;\n"
    out.append("\nReal denominator (const Values& v) noexcept\n{\n" + unpack)
    out.append("    return " + horner(denominator) + ";\n}\n")
    for k in range(NUM_PORTS):
        out.append("\n// Row %d: twice the port voltage numerators, times the inverse denominator, less the unit row.\n" % k)
        out.append("void row%d (const Values& v, Real inverse, float* s) noexcept\n{\n" % k + unpack)
        for jj in range(NUM_PORTS):
            expression = horner(numerators[k][jj])
            unit = " - Real (1)" if k == jj else ""
            out.append("    s[%d] = (float) (Real (2) * (%s) * inverse%s);\n" % (jj, expression, unit))
        out.append("}\n")
    out.append("""} // namespace

void computeOpAmpScatteringMatrix (const float (&portResistances)[10], float inputResistance, float outputResistance,
                                   float openLoopGain, float (&matrix)[10][10]) noexcept
{
    const auto* r = portResistances;
    const Values v { r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9],
                     inputResistance, outputResistance, openLoopGain };
    const Real inverse = Real (1) / denominator (v);
""")
    for k in range(NUM_PORTS):
        out.append("    row%d (v, inverse, matrix[%d]);\n" % (k, k))
    out.append("}\n} // namespace brcdsp::tube\n")
    return "".join(out)


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        numerators, denominator = solve()
        text = emit(numerators, denominator)
        with open(argv[2], encoding="utf-8") as f:
            committed = f.read()
        if committed != text:
            print("%s differs from the generator's output" % argv[2])
            return 1
        return 0
    if len(argv) == 2:
        numerators, denominator = solve()
        with open(argv[1], "w", encoding="utf-8") as f:
            f.write(emit(numerators, denominator))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
