// The macro manager over the real parameters: unique pairs, one macro per target, the macro
// route (ranges, inversion, the macro minimum, which sources move targets), re-posted messages,
// preset replacement and teardown.

#include "params/MacroManager.h"

#include "core/Identifiers.h"
#include "MacrosTestSupport.h"
#include "params/ParameterIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using orvelle::macrostest::MacroRig;
using orvelle::macrostest::MessageRecorder;
using orvelle::paramstest::HostRecorder;
using orvelle::paramstest::RecordingListener;
namespace ids = brc::ids;
namespace sources = brc::ParamChangeSource;

// The same string names a macro in a mapping and names the parameter that turns it, so these ids
// go to addMapping as well as to param.
const juce::String macroA = brc::MacroParamIds::macroA;
const juce::String macroB = brc::MacroParamIds::macroB;

// A plain 0..1 parameter, so that normalised and plain values are the same number.
const juce::String mix ("InsertFx-InsertFx0-Chorus1-Drywet");
const juce::String rate ("InsertFx-InsertFx0-Chorus1-Rate");
// Unlike mix, this parameter has a plain range that is not 0..1, so the limiter test compares its
// plain value from get() and not the normalised one.
const juce::String threshold ("MasterFx-MasterFx0-Limiter1-Threshold");

// Builds a mapping node as a preset would hold it. Appending it straight to the tree goes round
// the checks of addMapping, which is how the tests set up duplicate pairs and unknown targets that
// addMapping refuses.
juce::ValueTree makeMappingTree (const juce::String& macro, const juce::String& target, float start = 0.0f,
                                 float end = 1.0f, bool inverse = false)
{
    return brc::makeTree (ids::MACROMAPPING, ids::mapping_source_macro_id, macro, ids::mapping_target_parameter_id,
                          target, ids::mapping_range_start, start, ids::mapping_range_end, end,
                          ids::mapping_inverse_range, inverse);
}

// GoogleTest makes a new fixture object for each test, so mappings, parameter values and the
// preset do not carry over from one test to the next.
class MacroManagerTest : public testing::Test
{
protected:
    /** The editor's macro knob: a stored change with source 1. */
    void turnMacro (const juce::String& macro, float position)
    {
        // The source matters as much as the value: a macro change with the control source is
        // passed on to the mapped targets, while the same value sent with the host or preset
        // source leaves them alone.
        rig.param (macro).setValueAndStore (position, sources::control);
    }

    // Counts the nodes in the preset tree, not the manager's own list, so the checks cover what
    // would be saved with the preset.
    int countMappings() { return rig.mappingsTree().getNumChildren(); }

    MacroRig rig;
};

//==============================================================================
TEST_F (MacroManagerTest, APairIsMappedOnce)
{
    auto* first = rig.macros->addMapping (mix, macroA);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->sourceMacroId.get(), macroA);
    EXPECT_EQ (first->targetParameterId.get(), mix);
    // Compares addresses: the mapping must have found the very parameter object the rig holds, not
    // just kept its id.
    EXPECT_EQ (first->getTarget(), &rig.param (mix));
    EXPECT_FLOAT_EQ (first->rangeStart.get(), 0.0f);
    EXPECT_FLOAT_EQ (first->rangeEnd.get(), 1.0f);
    EXPECT_FALSE (first->inverseRange.get());

    // A null result means that nothing was added. The mapping made first stays as it is, which the
    // count of one confirms.
    EXPECT_EQ (rig.macros->addMapping (mix, macroA), nullptr);
    EXPECT_EQ (countMappings(), 1);
    EXPECT_TRUE (rig.macros->hasMapping (mix, macroA));
}

TEST_F (MacroManagerTest, MappingToTheOtherMacroReplacesTheFirstMapping)
{
    ASSERT_NE (rig.macros->addMapping (mix, macroA), nullptr);
    // This second mapping of macro A is there to show that replacement goes by target: only the
    // one for mix may give way below.
    ASSERT_NE (rig.macros->addMapping (rate, macroA), nullptr);

    auto* moved = rig.macros->addMapping (mix, macroB);
    ASSERT_NE (moved, nullptr);

    EXPECT_FALSE (rig.macros->hasMapping (mix, macroA));
    EXPECT_TRUE (rig.macros->hasMapping (mix, macroB));
    EXPECT_TRUE (rig.macros->hasMapping (rate, macroA)) << "another target of macro A is not touched";
    // Two before and two after: mix and rate on macro A become rate on macro A and mix on macro B.
    EXPECT_EQ (countMappings(), 2);

    // Macro A no longer drives the parameter; macro B does.
    rig.param (mix).setValueWithSource (0.3f, sources::control);
    // The parameter rests at 0.3, which neither end of the full range would give, so a leftover
    // mapping of macro A would show up as 1.0.
    turnMacro (macroA, 1.0f);
    EXPECT_FLOAT_EQ (rig.param (mix).getValue(), 0.3f);
    turnMacro (macroB, 1.0f);
    EXPECT_FLOAT_EQ (rig.param (mix).getValue(), 1.0f);
}

