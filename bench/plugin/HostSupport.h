#pragma once

// What the hosted benchmarks share: where the two plug-ins are, the patch that gives ours a sound,
// a private home for the process, timing by the thread's CPU clock and resident sizes from /proc.

#include "RawVst2Host.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace hostbench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

/** Our VST2 as built beside the benchmark, or ORVELLE_BENCH_VST2 when set. */
inline std::string ourPluginPath()
{
    if (const char* path = std::getenv ("ORVELLE_BENCH_VST2"))
        return path;

    return ORVELLE_VST2_PATH;
}

/** Debian's amsynth VST2 (the reference load), or AMSYNTH_VST2 when set. */
inline std::string referencePluginPath()
{
    if (const char* path = std::getenv ("AMSYNTH_VST2"))
        return path;

    return "/usr/lib/vst/amsynth_vst.so";
}

inline bool fileExists (const std::string& path)
{
    struct stat info;
    return ::stat (path.c_str(), &info) == 0;
}

/** Gives the process a home, configuration and data folder of its own under /tmp, so neither
    plug-in reads or writes the user's files, and no display. The reference synth is told to play up to 32
    voices, as ours does; its default configuration would cap it at 16. Returns the folder. */
inline std::string usePrivateHome()
{
    char pattern[] = "/tmp/orvelle-hostbench-XXXXXX";
    const std::string home = ::mkdtemp (pattern);
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv ("ORVELLE_DATA_DIR", (home + "/orvelle").c_str(), 1);

    // Neither plug-in opens a window. A display where no server runs keeps JUCE's X connection
    // (which falls back to ":0.0" without one) off a server that may end under the benchmark.
    ::setenv ("DISPLAY", ":9873", 1);
    ::mkdir ((home + "/.config").c_str(), 0700);
    ::mkdir ((home + "/.local").c_str(), 0700);
    ::mkdir ((home + "/.local/share").c_str(), 0700);
    ::mkdir ((home + "/.config/amsynth").c_str(), 0700);
    ::mkdir ((home + "/orvelle").c_str(), 0700);
    std::ofstream ((home + "/.config/amsynth/config").c_str()) << "polyphony 32\n";
    return home;
}

inline void removeFolder (const std::string& folder)
{
    if (folder.rfind ("/tmp/orvelle-hostbench-", 0) == 0)
        std::system (("rm -rf '" + folder + "'").c_str());
}

/** The parameter listing of the tests (tests/params/ParameterListing.tsv); the benchmark's
    source names the checkout's copy. */
extern const char* const parameterListingPath;

