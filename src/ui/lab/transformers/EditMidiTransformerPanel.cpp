/*
 * Turns a transformer configuration into the contents of the card: setTransformer() picks a page
 * class, a name and an icon by the configuration's type, resized() lays out header and page, and
 * paint() draws the card and the icon. The page pointer is filled in the constructor and
 * afterwards only replaced by another page, so the code that dereferences it needs no null check.
 * The icon is not a component: resized() leaves its cell in iconCell and paint() reads it there,
 * so a layout has to come before painting. The close button only reports the click and hides
 * nothing itself.
 */
#include "ui/lab/transformers/EditMidiTransformerPanel.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Message.h"
#include "ui/lab/transformers/ArpTransformerSettings.h"
#include "ui/lab/transformers/ModRampTransformerSettings.h"
#include "ui/lab/transformers/PlaylistTransformerSettings.h"
#include "ui/lab/transformers/StrumTransformerSettings.h"
#include "ui/toolkit/looks/Drawable.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Single-path drawings on a 32 x 32 view box, filled black (recoloured when shown).
const char* const plectrumPath =
    "M16 3 C24 3 29 6 29 11 C29 18 21 26 16 29 C11 26 3 18 3 11 C3 6 8 3 16 3 Z "
    "M16 6 C10 6 6 8 6 11 C6 16 12 22 16 25.5 C20 22 26 16 26 11 C26 8 22 6 16 6 Z";
const char* const staircasePath = "M3 29 L3 21 L11 21 L11 13 L19 13 L19 5 L29 5 L29 29 Z";
const char* const notesPath =
    "M10 6 L28 2 L28 22 A4.5 3.5 0 1 1 25 18.8 L25 9 L13 11.6 L13 26 A4.5 3.5 0 1 1 10 22.8 Z";
const char* const rampPath = "M3 29 C9 29 12 22 15 15 C18 8 22 5 29 5 L29 8 C23 8 20.5 11 18 16.5 C15 23.5 11 32 3 32 Z";
const char* const crossPath =
    "M8.5 6.4 L16 13.9 L23.5 6.4 A1.5 1.5 0 0 1 25.6 8.5 L18.1 16 L25.6 23.5 A1.5 1.5 0 0 1 23.5 25.6 "
    "L16 18.1 L8.5 25.6 A1.5 1.5 0 0 1 6.4 23.5 L13.9 16 L6.4 8.5 A1.5 1.5 0 0 1 8.5 6.4 Z";

std::unique_ptr<juce::Drawable> makeIcon (const char* svgPath)
{
    // The fill has to be exactly black, because setTransformer() recolours an icon by replacing
    // that colour; with another fill the replacement would find nothing to change.
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (juce::Drawable::parseSVGPath (svgPath));
    drawable->setFill (juce::Colours::black);
    return drawable;
}
} // namespace

EditMidiTransformerPanel::EditMidiTransformerPanel (Engine& e) :
    engine (e), closeButton (e, {})
{
    typeName.setJustificationType (juce::Justification::centredLeft);
    typeName.setBorderSize (juce::BorderSize<int> (0));
    auto font = getFont (6);
    font.setHeight (20.0f);
    typeName.setFont (font);
    typeName.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (typeName);

    closeButton.buttonStyle = 3;
    auto cross = makeIcon (crossPath);
    closeButton.setIcon (cross.get());
    closeButton.setPadding (0.0f, 0.0f);
    // ActionBroadcaster delivers through the message loop, so its listeners hear of the click
    // after this handler has returned, not in the middle of it.
    closeButton.onClick = [this]
    {
        sendActionMessage ("hide midi transformer dialog");
        juce::ValueTree message (ids::MESSAGE);
        message.setProperty (ids::messageID, messageIds::CloseTransformerEditor, nullptr);
        engine.getChordManager().sendMessage (new Message (message), MessageBroadcaster::sendPosted);
    };
    addAndMakeVisible (closeButton);

    // A bare page without a configuration holds the place until the first setTransformer(), so
    // getPage(), getPreferredSize() and resized() have a page to work with from the start.
    page = std::make_unique<MidiTransformerSettings> (engine, nullptr);
    addAndMakeVisible (*page);
}

EditMidiTransformerPanel::~EditMidiTransformerPanel() = default;

