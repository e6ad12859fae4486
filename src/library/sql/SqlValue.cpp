/*
 * Converts one database cell between its text and numbers, flags and times: setters write text and
 * getters parse it again on each call.
 */
#include "library/sql/SqlValue.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace brc
{
juce::String SqlTime::format (const char* pattern) const
{
    const auto t = (std::time_t) seconds;
    std::tm local {};

    if (localtime_r (&t, &local) == nullptr)
        return {};

    char buffer[128];
    const auto length = std::strftime (buffer, sizeof (buffer), pattern, &local);
    return length > 0 ? juce::String::fromUTF8 (buffer, (int) length) : juce::String();
}

// A time cell is shown as a date; a null one counts as 0 seconds.
juce::String SqlValue::asText() const
{
    if (type == SqlFieldType::time)
        return SqlTime { asInteger() }.asText();

    return text;
}

juce::int64 SqlValue::asInteger() const
{
    long long value = 0;

    // Reads the leading number and stops: "12.7" gives 12 and "abc" gives 0.
    if (null || std::sscanf (text.toRawUTF8(), "%lld", &value) != 1)
        return 0;

    return (juce::int64) value;
}

double SqlValue::asDouble() const
{
    double value = 0.0;

    if (null || std::sscanf (text.toRawUTF8(), "%lf", &value) != 1)
        return 0.0;

    return value;
}

void SqlValue::setText (const juce::String& newText)
{
    text = newText;
    null = false;
}

void SqlValue::setInteger (juce::int64 value)
{
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%lld", (long long) value);
    setText (buffer);
}

void SqlValue::setDouble (double value)
{
    // The largest double has 309 digits before the point, so with sign, point and 8 decimals it
    // fits.
    char buffer[512];
    std::snprintf (buffer, sizeof (buffer), "%0.8f", value);
    setText (buffer);
}

void SqlValue::setBool (bool value)
{
    setText (value ? "1" : "0");
}

void SqlValue::setNull()
{
    text = {};
    null = true;
}

void SqlValue::setFromColumn (const char* columnText, SqlFieldType columnType)
{
    // The type is kept for a null cell too, as setNull leaves it alone.
    type = columnType;

    if (columnText == nullptr)
        setNull();
    else
        setText (juce::String::fromUTF8 (columnText));
}
} // namespace brc
