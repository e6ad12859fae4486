// The checked XML reader: what it refuses before JUCE's recursive parser runs, that everything
// the program writes itself passes, and the file and value-tree forms.

#include "core/CheckedXml.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using brc::CheckedXml;

// Builds a run of opening tags followed by an equal run of closing tags, so the number of levels
// is also the deepest nesting. With "A" and 2 the result is "<A><A></A></A>". One tag name
// throughout means the closing tags match in any order, which is why the two halves can be grown
// in the same loop.
juce::String nested (const char* tag, int levels)
{
    juce::String open, close;

    for (int i = 0; i < levels; ++i)
    {
        open << "<" << tag << ">";
        close << "</" << tag << ">";
    }

    return open + close;
}

// One row of the text table. Accepted means that findProblem returns an empty string, not that the
// text parses: "just text" is accepted although it has no element to return. The label is also
// used as the test's name suffix, so it has to be unique and made of letters, digits or
// underscores.
struct TextCase
{
    const char* label;
    juce::String text;
    bool accepted;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TextCase. Printing just the label keeps reports short: the text of "hostileDepth" alone is
// 40000 times 7, or 280000, characters.
void PrintTo (const TextCase& c, std::ostream* os) { *os << c.label; }

class CheckedXmlTextTest : public testing::TestWithParam<TextCase> {};

TEST_P (CheckedXmlTextTest, RefusesWhatItMustAndPassesTheRest)
{
    const auto& c = GetParam();
    const auto problem = CheckedXml::findProblem (c.text);
    // Just the emptiness is compared, so the table does not tie itself to the wording of the
    // reasons. The reason is streamed so that a row refused by mistake shows why.
    EXPECT_EQ (problem.isEmpty(), c.accepted) << problem;
}

// Regular documents pass; every row that is refused is a form JUCE's parser would read with
// more recursion than the check counts, or with entities of its own making.
INSTANTIATE_TEST_SUITE_P (Texts, CheckedXmlTextTest,
                          testing::Values (
                              TextCase{ "empty", "", true },
                              TextCase{ "noRootElement", "just text", true },
                              TextCase{ "selfClosingRoot", "<A/>", true },
                              TextCase{ "headerCommentAndInstruction", "<?xml version=\"1.0\"?>\n<!-- c --><?pi x?><A b='1' c = \"2\"/>", true },
                              TextCase{ "attributesWithoutSpaceBetween", "<A b=\"1\"c=\"2\"/>", true },
                              TextCase{ "predefinedEntitiesAnyCase", "<A b=\"&amp;&LT;&quot;\">&gt;&apos;&#65;&#x1F600;</A>", true },
                              TextCase{ "lessThanInsideAValue", "<A b=\"x<y\"/>", true },
                              TextCase{ "cdataAndComments", "<A><![CDATA[<B><B><B>]]><!-- <B> --></A>", true },
                              TextCase{ "trailingGarbageIgnored", "<A/><<<&&&", true },
                              TextCase{ "depthAtTheLimit", nested ("A", 256), true },
                              TextCase{ "depthAboveTheLimit", nested ("A", 257), false },
                              TextCase{ "hostileDepth", nested ("A", 40000), false },
                              TextCase{ "selfClosingChildrenDoNotNest", "<A>" + juce::String::repeatedString ("<B/>", 5000) + "</A>", true },
                              TextCase{ "doctype", "<!DOCTYPE A [<!ENTITY e \"<B>\">]><A>&e;</A>", false },
                              TextCase{ "systemEntity", "<?xml version=\"1.0\"?><!DOCTYPE A SYSTEM \"/etc/passwd\"><A/>", false },
                              TextCase{ "entityDeclarationInside", "<A><!ENTITY x \"y\"></A>", false },
                              TextCase{ "unknownEntity", "<A>&e;</A>", false },
                              TextCase{ "unknownEntityInAValue", "<A b=\"&e;\"/>", false },
                              TextCase{ "referenceToNoCharacter", "<A>&#0;</A>", false },
                              TextCase{ "referenceBeyondUnicode", "<A>&#x110000;</A>", false },
                              TextCase{ "referenceToASurrogate", "<A>&#xD800;</A>", false },
                              // JUCE's parser reads the digits up to the ';' without checking
                              // them, so "<B>" here would vanish into the number.
                              TextCase{ "referenceSwallowingTags", "<A>&#1<B><B>;</A>", false },
                              TextCase{ "gapAfterTheAngle", "< A/>", false },
                              TextCase{ "gapInsideAnElement", "<A>< B></B></A>", false },
                              // A stray quote would let a looser check skip the nested tags that
                              // JUCE's parser goes on to read.
                              TextCase{ "strayQuoteInATag", "<A \">" + nested ("B", 300) + "\"/>", false },
                              TextCase{ "unquotedValue", "<A b=1/>", false },
                              TextCase{ "missingEquals", "<A b \"1\"/>", false },
                              TextCase{ "unclosedValue", "<A b=\"1/>", false },
                              TextCase{ "closeTagWithMore", "<A></A x=\"1\">", false },
                              TextCase{ "nonAsciiName", juce::String::fromUTF8 ("<\xc3\xa9/>"), false },
                              TextCase{ "truncated", "<A><B>", false },
                              TextCase{ "unclosedComment", "<A><!-- </A>", false }),
                          [] (const auto& p) { return std::string (p.param.label); });

TEST (CheckedXml, EverythingTheProgramWritesPasses)
{
    // A tree with every character that needs escaping, deep enough to matter, wide enough to
    // hold many elements.
    juce::ValueTree root ("PRESET");
    // The space after \x01 matters: a hex escape takes every hex digit that follows, so "\x01end"
    // would swallow the "e" into the character's number.
    root.setProperty ("name", "<Lead & \"Pad\" 'x'>\n\t\r\x01 end", nullptr);
    // A ValueTree is a handle to a shared node. Reassigning level in the loop therefore walks down
    // the chain, while root goes on naming the top, and children added through level appear under
    // root.
    auto level = root;

    // With the root this makes 101 nested elements, well inside the default limit of 256.
    for (int i = 0; i < 100; ++i)
    {
        juce::ValueTree child ("LEVEL");
        child.setProperty ("index", i, nullptr);
        child.setProperty ("text", juce::String::fromUTF8 ("\xe2\x99\xaf ]]> -- ?> &amp;"), nullptr);
        level.appendChild (child, nullptr);
        level = child;
    }

    // These go directly under the root as siblings, so they raise the element count to 3101
    // without adding depth.
    for (int i = 0; i < 3000; ++i)
        root.appendChild (juce::ValueTree ("PARAM").setProperty ("value", i * 0.5, nullptr), nullptr);

    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
    {
        const auto text = root.createXml()->toString (format);
        EXPECT_EQ (CheckedXml::findProblem (text), juce::String());

        // Attributes come back from XML as text, so the index 5 returns as "5". The trees still
        // compare as equivalent because juce::var compares a number with a string by its text
        // form.
        const auto back = CheckedXml::parseValueTree (text, "a test tree");
        EXPECT_TRUE (back.isEquivalentTo (root));
    }
}

TEST (CheckedXml, RefusalsAreLoggedAndGiveNothing)
{
    // Has to exist before the calls below, so that the lines they log are captured.
    orvelle::test::CapturedLog log;

    EXPECT_EQ (CheckedXml::parse (nested ("A", 40000), "the crafted text"), nullptr);
    // The tree form reports a refusal with an invalid tree, where the element form gives a null
    // pointer. Both put the caller's description into the log line, which is how the two refusals
    // are told apart below.
    EXPECT_FALSE (CheckedXml::parseValueTree (nested ("A", 40000), "the crafted tree").isValid());
    EXPECT_TRUE (log.contains ("CheckedXml: refused the crafted text: elements are nested deeper than 256 levels"));
    EXPECT_TRUE (log.contains ("CheckedXml: refused the crafted tree"));

    // Broken but harmless text is not a refusal: the caller's own message covers it.
    EXPECT_EQ (CheckedXml::parse ("not xml", "plain text"), nullptr);
    // The check finds nothing wrong with text that has no root element, so the null result above
    // comes from the parse itself. The description must then stay out of the log.
    EXPECT_FALSE (log.contains ("plain text"));
}

TEST (CheckedXml, LimitsCanBeChosenByTheCaller)
{
    CheckedXml::Limits limits;
    limits.maxDepth = 3;
    limits.maxElements = 4;
    limits.maxBytes = 64;

    // The limits are inclusive: three levels pass at a maximum of 3. The four-level text has 4
    // elements and 28 bytes, within the other two limits, so depth alone can refuse it.
    EXPECT_TRUE (CheckedXml::findProblem (nested ("A", 3), limits).isEmpty());
    EXPECT_TRUE (CheckedXml::findProblem (nested ("A", 4), limits).contains ("deeper than 3"));
    // The root counts as an element: with three children the total is 4 and passes, and a fourth
    // child makes 5. The depth stays at 2 in both texts.
    EXPECT_TRUE (CheckedXml::findProblem ("<A><B/><B/><B/></A>", limits).isEmpty());
    EXPECT_TRUE (CheckedXml::findProblem ("<A><B/><B/><B/><B/></A>", limits).contains ("more than 4 elements"));
    // The markup adds 9 bytes to the 64 of the value, 73 in all, while depth and element count are
    // both 1.
    EXPECT_TRUE (CheckedXml::findProblem ("<A b=\"" + juce::String::repeatedString ("x", 64) + "\"/>", limits).contains ("larger than 64 bytes"));
}

TEST (CheckedXml, RawBytesEndAtAZeroAsForTheParser)
{
    const char bytes[] = "<A/>\0<B><B><B>";
    CheckedXml::Limits limits;
    limits.maxDepth = 1;
    // The size leaves out the literal's own terminator but includes the zero in the middle and the
    // three open tags behind it, 14 bytes in all. A depth limit of 1 has room for the root alone.
    EXPECT_TRUE (CheckedXml::findProblem (bytes, sizeof (bytes) - 1, limits).isEmpty());
}

TEST (CheckedXml, FilesAreCheckedBeforeTheyAreParsed)
{
    const auto folder = orvelle::test::makeFreshFolder ("checked-xml");
    orvelle::test::CapturedLog log;

    const auto good = folder.getChildFile ("good.xml");
    const char withByteOrderMark[] = "\xef\xbb\xbf<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>";
    // Written as raw bytes, less the literal's terminator, so that the file begins with exactly
    // the three bytes of the UTF-8 byte order mark. The reader has to get past them to find the
    // root tag.
    ASSERT_TRUE (good.replaceWithData (withByteOrderMark, sizeof (withByteOrderMark) - 1));
    auto xml = CheckedXml::parseFileIfTagMatches (good, "PROPERTIES");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("val"), "1");
    // The file is well formed, so the null here comes from the tag comparison alone.
    EXPECT_EQ (CheckedXml::parseFileIfTagMatches (good, "OTHER"), nullptr);
    EXPECT_EQ (CheckedXml::parseFile (folder.getChildFile ("missing.xml")), nullptr);

