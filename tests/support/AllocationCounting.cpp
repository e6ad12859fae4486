// Replaces the global operator new and delete of the test executable that links this file, so
// that a test can count what a thread allocates. Every form ends in the C allocator, so memory
// from any form may be released by any other.
#include "support/AllocationCounting.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingAllocations = false;
std::atomic<int> allocationsWhileCounting { 0 };

void* allocate (std::size_t size)
{
    if (countingAllocations)
        allocationsWhileCounting.fetch_add (1);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateOrNull (std::size_t size) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

namespace orvelle::test
{
ScopedAllocationCount::ScopedAllocationCount()
{
    allocationsWhileCounting = 0;
    countingAllocations = true;
}

ScopedAllocationCount::~ScopedAllocationCount() { countingAllocations = false; }

int ScopedAllocationCount::count() const { return allocationsWhileCounting.load(); }

ScopedAllocationCount::Pause::Pause() : wasCounting (countingAllocations) { countingAllocations = false; }

ScopedAllocationCount::Pause::~Pause() { countingAllocations = wasCounting; }
} // namespace orvelle::test

// <new> declares the sized deletes only where the compiler uses them (Clang without
// -fsized-deallocation does not); they are replaced here all the same.
#if ! defined(__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

// The standard library's temporary buffers use the non-throwing forms; they must come from the
// same allocator as the deletes above.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
