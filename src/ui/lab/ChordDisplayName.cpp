/*
 * Rewrites chord symbols for display, breaks the result into lines and draws them.
 * normalizeChordDisplayName cuts a symbol into root, quality and bass and edits the quality in
 * fixed steps; the " / " and "(" it writes are places where splitChordDisplayName later breaks.
 * drawChordDisplayName calls the split only when the name is too wide for one line and more lines
 * are allowed. The functions keep no state between calls.
 */
#include "ui/lab/ChordDisplayName.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace brc
{
namespace
{
/** The first "/" that is not the slash of a "6/9", or -1. */
int findBassSlash (const juce::String& text)
{
    // "C6/9/E" passes over the slash at 2 and returns 4.
    for (int i = text.indexOfChar ('/'); i >= 0; i = text.indexOfChar (i + 1, '/'))
    {
        const bool sixNine = i > 0 && text[i - 1] == '6' && text[i + 1] == '9';

        if (! sixNine)
            return i;
    }

    return -1;
}

/** Puts one space before every occurrence of the token that is neither at the start nor after
    a space. */
juce::String spaceBefore (juce::String text, const juce::String& token)
{
    for (int i = text.indexOf (token); i >= 0; i = text.indexOf (i + token.length(), token))
    {
        if (i > 0 && text[i - 1] != ' ')
        {
            text = text.substring (0, i) + " " + text.substring (i);
            ++i;
        }
    }

    return text;
}

juce::String collapseSpaces (juce::String text)
{
    // One pass turns three spaces into two, so it repeats until no pair is left.
    while (text.contains ("  "))
        text = text.replace ("  ", " ");

    return text;
}
} // namespace

juce::String normalizeChordDisplayName (const juce::String& symbol)
{
    // Without this the empty text would come out as "maj".
    if (symbol.isEmpty())
        return symbol;

    auto chordPart = symbol;
    juce::String bass;

    if (const auto slash = findBassSlash (symbol); slash > 0)
    {
        chordPart = symbol.substring (0, slash).trim();
        bass = symbol.substring (slash + 1).trim();
    }

    const int rootLength = chordPart.length() >= 2 && (chordPart[1] == '#' || chordPart[1] == 'b') ? 2 : 1;
    const auto root = chordPart.substring (0, rootLength);
    auto q = chordPart.substring (rootLength);

    // The match is case-sensitive, so only a capital M becomes "maj" and "m" is left for the minor
    // test below: "mM7" goes to "mmaj7", "minmaj7" and then "min maj7".
    q = q.replace ("M7", "maj7").replace ("M9", "maj9").replace ("M11", "maj11").replace ("M13", "maj13").replace ("M", "maj");

    // A spelled-out "min" (the chord names of the palette: "Dmin7") stays as it is.
    if (q.startsWith ("m") && ! q.startsWith ("maj") && ! q.startsWith ("min"))
        q = "min" + q.substring (1);

    q = q.replace ("minmaj", "min maj");
    q = q.replace ("6/9", "(6,9)").replace ("69", "(6,9)");

    for (const char* word : { "add", "sus", "aug", "dim", "omit" })
        q = q.replace (word, juce::String (" ") + word);

    // "no1" is also found inside "no13" and "no11"; the space already set there keeps spaceBefore
    // from adding another.
    for (const char* omission : { "no13", "no11", "no9", "no7", "no5", "no3", "no1" })
        q = spaceBefore (q, omission);

    std::vector<std::pair<int, juce::String>> alterations;

    // No token is the start of another, so the places found never overlap.
    for (const char* token : { "b13", "#13", "b11", "#11", "b9", "#9", "b6", "#6", "b5", "#5", "#4", "b4", "b2", "#2" })
    {
        const juce::String text (token);

        for (int i = q.indexOf (text); i >= 0; i = q.indexOf (i + 1, text))
            alterations.emplace_back (i, text);
    }

    if (! alterations.empty())
    {
        // The search goes token by token, so "7#9b13" yields b13 at 3 before #9 at 1; sorting
        // brings back the order in the text.
        std::stable_sort (alterations.begin(), alterations.end(),
                          [] (const auto& a, const auto& b) { return a.first < b.first; });

        // Cut from the back, so that the positions still to come stay valid.
        for (auto it = alterations.rbegin(); it != alterations.rend(); ++it)
            q = q.substring (0, it->first) + q.substring (it->first + it->second.length());

        juce::StringArray texts;

        for (const auto& alteration : alterations)
            texts.add (alteration.second);

        q += "(" + texts.joinIntoString (",") + ")";
    }

    q = collapseSpaces (q).trim();

    auto result = root + (q.isEmpty() ? juce::String ("maj") : q);

    if (bass.isNotEmpty())
        result += " / " + bass;

    return result;
}

juce::StringArray splitChordDisplayName (const juce::String& displayName, int maxLines)
{
    const auto name = displayName.trim();
    juce::StringArray parts;

    // The places to break, best first: the bass, the parentheses, the spaced words.
    const int slash = name.indexOf (" / ");
    const auto head = slash > 0 ? name.substring (0, slash) : name;
    // Starts at the slash itself, so the line reads "/ G".
    const auto bass = slash > 0 ? name.substring (slash + 1).trim() : juce::String();
    const int paren = head.indexOfChar ('(');
    const auto core = paren > 0 ? head.substring (0, paren).trim() : head;
    const auto alterations = paren > 0 ? head.substring (paren) : juce::String();

    juce::StringArray words;
    words.addTokens (core, " ", {});
    words.removeEmptyStrings();
    const int limit = juce::jmax (1, maxLines);

    // Too many lines: the core's words go on one line first, then the alterations join it,
    // then the bass joins the line before it.
    auto line = [] (const juce::StringArray& w) { return w.joinIntoString (" "); };
    // Room is kept for the later parts. "Cmin maj7(b5) / G" has two words and extra = 2: three
    // lines give "Cmin maj7", "(b5)", "/ G"; two give "Cmin maj7(b5)", "/ G"; one holds it all.
    const int extra = (alterations.isNotEmpty() ? 1 : 0) + (bass.isNotEmpty() ? 1 : 0);

    if (words.size() + extra > limit)
        words = juce::StringArray (line (words));

    for (const auto& w : words)
        parts.add (w);

    if (alterations.isNotEmpty())
    {
        if (parts.size() + 1 + (bass.isNotEmpty() ? 1 : 0) > limit && ! parts.isEmpty())
            parts.set (parts.size() - 1, parts[parts.size() - 1] + alterations);
        else
            parts.add (alterations);
    }

    if (bass.isNotEmpty())
    {
        if (parts.size() + 1 > limit && ! parts.isEmpty())
            parts.set (parts.size() - 1, parts[parts.size() - 1] + " " + bass);
        else
            parts.add (bass);
    }

    // A blank name still yields one line, so drawChordDisplayName never divides by a count of
    // zero.
    if (parts.isEmpty())
        parts.add (name);

    return parts;
}

void drawChordDisplayName (juce::Graphics& g, const juce::String& displayName, juce::Rectangle<float> area,
                           const juce::Font& font, int maxLines)
{
    if (displayName.isEmpty() || area.isEmpty())
        return;

    g.setFont (font);

    if (font.getStringWidthFloat (displayName) * 0.85f <= area.getWidth() || maxLines <= 1)
    {
        g.drawFittedText (displayName, area.toNearestInt(), juce::Justification::centred, 1, 0.6f);
        return;
    }

    const auto lines = splitChordDisplayName (displayName, maxLines);
    // The lines share the height: three in an area 36 high get 12 each under a 16 high font, and
    // the block is centred through top.
    const float height = juce::jmin (font.getHeight(), area.getHeight() / (float) lines.size());
    g.setFont (font.withHeight (height));
    const float top = area.getCentreY() - height * (float) lines.size() / 2.0f;

    for (int i = 0; i < lines.size(); ++i)
        g.drawFittedText (lines[i], juce::Rectangle<float> (area.getX(), top + height * (float) i, area.getWidth(), height).toNearestInt(),
                          juce::Justification::centred, 1, 0.6f);
}
} // namespace brc
