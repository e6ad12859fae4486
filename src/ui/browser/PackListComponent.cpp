/*
 * Draws one pack as a row and keeps its selected and hover states. Texts, counts and picture are
 * taken from the pack once, in the constructor, so a changed pack shows only when the list builds
 * a new row. Selection changes go through one static function that updates the row and the preset
 * manager together, while the hover highlight runs on a timer that stops itself when the fade is
 * done.
 */
#include "ui/browser/PackListComponent.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
PackListComponent::PackListComponent (Engine& e, PresetPack::Ptr p) : engine (e), pack (p)
{
    auto& presets = engine.getPresetManager();
    const auto title = getTitle();

    nameLabel.setText (title, juce::dontSendNotification);
    nameLabel.setFont (getFont (23));
    nameLabel.setColour (juce::Label::textColourId, Palette::text);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setBorderSize ({});
    // The label makes a new editor each time editing starts, so the colours and font have to be
    // applied on every show and not once here.
    nameLabel.onEditorShow = [this]
    {
        if (auto* ed = nameLabel.getCurrentTextEditor())
        {
            ed->setColour (juce::TextEditor::textColourId, Palette::text);
            ed->setColour (juce::TextEditor::backgroundColourId, Palette::control);
            ed->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
            ed->setColour (juce::CaretComponent::caretColourId, Palette::text);
            styleTextEditor (*ed);
            ed->applyFontToAllText (getFont (23));
            ed->setJustification (juce::Justification::centred);
        }
    };

    // A row without a pack shows no year and a question mark for each count.
    yearLabel.setText (pack != nullptr ? packYearText (presets.getPackYear (title)) : juce::String(), juce::dontSendNotification);
    soundsLabel.setText ((pack != nullptr ? juce::String ((int) pack->getPresets().size()) : juce::String ("?")) + " Sounds",
                         juce::dontSendNotification);
    chordsLabel.setText ((pack != nullptr ? juce::String (getPaletteCountForPack (engine, title)) : juce::String ("?")) + " Chords",
                         juce::dontSendNotification);

    for (auto* l : { &yearLabel, &soundsLabel, &chordsLabel })
    {
        l->setFont (getFont (25));
        l->setColour (juce::Label::textColourId, Palette::textDim);
        l->setBorderSize ({});
        // Presses on these three labels fall through to the row. The name label still takes its
        // own, which the list receives as a listener to the row's children.
        l->setInterceptsMouseClicks (false, false);
    }

    for (auto* c : { (juce::Component*) &nameLabel, (juce::Component*) &yearLabel, (juce::Component*) &soundsLabel,
                     (juce::Component*) &chordsLabel, (juce::Component*) &dots[0], (juce::Component*) &dots[1] })
        addAndMakeVisible (c);

    // Must follow the loop above, which makes all the children visible. Without a year, its label
    // and the dot after it are both hidden.
    dots[0].setVisible (yearLabel.getText().isNotEmpty());
    yearLabel.setVisible (yearLabel.getText().isNotEmpty());
    checkIcon = createBrowserIcon (BrowserIcon::loadedMark, Palette::accent);

    if (pack != nullptr)
        picture = getPackPicture (*pack, PackPicture::small);
    hoverAnimation.rising = false;
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PackListComponent::~PackListComponent()
{
    stopTimer();
}

// The row's own state is finished before the manager is told. That call can lead to the rows being
// rebuilt, so nothing here touches the row after it, and callers should not count on the row
// either.
void PackListComponent::setSelected (PackListComponent& row, bool value)
{
    row.selected = value;
    row.nameLabel.setColour (juce::Label::textColourId, value ? Palette::accent : Palette::text);
    row.repaint();

    auto& presets = row.engine.getPresetManager();

    if (value)
        presets.selectPack (row.getTitle());
    else
        presets.unselectPack (row.getTitle());
}

void PackListComponent::resized()
{
    const auto area = getLocalBounds().reduced (16).toFloat();
    const float middleX = area.getX() + 54.0f + 16.0f;
    const float middleW = juce::jmax (0.0f, area.getWidth() - 54.0f - 32.0f - 32.0f);
    const float top = area.getCentreY() - 24.0f;

    imageRect = juce::Rectangle<float> (54.0f, 54.0f).withCentre ({ area.getX() + 27.0f, area.getCentreY() });
    iconRect = juce::Rectangle<float> (32.0f, 32.0f).withCentre ({ area.getRight() - 16.0f, area.getCentreY() });
    nameLabel.setBounds (juce::Rectangle<float> (middleX, top, middleW, 24.0f).toNearestInt());
    infoRect = { middleX, top + 24.0f, middleW, 24.0f };

    juce::FlexBox line;
    line.flexDirection = juce::FlexBox::Direction::row;
    line.flexWrap = juce::FlexBox::Wrap::noWrap;
    line.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    auto addLabel = [&line] (juce::Label& l)
    {
        line.items.add (juce::FlexItem (l).withWidth ((float) textWidth (l.getFont(), l.getText())).withHeight (24)
                            .withMargin (juce::FlexItem::Margin (0, 8, 0, 0)));
    };
    auto addDot = [&line] (SeparationDot& d)
    {
        line.items.add (juce::FlexItem (d).withWidth (4).withHeight (4).withAlignSelf (juce::FlexItem::AlignSelf::center)
                            .withMargin (juce::FlexItem::Margin (0, 8, 0, 0)));
    };

    // The same condition as for visibility in the constructor: a hidden year must not leave a gap
    // before the sound count.
    if (yearLabel.getText().isNotEmpty())
    {
        addLabel (yearLabel);
        addDot (dots[0]);
    }

    addLabel (soundsLabel);
    addDot (dots[1]);
    addLabel (chordsLabel);
    line.performLayout (infoRect);
}

void PackListComponent::paint (juce::Graphics& g)
{
    g.setColour (Palette::text.withAlpha (0.1f * hoverAnimation.position));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    if (picture.isValid())
    {
        // The saved state ends with this block and takes the circular clip with it; otherwise the
        // check mark at the far right would be clipped away.
        juce::Graphics::ScopedSaveState s (g);
        juce::Path circle;
        circle.addEllipse (imageRect);
        g.reduceClipRegion (circle);
        g.setColour (juce::Colours::white);
        g.drawImage (picture, imageRect, juce::RectanglePlacement::fillDestination);
    }

    if (selected && checkIcon != nullptr && *checkIcon)
        checkIcon->get()->drawWithin (g, iconRect.reduced (4.0f), juce::RectanglePlacement::centred, 1.0f);
}

void PackListComponent::mouseEnter (const juce::MouseEvent&)
{
    if (hovered)
        return;

    if (hoverAnimation.isResting())
    {
        hoverAnimation.restart (true);
        startAnimationTimer (50);
    }
    else
    {
        // A fade out still running turns round: the pointer is over the row again.
        hoverAnimation.rising = true;
        startAnimationTimer (50);
    }

    hovered = true;
}

void PackListComponent::mouseExit (const juce::MouseEvent&)
{
    // Moving from the row onto its name label also counts as leaving the row. The pointer is then
    // still over a child, so the highlight stays and hovered remains true, which makes mouseEnter
    // ignore the way back.
    if (isMouseOver (true))
        return;

    // The fade out starts from the full highlight.
    hoverAnimation.restart (false);
    startAnimationTimer (50);
    hovered = false;
}

void PackListComponent::advanceAnimation()
{
    hoverAnimation.advance (deltaSeconds);

    // Stopping comes before the repaint, so the final position of the fade is still drawn.
    if (hoverAnimation.isResting())
        stopTimer();

    repaint();
}
} // namespace brc
