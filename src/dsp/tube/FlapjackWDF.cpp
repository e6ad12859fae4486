#include "dsp/tube/FlapjackWDF.h"

#include "dsp/tube/OpAmpScatteringMatrix.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#if defined(__SSE__) || defined(_M_X64) || defined(_M_AMD64)
 #include <xmmintrin.h>
 #define BRC_TUBE_SSE 1
#else
 #define BRC_TUBE_SSE 0
#endif

namespace brcdsp::tube
{
namespace
{
// The op-amp model: input resistance (ohms), output resistance term (ohms, added), open-loop gain.
constexpr float opAmpInputResistance = 500000000.0f;
constexpr float opAmpOutputResistance = 0.1f;
constexpr float opAmpOpenLoopGain = 100000.0f;

// 2 pi 47000 in single precision: the output corner 1 / (2 pi 47 kOhm C) lands on c3 Hz.
constexpr float twoPiOutputResistance = 295309.72f;

// The resting operating point the prepare writes (volts of wave): input source, then the
// capacitors of ports 1, 5, 8 and 9.
constexpr float inputSourceRest = -4.837263f;
constexpr float capacitorRest[4] { 4.836629f, -5.027406f, 5.078020f, 5.051812f };
constexpr float biasVolts = 4.9f;
} // namespace

template <typename ImpedanceCalc>
void FlapjackOpAmpRType<ImpedanceCalc>::scatterAndClip() noexcept
{
#if BRC_TUBE_SSE
    for (int block = 0; block < 3; ++block)
    {
        const int lane = block * 4;
        __m128 sum = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (a[0]), _mm_load_ps (&columns[0][lane])),
                                 _mm_mul_ps (_mm_set1_ps (a[1]), _mm_load_ps (&columns[1][lane])));

        for (int j = 2; j < numPorts; ++j)
            sum = _mm_add_ps (sum, _mm_mul_ps (_mm_set1_ps (a[j]), _mm_load_ps (&columns[j][lane])));

        const __m128 incident = _mm_load_ps (&a[lane]);
        const __m128 u = _mm_mul_ps (_mm_add_ps (incident, sum), _mm_set1_ps (-0.5f));
        const __m128 w = _mm_sub_ps (u, _mm_set1_ps (4.5f));
        const __m128 scaled = _mm_mul_ps (_mm_set1_ps (0.22222222f), w);
        const __m128 q = _mm_rsqrt_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (scaled, scaled), _mm_set1_ps (0.75f)), _mm_set1_ps (1.0f)));
        const __m128 v = _mm_add_ps (_mm_mul_ps (q, w), _mm_set1_ps (4.5f));
        _mm_store_ps (&b[lane], _mm_sub_ps (_mm_mul_ps (v, _mm_set1_ps (-2.0f)), incident));
    }
#else
    for (int i = 0; i < 12; ++i)
    {
        float sum = a[0] * columns[0][i] + a[1] * columns[1][i];

        for (int j = 2; j < numPorts; ++j)
            sum += a[j] * columns[j][i];

        const float u = (a[i] + sum) * -0.5f;
        const float w = u - 4.5f;
        const float scaled = 0.22222222f * w;
        const float q = 1.0f / std::sqrt (scaled * scaled * 0.75f + 1.0f);
        const float v = q * w + 4.5f;
        b[i] = v * -2.0f - a[i];
    }
#endif
}

template class FlapjackOpAmpRType<FlapjackWDF::ImpedanceCalc>;

void FlapjackWDF::ImpedanceCalc::calcImpedance (Root& adaptor) noexcept
{
    float resistances[Root::numPorts];

    for (int k = 0; k < Root::numPorts; ++k)
        resistances[k] = adaptor.getPortResistance (k);

    float matrix[Root::numPorts][Root::numPorts];
    computeOpAmpScatteringMatrix (resistances, opAmpInputResistance, opAmpOutputResistance, opAmpOpenLoopGain, matrix);
    adaptor.storeMatrix (matrix);
}

