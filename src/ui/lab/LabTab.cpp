/*
 * Shows the tab's landing page with its two large buttons and slides between it, the chord
 * detection page and the text entry page. A button click or an accepted file dropped on the
 * landing page reaches the tab through callbacks, and the tab answers by changing page; a drop
 * also hands the file's path to chord detection and starts processing. Files that are not accepted
 * bring up a short note at the bottom instead. During an animated change currentPage still names
 * the page being left; it is updated, and the final layout applied, in a delayed call just after
 * the slide.
 */
#include "ui/lab/LabTab.h"

#include "core/Colours.h"
#include "ui/lab/LabIcons.h"
#include "ui/toolkit/controls/SafeAsyncCall.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Shared by the button's body, its icon square, the fade overlay and the highlight outline, so
// that their corners coincide.
constexpr float buttonCorner = 38.0f;
}

LandingPageButton::LandingPageButton() :
    chevron (labicons::caret())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

LandingPageButton::~LandingPageButton() = default;

void LandingPageButton::setTitle (const juce::String& text) { title = text; repaint(); }
void LandingPageButton::setDescription (const juce::String& text) { description = text; repaint(); }
void LandingPageButton::setIcon (std::unique_ptr<juce::Drawable> drawable) { icon = std::move (drawable); repaint(); }

void LandingPageButton::setBadgeIcon (std::unique_ptr<juce::Drawable> drawable)
{
    badgeIcon = std::move (drawable);

    // The badge hangs outside the button and is painted by the parent, so a repaint of the button
    // alone would not refresh it.
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void LandingPageButton::setBadgeText (const juce::String& text)
{
    badgeText = text;

    if (auto* parent = getParentComponent())
        parent->repaint();
}

void LandingPageButton::setShowBadge (bool show)
{
    showBadge = show;

    if (auto* parent = getParentComponent())
        parent->repaint();
}

void LandingPageButton::setHighlighted (bool on)
{
    // Setting the same state again must not restart a running animation.
    if (on == highlighted)
        return;

    highlighted = on;
    highlightAmount.restart (on);
    startAnimationTimer (60);
}

void LandingPageButton::advanceAnimation()
{
    advanceHighlight (static_cast<float> (deltaSeconds));
}

void LandingPageButton::advanceHighlight (float seconds)
{
    highlightAmount.advance (seconds);

    // The clock stops once the value has settled, and the repaint below still draws that last
    // value.
    if (highlightAmount.isResting())
        stopTimer();

    repaint();
}

// The strip between the icon square and the caret. A 600 x 120 button has its caret box at 600 -
// 60 + 12 - 16 = 536 and its text from 120 + 24 = 144, which leaves 536 - 8 - 144 = 384 pixels. A
// button too narrow for any text gets a width of 0.
juce::Rectangle<float> LandingPageButton::getTextArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    const float h = bounds.getHeight();
    // The caret's 32-pixel box is centred 12 pixels right of the right-hand square's centre;
    // the texts stop 8 pixels before it rather than running under it.
    const float caretLeft = bounds.getRight() - h * 0.5f + 12.0f - 16.0f;
    const float left = bounds.getX() + h + 24.0f;
    return { left, bounds.getY(), juce::jmax (0.0f, caretLeft - 8.0f - left), h };
}

int LandingPageButton::getDescriptionLines() const
{
    // Measured with the font that paint uses; paint sizes the text block and chooses its drawing
    // call by this count.
    return getFont (23).getStringWidthFloat (description) > getTextArea().getWidth() ? 2 : 1;
}

// The result is in the parent's coordinates, as the parent paints the badge. It starts 12 pixels
// left of the button and 16 above it, so half of its 32 pixel height overlaps the button.
juce::Rectangle<int> LandingPageButton::getBadgeBounds() const
{
    if (! showBadge)
        return {};

    const int textWidth = juce::roundToInt (std::ceil (getFont (26).getStringWidthFloat (badgeText)));
    // The 54 pixels are the two 8 pixel margins, the 32 pixel icon slot and the 6 pixel gap that
    // paintBadge takes off; a text 50 wide gives a badge 104 wide.
    return { getX() - 12, getY() - 16, textWidth + 54, 32 };
}

