/*
 * Checks that a cached value follows one property of a juce::ValueTree and returns its default
 * while that property is missing, for float, int, bool and juce::Colour. The typed tests run the
 * same steps on the three plain types with values from Samples, while the colour tests go through
 * MutexWrapper and hexadecimal text. The last part moves the writes to a second thread and counts
 * reads whose bits match neither the default nor a written value. There the cache is bound before
 * the writer starts, and the final value is checked only after the writer has been joined.
 */
#include "core/CachedValues.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>

namespace
{
using orvelle::test::bitsOf;
const juce::Identifier settingsType ("SETTINGS_UNDER_TEST");
const juce::Identifier property ("value");

//==============================================================================
template <typename T>
struct Samples;

template <>
struct Samples<float>
{
    static constexpr float fallback = 0.5f, first = 2.25f, second = -7.0f;
};

template <>
struct Samples<int>
{
    static constexpr int fallback = 3, first = 42, second = -9;
};

template <>
struct Samples<bool>
{
    // With two values to choose from, second has to equal fallback; first differs from both, so a
    // step to or from first still shows.
    static constexpr bool fallback = false, first = true, second = false;
};

template <typename T>
class AtomicCachedValue : public testing::Test
{
};

using AtomicTypes = testing::Types<float, int, bool>;

/** Names the typed cases after their types (and gives the suite macro the name generator it
    takes, so no variadic argument is left empty). */
struct AtomicTypeNames
{
    // The last branch answers "bool" for whatever is neither float nor int, so a type added to
    // AtomicTypes needs a branch of its own here as well as a Samples specialisation.
    template <typename T>
    static std::string GetName (int)
    {
        if constexpr (std::is_same_v<T, float>)
            return "float";
        else if constexpr (std::is_same_v<T, int>)
            return "int";
        else
            return "bool";
    }
};

TYPED_TEST_SUITE (AtomicCachedValue, AtomicTypes, AtomicTypeNames);

TYPED_TEST (AtomicCachedValue, FollowsTheBoundPropertyAndFallsBackToTheDefault)
{
    using S = Samples<TypeParam>;
    juce::ValueTree tree (settingsType);
    brc::CachedValueReadOnly<brc::AtomicWrapper<TypeParam>> cached (tree, property, S::fallback);

    EXPECT_EQ (cached.get(), S::fallback);
    EXPECT_TRUE (cached.isUsingDefault());

    tree.setProperty (property, S::first, nullptr);
    EXPECT_EQ (cached.get(), S::first);
    EXPECT_FALSE (cached.isUsingDefault());

    // Writes second, not first, so a cache that took its value from the wrong property would show
    // it in the next check.
    tree.setProperty ("somethingElse", S::second, nullptr);
    EXPECT_EQ (cached.get(), S::first);

    tree.setProperty (property, S::second, nullptr);
    EXPECT_EQ (static_cast<TypeParam> (cached), S::second);

    // The property last held second, so for float the value must go from -7 back to 0.5 rather
    // than stay at what was cached.
    tree.removeProperty (property, nullptr);
    EXPECT_EQ (cached.get(), S::fallback);
    EXPECT_EQ (cached.getDefault(), S::fallback);
}

TYPED_TEST (AtomicCachedValue, ReBindingReadsTheNewTreeAndIgnoresTheOld)
{
    using S = Samples<TypeParam>;
    juce::ValueTree oldTree (settingsType), newTree (settingsType);
    oldTree.setProperty (property, S::first, nullptr);
    newTree.setProperty (property, S::second, nullptr);

    brc::CachedValueReadOnly<brc::AtomicWrapper<TypeParam>> cached (oldTree, property, S::fallback);
    cached.referTo (newTree, property, S::fallback);
    EXPECT_EQ (cached.get(), S::second);

    oldTree.setProperty (property, S::fallback, nullptr);
    EXPECT_EQ (cached.get(), S::second);
    // ValueTree equality asks whether both handles share the same underlying node, not whether
    // contents match, so two trees of the same type still count as different.
    EXPECT_EQ (cached.getValueTree(), newTree);
}

TEST (AtomicWrapperConversion, UsesTheVarsOwnConversion)
{
    // Conversion to int truncates: 3.75 gives 3, where rounding would give 4.
    EXPECT_EQ (brc::AtomicWrapper<int>::fromVar (juce::var (3.75)).get(), 3);
    EXPECT_FLOAT_EQ (brc::AtomicWrapper<float>::fromVar (juce::var (7)).get(), 7.0f);
    EXPECT_TRUE (brc::AtomicWrapper<bool>::fromVar (juce::var (2)).get());
    EXPECT_FALSE (brc::AtomicWrapper<bool>::fromVar (juce::var (0)).get());

    // Through the tree, as a preset file's text attribute would arrive.
    juce::ValueTree tree (settingsType);
    tree.setProperty (property, "0.125", nullptr);
    // The default of 1 differs from the parsed 0.125, so falling back cannot pass for a successful
    // parse.
    brc::CachedValueReadOnly<brc::AtomicWrapper<float>> cached (tree, property, 1.0f);
    EXPECT_FLOAT_EQ (cached.get(), 0.125f);
}

//==============================================================================
TEST (ColourCachedValue, ParsesHexadecimalArgbAndFallsBackToTheDefault)
{
    juce::ValueTree tree (settingsType);
    const juce::Colour fallback (0xff000000);
    brc::CachedValueReadOnly<brc::MutexWrapper<juce::Colour>> cached (tree, property, fallback);

    EXPECT_EQ (cached.get(), fallback);

    tree.setProperty (property, "FF52ABBD", nullptr);
    EXPECT_EQ (cached.get(), juce::Colour (0xff52abbd));

    // An alpha of 80 shows that the first two digits are read as alpha and not forced to opaque;
    // the lower-case digits must parse like the upper-case ones above.
    tree.setProperty (property, "80e53226", nullptr);
    EXPECT_EQ (cached.get(), juce::Colour (0x80e53226));

    // A colour written by the program itself (Colour::toString) reads back unchanged.
    tree.setProperty (property, juce::Colour (0xff99a707).toString(), nullptr);
    EXPECT_EQ (static_cast<juce::Colour> (cached), juce::Colour (0xff99a707));

    tree.removeProperty (property, nullptr);
    EXPECT_EQ (cached.get(), fallback);
}

TEST (ColourCachedValue, SkipsWhatIsNotHexadecimalAndHearsOnlyItsOwnTreeAndProperty)
{
    juce::ValueTree tree (settingsType), other (settingsType);
    brc::CachedValueReadOnly<brc::MutexWrapper<juce::Colour>> cached (tree, property, juce::Colour (0xff123456));

    struct Case { const char* text; juce::uint32 argb; };
    // Text with no hexadecimal digit at all gives 0, not the default ff123456, because the
    // property does exist. In the last case the # and the dashes are skipped, leaving ff8ae2da.
    // That case also sets the colour the checks after the loop expect, so the order matters.
    for (const auto& c : { Case { "xyz-ghij!", 0x00000000u }, Case { "ff8ae2da", 0xff8ae2da }, Case { "#ff-8a-e2-da", 0xff8ae2da } })
    {
        tree.setProperty (property, c.text, nullptr);
        EXPECT_EQ (cached.get().getARGB(), c.argb) << c.text;
    }

    // Another property of the tree, or the same property of another tree, changes nothing.
    tree.setProperty ("otherValue", "ff000001", nullptr);
    other.setProperty (property, "ff000002", nullptr);
    EXPECT_EQ (cached.get().getARGB(), 0xff8ae2dau);
}

TEST (MutexWrapper, SelfAndCrossAssignmentDoNotDeadlock)
{
    brc::MutexWrapper<juce::Colour> a (juce::Colour (0xff112233)), b (juce::Colour (0xff445566));

    auto& same = a;
    a = same;
    EXPECT_EQ (a.get(), juce::Colour (0xff112233));

    // Two threads assigning the two wrappers to each other: a fixed lock order per assignment
    // (target, then source) would be able to deadlock here.
    std::thread other ([&]
                       {
                           for (int i = 0; i < 2000; ++i)
                               b = a; });

    for (int i = 0; i < 2000; ++i)
        a = b;

    other.join();
    // Each assignment copies one of the two starting colours, so which one a ends with depends on
    // the interleaving, but a third colour would mean a broken copy.
    EXPECT_TRUE (a.get() == juce::Colour (0xff112233) || a.get() == juce::Colour (0xff445566));
}

//==============================================================================
/**
    A writer thread owns the tree and flips the property between two values whose bytes all
    differ; the reader must only ever see the default or one of the two, never a mixture of
    their bytes. Bounded, and meant to run under ThreadSanitizer too.
*/

std::uint32_t bitsOf (int v)
{
    // The cast keeps all 32 bits, negative values included. This overload and the next must stand
    // before the template below: for int, only functions declared ahead of it are found, and a
    // juce::Colour argument adds only the juce namespace to the search.
    return static_cast<std::uint32_t> (v);
}

std::uint32_t bitsOf (juce::Colour v)
{
    return v.getARGB();
}

// The values come twice because the tree may store another form than the cache returns: colours go
// in as text and are compared as Colour.
template <typename Wrapper, typename Value>
void readWhileAnotherThreadWrites (Value fallback, Value first, Value second, juce::var firstVar, juce::var secondVar)
{
    juce::ValueTree tree (settingsType);
    brc::CachedValueReadOnly<Wrapper> cached (tree, property, fallback);

    const std::uint32_t allowed[] = {bitsOf (fallback), bitsOf (first), bitsOf (second)};
    std::atomic<bool> writing{true};

    std::thread writer ([&]
                        {
                            // Even rounds write the first value and odd ones the second, so the
                            // last round, 19999, leaves the second in the tree for the closing
                            // check.
                            for (int i = 0; i < 20000; ++i)
                                tree.setProperty (property, (i & 1) != 0 ? secondVar : firstVar, nullptr);

                            writing = false; });

    int reads = 0, torn = 0;

    // Runs until the writer is done and at least 1000 reads were made, so a writer that finishes
    // early still leaves reads to check.
    while (writing || reads < 1000)
    {
        const auto bits = bitsOf (cached.get());
        // Half of each value, such as 0x1122ccbb, matches none of the three patterns and is
        // counted. Counting keeps the loop running and reports one total.
        torn += (bits != allowed[0] && bits != allowed[1] && bits != allowed[2]) ? 1 : 0;
        ++reads;
    }

    writer.join();
    EXPECT_EQ (torn, 0) << "out of " << reads << " reads";
    EXPECT_EQ (bitsOf (cached.get()), bitsOf (second));
}

TEST (CachedValueAcrossThreads, FloatReadsAreNeverTorn)
{
    float a, b;
    const std::uint32_t aBits = 0x11223344u, bBits = 0xeeddccbbu;
    // Copies the bit pattern instead of converting the number. Both patterns are finite floats, so
    // they survive the trip through the double that juce::var stores.
    std::memcpy (&a, &aBits, sizeof (a));
    std::memcpy (&b, &bBits, sizeof (b));

    readWhileAnotherThreadWrites<brc::AtomicWrapper<float>> (0.0f, a, b, a, b);
}

TEST (CachedValueAcrossThreads, IntReadsAreNeverTorn)
{
    // The second value becomes -287454021 as an int, and bitsOf turns it back into 0xeeddccbb.
    readWhileAnotherThreadWrites<brc::AtomicWrapper<int>> (0, 0x11223344, static_cast<int> (0xeeddccbbu),
                                                           0x11223344, static_cast<int> (0xeeddccbbu));
}

TEST (CachedValueAcrossThreads, ColourReadsAreNeverTorn)
{
    const juce::Colour a (0x11223344u), b (0xeeddccbbu);
    readWhileAnotherThreadWrites<brc::MutexWrapper<juce::Colour>> (
        juce::Colour(), a, b, a.toString(), b.toString());
}
} // namespace
