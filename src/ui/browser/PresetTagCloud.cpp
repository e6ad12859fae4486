/*
 * Shows the tag filter as a wrapping group of radio buttons: "All", then "Favorites" if there are
 * any, then the available tags. rebuild() recreates the buttons and lights the one that matches
 * the manager's filter; a click goes the other way and changes that filter. New buttons have no
 * bounds until layoutForWidth() is called, so a layout must follow each rebuild.
 */
#include "ui/browser/PresetTagCloud.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/browser/BrowserCommon.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
PresetTagCloud::PresetTagCloud (Engine& e, const juce::String& name) : juce::Component (name), engine (e)
{
    // Must exist before rebuild(), which hands it to the favourites button.
    starIcon = createBrowserDrawable (BrowserIcon::starFilled);
    rebuild();
}

PresetTagCloud::~PresetTagCloud()
{
    // Destroys the buttons before any member goes, including the icon that one of them was given.
    buttons.clear();
}

RoundedButton& PresetTagCloud::addTagButton (const juce::String& text)
{
    auto button = std::make_unique<RoundedButton> (engine, text);
    button->setButtonText (text);
    button->addListener (this);
    button->setClickingTogglesState (true);
    button->buttonStyle = 9;
    button->mainColour = Palette::text;
    button->secondColour = Palette::control;
    button->setPadding (16, 12);
    button->font = getFont (6);
    button->pillShape = true;
    button->setRadioGroupId (radioGroup, juce::dontSendNotification);
    button->setTriggeredOnMouseDown (true);
    addAndMakeVisible (*button);
    buttons.push_back (std::move (button));
    // The reference stays valid as more buttons are added: a growing vector moves the unique_ptrs,
    // not the buttons.
    return *buttons.back();
}

void PresetTagCloud::rebuild()
{
    buttons.clear();
    // Pointed into the list just cleared, and stays null if no favourite is found below.
    favouritesButton = nullptr;
    // Has to be the first button: the search below starts at index 1, and buttonClicked recognises
    // "All" by its position.
    addTagButton ("All");

    auto& presets = engine.getPresetManager();
    const auto selectedPacks = presets.getSelectedPackNames();

    for (const auto& preset : presets.getAllPresets())
    {
        // No selected pack means that all packs count. One favourite is enough, so the loop ends
        // at the first.
        const bool counts = selectedPacks.empty() || selectedPacks.count (preset->getPack()) > 0;

        if (counts && preset->isFavorite())
        {
            favouritesButton = &addTagButton ("Favorites");
            favouritesButton->setIcon (starIcon.get());
            favouritesButton->iconLayout = 0;
            break;
        }
    }

    juce::StringArray tags;

    for (const auto& tag : presets.getAvailableTags())
        tags.add (tag);

    // Natural order puts "Pad 2" before "Pad 10".
    tags.sortNatural();

    for (const auto& tag : tags)
        addTagButton (tag);

    RoundedButton* chosen = nullptr;

    if (presets.isFavoritesOnly())
        chosen = favouritesButton;

    // Also reached when only favourites are shown but the selected packs hold none. With several
    // tags selected, the first in sorted order is lit, as a radio group shows one; with none
    // listed, "All" is.
    if (chosen == nullptr)
        for (size_t i = 1; i < buttons.size(); ++i)
            if (auto* b = buttons[i].get(); b != favouritesButton && presets.getSelectedTags().count (b->getButtonText()) > 0)
            {
                chosen = b;
                break;
            }

    if (chosen == nullptr)
        chosen = buttons.front().get();

    // Silent, because the button only mirrors the filter here; a notification would come back
    // through buttonClicked.
    chosen->setToggleStateInstantly (true, juce::dontSendNotification);
    chosen->repaint();
}

RoundedButton* PresetTagCloud::findButton (const juce::String& text) const
{
    for (auto& b : buttons)
        if (b->getButtonText() == text)
            return b.get();

    return nullptr;
}

void PresetTagCloud::buttonClicked (juce::Button* button)
{
    // Switching one radio button on switches another off, and JUCE reports that as a click too.
    if (! button->getToggleState())
        return;

    auto& presets = engine.getPresetManager();
    // A copy, so the text outlives the button should the filter call lead to a rebuild. The
    // special buttons are told apart by pointer, so a tag that happens to be called "All" still
    // works as a tag.
    const auto text = button->getButtonText();

    const auto& tags = presets.getSelectedTags();

    // A radio button that is on reports its click again: the filter it stands for is already
    // active then, and nothing is filtered anew. The manager's filter calls each rebuild the
    // filtered list and announce it.
    if (button == buttons.front().get())
    {
        if (presets.isFavoritesOnly() || ! tags.empty())
            presets.clearTagFilter();
    }
    else if (button == favouritesButton)
    {
        if (! presets.isFavoritesOnly())
            presets.showFavoritesOnly();
    }
    else if (presets.isFavoritesOnly() || tags.size() != 1 || tags.count (text) == 0)
    {
        // With "Bass" and "Lead" both selected, a click on "Bass" gets here, since the size is 2;
        // with "Bass" alone it does not.
        presets.selectOnlyTag (text);
    }
}

int PresetTagCloud::layoutForWidth (int width)
{
    if (buttons.empty())
        return 0;

    juce::FlexBox flex;
    flex.flexDirection = juce::FlexBox::Direction::row;
    flex.flexWrap = juce::FlexBox::Wrap::wrap;
    flex.alignContent = juce::FlexBox::AlignContent::flexStart;
    flex.alignItems = juce::FlexBox::AlignItems::stretch;
    flex.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    for (auto& b : buttons)
        flex.items.add (juce::FlexItem (*b).withHeight (40.0f).withWidth ((float) b->getIdealWidth())
                            .withMargin (juce::FlexItem::Margin (0.0f, 8.0f, 8.0f, 0.0f)));

    // Also sets the bounds of the buttons themselves. A width of 400 leaves 376 between the side
    // margins.
    flex.performLayout (juce::Rectangle<float> (12.0f, 12.0f, (float) juce::jmax (0, width - 24), 976.0f));
    const auto& last = flex.items.getReference (flex.items.size() - 1);
    // The last button is in the lowest line, so its bottom gives the height: one line ends at 12 +
    // 40 = 52 and returns 64, and each further line adds 48.
    return (int) (last.currentBounds.getBottom() + 12.0f);
}
} // namespace brc
