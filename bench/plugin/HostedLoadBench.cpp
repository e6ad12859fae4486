// Our VST2 beside Debian's amsynth, driven by the same raw host loop in one process run, at
// 48 kHz in blocks of 64 frames; amsynth plays its default patch, ours the one-layer synth patch
// (layer 1's oscillator, a sine, through the open filter) or both layers of the default preset.
//
// The held notes lie outside the chord palette's keys (48 to 83 with the default palette octave):
// a palette key would play a chord or switch a transformer instead of one voice, so the 32 notes
// are 24 to 47 and 84 to 91 and the 8 notes 36 to 43. Our engine counts the voices that sound
// (a vendor-specific call, see readVoiceCounts): each measure prints the voices that played it,
// and the figures per voice are per sounding voice.
//
// Printed: the real-time factor (seconds of audio per second of the rendering thread's CPU time)
// of each plug-in for an idle instance (no note since it was made), 8 and 32 held notes with the
// master effects as the instance starts (the default preset's reverb) and with every effect of our
// master chain switched off ("dry": the voices' own cost; amsynth plays its default patch there
// too), 32 held notes on both layers, and an instance six seconds after its 32 notes were
// released; the resident memory one more instance adds; then the ratios the goals are stated in:
//   voices 32 = our real-time factor / amsynth's, 32 held notes      (goal: at least 1.2)
//   dry 32    = the same with our master effects off                 (goal: at least 2)
//   voices 8  = the same with 8 held notes                            (goal: at least 1.0)
//   layers    = our cost of 32 notes on both layers / on one layer    (goal: at most 1.6)
//   idle      = our idle real-time factor / amsynth's                 (goal: at least 3)
//   memory    = amsynth's resident memory of one instance / ours      (beyond the bare process;
//                                                                     above 1 would be leaner)
// Each figure is the median of the repetitions; the plug-ins and scenarios take turns in every
// repetition, so the machine's load falls on both alike.
//
// Usage: bench_hosted_load [repetitions (default 7)]
//        bench_hosted_load --only ours|amsynth --scenario <key> --blocks N
//          renders N blocks of one scenario and nothing else (for valgrind --tool=callgrind
//          --collect-atstart=no --toggle-collect='*measuredBlocks*': the function sits in an
//          unnamed namespace, so its full name needs the wildcards); the keys are idle, voices8,
//          voices8dry, voices32, voices32dry, both32, both32dry and released.

#include "HostSupport.h"

const char* const hostbench::parameterListingPath = ORVELLE_SOURCE_DIR "/tests/params/ParameterListing.tsv";

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
using namespace hostbench;

enum class Patch
{
    none,
    oneLayer,
    bothLayers
};

struct Scenario
{
    const char* key;   // for --scenario
    const char* title; // column heading
    Patch patch;
    int notes;
    bool dry;      // our master effects switched off
    bool released; // measured six seconds after the notes were released
};

const Scenario scenarios[] = {
    { "idle", "idle", Patch::none, 0, false, false },
    { "voices8", "8 voices", Patch::oneLayer, 8, false, false },
    { "voices8dry", "8 dry", Patch::oneLayer, 8, true, false },
    { "voices32", "32 voices", Patch::oneLayer, 32, false, false },
    { "voices32dry", "32 dry", Patch::oneLayer, 32, true, false },
    { "both32", "32 both", Patch::bothLayers, 32, false, false },
    { "both32dry", "32 both dry", Patch::bothLayers, 32, true, false },
    { "released", "released", Patch::oneLayer, 32, false, true },
};

constexpr int numScenarios = (int) (sizeof (scenarios) / sizeof (scenarios[0]));

int indexOf (const char* key)
{
    for (int k = 0; k < numScenarios; ++k)
        if (std::strcmp (scenarios[k].key, key) == 0)
            return k;

    return -1;
}

/** The k-th held note: outside the palette's keys, 24 to 47 then 84 to 91 for 32 notes. */
int heldNote (const Scenario& scenario, int k)
{
    if (scenario.notes <= 8)
        return 36 + k;

    return k < 24 ? 24 + k : 84 + (k - 24);
}

/** Audio seconds each measurement renders: enough CPU time for the clock to resolve. */
double measuredSeconds (const Scenario& scenario)
{
    return scenario.notes > 0 && ! scenario.released ? 4.0 : 60.0;
}

struct Subject
{
    std::string name;
    bool ours;
    std::unique_ptr<rawvst::Library> library;
};

double peakOf (const rawvst::Instance& instance)
{
    double peak = 0.0;

    for (int c = 0; c < 2; ++c)
        for (float v : instance.output (c))
            peak = std::max (peak, (double) std::abs (v));

    return peak;
}

