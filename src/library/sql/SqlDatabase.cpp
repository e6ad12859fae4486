/*
 * Runs SQL statements with bound values over one SQLite connection and turns result rows into
 * records read by column position or name. A table puts its name and column names into the
 * statement text, passes the values beside it and hands both to SqlDatabase::run, which prepares,
 * binds, steps and finalizes. Opening a table and looking up a row fill the same row list, so a
 * record pointer from one holds only until the next. A record refers to its field set rather than
 * owning it.
 */
#include "library/sql/SqlDatabase.h"

#include "core/FileAccess.h"

#include <sqlite3.h>

namespace brc
{
//==============================================================================
SqlRecord::SqlRecord (const SqlFieldSet& fieldSet)
    : fields (fieldSet),
      values ((size_t) fieldSet.count())
{
}

// Cells added here are null and of undefined type. After a shrink the fields past the end have no
// cell, and look-ups by position or name give a null pointer for them.
void SqlRecord::setColumnCount (int n)
{
    values.resize ((size_t) juce::jmax (0, n));
}

const SqlValue* SqlRecord::getValueAt (int position) const
{
    return juce::isPositiveAndBelow (position, (int) values.size()) ? &values[(size_t) position] : nullptr;
}

const SqlValue* SqlRecord::getValue (const juce::String& name) const
{
    const auto* field = fields.getByName (name);
    return field != nullptr ? getValueAt (field->getIndex()) : nullptr;
}

SqlValue* SqlRecord::getValue (const juce::String& name)
{
    const auto* field = fields.getByName (name);

    if (field == nullptr || ! juce::isPositiveAndBelow (field->getIndex(), (int) values.size()))
        return nullptr;

    return &values[(size_t) field->getIndex()];
}

const SqlValue* SqlRecord::getKeyValue() const
{
    for (int i = 0; i < fields.count(); ++i)
        if (fields.getByIndex (i)->isKey())
            return getValueAt (i);

    return nullptr;
}

void SqlRecord::setText (const juce::String& name, const juce::String& text)
{
    if (auto* v = getValue (name))
        v->setText (text);
}

void SqlRecord::setDouble (const juce::String& name, double value)
{
    if (auto* v = getValue (name))
        v->setDouble (value);
}

void SqlRecord::setBool (const juce::String& name, bool value)
{
    if (auto* v = getValue (name))
        v->setBool (value);
}

void SqlRecord::setInteger (const juce::String& name, juce::int64 value)
{
    if (auto* v = getValue (name))
        v->setInteger (value);
}

//==============================================================================
SqlDatabase::~SqlDatabase()
{
    close();
}

// Closes first, so a failed call leaves no connection, not even the earlier one.
bool SqlDatabase::open (const juce::File& file)
{
    close();

    // SQLite opens the database and the files it keeps beside it (the rollback journal, and in
    // WAL mode the log and the shared-memory index) for reading and writing and then waits on a
    // named pipe for ever: each must be a regular file or absent before SQLite is let near them.
    for (const auto* suffix : { "", "-journal", "-wal", "-shm" })
    {
        const auto companion = file.getSiblingFile (file.getFileName() + suffix);

        if (const auto kind = FileAccess::kindOfTarget (companion); kind != FileKind::missing && kind != FileKind::regularFile)
        {
            errorText = companion.getFileName() + " is " + FileAccess::describe (kind)
                        + "; it is left as it is and the database is not opened";
            return false;
        }
    }

    const int code = sqlite3_open (file.getFullPathName().toRawUTF8(), &handle);

    if (code != SQLITE_OK)
    {
        // The message belongs to the handle, so it is copied before the close. SQLite hands out a
        // handle even when opening fails, unless it has no memory for one, and that handle has to
        // be closed too.
        errorText = handle != nullptr ? juce::String::fromUTF8 (sqlite3_errmsg (handle)) : juce::String ("out of memory");
        sqlite3_close (handle);
        handle = nullptr;
        return false;
    }

    // Another process (a second plug-in host) may be writing: wait a little for its lock
    // instead of failing at once.
    sqlite3_busy_timeout (handle, 2000);
    return true;
}

void SqlDatabase::close()
{
    // sqlite3_close refuses while a statement is unfinalized, which is why run finalizes on each
    // way out after preparing.
    if (handle != nullptr)
        sqlite3_close (handle);

    handle = nullptr;
    errorText = {};
}

bool SqlDatabase::run (const juce::String& statement, const std::vector<Parameter>& parameters,
                       const SqlFieldSet* fields, std::vector<SqlRecord>* rows)
{
    // Emptied before anything can fail, so a caller does not take the rows of an earlier query for
    // this one's.
    if (rows != nullptr)
        rows->clear();

    if (handle == nullptr)
    {
        errorText = "the database is not open";
        return false;
    }

    sqlite3_stmt* prepared = nullptr;

    if (sqlite3_prepare_v2 (handle, statement.toRawUTF8(), -1, &prepared, nullptr) != SQLITE_OK)
    {
        errorText = juce::String::fromUTF8 (sqlite3_errmsg (handle));
        sqlite3_finalize (prepared);
        return false;
    }

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& [value, type] = parameters[i];
        // SQLite counts parameters from 1, so element 0 goes to the first mark.
        const int position = (int) i + 1;
        int bound = SQLITE_OK;

        // Null is tested before the type, so an unset number is stored as NULL and not as 0.
        // SQLITE_TRANSIENT makes SQLite copy the text, whose temporary string ends with the call.
        // The last branch takes integers, booleans and times.
        if (value.isNull())
            bound = sqlite3_bind_null (prepared, position);
        else if (type == SqlFieldType::text || type == SqlFieldType::undefined)
            bound = sqlite3_bind_text (prepared, position, value.asText().toRawUTF8(), -1, SQLITE_TRANSIENT);
        else if (type == SqlFieldType::real)
            bound = sqlite3_bind_double (prepared, position, value.asDouble());
        else
            bound = sqlite3_bind_int64 (prepared, position, (sqlite3_int64) value.asInteger());

        if (bound != SQLITE_OK)
        {
            errorText = juce::String::fromUTF8 (sqlite3_errmsg (handle));
            sqlite3_finalize (prepared);
            return false;
        }
    }

