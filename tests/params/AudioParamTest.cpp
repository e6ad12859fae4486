// The four parameter classes: source routing to the host and to listeners, the listener walk,
// the "PARAM" binding, storing and undo, and the shapes JUCE and hosts see.

#include "params/AudioParam.h"

#include "core/Identifiers.h"
#include "params/RangeHelpers.h"
#include "params/ValueTexts.h"
#include "ParamsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>

namespace
{
using orvelle::paramstest::HostRecorder;
using orvelle::paramstest::RecordingListener;
using orvelle::paramstest::TestProcessor;
namespace ids = brc::ids;

// The parameters made here belong to the processor and share one "PARAMS" tree and one undo
// manager, while two recorders listen at different ends: host at the processor and listener at a
// single parameter. Comparing the two shows which changes stay inside the plug-in.
class AudioParamTest : public testing::Test
{
protected:
    void SetUp() override { processor.addListener (&host); }
    // The recorder is declared after the processor and so is destroyed before it; without this the
    // processor would keep a pointer to a dead listener.
    void TearDown() override { processor.removeListener (&host); }

    template <typename Param>
    Param& adopt (std::unique_ptr<Param> param)
    {
        // The reference is taken before release() empties the pointer. The processor owns the
        // parameter from then on, so the reference is good for the rest of the test.
        auto& ref = *param;
        processor.addParameter (param.release());
        return ref;
    }

    /** A 0..1 fraction with the percent texts, default 0.5. */
    brc::FloatParam& makeFraction (const juce::String& id = "Test-Fraction", float defaultValue = 0.5f)
    {
        auto texts = brc::ValueTexts::makeFloatPair (brc::ValueTexts::FloatText::percent);
        return adopt (std::make_unique<brc::FloatParam> (params, &undo, id, "Fraction", brc::RangeHelpers::makeRange ("linear", 0, 1),
                                                         1, defaultValue, "", texts.toText, texts.fromText, true));
    }

    brc::IntParam& makeInt (const juce::String& id = "Test-Int")
    {
        return adopt (std::make_unique<brc::IntParam> (params, &undo, id, "Int", -12, 12, 1, 0, "pitch", nullptr, nullptr, false));
    }

    brc::BoolParam& makeBool (const juce::String& id = "Test-Bool", bool defaultOn = false)
    {
        return adopt (std::make_unique<brc::BoolParam> (params, &undo, id, "Bool", 1, defaultOn, "", nullptr, nullptr, false));
    }

    brc::ChoiceParam& makeChoice (const juce::String& id = "Test-Choice")
    {
        // The blanks in front of the later entries are deliberate test data: matching by text has
        // to treat them as part of the entry.
        return adopt (brc::ChoiceParam::create (params, &undo, id, "Choice", { "first", " second", " third" }, 1, 0));
    }

    // Builds an entry the way a loaded preset holds it. The value is a var so that a test can
    // store text or a broken number as well as a double.
    static juce::ValueTree makeParamChild (const juce::String& id, const juce::var& value)
    {
        juce::ValueTree child (ids::PARAM);
        child.setProperty (ids::id, id, nullptr);
        child.setProperty (ids::value, value, nullptr);
        return child;
    }

