/*
 * Shows one picture at a time from slides, with index as the single piece of state that paint and
 * the counter both read. Buttons call back, forward and close directly, while keys go through the
 * buttons' own clicks. Nothing here hides the component: each way out sends the same action
 * message, and a listener has to react to it. resized computes contentBox, which decides what
 * counts as an outside click, and imageArea, where paint draws.
 */
#include "ui/editor/IntroSlideshow.h"

#include "BinaryData.h"
#include "core/Colours.h"
#include "ui/editor/EditorIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Listeners match on this exact text, so changing it means changing them as well.
const juce::String hideMessage { "hide intro slideshow" };
}

IntroSlideshow::IntroSlideshow (Engine& e)
    : engine (e), backButton (e, "back"), forwardButton (e, "forward"), closeButton (e, "close")
{
    backIcon = createEditorDrawable (EditorIcon::chevronLeft);
    forwardIcon = createEditorDrawable (EditorIcon::chevronRight);
    closeIcon = createEditorDrawable (EditorIcon::cross);

    // Icon buttons: their names are for finding them, not to be drawn.
    for (auto* b : { &backButton, &forwardButton, &closeButton })
        b->setButtonText ({});

    for (auto* b : { &backButton, &forwardButton })
    {
        b->buttonStyle = 3;
        b->mainColour = Palette::textDim;
        b->secondColour = Palette::text;
    }

    backButton.setPadding (0, 0);
    forwardButton.setPadding (0, 0);
    backButton.iconSize = forwardButton.iconSize = 32.0f;
    backButton.setIcon (backIcon.get(), 0);
    forwardButton.setIcon (forwardIcon.get(), 0);
    backButton.onClick = [this] { back(); };
    forwardButton.onClick = [this] { forward(); };

    closeButton.buttonStyle = 12;
    closeButton.pillShape = true;
    closeButton.onContentColour = closeButton.offContentColour = Palette::background.withAlpha (0.8f);
    closeButton.onFillColour = closeButton.offFillColour = Palette::text.withAlpha (0.4f);
    closeButton.setPadding (0, 0);
    closeButton.iconSize = 22.0f;
    closeButton.setIcon (closeIcon.get(), 8);
    closeButton.onClick = [this] { close(); };

    counter.setJustificationType (juce::Justification::centred);
    counter.setColour (juce::Label::textColourId, Palette::text);
    auto font = getFont (20);
    font.setHeight (28.0f);
    counter.setFont (font);
    // Clicks on the counter fall through to mouseDown, which ignores them because they lie inside
    // contentBox.
    counter.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (backButton);
    addAndMakeVisible (forwardButton);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (counter);
    setWantsKeyboardFocus (true);
    // The pages are decoded here and owned, not taken from the image cache: the cache keeps a
    // picture for seconds after its last user has gone, so three large pages would outlive the
    // editor that showed them by a time no one chose.

    slides.push_back (juce::ImageFileFormat::loadFrom (BinaryData::intro_slide_1_png, (size_t) BinaryData::intro_slide_1_pngSize));
    // A picture that fails to decode is still added, as a null image: the counter includes it and
    // paint draws nothing in its place.
    slides.push_back (juce::ImageFileFormat::loadFrom (BinaryData::intro_slide_2_png, (size_t) BinaryData::intro_slide_2_pngSize));
    slides.push_back (juce::ImageFileFormat::loadFrom (BinaryData::intro_slide_3_png, (size_t) BinaryData::intro_slide_3_pngSize));
    index = 0;
    updateCounter();
    repaint();
}

void IntroSlideshow::updateCounter()
{
    const int m = (int) slides.size();
    // index counts from zero and the text from one, so index 0 of three slides reads "1 / 3".
    counter.setText (m == 0 ? juce::String ("0 / 0") : juce::String (index + 1) + " / " + juce::String (m),
                     juce::dontSendNotification);
}

void IntroSlideshow::back()
{
    if (slides.empty())
        return;

    // Stops at the first slide; going back neither wraps round nor closes the guide.
    if (index > 0)
        --index;

    updateCounter();
    repaint();
}

void IntroSlideshow::forward()
{
    if (slides.empty())
        return;

    // With three slides, calls from index 0 give 1, then 2; the next one leaves index at 2 and
    // asks for closing instead.
    if (index < (int) slides.size() - 1)
        ++index;
    else
        sendActionMessage (hideMessage);

    updateCounter();
    repaint();
}

void IntroSlideshow::close()
{
    sendActionMessage (hideMessage);
}

