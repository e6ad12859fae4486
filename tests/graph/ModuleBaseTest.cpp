#include "dsp/sources/ModuleConventions.h"
#include "graph/GraphTestSupport.h"
#include "graph/ModuleCatalogue.h"
#include "params/AudioParam.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace orvelle::graphtest;

brc::ModuleInfo makeInfo (const juce::String& id)
{
    brc::ModuleInfo info;
    info.id = id;
    info.type = "Probe";
    info.instance = id.fromLastOccurrenceOf ("-", false, false);
    return info;
}

/** A module that counts the calls it gets and passes "in0" on to "out0". */
class ProbeModule : public brc::AudioModule
{
public:
    ProbeModule (const juce::String& id, int numInputs, int numOutputs)
        : AudioModule (makeInfo (id)), numIns (numInputs), numOuts (numOutputs)
    {
        initialise();
    }

    void createPorts() override
    {
        for (int i = 0; i < numIns; ++i)
            addInput ("in" + juce::String (i));
        for (int i = 0; i < numOuts; ++i)
            addOutput ("out" + juce::String (i));
    }

    bool isActive() override
    {
        ++isActiveCalls;
        return active && AudioModule::isActive();
    }

    void processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples) override
    {
        ++blockCalls;
        sumInputs (numSamples);

        if (! inputs.isEmpty() && ! outputs.isEmpty())
            outputs[0]->buffer.copyFrom (0, 0, inputs[0]->buffer, 0, 0, numSamples);
        else if (! outputs.isEmpty())
            outputs[0]->buffer.getWritePointer (0)[0] = nextValue++;
    }

    void processInactive (int, juce::AudioBuffer<float>&) override
    {
        ++inactiveCalls;
        for (auto* out : outputs)
            out->buffer.clear();
    }

    bool active = true;
    int isActiveCalls = 0, blockCalls = 0, inactiveCalls = 0;
    float nextValue = 1.0f;

private:
    const int numIns, numOuts;
};

/** A probe with inputs only, "Test-Group0-Reader1", that reads its inputs in place or sums them
    into their own buffers. */
class ReaderProbe : public ProbeModule
{
public:
    explicit ReaderProbe (int numInputs, bool inPlace = true)
        : ProbeModule ("Test-Group0-Reader1", numInputs, 0)
    {
        setReadsInputsInPlace (inPlace);
    }
};

//==============================================================================
// sumInputs: one input fed by up to three cables from three sources.
struct SumCase
{
    const char* name;
    std::vector<float> gains;
    int numSamples;
    bool sourcesCleared = false; // the sources carry the cleared mark (and hold zeros)
};

const float nan = std::numeric_limits<float>::quiet_NaN();

const SumCase sumCases[] = {
    { "NoCable", {}, 64 },
    { "GainOne", { 1.0f }, 64 },
    { "GainZero", { 0.0f }, 64 },
    { "NegativeZero", { -0.0f }, 64 },
    { "GainHalf", { 0.5f }, 64 },
    { "Inverted", { -1.0f }, 64 },
    { "NaNGain", { nan }, 64 },
    { "ZeroThenOne", { 0.0f, 1.0f }, 64 },
    { "ZeroThenHalf", { 0.0f, 0.5f }, 64 },
    { "OneThenZero", { 1.0f, 0.0f }, 64 },
    { "AllZero", { 0.0f, 0.0f, 0.0f }, 64 },
    { "HalfHalf", { 0.5f, 0.5f }, 64 },
    { "ThreeMixed", { 0.25f, 1.0f, -2.0f }, 64 },
    { "OneThenNaN", { 1.0f, nan }, 64 },
    { "ShortBlock", { 1.0f, 0.5f }, 17 },
    { "ClearedSourceGainOne", { 1.0f }, 64, true },
    { "ClearedSourcesMixedGains", { 0.5f, 1.0f, -2.0f }, 64, true },
};

void PrintTo (const SumCase& c, std::ostream* os) { *os << c.name; }

class SumInputs : public testing::TestWithParam<SumCase> {};

TEST_P (SumInputs, IsTheGainWeightedSumOfTheSources)
{
    const auto& c = GetParam();
    ProbeModule target ("Test-Group0-Target1", 1, 0);
    std::vector<std::unique_ptr<ProbeModule>> sources;
    auto& in = *target.getInputs()[0];

    // The input starts with stale samples from an earlier block.
    fillRamp (in.buffer, 0, 100.0f, 1.0f, 64);
    const juce::AudioBuffer<float> before (in.buffer);

    for (size_t k = 0; k < c.gains.size(); ++k)
    {
        sources.push_back (std::make_unique<ProbeModule> ("Test-Group0-Source" + juce::String ((int) k), 0, 1));
        auto& out = *sources.back()->getOutputs()[0];

        if (c.sourcesCleared)
            out.buffer.clear();
        else
            fillRamp (out.buffer, 0, (float) k + 1.0f, 0.125f * (float) (k + 1), 64);

        // The summing plan copies the gain when the cable joins the input.
        auto* cable = new brc::AudioCable (&in, &out);
        cable->gain = c.gains[k];
        in.cables.add (cable);
    }

    target.sumInputs (c.numSamples);

    // The independent expectation: the sum of g * x over every cable whose gain is not exactly 0.
    bool nothingAdded = true;
    for (int i = 0; i < 64; ++i)
    {
        double expected = 0.0;
        for (size_t k = 0; k < c.gains.size(); ++k)
            if (c.gains[k] != 0.0f)
                expected += (double) c.gains[k] * (double) sources[k]->getOutputs()[0]->buffer.getSample (0, i);

        const float actual = in.buffer.getSample (0, i);

        if (c.gains.empty() || i >= c.numSamples)
            EXPECT_EQ (actual, before.getSample (0, i)) << "sample " << i << " must keep its old value";
        else if (std::isnan (expected))
            EXPECT_TRUE (std::isnan (actual)) << i;
        else
            EXPECT_NEAR (actual, expected, 1.0e-6) << "sample " << i;
    }

    // Nothing reaches the input when every cable has gain 0 or a silent (marked) source: the
    // input then carries the mark itself.
    for (auto g : c.gains)
        nothingAdded = nothingAdded && (g == 0.0f || c.sourcesCleared);

    if (c.gains.empty())
        EXPECT_FALSE (in.buffer.hasBeenCleared()) << "an input without cables keeps its mark";
    else
        EXPECT_EQ (in.buffer.hasBeenCleared(), nothingAdded);
}

INSTANTIATE_TEST_SUITE_P (ModuleBase, SumInputs, testing::ValuesIn (sumCases),
                          [] (const testing::TestParamInfo<SumCase>& caseInfo) { return std::string (caseInfo.param.name); });

