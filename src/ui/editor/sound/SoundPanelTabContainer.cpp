/*
 * Builds the four tabs and keeps one of them active. A button click, a change in the panels tree
 * and a layout pass all end in setActivePanel, which records the index, writes it to the tree and
 * to the engine's storage, switches the pages and redraws the outline. A tab's button, its page
 * and its stored number share one index, so the order of the addTabToRight calls matters. After
 * construction no tab is active yet; the first resized() chooses one. The outline is derived from
 * contentArea and the active button's bounds, so it must be rebuilt after either changes.
 */
#include "ui/editor/sound/SoundPanelTabContainer.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/EmptyPlaces.h"
#include "ui/editor/PanelManager.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/sound/EnginesTab.h"
#include "ui/editor/sound/LfoTab.h"
#include "ui/lab/LabTab.h"
#include "ui/toolkit/controls/SafeAsyncCall.h"

#include <algorithm>
#include <climits>

namespace brc
{
namespace
{
// SynthPanel listens for this same property name and compares its value with 0 to learn whether
// the "Sound" tab is in front. A new name, or another index for that tab, has to be carried over
// there.
const juce::Identifier openTabProperty { "soundPanelOpenTabButtonId" };
// The same RGB as idleTabColour with more alpha: 0x4c is about 30 % and 0x1a about 10 %. The hover
// fade therefore only makes the body denser and never shifts its hue.
const juce::Colour outlineColour { 0x4c1c1d1e };
const juce::Colour idleTabColour { 0x1a1c1d1e };
// Serves both as the length of a fade and as the wait before the new page appears, so the new page
// starts just as the old one has gone.
constexpr int fadeMilliseconds = 100;

// 256 x 256 drawings in black, shown at 20 x 20.
const char* const wavesIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 256 256'>"
    "<path fill='none' stroke='#000000' stroke-width='16' stroke-linecap='round' d='"
    "M24 72 C56 32 88 32 128 72 S200 112 232 72 M24 128 C56 88 88 88 128 128 S200 168 232 128 "
    "M24 184 C56 144 88 144 128 184 S200 224 232 184'/></svg>";

const char* const flaskIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 256 256'>"
    "<path fill='#000000' d='M96 24h64v16h-8v64l64 104c8 14 0 24-16 24H56c-16 0-24-10-16-24l64-104V40h-8z"
    "M120 40v70l-26 42h68l-26-42V40z'/></svg>";

const char* const pulseIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 256 256'>"
    "<path fill='none' stroke='#000000' stroke-width='16' stroke-linejoin='round' stroke-linecap='round' d='"
    "M16 136h48l24-72 40 144 32-112 16 40h64'/></svg>";

const char* const slidersIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 256 256'>"
    "<path fill='#000000' d='M24 72h208v16H24zM24 168h208v16H24z'/>"
    "<circle fill='#000000' cx='88' cy='80' r='28'/><circle fill='#000000' cx='168' cy='176' r='28'/></svg>";
} // namespace

//==============================================================================
SoundPanelTabContainer::SoundPanelTabButton::SoundPanelTabButton (const juce::String& name)
    : juce::Button (name)
{
    setButtonText (name);
    // With the radio group a click on the active tab leaves it on, where a plain toggle would
    // switch it off. The click still calls onClick, and setActivePanel then returns early.
    setRadioGroupId (1, juce::sendNotification);
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// replaceColour changes a drawable in place and matches only the exact colour given, so the two
// shades need two copies of the black original. They equal brightColour and dimColour, which keeps
// icon and text alike. If the data does not parse, hasIcon stays as it was and a new button shows
// its name alone.
void SoundPanelTabContainer::SoundPanelTabButton::setIcon (const char* svgData)
{
    auto drawable = juce::Drawable::createFromImageData (svgData, std::strlen (svgData));
    if (drawable == nullptr)
        return;
    brightIcon = drawable->createCopy();
    brightIcon->replaceColour (juce::Colours::black, juce::Colour (0xfff1f1f1));
    dimIcon = drawable->createCopy();
    dimIcon->replaceColour (juce::Colours::black, juce::Colour (0x99ffffff));
    hasIcon = true;
}

void SoundPanelTabContainer::SoundPanelTabButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    hoverValue.restart (true);
    startAnimationTimer (50);
}

void SoundPanelTabContainer::SoundPanelTabButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    hoverValue.restart (false);
    startAnimationTimer (50);
}

