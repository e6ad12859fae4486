// Our VST2 beside Debian's amsynth, driven by the same raw host loop in one process run, at
// 48 kHz in blocks of 64 frames; amsynth plays its default patch, ours the one-layer synth patch
// (layer 1's oscillator through the open filter).
//
// Printed: the real-time factor (seconds of audio per second of the rendering thread's CPU time)
// of each plug-in for an idle instance (no note since it was made), 8 and 32 held notes, and an
// instance six seconds after its 32 notes were released, and 32 held notes with every effect of
// our master chain switched off ("32 dry": the voices' own cost, as the preset an instance starts
// with may switch an effect on; amsynth plays its default patch there too); the resident memory
// one more instance adds; then the three ratios the goals are stated in:
//   voices  = our real-time factor / amsynth's with 32 held notes   (goal: at least 1.2)
//   idle    = our idle real-time factor / amsynth's                 (goal: at least 3)
//   memory  = amsynth's resident memory of one instance / ours      (beyond the bare process;
//                                                                    above 1 would be leaner)
// Each figure is the median of the repetitions; the plug-ins and scenarios take turns in every
// repetition, so the machine's load falls on both alike.
//
// Usage: bench_hosted_load [repetitions (default 7)]
//        bench_hosted_load --only ours|amsynth --scenario idle|voices8|voices32|released|voices32dry --blocks N
//          renders N blocks of one scenario and nothing else (for valgrind --tool=callgrind
//          --collect-atstart=no --toggle-collect=measuredBlocks).

#include "HostSupport.h"

const char* const hostbench::parameterListingPath = ORVELLE_SOURCE_DIR "/tests/params/ParameterListing.tsv";

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
using namespace hostbench;

enum class Scenario
{
    idle,
    voices8,
    voices32,
    released,
    voices32dry
};

const char* nameOf (Scenario scenario)
{
    switch (scenario)
    {
        case Scenario::idle: return "idle";
        case Scenario::voices8: return "8 voices";
        case Scenario::voices32: return "32 voices";
        case Scenario::released: return "released";
        case Scenario::voices32dry: return "32 dry";
    }

    return "";
}

/** Audio seconds each measurement renders: enough CPU time for the clock to resolve. */
double measuredSeconds (Scenario scenario)
{
    return scenario == Scenario::voices8 || scenario == Scenario::voices32 || scenario == Scenario::voices32dry ? 4.0 : 60.0;
}

struct Subject
{
    std::string name;
    bool ours;
    std::unique_ptr<rawvst::Library> library;
};

/** An instance in the state a scenario measures. */
std::unique_ptr<rawvst::Instance> prepareInstance (const Subject& subject, Scenario scenario)
{
    auto instance = std::make_unique<rawvst::Instance> (*subject.library, sampleRate, blockSize);

    if (subject.ours && scenario != Scenario::idle && ! applyOneLayerSynth (*instance))
        throw std::runtime_error ("our one-layer synth patch could not be set");

    if (subject.ours && scenario == Scenario::voices32dry && ! switchMasterEffectsOff (*instance))
        throw std::runtime_error ("our master effects could not be switched off");

    // Start-up work (ours hands parameter changes to its message thread) settles first; an
    // idle instance of ours also reaches its rest, which begins after two seconds of silence.
    renderFor (*instance, scenario == Scenario::idle ? 3.0 : 1.0);

    const int notes = scenario == Scenario::voices8 ? 8 : scenario == Scenario::idle ? 0 : 32;

    for (int n = 0; n < notes; ++n)
        instance->queueNote (36 + n, 100);

    // Past the attack and decay, into the held sustain.
    renderFor (*instance, notes > 0 ? 1.0 : 0.0);

    if (scenario == Scenario::released)
    {
        for (int n = 0; n < notes; ++n)
            instance->queueNote (36 + n, 0);

        renderFor (*instance, 6.0);
    }

    return instance;
}

__attribute__ ((noinline)) void measuredBlocks (rawvst::Instance& instance, int blocks)
{
    for (int b = 0; b < blocks; ++b)
        instance.processBlock();
}

/** Real-time factor of one run of the scenario on an instance already in its state. */
double measure (rawvst::Instance& instance, Scenario scenario)
{
    const int blocks = (int) (measuredSeconds (scenario) * sampleRate / blockSize);
    const double start = threadSeconds();
    measuredBlocks (instance, blocks);
    const double spent = threadSeconds() - start;
    return spent > 0.0 ? blocks * blockSize / sampleRate / spent : INFINITY;
}

double peakOf (const rawvst::Instance& instance)
{
    double peak = 0.0;

    for (int c = 0; c < 2; ++c)
        for (float v : instance.output (c))
            peak = std::max (peak, (double) std::abs (v));

    return peak;
}

