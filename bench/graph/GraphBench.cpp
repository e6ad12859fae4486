// Costs of the audio graph with the product's modules (every parameter at its default):
// rendering per sub-block, input summing per cable, how long the audio thread waits for the
// callback lock while connections change, and how long start-up takes to build and wire the
// graph.
#include "core/EventBuffer.h"
#include "core/Identifiers.h"
#include "dsp/ModuleFactory.h"
#include "graph/AudioGraph.h"
#include "graph/DefaultWiring.h"
#include "graph/NodeManager.h"
#include "library/PresetManager.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
// About 1.333 ms. The 64 and the 48000 must agree with Rig's prepare call, or the budgetPercent of
// renderSubBlock would be off.
constexpr double subBlockBudgetSeconds = 64.0 / 48000.0;

std::unique_ptr<brc::AudioModule> makeModule (const brc::ModuleInfo& info)
{
    return brc::createModule (info, {});
}

/** A built, wired graph with a node manager, as the engine holds them. */
struct Rig
{
    Rig()
    {
        graph.buildAudioGraph (makeModule);
        // The manager gets the rig's own lock, so a LockWaitProbe on rig.lock competes with the
        // changes the manager makes under it.
        nodes = std::make_unique<brc::NodeManager> (graph, lock, presets);
        nodes->buildMaps (&graph);
        brc::wiring::createDefaultConnections (*nodes);
        brc::wiring::wireNoiseEnvelopes (*nodes);
        brc::wiring::setDefaultChannelOffsets (graph);
        graph.prepare (48000.0, 64);

        // Every effect slot empty, as the effect chains keep them: only the bypasses render.
        for (const auto& [chain, effects] : { std::pair { "InsertFx-InsertFx0", brc::InsertEffectTypes },
                                              std::pair { "InsertFx-InsertFx1", brc::InsertEffectTypes },
                                              std::pair { "MasterFx-MasterFx0", brc::MasterEffectTypes } })
            for (int slot = 1; slot <= 3; ++slot)
                for (const auto& type : effects)
                    graph.findModule (juce::String (chain) + "-" + type + juce::String (slot))->setDisabled (true);
    }

    brc::PresetManager presets;
    brc::AudioGraph graph;
    juce::CriticalSection lock;
    // Declared after the objects it was constructed with, so it is destroyed before them.
    std::unique_ptr<brc::NodeManager> nodes;
};

/** Fifty connections that each make 33 cables (LFOs and the ramp into voice modulation inputs). */
juce::ValueTree makePresetWithConnections (int count)
{
    const juce::StringArray sources { "Modulation-Modulation0-Lfo1-out", "Modulation-Modulation0-Lfo2-out",
                                      "Modulation-Modulation0-PerformMod1-out" };
    // Fourteen ports on two layers give 28 destinations: the first 14 entries belong to layer 1,
    // the rest to layer 2.
    juce::StringArray destinations;
    for (int layer = 1; layer <= 2; ++layer)
    {
        const auto l = juce::String (layer);
        for (const auto* port : { "MultiSampler#-tuneModIn", "MultiSampler#-pitchModIn", "MultiSampler#-vol_mod_in",
                                  "Sampler#-vol_mod_in", "Sampler#-tuneModIn", "AnalogOscillator#-pitchModIn",
                                  "AnalogOscillator#-detuneModIn", "AnalogOscillator#-mixModIn", "Atmosphere#-vol_mod_in",
                                  "Atmosphere#-tuneModIn", "AnalogFilter#-keyfollow_mod_in", "AnalogFilter#-cutoffModIn",
                                  "AnalogFilter#-driveModIn", "AnalogFilter#-drywetModIn" })
            destinations.add ("Synth-" + juce::String (port).replace ("#", l));
    }

    juce::ValueTree preset (brc::ids::PRESET);
    juce::ValueTree list (brc::ids::CONNECTIONS);
    for (int k = 0; k < count; ++k)
    {
        juce::ValueTree connection (brc::ids::CONNECTION);
        // The source changes with each k and the destination after every third, so the pairs are
        // distinct up to 3 x 28 = 84 connections; k = 84 would repeat k = 0. In a preset of 50,
        // the last one (k = 49) joins source 1 to destination 16, the third port of layer 2.
        connection.setProperty (brc::ids::sourceID, sources[k % sources.size()], nullptr);
        connection.setProperty (brc::ids::destID, destinations[(k / sources.size()) % destinations.size()], nullptr);
        connection.setProperty (brc::ids::amount, 0.5, nullptr);
        list.appendChild (connection, nullptr);
    }
    preset.appendChild (list, nullptr);
    return preset;
}