TEST_F (MacroManagerTest, UnknownTargetsAndMacrosAreRefused)
{
    EXPECT_EQ (rig.macros->addMapping ("Synth-NoSuchModule1-Cutoff", macroA), nullptr);
    EXPECT_EQ (rig.macros->addMapping ("Synth-NoSuchModule1-Gain", macroA), nullptr)
        << "a second unknown target must not be taken for the first";
    EXPECT_EQ (rig.macros->addMapping (mix, "macroC"), nullptr);
    // The drywet id belongs to a real parameter but not to a macro, so being a known parameter is
    // not enough to serve as a source.
    EXPECT_EQ (rig.macros->addMapping (mix, mix), nullptr);
    EXPECT_EQ (countMappings(), 0);
}

TEST_F (MacroManagerTest, RemovalTakesTheNewestMappingOfThePair)
{
    // A hand-edited preset may hold the same pair twice.
    auto tree = rig.mappingsTree();
    // The two nodes share macro and target and differ in their ranges. Age is list position here:
    // the later child counts as the newer one.
    auto older = makeMappingTree (macroA, mix, 0.1f, 0.2f);
    auto newer = makeMappingTree (macroA, mix, 0.7f, 0.8f);
    tree.appendChild (older, nullptr);
    tree.appendChild (makeMappingTree (macroB, rate), nullptr);
    tree.appendChild (newer, nullptr);

    rig.macros->removeMapping (mix, macroA);
    // ValueTree::indexOf looks for the same underlying node and does not compare properties, so it
    // tells the two mappings of the pair apart. It gives -1 when the node is no longer a child.
    EXPECT_EQ (tree.indexOf (newer), -1);
    EXPECT_NE (tree.indexOf (older), -1);

    // Both ids occur in the list, mix under macro A and macro B with rate, but never together.
    // Removal has to match both at once, or one of the two remaining nodes would go.
    rig.macros->removeMapping (mix, macroB);   // no such pair
    rig.macros->removeMapping ("nothing", macroA);
    EXPECT_EQ (tree.getNumChildren(), 2);
}

TEST_F (MacroManagerTest, RemovingATargetRemovesItsMappingsOfBothMacros)
{
    // A ValueTree is a handle to shared data, so children appended through this copy land in the
    // preset the manager works on.
    auto tree = rig.mappingsTree();
    tree.appendChild (makeMappingTree (macroA, mix), nullptr);
    tree.appendChild (makeMappingTree (macroB, rate), nullptr);
    // The mix mappings sit at 0, 2 and 3. A loop that counts upwards while it removes would take
    // the first two and then step over the last, because every removal moves the later children
    // down by one.
    tree.appendChild (makeMappingTree (macroB, mix), nullptr);
    tree.appendChild (makeMappingTree (macroA, mix), nullptr);

    rig.macros->removeAllMappingsOfTarget (mix);

    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0)[ids::mapping_target_parameter_id].toString(), rate);
    // With no mapping of the target left, a further call changes nothing and the rate mapping
    // survives.
    rig.macros->removeAllMappingsOfTarget (mix);
    EXPECT_EQ (tree.getNumChildren(), 1);
}

TEST_F (MacroManagerTest, MappingsOfAMacroComeInListOrder)
{
    // This order is neither alphabetical nor its reverse, so a result sorted by id would not pass
    // for list order.
    const juce::StringArray targets { rate, threshold, mix };

    for (const auto& target : targets)
        rig.macros->addMapping (target, macroB);

    // A mapping of the other macro, added last, which must not turn up among those of macro B.
    rig.macros->addMapping ("InsertFx-InsertFx0-Chorus1-Depth", macroA);

    juce::StringArray found;
    for (auto* mapping : rig.macros->getMappingsOfMacro (macroB))
        found.add (mapping->targetParameterId.get());

    EXPECT_EQ (found, targets);
}