TEST (ModuleBase, GainOneCopiesBitExactly)
{
    ProbeModule target ("Test-Group0-Target1", 1, 0);
    ProbeModule source ("Test-Group0-Source1", 0, 1);
    auto& in = *target.getInputs()[0];
    auto& out = *source.getOutputs()[0];
    juce::Random random (7);

    for (int i = 0; i < 64; ++i)
        out.buffer.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);

    in.cables.add (new brc::AudioCable (&in, &out));
    target.sumInputs (64);

    EXPECT_EQ (std::memcmp (in.buffer.getReadPointer (0), out.buffer.getReadPointer (0), 64 * sizeof (float)), 0);
}

/** A module that reads its inputs in place gets, for an input whose only sounding cable has gain
    1, that cable's source itself, whatever silent cables lie beside it; otherwise the input's own
    buffer with the sum. Block after block over one input of three cables, the samples it reads
    equal to the bit the sum in cable order, the mark tells silence, and a block that sums never
    leaves the input pointing at the source an earlier block read in place. */
TEST (ModuleBase, AnInputReadInPlaceIsItsOneSoundingSourceElseTheSum)
{
    ReaderProbe target (1);
    auto& in = *target.getInputs()[0];
    const float gains[] = { 1.0f, 0.5f, 1.0f };
    std::vector<std::unique_ptr<ProbeModule>> sources;

    for (int k = 0; k < 3; ++k)
    {
        sources.push_back (std::make_unique<ProbeModule> ("Test-Group1-Source" + juce::String (k), 0, 1));
        auto* cable = new brc::AudioCable (&in, sources.back()->getOutputs()[0]);
        cable->gain = gains[k];
        in.cables.add (cable);
    }

    struct Block
    {
        bool sounds[3];
        int readInPlace; // the source read in place, or -1 for the input's own buffer
    };

    const Block blocks[] = {
        { { true, false, false }, 0 },  { { true, false, true }, -1 }, { { false, false, false }, -1 },
        { { false, false, true }, 2 },  { { false, true, false }, -1 }, { { false, true, true }, -1 },
        { { true, true, false }, -1 },  { { false, false, true }, 2 },  { { true, true, true }, -1 },
    };

    for (size_t b = 0; b < std::size (blocks); ++b)
    {
        const auto& block = blocks[b];

        for (int k = 0; k < 3; ++k)
        {
            auto& out = sources[(size_t) k]->getOutputs()[0]->buffer;

            if (block.sounds[k])
                fillRamp (out, 0, 0.1f * (float) (k + 1) + (float) b, 0.0371f * (float) (k + 2), 64);
            else
                out.clear();
        }

        target.sumInputs (64);
        const auto& read = in.samples();

        if (block.readInPlace >= 0)
            EXPECT_EQ (&read, &sources[(size_t) block.readInPlace]->getOutputs()[0]->buffer) << "block " << b;
        else
            EXPECT_EQ (&read, &in.buffer) << "block " << b;

        bool anySounds = false;

        for (int i = 0; i < 64; ++i)
        {
            float expected = 0.0f;
            bool first = true;

            for (int k = 0; k < 3; ++k)
            {
                if (! block.sounds[k])
                    continue;

                const float x = sources[(size_t) k]->getOutputs()[0]->buffer.getSample (0, i);
                const float term = gains[k] == 1.0f ? x : x * gains[k];
                expected = first ? term : expected + term;
                first = false;
                anySounds = true;
            }

            const float actual = read.getSample (0, i);
            EXPECT_EQ (std::memcmp (&actual, &expected, sizeof (float)), 0) << "block " << b << ", sample " << i;
        }

        EXPECT_EQ (read.hasBeenCleared(), ! anySounds) << "block " << b;
    }
}

/** The one-value mark: a writer in its own group that marks its port when it fills it with one
    value, and forgets it when it writes a ramp (in a block, or in an inactive step that writes
    against its contract); a second writer in another group that never marks; a reader in place
    whose one sounding source moves from one to the other, or that sums both. The answer asked of
    the input is the answer of reading its samples, block after block: a mark never outlives the
    writer's step that made it. */
TEST (ModuleBase, AOneValueMarkHoldsOnlyForTheStepOfTheWriterThatMadeIt)
{
    enum class Write { markedFill, fill, ramp, clear };

    class Writer : public ProbeModule
    {
    public:
        explicit Writer (const juce::String& id)
            : ProbeModule (id, 0, 1)
        {
        }

        void processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples) override
        {
            sumInputs (numSamples);
            auto& out = *outputs[0];

            if (write == Write::clear)
                out.buffer.clear();
            else if (write == Write::ramp)
                fillRamp (out.buffer, 0, value, 0.25f, numSamples);
            else
                juce::FloatVectorOperations::fill (out.buffer.getWritePointer (0), value, numSamples);

            if (write == Write::markedFill)
                markHoldsOneValue (out);
        }

        void processInactive (int numSamples, juce::AudioBuffer<float>&) override
        {
            fillRamp (outputs[0]->buffer, 0, value, 0.5f, numSamples);
        }

        Write write = Write::clear;
        float value = 1.0f;
    };

    brc::AudioGraph::Group marking ("Group1"), plain ("Group2");
    auto* w = static_cast<Writer*> (marking.addModule (std::make_unique<Writer> ("Test-Group1-Writer1")));
    auto* v = static_cast<Writer*> (plain.addModule (std::make_unique<Writer> ("Test-Group2-Writer1")));
    ReaderProbe reader (1);
    auto& in = *reader.getInputs()[0];
    in.cables.add (new brc::AudioCable (&in, w->getOutputs()[0]));
    in.cables.add (new brc::AudioCable (&in, v->getOutputs()[0]));

    struct Block
    {
        const char* what;
        Write w;
        bool wActive;
        Write v;
        bool holdsOneValue;
    };

    const Block blocks[] = {
        { "marked fill read in place", Write::markedFill, true, Write::clear, true },
        { "the marking writer's ramp, unmarked", Write::ramp, true, Write::clear, false },
        { "marked again", Write::markedFill, true, Write::clear, true },
        { "the other writer's ramp read in place", Write::clear, true, Write::ramp, false },
        { "marked fill summed with a ramp", Write::markedFill, true, Write::ramp, false },
        { "marked, then an inactive step's ramp", Write::markedFill, false, Write::clear, false },
        { "marked fill summed with a fill", Write::markedFill, true, Write::fill, true },
        { "an unmarked fill read in place", Write::fill, true, Write::clear, true },
        { "the other writer's ramp after a mark", Write::markedFill, true, Write::ramp, false },
        { "nothing sounds", Write::clear, true, Write::clear, true },
    };

    juce::AudioBuffer<float> work (4, 64);
    EventBuffer events;

    for (size_t b = 0; b < std::size (blocks); ++b)
    {
        const auto& block = blocks[b];
        w->write = block.w;
        w->value = 0.5f + (float) b;
        v->write = block.v;
        v->value = -0.25f - (float) b;

        // A block in which the marking writer is inactive follows one in which it marked.
        w->active = true;

        if (! block.wActive)
        {
            marking.process (events, work, 64);
            w->active = false;
        }

        marking.process (events, work, 64);
        plain.process (events, work, 64);
        reader.sumInputs (64);

        const auto& read = in.samples();
        const bool scanned = brc::holdsOneValue (read.getReadPointer (0), 64);
        EXPECT_EQ (scanned, block.holdsOneValue) << block.what;
        EXPECT_EQ (brc::holdsOneValue (in, 64), scanned) << block.what;
        EXPECT_EQ (brc::holdsOneValue (in, 64), scanned) << block.what << ", asked again";
    }
}

