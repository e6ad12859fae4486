/*
 * Walks XML text once from front to back and lets JUCE's recursive parser see it only when nothing
 * was refused. Scanner::run skips the prolog, reads the root's start tag, then calls readContent
 * until the count of open elements is back at zero. The readers share one cursor, move it past
 * what they accept, and on a refusal store a reason that ends the run. An empty reason means
 * "accepted" throughout, so both findProblem forms, parse and setAsideIfRefused branch on
 * isNotEmpty or isEmpty. The file forms first read the text through FileAccess::readText, and the
 * ValueTree forms convert what parse or parseFile returns.
 */
#include "core/CheckedXml.h"

#include "core/FileAccess.h"

#include <cstring>

namespace brc
{
namespace
{
bool isSpace (char c) noexcept
{
    // Vertical tab and form feed count too, as in JUCE's own whitespace test, so both readings
    // split a tag at the same places.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/** The ASCII characters JUCE's parser takes for names. Other characters are refused in names,
    so that the check never has to agree with the parser's reading of the rest of Unicode. */
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '_' || c == '-' || c == ':' || c == '.';
}

// Value of one hexadecimal digit in either case ('b' and 'B' give 11), or -1, which readReference
// takes as malformed.
int hexDigitValue (char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';

    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return -1;
}

// Only the text is lowered, so word must be given in lower case. Text that ends before the word
// does is a mismatch. The unsigned char cast keeps bytes from 0x80 up from becoming negative
// character codes.
bool startsWithIgnoringCase (const char* p, const char* end, const char* word) noexcept
{
    for (; *word != 0; ++p, ++word)
        if (p >= end || juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) *p) != (juce::juce_wchar) *word)
            return false;

    return true;
}

bool startsWith (const char* p, const char* end, const char* word) noexcept
{
    for (; *word != 0; ++p, ++word)
        if (p >= end || *p != *word)
            return false;

    return true;
}

/** One pass over the text. Positions only move forward; nothing is kept per level. */
class Scanner
{
public:
    // Keeps the text pointer and a reference to the limits, copying neither, so both must outlive
    // the scanner.
    Scanner (const char* text, std::size_t numBytes, const CheckedXml::Limits& limitsToUse) :
        p (text), end (text + numBytes), limits (limitsToUse)
    {
        // JUCE's parser reads a terminated string: a zero byte ends the text for it too.
        for (auto* q = text; q < end; ++q)
        {
            if (*q == 0)
            {
                end = q;
                break;
            }
        }
    }

    juce::String run()
    {
        if (! skipProlog())
            return problem;

        if (p >= end || *p != '<')
            return {}; // no root element: the parser builds nothing

        if (! readStartTag())
            return problem;

        // With "<a><b/></a>" the root sets depth to 1, "<b/>" leaves it there and "</a>" brings it
        // to 0, which ends the loop. A root written "<a/>" never enters it.
        while (depth > 0)
            if (! readContent())
                return problem;

        return {};
    }

private:
    // Returns false so that a reader can refuse with "return fail (...)" or "skipPast (...) ||
    // fail (...)". The reason must not be empty, since run's caller would take that as acceptance.
    bool fail (const juce::String& reason)
    {
        problem = reason;
        return false;
    }

    bool atEnd() const noexcept { return p >= end; }

    /** Skips past the next occurrence of the terminator; false when there is none. */
    bool skipPast (const char* terminator)
    {
        const auto length = std::strlen (terminator);

        for (; p + length <= end; ++p)
        {
            if (std::memcmp (p, terminator, length) == 0)
            {
                p += length;
                return true;
            }
        }

        p = end;
        return false;
    }

    /** At "<!" or "<?": skips a comment or processing instruction, refuses declarations. */
    bool skipCommentOrInstruction()
    {
        if (startsWith (p, end, "<!--"))
        {
            // Stepping over the whole opener first keeps its dashes from counting towards the
            // terminator: "<!-->" alone is still an open comment.
            p += 4;
            return skipPast ("-->") || fail ("a comment is not closed");
        }

        if (startsWith (p, end, "<?"))
        {
            p += 2;
            return skipPast ("?>") || fail ("a processing instruction is not closed");
        }

        // Both returns refuse; the test only picks the message. It is case-sensitive, so
        // "<!doctype" gets the general one below.
        if (startsWith (p, end, "<!DOCTYPE") || startsWith (p, end, "<!ENTITY"))
            return fail ("it holds a document type or entity declaration");

        return fail ("it holds an unknown markup declaration");
    }

    // Stops at the first thing that is neither white space, a comment nor an instruction and
    // leaves judging it to run. An "<?xml ... ?>" declaration is skipped as an instruction. False
    // only after a refusal.
    bool skipProlog()
    {
        for (;;)
        {
            while (! atEnd() && isSpace (*p))
                ++p;

            if (atEnd() || *p != '<' || p + 1 >= end)
                return true;

            if (p[1] != '!' && p[1] != '?')
                return true;

            if (! skipCommentOrInstruction())
                return false;
        }
    }

