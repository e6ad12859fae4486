// What every modulator module shares: the parameter ids modules find their parameters under,
// the order of module ids shown to the user, the linear smoother, meter ballistics, and which
// module gets processBlock and which processInactive.

#include "dsp/sources/ModuleConventions.h"
#include "ModulatorTestSupport.h"

#include "params/ModuleParameterTables.h"
#include "params/ParameterIds.h"
#include "support/CataloguePorts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace orvelle::dsptest;

//==============================================================================
struct ParamIdCase
{
    const char* moduleId;
    const char* key;
    const char* expectedId;
};

void PrintTo (const ParamIdCase& c, std::ostream* os) { *os << c.expectedId; }

class ParamIdTable : public testing::TestWithParam<ParamIdCase>
{
};

TEST_P (ParamIdTable, BuildsTheIdModulesAndCreatorsShare)
{
    const auto& c = GetParam();
    EXPECT_EQ (brc::buildModuleParamId (recordFor (c.moduleId), juce::String::fromUTF8 (c.key)),
               juce::String::fromUTF8 (c.expectedId));
}

INSTANTIATE_TEST_SUITE_P (
    ModuleConventions, ParamIdTable,
    testing::Values (
        // Per-voice modules leave out the group: every voice shares one parameter.
        ParamIdCase { "Synth-Voice0-Engines1", "on", "Synth-Engines1-On" },
        ParamIdCase { "Synth-Voice17-Engines2", "monopoly", "Synth-Engines2-Monopoly" },
        ParamIdCase { "Synth-Voice0-MultiSampler1", "panSpread", "Synth-MultiSampler1-PanSpread" },
        ParamIdCase { "Synth-Voice32-MultiSampler2", "panSpread", "Synth-MultiSampler2-PanSpread" },
        ParamIdCase { "Synth-Voice8-VCA2", "pan", "Synth-VCA2-Pan" },
        ParamIdCase { "Synth-Voice3-ADSR6", "ad_on", "Synth-ADSR6-Ad_on" },
        // The other levels carry level, group, type and number.
        ParamIdCase { "MasterFx-MasterFx0-Crossfader1", "chAGain", "MasterFx-MasterFx0-Crossfader1-ChAGain" },
        ParamIdCase { "MasterFx-MasterFx0-Crossfader1", "chBGain", "MasterFx-MasterFx0-Crossfader1-ChBGain" },
        ParamIdCase { "MasterFx-MasterFx0-OutModule1", "level", "MasterFx-MasterFx0-OutModule1-Level" },
        ParamIdCase { "Modulation-Modulation0-Lfo1", "retrigg", "Modulation-Modulation0-Lfo1-Retrigg" },
        ParamIdCase { "Modulation-Modulation0-Lfo2", "speed_bpm", "Modulation-Modulation0-Lfo2-Speed_bpm" },
        ParamIdCase { "InsertFx-InsertFx1-Bypass3", "on", "InsertFx-InsertFx1-Bypass3-On" },
        ParamIdCase { "InsertFx-InsertFx0-ADSR1", "attack", "InsertFx-InsertFx0-ADSR1-Attack" },
        // A key that already starts with a capital stays as it is; an empty key stays empty.
        ParamIdCase { "MasterFx-MasterFx0-Crossfader1", "ChAGain", "MasterFx-MasterFx0-Crossfader1-ChAGain" },
        ParamIdCase { "Modulation-Modulation0-Trigger1", "", "Modulation-Modulation0-Trigger1-" }),
    [] (const testing::TestParamInfo<ParamIdCase>& row) { return caseName (row.index, row.param.expectedId); });

//==============================================================================
// Every module of these types asks for exactly its type's parameters, in the type's order, and
// every one of them exists: a misspelt key would silently fall back to a default value.
class ParamResolution : public testing::TestWithParam<const char*>
{
};

