#pragma once

#include "library/sql/SqlField.h"

#include <vector>

struct sqlite3;

namespace brc
{
/** One row: one value per column of its field set (which must outlive it). */
class SqlRecord
{
public:
    explicit SqlRecord (const SqlFieldSet& fieldSet);

    void setColumnCount (int n);
    const SqlValue* getValueAt (int position) const;
    const SqlValue* getValue (const juce::String& name) const;
    SqlValue* getValue (const juce::String& name);
    const SqlValue* getKeyValue() const;

    /** Each does nothing for a column name the set lacks. */
    void setText (const juce::String& name, const juce::String& text);
    void setDouble (const juce::String& name, double value);
    void setBool (const juce::String& name, bool value);
    void setInteger (const juce::String& name, juce::int64 value);

    const SqlFieldSet& getFields() const noexcept { return fields; }
    std::vector<SqlValue>& getValues() noexcept { return values; }

private:
    const SqlFieldSet& fields;
    std::vector<SqlValue> values;
};

/**
    One connection to an SQLite file, and the statements run over it. Every value reaches SQLite
    as a bound parameter: no text from outside is ever part of a statement's text. Table and
    column names are the program's constants.

    Failures give false (or no rows) and keep SQLite's error text; nothing throws and nothing is
    logged here. One thread at a time uses a connection.
*/
class SqlDatabase
{
public:
    SqlDatabase() = default;
    ~SqlDatabase();

    /** Opens (creating the file when absent); false with the error text kept otherwise. The file
        and its journal, WAL log and shared-memory index beside it ("-journal", "-wal", "-shm")
        must each be a regular file or absent: anything else (a named pipe would make SQLite
        wait for ever) is refused before SQLite opens anything. */
    bool open (const juce::File& file);
    void close();
    bool isOpen() const noexcept { return handle != nullptr; }
    const juce::String& getErrorText() const noexcept { return errorText; }

    /** Runs one statement with its parameters (bound in order; a null value binds SQL NULL, a
        value bound for a TEXT, INTEGER or REAL column binds as that). Result rows are read by
        column position into records over `fields` (when given). */
    struct Parameter
    {
        SqlValue value;
        SqlFieldType type = SqlFieldType::text;
    };

    bool run (const juce::String& statement, const std::vector<Parameter>& parameters = {},
              const SqlFieldSet* fields = nullptr, std::vector<SqlRecord>* rows = nullptr);

private:
    sqlite3* handle = nullptr;
    juce::String errorText;

    JUCE_DECLARE_NON_COPYABLE (SqlDatabase)
};

/** A named table with its columns, over a connection. */
class SqlTable
{
public:
    SqlTable (SqlDatabase& database, const juce::String& tableName, SqlFieldSet columns);

    bool exists();
    bool create();
    juce::String getCreateStatement() const { return "CREATE TABLE " + name + " (" + fields.getDefinition() + ")"; }

    /** Every row (`orderBy`: column list for ORDER BY, empty for table order). */
    bool open (const juce::String& orderBy = {});
    int getRecordCount() const noexcept { return (int) rows.size(); }
    const SqlRecord* getRecord (int position) const;

    /** The first row whose column equals the text (a keyed query), or null. */
    const SqlRecord* findFirstWhereEquals (const juce::String& column, const juce::String& text);

    bool addRecord (const SqlRecord& record);

    /** Rewrites every column but the key of the row whose _ID is the record's key value. */
    bool updateRecord (const SqlRecord& record);

    /** Deletes the rows whose column equals the text; an empty column name deletes every row. */
    bool deleteWhereEquals (const juce::String& column, const juce::String& text);

    const SqlFieldSet& getFields() const noexcept { return fields; }
    const juce::String& getErrorText() const noexcept { return database.getErrorText(); }

private:
    SqlDatabase& database;
    juce::String name;
    SqlFieldSet fields;
    std::vector<SqlRecord> rows;
};
} // namespace brc
