#include "graph/GraphTestSupport.h"
#include "graph/IdPattern.h"
#include "graph/ModuleCatalogue.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace orvelle::graphtest;

TEST (GraphStructure, BuiltFromTheCatalogueInIndexOrder)
{
    CatalogueGraph g ({}, false);
    const auto& graph = g.graph;

    ASSERT_EQ (graph.getLevels().size(), 4);
    const char* levelNames[] = { "Modulation", "Synth", "InsertFx", "MasterFx" };
    const int groupCounts[] = { 1, 33, 2, 1 };
    int groups = 0;

    for (int l = 0; l < 4; ++l)
    {
        EXPECT_EQ (graph.getLevels()[l]->getName(), levelNames[l]);
        EXPECT_EQ (graph.getLevels()[l]->getGroups().size(), groupCounts[l]);
        groups += graph.getLevels()[l]->getGroups().size();
    }
    EXPECT_EQ (groups, 37);

    ASSERT_EQ (graph.getAllModules().size(), 826u);
    int index = 0;
    for (auto* level : graph.getLevels())
        for (auto* group : level->getGroups())
            for (auto* module : group->getModules())
            {
                SCOPED_TRACE (index);
                const auto info = brc::getModuleInfo (index);
                EXPECT_EQ (module->getInfo(), info);
                EXPECT_EQ (graph.getAllModules()[(size_t) index], module);
                EXPECT_EQ (group->getName(), info.getFullGroupName());
                EXPECT_EQ (level->getName(), info.level);
                EXPECT_EQ (graph.findModule (info.id), module);
                ++index;
            }

    EXPECT_EQ (graph.getModulationLevel(), graph.getLevels()[0]);
    EXPECT_EQ (graph.getMasterFxLevel(), graph.getLevels()[3]);
}

TEST (GraphStructure, LookupsByName)
{
    CatalogueGraph g ({}, false);
    const auto& graph = g.graph;

    EXPECT_EQ (graph.getLevel ("MasterFx"), graph.getLevels()[3]);
    EXPECT_EQ (graph.getLevel ("masterfx"), nullptr);
    EXPECT_EQ (graph.getLevel (""), nullptr);
    EXPECT_EQ (graph.getLevel ("MasterFx "), nullptr);

    auto* mono = graph.getGroup ("Voice32");
    ASSERT_NE (mono, nullptr);
    EXPECT_EQ (mono, graph.getLevels()[1]->getGroups()[32]);
    EXPECT_EQ (graph.getGroup ("Voice33"), nullptr);
    EXPECT_EQ (graph.getGroup ("Modulation0"), graph.getLevels()[0]->getGroups()[0]);

    EXPECT_EQ (graph.findModule ("MasterFx-MasterFx0-OutModule1")->getInfo().type, "OutModule");
    EXPECT_EQ (graph.findModule ("Synth-ADSR1"), nullptr);
    EXPECT_EQ (mono->getModule ("VCA2")->getId(), "Synth-Voice32-VCA2");
    EXPECT_EQ (mono->getModule ("vca2"), nullptr);
}

TEST (GraphStructure, PortMapsHoldEveryPortOnce)
{
    CatalogueGraph g ({}, false);
    const auto& graph = g.graph;
    size_t inputs = 0, outputs = 0;

    for (auto* module : graph.getAllModules())
    {
        for (auto* in : module->getInputs())
        {
            EXPECT_EQ (graph.findInput (in->id), in);
            EXPECT_TRUE (in->id.startsWith (module->getId() + "-"));
            ++inputs;
        }
        for (auto* out : module->getOutputs())
        {
            EXPECT_EQ (graph.findOutput (out->id), out);
            ++outputs;
        }
    }

    EXPECT_EQ (graph.getAllInputs().size(), inputs);
    EXPECT_EQ (graph.getAllOutputs().size(), outputs);

    size_t mapped = 0;
    for (auto* level : graph.getLevels())
    {
        const auto map = level->getInputMap();
        mapped += map.size();
        EXPECT_TRUE (std::is_sorted (map.begin(), map.end(), [] (auto& a, auto& b) { return a.first < b.first; }));
    }
    EXPECT_EQ (mapped, inputs);

    const auto* envelopes = graph.findOutputsByVoiceFreeId ("Synth-ADSR1-adsr_out");
    ASSERT_NE (envelopes, nullptr);
    ASSERT_EQ (envelopes->size(), 33u);
    for (size_t v = 0; v < 33; ++v)
        EXPECT_EQ ((*envelopes)[v]->id, "Synth-Voice" + juce::String ((int) v) + "-ADSR1-adsr_out");

    const auto* limiter = graph.findOutputsByVoiceFreeId ("MasterFx-MasterFx0-Limiter1-out0");
    ASSERT_NE (limiter, nullptr);
    EXPECT_EQ (limiter->size(), 1u);

    // Indexing the levels again leaves the same content.
    g.graph.reindexPorts();
    EXPECT_EQ (graph.getAllInputs().size(), inputs);
    EXPECT_EQ (graph.findInputsByVoiceFreeId ("Synth-VCA1-in0")->size(), 33u);
}

