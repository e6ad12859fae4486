#pragma once

#include <juce_core/juce_core.h>

/*  The project's wave-digital-filter kit: one-port elements (this file), two-port adaptors and
    the R-type adaptor (WdfAdaptors.h), roots and nonlinear elements (WdfRoots.h).

    Waves. At every port of resistance R with voltage v and current i flowing into the element,
    the element receives the incident wave a = v + R i from its adaptor and sends back the
    reflected wave b = v - R i; so v = (a + b) / 2 and i = (a - b) / (2 R). A circuit runs one
    sample as: reflected () from the leaves up to the root, the root's reply, then incident ()
    from the root down to every leaf.

    Port resistances. A resistor's is its resistance, a capacitor's 1 / (2 fs C) (bilinear
    transform), a series adaptor's the sum of its children's, a parallel adaptor's the reciprocal
    of the sum of their conductances. Changing a value or the sample rate recomputes the port
    resistance and tells the parent, up to the root, unless the element's deferPropagation flag
    is set (owners that change many values set it, then call propagateImpedanceChange once).

    The classes are templates over the sample type (float or double); the adaptors hold their
    children by reference and call them without virtual dispatch, so a whole circuit inlines.
    Only impedance changes go through the virtual propagation.

    Threads: none shared. Nothing here allocates; circuits run on the audio thread.
*/
namespace brcdsp::wdf
{
template <typename T>
class BaseWDF
{
public:
    virtual ~BaseWDF() = default;

    /** Recomputes the port resistance (and anything derived from it). */
    virtual void calcImpedance() noexcept = 0;

    /** Recomputes, then tells the parent unless propagation is deferred. */
    virtual void propagateImpedanceChange() noexcept
    {
        calcImpedance();

        if (parent != nullptr && ! deferPropagation)
            parent->propagateImpedanceChange();
    }

    void connectToParent (BaseWDF* newParent) noexcept { parent = newParent; }
    BaseWDF* getParent() const noexcept { return parent; }

    T R = T (1.0e-9); ///< port resistance (ohms)
    T G = T (1.0e9);  ///< port conductance (siemens)
    T a = 0;          ///< incident wave (from the adaptor)
    T b = 0;          ///< reflected wave (to the adaptor)
    bool deferPropagation = false;

protected:
    void setPortResistance (T newR) noexcept
    {
        R = newR;
        G = T (1) / R;
    }

    BaseWDF* parent = nullptr;
};

/** The voltage across an element and the current into it. */
template <typename T>
T voltage (const BaseWDF<T>& element) noexcept { return (element.a + element.b) / T (2); }

template <typename T>
T current (const BaseWDF<T>& element) noexcept { return (element.a - element.b) / (T (2) * element.R); }

//==============================================================================
template <typename T>
class Resistor final : public BaseWDF<T>
{
public:
    explicit Resistor (T resistance) : value (resistance) { calcImpedance(); }

    void setResistanceValue (T resistance) noexcept
    {
        if (resistance == value)
            return;

        value = resistance;
        this->propagateImpedanceChange();
    }

    T getResistanceValue() const noexcept { return value; }

    void calcImpedance() noexcept override { this->setPortResistance (value); }

    void incident (T x) noexcept { this->a = x; }
    T reflected() noexcept { return this->b = 0; }

private:
    T value;
};

/** What the capacitive elements share: the capacitance and the sample rate, whose changes
    recompute the port resistance and tell the parent. */
template <typename T>
class CapacitiveWDF : public BaseWDF<T>
{
public:
    void setCapacitanceValue (T capacitance) noexcept
    {
        if (capacitance == value)
            return;

        value = capacitance;
        this->propagateImpedanceChange();
    }

    T getCapacitanceValue() const noexcept { return value; }

protected:
    CapacitiveWDF (T capacitance, T sampleRate) noexcept : value (capacitance), fs (sampleRate) {}

    void setSampleRate (T sampleRate) noexcept
    {
        fs = sampleRate;
        this->propagateImpedanceChange();
    }