    int code = SQLITE_OK;

    while ((code = sqlite3_step (prepared)) == SQLITE_ROW)
    {
        if (rows == nullptr || fields == nullptr)
            continue;

        SqlRecord record (*fields);
        const int columns = sqlite3_column_count (prepared);
        record.setColumnCount (columns);

        // Columns are matched by position; a column past the field set has no name to be read
        // by and stays a null value of undefined type.
        for (int c = 0; c < juce::jmin (columns, fields->count()); ++c)
        {
            // SQLite gives numbers as text too. The pointer holds only until the next step, and
            // setFromColumn copies from it.
            const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (prepared, c));
            record.getValues()[(size_t) c].setFromColumn (text, fields->getByIndex (c)->getType());
        }

        rows->push_back (std::move (record));
    }

    const bool ok = code == SQLITE_DONE;

    // A failure part way through discards the rows already read: the caller gets all of them or
    // none.
    if (! ok)
    {
        errorText = juce::String::fromUTF8 (sqlite3_errmsg (handle));

        if (rows != nullptr)
            rows->clear();
    }
    else
    {
        errorText = {};
    }

    sqlite3_finalize (prepared);
    return ok;
}

//==============================================================================
SqlTable::SqlTable (SqlDatabase& databaseToUse, const juce::String& tableName, SqlFieldSet columns)
    : database (databaseToUse), name (tableName), fields (std::move (columns))
{
}