/** What an input of a module that reads in place holds after sumInputs, checked from its cables
    alone: the source port itself when its one cable has gain 1, or when exactly one cable adds
    anything (a source that sounds, a gain other than 0) and its gain is 1; else its own buffer.
    Either way the samples are, to the bit, the sum of the cables that add, in cable order. An
    input of a module that does not read in place always reads its own buffer. */
void expectReadsItsCables (const brc::Input& input, const std::function<bool (const brc::Node*)>& isSilent,
                           const std::string& what, bool readsInPlace = true)
{
    const auto& read = input.samples();
    const auto& cables = input.cables;
    const brc::AudioCable* adding = nullptr;
    int numAdding = 0;

    for (auto* cable : cables)
        if (! isSilent (cable->source) && cable->getGain() != 0.0f)
        {
            adding = cable;
            ++numAdding;
        }

    const auto* inPlace = cables.size() == 1 && cables[0]->getGain() == 1.0f ? cables[0]
                          : numAdding == 1 && adding->getGain() == 1.0f       ? adding
                                                                              : nullptr;

    if (inPlace != nullptr && readsInPlace)
        EXPECT_EQ (&read, &inPlace->source->buffer) << what;
    else
        EXPECT_EQ (&read, &input.buffer) << what;

    for (int s = 0; s < 64; ++s)
    {
        float expected = 0.0f;
        bool first = true;

        for (auto* cable : cables)
        {
            const float g = cable->getGain();

            if (g == 0.0f || isSilent (cable->source))
                continue;

            const float x = cable->source->buffer.getSample (0, s);
            const float term = g == 1.0f ? x : x * g;
            expected = first ? term : expected + term;
            first = false;
        }

        const float actual = read.getSample (0, s);
        ASSERT_EQ (std::memcmp (&actual, &expected, sizeof (float)), 0) << what << ", sample " << s;
    }
}

/** A reader module and the one-output sources its cables come from, for the tests of the summing
    plan: the cables are laid and their gains changed as the node manager does, through the told
    operations. */
struct ProbeWiring
{
    ProbeWiring (ProbeModule& readerModule, int numSources)
        : reader (readerModule)
    {
        for (int k = 0; k < numSources; ++k)
            sources.push_back (std::make_unique<ProbeModule> ("Test-Group1-Source" + juce::String (k), 0, 1));
    }

    brc::Output& source (int k) const { return *sources[(size_t) k]->getOutputs()[0]; }
    brc::Input& input (int i) const { return *reader.getInputs()[i]; }

    brc::AudioCable* lay (int in, int from, float gain = 1.0f)
    {
        auto* cable = new brc::AudioCable (&input (in), &source (from));
        cable->gain = gain;
        input (in).cables.add (cable);
        return cable;
    }

    void setGain (int in, int cable, float gain)
    {
        auto* changed = input (in).cables[cable];
        changed->gain = gain;
        reader.cableGainChanged (*changed);
    }

    ProbeModule& reader;
    std::vector<std::unique_ptr<ProbeModule>> sources;
};

/** A change told to a ProbeWiring between blocks, and the sources that fall silent (cleared)
    in the blocks after it. */
struct WiringStep
{
    const char* what;
    std::function<void()> change;
    std::vector<int> silentSources;

    /** Whether port is one of the wiring's sources that this step silences. */
    bool silences (const ProbeWiring& wiring, const brc::Node* port) const
    {
        for (int k : silentSources)
            if (port == &wiring.source (k))
                return true;

        return false;
    }

    /** Clears each source this step silences and fills every other source k with a ramp of its
        own: from startStep * (k + 1) + offset, rising by slopeStep * (k + slopeOffset) a sample. */
    void fillSources (const ProbeWiring& wiring, float startStep, float offset, float slopeStep, int slopeOffset) const
    {
        for (int k = 0; k < (int) wiring.sources.size(); ++k)
        {
            if (silences (wiring, &wiring.source (k)))
                wiring.source (k).buffer.clear();
            else
                fillRamp (wiring.source (k).buffer, 0, startStep * (float) (k + 1) + offset, slopeStep * (float) (k + slopeOffset), 64);
        }
    }
};

/** Several inputs of one module that reads in place, block after block: inputs of one cable
    among inputs of several (in any order of declaration), gains that leave 1 and come back while
    the plan stands, a cable laid on a live input and one taken away. Each input reads, to the
    bit, the sum of its own cables in cable order (its source itself when that is one cable of
    gain 1), and an input without cables keeps its samples. */
TEST (ModuleBase, EveryInputOfAPlanReadsItsOwnCablesWhileGainsAndCablesChange)
{
    ReaderProbe target (5);
    ProbeWiring wiring (target, 6);

    // in0: two cables; in1, in2 and in4: one cable each; in3: none.

    wiring.lay (0, 0, 1.0f);
    wiring.lay (0, 1, 0.5f);
    auto* single = wiring.lay (1, 2, 1.0f);
    wiring.lay (2, 3, 1.0f);
    wiring.lay (4, 4, 1.0f);
    fillRamp (wiring.input (3).buffer, 0, -7.0f, 0.25f, 64);
    const juce::AudioBuffer<float> untouched (wiring.input (3).buffer);

    const WiringStep steps[] = {
        { "as laid", [] {}, {} },
        { "in0's second source silent", [] {}, { 1 } },
        { "in0's first source silent", [] {}, { 0 } },
        { "in0's sources both silent, in1's too", [] {}, { 0, 1, 2 } },
        { "in1's gain leaves 1", [&] { single->gain = -1.5f; target.cableGainChanged (*single); }, {} },
        { "in1's gain leaves 1, in0's second source silent", [] {}, { 1 } },
        { "in1's gain is 1 again", [&] { single->gain = 1.0f; target.cableGainChanged (*single); }, {} },
        { "in1's gain 0", [&] { single->gain = 0.0f; target.cableGainChanged (*single); }, {} },
        { "in1's gain 1, a cable joins in2", [&] { single->gain = 1.0f; target.cableGainChanged (*single); wiring.lay (2, 5, 0.25f); }, {} },
        { "in2's new source silent, in0's second too", [] {}, { 1, 5 } },
        { "in2's first source silent, in0's second too", [] {}, { 1, 3 } },
        { "in0 loses its first cable", [&] { wiring.input (0).cables.remove (0); }, {} },
    };

    for (size_t b = 0; b < std::size (steps); ++b)
    {
        steps[b].change();
        const auto isSilent = [&] (const brc::Node* port) { return steps[b].silences (wiring, port); };
        steps[b].fillSources (wiring, 0.3f, (float) b, 0.0173f, 2);

        target.sumInputs (64);

        for (int i = 0; i < 5; ++i)
        {
            auto& input = wiring.input (i);
            const auto& read = input.samples();

            if (input.cables.isEmpty())
            {
                EXPECT_EQ (&read, &input.buffer) << steps[b].what;
                EXPECT_EQ (std::memcmp (read.getReadPointer (0), untouched.getReadPointer (0), 64 * sizeof (float)), 0)
                    << steps[b].what << ": an input without cables keeps its samples";
                continue;
            }

            expectReadsItsCables (input, isSilent, steps[b].what + std::string (", in") + std::to_string (i));
        }
    }
}