    T value, fs;
};

/** A capacitor by the bilinear transform: b[n] = a[n - 1], port resistance 1 / (2 fs C). */
template <typename T>
class Capacitor final : public CapacitiveWDF<T>
{
public:
    explicit Capacitor (T capacitance, T sampleRate = T (48000)) : CapacitiveWDF<T> (capacitance, sampleRate)
    {
        calcImpedance();
    }

    void prepare (T sampleRate) noexcept
    {
        this->setSampleRate (sampleRate);
        reset();
    }

    void reset() noexcept { z = 0; }

    void calcImpedance() noexcept override { this->setPortResistance (T (1) / (T (2) * this->fs * this->value)); }

    void incident (T x) noexcept
    {
        this->a = x;
        z = x;
    }

    T reflected() noexcept { return this->b = z; }

    T z = 0; ///< the state: the previous incident wave
};

/** A capacitor by the alpha transform s = (1 + alpha) fs (1 - z^-1) / (1 + alpha z^-1):
    b[n] = (1 + alpha) / 2 a[n - 1] + (1 - alpha) / 2 b[n - 1], port resistance
    1 / ((1 + alpha) fs C). alpha = 1 is the bilinear capacitor. */
template <typename T>
class CapacitorAlpha final : public CapacitiveWDF<T>
{
public:
    CapacitorAlpha (T capacitance, T sampleRate = T (48000), T alphaValue = T (1))
        : CapacitiveWDF<T> (capacitance, sampleRate), alpha (alphaValue)
    {
        calcImpedance();
    }

    void prepare (T sampleRate) noexcept
    {
        this->setSampleRate (sampleRate);
        reset();
    }

    void reset() noexcept { z = bPrevious = 0; }

    void calcImpedance() noexcept override
    {
        this->setPortResistance (T (1) / ((T (1) + alpha) * this->fs * this->value));
        bCoefficient = (T (1) - alpha) / T (2);
        aCoefficient = (T (1) + alpha) / T (2);
    }

    void incident (T x) noexcept
    {
        this->a = x;
        z = x;
    }

    T reflected() noexcept
    {
        bPrevious = aCoefficient * z + bCoefficient * bPrevious;
        return this->b = bPrevious;
    }

    T z = 0, bPrevious = 0;

private:
    T alpha;
    T aCoefficient = 1, bCoefficient = 0;
};

/** A voltage source with a series resistance: b = Vs. */
template <typename T>
class ResistiveVoltageSource final : public BaseWDF<T>
{
public:
    explicit ResistiveVoltageSource (T resistance = T (1.0e-9)) : value (resistance) { calcImpedance(); }

    void setResistanceValue (T resistance) noexcept
    {
        if (resistance == value)
            return;

        value = resistance;
        this->propagateImpedanceChange();
    }

    T getResistanceValue() const noexcept { return value; }

    void setVoltage (T volts) noexcept { vs = volts; }
    T getVoltage() const noexcept { return vs; }

    void calcImpedance() noexcept override { this->setPortResistance (value); }

    void incident (T x) noexcept { this->a = x; }
    T reflected() noexcept { return this->b = vs; }

private:
    T value;
    T vs = 0;
};

/** A current source with a parallel resistance: b = R Is. */
template <typename T>
class ResistiveCurrentSource final : public BaseWDF<T>
{
public:
    explicit ResistiveCurrentSource (T resistance = T (1.0e9)) : value (resistance) { calcImpedance(); }

    void setResistanceValue (T resistance) noexcept
    {
        if (resistance == value)
            return;

        value = resistance;
        this->propagateImpedanceChange();
    }

    void setCurrent (T amps) noexcept { is = amps; }
    T getCurrent() const noexcept { return is; }

    void calcImpedance() noexcept override { this->setPortResistance (value); }

    void incident (T x) noexcept { this->a = x; }
    T reflected() noexcept { return this->b = this->R * is; }

private:
    T value;
    T is = 0;
};

/** A voltage source in series with a capacitor (bilinear), port resistance 1 / (2 fs C):
    b = Vs + z, where the state z is the capacitor's own previous incident wave a - Vs. */
template <typename T>
class CapacitiveVoltageSource final : public CapacitiveWDF<T>
{
public:
    explicit CapacitiveVoltageSource (T capacitance, T sampleRate = T (48000)) : CapacitiveWDF<T> (capacitance, sampleRate)
    {
        calcImpedance();
    }