TEST_P (ParamResolution, ModulesAskForTheirTypesParametersInOrder)
{
    const juce::String type (GetParam());
    ParamSet params;

    brc::ModuleInfo record;
    for (int i = 0; i < brc::numCatalogueModules && record.type.isEmpty(); ++i)
        if (brc::getModuleInfo (i).type == type)
            record = brc::getModuleInfo (i);

    juce::StringArray requested;
    brc::ModuleContext context;
    context.lookupParam = [&] (const juce::String& id)
    {
        requested.add (id);
        return params.find (id);
    };

    auto module = brc::createModule (record, context);
    ASSERT_NE (module, nullptr);

    juce::StringArray expected;
    if (const auto* table = brc::ParamTables::findTable (type))
        for (const auto& row : *table)
            expected.add (brc::buildModuleParamId (record, row.key));

    EXPECT_EQ (requested, expected) << type;

    for (const auto& id : requested)
        EXPECT_NE (params.find (id), nullptr) << id;
}

INSTANTIATE_TEST_SUITE_P (ModuleConventions, ParamResolution,
                          testing::Values ("InNode", "SlotNode", "Bypass", "GroupOut", "OutNode", "Engines", "VCA",
                                           "OutModule", "Crossfader", "ADSR", "Lfo", "KeyFollow", "Trigger",
                                           "PerformMod", "Atmosphere"),
                          [] (const testing::TestParamInfo<const char*>& row) { return std::string (row.param); });

//==============================================================================
struct OrderCase
{
    const char* a;
    const char* b;
    bool aBeforeB;
    bool bBeforeA;
};

TEST (ModuleConventions, CompareModuleIdsTable)
{
    const OrderCase cases[] = {
        // Numbers compare as numbers, not as text.
        { "Modulation-Modulation0-Lfo2", "Modulation-Modulation0-Lfo10", true, false },
        { "Synth-Voice0-ADSR9", "Synth-Voice0-ADSR12", true, false },
        // Different types compare as text, whatever the numbers.
        { "Synth-Voice0-ADSR9", "Modulation-Modulation0-Lfo1", true, false },
        { "Synth-Voice0-VCA1", "Synth-Voice0-KeyFollow1", false, true },
        // Only the third part counts: level and group are ignored, equal third parts are unordered.
        { "Synth-Voice9-Lfo2", "Modulation-Modulation0-Lfo2", false, false },
        { "MasterFx-MasterFx0-Crossfader1-ChAGain", "MasterFx-MasterFx0-Crossfader1-ChBGain", false, false },
        // No digits reads as 0; digits after a letter stop the number.
        { "A-B-Lfo", "A-B-Lfo1", true, false },
        { "A-B-Lfo3x9", "A-B-Lfo4", true, false },
        // A number too long for any integer saturates instead of overflowing.
        { "A-B-Lfo99999999999999999999999999", "A-B-Lfo1", false, true },
        // Fewer than three parts on either side: the whole ids as plain text.
        { "a-b", "a-b-c", true, false },
        { "b-a", "a-b-c", false, true },
        { "Lfo10", "Lfo2", true, false },
        { "", "x", true, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (brc::compareModuleIds (c.a, c.b), c.aBeforeB) << c.a << " before " << c.b;
        EXPECT_EQ (brc::compareModuleIds (c.b, c.a), c.bBeforeA) << c.b << " before " << c.a;
    }
}

TEST (ModuleConventions, CompareModuleIdsSortsTheConnectionPanelList)
{
    std::vector<juce::String> ids { "Modulation-Modulation0-Lfo10", "Synth-Voice0-ADSR3", "Modulation-Modulation0-Lfo2",
                                    "Modulation-Modulation0-PerformMod1", "Synth-Voice0-ADSR12", "Modulation-Modulation0-Lfo1" };
    std::stable_sort (ids.begin(), ids.end(), brc::compareModuleIds);

    const std::vector<juce::String> expected { "Synth-Voice0-ADSR3", "Synth-Voice0-ADSR12", "Modulation-Modulation0-Lfo1",
                                               "Modulation-Modulation0-Lfo2", "Modulation-Modulation0-Lfo10",
                                               "Modulation-Modulation0-PerformMod1" };
    EXPECT_EQ (ids, expected);
}

//==============================================================================
TEST (ModuleConventions, SmootherWithoutStepsFollowsEveryTargetAtOnce)
{
    brcdsp::LinearSmoother s;
    s.setStepCount (0);

    for (float target : { 0.5f, -2.0f, 7.0f })
    {
        s.setTarget (target);
        EXPECT_EQ (s.getCurrentValue(), target);
        EXPECT_EQ (s.getNextValue(), target);
        EXPECT_FALSE (s.isSmoothing());
    }
}

TEST (ModuleConventions, SmootherRampsLinearlyAndLandsOnTheTarget)
{
    brcdsp::LinearSmoother s;
    s.setStepCount (4);
    s.setTarget (1.0f);

    const float expected[] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f };
    for (float value : expected)
        EXPECT_FLOAT_EQ (s.getNextValue(), value);

    // The target again changes nothing; a new one ramps from where the value is, in full steps.
    s.setTarget (1.0f);
    EXPECT_FALSE (s.isSmoothing());

    s.setTarget (0.0f);
    s.getNextValue();
    s.setTarget (0.0f); // the same target mid-ramp must not restart the ramp
    EXPECT_EQ (s.getRemainingSteps(), 3);

    s.setTarget (2.0f); // a new target restarts from the current 0.75
    EXPECT_EQ (s.getRemainingSteps(), 4);
    EXPECT_FLOAT_EQ (s.getNextValue(), 0.75f + (2.0f - 0.75f) / 4.0f);

    // A new step count snaps to the target.
    s.setStepCount (10);
    EXPECT_EQ (s.getCurrentValue(), 2.0f);
    EXPECT_FALSE (s.isSmoothing());
}

