// Built into every test executable that counts allocations: shows that the counter works there,
// so that a test expecting zero allocations cannot pass because nothing was counted.
#include "support/AllocationCounting.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
using orvelle::test::ScopedAllocationCount;

TEST (AllocationCounting, TheCounterSeesAllocationsOnItsThread)
{
    ScopedAllocationCount counter;
    // Through a volatile pointer, so that the compiler cannot drop the pair.
    int* volatile p = new int (3);
    delete p;
    juce::String text ("made on the heap, longer than any small-string buffer");
    EXPECT_GE (counter.count(), 2);
}

TEST (AllocationCounting, APauseStopsTheCountAndTheCountGoesOnAfterIt)
{
    ScopedAllocationCount counter;

    {
        const ScopedAllocationCount::Pause pause;
        int* volatile p = new int (4);
        delete p;
    }

    EXPECT_EQ (counter.count(), 0);

    int* volatile q = new int (5);
    delete q;
    EXPECT_EQ (counter.count(), 1);
}
} // namespace
