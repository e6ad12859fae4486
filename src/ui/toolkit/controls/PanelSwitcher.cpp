/*
 * Builds a row of radio-style tab buttons and shows the one panel that belongs to the chosen tab.
 * A click passes through the button's callback into switchTo, which updates the panels first, then
 * the buttons, and tells the owner last. The same method serves calls from code, so both routes
 * leave the same state. The constructor marks the first tab but touches no panel, so panel
 * visibility is settled by the first switchTo. Layout is a one-row grid with one column per
 * button.
 */
#include "ui/toolkit/controls/PanelSwitcher.h"

namespace brc
{
PanelSwitcher::PanelSwitcher (const std::vector<juce::Component*>& panelsToSwitch, const std::vector<std::string>& buttonNames,
                              int radioGroupId, juce::Colour textColour, juce::Colour hoverBackgroundColour,
                              juce::Colour separatorColour, juce::Colour onBackgroundColour,
                              const std::vector<juce::Colour>& hoverTextColours,
                              const std::vector<juce::Colour>& onTextColours, const std::vector<juce::Drawable*>& icons,
                              const std::vector<int>& iconInsets, const juce::Font& font, ChildLength length,
                              int animateBackground, bool updateSeparators)
    : count ((int) panelsToSwitch.size()),
      names (buttonNames),
      panels (panelsToSwitch),
      childLength (length)
{
    // Buttons are counted by names, while switchTo checks against the number of panels, so both
    // lists need the same length. The colour, icon and inset lists may be empty; otherwise they
    // are indexed by i and need an entry for each name.
    for (size_t i = 0; i < names.size(); ++i)
    {
        auto button = std::make_unique<IconTextButton> (juce::String (names[i]), font, 2);
        button->hoverMode = animateBackground;
        button->setClickingTogglesState (true);
        button->setRadioGroupId (radioGroupId, juce::sendNotification);

        const auto index = (int) i;
        auto* raw = button.get();
        button->onClick = [this, raw, index, updateSeparators]
        {
            // When a radio button turns on, JUCE turns its siblings off and may fire their click
            // callbacks too. This test lets only the newly selected tab switch panels. The member
            // animate is read at click time, while updateSeparators is fixed at construction.
            if (raw->getToggleState())
                switchTo (index, animate, updateSeparators);
        };

        button->textColour = textColour;
        button->hoverBackgroundColour = hoverBackgroundColour;
        button->separatorColour = separatorColour;
        button->border.colour = separatorColour;
        button->onBackgroundColour = onBackgroundColour;

        // In mode 0 the background shows the hover colour; in mode 1 it marks the selected tab,
        // and switchTo sets its alpha. Other modes keep the background's own colour.
        if (button->hoverMode == 0)
            button->background.colour = hoverBackgroundColour;
        else if (button->hoverMode == 1)
            button->background.colour = onBackgroundColour;

        button->cornerRadius = 16.0f;
        button->background.cornerRadius = 16.0f;
        button->background.roundTopLeft = button->background.roundTopRight = true;
        button->background.roundBottomLeft = button->background.roundBottomRight = true;

        if (! hoverTextColours.empty())
            button->hoverTextColour = hoverTextColours[i];

        if (! onTextColours.empty())
            button->toggledTextColour = onTextColours[i];

        // A null entry leaves that tab without an icon.
        if (! icons.empty() && icons[i] != nullptr)
        {
            button->inset = iconInsets.empty() ? 0 : iconInsets[i];
            button->showIcon = true;

            // Recolours copies, so the caller's drawable stays untouched and can serve elsewhere.
            // The text colours must already be set above, because the black parts of each copy
            // take the colour of the text in the same state.
            auto on = icons[i]->createCopy();
            auto over = icons[i]->createCopy();
            auto normal = icons[i]->createCopy();
            on->replaceColour (juce::Colours::black, button->toggledTextColour);
            over->replaceColour (juce::Colours::black, button->hoverTextColour);
            normal->replaceColour (juce::Colours::black, button->textColour);
            button->setImages (normal.get(), over.get(), nullptr, nullptr, on.get());
        }

        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }

    // Sends no notification, so no panel switches and onChange stays silent during construction.
    // The size test covers an empty list of names.
    if (selectedIndex < (int) buttons.size())
        buttons[(size_t) selectedIndex]->setToggleState (true, juce::dontSendNotification);

    for (auto& button : buttons)
        addFadingComp (button.get());
}

PanelSwitcher::~PanelSwitcher()
{
    buttons.clear();
}

IconTextButton* PanelSwitcher::getButton (int index) const
{
    // A negative or too large index gives null. The switcher keeps ownership of the button it
    // returns.
    return juce::isPositiveAndBelow (index, (int) buttons.size()) ? buttons[(size_t) index].get() : nullptr;
}

void PanelSwitcher::switchTo (int index, bool animateSwitch, bool updateSeparators)
{
    if (! juce::isPositiveAndBelow (index, count))
        return;

    selectedIndex = index;
    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (int i = 0; i < count; ++i)
    {
        auto* panel = panels[(size_t) i];

        // A tab may have no panel; its button and onChange still work.
        if (panel == nullptr)
            continue;

        const bool show = i == index;

        if (animateSwitch)
        {
            if (show)
                animator.fadeIn (panel, 100);
            else if (panel->isVisible())
                animator.fadeOut (panel, 100);
        }
        else
        {
            // A fade still running would go on changing the panel after this call, so it is
            // cancelled first. It may have stopped half-way, which is why the alpha is put back to
            // 1.
            animator.cancelAnimation (panel, false);
            panel->setAlpha (1.0f);
            panel->setVisible (show);
        }
    }

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& button = *buttons[i];
        const bool on = (int) i == index;
        // Silent on purpose: a notification could run onClick and enter switchTo again.
        button.setToggleState (on, juce::dontSendNotification);

        if (button.hoverMode == 1)
            button.background.setAlpha (on ? 1.0f : 0.0f);

        if (updateSeparators)
        {
            // No separator beside the selected tab or at the end of the row.
            const bool nextIsSelected = (int) i + 1 == index;
            const bool last = i + 1 == buttons.size();
            // With four tabs and index 2, only the separator of tab 0 stays: tab 1 is followed by
            // the selected one, tab 2 is selected and tab 3 is last.
            button.border.setVisible (! on && ! nextIsSelected && ! last);
        }

        button.repaint();
    }

