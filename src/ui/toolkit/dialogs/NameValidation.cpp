/*
 * Runs a typed name through checks in a fixed order and returns the message of the first that
 * fails, so a name with several faults reports one.
 */
#include "ui/toolkit/dialogs/NameValidation.h"

namespace brc::NameValidation
{
namespace
{
bool isReservedDeviceName (const juce::String& name)
{
    // Cut at the first dot: "con.tar.gz" gives "CON", and "nul .txt" gives "NUL" once its space is
    // trimmed.
    auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;

    // COM1 to COM9 match; COM0 fails the digit test and COM10 is five characters long.
    if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")))
        return stem[3] >= '1' && stem[3] <= '9';

    return false;
}
} // namespace

juce::String findProblem (const juce::String& name)
{
    if (name.isEmpty())
        return {};

    if (name.containsAnyOf ("/\\"))
        return "A name cannot contain / or \\.";

    if (name.contains (".."))
        return "A name cannot contain \"..\".";

    if (name.startsWithChar ('.'))
        return "A name cannot start with a dot.";

    for (auto c : name)
        if (c < 32 || c == 127 || juce::String ("<>:\"|?*").containsChar (c))
            return "A name cannot contain < > : \" | ? * or control characters.";

    if (name.endsWithChar ('.') || name.endsWithChar (' '))
        return "A name cannot end with a dot or a space.";

    if (isReservedDeviceName (name))
        return "\"" + name + "\" is a name reserved by the system.";

    return {};
}
} // namespace brc::NameValidation