    // Declared ahead of the processor, so the tree and the undo manager outlive the parameters
    // that were built on them.
    juce::ValueTree params { ids::PARAMS };
    juce::UndoManager undo;
    TestProcessor processor;
    HostRecorder host;
    RecordingListener listener;   // destroyed before the processor and its parameters
};

//==============================================================================
struct SourceCase
{
    int source;
    bool tellsHost;
};

// GoogleTest finds this overload by argument type and uses it to describe the case; without it a
// failure would show the raw bytes of the struct.
void PrintTo (const SourceCase& c, std::ostream* os) { *os << "source " << c.source; }

// Written out as numbers and not taken from the named constants, so renumbering a source or
// changing its routing makes a case fail.
const SourceCase sourceCases[] = {
    { 0, true }, { 1, true }, { 2, false }, { 3, true }, { 4, false }, { 5, true }, { 6, true },
    { 7, true }, { 10, false }, { 11, true }, { 12, false }, { 14, true },
};

class SourceRoutingTest : public AudioParamTest, public testing::WithParamInterface<SourceCase> {};

TEST_P (SourceRoutingTest, EveryListenerHearsTheChangeTheHostOnlyWhenTheSourceSaysSo)
{
    auto& param = makeFraction();
    param.addListener (&listener);

    // Differs from the default of 0.5, so this is a real change in each case.
    param.setValueWithSource (0.25f, GetParam().source);

    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].id, "Test-Fraction");
    EXPECT_EQ (listener.calls[0].index, param.getParameterIndex());
    EXPECT_FLOAT_EQ (listener.calls[0].value, 0.25f);
    EXPECT_EQ (listener.calls[0].source, GetParam().source);
    EXPECT_FLOAT_EQ (param.get(), 0.25f);

    // The listener sits on the parameter and the recorder on the processor, so one call may reach
    // the first and not the second.
    EXPECT_EQ (host.changes.size(), GetParam().tellsHost ? 1u : 0u);
    // Holds the routing function to the same table as the observed behaviour, so the two cannot
    // drift apart.
    EXPECT_EQ (brc::ParamChangeSource::tellsHost (GetParam().source), GetParam().tellsHost);
}

INSTANTIATE_TEST_SUITE_P (Sources, SourceRoutingTest, testing::ValuesIn (sourceCases));

//==============================================================================
struct SelfRemovalCase
{
    const char* removers;    // the listeners (of A, B, C, added in that order) that remove themselves when called
    const char* firstWalk;   // who hears the first change
    const char* secondWalk;  // who hears the next one
};

void PrintTo (const SelfRemovalCase& c, std::ostream* os) { *os << "removing " << c.removers; }

// The walk starts at the newest. Removing any listener from within its own call must make the
// walk neither skip nor repeat another one, wherever the removed listener sits.
const SelfRemovalCase selfRemovalCases[] = {
    { "B", "C,B,A", "C,A" },       // from the middle
    { "C,A", "C,B,A", "B" },       // the newest first, then the oldest
    { "C,B,A", "C,B,A", "" },      // every one
};

class SelfRemovalTest : public AudioParamTest, public testing::WithParamInterface<SelfRemovalCase> {};

TEST_P (SelfRemovalTest, ListenersAreCalledNewestFirstAndMayRemoveThemselves)
{
    auto& param = makeFraction();
    juce::StringArray order;
    RecordingListener a ("A"), b ("B"), c ("C");
    const auto removers = juce::StringArray::fromTokens (GetParam().removers, ",", "");

    for (auto* l : { &a, &b, &c })
    {
        l->order = &order;
        param.addListener (l);

        // l is captured by value because the loop variable moves on; a reference would dangle by
        // the time the listener is called. The parameter is captured by reference and outlives the
        // walks.
        if (removers.contains (l->name))
            l->onCall = [&param, l] { param.removeListener (l); };
    }

    param.setValueWithSource (0.1f, brc::ParamChangeSource::control);
    EXPECT_EQ (order.joinIntoString (","), GetParam().firstWalk);

    order.clear();
    // A second, different value makes this a change of its own. With "B" as remover the first walk
    // is C,B,A and, B having gone during it, this one is C,A.
    param.setValueWithSource (0.2f, brc::ParamChangeSource::control);
    EXPECT_EQ (order.joinIntoString (","), GetParam().secondWalk);
}

INSTANTIATE_TEST_SUITE_P (Removals, SelfRemovalTest, testing::ValuesIn (selfRemovalCases));

TEST_F (AudioParamTest, AListenerIsAddedOnceAndRemovalKeepsTheOthersInOrder)
{
    auto& param = makeFraction();
    juce::StringArray order;
    RecordingListener a ("A"), b ("B"), c ("C");

    // A appears twice. If the second add were kept, the walk below would read C,A,A.
    for (auto* l : { &a, &b, &a, &c })
    {
        l->order = &order;
        param.addListener (l);
    }

    param.removeListener (&b);
    param.setValueWithSource (0.1f, brc::ParamChangeSource::control);
    EXPECT_EQ (order.joinIntoString (","), "C,A");
}