    // An external entity would have the parser read another file into the document.
    const auto secret = folder.getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("<LEAKED/>"));
    const auto external = folder.getChildFile ("external.xml");
    ASSERT_TRUE (external.replaceWithText ("<!DOCTYPE A SYSTEM \"secret.txt\"><A>&x;</A>"));
    EXPECT_EQ (CheckedXml::parseFile (external), nullptr);
    // For a file the log names the full path in place of a caller's description. The reason given
    // is the document type, not the undeclared entity x that comes later in the text.
    EXPECT_TRUE (log.contains ("CheckedXml: refused " + external.getFullPathName() + ": it holds a document type"));

    CheckedXml::Limits small;
    small.maxBytes = 16;
    // The same file was read under the default limits above. It holds 53 bytes, so a limit of 16
    // is enough to refuse it.
    EXPECT_EQ (CheckedXml::parseFile (good, small), nullptr);
    EXPECT_TRUE (log.contains ("CheckedXml: refused " + good.getFullPathName() + ": it is larger than 16 bytes"));
}

TEST (CheckedXml, ARefusedFileForAnotherReaderIsSetAside)
{
    const auto folder = orvelle::test::makeFreshFolder ("checked-xml-aside");
    const auto file = folder.getChildFile ("Orvelle.settings");

    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>"));
    // False means that the file was left where it is, which is the normal result for an acceptable
    // file.
    EXPECT_FALSE (CheckedXml::setAsideIfRefused (file));
    EXPECT_TRUE (file.existsAsFile());

    const auto hostile = nested ("PROPERTIES", 40000);
    ASSERT_TRUE (file.replaceWithText (hostile));
    EXPECT_TRUE (CheckedXml::setAsideIfRefused (file));
    EXPECT_FALSE (file.exists());
    // The suffix is added to the whole file name, extension included, and the content is kept
    // unchanged.
    EXPECT_EQ (folder.getChildFile ("Orvelle.settings.refused").loadFileAsString(), hostile);
    EXPECT_FALSE (CheckedXml::setAsideIfRefused (file)); // nothing left to set aside
}
} // namespace
