/*
 * Shows the contents of the selected packs as three stacked zones: a header, a tag cloud and a
 * preset list. Control enters mainly through the preset manager's action messages, which refresh
 * just the zones they concern. The header step stores a mode, pictures and label texts. The layout
 * step measures the cloud and those texts and stores the rectangles, and painting reads the mode,
 * pictures and rectangles without computing the selection again. So a change to the tags or the
 * stats texts has to be followed by a new layout, even when the component's own size stays the
 * same.
 */
#include "ui/browser/PackContentBrowser.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/toolkit/controls/SafeAsyncCall.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
// The escaped bytes are the UTF-8 form of the apostrophe, hence the CharPointer_UTF8. A hex escape
// swallows every hex digit after it; here the "v" ends it, but a letter from a to f in that place
// would become part of the escape.
const juce::String PackContentBrowser::everythingText =
    juce::CharPointer_UTF8 ("You\xe2\x80\x99ve selected all the packs, use the tags below to find sounds of that type.");

PackContentBrowser::PackContentBrowser (Engine& e) :
    engine (e),
    presets (e.getPresetManager()),
    tagCloud (e, "Tags"),
    model (e),
    list (e, &model),
    bottomFade (Palette::background, createBrowserIcon (BrowserIcon::caretDown, Palette::textDim))
{
    caption.setFont (getFont (27).withHeight (24.0f));
    title.setFont (getFont (18));

    for (auto* l : { &caption, &title })
    {
        l->setBorderSize ({});
        l->setJustificationType (juce::Justification::bottomLeft);
        // A minimum scale of 1 stops the label from squeezing long pack names; text that does not
        // fit is cut short with an ellipsis instead.
        l->setMinimumHorizontalScale (1.0f);
        l->setColour (juce::Label::textColourId, Palette::text);
    }

    // The editor serves as a wrapping, read-only label. Font and text colour are set before any
    // text, because a TextEditor applies them to text added afterwards and does not restyle what
    // it already holds.
    description.setFont (getFont (25));
    description.setColour (juce::TextEditor::textColourId, Palette::text);
    description.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    description.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    description.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    description.setMultiLine (true, true);
    description.setReadOnly (true);
    description.setInterceptsMouseClicks (false, false);
    description.setMouseClickGrabsKeyboardFocus (false);
    description.setJustification (juce::Justification::topLeft);
    description.setBorder ({});

    product.setColour (juce::Label::textColourId, Palette::text);
    product.setFont (getFont (27));

    for (auto* l : { &year, &sounds, &chords })
    {
        l->setColour (juce::Label::textColourId, Palette::textDim);
        l->setFont (getFont (25));
    }

    for (auto* l : { &product, &year, &sounds, &chords })
    {
        l->setJustificationType (juce::Justification::centred);
        l->setBorderSize ({});
    }

    for (auto& d : dots)
        addAndMakeVisible (d);

    // The model is built before the list, which takes its address, so the link back can only be
    // made here. It has to be in place before the first refreshPresetList call below, which goes
    // through the model.
    model.listBox = &list;
    list.setRowHeight (70);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setOutlineThickness (0);
    list.setMultipleSelectionEnabled (false);
    list.getViewport()->setScrollBarsShown (true, false, true, false);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (0.2f));
    // Lets the fade follow scrolling; the destructor undoes this registration.
    list.getVerticalScrollBar().addListener (this);

    libraryIcon = createBrowserIcon (BrowserIcon::library, Palette::text);

    // The order is the stacking order: the fade is added after the list, so it is painted over the
    // rows.
    for (juce::Component* c : { (juce::Component*) &caption, (juce::Component*) &title, (juce::Component*) &description,
                                (juce::Component*) &product, (juce::Component*) &year, (juce::Component*) &sounds,
                                (juce::Component*) &chords, (juce::Component*) &tagCloud, (juce::Component*) &list,
                                (juce::Component*) &bottomFade })
        addAndMakeVisible (c);

    // The first fill runs content, then row selection, then header. The last step also triggers a
    // layout while the component still has no size, which is one reason the widths and heights in
    // resized() are clamped at zero.
    presets.addActionListener (this);
    updateListContent();
    refreshPresetList (false);
    updateHeader();
}