//==============================================================================
struct RouteCase
{
    // Becomes the end of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* label;
    float start;
    float end;
    // Swaps the ends of the range. With 0.2 to 0.8 and the macro at 0.25, the target gets 0.8 -
    // 0.25 * 0.6 = 0.65 instead of 0.2 + 0.25 * 0.6 = 0.35.
    bool inverse;
    float macroPosition;
    float expectedTarget; // normalised
};

class MacroRouteTest : public testing::TestWithParam<RouteCase>
{
protected:
    MacroRig rig;
};

TEST_P (MacroRouteTest, TheTargetFollowsItsRange)
{
    const auto& c = GetParam();
    auto* mapping = rig.macros->addMapping (mix, macroA);
    ASSERT_NE (mapping, nullptr);
    // The range is written to a mapping that is already in the list, so the macro's next move has
    // to use these values and not the 0..1 it was added with.
    mapping->rangeStart = c.start;
    mapping->rangeEnd = c.end;
    mapping->inverseRange = c.inverse;

    RecordingListener listener;
    // Added only once the mapping is set up, so that the recorded calls come from the macro's move
    // alone.
    rig.param (mix).addListener (&listener);

    rig.param (macroA).setValueAndStore (c.macroPosition, sources::control);

    EXPECT_NEAR (rig.param (mix).getValue(), c.expectedTarget, 1.0e-5f);
    // One move of the macro gives one notification of the target. It carries the macro source, by
    // which listeners can tell it from a change made on the target's own control.
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].source, sources::macro);
    EXPECT_NEAR (listener.calls[0].value, c.expectedTarget, 1.0e-5f);
}

// The target is start + position * (end - start), then kept within 0..1. The falling range gives
// 0.9 + 0.5 * (0.1 - 0.9) = 0.5, and the last row gives -0.5 + 1.0 * 2.5 = 2.0, which ends up as
// 1.0.
INSTANTIATE_TEST_SUITE_P (
    Ranges, MacroRouteTest,
    testing::Values (RouteCase { "full_range_at_0_3", 0.0f, 1.0f, false, 0.3f, 0.3f },
                     RouteCase { "narrow_at_middle", 0.2f, 0.8f, false, 0.5f, 0.5f },
                     RouteCase { "narrow_at_start", 0.2f, 0.8f, false, 0.0f, 0.2f },
                     RouteCase { "narrow_at_end", 0.2f, 0.8f, false, 1.0f, 0.8f },
                     RouteCase { "narrow_at_quarter", 0.2f, 0.8f, false, 0.25f, 0.35f },
                     RouteCase { "inverted_at_start", 0.2f, 0.8f, true, 0.0f, 0.8f },
                     RouteCase { "inverted_at_end", 0.2f, 0.8f, true, 1.0f, 0.2f },
                     RouteCase { "inverted_at_quarter", 0.2f, 0.8f, true, 0.25f, 0.65f },
                     RouteCase { "falling_range", 0.9f, 0.1f, false, 0.5f, 0.5f },
                     RouteCase { "range_outside_0_1_is_clamped", -0.5f, 2.0f, false, 1.0f, 1.0f }),
    [] (const testing::TestParamInfo<RouteCase>& row) { return std::string (row.param.label); });

//==============================================================================
TEST_F (MacroManagerTest, OnlyTheEditorsMacroMovesTargets)
{
    ASSERT_NE (rig.macros->addMapping (mix, macroA), nullptr);

    struct SourceCase
    {
        const char* label;
        int source;
    };

    const SourceCase others[] { { "typed value", sources::typedValue },
                                { "preset binding", sources::presetBinding },
                                { "host", sources::host },
                                { "stored value change (undo)", sources::storedValueChange },
                                { "editor resend", sources::editorResend },
                                { "randomiser", sources::randomiser },
                                { "effect chain", sources::effectChain } };

    for (const auto& c : others)
    {
        // Puts the target back to 0.4 before each source is tried. Had the macro moved it, it
        // would read 0.9.
        rig.param (mix).setValueWithSource (0.4f, sources::control);
        rig.param (macroA).setValueWithSource (0.9f, c.source);
        // Checks first that the macro itself took the value; without that, a target that stayed
        // put would prove nothing.
        EXPECT_NEAR (rig.param (macroA).getValue(), 0.9f, 1.0e-6f) << c.label;
        EXPECT_FLOAT_EQ (rig.param (mix).getValue(), 0.4f) << c.label;
        // Returns the macro to 0 through a source that moves no targets, so that 0.9 is a real
        // change again in the next pass.
        rig.param (macroA).setValueWithSource (0.0f, sources::presetBinding);
    }

    // The counter-check: same mapping, same value, only the source differs, and now the target
    // follows.
    rig.param (macroA).setValueWithSource (0.9f, sources::control);
    EXPECT_NEAR (rig.param (mix).getValue(), 0.9f, 1.0e-6f);
}

