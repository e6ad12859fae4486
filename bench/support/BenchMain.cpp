// The main of every benchmark executable: JUCE brought up once, a data folder of the process's
// own (so that the user's settings and log never reach a measurement, and nothing is written
// into the user's home), and log lines from the code under measurement thrown away unless the
// code installs a logger of its own.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
struct SilentLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};
} // namespace

int main (int argc, char** argv)
{
    const auto data = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvelle-bench-" + juce::Uuid().toString());
    data.createDirectory();
    ::setenv ("ORVELLE_DATA_DIR", data.getFullPathName().toRawUTF8(), 1);

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        SilentLogger silent;
        juce::Logger::setCurrentLogger (&silent);

        benchmark::Initialize (&argc, argv);

        if (benchmark::ReportUnrecognizedArguments (argc, argv))
        {
            result = 1;
        }
        else
        {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }

        juce::DeletedAtShutdown::deleteAll();

        if (juce::Logger::getCurrentLogger() == &silent)
            juce::Logger::setCurrentLogger (nullptr);
    }

    data.deleteRecursively();
    return result;
}