/** The one-cable inputs of a module that reads in place are pointed at their sources once and
    again only after a gain change or a new plan: a module whose inputs are all of that kind
    passes its sum by while nothing changes. Each change below is followed by three blocks, the
    sources writing new samples each time (or falling silent), and every input must read what
    its cables give: a gain leaving 1 on the first, the middle and the last input, coming back,
    a cable taken away and laid again, and an input gaining a second cable. */
TEST (ModuleBase, AOneCableInputIsToldAgainAfterEachGainChangeAndEachNewPlan)
{
    ReaderProbe target (3);
    ProbeWiring wiring (target, 5);

    for (int i = 0; i < 3; ++i)
        wiring.lay (i, i);

    const WiringStep steps[] = {
        { "as laid", [] {}, {} },
        { "in2's source silent", [] {}, { 2 } },
        { "in0's gain leaves 1", [&] { wiring.setGain (0, 0, 0.5f); }, {} },
        { "in0's gain is 1 again", [&] { wiring.setGain (0, 0, 1.0f); }, {} },
        { "in1's gain -1", [&] { wiring.setGain (1, 0, -1.0f); }, {} },
        { "in1's gain 1, in2's 0", [&] { wiring.setGain (1, 0, 1.0f); wiring.setGain (2, 0, 0.0f); }, {} },
        { "in2's gain 1 again", [&] { wiring.setGain (2, 0, 1.0f); }, { 0 } },
        { "in1 loses its cable", [&] { wiring.input (1).cables.remove (0); }, {} },
        { "in1 gets a cable again", [&] { wiring.lay (1, 3); }, {} },
        { "in1's new cable at 0.25", [&] { wiring.setGain (1, 0, 0.25f); }, {} },
        { "in1's gain 1, in0 gets a second cable", [&] { wiring.setGain (1, 0, 1.0f); wiring.lay (0, 4); }, {} },
        { "in0's first source silent", [] {}, { 0 } },
        { "in0 loses its first cable", [&] { wiring.input (0).cables.remove (0); }, {} },
    };

    int block = 0;

    for (const auto& step : steps)
    {
        step.change();
        const auto isSilent = [&step, &wiring] (const brc::Node* port) { return step.silences (wiring, port); };

        for (int repeat = 0; repeat < 3; ++repeat, ++block)
        {
            step.fillSources (wiring, 0.7f, -(float) block, 0.0219f, 3);

            target.sumInputs (64);

            for (int i = 0; i < 3; ++i)
            {
                const auto what = step.what + std::string (", block ") + std::to_string (repeat) + ", in" + std::to_string (i);

                if (wiring.input (i).cables.isEmpty())
                    EXPECT_EQ (&wiring.input (i).samples(), &wiring.input (i).buffer) << what;
                else
                    expectReadsItsCables (wiring.input (i), isSilent, what);
            }
        }
    }
}

/** A plan is made again, whole, at every told change of the cable lists, and keeps each cable's
    gain beside its own source whatever the shape: inputs of one, two and three cables side by
    side, the one sounding source moving from cable to cable, a gain leaving 1 and coming back on
    a cable between others, every cable taken away (an empty plan, summed twice), cables laid
    again in another shape on other inputs, a gain told after an input's list changed. Each
    change is followed by two blocks whose sources write new samples or fall silent, and every
    input must read exactly what its cables give, for a module that reads in place and for one
    that sums. */
TEST (ModuleBase, APlanMadeAgainKeepsEachCableWithItsOwnGainAndSource)
{
    for (const bool inPlace : { true, false })
    {
        SCOPED_TRACE (inPlace ? "read in place" : "summed");
        ReaderProbe target (4, inPlace);
        ProbeWiring wiring (target, 6);

        // in0: two cables; in1: one; in2: three; in3: none.
        wiring.lay (0, 0, 1.0f);
        wiring.lay (0, 1, 0.5f);
        wiring.lay (1, 2, 1.0f);
        wiring.lay (2, 3, 1.0f);
        wiring.lay (2, 4, 1.0f);
        wiring.lay (2, 5, 1.0f);

        const auto clearAll = [&]
        {
            for (int i = 0; i < 4; ++i)
                wiring.input (i).cables.clear();
        };

        const WiringStep steps[] = {
            { "as laid", [] {}, {} },
            { "in2's middle source alone sounds", [] {}, { 3, 5 } },
            { "in2's middle source alone sounds, in0's first", [] {}, { 1, 3, 5 } },
            { "in2's last source alone sounds, in0's first", [] {}, { 1, 3, 4 } },
            { "in2's first source alone sounds, in0's first", [] {}, { 1, 4, 5 } },
            { "in2's middle cable at gain 0", [&] { wiring.setGain (2, 1, 0.0f); }, { 3 } },
            { "in2's middle cable at gain 1 again", [&] { wiring.setGain (2, 1, 1.0f); }, { 3, 5 } },
            { "in2's last cable at -2, in1's at 0.75", [&] { wiring.setGain (2, 2, -2.0f); wiring.setGain (1, 0, 0.75f); }, { 4 } },
            { "every cable taken away", clearAll, {} },
            { "nothing told after the empty plan", [] {}, {} },
            { "laid again on in3, in0 and in2", [&] {
                  wiring.lay (3, 5, 1.0f);
                  wiring.lay (3, 0, 0.25f);
                  wiring.lay (3, 4, 1.0f);
                  wiring.lay (0, 1, 1.0f);
                  wiring.lay (2, 2, 2.0f);
              }, {} },
            { "in3's second cable at 1, its others silent", [&] { wiring.setGain (3, 1, 1.0f); }, { 5, 4 } },
            { "in0's cable taken away, in1 laid at gain 0", [&] { wiring.input (0).cables.remove (0); wiring.lay (1, 3, 0.0f); }, {} },
            { "in1's gain 1, in3 loses its first cable", [&] { wiring.setGain (1, 0, 1.0f); wiring.input (3).cables.remove (0); }, { 0 } },
            { "in3's cables at 0.5 and 1", [&] { wiring.setGain (3, 0, 0.5f); wiring.setGain (3, 1, 1.0f); }, {} },
        };

        int block = 0;

        for (const auto& step : steps)
        {
            step.change();
            const auto isSilent = [&step, &wiring] (const brc::Node* port) { return step.silences (wiring, port); };

            for (int repeat = 0; repeat < 2; ++repeat, ++block)
            {
                step.fillSources (wiring, 0.45f, -0.3f * (float) block, 0.0137f, 2);

                for (int i = 0; i < 4; ++i)
                    if (wiring.input (i).cables.isEmpty())
                        fillRamp (wiring.input (i).buffer, 0, -3.0f - (float) i - (float) block, 0.125f, 64);

                const juce::AudioBuffer<float> before[] = { wiring.input (0).buffer, wiring.input (1).buffer,
                                                            wiring.input (2).buffer, wiring.input (3).buffer };
                target.sumInputs (64);

                for (int i = 0; i < 4; ++i)
                {
                    const auto what = step.what + std::string (", block ") + std::to_string (repeat) + ", in" + std::to_string (i);
                    auto& input = wiring.input (i);

                    if (input.cables.isEmpty())
                    {
                        EXPECT_EQ (&input.samples(), &input.buffer) << what;
                        EXPECT_EQ (std::memcmp (input.buffer.getReadPointer (0), before[i].getReadPointer (0), 64 * sizeof (float)), 0)
                            << what << ": an input without cables keeps its samples";
                    }
                    else
                    {
                        expectReadsItsCables (input, isSilent, what, inPlace);
                    }
                }
            }
        }
    }
}