TEST_F (AudioParamTest, ADestroyedListenerIsNeverCalledAgain)
{
    auto& param = makeFraction();
    auto& other = makeInt();

    // A new listener that was never registered is built where the destroyed one lived: a
    // parameter still holding the old pointer would call it, and it would record the call.
    alignas (RecordingListener) unsigned char storage[sizeof (RecordingListener)];
    auto* shortLived = new (storage) RecordingListener();
    param.addListener (shortLived);
    // Registered with two parameters, so the destructor has to detach it from both and not just
    // from the latest.
    other.addListener (shortLived);
    // The destructor is called by hand because the storage is a local array; delete would try to
    // free memory that did not come from the heap.
    shortLived->~RecordingListener();

    auto* successor = new (storage) RecordingListener();

    // Under AddressSanitizer a call into the destroyed listener would be reported here too.
    param.setValueWithSource (0.9f, brc::ParamChangeSource::control);
    other.setValueWithSource (0.9f, brc::ParamChangeSource::control);
    EXPECT_TRUE (successor->calls.empty());
    // Ends the second object's lifetime in the same way, as nothing else would destroy an object
    // built in raw storage.
    successor->~RecordingListener();
}

TEST_F (AudioParamTest, AListenerOutlivingItsParameterDoesNotReachBackIntoIt)
{
    // Not handed to the processor, so the test can destroy the parameter while its listener is
    // still alive.
    auto standalone = std::make_unique<brc::BoolParam> (params, &undo, "Test-Loose", "Loose", 1, false, "", nullptr, nullptr, false);
    auto survivor = std::make_unique<RecordingListener>();
    standalone->addListener (survivor.get());
    standalone->setValueWithSource (1.0f, brc::ParamChangeSource::control);
    EXPECT_EQ (survivor->calls.size(), 1u);

    standalone.reset();
    survivor.reset();   // would touch the freed parameter if it still held it
    SUCCEED();
}

//==============================================================================
TEST_F (AudioParamTest, StoringWritesTheChildUndoablyAndNotifiesOnceWithTheGivenSource)
{
    auto& param = makeFraction();
    param.addListener (&listener);
    // Starts from an empty history, so the canUndo() below can only be due to the store.
    undo.clearUndoHistory();

    undo.beginNewTransaction();
    param.setValueAndStore (0.75f, brc::ParamChangeSource::control);

    const auto stored = param.getParamChild().getProperty (ids::value);
    // The value must be kept as a double, not as text. 0.75 has an exact float and double form, so
    // the exact comparison on the next line is fair.
    EXPECT_TRUE (stored.isDouble());
    EXPECT_DOUBLE_EQ ((double) stored, 0.75);
    // Storing writes the child, and the parameter also follows its child. One call shows that its
    // own write does not come back as a second notification with the stored-value source.
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].source, brc::ParamChangeSource::control);
    EXPECT_EQ (host.changes.size(), 1u);
    EXPECT_TRUE (undo.canUndo());

    // The same value again: still one notification with the given source, none with source 5.
    param.setValueAndStore (0.75f, brc::ParamChangeSource::randomiser);
    // A ValueTree reports no change when a property is set to the value it already has, so this
    // call cannot have come through the tree.
    ASSERT_EQ (listener.calls.size(), 2u);
    EXPECT_EQ (listener.calls[1].source, brc::ParamChangeSource::randomiser);
}

TEST_F (AudioParamTest, IntsAndChoicesStoreWholeNumbersAsDoubles)
{
    auto& pitch = makeInt();
    auto& choice = makeChoice();

    // The store takes plain units, not a 0..1 fraction: 7 is a pitch within -12 to 12, and the 2
    // below is an index.
    pitch.setValueAndStore (7.0f, brc::ParamChangeSource::control);
    choice.setValueAndStore (2.0f, brc::ParamChangeSource::control);

    EXPECT_TRUE (pitch.getParamChild().getProperty (ids::value).isDouble());
    EXPECT_EQ (pitch.getInt(), 7);
    EXPECT_EQ (choice.getIndex(), 2);
    // Index 2 of three entries is the last one, 2 / (3 - 1) = 1.0 on the host's scale.
    EXPECT_FLOAT_EQ (choice.getValue(), 1.0f);
}