// The body runs while the members still exist, so the list's scroll bar can still be reached. The
// manager is held by reference and must outlive this component.
PackContentBrowser::~PackContentBrowser()
{
    presets.removeActionListener (this);
    list.getVerticalScrollBar().removeListener (this);
}

void PackContentBrowser::updateListContent()
{
    // New content can change the scroll range without the user scrolling, so the fade is worked
    // out again by hand. The position argument is ignored by scrollBarMoved.
    list.updateContent();
    scrollBarMoved (&list.getVerticalScrollBar(), 0.0);
}

void PackContentBrowser::refreshPresetList (bool force)
{
    if (auto current = presets.getCurrentPreset())
        model.selectPresetRow (current->getUuidString(), force);
    else
        list.deselectAllRows();
}

void PackContentBrowser::actionListenerCallback (const juce::String& message)
{
    // Messages are matched by their exact text; one that matches no branch is ignored.
    if (message == "PresetManager::updateFilteredPresets")
    {
        // Content first, selection last, so that the row is looked up in the newly filtered list.
        // The repaint covers a filter that changes the rows but not their number.
        updateListContent();
        list.repaint();
        refreshPresetList (true);
    }
    else if (message == "show preset browser")
    {
        // With no selection the row is -1, and the clamp then scrolls to the top row.
        const int row = list.getSelectedRow();
        list.scrollToEnsureRowIsOnscreen (juce::jmax (0, row));

        SafeAsyncCall::after (300, this, [this]
                              {
                                  // Checked when the delayed call runs, not when it is scheduled,
                                  // since the browser may have been hidden in the meantime.
                                  if (list.isShowing())
                                      list.grabKeyboardFocus();
                              });
    }
    else if (message == "PresetManager::presetLoadFinished")
    {
        refreshPresetList (false);

        if (list.isShowing())
            list.grabKeyboardFocus();
    }
    else if (message == "PresetManager::newTagAdded")
    {
        // Rebuild before resized(): the layout asks the cloud for its height, and a different set
        // of tags can need a different number of lines.
        tagCloud.rebuild();
        resized();
        updateListContent();
    }
    else if (message == "PresetManager::editPresetName")
    {
        updateListContent();
    }
    else if (message == "PresetManager::packSelected" || message == "PresetManager::packUnselected")
    {
        // updateHeader() lays out once already, but with the old tags; the second layout below
        // takes in the rebuilt cloud.
        updateHeader();
        tagCloud.rebuild();
        resized();
    }
    else if (message == "PresetManager::presetSaved" || message == "PresetManager::refreshPacks")
    {
        updateListContent();
        tagCloud.rebuild();
        resized();

        if (message == "PresetManager::refreshPacks")
            updateHeader();
    }
}