void LandingPageButton::paintBadge (juce::Graphics& g, juce::Rectangle<int> area) const
{
    if (! showBadge || area.isEmpty())
        return;

    g.setColour (Palette::purple);
    g.fillRoundedRectangle (area.toFloat(), static_cast<float> (area.getHeight()) * 0.5f);
    auto content = area.reduced (8, 0);

    if (badgeIcon != nullptr)
    {
        // The slot and the gap are limited to what is left, so a very narrow area yields an empty
        // text box and not a negative one.
        const auto slot = content.removeFromLeft (juce::jmin (content.getWidth(), 32));
        badgeIcon->drawWithin (g, juce::Rectangle<float> (24.0f, 24.0f).withCentre (slot.getCentre().toFloat()),
                               juce::RectanglePlacement::centred, 1.0f);
        content.removeFromLeft (juce::jmin (content.getWidth(), 6));
    }

    g.setColour (Palette::background);
    g.setFont (getFont (26));
    g.drawText (badgeText, content, juce::Justification::centredLeft, true);
}

void LandingPageButton::resized()
{
    const auto h = static_cast<float> (getHeight());
    iconAreaPath.clear();
    // A square as wide as the button is high, rounded at its two left corners to follow the body
    // and straight on the right, where the text part begins.
    iconAreaPath.addRoundedRectangle (0.0f, 0.0f, h, h, buttonCorner, buttonCorner, true, false, true, false);
}

void LandingPageButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float h = bounds.getHeight();
    // Pressed wins over hovered: the fills are drawn at 85 % while pressed, 95 % while hovered and
    // otherwise in full.
    const float a = pressed ? 0.85f : (hovered ? 0.95f : 1.0f);

    g.setColour (Palette::text.withAlpha (a));
    g.fillRoundedRectangle (bounds, buttonCorner);
    g.setColour (Palette::textDim.withAlpha (a));
    g.fillPath (iconAreaPath);

    if (icon != nullptr)
        icon->drawWithin (g, juce::Rectangle<float> (40.0f, 40.0f).withCentre ({ h * 0.5f, h * 0.5f }), juce::RectanglePlacement::centred, 1.0f);

    if (chevron != nullptr)
        chevron->drawWithin (g, juce::Rectangle<float> (32.0f, 32.0f).withCentre ({ bounds.getRight() - h * 0.5f + 12.0f, h * 0.5f }),
                             juce::RectanglePlacement::centred, 1.0f);

    const auto titleFont = getFont (20), descriptionFont = getFont (23);
    const float ht = titleFont.getHeight(), hd = descriptionFont.getHeight();
    const int lines = getDescriptionLines();
    const auto text = getTextArea();
    // Title, 6 pixel gap and description lines are centred as one block, so the title moves up
    // when the description takes two lines.
    auto block = text.withSizeKeepingCentre (text.getWidth(), ht + 6.0f + hd * static_cast<float> (lines));
    g.setColour (Palette::background);
    g.setFont (titleFont);
    g.drawText (title, block.removeFromTop (ht), juce::Justification::centredLeft, true);
    block.removeFromTop (6.0f);
    g.setFont (descriptionFont);

    // A description too long for one line wraps onto a second instead of running under the caret.
    if (lines == 1)
        g.drawText (description, block, juce::Justification::centredLeft, true);
    else
        g.drawFittedText (description, block.toNearestInt(), juce::Justification::centredLeft, lines, 1.0f);

    // Laid over the icon and the texts to dim the whole button: invisible at alpha 0, the control
    // colour at 60 % at alpha 1.
    g.setColour (juce::Colours::transparentBlack.interpolatedWith (Palette::control.withAlpha (0.6f), alpha));
    g.fillRoundedRectangle (bounds, buttonCorner);

    if (highlighted)
    {
        g.setColour (Palette::accent.withAlpha (highlightAmount.position));
        // Inset by half of the 4 pixel stroke, so the outline is not clipped at the button's edge.
        g.drawRoundedRectangle (bounds.reduced (2.0f), buttonCorner, 4.0f);
    }
}

void LandingPageButton::mouseEnter (const juce::MouseEvent&) { hovered = true; repaint(); }
void LandingPageButton::mouseExit (const juce::MouseEvent&) { hovered = false; repaint(); }
void LandingPageButton::mouseDown (const juce::MouseEvent&) { pressed = true; repaint(); }

void LandingPageButton::mouseUp (const juce::MouseEvent& event)
{
    // The pressed look ends wherever the button is released, but a release outside the bounds is
    // not a click. The state is reset before the callback, which may change the page.
    pressed = false;
    repaint();

    if (onClick != nullptr && getLocalBounds().contains (event.getPosition()))
        onClick();
}