TEST_F (AudioParamTest, UndoAndRedoReachTheParameterAsSource5)
{
    auto& param = makeFraction();
    param.addListener (&listener);

    undo.beginNewTransaction();
    param.setValueAndStore (0.2f, brc::ParamChangeSource::control);
    // Without a second transaction both stores would join into one step, and undo would skip 0.2
    // and go back to the default.
    undo.beginNewTransaction();
    param.setValueAndStore (0.8f, brc::ParamChangeSource::control);
    // Drops the calls made by the two stores, so the counts below belong to undo and redo alone.
    listener.calls.clear();

    ASSERT_TRUE (undo.undo());
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].source, brc::ParamChangeSource::storedValueChange);
    EXPECT_FLOAT_EQ (listener.calls[0].value, 0.2f);
    EXPECT_FLOAT_EQ (param.get(), 0.2f);

    ASSERT_TRUE (undo.redo());
    ASSERT_EQ (listener.calls.size(), 2u);
    EXPECT_EQ (listener.calls[1].source, brc::ParamChangeSource::storedValueChange);
    EXPECT_FLOAT_EQ (param.get(), 0.8f);
}

TEST_F (AudioParamTest, ADirectEditOfTheChildIsFollowedOtherPropertiesAreNot)
{
    auto& param = makeFraction();
    param.addListener (&listener);
    auto child = param.getParamChild();

    // The child is shared with other properties, and a change to one of those must not be taken
    // for a new value.
    child.setProperty ("colour", "red", nullptr);
    EXPECT_TRUE (listener.calls.empty());

    child.setProperty (ids::value, 0.6, nullptr);
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].source, brc::ParamChangeSource::storedValueChange);
    EXPECT_FLOAT_EQ (param.get(), 0.6f);
}

TEST_F (AudioParamTest, TheHostIsToldWhileTheEchoFlagIsSet)
{
    // Reads the flag from inside the callback, the only moment when it can be seen set; by the
    // time the setter returns it is clear again.
    struct EchoProbe : juce::AudioProcessorParameter::Listener
    {
        explicit EchoProbe (brc::AudioParam& p) : param (p) {}
        void parameterValueChanged (int, float) override { flags.push_back (param.isTellingHost()); }
        void parameterGestureChanged (int, bool) override {}
        brc::AudioParam& param;
        std::vector<bool> flags;
    };

    auto& param = makeFraction();
    EchoProbe probe (param);
    param.addListener (&probe);

    param.setValueWithSource (0.3f, brc::ParamChangeSource::control);
    // Changes the value without calling listeners, which is why two flags are recorded below for
    // three calls. The send that follows is the outside call, and it finds the flag clear.
    param.setValue (0.4f);
    param.sendValueChangedMessageToListeners (0.4f);   // what a host wrapper does

    // The probe is a local and a plain JUCE listener, which does not detach itself, so it must be
    // removed before it goes out of scope.
    param.removeListener (&probe);
    ASSERT_EQ (probe.flags.size(), 2u);
    EXPECT_TRUE (probe.flags[0]);
    EXPECT_FALSE (probe.flags[1]);
    EXPECT_FALSE (param.isTellingHost());
}

TEST_F (AudioParamTest, AHostValueIsStoredWithoutAnUndoStepAndNotTold)
{
    auto& param = makeFraction();
    param.addListener (&listener);
    undo.clearUndoHistory();

    param.setValueFromHost (0.9f);

    // The value arrives as a float, and 0.9f widened to double is not exactly 0.9, hence the
    // tolerance.
    EXPECT_NEAR ((double) param.getParamChild().getProperty (ids::value), 0.9, 1.0e-6);
    EXPECT_FALSE (undo.canUndo());
    // The host gets no echo of its own change, but listeners inside the plug-in still hear it,
    // marked with the host source.
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].source, brc::ParamChangeSource::host);
    EXPECT_TRUE (host.changes.empty());
}

TEST_F (AudioParamTest, AMacroMovesTheValueButNotTheStoredOne)
{
    auto& param = makeFraction();
    param.setValueAndStore (0.2f, brc::ParamChangeSource::control);

    // The current value and the stored one part here: 0.7 is in force while the child keeps 0.2,
    // so a macro move does not overwrite what the user set.
    param.setValueWithSource (0.7f, brc::ParamChangeSource::macro);

    EXPECT_FLOAT_EQ (param.get(), 0.7f);
    // Compared with 0.2f widened to double, because that is what storing a float leaves in the
    // child; the literal 0.2 would differ.
    EXPECT_DOUBLE_EQ ((double) param.getParamChild().getProperty (ids::value), (double) 0.2f);
}