// The repaint follows the resting test, so the final position is drawn too, after the timer has
// been stopped.
void SoundPanelTabContainer::SoundPanelTabButton::advanceAnimation()
{
    hoverValue.advance (deltaSeconds);
    if (hoverValue.isResting())
        stopTimer();
    repaint();
}

void SoundPanelTabContainer::SoundPanelTabButton::resized()
{
    // The lowest 8 pixels stay free as the gap between an idle tab and the page area: in a strip
    // 42 high the body is 34 high. The min keeps the height from going negative.
    tabArea = getLocalBounds().withTrimmedBottom (std::min (8, getHeight()));
    backgroundPath.clear();
    backgroundPath.addRoundedRectangle (tabArea.toFloat(), 16.0f);

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.justifyContent = juce::FlexBox::JustifyContent::center;
    box.alignItems = juce::FlexBox::AlignItems::center;
    // The items hold no components; the layout only yields rectangles for paintButton. With a body
    // 100 wide and a name 40 wide, the row takes 20 + 8 + 40 = 68, so the icon starts at 16 and
    // the text at 44. The icon's place is reserved even when there is no icon.
    box.items.add (juce::FlexItem (20.0f, 20.0f).withMargin (juce::FlexItem::Margin (0.0f, 8.0f, 0.0f, 0.0f))
                       .withAlignSelf (juce::FlexItem::AlignSelf::center));
    box.items.add (juce::FlexItem (font.getStringWidthFloat (getButtonText()), (float) tabArea.getHeight()));
    box.performLayout (tabArea.toFloat());
    iconArea = box.items[0].currentBounds;
    textArea = box.items[1].currentBounds;
}

void SoundPanelTabContainer::SoundPanelTabButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const bool active = getToggleState();
    // The active tab draws no body, because the container's outline already lies behind it and a
    // second translucent fill would darken it.
    if (! active)
    {
        g.setColour (idleTabColour.interpolatedWith (outlineColour, hoverValue.position));
        g.fillPath (backgroundPath);
    }

    const bool bright = highlighted || active;
    // Both drawables are null until setIcon succeeds, so this test guards the dereference below.
    if (hasIcon)
    {
        auto& icon = bright ? *brightIcon : *dimIcon;
        icon.drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);
    }

    g.setFont (font);
    g.setColour (bright ? brightColour : dimColour);
    g.drawText (getButtonText(), textArea, juce::Justification::centredLeft, false);
}

//==============================================================================
SoundPanelTabContainer::SoundPanelTabContainer (Engine& e, EditorInterface& ed, PanelManager* p)
    : engine (e), editor (ed), panels (p), animator (juce::Desktop::getInstance().getAnimator())
{
    // The order must match the Tab enum: getLabTab reads index 1, and the stored tab number refers
    // to these positions.
    addTabToRight ("Sound", wavesIcon, std::make_unique<EnginesTab> (engine, editor));
    addTabToRight ("Lab", flaskIcon, std::make_unique<LabTab> (engine, editor));
    addTabToRight ("Modulation", pulseIcon, std::make_unique<LfoTab> (engine, editor));
    addTabToRight ("Mix", slidersIcon, std::make_unique<EmptyPlace> ("MasterFXsTab"));

    if (panels != nullptr)
        panels->panelsSettings.addListener (this);
}

SoundPanelTabContainer::~SoundPanelTabContainer()
{
    // The tree must still exist at this point. Unregistering comes first so that no property
    // change can reach setActivePanel while the buttons and pages are being destroyed.
    if (panels != nullptr)
        panels->panelsSettings.removeListener (this);
    buttons.clear();
    pages.clear();
}

// The page is added hidden and waits for setActivePanel. The button keeps its index, not a pointer
// to the page, so it goes on working after setPage has swapped the page.
void SoundPanelTabContainer::addTabToRight (const juce::String& name, const char* svgData,
                                            std::unique_ptr<juce::Component> page)
{
    addChildComponent (*page);
    pages.push_back (std::move (page));

    auto button = std::make_unique<SoundPanelTabButton> (name);
    if (svgData != nullptr && *svgData != 0)
        button->setIcon (svgData);
    button->onClick = [this, index = numTabs] { setActivePanel (index, true); };
    addAndMakeVisible (*button);
    buttons.push_back (std::move (button));
    ++numTabs;
}

