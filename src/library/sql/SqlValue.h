#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
/** Column types of the record layer (integer codes as stored nowhere but kept stable). */
enum class SqlFieldType
{
    undefined = 0,
    integer = 1,
    text = 2,
    real = 3,
    boolean = 4,
    time = 5
};

/** A point in time: seconds since 1970-01-01 00:00 UTC. */
struct SqlTime
{
    juce::int64 seconds = 0;

    /** Local time formatted with strftime ("%d-%m-%Y %H:%M, %a" for asText); empty when the
        conversion fails or the text is longer than 127 bytes. */
    juce::String format (const char* pattern) const;
    juce::String asText() const { return format ("%d-%m-%Y %H:%M, %a"); }
};

/**
    One cell: its text (as SQLite returned it or as a setter wrote it), a null flag and the type
    it was read with. Numbers are held as text: setInteger writes "%lld", setDouble "%0.8f"
    (120.0 is "120.00000000"), setBool "1" or "0". A new value is null.

    Values never become part of a statement's text: the layer binds them as parameters.
*/
class SqlValue
{
public:
    bool isNull() const noexcept { return null; }
    SqlFieldType getType() const noexcept { return type; }

    juce::String asText() const;
    juce::int64 asInteger() const;
    double asDouble() const;
    bool asBool() const { return ! null && text == "1"; }

    void setText (const juce::String& newText);
    void setInteger (juce::int64 value);
    void setDouble (double value);
    void setBool (bool value);
    void setNull();

    /** As a result column gives it: no text is SQL NULL. */
    void setFromColumn (const char* columnText, SqlFieldType columnType);

private:
    juce::String text;
    bool null = true;
    SqlFieldType type = SqlFieldType::undefined;
};
} // namespace brc