//==============================================================================
LabTabLandingPage::LabTabLandingPage()
{
    titleLabel.setText ("Your new favourite way to build chords!", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setFont (getFont (20).withHeight (32.0f));
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (titleLabel);

    fromScratchButton.setTitle ("From Scratch");
    fromScratchButton.setDescription ("Build your chords from scratch...");
    fromScratchButton.setIcon (labicons::pencil());
    // The page's own callback is looked up at click time, so the owner can set it after
    // construction, as LabTab does.
    fromScratchButton.onClick = [this] { if (onFromScratchClicked != nullptr) onFromScratchClicked(); };

    chordSamplerButton.setTitle ("Chord Sampler");
    chordSamplerButton.setDescription ("Drop an audio file and we'll find the chords....");
    chordSamplerButton.setIcon (labicons::musicNote());
    chordSamplerButton.setBadgeText ("Beta");
    chordSamplerButton.setBadgeIcon (labicons::sparkle());
    chordSamplerButton.setShowBadge (true);
    chordSamplerButton.onClick = [this] { if (onChordSamplerClicked != nullptr) onChordSamplerClicked(); };

    addAndMakeVisible (chordSamplerButton);
    addAndMakeVisible (fromScratchButton);
    // The chord sampler button is not added here: during a file drag it is the one that gets the
    // highlight.
    addFadingComp (&fromScratchButton);
}

LabTabLandingPage::~LabTabLandingPage() = default;

void LabTabLandingPage::resized()
{
    const auto bounds = getLocalBounds();
    const int h = juce::roundToInt (titleLabel.getFont().getHeight());
    // With the title at 32 pixels this is 32 + 48 + 120 + 24 + 120 = 344. In a page of 1000 x 500
    // the column starts at x 200, y 78, with the sampler button at y 158 and the other at y 302.
    const int total = h + 48 + 120 + 24 + 120;
    auto column = juce::Rectangle<int> (bounds.getX() + (bounds.getWidth() - 600) / 2, bounds.getY() + (bounds.getHeight() - total) / 2, 600, total);
    titleLabel.setBounds (column.removeFromTop (juce::jmin (total, h)));
    column.removeFromTop (48);
    chordSamplerButton.setBounds (column.removeFromTop (120));
    column.removeFromTop (24);
    fromScratchButton.setBounds (column.removeFromTop (120));
}

// Painted after the buttons, because the badge straddles the sampler button's edge and would be
// clipped if the button drew it.
void LabTabLandingPage::paintOverChildren (juce::Graphics& g)
{
    if (chordSamplerButton.isShowingBadge())
        chordSamplerButton.paintBadge (g, chordSamplerButton.getBadgeBounds());
}

bool LabTabLandingPage::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isInterestedInChordSourceFiles (files);
}

void LabTabLandingPage::fileDragEnter (const juce::StringArray& files, int, int)
{
    if (! isInterestedInFileDrag (files))
        return;

    fadeIn (true);
    chordSamplerButton.setHighlighted (true);
    repaint();
}

void LabTabLandingPage::fileDragExit (const juce::StringArray&)
{
    fadeOut (true);
    chordSamplerButton.setHighlighted (false);
    repaint();
}

void LabTabLandingPage::filesDropped (const juce::StringArray& files, int x, int y)
{
    juce::ignoreUnused (x, y);
    // Takes back the fade and the highlight set when the drag entered, before the file is looked
    // at, so a refused drop clears them too.
    fileDragExit (files);

    if (files.isEmpty())
        return;

    // The first file decides and is the one passed on; any others in the drop are ignored.
    if (! isAcceptedChordSourceFile (files[0]))
    {
        if (onFileRefused != nullptr)
            onFileRefused();
    }
    else if (onFileDropped != nullptr)
    {
        onFileDropped (files[0]);
    }
}

//==============================================================================
LabDropNote::LabDropNote()
{
    // The note lies over the pages, so clicks must go through it to whatever is underneath.
    setInterceptsMouseClicks (false, false);
    setText (chordSourceRefusalText());
}

void LabDropNote::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

int LabDropNote::getIdealWidth() const
{
    // The 48 pixels are the 24 pixel insets that paint leaves on both sides; rounding up keeps the
    // text from being squeezed at its ideal width.
    return juce::roundToInt (std::ceil (getFont (23).getStringWidthFloat (text))) + 48;
}