void EditMidiTransformerPanel::setTransformer (juce::ReferenceCountedObjectPtr<TransformerConfig> newConfig)
{
    // The reference is replaced before the null test: null drops the panel's own reference, while
    // the page, name and icon of the last transformer stay up and that page keeps its own
    // reference.
    config = std::move (newConfig);

    if (config == nullptr)
        return;

    std::unique_ptr<MidiTransformerSettings> newPage;
    juce::String name;
    const char* iconPath = nullptr;

    switch (config->type.get())
    {
        case (int) TransformerType::strum:
            newPage = std::make_unique<StrumTransformerSettings> (engine, config);
            name = "Strum";
            iconPath = plectrumPath;
            iconInset = 0.0f;
            break;
        case (int) TransformerType::arpeggiator:
            newPage = std::make_unique<ArpTransformerSettings> (engine, config);
            name = "Arp";
            iconPath = staircasePath;
            iconInset = 2.0f;
            break;
        case (int) TransformerType::playlist:
            newPage = std::make_unique<PlaylistTransformerSettings> (engine, config);
            name = "Grooves";
            iconPath = notesPath;
            iconInset = 1.0f;
            break;
        case (int) TransformerType::keyRamp:
            newPage = std::make_unique<ModRampTransformerSettings> (engine, config);
            name = "Modulation Ramp";
            iconPath = rampPath;
            iconInset = 1.0f;
            break;
        case (int) TransformerType::reverse:
            // No settings: a bare page of its own, so no other transformer's page stays up.
            newPage = std::make_unique<MidiTransformerSettings> (engine, config);
            name = "Reverse";
            break;
        // A type without a case leaves the name empty and iconPath null, so the header shows the
        // close button alone. iconInset keeps its old value here and for reverse; paint() reads it
        // only when there is an icon.
        default:
            newPage = std::make_unique<MidiTransformerSettings> (engine, config);
            break;
    }

    // This destroys the previous page, and a JUCE component leaves its parent when destroyed, so
    // no explicit removal is needed. A callback of the old page must therefore not call
    // setTransformer() directly: it would delete the object it is running in.
    page = std::move (newPage);
    typeName.setText (name, juce::dontSendNotification);

    if (iconPath != nullptr)
    {
        icon = makeIcon (iconPath);
        icon->replaceColour (juce::Colours::black, Palette::text);
    }
    else
    {
        icon = nullptr;
    }

    addAndMakeVisible (*page);
    // Called directly because the new page has no bounds yet, and giving the card the size it
    // already has would not trigger a layout.
    resized();
    repaint();
}

juce::Rectangle<int> EditMidiTransformerPanel::getPreferredSize() const
{
    const auto pageBounds = page->getPreferredBounds();
    // 72 is the header with its margins, 16 + 40 + 16. The bare page reports an empty rectangle
    // and gives a card of 262 x 72; a page of 300 x 200 gives 300 x 272.
    return { 0, 0, juce::jmax (262, pageBounds.getWidth()), pageBounds.getHeight() + 72 };
}

void EditMidiTransformerPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (Palette::text.withAlpha (0.3f));
    // Moved in by half a pixel so that the one-pixel stroke lies wholly inside the bounds and is
    // not clipped at the edge.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    if (icon != nullptr)
    {
        g.setColour (Palette::background);
        g.fillEllipse (iconCell.toFloat());
        // The icon gets a 22-pixel square centred in the cell, less the inset on each side. In a
        // 40-pixel cell an inset of 2 gives a side of 18 starting at 9 + 2 = 11, which leaves 11
        // pixels on the far side too.
        const auto inset = (int) iconInset;
        const int side = juce::jmax (0, 22 - 2 * inset);
        const juce::Rectangle<int> square (iconCell.getX() + (iconCell.getWidth() - 22) / 2 + inset,
                                           iconCell.getY() + (iconCell.getHeight() - 22) / 2 + inset, side, side);
        icon->drawWithin (g, square.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
}

void EditMidiTransformerPanel::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Px = juce::Grid::Px;
    // A throwaway component that lets the grid compute the icon's cell; only its bounds outlive
    // this method.
    juce::Component iconPlace;
    juce::Grid header;
    header.templateColumns = { Track (Px (40)), Track (juce::Grid::Fr (1)), Track (Px (20)) };
    header.templateRows = { Track (Px (40)) };
    header.columnGap = Px (12);
    header.rowGap = Px (12);
    const auto centre = juce::GridItem::AlignSelf::center;
    header.items = { juce::GridItem (iconPlace).withAlignSelf (centre).withHeight (40.0f),
                     juce::GridItem (typeName).withAlignSelf (centre).withHeight (40.0f),
                     juce::GridItem (closeButton).withAlignSelf (centre).withHeight (20.0f) };
    header.performLayout ({ 16, 16, juce::jmax (0, getWidth() - 32), 40 });
    iconCell = iconPlace.getBounds();

    // The page starts 24 pixels below the header (16 + 40 + 24). The lower limits of 0 matter
    // while the card has no size yet, since setTransformer() may lay it out then.
    page->setBounds (16, 80, juce::jmax (0, getWidth() - 32), juce::jmax (0, getHeight() - 96));
}
} // namespace brc
