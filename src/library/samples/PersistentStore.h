#pragma once

#include "library/samples/SampleDescriptor.h"
#include "library/sql/SqlDatabase.h"

#include <juce_events/juce_events.h>

#include <optional>

namespace brc
{
/**
    The sample library's index in "Samples.db" (data folder): the tables "samples" (one row per
    sample, fourteen columns in a fixed order), "tags" and "recent_samples". One store per
    process, made on first use, deleted at shutdown.

    A file that is not this program's database is never changed: a pipe, socket or device of
    that name is not opened, and an SQLite file holding another table, or one of these tables
    with other columns, is closed again without a table or index added. The store then stays
    closed (a log line says why).

    A fresh database gets all three tables (and an index on the samples' uuid, so look-ups by
    uuid are keyed queries, not table reads). Every value is bound as an SQL parameter: names,
    tags and paths holding quotes, semicolons or SQL words are stored and found verbatim. A
    database that cannot be opened, is damaged, locked or read-only gives one log line per
    failing operation and empty results or false, never a crash.

    Threads: one thread at a time (the message thread); getInstance from any thread.
*/
class PersistentStore : public juce::DeletedAtShutdown
{
public:
    PersistentStore();
    ~PersistentStore() override;

    JUCE_DECLARE_SINGLETON (PersistentStore, false)

    /** Every sample, ordered by primary tag, then name. */
    juce::Array<SampleDescriptor> getAllSamples();

    /** Adds the row (and its primary tag); true when the row was inserted. */
    bool addSample (const SampleDescriptor& descriptor);

    /** Rewrites the row with the descriptor's uuid; false when there is none. */
    bool updateSample (const SampleDescriptor& descriptor);

    /** Deletes the rows with the descriptor's uuid; true also when none matched. */
    bool deleteSample (const SampleDescriptor& descriptor);

    bool containsSampleWithUuid (const juce::String& uuid);

    /** The row of that uuid, if any. */
    std::optional<SampleDescriptor> findSampleWithUuid (const juce::String& uuid);

    /** Adds a tag row unless the name is there (exact comparison); true when a row was inserted. */
    bool addTag (const juce::String& name);

    juce::StringArray getAllTags();   ///< ordered by name
    juce::StringArray getTagNames();  ///< in table order

    static SqlFieldSet getSamplesSchema();
    static SqlFieldSet getRecentSamplesSchema();
    static SqlFieldSet getTagsSchema();

    static void writeDescriptorToRecord (SqlRecord& record, const SampleDescriptor& descriptor);
    static SampleDescriptor readDescriptorFromRecord (const SqlRecord* record);

    /** The file the store opened. */
    const juce::File& getFile() const noexcept { return file; }

private:
    bool usable (const char* operation);

    /** Why the open database is someone else's (a table of another name, or one of ours with
        other columns), or empty when it is this program's or empty. */
    juce::String findForeignSchema();
    void logFailure (const char* operation, const juce::String& error);

    SqlDatabase database;
    juce::File file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PersistentStore)
};
} // namespace brc
