#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <mutex>
#include <type_traits>

/*  Cached tree values for readers on other threads.

    A brc::CachedValueReadOnly is refreshed on the thread that changes its tree (normally the
    message thread) and read by other threads, such as the OpenGL render thread, without touching
    the tree. The value type is a wrapper that makes the refresh and the read safe against each
    other:
    - brc::AtomicWrapper<float | int | bool>: one atomic store per refresh, one atomic load per
      read; a reader sees the old or the new value, never a mixture, and never blocks;
    - brc::MutexWrapper<juce::Colour>: the value is copied under a short mutex; a reader waits at
      most for one refresh.
*/
namespace brc
{
/** A copyable holder of one std::atomic, so that it can be the value type of a cached value.
    Every operation is sequentially consistent and lock-free; any thread. */
template <typename T>
class AtomicWrapper
{
public:
    static_assert (std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, bool>,
                   "AtomicWrapper holds float, int or bool");
    static_assert (std::atomic<T>::is_always_lock_free, "AtomicWrapper must never block");

    using ValueType = T;

    AtomicWrapper() noexcept :
        value (T{}) {}
    AtomicWrapper (T initial) noexcept :
        value (initial) {}
    AtomicWrapper (const AtomicWrapper& other) noexcept :
        value (other.value.load()) {}

    AtomicWrapper& operator= (const AtomicWrapper& other) noexcept
    {
        value.store (other.value.load());
        return *this;
    }

    /** One atomic load. */
    T get() const noexcept { return value.load(); }
    operator T() const noexcept { return get(); }

    bool operator== (const AtomicWrapper& other) const noexcept { return get() == other.get(); }
    bool operator!= (const AtomicWrapper& other) const noexcept { return !operator== (other); }

    /** The var's own conversion: number to float or int, truth value to bool. */
    static AtomicWrapper fromVar (const juce::var& v) { return AtomicWrapper (static_cast<T> (v)); }
    juce::var toVar() const { return juce::var (get()); }

private:
    std::atomic<T> value;
};

/** A holder of one value and a mutex, for values too wide for a lock-free atomic (colours).
    Every copy holds the mutexes for the length of one copy; any thread. */
template <typename T>
class MutexWrapper
{
public:
    static_assert (std::is_same_v<T, juce::Colour>, "MutexWrapper holds juce::Colour");

    using ValueType = T;

    MutexWrapper() = default;
    MutexWrapper (const T& initial) :
        value (initial) {}

    MutexWrapper (const MutexWrapper& other) :
        value (other.get()) {}

    MutexWrapper& operator= (const MutexWrapper& other)
    {
        if (this != &other)
        {
            // Both mutexes together, in a deadlock-free order: two wrappers assigned to each
            // other on two threads cannot wait on each other.
            const std::scoped_lock both (mutex, other.mutex);
            value = other.value;
        }

        return *this;
    }

    /** A copy taken under the mutex. */
    T get() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return value;
    }

    operator T() const { return get(); }

    bool operator== (const MutexWrapper& other) const { return get() == other.get(); }
    bool operator!= (const MutexWrapper& other) const { return !operator== (other); }

    /** Reads the var as text and parses it as hexadecimal ARGB (juce::Colour::fromString). */
    static MutexWrapper fromVar (const juce::var& v) { return MutexWrapper (juce::Colour::fromString (v.toString())); }
    juce::var toVar() const { return get().toString(); }

private:
    T value{};
    mutable std::mutex mutex;
};

/**
    A juce::CachedValue that offers reading only: the value, the default, whether the property
    is absent, and re-binding. Writing is done through the tree.

    Binding, re-binding and the refresh run on the thread that owns the tree (message thread).
    get() and the conversion may be called from any thread at any time while the cached value
    exists: they copy the wrapper, which is one atomic load or one short mutex section, and never
    touch the tree. isUsingDefault() and getValueTree() read the tree: owner thread only.

    Wrapper is brc::AtomicWrapper<float | int | bool> or brc::MutexWrapper<juce::Colour>.
*/
template <typename Wrapper>
class CachedValueReadOnly : private juce::CachedValue<Wrapper>
{
    using Base = juce::CachedValue<Wrapper>;

public:
    using ValueType = typename Wrapper::ValueType;

    CachedValueReadOnly() = default;

    CachedValueReadOnly (juce::ValueTree& tree, const juce::Identifier& property, const ValueType& fallback) :
        Base (tree, property, nullptr, Wrapper (fallback))
    {
    }

    /** Binds to another tree and property (owner thread). */
    void referTo (juce::ValueTree& tree, const juce::Identifier& property, const ValueType& fallback)
    {
        Base::referTo (tree, property, nullptr, Wrapper (fallback));
    }

    /** The cached value, or the default while the property is absent. Any thread; never touches
        the tree. */
    ValueType get() const { return static_cast<ValueType> (Base::get()); }
    operator ValueType() const { return get(); }

    ValueType getDefault() const { return static_cast<ValueType> (Base::getDefault()); }

    /** Owner thread only. */
    using Base::forceUpdateOfCachedValue;
    using Base::getPropertyID;
    using Base::getValueTree;
    using Base::isUsingDefault;
};
} // namespace brc

namespace juce
{
template <typename T>
struct VariantConverter<brc::AtomicWrapper<T>>
{
    static brc::AtomicWrapper<T> fromVar (const var& v) { return brc::AtomicWrapper<T>::fromVar (v); }
    static var toVar (const brc::AtomicWrapper<T>& w) { return w.toVar(); }
};

template <typename T>
struct VariantConverter<brc::MutexWrapper<T>>
{
    static brc::MutexWrapper<T> fromVar (const var& v) { return brc::MutexWrapper<T>::fromVar (v); }
    static var toVar (const brc::MutexWrapper<T>& w) { return w.toVar(); }
};
} // namespace juce
