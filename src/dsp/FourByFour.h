#pragma once

#if defined(__SSE2__) || defined(_M_X64)
 #include <xmmintrin.h>

 #include <array>

namespace brcdsp
{
/** Four runs of four floats (from[k][0..3]) become four runs across them (to[i][k] = from[k][i]):
    how blocks of samples laid out voice by voice, lane by lane or channel by channel turn into
    rows of lanes and back. Unaligned loads and stores; the values are only moved. */
inline void transposeFour (const std::array<const float*, 4>& from, const std::array<float*, 4>& to) noexcept
{
    __m128 a = _mm_loadu_ps (from[0]), b = _mm_loadu_ps (from[1]);
    __m128 c = _mm_loadu_ps (from[2]), d = _mm_loadu_ps (from[3]);
    _MM_TRANSPOSE4_PS (a, b, c, d);
    _mm_storeu_ps (to[0], a);
    _mm_storeu_ps (to[1], b);
    _mm_storeu_ps (to[2], c);
    _mm_storeu_ps (to[3], d);
}
} // namespace brcdsp
#endif