    void prepare (T sampleRate) noexcept
    {
        this->setSampleRate (sampleRate);
        reset();
    }

    void reset() noexcept { z = 0; }

    void setVoltage (T volts) noexcept { vs = volts; }
    T getVoltage() const noexcept { return vs; }

    void calcImpedance() noexcept override { this->setPortResistance (T (1) / (T (2) * this->fs * this->value)); }

    void incident (T x) noexcept
    {
        this->a = x;
        z = x - vs;
    }

    T reflected() noexcept { return this->b = vs + z; }

    T z = 0;

private:
    T vs = 0;
};

/** What the two resistor-capacitor elements share: their values, the sample rate and the
    one-pole recursion b[n] = ca a[n - 1] + cb b[n - 1], whose coefficients (and the port
    resistance) the element's calcImpedance sets. */
template <typename T>
class ResistorCapacitorPair : public BaseWDF<T>
{
public:
    void prepare (T sampleRate) noexcept
    {
        fs = sampleRate;
        this->propagateImpedanceChange();
        reset();
    }

    void reset() noexcept { z = bPrevious = 0; }

    void setResistanceValue (T resistance) noexcept
    {
        if (resistance == resistanceValue)
            return;

        resistanceValue = resistance;
        this->propagateImpedanceChange();
    }

    void setCapacitanceValue (T capacitance) noexcept
    {
        if (capacitance == capacitanceValue)
            return;

        capacitanceValue = capacitance;
        this->propagateImpedanceChange();
    }

    T getResistanceValue() const noexcept { return resistanceValue; }

    void incident (T x) noexcept
    {
        this->a = x;
        z = x;
    }

    T reflected() noexcept
    {
        bPrevious = aCoefficient * z + bCoefficient * bPrevious;
        return this->b = bPrevious;
    }

    T z = 0, bPrevious = 0;

protected:
    ResistorCapacitorPair (T resistance, T capacitance, T sampleRate) noexcept
        : resistanceValue (resistance), capacitanceValue (capacitance), fs (sampleRate)
    {
    }

    T resistanceValue, capacitanceValue, fs;
    T aCoefficient = 0, bCoefficient = 0;
};

/** A resistor in series with a capacitor as one element: port resistance R + 1 / (2 fs C),
    b[n] = (Rc a[n - 1] + R b[n - 1]) / (R + Rc) with Rc = 1 / (2 fs C). */
template <typename T>
class ResistorCapacitorSeries final : public ResistorCapacitorPair<T>
{
public:
    ResistorCapacitorSeries (T resistance, T capacitance, T sampleRate = T (48000))
        : ResistorCapacitorPair<T> (resistance, capacitance, sampleRate)
    {
        calcImpedance();
    }

    void calcImpedance() noexcept override
    {
        const T rc = T (1) / (T (2) * this->fs * this->capacitanceValue);
        this->setPortResistance (this->resistanceValue + rc);
        this->aCoefficient = rc / this->R;
        this->bCoefficient = this->resistanceValue / this->R;
    }
};

/** A resistor in parallel with a capacitor as one element: port conductance G + 2 fs C,
    b[n] = (Gc a[n - 1] - G b[n - 1]) / (G + Gc) with Gc = 2 fs C. */
template <typename T>
class ResistorCapacitorParallel final : public ResistorCapacitorPair<T>
{
public:
    ResistorCapacitorParallel (T resistance, T capacitance, T sampleRate = T (48000))
        : ResistorCapacitorPair<T> (resistance, capacitance, sampleRate)
    {
        calcImpedance();
    }

    void calcImpedance() noexcept override
    {
        const T gr = T (1) / this->resistanceValue;
        const T gc = T (2) * this->fs * this->capacitanceValue;
        const T g = gr + gc;
        this->R = T (1) / g;
        this->G = g;
        this->aCoefficient = gc / g;
        this->bCoefficient = -gr / g;
    }
};
} // namespace brcdsp::wdf