/** A block-rate read of an input by its place (firstSample and firstSampleUnlessCleared with
    the module and the index) skips the in-place pointer of an input without a cable: it must
    give, to the bit, what the plain reads of the input give (the samples it delivers) through
    every told change of the cable lists: a cable laid on an input that had none, taken away,
    lists swapped and cleared, gains set to 0 and back, another input's change making a new plan,
    for inputs that read in place and for inputs that do not. An input past the first 32 is
    never taken for one without a cable. Between blocks the inputs without cables are filled or
    cleared by hand, and the sources fall silent now and then. */
TEST (ModuleBase, ABlockRateReadByPlaceFollowsEveryToldChangeOfTheCables)
{
    for (const bool inPlace : { true, false })
    {
        SCOPED_TRACE (inPlace ? "read in place" : "summed");
        ReaderProbe target (35, inPlace);
        ProbeWiring wiring (target, 4);
        juce::OwnedArray<brc::AudioCable> spare;

        struct Step
        {
            const char* what;
            std::function<void()> change;
        };

        const Step steps[] = {
            { "no cables anywhere", [] {} },
            { "a cable laid on in0", [&] { wiring.lay (0, 0, 1.0f); } },
            { "in0's cable at gain 0", [&] { wiring.setGain (0, 0, 0.0f); } },
            { "in0's cable at gain 1 again", [&] { wiring.setGain (0, 0, 1.0f); } },
            { "a cable laid on in31 at 0.5, a new plan for in0", [&] { wiring.lay (31, 1, 0.5f); } },
            { "cables laid on in32 and in34", [&] { wiring.lay (32, 2, 1.0f); wiring.lay (34, 3, 1.0f); } },
            { "a second cable on in0", [&] { wiring.lay (0, 2, 1.0f); } },
            { "in0 loses its first cable", [&] { wiring.input (0).cables.remove (0); } },
            { "in31's cable taken away", [&] { wiring.input (31).cables.clear(); } },
            { "in7 takes a list of one cable", [&] {
                  spare.add (new brc::AudioCable (&wiring.input (7), &wiring.source (3)));
                  wiring.input (7).cables.swapWith (spare);
              } },
            { "in7 gives its list back, in0 cleared", [&] { wiring.input (7).cables.swapWith (spare); wiring.input (0).cables.clear(); } },
            { "in32 and in34 taken away, a cable on in5 at gain 0", [&] {
                  wiring.input (32).cables.clear();
                  wiring.input (34).cables.clear();
                  wiring.lay (5, 0, 0.0f);
              } },
            { "in5's gain 1", [&] { wiring.setGain (5, 0, 1.0f); } },
            { "as it was", [] {} },
        };

        for (size_t b = 0; b < std::size (steps); ++b)
        {
            steps[b].change();

            for (int k = 0; k < 4; ++k)
            {
                if ((b + (size_t) k) % 5 == 3)
                    wiring.source (k).buffer.clear();
                else
                    fillRamp (wiring.source (k).buffer, 0, 0.2f * (float) (k + 1) + 0.01f * (float) b, 0.001f, 64);
            }

            for (int i = 0; i < target.getInputs().size(); ++i)
                if (wiring.input (i).cables.isEmpty() && (b + (size_t) i) % 3 != 0)
                {
                    if ((b + (size_t) i) % 3 == 1)
                        wiring.input (i).buffer.clear();
                    else
                        fillRamp (wiring.input (i).buffer, 0, -0.5f + 0.03f * (float) i + 0.1f * (float) b, 0.002f, 64);
                }

            target.sumInputs (64);

            for (int i = 0; i < target.getInputs().size(); ++i)
            {
                const auto what = steps[b].what + std::string (", in") + std::to_string (i);
                const auto& input = wiring.input (i);
                const float delivered = input.samples().getSample (0, 0);

                EXPECT_EQ (target.inputHasNoCable (i), i < brc::AudioModule::maxInputsKnownUncabled && input.cables.isEmpty()) << what;
                EXPECT_EQ (orvelle::test::bitsOf (brc::firstSample (target, i, input)), orvelle::test::bitsOf (delivered)) << what;
                EXPECT_EQ (orvelle::test::bitsOf (brc::firstSampleUnlessCleared (target, i, input)),
                           orvelle::test::bitsOf (brc::firstSampleUnlessCleared (input)))
                    << what;
            }
        }
    }
}

TEST (ModuleBase, PortsNeverHadACableReadSilenceAndCarryTheMark)
{
    ProbeModule module ("MasterFx-MasterFx0-Limiter1", 1, 1);
    const auto& in = *module.getInputs()[0];

    EXPECT_EQ (in.id, "MasterFx-MasterFx0-Limiter1-in0");
    EXPECT_EQ (in.type, "Audio");
    EXPECT_EQ (in.getPortName(), "in0");
    EXPECT_EQ (in.owner, &module);
    EXPECT_EQ (in.buffer.getNumChannels(), 1);
    EXPECT_EQ (in.buffer.getNumSamples(), 64);
    EXPECT_TRUE (in.buffer.hasBeenCleared());
    EXPECT_EQ (in.buffer.getMagnitude (0, 0, 64), 0.0f);

    module.sumInputs (64);
    EXPECT_TRUE (in.buffer.hasBeenCleared());
}

TEST (ModuleBase, ContextDefaultsAndSetters)
{
    ProbeModule module ("Test-Group0-Probe1", 0, 0);

    EXPECT_EQ (module.getSampleRate(), 44100.0);
    EXPECT_EQ (module.getInverseSampleRate(), (double) (1.0f / 44100.0f));
    EXPECT_EQ (module.getBlockSize(), 64);
    EXPECT_EQ (module.getTuningRatio(), 1.0f);
    EXPECT_EQ (module.getTempo(), 120.0f);
    EXPECT_EQ (module.getNumChannels(), 2);
    EXPECT_EQ (module.getChannelOffset(), 0);
    EXPECT_EQ (module.getEnableParam(), nullptr);
    EXPECT_FALSE (module.isDisabled());

    module.prepare (48000.0, 64);
    EXPECT_EQ (module.getSampleRate(), 48000.0);
    EXPECT_EQ (module.getInverseSampleRate(), 1.0 / 48000.0);
    EXPECT_EQ (module.getBlockSize(), 64);

    module.setTuning (442.0f);
    EXPECT_EQ (module.getTuningRatio(), 442.0f / 440.0f);

    module.setTempo (90.0f);
    EXPECT_EQ (module.getTempo(), 90.0f);
}

