// Resident memory of 1 and of 8 instances of our VST2, and of amsynth's for comparison, each
// count in a fresh child process of the same raw host loop. Every instance is played before the
// measurement (a second of silence, a second of an eight-note chord, two seconds of release),
// so that what playing makes resident is counted.
//
// Printed per plug-in and count: the bare process, the total, the part mapped from the plug-in's
// own file (its code and read-only data, shared by every instance and every process), what the
// first instance costs beyond the bare process and those pages, and what each instance after the
// first adds. Goals for ours: the first under 100 MB, each further one at most 40 MB.
//
// Usage: bench_hosted_memory [instances (default 8)]

#include "HostSupport.h"

const char* const hostbench::parameterListingPath = ORVELLE_SOURCE_DIR "/tests/params/ParameterListing.tsv";

int main (int argc, char** argv)
{
    using namespace hostbench;

    const auto home = usePrivateHome();
    const int many = argc > 1 ? std::max (2, std::atoi (argv[1])) : 8;
    const auto mb = [] (double bytes) { return bytes / (1024.0 * 1024.0); };
    int result = 0;

    std::printf ("resident memory, load average %s\n", loadAverage().c_str());
    std::printf ("%-9s%10s%12s%10s%10s%16s%16s\n", "MB", "instances", "bare", "total", "library", "first instance", "each further");

    for (const bool ours : { true, false })
    {
        const auto path = ours ? ourPluginPath() : referencePluginPath();

        if (! fileExists (path))
        {
            std::printf ("%-9s missing: %s\n", ours ? "ours" : "amsynth", path.c_str());
            result = 1;
            continue;
        }

        const auto one = residentOfInstances (path, 1, ours);
        const auto several = residentOfInstances (path, many, ours);

        if (! one.ok || ! several.ok)
        {
            std::printf ("%-9s a child process failed\n", ours ? "ours" : "amsynth");
            result = 1;
            continue;
        }

        const double first = one.total - one.beforeLibrary - one.library;
        const double further = (several.total - one.total) / (many - 1);

        for (const auto* row : { &one, &several })
            std::printf ("%-9s%10d%12.1f%10.1f%10.1f%16.1f%16.1f\n", ours ? "ours" : "amsynth", row == &one ? 1 : many,
                         mb (row->beforeLibrary), mb (row->total), mb (row->library), mb (first), mb (further));
    }

    removeFolder (home);
    std::fflush (stdout);
    ::_exit (result);
}