/** The host index of each of our parameters by id, from the parameter listing. */
inline std::map<std::string, int> readParameterIndices()
{
    std::map<std::string, int> indices;
    std::ifstream listing (parameterListingPath);
    std::string line;

    while (std::getline (listing, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        std::istringstream fields (line);
        std::string index, kind, id;
        std::getline (fields, index, '\t');
        std::getline (fields, kind, '\t');
        std::getline (fields, id, '\t');
        indices[id] = std::atoi (index.c_str());
    }

    return indices;
}

/** Sets host parameters by id (normalised values); false when an id is not one of the instance's. */
template <std::size_t N>
inline bool applyParameters (rawvst::Instance& instance, const std::pair<const char*, float> (&settings)[N])
{
    static const auto indices = readParameterIndices();

    for (const auto& [id, value] : settings)
    {
        const auto found = indices.find (id);

        if (found == indices.end() || found->second >= instance.getNumParameters())
            return false;

        instance.setParameter (found->second, value);
    }

    return true;
}

/** The one-layer synth patch through host parameters (normalised values): layer 1's oscillator
    (a sine), the filter an open low-pass, no pitch envelope, layer 2 off. A fresh instance of ours
    starts with the default preset (a saw on layer 1, a sine on layer 2, the master reverb on): the
    layers are set here, the master effects stay as the preset has them. The filter's type is set
    too: the preset's is not a low-pass, and opened to 20 kHz it would leave the sine all but
    silent. */
inline bool applyOneLayerSynth (rawvst::Instance& instance)
{
    const std::pair<const char*, float> settings[] = { { "Synth-Engines1-Selected", 2.0f / 3.0f },
                                                       { "Synth-Engines1-On", 1.0f },
                                                       { "Synth-AnalogOscillator1-Wavetype", 0.0f },
                                                       { "Synth-Engines2-On", 0.0f },
                                                       { "Synth-AnalogFilter1-Cutoff", 1.0f },
                                                       { "Synth-AnalogFilter1-Type", 0.0f },
                                                       { "Synth-ADSR2-Level", 0.0f } };

    return applyParameters (instance, settings);
}

/** Both layers as the default preset has them (a saw on layer 1, a sine on layer 2, each
    through its filter): both layers' selectors on the analogue oscillator and both layers on,
    everything else as the instance starts. */
inline bool applyBothLayers (rawvst::Instance& instance)
{
    const std::pair<const char*, float> settings[] = { { "Synth-Engines1-Selected", 2.0f / 3.0f },
                                                       { "Synth-Engines1-On", 1.0f },
                                                       { "Synth-Engines2-Selected", 2.0f / 3.0f },
                                                       { "Synth-Engines2-On", 1.0f } };

    return applyParameters (instance, settings);
}

/** What our engine counted so far (see PluginProcessor::handleVstManufacturerSpecific): the
    sub-blocks it rendered and the voices that sounded, summed over them. Zero from a plug-in
    that does not answer the call. */
struct VoiceCounts
{
    std::uint64_t subBlocks = 0;
    std::uint64_t voiceSubBlocks = 0;
};

inline VoiceCounts readVoiceCounts (rawvst::Instance& instance)
{
    constexpr std::int32_t vendorSpecific = 50, voiceCounts = 0x4f725663; // 'OrVc'
    return { (std::uint64_t) instance.dispatch (vendorSpecific, voiceCounts, 0),
             (std::uint64_t) instance.dispatch (vendorSpecific, voiceCounts, 1) };
}

/** The average number of voices that sounded between two readings; -1 when nothing rendered. */
inline double voicesBetween (const VoiceCounts& before, const VoiceCounts& after)
{
    const auto blocks = after.subBlocks - before.subBlocks;
    return blocks > 0 ? (double) (after.voiceSubBlocks - before.voiceSubBlocks) / (double) blocks : -1.0;
}

/** The ids of our master chain's effect switches that stand on, separated by spaces. */
inline std::string masterEffectsOn (const rawvst::Instance& instance)
{
    static const auto indices = readParameterIndices();
    const std::string prefix = "MasterFx-MasterFx0-";
    std::string on;

    for (const auto& [id, index] : indices)
        if (id.compare (0, prefix.size(), prefix) == 0 && id.size() > 3 && id.compare (id.size() - 3, 3, "-On") == 0
            && index < instance.getNumParameters() && instance.getParameter (index) >= 0.5f)
            on += (on.empty() ? "" : " ") + id.substr (prefix.size());

    return on.empty() ? "none" : on;
}

/** Whether our layer 2 plays. */
inline bool layerTwoOn (const rawvst::Instance& instance)
{
    static const auto indices = readParameterIndices();
    const auto found = indices.find ("Synth-Engines2-On");
    return found != indices.end() && found->second < instance.getNumParameters() && instance.getParameter (found->second) >= 0.5f;
}

/** Switches every effect of our master chain off (the slots' effect switches; a preset the
    instance starts with may switch one on). False when a switch is missing. */
inline bool switchMasterEffectsOff (rawvst::Instance& instance)
{
    static const auto indices = readParameterIndices();
    const std::string prefix = "MasterFx-MasterFx0-";
    int found = 0;

    for (const auto& [id, index] : indices)
    {
        const bool isSwitch = id.compare (0, prefix.size(), prefix) == 0 && id.size() > 3 && id.compare (id.size() - 3, 3, "-On") == 0
                              && id.find ("Bypass") == std::string::npos;

        if (! isSwitch)
            continue;

        if (index >= instance.getNumParameters())
            return false;

        instance.setParameter (index, 0.0f);
        ++found;
    }

    return found > 0;
}

/** Renders seconds of audio with whatever notes are held. */
inline void renderFor (rawvst::Instance& instance, double seconds)
{
    const int blocks = (int) (seconds * sampleRate / blockSize);

    for (int b = 0; b < blocks; ++b)
        instance.processBlock();
}

/** CPU time of the calling thread, in seconds. */
inline double threadSeconds()
{
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** Resident size of the process and of the pages mapped from one file, in bytes. */
struct Resident
{
    double total = 0.0;
    double ofFile = 0.0;
};

inline Resident residentSize (const std::string& filePath = {})
{
    Resident result;
    std::ifstream smaps ("/proc/self/smaps");
    std::string line;
    bool inFile = false;

    while (std::getline (smaps, line))
    {
        // A mapping's header line starts with its address range ("7f..-7f.. r-xp ...").
        const auto dash = line.find ('-');
        const bool header = dash != std::string::npos && dash > 0 && line.find (':') > dash
                            && std::all_of (line.begin(), line.begin() + (long) dash, [] (char c) { return std::isxdigit ((unsigned char) c); });

        if (header)
        {
            inFile = ! filePath.empty() && line.size() >= filePath.size()
                     && line.compare (line.size() - filePath.size(), filePath.size(), filePath) == 0;
            continue;
        }

        if (line.rfind ("Rss:", 0) == 0)
        {
            const double bytes = 1024.0 * std::atof (line.c_str() + 4);
            result.total += bytes;

            if (inFile)
                result.ofFile += bytes;
        }
    }

    return result;
}

inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

/** Resident sizes around a number of instances of one plug-in, measured in a child process of
    its own so that nothing of an earlier measurement stays in memory. */
struct InstancesResident
{
    bool ok = false;
    double beforeLibrary = 0.0; // the bare process
    double total = 0.0;         // with every instance made and played
    double library = 0.0;       // of that, pages mapped from the plug-in's file
};

/** Makes count instances; each renders a second of silence, a second of an eight-note chord
    (with our one-layer synth patch) and two seconds of its release, so that what a played
    instance holds is resident. The child process measures and reports through a pipe. */
inline InstancesResident residentOfInstances (const std::string& path, int count, bool ours)
{
    int channel[2];

    if (::pipe (channel) != 0)
        return {};

    std::fflush (stdout);
    const pid_t child = ::fork();

    if (child == 0)
    {
        ::close (channel[0]);
        double values[3] {};

        try
        {
            values[0] = residentSize().total;
            rawvst::Library library (path);
            std::vector<std::unique_ptr<rawvst::Instance>> instances;

            for (int i = 0; i < count; ++i)
            {
                instances.push_back (std::make_unique<rawvst::Instance> (library, sampleRate, blockSize));
                auto& instance = *instances.back();

                if (ours)
                    applyOneLayerSynth (instance);

                renderFor (instance, 1.0);

                for (int n = 0; n < 8; ++n)
                    instance.queueNote (48 + 3 * n, 100);

                renderFor (instance, 1.0);

                for (int n = 0; n < 8; ++n)
                    instance.queueNote (48 + 3 * n, 0);

                renderFor (instance, 2.0);
            }

            const auto resident = residentSize (path);
            values[1] = resident.total;
            values[2] = resident.ofFile;
        }
        catch (const std::exception& e)
        {
            std::fprintf (stderr, "%s\n", e.what());
            ::_exit (1);
        }

        [[maybe_unused]] const auto written = ::write (channel[1], values, sizeof (values));
        ::_exit (0);
    }

    ::close (channel[1]);
    double values[3] {};
    const auto got = ::read (channel[0], values, sizeof (values));
    ::close (channel[0]);
    int status = 0;
    ::waitpid (child, &status, 0);

    InstancesResident result;
    result.ok = got == (ssize_t) sizeof (values) && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    result.beforeLibrary = values[0];
    result.total = values[1];
    result.library = values[2];
    return result;
}

/** The one-minute load average, as the machine reports it. */
inline std::string loadAverage()
{
    std::ifstream file ("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}
} // namespace hostbench
