// Writes the oscillator core's correction tables as a C++ source file.
//
// The band-limited step B is the running integral of a minimum-phase low-pass impulse sampled at
// 64 positions per output sample:
//   1. a Kaiser-windowed sinc (beta 12, 36 zero crossings each side) with its cutoff just below
//      the output Nyquist frequency;
//   2. made minimum-phase through the real cepstrum (fold the cepstrum onto positive quefrencies,
//      exponentiate), so that the step responds at once and rings only after its edge;
//   3. delayed by 39 positions (0.61 samples) and integrated; B is exactly 0 before the delay and
//      exactly 1 from 71 samples on.
// The cutoff is then tuned so that the step's centre of mass sits exactly at sample 4, where the
// oscillator places the ideal step: the ramp residual (the integral of B minus the ideal ramp)
// then returns to 0 at its end, so the ramp correction leaves no offset behind.
//
// The tables: blepTable[i] = { B(i) - (i >= 256 ? 1 : 0), B(i + 1) - B(i) } for i < 4608, with
// the last slope 0, and blampTable[i] = (B(0) + ... + B(i)) / 64 - max(0, i - 256) / 64 for
// i < 4545.
//
// Usage: orvelle_blep_table_generator <output.cpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Complex = std::complex<double>;

constexpr int positionsPerSample = 64;
constexpr int stepEntries = 4608;       // 72 samples
constexpr int rampEntries = 4545;
constexpr int idealStepEntry = 256;     // sample 4
constexpr int startEntry = 39;          // B is 0 before this entry
constexpr int settledEntry = 4544;      // B is 1 from this entry on
constexpr int zeroCrossings = 36;
constexpr double kaiserBeta = 12.0;
constexpr int cepstrumSize = 1 << 17;
const double pi = std::acos (-1.0);

void fft (std::vector<Complex>& data, bool inverse)
{
    const size_t n = data.size();
    static std::vector<Complex> roots;

    if (roots.size() != n / 2)
    {
        roots.resize (n / 2);
        for (size_t k = 0; k < n / 2; ++k)
            roots[k] = std::polar (1.0, -2.0 * pi * static_cast<double> (k) / static_cast<double> (n));
    }

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const size_t rootStep = n / length;

        for (size_t start = 0; start < n; start += length)
        {
            for (size_t k = 0; k < length / 2; ++k)
            {
                const Complex w = inverse ? std::conj (roots[k * rootStep]) : roots[k * rootStep];
                const Complex a = data[start + k];
                const Complex b = data[start + k + length / 2] * w;
                data[start + k] = a + b;
                data[start + k + length / 2] = a - b;
            }
        }
    }

    if (inverse)
        for (auto& value : data)
            value /= static_cast<double> (n);
}

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k < 200 && term > 1e-20 * sum; ++k)
    {
        term *= (x * x) / (4.0 * k * k);
        sum += term;
    }

    return sum;
}

std::vector<double> windowedSinc (double cutoff)
{
    const int length = 2 * zeroCrossings * positionsPerSample + 1;
    const double centre = (length - 1) / 2.0;
    std::vector<double> impulse (static_cast<size_t> (length));

    for (int i = 0; i < length; ++i)
    {
        const double n = (i - centre) * cutoff / positionsPerSample;
        const double sinc = n == 0.0 ? 1.0 : std::sin (pi * n) / (pi * n);
        const double r = 2.0 * i / (length - 1) - 1.0;
        const double window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (kaiserBeta);
        impulse[static_cast<size_t> (i)] = cutoff * sinc * window;
    }

    return impulse;
}

std::vector<double> minimumPhase (const std::vector<double>& impulse)
{
    std::vector<Complex> spectrum (cepstrumSize);
    std::copy (impulse.begin(), impulse.end(), spectrum.begin());
    fft (spectrum, false);

    for (auto& value : spectrum)
        value = std::log (std::max (std::abs (value), 1e-12));

    fft (spectrum, true); // the real cepstrum

    for (size_t i = 1; i < cepstrumSize / 2; ++i)
        spectrum[i] = 2.0 * spectrum[i].real();
    for (size_t i = cepstrumSize / 2 + 1; i < cepstrumSize; ++i)
        spectrum[i] = 0.0;
    spectrum[0] = spectrum[0].real();
    spectrum[cepstrumSize / 2] = spectrum[cepstrumSize / 2].real();

    fft (spectrum, false);
    for (auto& value : spectrum)
        value = std::exp (value);
    fft (spectrum, true);

    std::vector<double> result (impulse.size());
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = spectrum[i].real();
    return result;
}

