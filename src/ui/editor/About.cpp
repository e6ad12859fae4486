/*
 * Lays out and paints the about page. resized() divides the component into picture, text and logo
 * rectangles, which paint() fills with the image, the fixed texts and the build date. The
 * constructor asks once whether a guide is available, and the button's visibility carries that
 * answer to getTextRows() and paint().
 */
#include "ui/editor/About.h"

#include "BinaryData.h"
#include "core/Colours.h"
#include "ui/editor/EditorIcons.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

namespace brc
{
namespace
{
const char* const tagline = "Chords and sounds that move.";
const char* const credits = "Designed and developed by the BRC team.\n"
                            "Sounds by the BRC sound design group.\n"
                            "Thanks to everyone who tested the early versions.";
const char* const rights = "BRC. All rights reserved.";

const char* const supportLine = "Need help? Then head on over to our support site.";

// Works on a copy of the style's font, so the new height does not reach other users of that style.
juce::Font sized (int style, float height)
{
    auto f = getFont (style);
    f.setHeight (height);
    return f;
}
} // namespace

About::About (Engine& e)
    : engine (e),
      buildDate (juce::Time::getCompilationDate().toString (true, true, true, false)),
      picture (juce::ImageFileFormat::loadFrom (BinaryData::about_png, (size_t) BinaryData::about_pngSize)),
      supportButton (e, "Get Support")
{
    logoMark = Drawable::create (createEditorDrawable (EditorIcon::logoMark));
    logoMark->setColour (Palette::textDim);

    supportButton.setButtonText ("Get Support");
    supportButton.buttonStyle = 0;
    supportButton.mainColour = Palette::accent.withAlpha (1.0f);
    supportButton.secondColour = Palette::background;
    supportButton.pillShape = true;
    supportButton.setPadding (32, 12);
    supportButton.onClick = [] { HelpMenu::openGuide(); };

    // "Get Support" opens the installed guide; without one on the machine it is left out.
    addChildComponent (supportButton);
    // Asked only here: a guide installed later shows up when the page is next constructed.
    supportButton.setVisible (HelpMenu::isGuideAvailable());
}

// The year comes from the clock at each call, not from the build date.
juce::String About::rightsNotice()
{
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + juce::String (juce::Time::getCurrentTime().getYear()) + " " + rights;
}

juce::StringArray About::getTextRows() const
{
    juce::StringArray rows { "Orvelle", tagline, "Version 1.1.0", "Built " + buildDate, rightsNotice() };

    if (supportButton.isVisible())
        rows.add (supportLine);

    return rows;
}

// Repeats the fonts paint() gives the same rows: a change to a size there has to be made here too.
juce::Font About::getRowFont (int row)
{
    return row == 0 ? sized (20, 46.0f) : row == 1 ? sized (6, 28.0f) : getFont (23);
}

// The picture is a column as wide as the inner height, or the whole width when that is less. At
// 864 x 464 the inner area is 800 x 400, the picture takes 400, the gap 48, and the text gets 352
// starting at x = 480. On a narrow page gap and text shrink to zero instead of going negative.
void About::resized()
{
    const auto inner = juce::Rectangle<int> (32, 32, juce::jmax (0, getWidth() - 64), juce::jmax (0, getHeight() - 64));
    const int W = inner.getWidth(), H = inner.getHeight();
    imageArea = { inner.getX(), inner.getY(), juce::jmin (W, H), H };
    const int gap = juce::jmin (48, W - imageArea.getWidth());
    textArea = { inner.getX() + imageArea.getWidth() + gap, inner.getY(), W - imageArea.getWidth() - gap, H };

    // The button row leaves textArea before paint() reads it, so the one-line rows end above the
    // button. The logo takes up to 62 pixels at the right and the button is limited to the rest.
    const int bh = juce::jmin (textArea.getHeight(), supportButton.getIdealHeight());
    const auto row = textArea.removeFromBottom (bh);
    const int logoWidth = juce::jmin (textArea.getWidth(), 62);
    logoArea = { textArea.getRight() - logoWidth, row.getY(), logoWidth, bh };
    supportButton.setBounds (textArea.getX(), row.getY(), juce::jmin (textArea.getWidth() - logoWidth, supportButton.getIdealWidth()), bh);
}

void About::paint (juce::Graphics& g)
{
    {
        // The saved state confines the rounded clip to the picture; without it the text and logo
        // would be clipped away too.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (imageArea.toFloat(), 24.0f);
        g.reduceClipRegion (clip);
        g.drawImage (picture, imageArea.toFloat(), juce::RectanglePlacement::fillDestination);
    }

    // A copy that is used up from the top, so textArea is intact for the next repaint. Each cut is
    // limited to the height left, so a short page gives empty rows.
    auto r = textArea;
    auto line = [&g, &r] (const juce::String& text, const juce::Font& font, juce::Colour colour)
    {
        const auto h = juce::jmin (r.getHeight(), (int) std::ceil (font.getHeight()));
        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, r.removeFromTop (h), juce::Justification::centredLeft, false);
    };

    line ("Orvelle", sized (20, 46.0f), Palette::accent);
    line (tagline, sized (6, 28.0f), juce::Colours::white);
    r.removeFromTop (juce::jmin (36, r.getHeight()));

    const auto body = getFont (23);
    g.setFont (body);
    g.setColour (Palette::textDim);
    // The y passed is the baseline of the first line, so that line rises into the gap left above.
    // The paragraph then gets a fixed 160 pixels, however many lines it wraps to; longer credits
    // need a larger block.
    g.drawMultiLineText (credits, r.getX(), r.getY(), r.getWidth(), juce::Justification::left);
    r.removeFromTop (juce::jmin (160, r.getHeight()));

    line ("Version 1.1.0", body, Palette::textDim);
    line ("Built " + buildDate, body, Palette::textDim);
    line (rightsNotice(), body, Palette::textDim);

    // The pointer to support stands over "Get Support", and goes with it.
    if (supportButton.isVisible())
    {
        r.removeFromTop (juce::jmin (16, r.getHeight()));
        const auto h = juce::jmin (r.getHeight(), (int) std::ceil (body.getHeight()));
        g.setColour (Palette::textDim);
        g.drawText (supportLine, r.removeFromBottom (h), juce::Justification::centredLeft, false);
    }

    logoMark->get()->drawWithin (g, logoArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
} // namespace brc