TEST_F (AudioParamTest, ResetReturnsToTheDefaultAndStoresIt)
{
    auto& param = makeFraction ("Test-Reset", 0.3f);
    param.setValueAndStore (0.9f, brc::ParamChangeSource::control);

    // The default is 0.3 here, so the result cannot be confused with the fixture's usual 0.5.
    param.resetToDefault();
    EXPECT_FLOAT_EQ (param.get(), 0.3f);
    EXPECT_NEAR ((double) param.getParamChild().getProperty (ids::value), 0.3, 1.0e-6);
}

//==============================================================================
TEST_F (AudioParamTest, ConstructionAppendsAnEntryHoldingTheDefaultWithoutUndo)
{
    auto& fraction = makeFraction ("Test-A", 0.25f);
    auto& flag = makeBool ("Test-B", true);

    // Entries stand in the order of construction, which is what lets the checks below address them
    // by index.
    ASSERT_EQ (params.getNumChildren(), 2);
    EXPECT_EQ (params.getChild (0).getProperty (ids::id).toString(), "Test-A");
    EXPECT_DOUBLE_EQ ((double) params.getChild (0).getProperty (ids::value), 0.25);
    EXPECT_EQ (params.getChild (1).getProperty (ids::id).toString(), "Test-B");
    // A switch is stored as the number 1.0 and not as a boolean.
    EXPECT_DOUBLE_EQ ((double) params.getChild (1).getProperty (ids::value), 1.0);
    EXPECT_EQ (fraction.getParamChild(), params.getChild (0));
    EXPECT_TRUE (flag.isOn());

    // An undo right after start-up must not strip the entries of their ids and values.
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (AudioParamTest, BindingTakesTheFirstOfTwoChildrenWithTheSameId)
{
    auto& param = makeFraction ("Test-Dup");
    param.addListener (&listener);

    juce::ValueTree loaded (ids::PARAMS);
    // The unrelated entry in front puts the match at index 1, so binding by position instead of by
    // id would be noticed.
    loaded.appendChild (makeParamChild ("Test-Other", 0.9), nullptr);
    loaded.appendChild (makeParamChild ("Test-Dup", 0.1), nullptr);
    loaded.appendChild (makeParamChild ("Test-Dup", 0.6), nullptr);

    param.bindToParamsTree (loaded, &undo);

    EXPECT_FLOAT_EQ (param.get(), 0.1f);
    EXPECT_EQ (param.getParamChild(), loaded.getChild (1));
    // The values of both duplicates differ from the default, and a single call shows that the
    // second one is not applied on top of the first.
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].source, brc::ParamChangeSource::presetBinding);
    EXPECT_TRUE (host.changes.empty());

    // From now on the first child is the one written and followed; the old one is not.
    param.setValueAndStore (0.4f, brc::ParamChangeSource::control);
    EXPECT_DOUBLE_EQ ((double) loaded.getChild (1).getProperty (ids::value), (double) 0.4f);
    EXPECT_DOUBLE_EQ ((double) loaded.getChild (2).getProperty (ids::value), 0.6);

    // Edits the entry from before the binding. The value must stay at 0.4, or a discarded preset
    // could still move the parameter.
    params.getChild (0).setProperty (ids::value, 0.95, nullptr);
    EXPECT_FLOAT_EQ (param.get(), 0.4f);
}

