#pragma once

#include "dsp/effects/WdfAdaptors.h"
#include "dsp/effects/WdfRoots.h"

#include <array>

namespace brcdsp::tube
{
/**
    The root of the Fizz circuit: a ten-port R-type adaptor that holds the op-amp, so the whole
    junction is one scattering matrix S (b = S a) over its ten port subtrees.

    S is kept by columns: column j (twelve floats, 16-byte aligned) holds S[0][j] .. S[9][j] in
    lanes 0 to 9 and zeros in lanes 10 and 11, so the per-sample product runs column by column in
    four-lane vectors. The incident waves a (from the subtrees) and reflected waves b (to them)
    are twelve floats each; lanes 10 and 11 of a stay 0.

    Impedance changes: a port element's change climbs through its two-port adaptors to this root,
    which rebuilds S at once (through the ImpedanceCalc policy) unless its deferPropagation flag
    is raised; an owner that changes several elements raises the flag, changes them and then calls
    calcImpedance once. getRebuildCount counts the rebuilds.

    Threads: the thread that owns the circuit; no allocation, no lock.
*/
template <typename ImpedanceCalc>
class FlapjackOpAmpRType final : public wdf::RootWDF<float>
{
public:
    static constexpr int numPorts = 10;

    explicit FlapjackOpAmpRType (const std::array<wdf::BaseWDF<float>*, numPorts>& portElements) : ports (portElements)
    {
        for (auto* port : ports)
            port->connectToParent (this);
    }

    void calcImpedance() noexcept override
    {
        ++rebuilds;
        ImpedanceCalc::calcImpedance (*this);
    }

    void propagateImpedanceChange() noexcept override
    {
        if (! deferPropagation)
            calcImpedance();
    }

    /** The present port resistance of port k (ohms). */
    float getPortResistance (int k) const noexcept { return ports[(size_t) k]->R; }

    /** Stores a row-major matrix (matrix[i][j]: a_j into b_i) into the column storage. */
    void storeMatrix (const float (&matrix)[numPorts][numPorts]) noexcept
    {
        for (int r = 0; r < numPorts; ++r)
            for (int c = 0; c < numPorts; ++c)
                columns[c][r] = matrix[r][c];
    }

    /** S[i][j] back from the column storage. */
    float getMatrixEntry (int i, int j) const noexcept { return columns[j][i]; }

    /** b = S a, then every lane's voltage, sign reversed, through the soft clip around 4.5 V
        (b[i] = -2 v - a[i], v ~ 4.5 + w / sqrt (1 + w^2 / 27), w = -(a[i] + b[i]) / 2 - 4.5). */
    void scatterAndClip() noexcept;

    int getRebuildCount() const noexcept { return rebuilds; }

    alignas (16) float columns[numPorts][12] {};
    alignas (16) float a[12] {};
    alignas (16) float b[12] {};

private:
    std::array<wdf::BaseWDF<float>*, numPorts> ports;
    int rebuilds = 0;
};

/**
    One channel of the Fizz op-amp stage as a wave digital filter. Ports of the root, in order:
    0 the input branch (10 kOhm in series with the 10 nF coupled input source in parallel with the
    1 MOhm bias source), 1 the 10 uF capacitor in series with the drive resistor, 2 100 kOhm,
    3 10 kOhm, 4 10 kOhm, 5 22 nF, 6 and 7 the tone pot's two sections (23.5 kOhm each), 8 82 nF in
    series with 1 kOhm, 9 the output capacitor in series with the 47 kOhm output resistor.

    processSample takes the input (volts) and returns the voltage across the output resistor after
    the step; the input first shows in the output one sample later (it enters through port 0's
    reflection at the end of the step).

    Threads: the thread that owns it; nothing allocates, nothing locks.
*/
class FlapjackWDF
{
public:
    struct ImpedanceCalc
    {
        static void calcImpedance (FlapjackOpAmpRType<ImpedanceCalc>& root) noexcept;
    };

    using Root = FlapjackOpAmpRType<ImpedanceCalc>;

    /** The construction values at 48000 Hz; waves and states 0, the matrix not yet computed. */
    FlapjackWDF();

    /** The sample rate into the five capacitive elements (each rebuilds the matrix), then the
        circuit's resting operating point into their waves and states and 4.9 V on the bias; the
        root's wave vectors and the input branch's waves start from 0. */
    void prepare (float sampleRate) noexcept;

    /** Drive (c1, the mapped pot 0..1), tone (c2, 0..1) and corner (c3, Hz): the drive resistor
        47000 c1 + 220, tone sections 47000 c2 (port 7) and 47000 (1 - c2) (port 6), output
        capacitor 1 / (c3 2 pi 47000). Elements that keep their value are left alone; the matrix is
        rebuilt exactly once. */
    void setParameters (float c1, float c2, float c3) noexcept;

    /** One sample: the input voltage in, the output voltage out. */
    float processSample (float inputVolts) noexcept;

    Root& getRoot() noexcept { return root; }
    const Root& getRoot() const noexcept { return root; }

    float getDriveResistance() const noexcept { return rg.getResistanceValue(); }
    float getToneLowerResistance() const noexcept { return rt1.getResistanceValue(); }
    float getToneUpperResistance() const noexcept { return rt2.getResistanceValue(); }
    float getOutputCapacitance() const noexcept { return cOut.getCapacitanceValue(); }

    /** True when every wave and state of the circuit is finite. */
    bool isFinite() const noexcept;

private:
    using R = wdf::Resistor<float>;
    using C = wdf::Capacitor<float>;

    wdf::CapacitiveVoltageSource<float> vin { 1.0e-8f };
    wdf::ResistiveVoltageSource<float> vbias { 1.0e6f };
    wdf::WDFParallel<float, decltype (vin), decltype (vbias)> pin { vin, vbias };
    R rin { 10000.0f };
    wdf::WDFSeries<float, R, decltype (pin)> sIn { rin, pin };

    C cg { 1.0e-5f };
    R rg { 220.0f };
    wdf::WDFSeries<float, C, R> sg { cg, rg };

    R r3 { 100000.0f }, r4 { 10000.0f }, r5 { 10000.0f };
    C c5 { 2.2e-8f };
    R rt1 { 23500.0f }, rt2 { 23500.0f };

    C c8 { 8.2e-8f };
    R r8 { 1000.0f };
    wdf::WDFSeries<float, C, R> s8 { c8, r8 };

    C cOut { 4.7e-8f };
    R rout { 47000.0f };
    wdf::WDFSeries<float, C, R> sout { cOut, rout };

    Root root { { &sIn, &sg, &r3, &r4, &r5, &c5, &rt1, &rt2, &s8, &sout } };

    JUCE_DECLARE_NON_COPYABLE (FlapjackWDF)
};
} // namespace brcdsp::tube