TEST (ModuleConventions, MeterRisesAtOnceAndFallsLinearlyOverItsStepCount)
{
    std::atomic<float> meter { 0.0f };
    brcdsp::LinearSmoother smoother;
    smoother.setStepCount (10);

    meter = 0.8f;
    brc::applyMeterBallistics (meter, smoother);
    EXPECT_EQ (meter.load(), 0.8f);

    // A fall to 0 takes 10 calls, in equal steps.
    for (int step = 1; step <= 10; ++step)
    {
        meter = 0.0f;
        brc::applyMeterBallistics (meter, smoother);
        EXPECT_NEAR (meter.load(), 0.8f * (1.0f - (float) step / 10.0f), 1.0e-6f) << step;
    }

    // Mid-fall, a louder value jumps straight up.
    meter = 0.3f;
    brc::applyMeterBallistics (meter, smoother);
    EXPECT_EQ (meter.load(), 0.3f);

    // Inactive: settles at 0.001, not at 0.
    for (int step = 0; step < 30; ++step)
        brc::applyInactiveMeterBallistics (meter, smoother);
    EXPECT_FLOAT_EQ (meter.load(), brc::inactiveMeterLevel);
}

TEST (ModuleConventions, GateCodesTruncateAndRejectNonCodes)
{
    EXPECT_EQ (brc::gateCodeOf (3.0f), 3);
    EXPECT_EQ (brc::gateCodeOf (2.9f), 2);
    EXPECT_EQ (brc::gateCodeOf (0.5f), 0);
    EXPECT_EQ (brc::gateCodeOf (-0.5f), 0);
    EXPECT_EQ (brc::gateCodeOf (-1.0f), -1);
    EXPECT_EQ (brc::gateCodeOf (4.0f), -1);
    EXPECT_EQ (brc::gateCodeOf (1.0e30f), -1);
    EXPECT_EQ (brc::gateCodeOf (std::numeric_limits<float>::quiet_NaN()), -1);
}