TEST_F (AudioParamTest, BindingToATreeWithoutTheIdReturnsToTheDefaultAndAppendsIt)
{
    // A preset saved before the parameter existed must load the same whatever came before it.
    auto& param = makeFraction ("Test-Missing", 0.3f);
    // Moves the value away from the default first; otherwise keeping the old value and returning
    // to the default would look alike.
    param.setValueAndStore (0.65f, brc::ParamChangeSource::control);
    // Added after the store, so the one call counted below is the binding's.
    param.addListener (&listener);
    undo.clearUndoHistory();
    host.changes.clear();

    juce::ValueTree loaded (ids::PARAMS);
    loaded.appendChild (makeParamChild ("Test-Something", 0.5), nullptr);
    param.bindToParamsTree (loaded, &undo);

    ASSERT_EQ (loaded.getNumChildren(), 2);
    EXPECT_EQ (loaded.getChild (1).getProperty (ids::id).toString(), "Test-Missing");
    EXPECT_NEAR ((double) loaded.getChild (1).getProperty (ids::value), 0.3, 1.0e-6);
    EXPECT_FLOAT_EQ (param.get(), 0.3f);
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0].source, brc::ParamChangeSource::presetBinding);
    EXPECT_TRUE (host.changes.empty());
    // The undo manager was handed over for later stores; appending the missing entry must not
    // become a step, or undo would take it out again.
    EXPECT_FALSE (undo.canUndo());

    // The new child is the one followed from now on.
    loaded.getChild (1).setProperty (ids::value, 0.9, nullptr);
    EXPECT_FLOAT_EQ (param.get(), 0.9f);
}

struct StoredCase
{
    const char* label;
    // A void var stands for an entry with no value property at all; the test removes the property
    // for that case.
    juce::var stored;
    float expected;   // the fraction's value after binding (range 0..1, default 0.5)
};

void PrintTo (const StoredCase& c, std::ostream* os) { *os << c.label; }

class StoredValueTest : public AudioParamTest, public testing::WithParamInterface<StoredCase> {};

TEST_P (StoredValueTest, TheStoredValueIsReadAsTheParametersUnit)
{
    auto& param = makeFraction ("Test-Stored");
    juce::ValueTree loaded (ids::PARAMS);
    auto child = makeParamChild ("Test-Stored", GetParam().stored);

    // A child holding a void value is not the same as one without the property, so the property is
    // really taken out.
    if (GetParam().stored.isVoid())
        child.removeProperty (ids::value, nullptr);

    loaded.appendChild (child, nullptr);
    param.bindToParamsTree (loaded, nullptr);
    EXPECT_FLOAT_EQ (param.get(), GetParam().expected);
}

const StoredCase storedCases[] = {
    { "double", juce::var (0.25), 0.25f },
    { "text as read from a file", juce::var ("0.75"), 0.75f },
    { "missing reads as 0", juce::var(), 0.0f },
    { "above the range is clamped", juce::var (3.0), 1.0f },
    { "not a number falls back to the default", juce::var (std::numeric_limits<double>::quiet_NaN()), 0.5f },
    { "garbage text reads as 0", juce::var ("abc"), 0.0f },
};

INSTANTIATE_TEST_SUITE_P (Values, StoredValueTest, testing::ValuesIn (storedCases));

TEST_F (AudioParamTest, IntegerParametersDropTheFractionOfAStoredValue)
{
    auto& pitch = makeInt ("Test-Pitch");
    auto& choice = makeChoice ("Test-Pick");

    juce::ValueTree loaded (ids::PARAMS);
    // 2.7 would round to 3 and 1.9 to 2; the expected 2 and 1 show that the fraction is cut off.
    // The second value is text, so it is converted to a number first.
    loaded.appendChild (makeParamChild ("Test-Pitch", 2.7), nullptr);
    loaded.appendChild (makeParamChild ("Test-Pick", "1.9"), nullptr);

    pitch.bindToParamsTree (loaded, nullptr);
    choice.bindToParamsTree (loaded, nullptr);
    EXPECT_EQ (pitch.getInt(), 2);
    EXPECT_EQ (choice.getIndex(), 1);
}

