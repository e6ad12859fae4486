#pragma once

#include "dsp/effects/WdfElements.h"
#include "dsp/effects/WrightOmega.h"

#include <cmath>

namespace brcdsp::wdf
{
/**
    The root of a circuit: it receives its child's reflected wave (incident) and answers with
    its own (reflected), which the caller hands back down:
        root.incident (child.reflected());
        child.incident (root.reflected());
    A root recomputes whatever depends on its child's port resistance when an impedance change
    reaches it, and stops the propagation there.
*/
template <typename T>
class RootWDF : public BaseWDF<T>
{
public:
    void propagateImpedanceChange() noexcept override { this->calcImpedance(); }
};

/** An open circuit (no current): b = a. */
template <typename T, typename Next>
class OpenCircuit final : public RootWDF<T>
{
public:
    explicit OpenCircuit (Next& child) : next (child) { next.connectToParent (this); }
    void calcImpedance() noexcept override {}
    void incident (T x) noexcept { this->a = x; }
    T reflected() noexcept { return this->b = this->a; }

private:
    Next& next;
};

/** A short circuit (no voltage): b = -a. */
template <typename T, typename Next>
class ShortCircuit final : public RootWDF<T>
{
public:
    explicit ShortCircuit (Next& child) : next (child) { next.connectToParent (this); }
    void calcImpedance() noexcept override {}
    void incident (T x) noexcept { this->a = x; }
    T reflected() noexcept { return this->b = -this->a; }

private:
    Next& next;
};

/** An ideal voltage source: b = 2 Vs - a. */
template <typename T, typename Next>
class IdealVoltageSource final : public RootWDF<T>
{
public:
    explicit IdealVoltageSource (Next& child) : next (child) { next.connectToParent (this); }
    void calcImpedance() noexcept override {}
    void setVoltage (T volts) noexcept { vs = volts; }
    void incident (T x) noexcept { this->a = x; }
    T reflected() noexcept { return this->b = T (2) * vs - this->a; }

private:
    Next& next;
    T vs = 0;
};

/**
    A single diode (Shockley, i = Is (e^(v / Vt) - 1)) at the root, solved explicitly with the
    Wright omega function: with R the child's port resistance,
        b = a + 2 R Is - 2 Vt omega (a / Vt + R Is / Vt + ln (R Is / Vt)).
*/
template <typename T, typename Next, typename Omega = WrightOmega>
class Diode final : public RootWDF<T>
{
public:
    Diode (Next& child, T saturationCurrent, T thermalVoltage = T (0.02585)) : next (child)
    {
        next.connectToParent (this);
        setDiodeParameters (saturationCurrent, thermalVoltage);
    }

    /** Saturation current (A) and thermal voltage (V, the diode count times 25.85 mV). */
    void setDiodeParameters (T saturationCurrent, T thermalVoltage) noexcept
    {
        is = saturationCurrent;
        vt = thermalVoltage;
        calcImpedance();
    }

    void calcImpedance() noexcept override
    {
        rIs = next.R * is;
        rIsOverVt = rIs / vt;
        logRIsOverVt = std::log (rIsOverVt);
    }

    void incident (T x) noexcept { this->a = x; }

    T reflected() noexcept
    {
        const T x = this->a;
        return this->b = x + T (2) * rIs - T (2) * vt * Omega::omega (x / vt + rIsOverVt + logRIsOverVt);
    }

private:
    Next& next;
    T is = 0, vt = T (0.02585);
    T rIs = 0, rIsOverVt = 0, logRIsOverVt = 0;
};

/**
    Two diodes in anti-parallel at the root, by the explicit approximation
        b = a - 2 Vt sgn (a) (omega (L + |a| / Vt) - omega (L - |a| / Vt)),  L = ln (R Is / Vt),
    which is close to the exact pair wherever one diode dominates.
*/
template <typename T, typename Next, typename Omega = WrightOmega>
class DiodePair final : public RootWDF<T>
{
public:
    DiodePair (Next& child, T saturationCurrent, T thermalVoltage = T (0.02585)) : next (child)
    {
        next.connectToParent (this);
        setDiodeParameters (saturationCurrent, thermalVoltage);
    }

    void setDiodeParameters (T saturationCurrent, T thermalVoltage) noexcept
    {
        is = saturationCurrent;
        vt = thermalVoltage;
        calcImpedance();
    }

    void calcImpedance() noexcept override { logRIsOverVt = std::log (next.R * is / vt); }

    void incident (T x) noexcept { this->a = x; }

    T reflected() noexcept
    {
        const T x = this->a;
        const T magnitude = std::abs (x) / vt;
        const T sign = x < T (0) ? T (-1) : T (1);
        return this->b = x - T (2) * vt * sign * (Omega::omega (logRIsOverVt + magnitude) - Omega::omega (logRIsOverVt - magnitude));
    }

private:
    Next& next;
    T is = 0, vt = T (0.02585);
    T logRIsOverVt = 0;
};
} // namespace brcdsp::wdf