    /** At '&': the five predefined entities (the parser ignores their case) and character
        references of characters XML allows. */
    bool readReference()
    {
        ++p;

        // The semicolon is part of each name, so "&ampx;" matches none of them and is refused
        // below.
        for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWithIgnoringCase (p, end, name))
            {
                p += std::strlen (name);
                return true;
            }
        }

        if (atEnd() || *p != '#')
            return fail ("it uses an entity other than &amp; &quot; &apos; &lt; &gt;");

        ++p;
        const bool hex = ! atEnd() && (*p == 'x' || *p == 'X');
        // The digit caps keep the sum far inside 64 bits: eight hexadecimal digits reach at most
        // 0xffffffff, twelve decimal ones 999999999999. Leading zeros count as digits too.
        const int maxDigits = hex ? 8 : 12;

        if (hex)
            ++p;

        juce::int64 code = 0;
        int digits = 0;

        for (; ! atEnd() && *p != ';'; ++p)
        {
            const auto value = hex ? hexDigitValue (*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

            if (value < 0 || ++digits > maxDigits)
                return fail ("it holds a malformed character reference");

            // For "&#x41;" this gives 4, then 4 * 16 + 1 = 65.
            code = code * (hex ? 16 : 10) + value;
        }

        // Catches a reference cut off before its ';' and one without digits, such as "&#;" or
        // "&#x;".
        if (atEnd() || digits == 0)
            return fail ("it holds a malformed character reference");

        ++p;

        // 0xd800 to 0xdfff are the UTF-16 surrogates, which stand for no character alone. The
        // message shows the code in decimal, so "&#xd800;" is reported as 55296.
        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return fail ("it holds a character reference to " + juce::String (code) + ", which is no character");

        return true;
    }

    /** At '<' followed by a name character: the start tag with its attributes. */
    bool readStartTag()
    {
        ++p;

        if (atEnd() || ! isNameChar (*p))
            return fail ("a tag has no name right after its '<'");

        // Counted before the attributes are read; a document with exactly maxElements elements
        // passes.
        if (++elements > limits.maxElements)
            return fail ("it holds more than " + juce::String (limits.maxElements) + " elements");

        while (! atEnd() && isNameChar (*p))
            ++p;

        for (;;)
        {
            while (! atEnd() && isSpace (*p))
                ++p;

            if (atEnd())
                return fail ("the document ends inside a tag");

            if (*p == '/')
            {
                if (p + 1 < end && p[1] == '>')
                {
                    // An empty element has no content or close tag to come, so depth stays as it
                    // is.
                    p += 2;
                    return true;
                }

                return fail ("a tag holds a stray '/'");
            }

            if (*p == '>')
            {
                ++p;

                // Raised before the comparison: with maxDepth 2, "<a><b>" passes and a further
                // open tag is refused.
                if (++depth > limits.maxDepth)
                    return fail ("elements are nested deeper than " + juce::String (limits.maxDepth) + " levels");

                return true;
            }

            if (! isNameChar (*p))
                return fail ("a tag holds a character that is not part of a name");

            if (! readAttribute())
                return false;
        }
    }

    // readStartTag calls this with the cursor on a name character, so the name has at least one. A
    // name without a value, as in "<a b>", is refused.
    bool readAttribute()
    {
        while (! atEnd() && isNameChar (*p))
            ++p;

        while (! atEnd() && isSpace (*p))
            ++p;

        if (atEnd() || *p != '=')
            return fail ("an attribute has no '='");

        ++p;

        while (! atEnd() && isSpace (*p))
            ++p;

        if (atEnd() || (*p != '"' && *p != '\''))
            return fail ("an attribute value is not quoted");

        // Remembers which quote opened the value; the other kind is ordinary text inside it.
        const char quote = *p++;

        while (! atEnd() && *p != quote)
        {
            // readReference steps past the whole reference, so "&quot;" does not end a value in
            // double quotes.
            if (*p == '&')
            {
                if (! readReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        if (atEnd())
            return fail ("an attribute value is not closed");

        ++p;
        return true;
    }

    /** One piece of an element's content: text, a reference, a comment, an instruction, a
        CDATA section, a child element or the close tag. */
    bool readContent()
    {
        if (atEnd())
            return fail ("the document ends inside an element");

        if (*p == '&')
            return readReference();

        if (*p != '<')
        {
            // Text goes by one byte per call. Stepping through UTF-8 this way cannot hit a false
            // '<' or '&', because all bytes of a multi-byte character are 0x80 or above.
            ++p;
            return true;
        }

        if (p + 1 >= end)
            return fail ("the document ends inside an element");

        const char next = p[1];

        if (next == '/')
        {
            p += 2;

            if (atEnd() || ! isNameChar (*p))
                return fail ("a close tag has no name");

            while (! atEnd() && isNameChar (*p))
                ++p;

            while (! atEnd() && isSpace (*p))
                ++p;

            if (atEnd() || *p != '>')
                return fail ("a close tag holds more than its name");

            ++p;
            // Cannot fall below zero, as run calls readContent only while depth is above zero. The
            // name is not compared with the open tag's, since no names are kept per level.
            --depth;
            return true;
        }

        // Must come before the '!' test below, which would refuse the section as an unknown
        // declaration.
        if (startsWith (p, end, "<![CDATA["))
        {
            p += 9;
            return skipPast ("]]>") || fail ("a CDATA section is not closed");
        }

        if (next == '!' || next == '?')
            return skipCommentOrInstruction();

        return readStartTag();
    }

    // Next byte to read; end is one past the last, or the first zero byte if there is one.
    const char* p;
    const char* end;
    const CheckedXml::Limits& limits;
    // Elements opened and not yet closed.
    int depth = 0;
    int elements = 0;
    juce::String problem;
};
} // namespace

// The size is tested before any byte is read and counts bytes behind a zero byte too; exactly
// maxBytes passes. Null or empty text has no problem to report.
juce::String CheckedXml::findProblem (const char* utf8, std::size_t numBytes, const Limits& limits)
{
    if (numBytes > limits.maxBytes)
        return "it is larger than " + juce::String ((juce::int64) limits.maxBytes) + " bytes";

    if (utf8 == nullptr || numBytes == 0)
        return {};

    return Scanner (utf8, numBytes, limits).run();
}

juce::String CheckedXml::findProblem (const juce::String& text, const Limits& limits)
{
    return findProblem (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}

void CheckedXml::logRefusal (const juce::String& what, const juce::String& reason)
{
    juce::Logger::writeToLog ("CheckedXml: refused " + what + ": " + reason);
}

std::unique_ptr<juce::XmlElement> CheckedXml::parse (const juce::String& text, const juce::String& what, const Limits& limits)
{
    if (const auto problem = findProblem (text, limits); problem.isNotEmpty())
    {
        logRefusal (what, problem);
        return {};
    }

    // A document made from a text has no input source, so nothing outside the text is read.
    juce::XmlDocument document (text);
    // Gives null for text that passed the check but does not parse; that case writes no refusal
    // line.
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> CheckedXml::parseFile (const juce::File& file, const Limits& limits)
{
    if (! file.existsAsFile())
        return {};

    // Honours UTF-16 and UTF-8 byte-order marks, as juce::parseXML (File) does.
    juce::String text, problem;

    // The limit is passed here and tested again on the UTF-8 text in parse, since conversion can
    // enlarge a UTF-16 file: some characters take two bytes there and three in UTF-8. The reason
    // is worded to follow "it ".
    if (! FileAccess::readText (file, (juce::int64) limits.maxBytes, text, &problem))
    {
        logRefusal (file.getFullPathName(), "it " + problem);
        return {};
    }

    return parse (text, file.getFullPathName(), limits);
}

std::unique_ptr<juce::XmlElement> CheckedXml::parseFileIfTagMatches (const juce::File& file, juce::StringRef requiredTag,
                                                                    const Limits& limits)
{
    auto xml = parseFile (file, limits);

    // A wrong root tag gives null without a log line.
    if (xml != nullptr && ! xml->hasTagName (requiredTag))
        return {};

    return xml;
}

// Runs the same two checks as parseFile but builds no tree, so a file that passes them and still
// does not parse stays where it is.
bool CheckedXml::setAsideIfRefused (const juce::File& file, const Limits& limits)
{
    if (! file.existsAsFile())
        return false;

    juce::String text, problem;

    if (! FileAccess::readText (file, (juce::int64) limits.maxBytes, text, &problem))
        problem = "it " + problem;
    else
        problem = findProblem (text, limits);

    if (problem.isEmpty())
        return false;

    // An empty File from setAside counts as failure, and the refused file is then deleted. True
    // therefore means renamed or deleted; false after a refusal means the deletion failed as well.
    if (FileAccess::setAside (file, "CheckedXml", "refused " + file.getFullPathName() + ": " + problem) != juce::File())
        return true;

    return file.deleteFile();
}

juce::ValueTree CheckedXml::parseValueTree (const juce::String& text, const juce::String& what, const Limits& limits)
{
    // fromXml recurses per level, so it relies on the depth check parse has already made.
    if (auto xml = parse (text, what, limits))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

juce::ValueTree CheckedXml::parseValueTreeFile (const juce::File& file, const Limits& limits)
{
    if (auto xml = parseFile (file, limits))
        return juce::ValueTree::fromXml (*xml);

    return {};
}
} // namespace brc