TEST_F (AudioParamTest, IntegerParametersReadBrokenStoredNumbersSafely)
{
    // Doubles as a binary host state holds them; none may reach an int cast unchecked.
    struct Case
    {
        const char* label;
        double stored;
        int expectedPitch;   // the pitch runs from -12 to 12, default 0
    };

    const Case cases[] = {
        { "not a number gives the default", std::numeric_limits<double>::quiet_NaN(), 0 },
        { "infinity gives the default", std::numeric_limits<double>::infinity(), 0 },
        { "a huge number clamps to the top", 1.0e30, 12 },
        { "a huge negative number clamps to the bottom", -1.0e30, -12 },
        { "a negative fraction drops towards zero", -2.7, -2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The label goes into the id because all the parameters of this loop join the same
        // processor and tree, where a shared id would collide.
        auto& pitch = makeInt (juce::String ("Test-Pitch-") + c.label);
        // None of the cases expects 5, so a binding that merely left the old value would fail.
        pitch.setValueAndStore (5.0f, brc::ParamChangeSource::control);

        juce::ValueTree loaded (ids::PARAMS);
        loaded.appendChild (makeParamChild (pitch.getParameterID(), c.stored), nullptr);
        pitch.bindToParamsTree (loaded, nullptr);
        EXPECT_EQ (pitch.getInt(), c.expectedPitch);
    }
}

//==============================================================================
TEST_F (AudioParamTest, WhatTheHostSeesOfEachClass)
{
    auto& flag = makeBool ("Test-Flag", true);
    auto& choice = makeChoice();
    auto& pitch = makeInt();
    auto& fraction = makeFraction();
    // Kept by the test and not adopted: it is only asked about its own shape, for which it needs
    // no processor. It passes no text functions, unlike the fraction.
    auto continuous = std::make_unique<brc::FloatParam> (params, &undo, "Test-Time", "Time", brc::RangeHelpers::makeRange ("time", 0.001f, 2.0f),
                                                         1, 0.5f, "", nullptr, nullptr, false);

    // Two steps are reported, yet the parameter calls itself neither boolean nor discrete, so a
    // host is given the count alone to go by.
    EXPECT_EQ (flag.getNumSteps(), 2);
    EXPECT_FALSE (flag.isBoolean());
    EXPECT_FALSE (flag.isDiscrete());
    EXPECT_FLOAT_EQ (flag.getDefaultValue(), 1.0f);
    EXPECT_EQ (flag.getText (0.7f, 10), "On");
    EXPECT_EQ (flag.getText (0.2f, 10), "Off");
    EXPECT_FLOAT_EQ (flag.getValueForText ("yes"), 1.0f);
    // A text that is not recognised reads as off.
    EXPECT_FLOAT_EQ (flag.getValueForText ("maybe"), 0.0f);

    EXPECT_EQ (choice.getNumSteps(), 3);
    EXPECT_FALSE (choice.isDiscrete());
    EXPECT_FLOAT_EQ (choice.convertTo0to1 (2.0f), 1.0f);
    // Entries are spread evenly over 0..1, index / (count - 1): index 1 of three lies at 0.5.
    EXPECT_FLOAT_EQ (choice.convertTo0to1 (1.0f), 0.5f);
    EXPECT_EQ (choice.getText (1.0f, 10), " third");
    EXPECT_FLOAT_EQ (choice.getValueForText (" second"), 0.5f);
    EXPECT_FLOAT_EQ (choice.getValueForText ("second"), 0.0f);   // the blank is part of the entry
    // An unknown text gives the first entry, which the host sees as 0.0.
    EXPECT_FLOAT_EQ (choice.getValueForText ("none of them"), 0.0f);
    EXPECT_FALSE (choice.isModulatable());

    // Both ends count: 12 - (-12) + 1 = 25.
    EXPECT_EQ (pitch.getNumSteps(), 25);
    EXPECT_EQ (pitch.getText (0.5f, 10), "0");
    // Conversion rounds to the nearest whole number: 0.52 * 24 - 12 = 0.48 gives 0, and 0.53 * 24
    // - 12 = 0.72 gives 1. This differs from stored values, whose fraction is dropped.
    EXPECT_FLOAT_EQ (pitch.convertFrom0to1 (0.52f), 0.0f);
    EXPECT_FLOAT_EQ (pitch.convertFrom0to1 (0.53f), 1.0f);
    EXPECT_FLOAT_EQ (pitch.getValueForText ("12"), 1.0f);
    EXPECT_EQ (pitch.getLabel(), "pitch");

    // (int) ((1 - 0) / 0.001f) + 1: the float quotient falls just below 1000.
    EXPECT_EQ (fraction.getNumSteps(), 1000);
    EXPECT_TRUE (fraction.isModulatable());
    // With no step in the range there is nothing to count, so JUCE's own default is passed on.
    EXPECT_EQ (continuous->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    EXPECT_EQ (continuous->getText (continuous->convertTo0to1 (0.5f), 0), "0.5");   // the number fallback

    EXPECT_TRUE (fraction.isAutomatable());
    EXPECT_FALSE (fraction.isMetaParameter());
    EXPECT_EQ (fraction.getCategory(), juce::AudioProcessorParameter::genericParameter);
}

TEST_F (AudioParamTest, IdVersionHintNameAndLabelReachJuce)
{
    auto& param = adopt (std::make_unique<brc::BoolParam> (params, &undo, "Modulation-Modulation0-Lfo1-Bipolar",
                                                           "Modulation: LFO-1 | Polar", 2, false, "", nullptr, nullptr, false));

    EXPECT_EQ (param.getParameterID(), "Modulation-Modulation0-Lfo1-Bipolar");
    EXPECT_EQ (param.getVersionHint(), 2);
    EXPECT_EQ (param.getName (100), "Modulation: LFO-1 | Polar");
    EXPECT_EQ (param.getLabel(), "");
    // Index 0, as this is the first parameter added to a fresh processor.
    EXPECT_EQ (param.getParameterIndex(), 0);
}

TEST_F (AudioParamTest, ADefaultOutsideTheRangeStartsAtTheNearerEnd)
{
    auto texts = brc::ValueTexts::makeFloatPair (brc::ValueTexts::FloatText::hertz);
    // The default of 0.5 lies below the bottom of 6, while the room further down has the same
    // default above its top of 0.2, so both ends are covered.
    auto& cutoff = adopt (std::make_unique<brc::FloatParam> (params, &undo, "Test-Cutoff", "Cutoff",
                                                             brc::RangeHelpers::makeRange ("frequency", 6, 20000), 1, 0.5f,
                                                             "", texts.toText, texts.fromText, true));
    auto times = brc::ValueTexts::makeFloatPair (brc::ValueTexts::FloatText::time);
    auto& room = adopt (std::make_unique<brc::FloatParam> (params, &undo, "Test-Room", "Room",
                                                           brc::RangeHelpers::makeRange ("time", 0.001f, 0.2f), 1, 0.5f,
                                                           "", times.toText, times.fromText, false));

    EXPECT_FLOAT_EQ (cutoff.getDefaultValue(), 0.0f);
    // The plain default is reported as it was given. Only the value, its 0..1 form and the stored
    // entry are moved into the range.
    EXPECT_FLOAT_EQ (cutoff.getDefaultPlainValue(), 0.5f);
    EXPECT_FLOAT_EQ (cutoff.get(), 6.0f);
    EXPECT_EQ (cutoff.getText (cutoff.getDefaultValue(), 0), "6 Hz");
    EXPECT_DOUBLE_EQ ((double) cutoff.getParamChild().getProperty (ids::value), 6.0);

    // 0.5 is above the top, so the default becomes 1.0 on the host's scale and the value 0.2,
    // shown as 200 ms.
    EXPECT_FLOAT_EQ (room.getDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ (room.get(), 0.2f);
    EXPECT_EQ (room.getText (room.getDefaultValue(), 0), "200 ms");
}

TEST_F (AudioParamTest, NotANumberNeverBecomesTheValue)
{
    auto& param = makeFraction();
    // The three calls are the separate ways in: the plain JUCE setter, the storing setter and the
    // host's. Each has to refuse for itself, and infinity is refused like NaN and not clamped to
    // 1.
    param.setValue (std::numeric_limits<float>::quiet_NaN());
    param.setValueAndStore (std::numeric_limits<float>::infinity(), brc::ParamChangeSource::control);
    param.setValueFromHost (std::numeric_limits<float>::quiet_NaN());

    EXPECT_FLOAT_EQ (param.get(), 0.5f);
    // The stored entry is checked too, since a bad number written there would come back with the
    // next binding.
    EXPECT_DOUBLE_EQ ((double) param.getParamChild().getProperty (ids::value), 0.5);
}

TEST_F (AudioParamTest, TheMacroMinimumIsEmptyUntilSet)
{
    auto& param = makeFraction();
    EXPECT_FALSE (param.getMacroMinimum().has_value());
    // Lies outside the fraction's own range of 0..1 and is still returned unchanged, so the setter
    // does not clamp it.
    param.setMacroMinimum (-20.0f);
    ASSERT_TRUE (param.getMacroMinimum().has_value());
    EXPECT_FLOAT_EQ (*param.getMacroMinimum(), -20.0f);
}
} // namespace