TEST (ModuleConventions, HeldNoteSetKeepsLowestAndHighestAndIgnoresBadNotes)
{
    brc::HeldNoteSet set;
    EXPECT_EQ (set.lowest(), -1);
    EXPECT_EQ (set.highest(), -1);

    EXPECT_TRUE (set.add (64));
    EXPECT_TRUE (set.add (0));
    EXPECT_TRUE (set.add (127));
    EXPECT_FALSE (set.add (64));
    EXPECT_FALSE (set.add (128));
    EXPECT_FALSE (set.add (-1));
    EXPECT_EQ (set.size(), 3);
    EXPECT_EQ (set.lowest(), 0);
    EXPECT_EQ (set.highest(), 127);

    EXPECT_TRUE (set.remove (127));
    EXPECT_FALSE (set.remove (127));
    EXPECT_FALSE (set.remove (200));
    EXPECT_EQ (set.highest(), 64);
}

//==============================================================================
// Which modules the level renders and which get the inactive step, by each type's activity rule.
struct ActivityCase
{
    const char* moduleId;
    const char* switchId;  // the parameter that is switched off (empty: none)
    bool activeWhenOff;
};

TEST (ModuleConventions, EnableParametersDecideWhoIsRendered)
{
    const ActivityCase cases[] = {
        { "InsertFx-InsertFx0-Bypass2", "InsertFx-InsertFx0-Bypass2-On", false },
        { "Synth-Voice4-Engines1", "Synth-Engines1-On", false },
        { "Synth-Voice4-Atmosphere2", "Synth-Atmosphere2-On", false },
        // The LFO keeps "on" as its enable parameter but runs regardless.
        { "Modulation-Modulation0-Lfo1", "Modulation-Modulation0-Lfo1-On", true },
        // No enable parameter of their own: always rendered.
        { "InsertFx-InsertFx1-SlotNode1", "", true },
        { "Synth-Voice0-VCA1", "", true },
        { "Synth-Voice0-ADSR1", "", true },
        { "Synth-Voice0-KeyFollow1", "", true },
        { "Modulation-Modulation0-Trigger1", "", true },
        { "Modulation-Modulation0-PerformMod1", "", true },
        { "InsertFx-InsertFx0-OutNode1", "", true },
        { "MasterFx-MasterFx0-Crossfader1", "", true },
        { "MasterFx-MasterFx0-OutModule1", "", true },
    };

    for (const auto& c : cases)
    {
        ParamSet params;
        auto module = brc::createModule (recordFor (c.moduleId), params.context());
        ASSERT_NE (module, nullptr) << c.moduleId;

        if (juce::String (c.switchId).isNotEmpty())
        {
            params.set (c.switchId, 1.0f);
            EXPECT_TRUE (module->isActive()) << c.moduleId;
            params.set (c.switchId, 0.0f);
        }

        EXPECT_EQ (module->isActive(), c.activeWhenOff) << c.moduleId;
    }
}

TEST (ModuleConventions, TheLayerSwitchTurnsTheAmplifierOff)
{
    // The engine replaces the amplifier's (absent) enable parameter by the layer switch.
    ParamSet params;
    auto vca = brc::createModule (recordFor ("Synth-Voice2-VCA2"), params.context());
    vca->setEnableParam (&params.get ("Synth-Engines2-On"));

    params.set ("Synth-Engines2-On", 1.0f);
    EXPECT_TRUE (vca->isActive());
    params.set ("Synth-Engines2-On", 0.0f);
    EXPECT_FALSE (vca->isActive());
}