//==============================================================================
struct LevelFixture : public testing::Test
{
    LevelFixture()
    {
        auto groupA = std::make_unique<brc::AudioGraph::Group> ("GroupA");
        auto groupB = std::make_unique<brc::AudioGraph::Group> ("GroupB");
        first = static_cast<ProbeModule*> (groupA->addModule (std::make_unique<ProbeModule> ("L-GroupA-First1", 1, 1)));
        second = static_cast<ProbeModule*> (groupA->addModule (std::make_unique<ProbeModule> ("L-GroupA-Second1", 0, 1)));
        third = static_cast<ProbeModule*> (groupB->addModule (std::make_unique<ProbeModule> ("L-GroupB-Third1", 1, 1)));
        level.addGroup (std::move (groupA));
        level.addGroup (std::move (groupB));
    }

    juce::AudioBuffer<float> work { 4, 64 };
    EventBuffer events;
    brc::AudioGraph::Level level { "L" };
    ProbeModule* first = nullptr;
    ProbeModule* second = nullptr;
    ProbeModule* third = nullptr;
};

TEST_F (LevelFixture, EveryModuleGetsExactlyOneCallAndIsAskedOnce)
{
    second->active = false;
    third->setDisabled (true);

    level.process (events, work, 64);

    for (auto* module : { first, second, third })
    {
        EXPECT_EQ (module->isActiveCalls, 1);
        EXPECT_EQ (module->blockCalls + module->inactiveCalls, 1);
    }

    EXPECT_EQ (first->blockCalls, 1);
    EXPECT_EQ (second->inactiveCalls, 1);
    EXPECT_EQ (third->inactiveCalls, 1) << "a disabled module gets the inactive step although it is active";
}

TEST_F (LevelFixture, AModuleBeforeItsSourceHearsThePreviousSubBlock)
{
    // first (rendered before second) reads second's output: a feedback path of one sub-block.
    auto& in = *first->getInputs()[0];
    in.cables.add (new brc::AudioCable (&in, second->getOutputs()[0]));
    // third (rendered after second) reads it in the same sub-block.
    auto& later = *third->getInputs()[0];
    later.cables.add (new brc::AudioCable (&later, second->getOutputs()[0]));

    for (int block = 1; block <= 3; ++block)
    {
        level.process (events, work, 64);
        EXPECT_EQ (in.buffer.getSample (0, 0), (float) (block - 1));
        EXPECT_EQ (later.buffer.getSample (0, 0), (float) block);
    }
}

/** A group that has rendered takes more modules (its table of modules grows and moves): every
    module keeps its disabled flag, set before the move or after it, and the same step of several
    groups at once (the voices' lockstep) renders what each group's own pass renders, also where
    the groups have different numbers of modules. */
TEST (ModuleBase, ModulesAddedToALiveGroupKeepTheirFlagsAndTheirSteps)
{
    brc::AudioGraph::Group stepped ("Voice0"), whole ("Voice1");
    std::vector<ProbeModule*> steppedModules, wholeModules;

    const auto add = [] (brc::AudioGraph::Group& group, std::vector<ProbeModule*>& list)
    {
        const auto id = "Synth-" + group.getName() + "-Probe" + juce::String ((int) list.size());
        list.push_back (static_cast<ProbeModule*> (group.addModule (std::make_unique<ProbeModule> (id, 0, 1))));
    };

    for (int m = 0; m < 3; ++m)
    {
        add (stepped, steppedModules);
        add (whole, wholeModules);
    }

    juce::AudioBuffer<float> work (4, 64);
    EventBuffer eventsA, eventsB;
    whole.process (eventsB, work, 64);
    stepped.process (eventsA, work, 64);

    steppedModules[1]->setDisabled (true);
    wholeModules[1]->setDisabled (true);

    // Past the first table's room; the lockstep group gets one more than the other.
    for (int m = 3; m < 20; ++m)
    {
        add (stepped, steppedModules);
        add (whole, wholeModules);
    }

    add (stepped, steppedModules);
    steppedModules[0]->setDisabled (true);
    wholeModules[0]->setDisabled (true);
    steppedModules[2]->active = false;
    wholeModules[2]->active = false;

    brc::AudioGraph::Group* groups[] = { &stepped, &whole };
    EventBuffer* events[] = { &eventsA, &eventsB };
    stepped.beginSteps();
    whole.beginSteps();

    for (int m = 0; m < 22; ++m)
        brc::AudioGraph::Group::processSteps (m, groups, events, 2, work, 64);

    whole.process (eventsB, work, 64);

    for (size_t m = 0; m < steppedModules.size(); ++m)
    {
        // The first three: two disabled and one inactive since the first block.
        const bool off = m < 3;
        const auto* a = steppedModules[m];
        EXPECT_EQ (a->blockCalls, 1) << "module " << m;
        EXPECT_EQ (a->inactiveCalls, off ? 1 : 0) << "module " << m;

        if (m < wholeModules.size())
        {
            const auto* b = wholeModules[m];
            EXPECT_EQ (b->blockCalls, off ? 1 : 2) << "module " << m;
            EXPECT_EQ (b->inactiveCalls, off ? 2 : 0) << "module " << m;
        }
    }
}

/** A group tells a module's activity from the rule the module declared, without asking it: for
    every rule and every value of its enable and switch parameters (0, 0.5, NaN, 1, or no
    enable parameter), a group's own pass and the lockstep's steps render the module exactly when
    the module's own answer says it is active. */