void PackContentBrowser::updateHeader()
{
    const auto packs = presets.getPacks();
    const auto selectedNames = presets.getSelectedPackNames();
    std::vector<PresetPack::Ptr> selectedPacks;

    // Walking the pack list, rather than the names, gives the collage the list's order and drops
    // selected names that match no pack.
    for (auto& p : packs)
        if (selectedNames.count (p->getTitle()) > 0)
            selectedPacks.push_back (p);

    int numSounds = 0, numChords = 0;
    // Resets both totals before summing, so each call replaces the counts instead of adding to
    // them.
    auto addCounts = [&] (const std::vector<PresetPack::Ptr>& which)
    {
        numSounds = numChords = 0;

        for (auto& p : which)
        {
            numSounds += (int) p->getPresets().size();
            numChords += getPaletteCountForPack (engine, p->getTitle());
        }
    };

    // Tested first, so a library holding a single pack shows that pack when it is selected, not
    // "Everything". Selecting no pack and selecting all of several packs both end in the last
    // branch: with 5 packs, 2 to 4 selected give the collage, 0 or 5 give "Everything".
    if (selectedPacks.size() == 1)
    {
        headerMode = 0;
        auto& pack = selectedPacks.front();
        circleImage = getPackPicture (*pack, PackPicture::square);
        bannerImage = getPackPicture (*pack, PackPicture::rectangle);
        title.setText (pack->getTitle(), juce::dontSendNotification);
        description.setText (pack->isUserPack() ? "Custom pack" : pack->getDescription(), false);
        year.setText (packYearText (presets.getPackYear (pack->getTitle())), juce::dontSendNotification);
        addCounts (selectedPacks);
    }
    else if (! selectedPacks.empty() && selectedPacks.size() < packs.size())
    {
        headerMode = 1;
        std::vector<juce::Image> images;

        for (auto& p : selectedPacks)
            images.push_back (getPackPicture (*p, PackPicture::square));

        collageImage = makePackCollage (images, 300);
        title.setText ("Multiple Packs", juce::dontSendNotification);
        description.setText ("Sounds from every pack you've selected.", false);
        year.setText ({}, juce::dontSendNotification);
        addCounts (selectedPacks);
    }
    else
    {
        headerMode = 2;
        title.setText ("Everything", juce::dontSendNotification);
        description.setText (everythingText, false);
        year.setText ({}, juce::dontSendNotification);
        addCounts (packs);
    }

    sounds.setText (juce::String (numSounds) + " Sounds", juce::dontSendNotification);
    chords.setText (juce::String (numChords) + " Chords", juce::dontSendNotification);
    // The second dot belongs to the year. resized() gives neither of them a place when the text is
    // empty, so they must be hidden or they would stay at their old position.
    year.setVisible (year.getText().isNotEmpty());
    dots[1].setVisible (year.getText().isNotEmpty());
    // Called directly because the stats labels are as wide as their texts, and setting a text does
    // not cause a layout here. The repaint is for the pictures, which this component paints
    // itself.
    resized();
    repaint();
}

juce::Image PackContentBrowser::makePackCollage (const std::vector<juce::Image>& images, int width)
{
    std::vector<juce::Image> valid;

    for (auto& i : images)
        if (i.isValid())
            valid.push_back (i);

    if (valid.empty() || width <= 0)
        return {};

    int height = 0;

    for (auto& i : valid)
        height = juce::jmax (height, i.getHeight());

    juce::Image collage (juce::Image::ARGB, width, height, true);
    juce::Graphics g (collage);
    // The slot sets only where each picture starts, not how wide it is drawn. Three square
    // pictures 200 high on a width of 300 start at 0, 100 and 200, each 200 wide: later ones cover
    // the right half of those before, and the last is cut at the edge. Pictures narrower than
    // their slot leave transparent gaps.
    const float slot = (float) width / (float) valid.size();

    for (size_t i = 0; i < valid.size(); ++i)
    {
        const auto& img = valid[i];
        const int w = juce::roundToInt ((float) img.getWidth() * (float) height / (float) img.getHeight());
        g.drawImage (img.rescaled (juce::jmax (1, w), height, juce::Graphics::mediumResamplingQuality),
                     juce::Rectangle<float> ((float) i * slot, 0.0f, (float) w, (float) height));
    }

    return collage;
}