TEST (ModuleConventions, MissingParametersFallBackToTheTypesDefaults)
{
    // Without a parameter manager a module behaves as a fresh preset does: here the master
    // output's 0 dB, which gives unity gain once the fade-in ramp is over.
    auto out = brc::createModule (recordFor ("MasterFx-MasterFx0-OutModule1"), {});
    ASSERT_NE (out, nullptr);
    out->prepare (44100.0, 64);

    BlockRenderer renderer;
    renderer.modules = { out.get() };
    fillPort (inputOf (*out, "in0"), 0.5f);

    for (int block = 0; block < 20; ++block)
        renderer.renderBlock (64);

    EXPECT_FLOAT_EQ (outputOf (*out, "out0").buffer.getSample (0, 63), 0.5f);
}

// A module's handle on one parameter answers the parameter when the context has it, else its
// type's table (default, choices, range); a handle never resolved answers 0 on the range 0..1.
TEST (ModuleConventions, ParameterHandlesAnswerTheirParameterOrTheTypesTable)
{
    ParamSet params;
    const auto record = recordFor ("Synth-Voice0-AnalogOscillator1");
    const auto choices = brc::moduleparams::findChoices ("AnalogOscillator", "wavetype");
    const auto range = brc::moduleparams::findRange ("AnalogOscillator", "vol");
    ASSERT_GT (choices.size(), 1);
    ASSERT_NE (range.start, 0.0f);

    for (const bool withParameters : { true, false })
    {
        SCOPED_TRACE (withParameters ? "with its parameters" : "without");
        brc::ModuleParam<brc::ChoiceParam> wave;
        brc::ModuleParam<brc::FloatParam> volume;
        wave.resolve (record, withParameters ? params.context() : brc::ModuleContext {}, "wavetype");
        volume.resolve (record, withParameters ? params.context() : brc::ModuleContext {}, "vol");

        EXPECT_EQ (wave.getParam() != nullptr, withParameters);
        EXPECT_EQ (volume.getParam() != nullptr, withParameters);
        EXPECT_EQ (wave.getChoices(), choices);
        EXPECT_EQ (wave.get(), brc::moduleparams::findDefaultValue ("AnalogOscillator", "wavetype"));
        EXPECT_EQ (volume.get(), brc::moduleparams::findDefaultValue ("AnalogOscillator", "vol"));

        for (const float proportion : { -1.0f, 0.0f, 0.3f, 1.0f, 2.0f })
            EXPECT_FLOAT_EQ (volume.fromNormalised (proportion),
                             range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, proportion))))
                << proportion;

        EXPECT_FLOAT_EQ (volume.getNormalised(), range.convertTo0to1 (volume.get()));
    }

    const brc::ModuleParam<brc::FloatParam> unresolved;
    const brc::ModuleParam<brc::ChoiceParam> unresolvedChoice;
    EXPECT_EQ (unresolved.get(), 0.0f);
    EXPECT_EQ (unresolved.getNormalised(), 0.0f);
    EXPECT_EQ (unresolved.fromNormalised (0.3f), 0.3f);
    EXPECT_EQ (unresolved.fromNormalised (1.5f), 1.0f);
    EXPECT_TRUE (unresolvedChoice.getChoices().isEmpty());
}
} // namespace

//==============================================================================
// The product's factory makes a module for every record of the catalogue, carrying the record
// and the ports that saved connections and the default wiring name (support/CataloguePorts), so
// no catalogue type can silently fall back to a module without DSP or be left out of the graph.
TEST (ModuleConventions, TheFactoryMakesEveryCatalogueModuleWithItsPorts)
{
    ParamSet params;

    for (int i = 0; i < brc::numCatalogueModules; ++i)
    {
        const auto& record = brc::getModuleInfo (i);
        auto module = brc::createModule (record, params.context());
        ASSERT_NE (module, nullptr) << record.id;
        EXPECT_EQ (module->getInfo().id, record.id);

        const auto* reference = orvelle::test::findTypePorts (record.type);
        ASSERT_NE (reference, nullptr) << record.id;

        ASSERT_EQ ((size_t) module->getInputs().size(), reference->inputs.size()) << record.id;
        for (int k = 0; k < module->getInputs().size(); ++k)
            EXPECT_EQ (module->getInputs()[k]->id, record.id + "-" + reference->inputs[(size_t) k]) << record.id;

        ASSERT_EQ ((size_t) module->getOutputs().size(), reference->outputs.size()) << record.id;
        for (int k = 0; k < module->getOutputs().size(); ++k)
            EXPECT_EQ (module->getOutputs()[k]->id, record.id + "-" + reference->outputs[(size_t) k]) << record.id;
    }

    brc::ModuleInfo unknown;
    unknown.id = "Synth-Voice0-NoSuchType1";
    unknown.type = "NoSuchType";
    EXPECT_EQ (brc::createModule (unknown, params.context()), nullptr);
}