bool SqlTable::exists()
{
    const SqlFieldSet countField ({ SqlField ("count", SqlFieldType::integer) });
    std::vector<SqlRecord> result;
    SqlDatabase::Parameter table;
    table.value.setText (name);

    if (! database.run ("select count(*) from sqlite_master where type = 'table' and name = ?", { table }, &countField, &result))
        return false;

    return ! result.empty() && result[0].getValueAt (0) != nullptr && result[0].getValueAt (0)->asInteger() > 0;
}

// An existing table counts as created; its columns are not compared with the field set.
bool SqlTable::create()
{
    return exists() || database.run (getCreateStatement());
}

// The columns arrive in the order of the table in the file and are matched by position, so the
// field set has to list them in that order.
bool SqlTable::open (const juce::String& orderBy)
{
    return database.run ("select * from " + name + (orderBy.isNotEmpty() ? " ORDER BY " + orderBy : juce::String()), {}, &fields, &rows);
}

const SqlRecord* SqlTable::getRecord (int position) const
{
    return juce::isPositiveAndBelow (position, (int) rows.size()) ? &rows[(size_t) position] : nullptr;
}

// Replaces the loaded rows with the one found or with none, so getRecordCount is at most 1
// afterwards and pointers from getRecord no longer hold. An unknown column returns before the
// query and leaves the rows alone.
const SqlRecord* SqlTable::findFirstWhereEquals (const juce::String& column, const juce::String& text)
{
    if (fields.getByName (column) == nullptr)
        return nullptr;

    SqlDatabase::Parameter p;
    p.value.setText (text);

    if (! database.run ("select * from " + name + " where " + column + " = ? limit 1", { p }, &fields, &rows) || rows.empty())
        return nullptr;

    return &rows.front();
}

// Names, marks and values follow the same field order: columns _ID and name give "insert into T
// (_ID, name) values (?, ?)". A missing cell is bound as NULL, and for the INTEGER PRIMARY KEY
// SQLite then picks the row id itself.
bool SqlTable::addRecord (const SqlRecord& record)
{
    juce::StringArray marks;
    std::vector<SqlDatabase::Parameter> parameters;

    for (int i = 0; i < fields.count(); ++i)
    {
        marks.add ("?");
        const auto* value = record.getValueAt (i);
        parameters.push_back ({ value != nullptr ? *value : SqlValue(), fields.getByIndex (i)->getType() });
    }

    return database.run ("insert into " + name + " (" + fields.getColumnList() + ") values (" + marks.joinIntoString (", ") + ")",
                         parameters);
}

bool SqlTable::updateRecord (const SqlRecord& record)
{
    juce::StringArray assignments;
    std::vector<SqlDatabase::Parameter> parameters;

    for (int i = 0; i < fields.count(); ++i)
    {
        const auto* field = fields.getByIndex (i);

        if (field->isKey())
            continue;

        assignments.add (field->getName() + "=?");
        const auto* value = record.getValueAt (i);
        parameters.push_back ({ value != nullptr ? *value : SqlValue(), field->getType() });
    }

    // The key goes last to match the mark after the assignments, as in "update T set name=?, bpm=?
    // where _ID = ?". A null key matches no row, and the result is still true, because it says
    // that the statement ran and not that a row changed.
    const auto* key = record.getKeyValue();
    parameters.push_back ({ key != nullptr ? *key : SqlValue(), SqlFieldType::integer });
    return database.run ("update " + name + " set " + assignments.joinIntoString (", ") + " where _ID = ?", parameters);
}

bool SqlTable::deleteWhereEquals (const juce::String& column, const juce::String& text)
{
    // Tested before the look-up, which would turn an empty name away as unknown.
    if (column.isEmpty())
        return database.run ("delete from " + name);

    if (fields.getByName (column) == nullptr)
        return false;

    SqlDatabase::Parameter p;
    p.value.setText (text);
    return database.run ("delete from " + name + " where " + column + " = ?", { p });
}
} // namespace brc