void PackContentBrowser::resized()
{
    const auto b = getLocalBounds();
    // The cloud is measured first because the header gets what it leaves of the top 294 pixels. A
    // cloud 30 high gives a header of 294 - 30 - 32 - 12 = 220, from 32 to 252; the cloud then
    // runs from 264 to 294. Above 250 the header is empty and the cloud pushes the list down.
    const int t = tagCloud.layoutForWidth (b.getWidth() < 33 ? 0 : b.getWidth() - 32);
    headerRect = juce::Rectangle<int> (b.getX() + 32, b.getY() + 32, juce::jmax (0, b.getWidth() - 64),
                                       juce::jmax (0, 294 - t - 32 - 12)).toFloat();

    const float titleHeight = title.getFont().getHeight();
    // The description takes the height left after the caption (24), title, stats row (24) and
    // three gaps of 8. In a header of 220 with a title height of 20 that is 128, and the stats row
    // then ends exactly at the header's bottom.
    const float descriptionHeight = juce::jmax (0.0f, headerRect.getHeight() - 24.0f - titleHeight - 24.0f - 3 * 8.0f);
    const float textX = headerRect.getX() + 180.0f + 24.0f;
    const float textW = juce::jmax (0.0f, headerRect.getWidth() - 180.0f - 24.0f);
    float y = headerRect.getY();
    caption.setBounds (juce::Rectangle<float> (textX, y, textW, 24.0f).toNearestInt());
    y += 24.0f + 8.0f;
    title.setBounds (juce::Rectangle<float> (textX, y, textW, titleHeight).toNearestInt());
    y += titleHeight + 8.0f;
    description.setBounds (juce::Rectangle<float> (textX, y, textW, descriptionHeight).toNearestInt());
    y += descriptionHeight + 8.0f;
    statsRect = { textX, y, textW, 24.0f };

    // The picture keeps within the header: when the tag cloud needs more lines the header is
    // shorter than 180 pixels, and a full circle would run under the tags.
    const float side = juce::jmin (180.0f, headerRect.getHeight());
    // A smaller circle stays centred in its 180 pixel column, so the text beside it does not move:
    // a side of 140 is shifted right by 20.
    circleRect = juce::Rectangle<float> (side, side).withPosition (headerRect.getX() + (180.0f - side) / 2.0f, headerRect.getY());

    juce::FlexBox stats;
    stats.flexDirection = juce::FlexBox::Direction::row;
    stats.flexWrap = juce::FlexBox::Wrap::noWrap;
    stats.alignItems = juce::FlexBox::AlignItems::stretch;
    auto addLabel = [&stats] (juce::Label& l, bool margin)
    {
        stats.items.add (juce::FlexItem (l).withWidth ((float) textWidth (l.getFont(), l.getText()))
                             .withMargin (juce::FlexItem::Margin (0, margin ? 10.0f : 0.0f, 0, 0)));
    };
    // A dot keeps its 4 x 4 size through its own centre alignment, where the labels stretch to the
    // row's height. With both right margins, neighbouring labels are 10 + 4 + 10 = 24 pixels
    // apart.
    auto addDot = [&stats] (SeparationDot& d)
    {
        stats.items.add (juce::FlexItem (d).withWidth (4).withHeight (4).withAlignSelf (juce::FlexItem::AlignSelf::center)
                             .withMargin (juce::FlexItem::Margin (0, 10.0f, 0, 0)));
    };

    addLabel (product, true);
    addDot (dots[0]);

    if (year.getText().isNotEmpty())
    {
        addLabel (year, true);
        addDot (dots[1]);
    }

    addLabel (sounds, true);
    addDot (dots[2]);
    addLabel (chords, false);
    stats.performLayout (statsRect);

    tagCloud.setBounds (b.getX() + 12, juce::roundToInt (headerRect.getBottom()) + 12, juce::jmax (0, b.getWidth() - 24), juce::jmax (0, t));
    // In a component 700 high with the cloud ending at 294, the list starts at 310 and is 700 - 32
    // - 310 = 358 high. The fade covers its last 76 pixels, or the whole list when that is
    // shorter.
    list.setBounds (b.getX() + 16, tagCloud.getBottom() + 16, juce::jmax (0, b.getWidth() - 32),
                    juce::jmax (0, b.getBottom() - 32 - (tagCloud.getBottom() + 16)));
    bottomFade.setBounds (list.getX(), list.getBottom() - juce::jmin (76, list.getHeight()), list.getWidth(), juce::jmin (76, list.getHeight()));
    // A new height changes how much of the list is in view, so the fade is decided again.
    scrollBarMoved (&list.getVerticalScrollBar(), 0.0);
}