TEST_F (MacroManagerTest, HostAutomationOfAMacroMovesNoTarget)
{
    ASSERT_NE (rig.macros->addMapping (mix, macroA), nullptr);
    rig.param (mix).setValueWithSource (0.4f, sources::control);

    // What a plug-in wrapper does when the host automates the macro, on the message thread.
    auto& macro = rig.param (macroA);
    macro.setValue (0.75f);
    macro.sendValueChangedMessageToListeners (0.75f);
    // Host changes may be parked and applied later. Applying them here makes sure the checks below
    // see their effect and not a state in which they are still waiting.
    rig.parameters->applyParkedHostChanges();

    EXPECT_NEAR (macro.getValue(), 0.75f, 1.0e-6f);
    EXPECT_FLOAT_EQ (rig.param (mix).getValue(), 0.4f);
}

TEST_F (MacroManagerTest, AMovedTargetTellsTheHostButKeepsItsStoredValue)
{
    ASSERT_NE (rig.macros->addMapping (mix, macroA), nullptr);
    auto& target = rig.param (mix);
    // Read before the macro moves, as the value the preset must still hold afterwards.
    const auto stored = (float) target.getParamChild()[ids::value];

    HostRecorder host;
    rig.processor.addListener (&host);
    turnMacro (macroA, 0.25f);
    // The recorder is a local that is destroyed before the rig and its processor, so it has to be
    // taken off the listener list here.
    rig.processor.removeListener (&host);

    auto toldHostOfTarget = false;
    // Searches the whole record, since the host may also be told of the macro's own change. Only
    // an entry with the target's index and the value 0.25 counts.
    for (const auto& change : host.changes)
        toldHostOfTarget = toldHostOfTarget || (change.index == target.getParameterIndex() && std::abs (change.value - 0.25f) < 1.0e-6f);

    EXPECT_TRUE (toldHostOfTarget);
    EXPECT_NEAR (target.getValue(), 0.25f, 1.0e-6f);
    // The live value is now 0.25 but the stored one is untouched: a macro moves the sound without
    // rewriting the target's setting in the preset.
    EXPECT_FLOAT_EQ ((float) target.getParamChild()[ids::value], stored);
}

TEST_F (MacroManagerTest, ALimiterThresholdNeverGoesBelowItsMacroMinimum)
{
    // The limiter module sets this minimum when it is made; the macro route enforces it.
    auto& limiter = rig.param (threshold);
    // The minimum is given in the parameter's plain unit, not as a normalised position.
    limiter.setMacroMinimum (-20.0f);

    // Another parameter with the very same range and no minimum shows what the macro would do.
    const juce::String unlimitedId ("MasterFx-MasterFx0-Eq1-OutGain");
    auto& unlimited = rig.param (unlimitedId);
    // The comparison below only means something if both parameters turn the same normalised value
    // into the same plain one, so the test stops here if their ranges differ.
    ASSERT_EQ (unlimited.getNormalisableRange().start, limiter.getNormalisableRange().start);
    ASSERT_EQ (unlimited.getNormalisableRange().end, limiter.getNormalisableRange().end);

    struct Case
    {
        float start;
        float end;
        bool inverse;
    };

    // In turn: the full range, a range stuck at the bottom where each macro position asks for the
    // lowest value, the full range inverted, and a falling range.
    const Case cases[] { { 0.0f, 1.0f, false }, { 0.0f, 0.0f, false }, { 0.0f, 1.0f, true }, { 0.5f, 0.1f, false } };

    for (const auto& c : cases)
    {
        for (const auto& id : { threshold, unlimitedId })
        {
            // The previous pass left a mapping of this very pair, and addMapping would answer a
            // repeated pair with null.
            rig.macros->removeAllMappingsOfTarget (id);
            auto* mapping = rig.macros->addMapping (id, macroA);
            ASSERT_NE (mapping, nullptr);
            mapping->rangeStart = c.start;
            mapping->rangeEnd = c.end;
            mapping->inverseRange = c.inverse;
        }

        for (const auto position : { 0.0f, 0.1f, 0.5f, 0.9f, 1.0f })
        {
            turnMacro (macroA, position);

            const auto free = unlimited.get();
            const auto limited = limiter.get();
            EXPECT_GE (limited, -20.0f - 0.006f) << "position " << position;
            // The twin shows the value the macro asked for. If that is -5, the limiter must read
            // -5 too; if it is -50, the limiter must stop at -20.
            EXPECT_NEAR (limited, juce::jmax (free, -20.0f), 0.011f) << "position " << position;
        }
    }

    // Non-vacuous: with the full range the unlimited twin goes far below -20 dB.
    for (const auto& id : { threshold, unlimitedId })
    {
        rig.macros->removeAllMappingsOfTarget (id);
        rig.macros->addMapping (id, macroA);
    }

    turnMacro (macroA, 0.0f);
    EXPECT_LT (unlimited.get(), -50.0f);
    EXPECT_NEAR (limiter.get(), -20.0f, 0.006f);
}

