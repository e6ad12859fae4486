#pragma once

namespace brcdsp::tube
{
/**
    The four-port op-amp junction of the screamer circuit in closed form. Port 0 faces up the
    tree (towards the feedback network and the diodes) and is adapted; ports 1, 2 and 3 are the
    input branch, the gain-setting leg and the output load, of resistances r1, r2, r3 (ohms). The
    op-amp: 1 GOhm between its inputs, gain 100, output v = 100 (v+ - v-) + 0.1 J.

    Writes matrix[i][j], the weight of the wave arriving at port j in the wave leaving port i
    (matrix[0][0] = 0: adapted), and returns the up port's resistance (ohms). Single precision,
    straight-line code, one division per entry. No state; any thread.
*/
float computeScreamerScatteringMatrix (float r1, float r2, float r3, float (&matrix)[4][4]) noexcept;
} // namespace brcdsp::tube