void PackContentBrowser::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (Palette::background);
    g.fillRoundedRectangle (b, 16.0f);

    const auto header = juce::Rectangle<float> (0.0f, 0.0f, b.getWidth(), 294.0f);
    juce::Path headerPath;
    headerPath.addRoundedRectangle (header.getX(), header.getY(), header.getWidth(), header.getHeight(), 16.0f, 16.0f,
                                    true, true, false, false);

    {
        // The clip only ever shrinks within a saved state, so the scope is what lifts the header
        // and circle clips before the band below is drawn. For the same reason each backdrop is
        // drawn before the clip is narrowed to the circle.
        juce::Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (headerPath);

        if (headerMode == 0)
        {
            if (bannerImage.isValid())
            {
                g.setColour (Palette::text.withAlpha (0.5f));
                g.setOpacity (0.5f);
                g.drawImage (bannerImage, header, juce::RectanglePlacement::fillDestination);
            }

            if (circleImage.isValid())
            {
                juce::Path ellipse;
                ellipse.addEllipse (circleRect);
                g.reduceClipRegion (ellipse);
                g.setOpacity (1.0f);
                g.drawImage (circleImage, circleRect, juce::RectanglePlacement::fillDestination);
            }
        }
        else if (headerMode == 1)
        {
            if (collageImage.isValid())
            {
                g.setOpacity (0.2f);
                g.drawImage (collageImage, header, juce::RectanglePlacement::fillDestination);
                juce::Path ellipse;
                ellipse.addEllipse (circleRect);
                g.reduceClipRegion (ellipse);
                g.setOpacity (1.0f);
                g.drawImage (collageImage, circleRect, juce::RectanglePlacement::fillDestination);
            }
        }
        else
        {
            // The tint fades out at the cloud's bottom; the minimum of 1 keeps the gradient's two
            // points apart when nothing has been laid out yet.
            g.setGradientFill (juce::ColourGradient (Palette::accent.withAlpha (0.2f), 0.0f, 0.0f, Palette::accent.withAlpha (0.0f), 0.0f,
                                                     (float) juce::jmax (1, tagCloud.getBottom()), false));
            g.fillPath (headerPath);
            g.setColour (Palette::accent);
            g.fillEllipse (circleRect);

            // The inset scales with the circle: 38 pixels at the full 180, about 30 at 140.
            if (libraryIcon != nullptr && *libraryIcon)
                libraryIcon->get()->drawWithin (g, circleRect.reduced (38.0f * circleRect.getWidth() / 180.0f),
                                                juce::RectanglePlacement::fillDestination, 1.0f);
        }
    }

    // Drawn over the header picture but beneath the tags, which are child components and paint
    // after this method. It dims the backdrop so that they stay readable.
    g.setColour (Palette::background.withAlpha (0.7f));
    g.fillRect (juce::Rectangle<float> (0.0f, (float) tagCloud.getY(), b.getWidth(), (float) tagCloud.getHeight()));
}

void PackContentBrowser::scrollBarMoved (juce::ScrollBar* bar, double)
{
    if (bar != &list.getVerticalScrollBar())
        return;

    // Visible while rows remain below the view. Ten rows of 70 make 700 pixels: in a view of 400
    // the fade shows at the top (400 < 700) and goes once the end reaches 700. A list that fits
    // entirely shows none.
    bottomFade.setVisible (bar->getMaximumRangeLimit() > bar->getCurrentRange().getEnd());
}
} // namespace brc