/** An instance in the state a scenario measures. */
std::unique_ptr<rawvst::Instance> prepareInstance (const Subject& subject, const Scenario& scenario)
{
    auto instance = std::make_unique<rawvst::Instance> (*subject.library, sampleRate, blockSize);

    if (subject.ours && scenario.patch == Patch::oneLayer && ! applyOneLayerSynth (*instance))
        throw std::runtime_error ("our one-layer synth patch could not be set");

    if (subject.ours && scenario.patch == Patch::bothLayers && ! applyBothLayers (*instance))
        throw std::runtime_error ("our two layers could not be set");

    if (subject.ours && scenario.dry && ! switchMasterEffectsOff (*instance))
        throw std::runtime_error ("our master effects could not be switched off");

    // Start-up work (ours hands parameter changes to its message thread) settles first; an
    // idle instance of ours also reaches its rest, which begins after two seconds of silence.
    renderFor (*instance, scenario.notes == 0 ? 3.0 : 1.0);

    for (int n = 0; n < scenario.notes; ++n)
        instance->queueNote (heldNote (scenario, n), 100);

    // Past the attack and decay, into the held sustain.
    renderFor (*instance, scenario.notes > 0 ? 1.0 : 0.0);

    // Ours does its start-up work (the default preset, the parameter changes) on its message
    // thread; where that thread is starved (under valgrind) the second of blocks above can pass
    // with the output still silent. Measure only once every note sounds and the output is heard:
    // a bounded wait.
    if (subject.ours && scenario.notes > 0)
    {
        const int bound = (int) (30.0 * sampleRate / blockSize);
        int b = 0;

        for (; b < bound; ++b)
        {
            const auto before = readVoiceCounts (*instance);
            instance->processBlock();

            if (peakOf (*instance) > 0.0 && voicesBetween (before, readVoiceCounts (*instance)) >= scenario.notes)
                break;
        }

        if (b == bound)
            throw std::runtime_error ("our held notes did not all sound within 30 s of audio");
    }

    if (scenario.released)
    {
        for (int n = 0; n < scenario.notes; ++n)
            instance->queueNote (heldNote (scenario, n), 0);

        renderFor (*instance, 6.0);
    }

    return instance;
}

__attribute__ ((noinline)) void measuredBlocks (rawvst::Instance& instance, int blocks)
{
    for (int b = 0; b < blocks; ++b)
        instance.processBlock();
}

struct Measure
{
    double realTimeFactor;
    double voices; // sounding voices on average (ours), -1 when not read
};

/** Real-time factor of one run of the scenario on an instance already in its state, and the
    voices our engine counted meanwhile (read outside the timed stretch). */
Measure measure (rawvst::Instance& instance, const Scenario& scenario, bool ours)
{
    const int blocks = (int) (measuredSeconds (scenario) * sampleRate / blockSize);
    const auto countsBefore = ours ? readVoiceCounts (instance) : VoiceCounts {};
    const double start = threadSeconds();
    measuredBlocks (instance, blocks);
    const double spent = threadSeconds() - start;
    const double voices = ours ? voicesBetween (countsBefore, readVoiceCounts (instance)) : -1.0;
    return { spent > 0.0 ? blocks * blockSize / sampleRate / spent : INFINITY, voices };
}

