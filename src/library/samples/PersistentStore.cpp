/*
 * Stores sample descriptors and tag names in one SQLite file. The constructor checks the kind of
 * file, opens it and compares its tables with the schemas before it creates anything; if one of
 * these checks fails, the database stays closed and usable() turns later reads and edits away. The
 * operations build a short-lived SqlTable over the shared connection, and descriptors cross to and
 * from rows through one pair of static functions. Failed statements are logged and reach the
 * caller as false or an empty result.
 */
#include "library/samples/PersistentStore.h"

#include "core/FileAccess.h"
#include "library/FileManager.h"

#include <algorithm>

namespace brc
{
// Defines the static holder behind getInstance, so it must stand in exactly one source file.
JUCE_IMPLEMENT_SINGLETON (PersistentStore)

namespace
{
using T = SqlFieldType;
} // namespace

// The names and order of these fields are also what findForeignSchema expects of an existing file.
// Adding, renaming or moving one makes the store refuse databases created with the earlier list,
// unless they are converted before that check.
SqlFieldSet PersistentStore::getSamplesSchema()
{
    return SqlFieldSet ({ SqlField::key(), SqlField ("local_path", T::text, SqlField::notNull), SqlField ("hash", T::text, SqlField::notNull),
                          SqlField ("uuid", T::text), SqlField ("midiNote", T::text), SqlField ("bpm", T::text),
                          SqlField ("name", T::text), SqlField ("tags", T::text), SqlField ("type", T::text),
                          SqlField ("detectedPitch", T::real), SqlField ("primaryTag", T::text), SqlField ("source", T::text),
                          SqlField ("original_path", T::text), SqlField ("is_favorite", T::boolean) });
}

// Checked against existing files in the same way, so its column order is fixed too.
SqlFieldSet PersistentStore::getRecentSamplesSchema()
{
    return SqlFieldSet ({ SqlField::key(), SqlField ("uuid", T::text, SqlField::notNull), SqlField ("name", T::text, SqlField::notNull),
                          SqlField ("primaryTag", T::text), SqlField ("midiNote", T::text),
                          SqlField ("lastUsed", T::time, SqlField::notNull) });
}

// The schema does not make the name unique; the look-up in addTag is what keeps names distinct.
SqlFieldSet PersistentStore::getTagsSchema()
{
    return SqlFieldSet ({ SqlField::key(), SqlField ("name", T::text, SqlField::notNull) });
}

PersistentStore::PersistentStore()
{
    // Set before the first check, because logFailure puts this path in its message.
    file = FileManager::getInstance()->getInstallFolder().getChildFile ("Samples.db");

    // SQLite would open a pipe for reading and writing and then wait on it for ever.
    if (const auto kind = FileAccess::kindOfTarget (file); kind != FileKind::missing && kind != FileKind::regularFile)
    {
        logFailure ("open", "it is " + FileAccess::describe (kind) + "; it is left as it is and the sample library is not available");
        return;
    }

    if (! database.open (file))
    {
        logFailure ("open", database.getErrorText());
        return;
    }

    // Someone else's database under this name is not changed: no table or index is added to it.
    if (const auto foreign = findForeignSchema(); foreign.isNotEmpty())
    {
        logFailure ("open", "it is not this program's sample database (" + foreign
                                + "); it is left as it is and the sample library is not available");
        // With the database closed, usable() returns false, which keeps later calls from writing
        // to this file.
        database.close();
        return;
    }

    // A fresh database gets every table the store reads and writes; an existing one is left as
    // it is. The uuid index keeps look-ups by uuid keyed however large the library grows.
    SqlTable samples (database, "samples", getSamplesSchema());
    SqlTable recent (database, "recent_samples", getRecentSamplesSchema());
    SqlTable tags (database, "tags", getTagsSchema());

    // A table that cannot be created is logged and the loop goes on; the store stays open.
    for (auto* table : { &samples, &recent, &tags })
        if (! table->create())
            logFailure ("create tables", table->getErrorText());

    // IF NOT EXISTS lets this run at each start. The index is not a unique one, so it does not
    // stop two rows from sharing a uuid.
    if (! database.run ("CREATE INDEX IF NOT EXISTS samples_uuid ON samples (uuid)"))
        logFailure ("create the uuid index", database.getErrorText());

    // Needs the tags table from the loop above. On later starts the name is already there and
    // addTag inserts nothing.
    addTag ("Imported");
}

// One unknown table, or one known table with other columns, is enough to call the file foreign. A
// missing table is not: an empty database, or one holding just "tags", passes and gets the rest
// from the constructor.
juce::String PersistentStore::findForeignSchema()
{
    // Both queries below return a single column called name, so one field set reads the results of
    // both.
    const SqlFieldSet nameField ({ SqlField ("name", SqlFieldType::text) });
    // In the query that fills this list, the backslash makes the underscore literal instead of a
    // wildcard. SQLite's own tables, such as sqlite_sequence, are left out, while a table called
    // "sqliteX" is still listed and judged.
    std::vector<SqlRecord> tables;

    // A file that cannot be read as a database at all is left to the statements below, which
    // fail on it without writing.
    if (! database.run ("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                        {}, &nameField, &tables))
        return {};

    const std::pair<const char*, SqlFieldSet> ours[] = { { "samples", getSamplesSchema() },
                                                         { "recent_samples", getRecentSamplesSchema() },
                                                         { "tags", getTagsSchema() } };

    for (const auto& row : tables)
    {
        const auto name = row.getValueAt (0) != nullptr ? row.getValueAt (0)->asText() : juce::String();
        // The comparison is case-sensitive, so a table called "Samples" does not match "samples".
        const auto* known = std::find_if (std::begin (ours), std::end (ours), [&name] (const auto& t) { return name == t.first; });

        if (known == std::end (ours))
            return "it holds the table '" + name + "'";

        SqlDatabase::Parameter table;
        table.value.setText (name);
        std::vector<SqlRecord> columns;

        if (! database.run ("SELECT name FROM pragma_table_info(?)", { table }, &nameField, &columns))
            return {};

        juce::StringArray names;

        for (const auto& column : columns)
            names.add (column.getValueAt (0) != nullptr ? column.getValueAt (0)->asText() : juce::String());

        // The lists are compared as whole texts, so the right columns in another order are refused
        // as well. Column types are not compared.
        if (names.joinIntoString (", ") != known->second.getColumnList())
            return "its table '" + name + "' has the columns " + names.joinIntoString (", ");
    }

    return {};
}

PersistentStore::~PersistentStore()
{
    database.close();
    // Resets the static instance pointer, which would otherwise still point at the deleted store.
    clearSingletonInstance();
}

void PersistentStore::logFailure (const char* operation, const juce::String& error)
{
    juce::Logger::writeToLog ("PersistentStore: " + juce::String (operation) + " failed on " + file.getFullPathName() + ": " + error);
}

// Called at the start of the operations so that a closed database gives one log line naming the
// refused call instead of a failing statement.
bool PersistentStore::usable (const char* operation)
{
    if (database.isOpen())
        return true;

    logFailure (operation, "the database is not open");
    return false;
}

//==============================================================================
void PersistentStore::writeDescriptorToRecord (SqlRecord& record, const SampleDescriptor& d)
{
    // Every descriptor written to the database leaves its fields in the log, so a damaged row can be
    // traced back to the import or edit that wrote it.
    juce::Logger::writeToLog ("PersistentStore: Serializing sample descriptor to record.");
    juce::Logger::writeToLog ("Sample Name: " + d.name);
    juce::Logger::writeToLog ("Local Path: " + d.localPath);
    juce::Logger::writeToLog ("Original Path: " + d.originalPath);
    juce::Logger::writeToLog ("Hash: " + d.hash);
    juce::Logger::writeToLog ("UUID: " + d.uuid);
    juce::Logger::writeToLog ("MIDI Note: " + d.midiNote);
    juce::Logger::writeToLog ("Tags: " + d.tags);
    juce::Logger::writeToLog ("Type: " + d.type);
    juce::Logger::writeToLog ("Detected Pitch: " + juce::String (d.detectedPitch));
    juce::Logger::writeToLog ("Primary Tag: " + d.primaryTag);
    juce::Logger::writeToLog ("Source: " + d.source);
    juce::Logger::writeToLog ("Is Favorite: " + juce::String (d.isFavorite ? "true" : "false"));
    juce::Logger::writeToLog ("BPM: " + juce::String (d.bpm));

    // Sets thirteen columns by name. The key is left out: d.id is not written, and updateSample
    // fills in "_ID" itself.
    record.setText ("name", d.name);
    record.setText ("local_path", d.localPath);
    record.setText ("original_path", d.originalPath);
    record.setText ("hash", d.hash);
    record.setText ("uuid", d.uuid);
    record.setText ("midiNote", d.midiNote);
    record.setText ("tags", d.tags);
    record.setText ("type", d.type);
    record.setText ("primaryTag", d.primaryTag);
    record.setText ("source", d.source);
    record.setDouble ("detectedPitch", d.detectedPitch);
    record.setDouble ("bpm", d.bpm);
    record.setBool ("is_favorite", d.isFavorite);

    juce::Logger::writeToLog ("PersistentStore: Serialization complete for sample: " + d.name);
}

// A null record gives a default descriptor. A column for which the record has no value leaves its
// field at the default, so the caller cannot tell the two apart.
SampleDescriptor PersistentStore::readDescriptorFromRecord (const SqlRecord* record)
{
    SampleDescriptor d;

    if (record == nullptr)
        return d;

    if (const auto* key = record->getKeyValue())
        d.id = (int) key->asInteger();

    // Writes through the reference only when there is a value, which is what preserves the
    // defaults.
    const auto text = [record] (const char* column, juce::String& field)
    {
        if (const auto* v = record->getValue (juce::String (column)))
            field = v->asText();
    };

    text ("name", d.name);
    text ("local_path", d.localPath);
    text ("original_path", d.originalPath);
    text ("hash", d.hash);
    text ("uuid", d.uuid);
    text ("midiNote", d.midiNote);
    text ("tags", d.tags);
    text ("type", d.type);
    text ("primaryTag", d.primaryTag);
    text ("source", d.source);

    if (const auto* v = record->getValue (juce::String ("detectedPitch")))
        d.detectedPitch = v->asDouble();

    if (const auto* v = record->getValue (juce::String ("bpm")))
        d.bpm = v->asDouble();

    if (const auto* v = record->getValue (juce::String ("is_favorite")))
        d.isFavorite = v->asBool();

    return d;
}

//==============================================================================
juce::Array<SampleDescriptor> PersistentStore::getAllSamples()
{
    juce::Array<SampleDescriptor> result;

    if (! usable ("getAllSamples"))
        return result;

    SqlTable samples (database, "samples", getSamplesSchema());

    if (! samples.open ("primaryTag, name"))
    {
        logFailure ("getAllSamples", samples.getErrorText());
        return result;
    }

    // Each row is turned into a descriptor of its own, so the result does not depend on the local
    // table once this method returns.
    for (int i = 0; i < samples.getRecordCount(); ++i)
        result.add (readDescriptorFromRecord (samples.getRecord (i)));

    return result;
}

bool PersistentStore::addSample (const SampleDescriptor& descriptor)
{
    if (! usable ("addSample"))
        return false;

    // The result is ignored because false is also the normal answer for a tag that already exists.
    // The tag is written first and separately, so it remains if the insert below fails.
    addTag (descriptor.primaryTag);

    SqlTable samples (database, "samples", getSamplesSchema());
    SqlRecord record (samples.getFields());
    writeDescriptorToRecord (record, descriptor);

    if (! samples.addRecord (record))
    {
        logFailure ("addSample", samples.getErrorText());
        return false;
    }

    return true;
}

bool PersistentStore::updateSample (const SampleDescriptor& descriptor)
{
    if (! usable ("updateSample"))
        return false;

    SqlTable samples (database, "samples", getSamplesSchema());
    SqlRecord record (samples.getFields());
    writeDescriptorToRecord (record, descriptor);

    // The uuid identifies the sample; d.id plays no part. If several rows share the uuid, just the
    // one found here is rewritten. Unlike addSample, this method adds no tag row for a changed
    // primary tag.
    const auto* row = samples.findFirstWhereEquals ("uuid", descriptor.uuid);

    // Nothing is logged here, so false is the caller's only sign that no row was found.
    if (row == nullptr)
        return false;

    // The record built from the descriptor has no key yet; this ties it to the row that was found.
    record.setInteger ("_ID", row->getKeyValue()->asInteger());

    if (! samples.updateRecord (record))
    {
        logFailure ("updateSample", samples.getErrorText());
        return false;
    }

    return true;
}

bool PersistentStore::deleteSample (const SampleDescriptor& descriptor)
{
    if (! usable ("deleteSample"))
        return false;

    SqlTable samples (database, "samples", getSamplesSchema());

    // The tags table is not touched, so a tag can outlast the last sample that used it.
    if (! samples.deleteWhereEquals ("uuid", descriptor.uuid))
    {
        logFailure ("deleteSample", samples.getErrorText());
        return false;
    }

    return true;
}

// Also false when the database is closed, so false alone does not prove that the uuid is free.
bool PersistentStore::containsSampleWithUuid (const juce::String& uuid)
{
    return findSampleWithUuid (uuid).has_value();
}

std::optional<SampleDescriptor> PersistentStore::findSampleWithUuid (const juce::String& uuid)
{
    if (! usable ("findSampleWithUuid"))
        return std::nullopt;

    SqlTable samples (database, "samples", getSamplesSchema());

    if (const auto* row = samples.findFirstWhereEquals ("uuid", uuid))
        return readDescriptorFromRecord (row);

    return std::nullopt;
}

bool PersistentStore::addTag (const juce::String& name)
{
    // usable() comes first: on a closed database it ends the test, and getTagNames does not log a
    // second refusal. The name comparison is case-sensitive, so "Kick" and "kick" become two tags.
    // False can mean closed, already present or, further down, a failed insert.
    if (! usable ("addTag") || getTagNames().contains (name))
        return false;

    SqlTable tags (database, "tags", getTagsSchema());
    SqlRecord record (tags.getFields());
    record.setText ("name", name);

    if (! tags.addRecord (record))
    {
        logFailure ("addTag", tags.getErrorText());
        return false;
    }

    return true;
}

juce::StringArray PersistentStore::getTagNames()
{
    juce::StringArray names;

    if (! usable ("getTagNames"))
        return names;

    SqlTable tags (database, "tags", getTagsSchema());

    if (! tags.open())
    {
        logFailure ("getTagNames", tags.getErrorText());
        return names;
    }

    // A row without a name value is skipped, so the list can be shorter than the record count.
    for (int i = 0; i < tags.getRecordCount(); ++i)
        if (const auto* v = tags.getRecord (i)->getValue (juce::String ("name")))
            names.add (v->asText());

    return names;
}

juce::StringArray PersistentStore::getAllTags()
{
    juce::StringArray names;

    if (! usable ("getAllTags"))
        return names;

    SqlTable tags (database, "tags", getTagsSchema());

    // The sort column is the one difference from getTagNames, whose order does not matter to
    // addTag.
    if (! tags.open ("name"))
    {
        logFailure ("getAllTags", tags.getErrorText());
        return names;
    }

    for (int i = 0; i < tags.getRecordCount(); ++i)
        if (const auto* v = tags.getRecord (i)->getValue (juce::String ("name")))
            names.add (v->asText());

    return names;
}
} // namespace brc