struct VoiceFreeCase
{
    const char* id;
    const char* expected;
};

TEST (GraphStructure, VoiceFreeIds)
{
    const VoiceFreeCase cases[] = {
        { "Synth-Voice8-ADSR1-adsr_out", "Synth-ADSR1-adsr_out" },
        { "Synth-Voice12-ADSR1-adsr_out", "Synth-ADSR1-adsr_out" },
        { "Synth-Voice-ADSR1", "Synth-ADSR1" },
        { "Synth-Voices-ADSR1", "Synth-Voices-ADSR1" },
        { "Synth-Voice1a-ADSR1", "Synth-Voice1a-ADSR1" },
        { "Synth-voice1-ADSR1", "Synth-voice1-ADSR1" },
        { "MasterFx-MasterFx0-Limiter1-out0", "MasterFx-MasterFx0-Limiter1-out0" },
        { "Voice3", "" },
        { "Voice1-Voice2-x", "x" },
        { "a--b", "a--b" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (brc::getVoiceFreeId (c.id), c.expected) << c.id;

    EXPECT_EQ (brc::getGroupToken ("Synth-Voice7-VCA1-in0"), "Voice7");
    EXPECT_EQ (brc::getGroupToken ("Synth"), "");
    EXPECT_EQ (brc::getGroupToken ("Synth-Voice7"), "Voice7");
}

/** A factory of modules that count their calls. */
TEST (GraphStructure, LevelProcessGivesEveryModuleOfTheGraphOneCall)
{
    struct Counter
    {
        int active = 0, block = 0, inactive = 0;
    };
    std::map<juce::String, Counter> counts;

    class Counting : public brc::AudioModule
    {
    public:
        Counting (const brc::ModuleInfo& record, Counter& c) : AudioModule (record), counter (c) { initialise(); }
        void createPorts() override {}
        bool isActive() override
        {
            ++counter.active;
            return getInfo().number != 2; // every instance number 2 is inactive
        }
        void processBlock (EventBuffer&, juce::AudioBuffer<float>&, int) override { ++counter.block; }
        void processInactive (int, juce::AudioBuffer<float>&) override { ++counter.inactive; }

    private:
        Counter& counter;
    };

    brc::AudioGraph graph;
    graph.buildAudioGraph ([&counts] (const brc::ModuleInfo& info) { return std::make_unique<Counting> (info, counts[info.id]); });

    juce::AudioBuffer<float> work (4, 64);
    EventBuffer events;
    for (auto* level : graph.getLevels())
        level->process (events, work, 64);

    ASSERT_EQ (counts.size(), 826u);
    for (const auto& [id, c] : counts)
    {
        EXPECT_EQ (c.active, 1) << id;
        EXPECT_EQ (c.block + c.inactive, 1) << id;
        EXPECT_EQ (c.inactive == 1, id.endsWith ("2")) << id;
    }
}

/** An idle group runs its inactive step once and then skips it, but only when every module says
    a repeat changes nothing; any processing in between arms it again. */
TEST (GraphStructure, RepeatedInactiveStepsAreSkippedOnlyWhenEveryModuleAllowsIt)
{
    class Step : public brc::AudioModule
    {
    public:
        Step (const juce::String& id, bool repeatable, int& calls)
            : AudioModule ([&id] { brc::ModuleInfo i; i.id = id; return i; }()), canRepeat (repeatable), inactiveCalls (calls)
        {
            initialise();
        }
        void createPorts() override {}
        void processBlock (EventBuffer&, juce::AudioBuffer<float>&, int) override {}
        void processInactive (int, juce::AudioBuffer<float>&) override { ++inactiveCalls; }
        bool inactiveStepIsRepeatable() const noexcept override { return canRepeat; }

    private:
        const bool canRepeat;
        int& inactiveCalls;
    };

    struct Case
    {
        std::vector<bool> repeatable;
        int callsPerModuleAfterThreeIdleSteps;
    };

    for (const auto& c : { Case { { true, true }, 1 }, Case { { true, false }, 3 }, Case { {}, 0 } })
    {
        brc::AudioGraph::Group group ("Voice0");
        std::vector<int> calls (c.repeatable.size(), 0);

        for (size_t m = 0; m < c.repeatable.size(); ++m)
            group.addModule (std::make_unique<Step> ("Synth-Voice0-Step" + juce::String ((int) m), c.repeatable[m], calls[m]));

        juce::AudioBuffer<float> work (4, 64);
        EventBuffer events;

        for (int i = 0; i < 3; ++i)
            group.processInactive (64, work);

        for (auto n : calls)
            EXPECT_EQ (n, c.callsPerModuleAfterThreeIdleSteps);

        // A processed block, or a request from outside, makes the next inactive step run again.
        group.process (events, work, 64);
        group.processInactive (64, work);
        group.forgetInactiveStep();
        group.processInactive (64, work);

        for (auto n : calls)
            EXPECT_EQ (n, c.callsPerModuleAfterThreeIdleSteps + 2);
    }
}

/** A module whose inactive step only clears its outputs over the sub-block is skipped while the
    step before it cleared at least as many samples; a longer sub-block, or a processed block in
    between, runs it again. The output is what running every step would leave: zeros over the
    longest inactive sub-block since the last processed one, the block's samples after them. */
TEST (GraphStructure, SubBlockClearingStepsRunAgainWhenTheyWouldClearMore)
{
    class Clearing : public brc::AudioModule
    {
    public:
        Clearing (bool clearsSubBlock, int& calls)
            : AudioModule ([] { brc::ModuleInfo i; i.id = "MasterFx-MasterFx0-Clearing1"; return i; }()),
              declares (clearsSubBlock), inactiveCalls (calls)
        {
            initialise();
        }
        void createPorts() override { addOutput ("out0"); }
        bool isActive() override { return active; }
        void processBlock (EventBuffer&, juce::AudioBuffer<float>&, int) override
        {
            fillRamp (outputs[0]->buffer, 0, 1.0f, 1.0f, 64);
        }
        void processInactive (int numSamples, juce::AudioBuffer<float>&) override
        {
            ++inactiveCalls;
            outputs[0]->buffer.clear (0, juce::jlimit (0, 64, numSamples));
        }
        bool inactiveStepClearsSubBlock() const noexcept override { return declares; }
        bool active = true;

    private:
        const bool declares;
        int& inactiveCalls;
    };

    // A processed block is a length of 0; inactive sub-blocks are their lengths.
    struct Case
    {
        std::vector<int> steps;
        int callsWhenDeclared;
        int zerosAtTheEnd; // the leading zeros of the output after the last step
    };

    const Case cases[] = {
        { { 0, 64, 64, 64 }, 1, 64 },
        { { 0, 32, 64 }, 2, 64 },
        { { 0, 64, 32, 64 }, 1, 64 },
        { { 0, 16, 48, 32, 48 }, 2, 48 },
        { { 0, 32, 0, 32, 16 }, 2, 32 },
        { { 0, 1, 1, 2, 63, 64 }, 4, 64 },
        { { 64, 32, 0, 48, 48 }, 2, 48 },
    };

    for (const auto& c : cases)
        for (const bool declared : { true, false })
        {
            SCOPED_TRACE (::testing::PrintToString (c.steps) + (declared ? " declared" : " plain"));
            int calls = 0;
            brc::AudioGraph::Group group ("MasterFx0");
            auto* module = static_cast<Clearing*> (group.addModule (std::make_unique<Clearing> (declared, calls)));
            juce::AudioBuffer<float> work (4, 64);
            EventBuffer events;
            int inactiveSteps = 0;

            for (const int length : c.steps)
            {
                module->active = length == 0;
                group.process (events, work, length == 0 ? 64 : length);
                inactiveSteps += length == 0 ? 0 : 1;
            }

            EXPECT_EQ (calls, declared ? c.callsWhenDeclared : inactiveSteps);
            const auto& out = module->getOutputs()[0]->buffer;

            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (out.getSample (0, i), i < c.zerosAtTheEnd ? 0.0f : 1.0f + (float) i) << i;
        }
}

/** Every port of a built graph reads and writes samples of its own (the groups gather their
    ports' samples when the graph is built), keeps what its module wrote into it while it was
    made, with its cleared mark, and carries cables inside and across groups, also to a module
    that joined a group after the build. */
TEST (GraphStructure, EveryPortKeepsSamplesOfItsOwnAfterTheBuild)
{
    // Modules numbered 1 write a ramp into their output while they are made; the rest leave
    // their ports silent and marked. A block sums the inputs and copies the first to the output.
    class Ported : public brc::AudioModule
    {
    public:
        explicit Ported (const brc::ModuleInfo& record) : AudioModule (record) { initialise(); }
        void createPorts() override
        {
            addInput ("in0");
            addInput ("in1");
            auto* out = addOutput ("out0");

            if (getInfo().number == 1)
                fillRamp (out->buffer, 0, rampStart (getInfo()), 1.0f, 64);
        }
        void processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples) override
        {
            sumInputs (numSamples);
            outputs[0]->buffer.copyFrom (0, 0, inputs[0]->buffer, 0, 0, numSamples);
        }
        void processInactive (int, juce::AudioBuffer<float>&) override { outputs[0]->buffer.clear(); }
        static float rampStart (const brc::ModuleInfo& record) { return 1000.0f * (float) record.groupIndex + 10.0f * (float) record.number; }
    };

    brc::AudioGraph graph;
    graph.buildAudioGraph ([] (const brc::ModuleInfo& info) { return std::make_unique<Ported> (info); });

    std::vector<brc::Node*> ports (graph.getAllInputs().begin(), graph.getAllInputs().end());
    ports.insert (ports.end(), graph.getAllOutputs().begin(), graph.getAllOutputs().end());
    ASSERT_EQ (ports.size(), 3u * 826u);

    for (auto* port : ports)
    {
        SCOPED_TRACE (port->id);
        const auto& info = port->owner->getInfo();
        const bool written = dynamic_cast<brc::Output*> (port) != nullptr && info.number == 1;
        ASSERT_EQ (port->buffer.getNumChannels(), 1);
        ASSERT_EQ (port->buffer.getNumSamples(), 64);
        EXPECT_EQ (port->buffer.hasBeenCleared(), ! written);

        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (port->buffer.getSample (0, i), written ? Ported::rampStart (info) + (float) i : 0.0f) << i;
    }

    // Each port written with a value of its own reads it back: no two share samples.
    for (size_t p = 0; p < ports.size(); ++p)
        fillRamp (ports[p]->buffer, 0, 100.0f * (float) p, 1.0f / 64.0f, 64);
    for (size_t p = 0; p < ports.size(); ++p)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (ports[p]->buffer.getSample (0, i), 100.0f * (float) p + (float) i / 64.0f) << ports[p]->id << " " << i;

    // An LFO's output reaches the first module of Voice3 (across groups), whose output reaches a
    // module added to Voice3 after the build (its ports are its own) at half gain.
    auto* voice3 = graph.getGroup ("Voice3");
    ASSERT_NE (voice3, nullptr);
    auto* first = voice3->getModules()[0];
    auto& lfoOut = *graph.findModule ("Modulation-Modulation0-Lfo1")->getOutputs()[0];
    brc::ModuleInfo lateInfo = first->getInfo();
    lateInfo.id = "Synth-Voice3-Late1";
    auto* late = voice3->addModule (std::make_unique<Ported> (lateInfo));

    auto& firstIn = *first->getInputs()[0];
    firstIn.cables.add (new brc::AudioCable (&firstIn, &lfoOut));
    auto& lateIn = *late->getInputs()[1];
    auto* halfCable = new brc::AudioCable (&lateIn, first->getOutputs()[0]);
    halfCable->gain = 0.5f;
    lateIn.cables.add (halfCable);
    auto& lateCopy = *late->getInputs()[0];
    lateCopy.cables.add (new brc::AudioCable (&lateCopy, &lfoOut));

    fillRamp (lfoOut.buffer, 0, -1.0f, 0.03125f, 64);
    juce::AudioBuffer<float> work (4, 64);
    EventBuffer events;
    voice3->process (events, work, 64);

    for (int i = 0; i < 64; ++i)
    {
        const float lfo = -1.0f + 0.03125f * (float) i;
        ASSERT_EQ (first->getOutputs()[0]->buffer.getSample (0, i), lfo) << i;
        ASSERT_EQ (lateIn.buffer.getSample (0, i), 0.5f * lfo) << i;
        ASSERT_EQ (late->getOutputs()[0]->buffer.getSample (0, i), lfo) << i;
    }
}

TEST (GraphStructure, TempoAndPrepareReachEveryModule)
{
    CatalogueGraph g ({}, false);

    g.graph.setTempo (97.5f);
    g.graph.prepare (48000.0, 512);

    for (auto* module : g.graph.getAllModules())
    {
        EXPECT_EQ (module->getTempo(), 97.5f) << module->getId();
        EXPECT_EQ (module->getSampleRate(), 48000.0);
        EXPECT_EQ (module->getBlockSize(), 64) << "sub-blocks are never longer than the port buffers";
    }

    // A sample rate that single precision cannot hold goes through it, as the engine's own does.
    g.graph.prepare (44100.123456789, 32);
    EXPECT_EQ (g.graph.getAllModules()[0]->getSampleRate(), (double) 44100.123456789f);
    EXPECT_EQ (g.graph.getAllModules()[0]->getBlockSize(), 32);

    g.graph.setTempo (140.0f);
    g.graph.setTuning (442.0f);
    for (auto* module : g.graph.getAllModules())
    {
        EXPECT_EQ (module->getTempo(), 140.0f);
        EXPECT_EQ (module->getTuningRatio(), 442.0f / 440.0f);
    }
}
} // namespace