FlapjackWDF::FlapjackWDF() = default;

void FlapjackWDF::prepare (float sampleRate) noexcept
{
    // The waves a step reads before it writes them start from 0 as well, so a prepare starts
    // from the same state whatever ran before it.
    std::fill (std::begin (root.a), std::end (root.a), 0.0f);
    std::fill (std::begin (root.b), std::end (root.b), 0.0f);
    pin.b = pin.bDifference = 0.0f;
    vbias.b = 0.0f;

    vin.prepare (sampleRate);
    vin.setVoltage (0.0f); // the warm-up's silence, not the last sample heard
    vin.a = inputSourceRest;
    vin.z = inputSourceRest - vin.getVoltage();
    vin.b = vin.getVoltage() + inputSourceRest;

    C* capacitors[4] { &cg, &c5, &c8, &cOut };

    for (int k = 0; k < 4; ++k)
    {
        auto& c = *capacitors[k];
        c.prepare (sampleRate);
        c.a = c.z = c.b = capacitorRest[k];
    }

    vbias.setVoltage (biasVolts);
}

void FlapjackWDF::setParameters (float c1, float c2, float c3) noexcept
{
    // Every element change reaches the root, which waits while its flag is raised; one rebuild
    // follows, whatever changed.
    root.deferPropagation = true;
    rg.setResistanceValue (47000.0f * c1 + 220.0f);
    rt2.setResistanceValue (47000.0f * c2);
    rt1.setResistanceValue (47000.0f * (1.0f - c2));
    cOut.setCapacitanceValue (1.0f / (c3 * twoPiOutputResistance));
    root.deferPropagation = false;
    root.calcImpedance();
}

float FlapjackWDF::processSample (float inputVolts) noexcept
{
    root.scatterAndClip();

    auto* a = root.a;
    const auto* b = root.b;

    // Port 0: series (input resistor, parallel (input source, bias source)). The source's new
    // voltage enters between its incident and its reflected wave.
    {
        const float x = b[0];
        const float r0 = rin.b;
        const float p = pin.b;
        const float e = vbias.b;
        const float t = r0 - sIn.reflectionCoefficient * ((r0 + x) + p);
        rin.incident (t);
        const float y = -(t + x);
        const float d = (p - e) + y;
        vin.incident (d + pin.bDifference);
        vbias.incident (d);
        pin.a = y;
        sIn.a = x;

        const float rinB = rin.reflected();
        vin.setVoltage (inputVolts);
        const float vinB = vin.reflected();
        const float biasB = vbias.reflected();
        pin.bDifference = biasB - vinB;
        pin.b = biasB - pin.reflectionCoefficient * pin.bDifference;
        sIn.b = -(pin.b + rinB);
        a[0] = sIn.b;
    }

    sg.incident (b[1]);
    a[1] = sg.reflected();
    r3.incident (b[2]);
    a[2] = r3.reflected();
    r4.incident (b[3]);
    a[3] = r4.reflected();
    r5.incident (b[4]);
    a[4] = r5.reflected();
    c5.incident (b[5]);
    a[5] = c5.reflected();
    rt1.incident (b[6]);
    a[6] = rt1.reflected();
    rt2.incident (b[7]);
    a[7] = rt2.reflected();
    s8.incident (b[8]);
    a[8] = s8.reflected();
    sout.incident (b[9]);
    a[9] = sout.reflected();

    return 0.5f * (rout.a + rout.b);
}

bool FlapjackWDF::isFinite() const noexcept
{
    for (int i = 0; i < 12; ++i)
        if (! std::isfinite (root.a[i]) || ! std::isfinite (root.b[i]))
            return false;

    return std::isfinite (cg.z) && std::isfinite (c5.z) && std::isfinite (c8.z) && std::isfinite (cOut.z)
           && std::isfinite (vin.z) && std::isfinite (pin.b) && std::isfinite (pin.bDifference);
}
} // namespace brcdsp::tube
