#pragma once

#include "library/sql/SqlValue.h"

#include <map>
#include <vector>

namespace brc
{
/** One column: name, type, flags (1 not null, 2 primary key) and its position in its set. */
class SqlField
{
public:
    enum Flags
    {
        notNull = 1,
        primaryKey = 2
    };

    SqlField (const juce::String& columnName, SqlFieldType columnType, int columnFlags = 0)
        : name (columnName), type (columnType), flags (columnFlags) {}

    /** The key column: "_ID INTEGER PRIMARY KEY". */
    static SqlField key() { return SqlField ("_ID", SqlFieldType::integer, primaryKey); }

    const juce::String& getName() const noexcept { return name; }
    SqlFieldType getType() const noexcept { return type; }
    int getIndex() const noexcept { return index; }
    bool isKey() const noexcept { return (flags & primaryKey) != 0; }

    /** "name TYPE[ PRIMARY KEY][ NOT NULL]", trimmed. */
    juce::String getDefinition() const;

private:
    friend class SqlFieldSet;

    juce::String name;
    SqlFieldType type;
    int flags;
    int index = -1;
};

/** The ordered columns of a table, with a look-up by name (the later of two equal names). */
class SqlFieldSet
{
public:
    SqlFieldSet() = default;
    explicit SqlFieldSet (std::vector<SqlField> columns);

    int count() const noexcept { return (int) fields.size(); }
    const SqlField* getByIndex (int position) const;
    const SqlField* getByName (const juce::String& name) const;

    /** The names joined by ", " and the definitions joined by ", ". */
    juce::String getColumnList() const;
    juce::String getDefinition() const;

private:
    std::vector<SqlField> fields;
    std::map<juce::String, int> byName;
};
} // namespace brc