void LabDropNote::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::control);
    g.fillRoundedRectangle (bounds, bounds.getHeight() * 0.5f);
    g.setColour (Palette::accent);
    g.drawRoundedRectangle (bounds.reduced (1.0f), bounds.getHeight() * 0.5f, 2.0f);
    g.setColour (Palette::text);
    g.setFont (getFont (23));
    // When the tab is too narrow for the ideal width, the text may be condensed to 80 % before it
    // is shortened.
    g.drawFittedText (text, getLocalBounds().reduced (24, 0), juce::Justification::centred, 1, 0.8f);
}

//==============================================================================
LabTab::LabTab (Engine& e, EditorInterface& editor) :
    chordDetection (e, editor),
    chordsViaText (e, editor),
    backButton (e, {}),
    engine (e)
{
    // The landing page is the one page visible at the start; the other children are added hidden.
    addAndMakeVisible (landingPage);
    addChildComponent (chordDetection);
    addChildComponent (chordsViaText);

    backButton.buttonStyle = 12;
    backButton.pillShape = true;
    backButton.onContentColour = Palette::text;
    backButton.offContentColour = Palette::text;
    backButton.onFillColour = Palette::text.withAlpha (0.1f);
    backButton.offFillColour = Palette::text.withAlpha (0.1f);
    backButton.setPadding (0.0f, 0.0f);
    const auto arrow = labicons::backArrow();
    backButton.setIcon (arrow.get(), 6);
    backButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    backButton.onClick = [this] { changePage (Page::landing, true); };
    addChildComponent (backButton);

    landingPage.onChordSamplerClicked = [this] { changePage (Page::detection, true); };
    landingPage.onFromScratchClicked = [this] { changePage (Page::textEntry, true); };
    landingPage.onFileDropped = [this] (const juce::String& path) { handleDrop (path); };
    landingPage.onFileRefused = [this] { showDropNote (dropNoteMilliseconds); };
    addChildComponent (dropNote);
}

LabTab::~LabTab()
{
    // The desktop's animator is shared and outlives the tab, so slides still running are cancelled
    // before their components go. Passing false leaves the components where they are.
    for (auto* page : { getPageComponent (Page::landing), getPageComponent (Page::detection), getPageComponent (Page::textEntry),
                        static_cast<juce::Component*> (&backButton) })
        juce::Desktop::getInstance().getAnimator().cancelAnimation (page, false);
}

juce::Component* LabTab::getPageComponent (Page page)
{
    switch (page)
    {
        case Page::landing: return &landingPage;
        case Page::detection: return &chordDetection;
        case Page::textEntry: return &chordsViaText;
    }

    return nullptr;
}

// The box a page occupies while sliding, centred and 500 high. In a tab of 1000 x 600 the text
// entry page gets x 70, y 50, width 860, and the others x 140, y 50, width 720.
juce::Rectangle<int> LabTab::getPageBox (Page page) const
{
    const auto local = getLocalBounds();
    const int width = page == Page::textEntry ? 860 : 720;
    return { local.getX() + (local.getWidth() - width) / 2, local.getY() + (local.getHeight() - 500) / 2, width, 500 };
}

void LabTab::changePage (Page page, bool animate)
{
    if (page == currentPage)
        return;

    auto* oldPage = getPageComponent (currentPage);
    auto* newPage = getPageComponent (page);

    if (oldPage == nullptr || newPage == nullptr)
        return;

    const auto target = getPageBox (page);
    const bool toLanding = page == Page::landing;

    // The direct change does at once what the animated one leaves to its delayed call, including
    // the update of currentPage.
    if (! animate)
    {
        oldPage->setVisible (false);
        newPage->setBounds (target);
        newPage->setAlpha (1.0f);
        newPage->setVisible (true);
        currentPage = page;
        backButton.setVisible (! toLanding);
        backButton.setAlpha (toLanding ? 0.0f : 1.0f);
        return;
    }

    const int w = getWidth();
    const auto oldBox = getPageBox (currentPage);
    // Pages opened from the landing page come in from the right, and the landing page returns from
    // the left. The old page leaves the opposite way by the same tab width, so the two move
    // together.
    newPage->setBounds (target.translated (toLanding ? -w : w, 0));
    newPage->setAlpha (1.0f);
    newPage->setVisible (true);
    oldPage->setBounds (oldBox);
    oldPage->setVisible (true);
    oldPage->toFront (false);
    newPage->toFront (true);

    auto& animator = juce::Desktop::getInstance().getAnimator();
    // The start speed of 1 and end speed of 0 make the slide slow down towards its target.
    animator.animateComponent (newPage, target, 1.0f, slideMilliseconds, false, 1.0, 0.0);
    animator.animateComponent (oldPage, oldBox.translated (toLanding ? w : -w, 0), 1.0f, slideMilliseconds, false, 1.0, 0.0);
    // Shown in both directions, because on the way back to the landing page it has to stay visible
    // while it fades out.
    backButton.setVisible (true);
    backButton.toFront (false);
    animator.animateComponent (&backButton, backButton.getBounds(), toLanding ? 0.0f : 1.0f, slideMilliseconds, false, 1.0, 0.0);

    SafeAsyncCall::after (slideMilliseconds + 10, this, [this, oldPage, newPage, page]
    {
        // On a loaded machine the slide's animations can outlast this call; left running, their
        // last steps would put the pages back where the slide aimed and undo the layout below.
        auto& slides = juce::Desktop::getInstance().getAnimator();
        slides.cancelAnimation (newPage, true);
        slides.cancelAnimation (oldPage, true);
        slides.cancelAnimation (&backButton, true);

        // The old page is hidden once the slide is over, and resized then replaces the slide boxes
        // with the resting bounds, which differ for the landing and detection pages.
        oldPage->setVisible (false);
        currentPage = page;
        backButton.setVisible (currentPage != Page::landing);
        resized();
    });
}

