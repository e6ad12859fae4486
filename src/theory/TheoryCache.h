#pragma once

#include <cstddef>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brc::theory
{
/** A thread-safe, bounded map from a text to a parsed record, used by the note, interval and
    pitch-class-set parsers so that a repeated text costs one hash probe and a copy.

    The bounds keep arbitrary user or detection text from growing memory without end: keys
    longer than maxKeyLength are never stored, and once maxEntries records are held, storing a
    new one first drops an existing one. Lookups share the lock with each other; an insertion
    takes it alone. The lock is held for one lookup or one insertion only,
    never while the caller parses, so two threads may parse the same text at once; both store
    the same record and the second insertion changes nothing.

    Any thread; find and insert allocate and briefly take the cache's mutex. */
template <typename Value>
class TheoryCache
{
public:
    TheoryCache (std::size_t maxEntriesToKeep, std::size_t maxKeyLengthToKeep) :
        maxEntries (maxEntriesToKeep > 0 ? maxEntriesToKeep : 1),
        maxKeyLength (maxKeyLengthToKeep)
    {
        entries.reserve (maxEntries);
    }

    /** A copy of the record stored under the key, if any. */
    std::optional<Value> find (std::string_view key) const
    {
        if (key.size() > maxKeyLength)
            return std::nullopt;

        const std::string keyText (key);
        const std::shared_lock<std::shared_mutex> guard (lock);
        const auto found = entries.find (keyText);

        if (found == entries.end())
            return std::nullopt;

        return found->second;
    }

    /** Stores a copy of the record under the key unless the key is too long or already held. */
    void insert (std::string_view key, const Value& value)
    {
        if (key.size() > maxKeyLength)
            return;

        std::string keyText (key);
        const std::unique_lock<std::shared_mutex> guard (lock);

        if (entries.find (keyText) != entries.end())
            return;

        if (entries.size() >= maxEntries)
            entries.erase (entries.begin());

        entries.emplace (std::move (keyText), value);
    }

    /** Drops every record (tests that need a known starting point). */
    void clear()
    {
        const std::unique_lock<std::shared_mutex> guard (lock);
        entries.clear();
    }

    /** The number of records held now (diagnostics and tests). */
    std::size_t size() const
    {
        const std::shared_lock<std::shared_mutex> guard (lock);
        return entries.size();
    }

private:
    const std::size_t maxEntries;
    const std::size_t maxKeyLength;
    mutable std::shared_mutex lock;
    std::unordered_map<std::string, Value> entries;

    TheoryCache (const TheoryCache&) = delete;
    TheoryCache& operator= (const TheoryCache&) = delete;
};
} // namespace brc::theory