    // Called last, so the callback sees panels, buttons and getSelectedIndex already updated. It
    // also runs when the index is the one already selected.
    if (onChange)
        onChange (index);
}

int PanelSwitcher::fitColumnWidth (float contentWidth)
{
    // A content width of 50.6 gives 51 + 16 = 67, while 20.4 gives 36 and is raised to 38.
    return juce::jmax (38, juce::roundToInt (contentWidth) + 16);
}

void PanelSwitcher::resized()
{
    if (buttons.empty())
        return;

    juce::Grid grid;
    grid.templateRows = { juce::Grid::TrackInfo (juce::Grid::Fr (1)) };
    grid.columnGap = juce::Grid::Px (8);
    grid.rowGap = juce::Grid::Px (8);
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    grid.alignItems = juce::Grid::AlignItems::stretch;
    grid.autoFlow = juce::Grid::AutoFlow::row;

    // One column is added for each item, so in the single row button i lands in column i.
    for (auto& button : buttons)
    {
        if (childLength == fitText)
            grid.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Px (fitColumnWidth (button->getContentWidth()))));
        else
            grid.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));

        grid.items.add (juce::GridItem (*button));
    }

    if (childLength == fitText)
    {
        // Places the spare width left by the fixed columns. Columns of 67 and 38 with the 8 px gap
        // take 113, so in a 300 px row alignment 0 starts the first button at 187. Equal columns
        // use up the whole width and leave nothing to place.
        switch (alignment)
        {
            case 0: grid.justifyContent = juce::Grid::JustifyContent::end; break;
            case 1: grid.justifyContent = juce::Grid::JustifyContent::start; break;
            case 2: grid.justifyContent = juce::Grid::JustifyContent::center; break;
            default: grid.justifyContent = juce::Grid::JustifyContent::stretch; break;
        }
    }
    else
    {
        grid.justifyContent = juce::Grid::JustifyContent::stretch;
    }

    grid.performLayout (getLocalBounds());
}
} // namespace brc