void LabTab::handleDrop (const juce::String& path)
{
    pendingDropPath = path;
    // This starts the slide and returns at once, so processing begins while the detection page is
    // still moving in. If that page is already the current one, nothing slides.
    changePage (Page::detection, true);

    if (pendingDropPath.isNotEmpty())
    {
        // The path is stored before the state changes, so it is there when processing starts.
        chordDetection.getContext().filePath = pendingDropPath;
        chordDetection.changeState (ChordDetectionComponent::State::Processing, false);
    }

    pendingDropPath.clear();
}

void LabTab::resized()
{
    const auto local = getLocalBounds();
    landingPage.setBounds (local);
    // Takes the tab's full height, unlike the 500 pixel box used while sliding.
    chordDetection.setBounds (local.getX() + (local.getWidth() - 720) / 2, local.getY(), 720, local.getHeight());
    // The 70 pixel shift centres the wider page: at a width of 1000, 140 - 70 = 70, the same x
    // that getPageBox gives.
    chordsViaText.setBounds (local.getX() + (local.getWidth() - 720) / 2 - 70, local.getY() + (local.getHeight() - 500) / 2, 860, 500);
    backButton.setBounds (12, 12, 32, 32);
    backButton.setVisible (currentPage != Page::landing);
    placeDropNote();
}

void LabTab::placeDropNote()
{
    const auto local = getLocalBounds();
    // Keeps at least 12 pixels free on either side in a narrow tab; the note's lower edge stays 24
    // pixels above the bottom.
    const int width = juce::jmin (local.getWidth() - 24, dropNote.getIdealWidth());
    dropNote.setBounds (local.getCentreX() - width / 2, local.getBottom() - 36 - 24, width, 36);
}

bool LabTab::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Takes just the files that the landing page turns down. JUCE looks upwards from the component
    // under the pointer for an interested target, so such a drag ends up here and the refusal can
    // be shown.
    return ! files.isEmpty() && ! isInterestedInChordSourceFiles (files);
}

void LabTab::fileDragEnter (const juce::StringArray&, int, int)
{
    // Zero sets no time limit: the note stays until the drag leaves or the files are dropped.
    showDropNote (0);
}

void LabTab::fileDragExit (const juce::StringArray&)
{
    hideDropNote();
}

void LabTab::filesDropped (const juce::StringArray&, int, int)
{
    showDropNote (dropNoteMilliseconds);
}

void LabTab::showDropNote (int milliseconds)
{
    // Numbers each showing so that an older timer cannot hide a newer note. If drop 2 is followed
    // by drop 3 before its time is up, the timer of 2 finds the count at 3 and does nothing.
    const int show = ++dropNoteShows;
    placeDropNote();
    dropNote.setVisible (true);
    // Page changes bring pages to the front, so the note is raised again whenever it is shown.
    dropNote.toFront (false);

    if (milliseconds > 0)
        SafeAsyncCall::after (milliseconds, this, [this, show]
        {
            if (show == dropNoteShows)
                hideDropNote();
        });
}

void LabTab::hideDropNote()
{
    // Counting here as well makes timers still pending for the hidden note stale, so they cannot
    // cut a later one short.
    ++dropNoteShows;
    dropNote.setVisible (false);
}
} // namespace brc
