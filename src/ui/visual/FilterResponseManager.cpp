/*
 * Turns the parameters of three EQ bands into IIR coefficient sets that a display can draw. The
 * constructor looks up the parameters and keeps their pointers; updateCoefficients hands their
 * values to design, which picks a JUCE design by band and type. Nothing here listens for parameter
 * changes, so a new value counts only after the next updateCoefficients call. Parameter ids and
 * design number the bands from 1, while the arrays and the getters count from 0.
 */
#include "ui/visual/FilterResponseManager.h"

#include "core/Engine.h"
#include "params/AudioParam.h"
#include "params/ParameterManager.h"

#include <cmath>

namespace brc
{
namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<double>;

// Replaces the section's five values with the nine of its square, in place, so the object must be
// one that nobody else holds, as the make calls return. Their default Q of 1/sqrt(2) gives a
// magnitude of about 0.707 at the cutoff, so the cascade has 0.5 there, about -6 dB.
Coefficients::Ptr cascadeWithItself (Coefficients::Ptr section)
{
    auto product = FilterResponseManager::cascadeCoefficients (section->coefficients, section->coefficients);
    section->coefficients = product;
    return section;
}
} // namespace

FilterResponseManager::FilterResponseManager (Engine& ownerEngine, const ModuleInfo& eqModuleInfo)
    : engine (ownerEngine),
      info (eqModuleInfo)
{
    auto& params = engine.getParameterManager();

    for (int n = 1; n <= 3; ++n)
    {
        // With a module id of "eq", band 2 reads "eq-Freq_2" into slot 1. A parameter of another
        // type casts to null, which updateCoefficients and isBandOn test for.
        const auto i = (size_t) (n - 1);
        typeParams[i] = dynamic_cast<ChoiceParam*> (params.getParam (bandParamId (info.id, "Type", n)));
        frequencyParams[i] = dynamic_cast<FloatParam*> (params.getParam (bandParamId (info.id, "Freq", n)));
        qParams[i] = dynamic_cast<FloatParam*> (params.getParam (bandParamId (info.id, "Q", n)));
        gainParams[i] = dynamic_cast<FloatParam*> (params.getParam (bandParamId (info.id, "Gain", n)));
        onParams[i] = dynamic_cast<BoolParam*> (params.getParam (bandParamId (info.id, "On", n)));
        coefficients[i] = new Coefficients (1.0, 0.0, 1.0, 0.0); // flat until the first design
    }

    updateCoefficients();
}

FilterResponseManager::~FilterResponseManager() = default;

juce::String FilterResponseManager::bandParamId (const juce::String& moduleId, const char* name, int band)
{
    return moduleId + "-" + name + "_" + juce::String (band);
}

juce::Array<double> FilterResponseManager::cascadeCoefficients (const juce::Array<double>& x, const juce::Array<double>& y)
{
    jassert (x.size() == 5 && y.size() == 5);
    const double b0 = x[0], b1 = x[1], b2 = x[2], a1 = x[3], a2 = x[4];
    const double c0 = y[0], c1 = y[1], c2 = y[2], d1 = y[3], d2 = y[4];

    // Each value sums the products whose delays add up to its index; the implied a0 = 1 gives the
    // single terms. Two sections with a1 = 0.5 and a2 = 0.25 give 1, 0.75, 0.25 and 0.0625 as
    // a1..a4.
    return { b0 * c0,
             b0 * c1 + b1 * c0,
             b0 * c2 + b1 * c1 + b2 * c0,
             b1 * c2 + b2 * c1,
             b2 * c2,
             a1 + d1,
             a1 * d1 + a2 + d2,
             a1 * d2 + a2 * d1,
             a2 * d2 };
}

FilterResponseManager::CoefficientsPtr FilterResponseManager::design (int band, int type, double frequency, double q,
                                                                      double gainDb)
{
    const double fs = designSampleRate;
    // JUCE's designs need a frequency above 0 and at most half the sample rate, and a Q above 0.
    // The gain becomes an amplitude factor: 20 dB gives 10, -20 dB gives 0.1.
    const double f = juce::jlimit (1.0, fs * 0.5, frequency);
    const double gain = gainDb > -100.0 ? std::pow (10.0, gainDb / 20.0) : 0.0;
    q = juce::jmax (q, 1.0e-3);

    if (band == 1)
    {
        switch (type)
        {
            case 0: return Coefficients::makeFirstOrderHighPass (fs, f);
            case 1: return Coefficients::makeHighPass (fs, f, q);
            case 2: return cascadeWithItself (Coefficients::makeHighPass (fs, f));
            case 3: return Coefficients::makeLowShelf (fs, f, q, gain);
            default: return nullptr;
        }
    }

    if (band == 2)
    {
        switch (type)
        {
            case 0: return Coefficients::makeLowShelf (fs, f, q, gain);
            // A factor of exactly 0 would divide by zero in the peak's denominator: -100 dB is
            // as deep as the picture goes anyway.
            case 1: return Coefficients::makePeakFilter (fs, f, q, juce::jmax (gain, 1.0e-5));
            case 2: return Coefficients::makeHighShelf (fs, f, q, gain);
            default: return nullptr;
        }
    }

    if (band == 3)
    {
        switch (type)
        {
            case 0: return Coefficients::makeFirstOrderLowPass (fs, f);
            case 1: return Coefficients::makeLowPass (fs, f, q);
            case 2: return cascadeWithItself (Coefficients::makeLowPass (fs, f));
            case 3: return Coefficients::makeHighShelf (fs, f, q, gain);
            default: return nullptr;
        }
    }

    return nullptr;
}

void FilterResponseManager::updateCoefficients()
{
    for (size_t i = 0; i < 3; ++i)
    {
        // A band lacking one of these four keeps its flat design; a missing "On" parameter does
        // not matter here.
        if (typeParams[i] == nullptr || frequencyParams[i] == nullptr || qParams[i] == nullptr || gainParams[i] == nullptr)
            continue;

        if (auto made = design ((int) i + 1, (int) typeParams[i]->get(), frequencyParams[i]->get(), qParams[i]->get(),
                                gainParams[i]->get()))
            coefficients[i] = made;
    }
}

FilterResponseManager::CoefficientsPtr FilterResponseManager::getCoefficients (int band) const
{
    return juce::isPositiveAndBelow (band, 3) ? coefficients[(size_t) band] : nullptr;
}

bool FilterResponseManager::isBandOn (int band) const
{
    if (! juce::isPositiveAndBelow (band, 3))
        return false;

    auto* on = onParams[(size_t) band];
    return on == nullptr || on->isOn();
}
} // namespace brc