// triggerClick posts the click, so the slide changes on a later message turn and index is still
// the old one when this returns. Returning true consumes the key; other keys return false and
// travel on to the parent.
bool IntroSlideshow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::leftKey)
        backButton.triggerClick();
    else if (key == juce::KeyPress::rightKey)
        forwardButton.triggerClick();
    else if (key == juce::KeyPress::escapeKey || key == juce::KeyPress::returnKey)
        closeButton.triggerClick();
    else
        return false;

    return true;
}

void IntroSlideshow::mouseDown (const juce::MouseEvent& e)
{
    if (! contentBox.contains (e.position))
        sendActionMessage (hideMessage);
}

void IntroSlideshow::resized()
{
    const auto b = getLocalBounds().toFloat();
    // A fixed box centred in the window, whatever the window's size. For 1200 x 1000 it starts at
    // (100 + 16, 50 + 16) = (116, 66); a window narrower than 968 lets it run past both sides.
    contentBox = { (b.getWidth() - 1000.0f) / 2.0f + b.getX() + 16.0f, (b.getHeight() - 900.0f) / 2.0f + b.getY() + 16.0f,
                   968.0f, 868.0f };

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.alignContent = juce::FlexBox::AlignContent::flexStart;
    row.alignItems = juce::FlexBox::AlignItems::stretch;
    row.justifyContent = juce::FlexBox::JustifyContent::center;
    row.items.add (juce::FlexItem (backButton).withWidth (42).withHeight (42).withMargin (juce::FlexItem::Margin (0, 24, 0, 0)));
    row.items.add (juce::FlexItem (counter).withWidth (70).withMargin (juce::FlexItem::Margin (0, 24, 0, 0)));
    row.items.add (juce::FlexItem (forwardButton).withWidth (42).withHeight (42));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.alignItems = juce::FlexBox::AlignItems::stretch;
    column.justifyContent = juce::FlexBox::JustifyContent::center;
    column.items.add (juce::FlexItem().withHeight (getFont (20).getHeight()).withMargin (juce::FlexItem::Margin (0, 0, 24, 0)));
    // The negative bottom margin lets the picture space reach 20 pixels below the top of the
    // button row; the 64 pixels trimmed from it further down keep the image itself clear of the
    // buttons.
    column.items.add (juce::FlexItem().withFlex (1.0f).withMargin (juce::FlexItem::Margin (0, 0, -20, 0)));
    // The item only refers to row, so row must still exist when performLayout runs, which also
    // places the buttons and counter inside it.
    column.items.add (juce::FlexItem (row).withHeight (42));
    column.performLayout (juce::Rectangle<float> (contentBox.getX() + 12.0f, contentBox.getY(),
                                                  juce::jmax (0.0f, contentBox.getWidth() - 24.0f),
                                                  juce::jmax (0.0f, contentBox.getHeight() - 24.0f)));

    // Item 1 is the flexible space added second, and its bounds are valid only after
    // performLayout. An item inserted ahead of it would shift this index.
    const auto& picture = column.items.getReference (1).currentBounds;
    imageArea = { picture.getX(), picture.getY() + 64.0f, picture.getWidth(), juce::jmax (0.0f, picture.getHeight() - 128.0f) };
    // 62 is the button's 38 plus a gap of 24, matching the 24 above it, so it sits inside the
    // picture's top right corner.
    closeButton.setBounds (juce::Rectangle<float> (imageArea.getRight() - 62.0f, imageArea.getY() + 24.0f, 38.0f, 38.0f).toNearestInt());
    updateCounter();
}

void IntroSlideshow::paint (juce::Graphics& g)
{
    // Half transparent, so the window behind stays visible but dimmed.
    g.fillAll (Palette::background.withAlpha (0.5f));

    if (slides.empty())
    {
        g.setColour (Palette::textDim);
        g.setFont (getFont (20));
        g.drawFittedText ("No images to display", imageArea.toNearestInt(), juce::Justification::centred, 2);
        return;
    }

    // Restores the clip and the resampling quality when paint ends.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    juce::Path clip;
    clip.addRoundedRectangle (imageArea.getX() + 2.0f, imageArea.getY() + 2.0f, juce::jmax (0.0f, imageArea.getWidth() - 4.0f),
                              juce::jmax (0.0f, imageArea.getHeight() - 4.0f), 48.0f, 48.0f);
    g.reduceClipRegion (clip);
    // back and forward keep index inside slides; code that shortens this public vector has to
    // correct index too. The picture keeps its proportions within imageArea.
    g.drawImage (slides[(size_t) index], imageArea, juce::RectanglePlacement::centred);
}
} // namespace brc