TEST_F (MacroManagerTest, ChangingAMappingsTargetIdRetargetsIt)
{
    auto* mapping = rig.macros->addMapping (mix, macroA);
    ASSERT_NE (mapping, nullptr);
    rig.param (mix).setValueWithSource (0.4f, sources::control);

    // Writes to the mapping's node directly, without telling the manager, so the mapping itself
    // has to look up its target again from the new id.
    mapping->state.setProperty (ids::mapping_target_parameter_id, rate, nullptr);
    turnMacro (macroA, 0.7f);

    EXPECT_NEAR (rig.param (rate).getValue(), 0.7f, 1.0e-6f);
    EXPECT_FLOAT_EQ (rig.param (mix).getValue(), 0.4f);
}

TEST_F (MacroManagerTest, AMappingWithoutATargetIsSkipped)
{
    // Goes in through the tree because addMapping refuses unknown targets. It stands first in the
    // list, so the macro's move has to get past it to reach the working mapping behind it.
    rig.mappingsTree().appendChild (makeMappingTree (macroA, "Synth-Gone1-Amount"), nullptr);
    ASSERT_NE (rig.macros->addMapping (mix, macroA), nullptr);

    turnMacro (macroA, 0.6f);
    EXPECT_NEAR (rig.param (mix).getValue(), 0.6f, 1.0e-6f);
}

//==============================================================================
TEST_F (MacroManagerTest, ListChangesAreRepostedOnTheManager)
{
    MessageRecorder recorder;
    rig.macros->addListener (&recorder, true);

    auto* mapping = rig.macros->addMapping (mix, macroA);
    ASSERT_NE (mapping, nullptr);
    // Copied now, because the mapping is taken out of the list below while both messages are still
    // to be checked against its id.
    const auto uuid = mapping->getUuidString();

    rig.macros->removeMapping (mix, macroA);
    rig.macros->sendMacroDragEnd();

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return recorder.received.size() >= 3; }));
    // Keeps the message loop going a little longer after the third message, so that a surplus one
    // would arrive and fail the count below.
    orvelle::test::runTimersFor (20);
    rig.macros->removeListener (&recorder);

    // The drag end is posted directly, the list's messages take one more hop.
    ASSERT_EQ (recorder.received.size(), 3u);
    // The drag end was sent last and yet arrives first; the added and removed messages keep their
    // order among themselves.
    EXPECT_EQ (recorder.received[0].id, brc::messageIds::MacroDragEnd);
    EXPECT_EQ (recorder.received[1].id, brc::messageIds::MacroMappingAdded);
    EXPECT_EQ (recorder.received[1].objectID, uuid);
    EXPECT_EQ (recorder.received[2].id, brc::messageIds::MacroMappingRemoved);
    EXPECT_EQ (recorder.received[2].objectID, uuid);
}