int runOne (const std::string& who, const std::string& scenarioName, int blocks)
{
    const Scenario scenario = scenarioName == "idle" ? Scenario::idle : scenarioName == "voices8" ? Scenario::voices8
                              : scenarioName == "released"                                      ? Scenario::released
                              : scenarioName == "voices32dry"                                   ? Scenario::voices32dry
                                                                                                : Scenario::voices32;
    Subject subject { who, who == "ours", std::make_unique<rawvst::Library> (who == "ours" ? ourPluginPath() : referencePluginPath()) };
    auto instance = prepareInstance (subject, scenario);
    measuredBlocks (*instance, blocks);
    std::printf ("%s %s: %d blocks rendered, last peak %.3g\n", who.c_str(), nameOf (scenario), blocks, peakOf (*instance));

    if (subject.ours)
        std::printf ("master effects on: %s; layer 2 %s\n", masterEffectsOn (*instance).c_str(),
                     layerTwoOn (*instance) ? "on" : "off");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    using namespace hostbench;

    const auto home = usePrivateHome();
    int repetitions = 7;
    std::string only, scenarioName;
    int blocks = 0;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp (argv[i], "--scenario") == 0 && i + 1 < argc)
            scenarioName = argv[++i];
        else if (std::strcmp (argv[i], "--blocks") == 0 && i + 1 < argc)
            blocks = std::atoi (argv[++i]);
        else
            repetitions = std::max (1, std::atoi (argv[i]));
    }

    if (! fileExists (ourPluginPath()) || ! fileExists (referencePluginPath()))
    {
        std::fprintf (stderr, "needs %s and %s (amsynth: ./scripts/setup.sh)\n", ourPluginPath().c_str(), referencePluginPath().c_str());
        return 1;
    }

    int result = 0;

    try
    {
        if (! only.empty())
        {
            result = runOne (only, scenarioName, blocks > 0 ? blocks : 1000);
        }
        else
        {
            std::printf ("hosted load, %s, load average %s, %d repetitions\n", "48 kHz, 64-frame blocks", loadAverage().c_str(), repetitions);

            // Memory first, in child processes, before this process holds any plug-in.
            const auto ours1 = residentOfInstances (ourPluginPath(), 1, true);
            const auto ours2 = residentOfInstances (ourPluginPath(), 2, true);
            const auto ref1 = residentOfInstances (referencePluginPath(), 1, false);
            const auto ref2 = residentOfInstances (referencePluginPath(), 2, false);

            Subject subjects[] = { { "ours", true, std::make_unique<rawvst::Library> (ourPluginPath()) },
                                   { "amsynth", false, std::make_unique<rawvst::Library> (referencePluginPath()) } };
            const Scenario scenarios[] = { Scenario::idle, Scenario::voices8, Scenario::voices32, Scenario::released, Scenario::voices32dry };
            constexpr int numScenarios = 5;
            std::unique_ptr<rawvst::Instance> instances[2][numScenarios];
            std::vector<double> rtf[2][numScenarios];

            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < numScenarios; ++k)
                    instances[s][k] = prepareInstance (subjects[s], scenarios[k]);

            for (int r = 0; r < repetitions; ++r)
                for (int k = 0; k < numScenarios; ++k)
                    for (int t = 0; t < 2; ++t)
                    {
                        const int s = (r + k + t) % 2;
                        rtf[s][k].push_back (measure (*instances[s][k], scenarios[k]));
                    }

            std::printf ("\n%-10s", "x real time");

            for (const auto scenario : scenarios)
                std::printf ("%14s", nameOf (scenario));

            std::printf ("\n");

            for (int s = 0; s < 2; ++s)
            {
                std::printf ("%-10s", subjects[s].name.c_str());

                for (int k = 0; k < numScenarios; ++k)
                    std::printf ("%14.1f", median (rtf[s][k]));

                std::printf ("\n");
            }

            std::printf ("\n%-10s%14s%14s\n", "ns/voice/sample", "8 voices", "32 voices");

            for (int s = 0; s < 2; ++s)
                std::printf ("%-10s%14.1f%14.1f\n", subjects[s].name.c_str(), 1.0e9 / (median (rtf[s][1]) * sampleRate * 8.0),
                             1.0e9 / (median (rtf[s][2]) * sampleRate * 32.0));

            const auto mb = [] (double bytes) { return bytes / (1024.0 * 1024.0); };
            const double oursAdded = ours2.total - ours1.total;
            const double refAdded = ref2.total - ref1.total;

            std::printf ("\nresident (MB)   bare process  one instance  of it library  one more adds\n");
            std::printf ("%-10s%14.1f%14.1f%14.1f%14.1f\n", "ours", mb (ours1.beforeLibrary), mb (ours1.total), mb (ours1.library), mb (oursAdded));
            std::printf ("%-10s%14.1f%14.1f%14.1f%14.1f\n", "amsynth", mb (ref1.beforeLibrary), mb (ref1.total), mb (ref1.library), mb (refAdded));

            std::printf ("\nratios (ours against amsynth)\n");
            std::printf ("  voices  %.2f   (32 held notes, real-time factor; goal >= 1.2)\n", median (rtf[0][2]) / median (rtf[1][2]));
            std::printf ("  idle    %.2f   (idle instance, real-time factor; goal >= 3)\n", median (rtf[0][0]) / median (rtf[1][0]));
            std::printf ("  dry     %.2f   (32 held notes, our master effects off: the voices' own share)\n", median (rtf[0][4]) / median (rtf[1][4]));

            const double oursFirst = ours1.total - ours1.beforeLibrary;
            const double refFirst = ref1.total - ref1.beforeLibrary;

            if (ours1.ok && ours2.ok && ref1.ok && ref2.ok && oursFirst > 0.0)
                std::printf ("  memory  %.2f   (amsynth's resident memory of one instance / ours)\n", refFirst / oursFirst);
            else
                std::printf ("  memory  not measured (a child process failed)\n");

            std::printf ("load average at the end %s\n", loadAverage().c_str());
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s\n", e.what());
        result = 1;
    }

    // The plug-ins' own threads and exit handlers are not waited for.
    removeFolder (home);
    std::fflush (stdout);
    std::fflush (stderr);
    ::_exit (result);
}
