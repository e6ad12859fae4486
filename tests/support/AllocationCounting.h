#pragma once

namespace orvelle::test
{
/** Counts the heap allocations made on the calling thread while it is alive.

    Only test executables that link tests/support/AllocationCounting.cpp (which replaces the
    global operator new and delete) count anything; in any other executable the count stays 0,
    so link it wherever this is used. Counts do not nest: a new counter starts from zero.
*/
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    /** The allocations counted so far. */
    int count() const;

    /** Stops counting on this thread while alive, for work that belongs to another thread
        (parameter writes of the message thread made between two blocks, say). */
    class Pause
    {
    public:
        Pause();
        ~Pause();

        Pause (const Pause&) = delete;
        Pause& operator= (const Pause&) = delete;

    private:
        bool wasCounting;
    };
};
} // namespace orvelle::test