int runOne (const std::string& who, const std::string& scenarioKey, int blocks)
{
    const int k = indexOf (scenarioKey.c_str());

    if (k < 0)
    {
        std::fprintf (stderr, "unknown scenario %s\n", scenarioKey.c_str());
        return 1;
    }

    const auto& scenario = scenarios[k];
    Subject subject { who, who == "ours", std::make_unique<rawvst::Library> (who == "ours" ? ourPluginPath() : referencePluginPath()) };
    auto instance = prepareInstance (subject, scenario);
    const auto before = subject.ours ? readVoiceCounts (*instance) : VoiceCounts {};
    double loudest = 0.0;

    // The blocks one at a time, so that the loudest peak shows what sounded.
    for (int b = 0; b < blocks; ++b)
    {
        measuredBlocks (*instance, 1);
        loudest = std::max (loudest, peakOf (*instance));
    }

    std::printf ("%s %s: %d blocks rendered, loudest peak %.3g\n", who.c_str(), scenario.title, blocks, loudest);

    if (subject.ours)
        std::printf ("voices sounding %.2f; master effects on: %s; layer 2 %s\n", voicesBetween (before, readVoiceCounts (*instance)),
                     masterEffectsOn (*instance).c_str(), layerTwoOn (*instance) ? "on" : "off");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    using namespace hostbench;

    const auto home = usePrivateHome();
    int repetitions = 7;
    std::string only, scenarioKey;
    int blocks = 0;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp (argv[i], "--scenario") == 0 && i + 1 < argc)
            scenarioKey = argv[++i];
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
            result = runOne (only, scenarioKey, blocks > 0 ? blocks : 1000);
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
            std::unique_ptr<rawvst::Instance> instances[2][numScenarios];
            std::vector<double> rtf[2][numScenarios];
            std::vector<double> voices[numScenarios];

            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < numScenarios; ++k)
                    instances[s][k] = prepareInstance (subjects[s], scenarios[k]);

            for (int r = 0; r < repetitions; ++r)
                for (int k = 0; k < numScenarios; ++k)
                    for (int t = 0; t < 2; ++t)
                    {
                        const int s = (r + k + t) % 2;
                        const auto m = measure (*instances[s][k], scenarios[k], subjects[s].ours);
                        rtf[s][k].push_back (m.realTimeFactor);

                        if (subjects[s].ours)
                            voices[k].push_back (m.voices);
                    }

            const auto rtfOf = [&rtf] (int s, const char* key) { return median (rtf[s][indexOf (key)]); };

            std::printf ("\n%-16s", "x real time");

            for (const auto& scenario : scenarios)
                std::printf ("%13s", scenario.title);

            std::printf ("\n");

            for (int s = 0; s < 2; ++s)
            {
                std::printf ("%-16s", subjects[s].name.c_str());

                for (int k = 0; k < numScenarios; ++k)
                    std::printf ("%13.1f", median (rtf[s][k]));

                std::printf ("\n");
            }

            // The voices our engine counted, the fewest and the most over the measures; a measure
            // in which the engine rested (rendered no sub-block) sounded none.
            std::printf ("%-16s", "ours: voices");

            for (int k = 0; k < numScenarios; ++k)
            {
                const auto [lowest, highest] = std::minmax_element (voices[k].begin(), voices[k].end());
                const double low = std::max (0.0, *lowest), high = std::max (0.0, *highest);
                char text[32];
                std::snprintf (text, sizeof (text), low == high ? "%.4g" : "%.4g-%.4g", low, high);
                std::printf ("%13s", text);
            }

            std::printf ("\n%-16s", "notes held");

            for (const auto& scenario : scenarios)
                std::printf ("%13d", scenario.released ? 0 : scenario.notes);

            std::printf ("\n\nns/voice/sample (ours per sounding voice, amsynth per held note)\n%-16s", "");

            for (const auto& scenario : scenarios)
                if (scenario.notes > 0 && ! scenario.released)
                    std::printf ("%13s", scenario.title);

            std::printf ("\n");

            for (int s = 0; s < 2; ++s)
            {
                std::printf ("%-16s", subjects[s].name.c_str());

                for (int k = 0; k < numScenarios; ++k)
                {
                    const auto& scenario = scenarios[k];

                    if (scenario.notes == 0 || scenario.released)
                        continue;

                    const double n = subjects[s].ours ? median (voices[k]) : (double) scenario.notes;
                    std::printf ("%13.1f", n > 0.0 ? 1.0e9 / (median (rtf[s][k]) * sampleRate * n) : 0.0);
                }

                std::printf ("\n");
            }

            const auto mb = [] (double bytes) { return bytes / (1024.0 * 1024.0); };
            const double oursAdded = ours2.total - ours1.total;
            const double refAdded = ref2.total - ref1.total;

            std::printf ("\nresident (MB)   bare process  one instance  of it library  one more adds\n");
            std::printf ("%-10s%14.1f%14.1f%14.1f%14.1f\n", "ours", mb (ours1.beforeLibrary), mb (ours1.total), mb (ours1.library), mb (oursAdded));
            std::printf ("%-10s%14.1f%14.1f%14.1f%14.1f\n", "amsynth", mb (ref1.beforeLibrary), mb (ref1.total), mb (ref1.library), mb (refAdded));

            std::printf ("\nratios (ours against amsynth)\n");
            std::printf ("  voices 32  %.2f   (32 held notes, real-time factor; goal >= 1.2)\n", rtfOf (0, "voices32") / rtfOf (1, "voices32"));
            std::printf ("  dry 32     %.2f   (32 held notes, our master effects off; goal >= 2)\n", rtfOf (0, "voices32dry") / rtfOf (1, "voices32dry"));
            std::printf ("  voices 8   %.2f   (8 held notes; goal >= 1.0)\n", rtfOf (0, "voices8") / rtfOf (1, "voices8"));
            std::printf ("  dry 8      %.2f   (8 held notes, our master effects off)\n", rtfOf (0, "voices8dry") / rtfOf (1, "voices8dry"));
            std::printf ("  idle       %.2f   (idle instance, real-time factor; goal >= 3)\n", rtfOf (0, "idle") / rtfOf (1, "idle"));
            std::printf ("ratios (ours against ours)\n");
            std::printf ("  layers     %.2f   (cost of 32 notes on both layers / one layer; goal <= 1.6)\n", rtfOf (0, "voices32") / rtfOf (0, "both32"));
            std::printf ("  layers dry %.2f   (the same, master effects off)\n", rtfOf (0, "voices32dry") / rtfOf (0, "both32dry"));

            const double oursFirst = ours1.total - ours1.beforeLibrary;
            const double refFirst = ref1.total - ref1.beforeLibrary;

            if (ours1.ok && ours2.ok && ref1.ok && ref2.ok && oursFirst > 0.0)
                std::printf ("  memory     %.2f   (amsynth's resident memory of one instance / ours)\n", refFirst / oursFirst);
            else
                std::printf ("  memory     not measured (a child process failed)\n");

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
