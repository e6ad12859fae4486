/*
 * Checks wildcard matching of port ids at two levels: the matcher alone, then port lookup through
 * the router of an unwired catalogue graph. The matcher is compared with hand-written results and
 * with a table-filling oracle, which is itself held to the same hand-written results before the
 * long and random patterns rely on it. Lookups are compared with a table of expected counts and
 * end ids, then with fnmatch run over the ids of the graph's ports. Random tests use fixed seeds,
 * so a failing pattern comes up again on the next run. The last test lays a cable and checks how
 * its presence is reported.
 */
#include "graph/GraphTestSupport.h"
#include "graph/IdPattern.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using namespace orvelle::graphtest;

//==============================================================================
// The matcher on its own, against a dynamic-programming oracle written here.
bool globOracle (const std::string& pattern, const std::string& text)
{
    // match[i][j]: pattern[0..i) matches text[0..j)
    std::vector<std::vector<char>> match (pattern.size() + 1, std::vector<char> (text.size() + 1, 0));
    // An empty pattern matches an empty text and nothing else, so the rest of row 0 stays 0.
    match[0][0] = 1;

    // Column 0 is filled too, because a pattern made of stars alone matches an empty text. Rows
    // and columns go upwards, so the cells read below are already final.
    for (size_t i = 1; i <= pattern.size(); ++i)
        for (size_t j = 0; j <= text.size(); ++j)
        {
            // A star either matches nothing (the row above) or takes one more character and stays
            // in force (the cell to the left). For "a*" on "ab", match[1][1] gives match[2][1],
            // which gives match[2][2].
            if (pattern[i - 1] == '*')
                match[i][j] = match[i - 1][j] || (j > 0 && match[i][j - 1]);
            else
                match[i][j] = j > 0 && match[i - 1][j - 1] && pattern[i - 1] == text[j - 1];
        }

    return match[pattern.size()][text.size()] != 0;
}

struct MatchCase
{
    const char* pattern;
    const char* text;
    bool expected;
};