namespace
{
/** The one-value test decides the envelopes' and key follow's block shortcuts: it must answer
    exactly whether every sample has the first one's bits, whatever the length (a whole block of
    64 at once, the steps of 16, 8 and 4 samples and the single samples after them) and wherever the one
    different sample lies; a negative zero differs from zero and two NaNs of other bits differ,
    while a block of one NaN holds one value. */
TEST (HoldsOneValue, TellsABlockOfOneBitPatternFromAnyOther)
{
    // Both roads where the processor has the wide one, the SSE2 road alone elsewhere.
    for (const bool wide : { true, false })
    {
        const bool wideTaken = brc::setHoldsOneValueWideLanes (wide);
        SCOPED_TRACE (wideTaken ? "AVX road" : "SSE2 road");

        for (const int length : { 0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 20, 31, 32, 33, 40, 44, 47, 63, 64 })
        {
            std::vector<float> block ((size_t) std::max (length, 1), 0.25f);
            EXPECT_TRUE (brc::holdsOneValue (block.data(), length)) << "length " << length;

            for (int at = 1; at < length; ++at)
            {
                block[(size_t) at] = 0.2500001f;
                EXPECT_FALSE (brc::holdsOneValue (block.data(), length)) << "length " << length << ", differs at " << at;
                block[(size_t) at] = 0.25f;
            }
        }

        const auto nanOfBits = [] (std::uint32_t bits)
        {
            float value = 0.0f;
            std::memcpy (&value, &bits, sizeof (value));
            return value;
        };

        struct Case
        {
            const char* name;
            float first, other;
            bool oneValue;
        };

        for (const auto& c : { Case { "zero and negative zero", 0.0f, -0.0f, false }, Case { "one NaN", nanOfBits (0x7fc00000u), nanOfBits (0x7fc00000u), true },
                               Case { "two NaNs", nanOfBits (0x7fc00000u), nanOfBits (0x7fc00001u), false } })
        {
            std::vector<float> block (64, c.first);
            block[37] = c.other;
            EXPECT_EQ (brc::holdsOneValue (block.data(), 64), c.oneValue) << c.name;
        }
    }

    brc::setHoldsOneValueWideLanes (true);
}

/** The meters over a port: the RMS sums the squares in sample order in double precision, the
    peak is the largest magnitude of the first numSamples samples wherever it lies, passing over
    NaNs; a cleared port reads 0. */
TEST (PortMeters, RmsSumsInSampleOrderAndPeakFindsTheLargestMagnitude)
{
    juce::AudioBuffer<float> port (1, 64);
    auto* data = port.getWritePointer (0);

    for (int i = 0; i < 64; ++i)
        data[i] = (i % 3 == 0 ? 3.0e3f : 1.0e-3f) * (1.0f + (float) i / 7.0f) * (i % 2 == 0 ? 1.0f : -1.0f);

    double inOrder = 0.0;

    for (int i = 0; i < 64; ++i)
        inOrder += (double) data[i] * (double) data[i];

    EXPECT_EQ (brc::portRms (port), (float) std::sqrt (inOrder / 64.0));

    // Samples of full mantissas over a wide range, in ports of several lengths: the samples
    // after the last group of four, a port shorter than one group.
    for (const int length : { 1, 3, 5, 37, 63, 64 })
    {
        juce::AudioBuffer<float> other (1, length);
        double sum = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const float mantissa = 1.0f + (float) ((std::uint32_t) (i + 1) * 2654435761u % 8388608u) / 8388608.0f;
            const float x = std::ldexp (mantissa, (i * 7) % 13 - 6) * (i % 2 == 0 ? 1.0f : -1.0f);
            other.setSample (0, i, x);
            sum += (double) x * (double) x;
        }

        EXPECT_EQ (brc::portRms (other), (float) std::sqrt (sum / (double) length)) << length;
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct PeakCase
    {
        int at;
        float value;
        int numSamples;
        float expected; // 0: the largest of the other samples
        int nanAt = -1;
    };

    const float inf = std::numeric_limits<float>::infinity();

    for (const auto& c : { PeakCase { 0, -9.0e5f, 64, 9.0e5f }, PeakCase { 37, 9.0e5f, 64, 9.0e5f }, PeakCase { 63, -9.0e5f, 64, 9.0e5f },
                           PeakCase { 62, 9.0e5f, 62, 0.0f }, PeakCase { 61, -9.0e5f, 62, 9.0e5f }, PeakCase { 2, 9.0e5f, 3, 9.0e5f },
                           PeakCase { 5, inf, 64, inf }, PeakCase { 5, nan, 64, 0.0f }, PeakCase { 63, nan, 64, 0.0f },
                           PeakCase { 1, -9.0e5f, 64, 9.0e5f, 5 } })
    {
        juce::AudioBuffer<float> block (1, 64);
        auto* samples = block.getWritePointer (0);

        for (int i = 0; i < 64; ++i)
            samples[i] = data[i];

        samples[c.at] = c.value;

        if (c.nanAt >= 0)
            samples[c.nanAt] = nan;

        float expected = c.expected;

        if (expected == 0.0f)
            for (int i = 0; i < c.numSamples; ++i)
                if (i != c.at)
                    expected = std::max (expected, std::abs (samples[i]));

        EXPECT_EQ (brc::portPeak (block, c.numSamples), expected) << "at " << c.at << " of " << c.numSamples;

        // The one-pass pair over the whole port: the two meters' own values.
        if (c.numSamples == 64)
        {
            float peak = -1.0f;
            const float rms = brc::portRmsAndPeak (block, peak), alone = brc::portRms (block);
            EXPECT_TRUE (rms == alone || (std::isnan (rms) && std::isnan (alone))) << "at " << c.at << ": " << rms << ", " << alone;
            EXPECT_EQ (peak, expected) << "at " << c.at;
        }
    }

    // Shorter ports, the largest sample in the part after the last group of eight or before it.
    for (const auto& [length, at] : { std::pair { 1, 0 }, std::pair { 13, 12 }, std::pair { 13, 3 }, std::pair { 37, 36 } })
    {
        juce::AudioBuffer<float> shorter (1, length);

        for (int i = 0; i < length; ++i)
            shorter.setSample (0, i, i == at ? -7.5f : data[i] * 1.0e-4f);

        float peak = -1.0f;
        EXPECT_EQ (brc::portRmsAndPeak (shorter, peak), brc::portRms (shorter)) << length;
        EXPECT_EQ (peak, 7.5f) << length << ", at " << at;
    }

    port.clear();
    EXPECT_EQ (brc::portRms (port), 0.0f);
    EXPECT_EQ (brc::portPeak (port, 64), 0.0f);
    float clearedPeak = -1.0f;
    EXPECT_EQ (brc::portRmsAndPeak (port, clearedPeak), 0.0f);
    EXPECT_EQ (clearedPeak, 0.0f);
}
} // namespace
