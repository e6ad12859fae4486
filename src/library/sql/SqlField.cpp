/*
 * Describes the columns of a table and writes them as SQL text for the create and insert
 * statements. A field set numbers its fields in the order given, and that number is at once the
 * position in the set, in a record and in a result row.
 */
#include "library/sql/SqlField.h"

namespace brc
{
namespace
{
// Booleans and times are kept as whole numbers. An undefined type adds no type word.
const char* sqlTypeOf (SqlFieldType type)
{
    switch (type)
    {
        case SqlFieldType::integer:
        case SqlFieldType::boolean:
        case SqlFieldType::time: return "INTEGER";
        case SqlFieldType::text: return "TEXT";
        case SqlFieldType::real: return "REAL";
        case SqlFieldType::undefined: break;
    }

    return "";
}
} // namespace

juce::String SqlField::getDefinition() const
{
    auto text = name + " " + sqlTypeOf (type);

    if ((flags & primaryKey) != 0)
        text << " PRIMARY KEY";

    if ((flags & notNull) != 0)
        text << " NOT NULL";

    // Trimming drops the blank left after the name when neither type nor flag follows.
    return text.trim();
}

SqlFieldSet::SqlFieldSet (std::vector<SqlField> columns)
    : fields (std::move (columns))
{
    for (size_t i = 0; i < fields.size(); ++i)
    {
        fields[i].index = (int) i;
        byName[fields[i].name] = (int) i;
    }
}

const SqlField* SqlFieldSet::getByIndex (int position) const
{
    return juce::isPositiveAndBelow (position, count()) ? &fields[(size_t) position] : nullptr;
}

const SqlField* SqlFieldSet::getByName (const juce::String& name) const
{
    const auto it = byName.find (name);
    return it != byName.end() ? &fields[(size_t) it->second] : nullptr;
}

juce::String SqlFieldSet::getColumnList() const
{
    juce::StringArray names;

    for (const auto& f : fields)
        names.add (f.name);

    return names.joinIntoString (", ");
}

juce::String SqlFieldSet::getDefinition() const
{
    juce::StringArray definitions;

    for (const auto& f : fields)
        definitions.add (f.getDefinition());

    return definitions.joinIntoString (", ");
}
} // namespace brc
