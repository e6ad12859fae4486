#pragma once

#include "dsp/effects/WdfElements.h"

#include <array>
#include <tuple>
#include <utility>

namespace brcdsp::wdf
{
/** Two children in series, adapted towards the parent: R = R1 + R2. Reflected wave
    b = -(b1 + b2); incident x sends x1 = b1 - (R1 / R) (x + b1 + b2) and x2 = -(x + x1). */
template <typename T, typename Port1, typename Port2>
class WDFSeries final : public BaseWDF<T>
{
public:
    WDFSeries (Port1& first, Port2& second) : port1 (first), port2 (second)
    {
        port1.connectToParent (this);
        port2.connectToParent (this);
        calcImpedance();
    }

    void calcImpedance() noexcept override
    {
        this->setPortResistance (port1.R + port2.R);
        reflectionCoefficient = port1.R / this->R;
    }

    T reflected() noexcept { return this->b = -(port1.reflected() + port2.reflected()); }

    void incident (T x) noexcept
    {
        const T x1 = port1.b - reflectionCoefficient * (x + port1.b + port2.b);
        port1.incident (x1);
        port2.incident (-(x + x1));
        this->a = x;
    }

    T reflectionCoefficient = 0;

private:
    Port1& port1;
    Port2& port2;
};

/** Two children in parallel, adapted towards the parent: G = G1 + G2. Reflected wave
    b = (G1 b1 + G2 b2) / G; incident x sends xk = x + b - bk to child k. */
template <typename T, typename Port1, typename Port2>
class WDFParallel final : public BaseWDF<T>
{
public:
    WDFParallel (Port1& first, Port2& second) : port1 (first), port2 (second)
    {
        port1.connectToParent (this);
        port2.connectToParent (this);
        calcImpedance();
    }

    void calcImpedance() noexcept override
    {
        this->G = port1.G + port2.G;
        this->R = T (1) / this->G;
        reflectionCoefficient = port1.G / this->G;
    }

    T reflected() noexcept
    {
        const T b1 = port1.reflected();
        const T b2 = port2.reflected();
        bDifference = b2 - b1;
        return this->b = b2 - reflectionCoefficient * bDifference;
    }

    void incident (T x) noexcept
    {
        const T common = x + this->b;
        port1.incident (common - port1.b);
        port2.incident (common - port2.b);
        this->a = x;
    }

    T reflectionCoefficient = 0;
    T bDifference = 0;

private:
    Port1& port1;
    Port2& port2;
};

/** Turns the polarity of its child: same port resistance, waves negated both ways. */
template <typename T, typename Port>
class PolarityInverter final : public BaseWDF<T>
{
public:
    explicit PolarityInverter (Port& child) : port (child)
    {
        port.connectToParent (this);
        calcImpedance();
    }

    void calcImpedance() noexcept override { this->setPortResistance (port.R); }

    T reflected() noexcept { return this->b = -port.reflected(); }

    void incident (T x) noexcept
    {
        this->a = x;
        port.incident (-x);
    }

private:
    Port& port;
};

/**
    An R-type adaptor: any number of down ports joined by a network given as a scattering
    matrix, adapted towards its parent through port 0. The matrix and the up-port resistance
    come from the program's own impedance calculation, `ImpedanceCalc::calcImpedance (adaptor)`,
    which reads the down ports' resistances (getPortResistance), writes the matrix
    (setSMatrixData) and returns the up-port resistance. It runs whenever a down port's
    impedance change reaches the adaptor (and once at construction).

    Waves: with a the vector of waves entering the adaptor (a[0] from the parent, a[k] the
    reflected wave of down port k) the waves leaving are b = S a. S[0][0] must be 0 (adapted).
*/
template <typename T, typename ImpedanceCalc, typename... Ports>
class RtypeAdaptor final : public BaseWDF<T>
{
public:
    static constexpr int numPorts = 1 + (int) sizeof...(Ports);
    using Matrix = std::array<std::array<T, (size_t) numPorts>, (size_t) numPorts>;

    explicit RtypeAdaptor (Ports&... downPorts) : ports (downPorts...)
    {
        std::apply ([this] (auto&... p) { (p.connectToParent (this), ...); }, ports);
        calcImpedance();
    }

    void calcImpedance() noexcept override { this->setPortResistance (ImpedanceCalc::calcImpedance (*this)); }

    /** The resistance of down port k (1 .. numPorts - 1). */
    T getPortResistance (int k) const noexcept
    {
        T result = 0;
        int index = 1;
        std::apply ([&] (const auto&... p) { ((result = (index++ == k ? p.R : result)), ...); }, ports);
        return result;
    }

    /** Row i gives the wave leaving port i: b[i] = sum over j of S[i][j] a[j]. */
    void setSMatrixData (const Matrix& matrix) noexcept { S = matrix; }
    const Matrix& getSMatrix() const noexcept { return S; }

    T reflected() noexcept
    {
        int index = 1;
        std::apply ([&] (auto&... p) { ((waveIn[(size_t) index++] = p.reflected()), ...); }, ports);

        T up = 0;

        for (int j = 1; j < numPorts; ++j)
            up += S[0][(size_t) j] * waveIn[(size_t) j];

        return this->b = up;
    }

    void incident (T x) noexcept
    {
        this->a = x;
        waveIn[0] = x;

        for (int i = 1; i < numPorts; ++i)
        {
            T sum = 0;

            for (int j = 0; j < numPorts; ++j)
                sum += S[(size_t) i][(size_t) j] * waveIn[(size_t) j];

            waveOut[(size_t) i] = sum;
        }

        int index = 1;
        std::apply ([&] (auto&... p) { (p.incident (waveOut[(size_t) index++]), ...); }, ports);
    }

private:
    std::tuple<Ports&...> ports;
    Matrix S {};
    std::array<T, (size_t) numPorts> waveIn {}, waveOut {};
};
} // namespace brcdsp::wdf