TEST (ModuleBase, GroupsFollowEachDeclaredActivityRuleAsTheModuleAnswersIt)
{
    using Rule = brc::AudioModule::ActivityRule;
    const float values[] = { 0.0f, 0.5f, nan, 1.0f };

    // A parameter whose plain value is exactly the one the case sets (a third of the
    // normalised range between entries of values).
    juce::NormalisableRange<float> oddValues (
        0.0f, 1.0f, [&values] (float, float, float v) { return values[juce::jlimit (0, 3, (int) std::lround (v * 3.0f))]; },
        [] (float, float, float plain) { return plain; });

    juce::ValueTree tree ("PARAMS");
    brc::FloatParam enable (tree, nullptr, "Test-Enable", "Enable", oddValues, 1, 1.0f, {}, nullptr, nullptr, false);
    brc::FloatParam onSwitch (tree, nullptr, "Test-Switch", "Switch", oddValues, 1, 1.0f, {}, nullptr, nullptr, false);

    class RuleProbe : public ProbeModule
    {
    public:
        RuleProbe (const juce::String& id, Rule rule, brc::AudioParam* enabler, brc::AudioParam* switchParam)
            : ProbeModule (id, 0, 1), switchParameter (switchParam)
        {
            setEnableParam (enabler);
            declareActivity (rule, switchParam);
            answersSwitch = rule == Rule::switched;
            answersAlways = rule == Rule::always;
        }

        // The module's own answer, written from the rule's words.
        bool isActive() override
        {
            ++isActiveCalls;

            if (answersAlways)
                return true;

            const auto* e = getEnableParam();
            const bool enabled = e == nullptr || readParamValue (*e) != 0.0f;
            return enabled && (! answersSwitch || readParamValue (*switchParameter) == 1.0f);
        }

    private:
        brc::AudioParam* switchParameter;
        bool answersSwitch = false, answersAlways = false;
    };

    struct Shape
    {
        const char* name;
        Rule rule;
        bool withEnable, withSwitch;
    };

    const Shape shapes[] = {
        { "base", Rule::base, true, false },
        { "base without enable", Rule::base, false, false },
        { "switched", Rule::switched, true, true },
        { "switched without enable", Rule::switched, false, true },
        { "always", Rule::always, true, false },
    };

    juce::AudioBuffer<float> work (4, 64);
    EventBuffer eventsA, eventsB;

    for (const auto& shape : shapes)
    {
        brc::AudioGraph::Group whole ("Voice0"), steppedA ("Voice1"), steppedB ("Voice2");
        std::vector<RuleProbe*> probes;

        for (auto* group : { &whole, &steppedA, &steppedB })
        {
            const auto id = "Synth-" + group->getName() + "-Probe1";
            probes.push_back (static_cast<RuleProbe*> (group->addModule (std::make_unique<RuleProbe> (
                id, shape.rule, shape.withEnable ? &enable : nullptr, shape.withSwitch ? &onSwitch : nullptr))));
        }

        brc::AudioGraph::Group* stepping[] = { &steppedA, &steppedB };
        EventBuffer* events[] = { &eventsA, &eventsB };

        for (int e = 0; e < 4; ++e)
            for (int w = 0; w < 4; ++w)
            {
                enable.setValue ((float) e / 3.0f);
                onSwitch.setValue ((float) w / 3.0f);
                const float read[] = { enable.get(), onSwitch.get() };
                ASSERT_EQ (std::memcmp (&read[0], &values[e], sizeof (float)), 0) << "the enable parameter reads " << read[0];
                ASSERT_EQ (std::memcmp (&read[1], &values[w], sizeof (float)), 0) << "the switch reads " << read[1];
                const bool expected = probes[0]->isActive();
                const juce::String what = juce::String (shape.name) + ", enable " + juce::String (values[e])
                                          + ", switch " + juce::String (values[w]);

                for (auto* probe : probes)
                    probe->blockCalls = probe->inactiveCalls = 0;

                whole.process (eventsA, work, 64);
                steppedA.beginSteps();
                steppedB.beginSteps();
                brc::AudioGraph::Group::processSteps (0, stepping, events, 2, work, 64);

                // Again with the step's activity told once for both groups (bound alike).
                steppedA.beginSteps();
                steppedB.beginSteps();
                ASSERT_TRUE (brc::AudioGraph::Group::shareActivity (stepping, 2)) << what;
                brc::AudioGraph::Group::processSteps (0, stepping, events, 2, work, 64, true);

                EXPECT_EQ (probes[0]->blockCalls, expected ? 1 : 0) << what;
                EXPECT_EQ (probes[0]->inactiveCalls, expected ? 0 : 1) << what;

                for (size_t p = 1; p < probes.size(); ++p)
                {
                    EXPECT_EQ (probes[p]->blockCalls, expected ? 2 : 0) << what;
                    EXPECT_EQ (probes[p]->inactiveCalls, expected ? 0 : 2) << what;
                }
            }
    }
}

/** The lockstep tells a step's activity once for all its voices only while their groups have
    as many modules and each slot follows the same rule with the same parameters: groups bound
    to other enable or switch parameters, a group that gained a module while the layout is live, a module bound
    again after the groups were compared, and a first voice that changes from one sub-block to
    the next all make each group answer for itself, and every module renders exactly when its
    own parameters say so. */