//==============================================================================
void renderSubBlock (benchmark::State& state)
{
    // Google Benchmark calls this function several times, for each argument and while it settles
    // the iteration count. The static rig is built on the first call only, before the timed loop,
    // and the modules keep their state from one run to the next.
    static Rig rig;
    const int numVoices = (int) state.range (0);
    juce::AudioBuffer<float> work (4, 64);
    EventBuffer events;
    auto& voices = rig.graph.getSynthLevel()->getGroups();

    const auto start = juce::Time::getHighResolutionTicks();

    for (auto _ : state)
    {
        work.clear();
        // Modulation runs before the voices and the voices before the effects, so that a level
        // finds its inputs already rendered for this sub-block. With the argument 0 the voice loop
        // is skipped and the last flag below is false. numVoices must not exceed the number of
        // voice groups.
        rig.graph.getModulationLevel()->process (events, work, 64);
        for (int v = 0; v < numVoices; ++v)
            voices[v]->process (events, work, 64);
        rig.graph.renderEffectLevels (events, work, 64, numVoices > 0);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }

    // The share of a 64-sample sub-block at 48 kHz that the graph's routing takes, in percent.
    const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    // For example, 1000 iterations in 0.1 s are set against 1000 x 1.333 ms = 1.333 s of audio,
    // which gives 7.5 percent.
    state.counters["budgetPercent"] = 100.0 * elapsed / ((double) state.iterations() * subBlockBudgetSeconds);
}
BENCHMARK (renderSubBlock)->Arg (0)->Arg (1)->Arg (8)->Arg (33)->Unit (benchmark::kMicrosecond);

void sumInputsPerCable (benchmark::State& state)
{
    const int numCables = (int) state.range (0);
    const float gain = (float) state.range (1) / 2.0f; // 0, 0.5 or 1

    brc::ModuleInfo info;
    info.id = "Bench-Group0-Target1";
    info.type = "SlotNode";
    auto target = brc::createModule (info, {});
    std::vector<std::unique_ptr<brc::AudioModule>> sources;
    auto& in = *target->getInputs()[0];

    for (int k = 0; k < numCables; ++k)
    {
        brc::ModuleInfo sourceInfo = info;
        sourceInfo.id = "Bench-Group0-Source" + juce::String (k);
        sources.push_back (brc::createModule (sourceInfo, {}));
        auto& out = *sources.back()->getOutputs()[0];
        for (int i = 0; i < 64; ++i)
            out.buffer.setSample (0, i, (float) i / 64.0f);
        auto* cable = new brc::AudioCable (&in, &out);
        cable->gain = gain;
        in.cables.add (cable);
    }

    for (auto _ : state)
    {
        target->sumInputs (64);
        benchmark::DoNotOptimize (in.buffer.getReadPointer (0));
    }

    // Each cable counts as one item, so the items per second can be compared between rows: one
    // pass over 33 cables adds 33.
    state.SetItemsProcessed (state.iterations() * numCables);
}
BENCHMARK (sumInputsPerCable)
    ->ArgsProduct ({ { 1, 3, 9, 33 }, { 0, 1, 2 } })
    ->ArgNames ({ "cables", "gainx2" })
    ->Unit (benchmark::kNanosecond);

//==============================================================================
/** A thread that keeps entering the callback lock, as the host's audio callback does, and
    records how long each entry had to wait. */
class LockWaitProbe
{
public:
    explicit LockWaitProbe (const juce::CriticalSection& lockToProbe) : lock (lockToProbe)
    {
        // All 2^20 slots exist before the thread starts, so recording a wait neither allocates nor
        // moves the storage.
        waits.resize (1 << 20);
        thread = std::thread ([this] { run(); });
    }

    ~LockWaitProbe()
    {
        // The thread uses the members, so it must have ended before they are destroyed; destroying
        // a std::thread that is still joinable would terminate the program.
        stop = true;
        thread.join();
    }

    /** Worst and 99th-percentile wait in microseconds since the last call. */
    std::pair<double, double> takeStatistics()
    {
        // The probe thread answers a pause request between two lock entries. While it idles it
        // leaves count and waits alone, which is what lets this method copy and reset them without
        // a lock.
        pause = true;
        while (! paused)
            std::this_thread::yield();

        // count goes on rising once the buffer is full, so it is capped here: waits after the
        // first 2^20 are counted but not stored.
        const size_t n = std::min (count.load(), waits.size());
        std::vector<double> sorted (waits.begin(), waits.begin() + (std::ptrdiff_t) n);
        count = 0;
        pause = false;

        if (sorted.empty())
            return { 0.0, 0.0 };

        std::sort (sorted.begin(), sorted.end());
        // The percentile index is cut down to a whole number: 1000 waits give 999 x 0.99 = 989.01,
        // thus element 989.
        return { sorted.back(), sorted[(size_t) ((double) (sorted.size() - 1) * 0.99)] };
    }

private:
    void run()
    {
        const double ticksPerMicrosecond = (double) juce::Time::getHighResolutionTicksPerSecond() / 1.0e6;

        while (! stop)
        {
            if (pause)
            {
                paused = true;
                std::this_thread::yield();
                continue;
            }
            paused = false;

            // Only the entry lies between the two clock readings; the exit comes after the second,
            // so its cost stays out of the figure.
            const auto before = juce::Time::getHighResolutionTicks();
            lock.enter();
            const auto after = juce::Time::getHighResolutionTicks();
            lock.exit();

            const auto index = count.fetch_add (1);
            if (index < waits.size())
                waits[index] = (double) (after - before) / ticksPerMicrosecond;

            std::this_thread::yield();
        }
        paused = true;
    }

