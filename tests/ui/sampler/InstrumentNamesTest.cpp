// The one name check of the instrument dialogs and the confinement of instrument folders.

#include "ui/sampler/InstrumentNames.h"

#include <gtest/gtest.h>

namespace
{
using namespace brc::InstrumentNames;

TEST (InstrumentNames, RefusesBlankDotsAndSeparatorsAndAcceptsPlainNames)
{
    struct Case
    {
        const char* name;
        juce::String expected;
    };
    // An empty expected text means the name is accepted. Trimming comes before the other checks,
    // so " .. " is refused just like "..". The last literal is split because "\x01b" would be read
    // as a single hex escape.
    const Case cases[] = {
        { "Felt Piano", {} },
        { "  Felt Piano  ", {} }, // surrounding blanks are trimmed, not refused
        { "Piano 2", {} },
        { "", blankNameMessage },
        { "   ", blankNameMessage },
        { "\t\n", blankNameMessage },
        { ".", invalidNameMessage },
        { "..", invalidNameMessage },
        { " .. ", invalidNameMessage },
        { "../Escape", invalidNameMessage },
        { "../../../../tmp/evil", invalidNameMessage },
        { "..\\Escape", invalidNameMessage },
        { "Keys/Felt", invalidNameMessage },
        { "Keys\\Felt", invalidNameMessage },
        { "/abs", invalidNameMessage },
        { ".hidden", invalidNameMessage },
        { "~root", invalidNameMessage },
        { "C:x", invalidNameMessage },
        { "CON", invalidNameMessage },
        { "a\x01" "b", invalidNameMessage },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findProblem (c.name), c.expected) << "name \"" << c.name << "\"";
}

TEST (InstrumentNames, InstrumentFoldersStayInsideTheInstrumentsFolder)
{
    // Only paths are compared, so the folder need not exist.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Instruments");

    EXPECT_EQ (instrumentFolder (root, "Keys", "Felt"), root.getChildFile ("Keys/Felt"));
    EXPECT_EQ (instrumentFolder (root, " Keys ", " Felt "), root.getChildFile ("Keys/Felt"));

    // One bad part is enough to get an empty File, which callers have to check before using it.
    // "Keys/Sub" would stay inside the root but is refused too, since each part has to be a single
    // folder name.
    for (auto [tag, name] : { std::pair { "..", "Felt" }, { "Keys", ".." }, { "../x", "Felt" }, { "Keys", "../../Felt" },
                              { "", "Felt" }, { "Keys", "  " }, { "Keys/Sub", "Felt" } })
        EXPECT_EQ (instrumentFolder (root, tag, name), juce::File()) << tag << " / " << name;
}

TEST (InstrumentNames, TheStricterCharacterTestOfSavedNames)
{
    for (auto* refused : { "Grand 2.0", "a*b", "say \"hi\"", "a/b", "a\\b", "[x]", "a:b", "a;b", "a|b", "a=b", "a,b" })
        EXPECT_TRUE (containsInvalidNameCharacters (refused)) << refused;

    // Blanks, brackets and hyphens pass. An empty name passes as well, because this test looks
    // only for forbidden characters and blank names are reported separately.
    for (auto* accepted : { "Grand Piano", "Pad (soft)", "Keys-2", "" })
        EXPECT_FALSE (containsInvalidNameCharacters (accepted)) << accepted;
}
} // namespace