void SoundPanelTabContainer::setPage (size_t index, std::unique_ptr<juce::Component> page)
{
    if (index >= pages.size() || page == nullptr)
        return;
    // The old page leaves the child list here, and the assignment below destroys it. Pointers
    // obtained earlier from getPage or getLabTab are invalid from then on.
    removeChildComponent (pages[index].get());
    pages[index] = std::move (page);
    addChildComponent (*pages[index]);
    // The new page gets its bounds here because replacing a page triggers no layout of the
    // container. Before the first resized() pageArea is still empty, and the layout sets the
    // bounds later.
    pages[index]->setBounds (pageArea.toNearestInt());
    pages[index]->setVisible (index == activeIndex && isVisible());
    pages[index]->setAlpha (1.0f);
}

LabTab* SoundPanelTabContainer::getLabTab() const
{
    // The size test protects the index, and the cast gives null once setPage has put another kind
    // of page there.
    return pages.size() < 2 ? nullptr : dynamic_cast<LabTab*> (pages[labTab].get());
}

void SoundPanelTabContainer::setActivePanel (size_t index, bool animate)
{
    // Besides invalid indices this stops loops: activeIndex is updated before the tree is written,
    // so a call that comes back with the same index ends here.
    if (index == activeIndex || index == none || index >= numTabs)
        return;

    const auto previous = activeIndex;
    activeIndex = index;

    // Only this object is left out of the notification. Other listeners, such as SynthPanel, still
    // hear the change and cover their oscilloscope.
    if (panels != nullptr)
        panels->panelsSettings.setPropertyExcludingListener (this, openTabProperty, (int) index, nullptr);
    engine.getPropertyStorage().setValue (PropertyStorage::openedSoundDesignTab, (int) index);

    for (size_t j = 0; j < numTabs; ++j)
    {
        buttons[j]->setToggleState (j == index, juce::dontSendNotification);
        auto* page = pages[j].get();

        if (! animate)
        {
            page->setVisible (j == index);
            page->setAlpha (1.0f);
        }
        else if (j == index)
        {
            // The page is looked up when the call runs, not captured now, since setPage may
            // replace it during the wait. Alpha goes to 0 before the page becomes visible, so it
            // can't flash at full strength before the fade.
            SafeAsyncCall::after (fadeMilliseconds, this, [this, j]
            {
                auto* shown = pages[j].get();
                shown->setAlpha (0.0f);
                shown->setVisible (true);
                animator.fadeIn (shown, fadeMilliseconds);
            });
        }
        else if (j == previous)
        {
            animator.fadeOut (page, fadeMilliseconds);
            SafeAsyncCall::after (fadeMilliseconds, this, [this, j] { pages[j]->setVisible (false); });
        }
        else
        {
            // Pages that are neither old nor new are hidden at once, with their alpha restored for
            // the next time they are shown.
            page->setVisible (false);
            page->setAlpha (1.0f);
        }
    }

    rebuildOutline();
    repaint();
}

// Passes the state on to the pages' own flags, so the active page is marked hidden along with the
// container. While no tab is active, all pages stay hidden.
void SoundPanelTabContainer::setVisible (bool shouldBeVisible)
{
    for (size_t j = 0; j < pages.size(); ++j)
        pages[j]->setVisible (j == activeIndex && shouldBeVisible);
    juce::Component::setVisible (shouldBeVisible);
}

void SoundPanelTabContainer::paint (juce::Graphics& g)
{
    g.setColour (outlineColour);
    g.fillPath (outlinePath);
}