TEST_F (MacroManagerTest, APresetWithoutMappingsGetsAnEmptyListAndTheEditorHearsOfIt)
{
    ASSERT_NE (rig.macros->addMapping (mix, macroA), nullptr);

    MessageRecorder recorder;
    rig.macros->addListener (&recorder, true);

    rig.presets.updatePresetState (juce::ValueTree (ids::PRESET));

    auto tree = rig.mappingsTree();
    // Validity is checked on its own because an invalid ValueTree also reports no children, so the
    // count alone could not tell an empty list from a missing one.
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getNumChildren(), 0);
    EXPECT_EQ (rig.macros->getMappingList().size(), 0);
    EXPECT_FALSE (rig.macros->hasMapping (mix, macroA));

    // The tree and the list are already right when updatePresetState returns, but the message
    // comes through the message loop, which must run before it can be seen.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return recorder.has (brc::messageIds::MacroMappingsRebuilt); }));
    rig.macros->removeListener (&recorder);
}

TEST_F (MacroManagerTest, MappingsAndLabelsOfALoadedPresetTakeEffectAtOnce)
{
    juce::ValueTree preset (ids::PRESET);
    auto mappings = brc::makeTree (ids::MACROMAPPINGS, ids::macro_a_label, juce::String ("Bright"),
                                   ids::macro_b_label, juce::String ("Wide"));
    mappings.appendChild (makeMappingTree (macroB, mix, 0.2f, 0.8f, true), nullptr);
    preset.appendChild (mappings, nullptr);

    rig.presets.updatePresetState (preset);

    EXPECT_EQ (rig.macros->getMacroALabel().toString(), "Bright");
    EXPECT_EQ (rig.macros->getMacroBLabel().toString(), "Wide");
    ASSERT_EQ (rig.macros->getMappingList().size(), 1);
    EXPECT_EQ (rig.macros->getMappingList().getObject (0)->getTarget(), &rig.param (mix));

    // The loaded mapping is inverted over 0.2 to 0.8, so the macro's lowest position gives the
    // upper end, 0.8.
    turnMacro (macroB, 0.0f);
    EXPECT_NEAR (rig.param (mix).getValue(), 0.8f, 1.0e-6f);

    // Label edits land in the loaded preset.
    rig.macros->getMacroALabel() = "Dark";
    // The label has to be bound to the tree of the new preset; if it still pointed at the replaced
    // one, the edit would be missing here.
    EXPECT_EQ (rig.mappingsTree()[ids::macro_a_label].toString(), "Dark");
}

TEST (MacroManagerStartTest, MappingsInTheTreeAtConstructionDriveTheirTargets)
{
    // Built by hand, because MacroRig makes its macro manager in the constructor and leaves no
    // moment to put a mapping in the tree first. The locals are destroyed in reverse order, so the
    // macro manager goes before the objects it refers to.
    orvelle::paramstest::TestProcessor processor;
    brc::PresetManager presets;
    brc::ParameterManager parameters (processor, presets);

    presets.getPresetState()
        .getOrCreateChildWithName (ids::MACROMAPPINGS, nullptr)
        .appendChild (makeMappingTree (macroA, mix, 0.2f, 0.8f), nullptr);

    brc::MacroManager macros (parameters, presets);

    // Half way gives 0.2 + 0.5 * 0.6 = 0.5, which a full range would give as well; the second
    // position tells them apart, with 0.8 instead of 1.0.
    parameters.getParam (macroA)->setValueAndStore (0.5f, sources::control);
    EXPECT_NEAR (parameters.getParam (mix)->getValue(), 0.5f, 1.0e-6f);
    parameters.getParam (macroA)->setValueAndStore (1.0f, sources::control);
    EXPECT_NEAR (parameters.getParam (mix)->getValue(), 0.8f, 1.0e-6f);
}

TEST_F (MacroManagerTest, ADestroyedManagerNoLongerDrivesTargets)
{
    ASSERT_NE (rig.macros->addMapping (mix, macroA), nullptr);
    rig.param (mix).setValueWithSource (0.4f, sources::control);

    // Only the macro manager goes. The parameters and the preset manager live on, so a listener
    // left behind on either would be called by the steps that follow.
    rig.macros.reset();
    turnMacro (macroA, 1.0f);
    EXPECT_FLOAT_EQ (rig.param (mix).getValue(), 0.4f);

    // Nor does it hear preset replacements or its list's late messages.
    rig.presets.updatePresetState (juce::ValueTree (ids::PRESET));
    // Runs the message loop for what addMapping posted before the manager went. There is no value
    // to compare: the test passes if nothing reaches the destroyed object.
    orvelle::test::runTimersFor (20);
}
} // namespace
