#include "detect/audio/Mp3Decoding.h"
#include "detect/audio/Mp3Tables.h"

#include <cmath>
#include <cstddef>

namespace brc::mp3
{
namespace
{
struct SynthesisTables
{
    float window[512];
    // 1 / (2 cos (pi (2n + 1) / 2N)) for the halving steps of the 32-point DCT: N = 32 from
    // index 0, 16 from 16, 8 from 24, 4 from 28 and 2 at 30.
    float lee[31];

    SynthesisTables() noexcept
    {
        // The table holds the smooth prototype's first half; the prototype is symmetric about
        // 256, and the window used by the filterbank negates every other run of 64.
        for (int i = 0; i < 512; ++i)
        {
            const double prototype = synthesisWindow[i <= 256 ? i : 512 - i];
            window[i] = static_cast<float> (((i / 64) & 1) != 0 ? -prototype : prototype);
        }
        for (int n = 32, at = 0; n >= 2; at += n / 2, n /= 2)
            for (int k = 0; k < n / 2; ++k)
                lee[at + k] = static_cast<float> (0.5 / std::cos (M_PI * (2 * k + 1) / (2.0 * n)));
    }
};

const SynthesisTables& tables() noexcept
{
    static const SynthesisTables t;
    return t;
}

/** The unnormalised DCT-II in place, x[k] = sum x[n] cos (pi k (2n + 1) / 2N), by halving. */
template <std::size_t N>
struct Dct
{
    static void run (float* x, const float* lee) noexcept
    {
        constexpr std::size_t h = N / 2;
        const float* c = lee + (32 - N);
        float a[h], b[h];
        for (std::size_t n = 0; n < h; ++n)
        {
            a[n] = x[n] + x[N - 1 - n];
            b[n] = (x[n] - x[N - 1 - n]) * c[n];
        }
        Dct<h>::run (a, lee);
        Dct<h>::run (b, lee);
        for (std::size_t k = 0; k + 1 < h; ++k)
        {
            x[2 * k] = a[k];
            x[2 * k + 1] = b[k] + b[k + 1];
        }
        x[N - 2] = a[h - 1];
        x[N - 1] = b[h - 1];
    }
};

template <>
struct Dct<1>
{
    static void run (float*, const float*) noexcept {}
};
} // namespace

const float* Synthesis::window() noexcept
{
    return tables().window;
}

void Synthesis::runFloat (Mp3Decoder& decoder, int ch, const float* subbands, float* out) noexcept
{
    const auto& t = tables();
    float y[32];
    for (int k = 0; k < 32; ++k)
        y[k] = subbands[k];
    Dct<32>::run (y, t.lee);

    // The 64 matrixed values of this slot, from the DCT's 32 by the cosines' symmetries.
    const int slot = (decoder.synthesisSlot[ch] - 64) & 1023;
    decoder.synthesisSlot[ch] = slot;
    float* history = decoder.synthesisHistory[ch];
    float* v = history + slot;
    for (int i = 0; i < 16; ++i)
        v[i] = y[i + 16];
    v[16] = 0.0f;
    for (int i = 17; i < 48; ++i)
        v[i] = -y[48 - i];
    for (int i = 48; i < 64; ++i)
        v[i] = -y[i - 48];

    // Windowing: from each pair of slots the first half of the newer and the second half of
    // the older one.
    float acc[32] {};
    for (int i = 0; i < 8; ++i)
    {
        const float* v0 = history + ((slot + 128 * i) & 1023);
        const float* v1 = history + ((slot + 128 * i + 96) & 1023);
        const float* d0 = t.window + 64 * i;
        const float* d1 = d0 + 32;
        for (int j = 0; j < 32; ++j)
            acc[j] += v0[j] * d0[j] + v1[j] * d1[j];
    }
    for (int j = 0; j < 32; ++j)
        out[j] = acc[j];
}

void Synthesis::run (Mp3Decoder& decoder, int ch, const float* subbands, std::int16_t* out, int stride) noexcept
{
    float values[32];
    runFloat (decoder, ch, subbands, values);
    for (int j = 0; j < 32; ++j)
        out[j * stride] = Mp3Frame::toPcm (values[j] * 32768.0f);
}
} // namespace brc::mp3