/** B(0) .. B(stepEntries) for a given cutoff (relative to the output Nyquist frequency). */
std::vector<double> makeStep (double cutoff)
{
    const auto impulse = minimumPhase (windowedSinc (cutoff));
    const int used = settledEntry - startEntry;

    double total = 0.0;
    for (int i = 0; i < used; ++i)
        total += impulse[static_cast<size_t> (i)];

    std::vector<double> step (stepEntries + 1, 1.0);
    std::fill (step.begin(), step.begin() + startEntry, 0.0);

    double running = 0.0;
    for (int i = 0; i < used; ++i)
    {
        running += impulse[static_cast<size_t> (i)];
        step[static_cast<size_t> (startEntry + i)] = running / total;
    }

    return step;
}

std::vector<double> makeRamp (const std::vector<double>& step)
{
    std::vector<double> ramp (rampEntries);
    double running = 0.0;

    for (int i = 0; i < rampEntries; ++i)
    {
        running += step[static_cast<size_t> (i)];
        ramp[static_cast<size_t> (i)] = running / positionsPerSample
                                        - std::max (0, i - idealStepEntry) / static_cast<double> (positionsPerSample);
    }

    return ramp;
}

std::string formatFloat (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9gf", static_cast<double> (static_cast<float> (value)));
    std::string s (text);

    // "1f" is not a literal: give every number a decimal point or an exponent.
    if (s.find_first_of (".e") == std::string::npos)
        s.insert (s.size() - 1, ".0");

    return s;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: orvelle_blep_table_generator <output.cpp>\n";
        return 2;
    }

    // The residual ramp at its end falls as the cutoff rises (a wider band moves the step's
    // centre of mass earlier); bisect for the cutoff that brings it to zero.
    double low = 0.88, high = 0.96;
    std::vector<double> step;

    for (int iteration = 0; iteration < 40; ++iteration)
    {
        const double middle = 0.5 * (low + high);
        step = makeStep (middle);
        const double residual = makeRamp (step).back();

        if (residual > 0.0)
            high = middle;
        else
            low = middle;
    }

    step = makeStep (0.5 * (low + high));
    const auto ramp = makeRamp (step);

    std::ostringstream out;
    out << "// Generated by orvelle_blep_table_generator (src/dsp/generator/BlepTableGenerator.cpp).\n"
        << "// Do not edit: the build writes this file again.\n\n"
        << "#include \"dsp/sources/BlepTables.h\"\n\n"
        << "namespace brcdsp\n{\n"
        << "const float blepTable[blepTableSize][2] = {\n";

    for (int i = 0; i < stepEntries; ++i)
    {
        const double value = step[static_cast<size_t> (i)] - (i >= idealStepEntry ? 1.0 : 0.0);
        const double slope = i + 1 < stepEntries ? step[static_cast<size_t> (i + 1)] - step[static_cast<size_t> (i)] : 0.0;
        out << "    { " << formatFloat (value) << ", " << formatFloat (slope) << " },\n";
    }

    out << "};\n\nconst float blampTable[blampTableSize] = {\n";

    for (int i = 0; i < rampEntries; ++i)
        out << "    " << formatFloat (ramp[static_cast<size_t> (i)]) << ",\n";

    out << "};\n} // namespace brcdsp\n";

    // Rewrite only a changed file, so that an unchanged table is not compiled again.
    const std::string text = out.str();
    {
        std::ifstream existing (argv[1], std::ios::binary);
        std::ostringstream old;
        old << existing.rdbuf();

        if (existing && old.str() == text)
            return 0;
    }

    std::ofstream file (argv[1], std::ios::binary | std::ios::trunc);
    file << text;
    file.close(); // a short last write shows only once the stream is closed
    return file.good() ? 0 : 1;
}
