/*
 * Builds a message box whose height follows its text. The setters for the message and the Cancel
 * button run resized, which re-centres the box through the virtual getDialogHeight and then cuts
 * the rows from it top down; paint adds the icon at the end of the title row. Buttons and keys end
 * in the owner's callbacks, and nothing here hides the dialog by itself.
 */
#include "ui/toolkit/dialogs/MessageDialog.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Runs at most one of the two. When onConfirm or onCancel is set, onDismiss is not called as well,
// so that callback has to close the dialog itself if it should close.
void runEither (const std::function<void()>& first, const std::function<void()>& second)
{
    if (first)
        first();
    else if (second)
        second();
}
} // namespace

MessageDialog::MessageDialog (Engine& engineToUse, int type)
    : engine (engineToUse),
      okButton (engineToUse, "OK"),
      cancelButton (engineToUse, "Cancel"),
      iconType (type)
{
    titleLabel.setFont (getTitleFont());
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    titleLabel.setBorderSize (juce::BorderSize<int> (0));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    messageLabel.setFont (getFont (26));
    messageLabel.setColour (juce::Label::textColourId, Palette::textDim);
    messageLabel.setBorderSize (juce::BorderSize<int> (0));
    messageLabel.setJustificationType (juce::Justification::topLeft);
    // A scale of 1 stops the label from squeezing long lines, which would no longer match the
    // height that messageBlockHeight measures.
    messageLabel.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (messageLabel);

    okButton.buttonStyle = 0;
    okButton.secondColour = Palette::background;
    okButton.pillShape = true;
    okButton.setPadding (16.0f, 0.0f);
    okButton.onClick = [this] { runEither (onConfirm, onDismiss); };
    addAndMakeVisible (okButton);

    cancelButton.buttonStyle = 1;
    cancelButton.mainColour = Palette::slate;
    cancelButton.pillShape = true;
    cancelButton.setPadding (16.0f, 0.0f);
    cancelButton.onClick = [this] { runEither (onCancel, onDismiss); };
    // Added hidden, in step with cancelVisible being false at first.
    addChildComponent (cancelButton);

    updateIcon();
}

MessageDialog::~MessageDialog() = default;

// Error and warning share one drawing. The drawing is made afresh for each known type, and its
// black is then recoloured to the accent.
void MessageDialog::updateIcon()
{
    okButton.mainColour = Palette::accent;
    okButton.repaint();

    switch (iconType)
    {
        case none: icon.reset(); break;
        case success: icon = Icons::createDrawable (Icons::Svg::checkCircle); break;
        case error:
        case warning: icon = Icons::createDrawable (Icons::Svg::crossCircle); break;
        default: return; // an unknown type keeps the icon shown
    }

    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, Palette::accent);
}

void MessageDialog::setIconType (int type)
{
    iconType = type;
    updateIcon();
    repaint();
}

void MessageDialog::setTitle (const juce::String& text)
{
    titleLabel.setText (text, juce::dontSendNotification);
}

void MessageDialog::setMessage (const juce::String& text)
{
    messageLabel.setText (text, juce::dontSendNotification);
    resized();
}

void MessageDialog::setCancelVisible (bool visible)
{
    cancelVisible = visible;
    cancelButton.setVisible (visible);
    resized();
}

// Measures the message word-wrapped at the content width, 500 - 2 * 48 = 404 with the default
// sizes. An empty message still counts as one line, and 10 spare pixels are added in either case.
float MessageDialog::messageBlockHeight()
{
    const auto w = getDialogWidth() - 2.0f * getContentPadding();
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (messageLabel.getText(), messageLabel.getFont(), messageLabel.findColour (juce::Label::textColourId));

    juce::TextLayout layout;
    layout.createLayout (s, w);
    return juce::jmax (layout.getHeight(), messageLabel.getFont().getHeight()) + 10.0f;
}

// Adds up the same rows and gaps that resized takes, so the two must change together: with the
// default padding and title font, 96 + 26 + 32 + 40 + 36 = 230 plus the message block.
float MessageDialog::getDialogHeight()
{
    return 2.0f * getContentPadding() + getTitleFont().getHeight() + 32.0f + messageBlockHeight() + 40.0f + 36.0f;
}

juce::Rectangle<float> MessageDialog::getIconArea() const
{
    const auto t = titleLabel.getBounds().toFloat();
    return { t.getRight() - 32.0f, t.getCentreY() - 16.0f, 32.0f, 32.0f };
}

void MessageDialog::paint (juce::Graphics& g)
{
    DialogBase::paint (g);

    if (icon != nullptr)
        icon->drawWithin (g, getIconArea(), juce::RectanglePlacement::centred, 1.0f);
}

void MessageDialog::resized()
{
    centreDialogBox();
    const auto p = getContentPadding();
    auto content = box.reduced (p);
    // A box smaller than twice the padding would give a negative size here; it becomes 0 and the
    // rows come out empty.
    content.setSize (juce::jmax (0.0f, content.getWidth()), juce::jmax (0.0f, content.getHeight()));

    const auto take = [&content] (float h) { return content.removeFromTop (juce::jmin (content.getHeight(), h)); };

    titleLabel.setBounds (take (getTitleFont().getHeight()).toNearestInt());
    take (32.0f);
    messageLabel.setBounds (take (messageBlockHeight()).toNearestInt());
    take (40.0f);
    const auto row = take (36.0f).toNearestInt();

    juce::FlexBox flex;
    flex.flexDirection = juce::FlexBox::Direction::row;
    flex.flexWrap = juce::FlexBox::Wrap::noWrap;
    flex.justifyContent = juce::FlexBox::JustifyContent::flexEnd;
    flex.alignItems = juce::FlexBox::AlignItems::stretch;

    // Cancel joins the row only when shown, so that a hidden button leaves no gap beside OK.
    if (cancelVisible)
        flex.items.add (juce::FlexItem (cancelButton)
                            .withWidth ((float) juce::jmax (92, cancelButton.getIdealWidth()))
                            .withMargin (juce::FlexItem::Margin (0, 8, 0, 0)));

    flex.items.add (juce::FlexItem (okButton).withWidth ((float) juce::jmax (92, okButton.getIdealWidth())));
    flex.performLayout (row);
}

bool MessageDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
    {
        runEither (onConfirm, onDismiss);
        return true;
    }

    if (key == juce::KeyPress::escapeKey)
    {
        if (onDismiss)
            onDismiss();

        return true;
    }

    return false;
}

void MessageDialog::visibilityChanged()
{
    if (isVisible())
        grabKeyboardFocus();
}
} // namespace brc