TEST (ModuleBase, AStepsActivityIsToldOnceOnlyForGroupsBoundAlike)
{
    juce::ValueTree tree ("PARAMS");
    const juce::NormalisableRange<float> range (0.0f, 1.0f);
    brc::FloatParam layerOne (tree, nullptr, "Test-LayerOne", "One", range, 1, 1.0f, {}, nullptr, nullptr, false);
    brc::FloatParam layerTwo (tree, nullptr, "Test-LayerTwo", "Two", range, 1, 1.0f, {}, nullptr, nullptr, false);
    brc::FloatParam silent (tree, nullptr, "Test-Silent", "Silent", range, 1, 0.0f, {}, nullptr, nullptr, false);
    brc::FloatParam onSwitch (tree, nullptr, "Test-Switch", "Switch", range, 1, 1.0f, {}, nullptr, nullptr, false);
    brc::FloatParam offSwitch (tree, nullptr, "Test-OffSwitch", "Off", range, 1, 0.0f, {}, nullptr, nullptr, false);
    layerOne.setValue (1.0f);
    layerTwo.setValue (1.0f);
    silent.setValue (0.0f);
    onSwitch.setValue (1.0f);
    offSwitch.setValue (0.0f);

    class BoundProbe : public ProbeModule
    {
    public:
        BoundProbe (const juce::String& id, brc::AudioParam* enabler, brc::AudioParam* switchParam)
            : ProbeModule (id, 0, 1), switchParameter (switchParam)
        {
            bind (enabler);
        }

        void bind (brc::AudioParam* enabler)
        {
            setEnableParam (enabler);
            declareActivity (switchParameter != nullptr ? Rule::switched : Rule::base, switchParameter);
        }

        bool shouldRender() const
        {
            return readParamValue (*getEnableParam()) != 0.0f
                   && (switchParameter == nullptr || readParamValue (*switchParameter) == 1.0f);
        }

    private:
        using Rule = brc::AudioModule::ActivityRule;
        brc::AudioParam* switchParameter;
    };

    // Voices 0 and 1 are bound alike; voice 2's last module follows a parameter that is off,
    // voice 3's switched module a switch that is off.
    brc::AudioGraph::Group voice0 ("Voice0"), voice1 ("Voice1"), voice2 ("Voice2"), voice3 ("Voice3");
    std::vector<BoundProbe*> probes;

    const auto add = [&probes] (brc::AudioGraph::Group& group, brc::AudioParam* enabler, brc::AudioParam* switchParam)
    {
        const auto id = "Synth-" + group.getName() + "-Probe" + juce::String (group.getModules().size());
        auto* probe = static_cast<BoundProbe*> (group.addModule (std::make_unique<BoundProbe> (id, enabler, switchParam)));
        probes.push_back (probe);
        return probe;
    };

    for (auto* group : { &voice0, &voice1, &voice2 })
    {
        add (*group, &layerOne, nullptr);
        add (*group, &layerOne, &onSwitch);
        add (*group, group == &voice2 ? &silent : &layerTwo, nullptr);
    }

    add (voice3, &layerOne, nullptr);
    add (voice3, &layerOne, &offSwitch);
    add (voice3, &layerTwo, nullptr);

    juce::AudioBuffer<float> work (4, 64);
    EventBuffer eventsA, eventsB;
    EventBuffer* events[] = { &eventsA, &eventsB };

    // Steps the pair in lockstep as the engine does and checks every module of theirs.
    const auto step = [&] (brc::AudioGraph::Group& first, brc::AudioGraph::Group& second, bool expectShared,
                           const char* what)
    {
        for (auto* probe : probes)
            probe->blockCalls = probe->inactiveCalls = 0;

        brc::AudioGraph::Group* groups[] = { &first, &second };
        first.beginSteps();
        second.beginSteps();
        const bool shared = brc::AudioGraph::Group::shareActivity (groups, 2);
        EXPECT_EQ (shared, expectShared) << what;

        const int numSteps = juce::jmax (first.getModules().size(), second.getModules().size());

        for (int m = 0; m < numSteps; ++m)
            brc::AudioGraph::Group::processSteps (m, groups, events, 2, work, 64, shared);

        for (auto* group : groups)
            for (auto* module : group->getModules())
            {
                const auto* probe = static_cast<const BoundProbe*> (module);
                const bool renders = probe->shouldRender();
                EXPECT_EQ (probe->blockCalls, renders ? 1 : 0) << what << ": " << module->getId();
                EXPECT_EQ (probe->inactiveCalls, renders ? 0 : 1) << what << ": " << module->getId();
            }
    };

    step (voice0, voice1, true, "bound alike");
    step (voice0, voice2, false, "another parameter in one slot");
    step (voice2, voice0, false, "the other voice first");
    step (voice0, voice3, false, "another switch in one slot");
    step (voice3, voice0, false, "another switch in one slot, that voice first");
    step (voice0, voice1, true, "bound alike, the first voice back");

    onSwitch.setValue (0.0f);
    layerTwo.setValue (0.0f);
    step (voice0, voice1, true, "bound alike, the switch and a layer off");
    onSwitch.setValue (1.0f);
    layerTwo.setValue (1.0f);

    // A module joins one voice while the layout is live, then the other.
    add (voice1, &layerTwo, nullptr);
    step (voice0, voice1, false, "one voice a module longer");
    add (voice0, &layerTwo, nullptr);
    step (voice0, voice1, true, "both a module longer");

    // A module bound again after the groups were compared.
    static_cast<BoundProbe*> (voice1.getModules()[0])->bind (&silent);
    step (voice0, voice1, false, "a module bound again");
    static_cast<BoundProbe*> (voice1.getModules()[0])->bind (&layerOne);
    step (voice0, voice1, true, "bound back");

    // Both voices past their tables' first and second room (the slots and the parameters they
    // are told from move), each new module bound to parameters of its own kind, in turn.
    struct Binding
    {
        brc::AudioParam* enabler;
        brc::AudioParam* switchParam;
    };

    const Binding bindings[] = { { &silent, nullptr }, { &layerOne, &offSwitch }, { &layerTwo, &onSwitch },
                                 { &layerOne, nullptr }, { &silent, &onSwitch } };

    for (int m = 0; m < 15; ++m)
    {
        const auto& binding = bindings[(size_t) m % std::size (bindings)];
        add (voice0, binding.enabler, binding.switchParam);
        add (voice1, binding.enabler, binding.switchParam);
    }

    step (voice0, voice1, true, "bound alike past the tables' room");
    layerTwo.setValue (0.0f);
    offSwitch.setValue (1.0f);
    step (voice0, voice1, true, "bound alike past the tables' room, a layer off and a switch on");
    layerTwo.setValue (1.0f);
    offSwitch.setValue (0.0f);

    // One module of the grown table bound again in one voice: that slot, far past the first
    // room, tells the voices apart.
    static_cast<BoundProbe*> (voice1.getModules()[17])->bind (&silent);
    step (voice0, voice1, false, "a module past the tables' room bound again");
    step (voice1, voice0, false, "a module past the tables' room bound again, that voice first");
}

TEST_F (LevelFixture, InactiveStepLeavesInputsAlone)
{
    auto& in = *first->getInputs()[0];
    in.cables.add (new brc::AudioCable (&in, second->getOutputs()[0]));
    level.process (events, work, 64);
    const float held = in.buffer.getSample (0, 0);

    first->active = false;
    level.process (events, work, 64);
    EXPECT_EQ (in.buffer.getSample (0, 0), held);
}

TEST (ModuleBase, EmptyLevelsAndGroupsRenderNothing)
{
    juce::AudioBuffer<float> work (4, 64);
    work.clear();
    EventBuffer events;
    brc::AudioGraph::Level emptyLevel ("Empty");
    emptyLevel.process (events, work, 64);

    brc::AudioGraph::Level level ("WithEmptyGroup");
    level.addGroup (std::make_unique<brc::AudioGraph::Group> ("Nothing"));
    level.process (events, work, 64);
    EXPECT_TRUE (work.hasBeenCleared());
}
TEST (ModuleBase, ARepeatedModuleIdKeepsItsFirstModuleWhileTheLevelMapListsBoth)
{
    brc::AudioGraph graph;
    auto level = std::make_unique<brc::AudioGraph::Level> ("L");
    auto group = std::make_unique<brc::AudioGraph::Group> ("G0");
    auto* first = group->addModule (std::make_unique<ProbeModule> ("L-G0-Twin1", 1, 1));
    auto* second = group->addModule (std::make_unique<ProbeModule> ("L-G0-Twin1", 1, 1));
    level->addGroup (std::move (group));
    auto* added = level.get();
    graph.addLevel (std::move (level));

    EXPECT_EQ (graph.findModule ("L-G0-Twin1"), first) << "the first module of an id keeps it";
    EXPECT_EQ (graph.getAllModules(), (std::vector<brc::AudioModule*> { first, second }));
    EXPECT_EQ (graph.findInput ("L-G0-Twin1-in0"), second->getInputs()[0]) << "by port id a later port replaces an earlier one";
    EXPECT_EQ (graph.findInputsByVoiceFreeId ("L-G0-Twin1-in0")->size(), 2u);

    const auto inputs = added->getInputMap();
    ASSERT_EQ (inputs.count ("L-G0-Twin1-in0"), 2u);
    EXPECT_EQ (inputs.lower_bound ("L-G0-Twin1-in0")->second, first->getInputs()[0]) << "equal ids stay in insertion order";
    EXPECT_EQ (std::next (inputs.lower_bound ("L-G0-Twin1-in0"))->second, second->getInputs()[0]);
    EXPECT_EQ (added->getOutputMap().count ("L-G0-Twin1-out0"), 2u);
}

} // namespace