TEST (IdPattern, MatchesWholeIdsExactly)
{
    // Several cases pin down that the pieces around a star may not share characters: "ab*ab" needs
    // at least four, so "ab" fails. Others show that regex and shell operators such as '.', '+',
    // '?' and '[' stand for themselves.
    const MatchCase cases[] = {
        { "*", "", true },
        { "*", "anything-at-all", true },
        { "***", "x", true },
        { "a*", "a", true },
        { "*a", "ba", true },
        { "*a", "ab", false },
        { "a*b*c", "abc", true },
        { "a*b*c", "a-x-b-y-c", true },
        { "a*b*c", "acb", false },
        { "ab*ab", "ab", false },
        { "ab*ab", "abab", true },
        { "aa*aa", "aaa", false },
        { "*aab*", "aaab", true },
        { "*abab*c", "abaabc", false },
        { "*abab*c", "abababc", true },
        { "Synth-Voice*-ADSR1-adsr_out", "Synth-Voice12-ADSR1-adsr_out", true },
        { "Synth-Voice*-ADSR1-adsr_out", "synth-Voice12-ADSR1-adsr_out", false },
        { "Synth-Voice*-ADSR1-adsr_out", "Synth-Voice12-ADSR1-adsr_ou", false },
        { "a.c*", "abc", false },
        { "a.c*", "a.c", true },
        { "a+*", "aa", false },
        { "[a]*", "a", false },
        { "[a]*", "[a]", true },
        { "?*", "x", false },
        { "\\*", "\\x", true },
        { "(*)", "()", true },
        { "^*$", "^abc$", true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (brc::IdPattern (c.pattern).matches (juce::String (c.text)), c.expected) << c.pattern << " / " << c.text;
        // Holding the oracle to the same expectations is what lets the tests below use it without
        // hand-written results.
        EXPECT_EQ (globOracle (c.pattern, c.text), c.expected) << "oracle " << c.pattern << " / " << c.text;
    }
}

TEST (IdPattern, ManyStarsAgainstALongIdStillAgreeWithTheOracle)
{
    // Backtracking matchers take exponential time on these; the linear one must simply answer.
    std::string stars;
    for (int i = 0; i < 40; ++i)
        stars += "a*";

    // With no 'b' in this text, a pattern ending in "b" can only fail, which is where a matcher
    // that retries each star's length would do the most work.
    const std::string text (3000, 'a');
    for (const auto& pattern : { stars + "b", stars, stars + "aaaa", "*" + std::string (50, 'a') + "*b*" })
    {
        // The 'b' at the end, at the front, or after only 60 characters makes the same patterns
        // succeed on some texts and fail on others.
        const std::vector<std::string> texts { text, text + "b", "b" + text, text.substr (0, 60) + "b" };

        for (const auto& t : texts)
            EXPECT_EQ (brc::IdPattern (pattern).matches (juce::String (t)), globOracle (pattern, t))
                << pattern.size() << " " << t.size();
    }
}

TEST (IdPattern, RandomPatternsAgreeWithTheOracle)
{
    juce::Random random (1234);
    // Few distinct characters make accidental matches and near misses frequent. The star comes
    // last so that the text, drawn from the first three, never contains one.
    const std::string alphabet = "ab-*";

    for (int n = 0; n < 3000; ++n)
    {
        std::string pattern, text;
        // The count is drawn once and then run down, giving 0 to 7 characters here and 0 to 9 for
        // the text, so empty strings are covered.
        for (int i = random.nextInt (8); --i >= 0;)
            pattern += alphabet[(size_t) random.nextInt (4)];
        for (int i = random.nextInt (10); --i >= 0;)
            text += alphabet[(size_t) random.nextInt (3)];

        // Each pattern given to IdPattern in these tests has at least one star; an empty draw
        // becomes "*".
        if (pattern.find ('*') == std::string::npos)
            pattern += '*';

        EXPECT_EQ (brc::IdPattern (pattern).matches (juce::String (text)), globOracle (pattern, text))
            << pattern << " / " << text;
    }
}

//==============================================================================
// findPorts over the catalogue graph.
struct PortCase
{
    const char* name;
    const char* pattern;
    bool source;      // matched against outputs (true) or inputs (false)
    int expectedCount; // -1: every port of that kind
    // A null firstId or lastId leaves that end of the result unchecked.
    const char* firstId;
    const char* lastId;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PortCase; failures then show the case name instead of raw bytes.
void PrintTo (const PortCase& c, std::ostream* os) { *os << c.name; }

// Counts follow from voices 0 to 32: "Voice1*" takes Voice1 and Voice10 to Voice19, 1 + 10 = 11,
// and two filters in 33 voices give 66. The last id is Voice32 where sorting by text would end on
// Voice9, so results are expected in graph order. An id without a star that names no port, such as
// one with Voice40, is tried without its voice part; a starred pattern is not.
const PortCase portCases[] = {
    { "StarNamesEveryOutput", "*", true, -1, nullptr, nullptr },
    { "StarNamesEveryInput", "*", false, -1, nullptr, nullptr },
    { "DoubleStarToo", "**", true, -1, nullptr, nullptr },
    { "EveryVoiceEnvelope", "Synth-Voice*-ADSR1-adsr_out", true, 33, "Synth-Voice0-ADSR1-adsr_out", "Synth-Voice32-ADSR1-adsr_out" },
    { "VoicesStartingWithOne", "Synth-Voice1*-ADSR1-adsr_out", true, 11, "Synth-Voice1-ADSR1-adsr_out", "Synth-Voice19-ADSR1-adsr_out" },
    { "ExactId", "Synth-Voice8-ADSR1-adsr_out", true, 1, "Synth-Voice8-ADSR1-adsr_out", "Synth-Voice8-ADSR1-adsr_out" },
    { "VoiceFreeId", "Synth-ADSR1-adsr_out", true, 33, "Synth-Voice0-ADSR1-adsr_out", "Synth-Voice32-ADSR1-adsr_out" },
    { "MissingVoiceFallsBackToVoiceFree", "Synth-Voice40-ADSR1-adsr_out", true, 33, "Synth-Voice0-ADSR1-adsr_out", "Synth-Voice32-ADSR1-adsr_out" },
    { "LimiterOutput", "MasterFx-MasterFx0-Limiter1-out0", true, 1, "MasterFx-MasterFx0-Limiter1-out0", nullptr },
    { "ModuleIdIsNoPort", "MasterFx-MasterFx0-Limiter1", true, 0, nullptr, nullptr },
    { "WildcardNeverUsesVoiceFreeIds", "Synth-ADSR1-*", true, 0, nullptr, nullptr },
    { "WholeIdOnly", "Synth-Voice*-ADSR1-adsr_ou", true, 0, nullptr, nullptr },
    { "CaseSensitive", "synth-voice*-adsr1-adsr_out", true, 0, nullptr, nullptr },
    { "DotIsLiteral", "Synth-Voice*-ADSR1.adsr_out", true, 0, nullptr, nullptr },
    { "PlusIsLiteral", "Synth-Voice+*-ADSR1-adsr_out", true, 0, nullptr, nullptr },
    { "TrailingStarMayBeEmpty", "Synth-Voice*-ADSR1-adsr_out*", true, 33, "Synth-Voice0-ADSR1-adsr_out", nullptr },
    { "EmptyPatternNamesNothing", "", true, 0, nullptr, nullptr },
    { "EmptyDestinationNamesNothing", "", false, 0, nullptr, nullptr },
    { "OneNoiseInput", "InsertFx-InsertFx0-Noise1-noiseADSRIn", false, 1, "InsertFx-InsertFx0-Noise1-noiseADSRIn", nullptr },
    { "EveryFilterCutoff", "Synth-Voice*-AnalogFilter*-cutoffModIn", false, 66, "Synth-Voice0-AnalogFilter1-cutoffModIn", "Synth-Voice32-AnalogFilter2-cutoffModIn" },
};

class FindPorts : public testing::TestWithParam<PortCase>
{
protected:
    // The graph is built once for all the cases, which is sound as long as they only look ports up
    // and change nothing in it.
    static void SetUpTestSuite() { graph = std::make_unique<CatalogueGraph> (brc::ParamLookup(), false); }
    static void TearDownTestSuite() { graph.reset(); }
    static std::unique_ptr<CatalogueGraph> graph;
};

std::unique_ptr<CatalogueGraph> FindPorts::graph;

template <typename PortList>
juce::StringArray idsOf (const PortList& ports)
{
    juce::StringArray ids;
    for (auto* port : ports)
        ids.add (port->id);
    return ids;
}

TEST_P (FindPorts, ResolvesThePattern)
{
    const auto& c = GetParam();
    // The unused side gets an empty pattern, which names no port, so its list must come back
    // empty.
    const auto match = c.source ? graph->router->findPorts (c.pattern, "") : graph->router->findPorts ("", c.pattern);
    const auto ids = c.source ? idsOf (match.outputs) : idsOf (match.inputs);

    EXPECT_TRUE (c.source ? match.inputs.empty() : match.outputs.empty());

    const int all = (int) (c.source ? graph->graph.getAllOutputs().size() : graph->graph.getAllInputs().size());
    EXPECT_EQ (ids.size(), c.expectedCount < 0 ? all : c.expectedCount);

    // A set drops repeats, so equal sizes mean that no id occurred twice.
    std::set<juce::String> distinct (ids.begin(), ids.end());
    EXPECT_EQ ((int) distinct.size(), ids.size()) << "no port is listed twice";

    if (c.firstId != nullptr && ! ids.isEmpty())
    {
        EXPECT_EQ (ids[0], c.firstId);
    }
    if (c.lastId != nullptr && ! ids.isEmpty())
    {
        EXPECT_EQ (ids[ids.size() - 1], c.lastId);
    }
}

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P (Patterns, FindPorts, testing::ValuesIn (portCases),
                          [] (const testing::TestParamInfo<PortCase>& caseInfo) { return std::string (caseInfo.param.name); });

TEST (Patterns, FindPortsAgreesWithFnmatchOverEveryPortId)
{
    CatalogueGraph g ({}, false);
    juce::Random random (20240611);
    const auto& outputs = g.graph.getAllOutputs();
    const auto& inputs = g.graph.getAllInputs();
    const std::string noise = "*-.?[]\\+^$0123456789xV";

    // fnmatch reads '?', '[' and '\' as its own operators; escaped, it is a plain "*" matcher.
    auto toFnmatch = [] (const std::string& pattern)
    {
        std::string escaped;
        for (char ch : pattern)
        {
            if (ch == '?' || ch == '[' || ch == ']' || ch == '\\')
                escaped += '\\';
            escaped += ch;
        }
        return escaped;
    };

    for (int n = 0; n < 400; ++n)
    {
        // Even rounds test outputs and odd rounds inputs, 200 of each.
        const bool source = (n % 2) == 0;
        const std::string base = source ? outputs[(size_t) random.nextInt ((int) outputs.size())]->id.toStdString()
                                        : inputs[(size_t) random.nextInt ((int) inputs.size())]->id.toStdString();

        // Cut random runs out of a real id and put stars (and now and then stray characters) in.
        std::string pattern;
        for (size_t i = 0; i < base.size(); ++i)
        {
            const int roll = random.nextInt (20);
            if (roll == 0)
            {
                pattern += '*';
                // Together with the loop's own step, the star replaces 1 to 6 characters. In
                // "Synth-Voice3", a star at index 5 with a draw of 2 continues at index 8 and
                // gives "Synth*ice3". Running past the end just ends the loop.
                i += (size_t) random.nextInt (6);
            }
            else if (roll == 1)
                pattern += noise[(size_t) random.nextInt ((int) noise.size())];
            else
                pattern += base[i];
        }
        // Without a star the lookup could fall back to ids without their voice part, which fnmatch
        // knows nothing about. The + 1 lets the star land after the last character as well.
        if (pattern.find ('*') == std::string::npos)
            pattern.insert ((size_t) random.nextInt ((int) pattern.size() + 1), "*");

        const auto match = source ? g.router->findPorts (juce::String (pattern), "") : g.router->findPorts ("", juce::String (pattern));
        // Sets compare the ports found regardless of order; order and repeats are covered by the
        // FindPorts cases.
        std::set<juce::String> found;
        for (const auto& id : source ? idsOf (match.outputs) : idsOf (match.inputs))
            found.insert (id);

        std::set<juce::String> expected;
        const auto glob = toFnmatch (pattern);
        if (source)
        {
            for (auto* port : outputs)
                if (fnmatch (glob.c_str(), port->id.toRawUTF8(), 0) == 0)
                    expected.insert (port->id);
        }
        else
        {
            for (auto* port : inputs)
                if (fnmatch (glob.c_str(), port->id.toRawUTF8(), 0) == 0)
                    expected.insert (port->id);
        }

        EXPECT_EQ (found, expected) << pattern;
    }
}

TEST (Patterns, CableExists)
{
    // This test adds a cable, so it has a graph of its own rather than the one FindPorts shares.
    CatalogueGraph g ({}, false);
    auto& in = g.input ("InsertFx-InsertFx0-Noise1-noiseADSRIn");
    auto& out = g.output ("Synth-Voice3-ADSR1-adsr_out");

    EXPECT_FALSE (brc::CableRouter::cableExists (in, out));
    EXPECT_TRUE (g.router->connect ({}, out.id, in.id));
    EXPECT_TRUE (brc::CableRouter::cableExists (in, out));
    EXPECT_FALSE (brc::CableRouter::cableExists (out, in)) << "arguments of the wrong kinds";
    EXPECT_FALSE (brc::CableRouter::cableExists (in, g.output ("Synth-Voice4-ADSR1-adsr_out")));

    // A second connect on the same pair lays no second cable.
    EXPECT_FALSE (g.router->connect ({}, out.id, in.id));
    // The return value alone would not show a duplicate cable, so the input's list is counted too.
    EXPECT_EQ (in.cables.size(), 1);
}
} // namespace