void SoundPanelTabContainer::resized()
{
    const auto b = getLocalBounds().toFloat();
    const float strip = std::min (b.getHeight(), 42.0f);
    tabStripArea = { b.getX(), b.getY(), b.getWidth(), strip };
    contentArea = { b.getX(), b.getY() + strip, b.getWidth(), b.getHeight() - strip };

    const int n = (int) buttons.size();
    if (n > 0)
    {
        const int w = (int) ((tabStripArea.getWidth() - (float) (n - 1) * 8.0f) / (float) n);
        int x = (int) tabStripArea.getX();
        for (int i = 0; i < n; ++i)
        {
            // Widths are cut to whole pixels, so the last button takes what is left and ends at
            // the strip's right edge, which rebuildOutline relies on. For a strip 430 wide, w is
            // (430 - 24) / 4 = 101; the buttons start at 0, 109, 218 and 327, and the last is 103
            // wide.
            const int width = i == n - 1 ? (int) (tabStripArea.getX() + tabStripArea.getWidth() - (float) x) : w;
            buttons[(size_t) i]->setBounds (x, (int) tabStripArea.getY(), width, (int) strip);
            x += w + 8;
        }
    }

    // Needed here although setActivePanel also rebuilds the outline: that call returns early when
    // the tab stays the same, and the old shape would remain after a resize. On the first layout
    // no tab is active, so this one leaves the path empty.
    rebuildOutline();

    pageArea = { b.getX() + 8.0f, b.getY() + strip + 8.0f, std::max (b.getWidth() - 16.0f, 0.0f),
                 std::max (b.getHeight() - strip - 16.0f, 0.0f) };
    for (auto& page : pages)
        page->setBounds (pageArea.toNearestInt());

    size_t choice = soundTab;
    auto* pluginEditor = dynamic_cast<PluginEditor*> (editor.getEditor());
    if (pluginEditor == nullptr || ! pluginEditor->isFirstEditorOfInstance())
    {
        // A hand-edited value may be anything: beyond the last tab, or negative, is the last.
        const int stored = engine.getPropertyStorage().getIntValueInRange (PropertyStorage::openedSoundDesignTab,
                                                                          0, INT_MIN, INT_MAX);
        // The cast turns a negative number into a huge one, so a single min covers both ends: 7
        // gives 3, and -1 becomes 4294967295 and also gives 3.
        choice = std::min (numTabs - 1, (size_t) (unsigned int) stored);
    }
    setActivePanel (choice, false);
}

// Walks round the page area and the active tab as one polygon, from the bottom left corner over
// the bottom right and up. A middle tab needs eight points. The first and last tabs are flush with
// one side of the page area, so the step on that side is dropped and six remain; keeping it would
// put a rounded notch into a straight edge.
void SoundPanelTabContainer::rebuildOutline()
{
    outlinePath.clear();
    outlinePoints.clear();
    if (buttons.empty() || activeIndex >= buttons.size())
        return;

    const auto c = contentArea;
    const auto t = buttons[activeIndex]->getBounds().toFloat();
    outlinePoints.push_back ({ c.getX(), c.getBottom() });
    outlinePoints.push_back ({ c.getRight(), c.getBottom() });

    if (activeIndex == buttons.size() - 1)
    {
        outlinePoints.push_back ({ t.getRight(), t.getY() });
        outlinePoints.push_back ({ t.getX(), t.getY() });
        outlinePoints.push_back ({ t.getX(), t.getBottom() });
        outlinePoints.push_back ({ c.getX(), c.getY() });
    }
    else
    {
        outlinePoints.push_back ({ c.getRight(), c.getY() });
        outlinePoints.push_back ({ t.getRight(), t.getBottom() });
        outlinePoints.push_back ({ t.getRight(), t.getY() });
        outlinePoints.push_back ({ t.getX(), t.getY() });
        if (activeIndex != 0)
        {
            outlinePoints.push_back ({ t.getX(), t.getBottom() });
            outlinePoints.push_back ({ c.getX(), c.getY() });
        }
    }

    juce::Path corners;
    corners.startNewSubPath (outlinePoints.front());
    for (size_t i = 1; i < outlinePoints.size(); ++i)
        corners.lineTo (outlinePoints[i]);
    corners.closeSubPath();
    outlinePath = corners.createPathWithRoundedCorners (26.0f);
}

void SoundPanelTabContainer::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != openTabProperty)
        return;
    // Unlike the stored setting in resized(), a value out of range is not clamped: -1 or 7 fails
    // the range test in setActivePanel and the current tab stays.
    const int value = tree.getProperty (property);
    setActivePanel ((size_t) (unsigned int) value, false);
}
} // namespace brc