    // Held by reference, so the lock must outlive the probe; the benchmarks declare the Rig before
    // the probe, which gives that order.
    const juce::CriticalSection& lock;
    std::vector<double> waits;
    std::atomic<size_t> count { 0 };
    std::atomic<bool> stop { false }, pause { false }, paused { false };
    std::thread thread;
};

void reportWaits (benchmark::State& state, LockWaitProbe& probe)
{
    const auto [worst, p99] = probe.takeStatistics();
    state.counters["lockWaitMaxUs"] = worst;
    state.counters["lockWaitP99Us"] = p99;
}

/** Median and worst time the change held the callback lock, in microseconds. */
void reportHolds (benchmark::State& state, std::vector<double>& holds)
{
    if (holds.empty())
        return;

    // Sorts the caller's list in place. With an even number of entries the median is the upper of
    // the two middle ones: four holds give element 2.
    std::sort (holds.begin(), holds.end());
    state.counters["lockHoldMedianUs"] = holds[holds.size() / 2];
    state.counters["lockHoldMaxUs"] = holds.back();
}

void rebuildFiftyConnections (benchmark::State& state)
{
    Rig rig;
    rig.presets.updatePresetState (makePresetWithConnections (50));
    const brc::Message rebuilt (brc::makeTree (brc::ids::MESSAGE, brc::ids::messageID, brc::messageIds::ConnectionsRebuilt));
    // Started after the set-up, so its waits cover the rebuilds and the short stretches between
    // them.
    LockWaitProbe probe (rig.lock);

    std::vector<double> holds;
    for (auto _ : state)
    {
        rig.nodes->messageReceived (rebuilt);
        holds.push_back (rig.nodes->getLastLockHoldSeconds() * 1.0e6);
    }

    state.counters["connectionCables"] = rig.nodes->getNumConnectionCables();
    reportHolds (state, holds);
    reportWaits (state, probe);
}
BENCHMARK (rebuildFiftyConnections)->Unit (benchmark::kMillisecond);

void addAndRemoveOneConnection (benchmark::State& state)
{
    Rig rig;
    rig.presets.updatePresetState (makePresetWithConnections (1));
    const auto uuid = rig.nodes->getConnectionList().getObjects()[0]->getUuidString();
    // A reference to the listed object, read in every pass, so the object has to survive its own
    // disconnect for the next connect to find its IDs.
    const auto& connection = *rig.nodes->getConnectionList().getObjects()[0];
    LockWaitProbe probe (rig.lock);

    std::vector<double> holds;
    for (auto _ : state)
    {
        rig.nodes->connect (uuid, connection.sourceID.get(), connection.destID.get());
        // Connects and disconnects go into one list, two entries per iteration, so the median and
        // the maximum cover both kinds together.
        holds.push_back (rig.nodes->getLastLockHoldSeconds() * 1.0e6);
        rig.nodes->disconnect (uuid);
        holds.push_back (rig.nodes->getLastLockHoldSeconds() * 1.0e6);
    }

    reportHolds (state, holds);
    reportWaits (state, probe);
}
BENCHMARK (addAndRemoveOneConnection)->Unit (benchmark::kMicrosecond);

//==============================================================================
void buildAndWireTheGraph (benchmark::State& state)
{
    brc::PresetManager presets;
    juce::CriticalSection lock;

    for (auto _ : state)
    {
        // Graph and manager live for one iteration, so their destruction is timed too; the
        // manager, declared later, goes first. The graph is not prepared here, so that cost is
        // left out.
        brc::AudioGraph graph;
        graph.buildAudioGraph (makeModule);
        graph.reindexPorts();
        brc::NodeManager nodes (graph, lock, presets);
        nodes.buildMaps (&graph);
        brc::wiring::createDefaultConnections (nodes);
        brc::wiring::wireNoiseEnvelopes (nodes);
        benchmark::DoNotOptimize (graph.getAllModules().data());
    }
}
BENCHMARK (buildAndWireTheGraph)->Unit (benchmark::kMillisecond);

void buildMapsOnly (benchmark::State& state)
{
    // Rig has already built the maps once, so each iteration builds them again over the fully
    // wired graph.
    Rig rig;
    for (auto _ : state)
        rig.nodes->buildMaps (&rig.graph);
}
BENCHMARK (buildMapsOnly)->Unit (benchmark::kMillisecond);
} // namespace
