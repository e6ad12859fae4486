#pragma once

namespace brcdsp::tube
{
/**
    The scattering matrix of the Fizz circuit's op-amp junction, in closed form (generated ahead
    of time from the junction's nodal equations by generate_opamp_matrix.py; OpAmpScatteringMatrix.cpp
    is its output).

    The junction joins ten ports (port k's resistance portResistances[k], ohms) and an op-amp:
    inputResistance (ohms) between its inputs, an output that holds
    v(out) = openLoopGain (v(+) - v(-)) + outputResistance J, J the current it delivers. The
    result: matrix[i][j] is the weight of the wave arriving at port j in the wave leaving port i
    (b = S a), with the port voltages (a + b) / 2.

    Evaluated as straight-line code over one shared denominator, in double precision and rounded
    to single precision per entry, so the whole range of impedances the circuit presents (and far
    beyond) stays finite. No state, no allocation; any thread.
*/
void computeOpAmpScatteringMatrix (const float (&portResistances)[10], float inputResistance, float outputResistance,
                                   float openLoopGain, float (&matrix)[10][10]) noexcept;
} // namespace brcdsp::tube
