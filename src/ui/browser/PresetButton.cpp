#include "ui/browser/PresetButton.h"

#include "BinaryData.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/browser/BrowserCommon.h"
#include "ui/editor/EditorIcons.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/popups/MenuItems.h"
#include "ui/toolkit/popups/ParamPopMenu.h"

namespace brc
{
const juce::String PresetButton::helpText { "Open the preset browser" };

PresetMenuLook::PresetMenuLook (PropertyStorage* settings) : PresetOptionsPopupMenuLNF (settings) {}

void PresetMenuLook::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                                           int& idealWidth, int& idealHeight)
{
    BRCPopupLNF::getIdealPopupMenuItemSize (text, isSeparator, standardHeight, idealWidth, idealHeight);

    if (! isSeparator)
        idealWidth += 68 - 60;
}

juce::Rectangle<float> PresetMenuLook::badgeArea (juce::Rectangle<int> item)
{
    const float m = (float) juce::jmin (item.getWidth() - 32, 28);
    return { (float) item.getX() + 16.0f + (float) (item.getWidth() - 32) - m, (float) item.getY(), juce::jmax (0.0f, m),
             (float) juce::jmax (0, item.getHeight()) };
}

void PresetMenuLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                   const juce::String& text, const juce::String& shortcutKeyText,
                                                   const juce::Drawable* icon, const juce::Colour* textColour)
{
    PresetOptionsPopupMenuLNF::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                    shortcutKeyText, icon, textColour);

    if (text != "Save Preset" && text != "New Preset")
        return;

    // An outlined upward arrow (shift) and the key's letter.
    const auto badge = badgeArea (area).withSizeKeepingCentre (28.0f, 12.0f);
    juce::Path arrow;
    const float x = badge.getX(), y = badge.getY(), h = badge.getHeight();
    arrow.startNewSubPath (x + h / 2.0f, y);
    arrow.lineTo (x + h, y + h / 2.0f);
    arrow.lineTo (x + h * 0.75f, y + h / 2.0f);
    arrow.lineTo (x + h * 0.75f, y + h);
    arrow.lineTo (x + h * 0.25f, y + h);
    arrow.lineTo (x + h * 0.25f, y + h / 2.0f);
    arrow.lineTo (x, y + h / 2.0f);
    arrow.closeSubPath();
    g.setColour (Palette::textDim);
    g.strokePath (arrow, juce::PathStrokeType (1.2f));
    g.setFont (getFont (25).withHeight (h + 2.0f));
    g.drawText (text == "Save Preset" ? "S" : "N", badge.withTrimmedLeft (h + 3.0f), juce::Justification::centredLeft, false);
}

//==============================================================================
PresetButton::PresetButton (Engine& e) :
    juce::Button ("preset button"),
    engine (e),
    favouriteButton (e, {}),
    menuButton (e, {}),
    previousButton (e, {}),
    nextButton (e, {}),
    menuLook (&e.getPropertyStorage())
{
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    backgroundHover.rising = nameHover.rising = false;
    image = defaultImage();
    pointerPlace = [this] { return whereIsPointer(); };

    starOn = createBrowserDrawable (BrowserIcon::starFilled);
    starOff = createBrowserDrawable (BrowserIcon::starOutline);
    dots = createBrowserDrawable (BrowserIcon::dots);
    left = createEditorDrawable (EditorIcon::chevronLeft);
    right = createEditorDrawable (EditorIcon::chevronRight);

    for (auto* b : { &favouriteButton, &menuButton, &previousButton, &nextButton })
    {
        b->buttonStyle = 12;
        b->pillShape = true;
        b->mainColour = b->secondColour = Palette::text;
        b->offContentColour = b->onContentColour = Palette::text; // style 12's off / on pair
        b->setPadding (0, 0);
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        b->addMouseListener (this, false);
        addAndMakeVisible (*b);
    }

    // Each small button speaks for itself in the help bar (the big button's own text is about
    // opening the browser, which they do not do).
    favouriteButton.helpText = favouriteHelp;
    menuButton.helpText = menuHelp;
    previousButton.helpText = previousHelp;
    nextButton.helpText = nextHelp;

    favouriteButton.secondColour = Palette::accent;
    favouriteButton.onContentColour = Palette::accent;
    favouriteButton.setClickingTogglesState (true);
    favouriteButton.setIcons (starOn.get(), 5, starOff.get(), 5);
    favouriteButton.onClick = [this] { toggleFavourite(); };
    menuButton.setIcon (dots.get(), 6);
    menuButton.onClick = [this] { showPresetMenu(); };
    previousButton.setIcon (left.get(), 5);
    previousButton.insetFill = true;
    previousButton.setTriggeredOnMouseDown (true);
    previousButton.onClick = [this] { loadPrevious(); };
    nextButton.setIcon (right.get(), 5);
    nextButton.insetFill = true;
    nextButton.setTriggeredOnMouseDown (true);
    nextButton.onClick = [this] { loadNext(); };

    revealFolder = [] (const juce::File& folder)
    {
        if (folder.isDirectory())
            folder.startAsProcess();
    };

    engine.getPresetManager().addPresetStateListener (this);
    engine.getPresetManager().addActionListener (this);
    updateFromPreset();
}

PresetButton::~PresetButton()
{
    stopTimer();
    engine.getPresetManager().removeActionListener (this);
    engine.getPresetManager().removePresetStateListener (this);
}

void PresetButton::updateFromPreset()
{
    auto& presets = engine.getPresetManager();
    displayedPreset = presets.getCurrentPreset();

    if (displayedPreset == nullptr)
        return;

    presetName = displayedPreset->getName();
    packName = displayedPreset->getPack();
    favouriteButton.setToggleState (displayedPreset->isFavorite(), juce::dontSendNotification);

    const auto currentPack = presets.getCurrentPack();
    const auto small = currentPack != nullptr ? getPackPicture (*currentPack, PackPicture::small) : juce::Image();

    if (small != sourceImage)
    {
        sourceImage = small;

        // A pack without a picture keeps the default one.
        if (small.isValid())
        {
            const int side = juce::jmin (small.getWidth(), small.getHeight());
            image = small.getClippedImage ({ small.getWidth() / 2 - small.getHeight() / 2, 0, side, side });
        }
        else
        {
            image = defaultImage();
        }
    }

    repaint();
}

void PresetButton::presetStateChanged (juce::ValueTree& tree)
{
    // The loaded preset's favourite flag, changed by the browser or by this button.
    if (displayedPreset != nullptr && tree == displayedPreset->getTree())
        favouriteButton.setToggleState ((bool) tree.getProperty ("favorite", false), juce::dontSendNotification);
}

void PresetButton::toggleFavourite()
{
    if (displayedPreset == nullptr)
        return;

    const bool state = favouriteButton.getToggleState();

    if (state == displayedPreset->isFavorite())
        return;

    // The manager sets the record, the file and the loaded copy, then rebuilds the filter.
    engine.getPresetManager().setPresetFavorite (displayedPreset, state);
}

int PresetButton::indexOfLoadedPreset() const
{
    auto& presets = engine.getPresetManager();
    const auto& filtered = presets.getFilteredPresets();

    if (auto current = presets.getCurrentPreset())
        for (size_t i = 0; i < filtered.size(); ++i)
            if (filtered[i]->getUuidString() == current->getUuidString())
                return (int) i;

    return -1;
}

void PresetButton::loadPrevious()
{
    auto& presets = engine.getPresetManager();
    const int n = presets.getNumFilteredPresets();

    if (n == 0)
        return;

    // The loaded preset's place in the list as it is filtered now (the manager's index is where
    // it was chosen, which a filter change since then has moved).
    const int i = indexOfLoadedPreset();
    presets.loadPresetFromFilteredList (i <= 0 ? n - 1 : i - 1, true);
}

void PresetButton::loadNext()
{
    auto& presets = engine.getPresetManager();
    const int n = presets.getNumFilteredPresets();

    if (n == 0)
        return;

    presets.loadPresetFromFilteredList ((indexOfLoadedPreset() + 1) % n, true);
}

juce::PopupMenu PresetButton::buildMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    menu.addItem (3, "Save Preset", true, false, createBrowserDrawable (BrowserIcon::floppy));

    auto plus = createBrowserDrawable (BrowserIcon::plusCircle);
    juce::PopupMenu::Item newPreset ("New Preset");
    newPreset.itemID = 4;
    newPreset.customComponent = new AdjustableIconItem (plus.get(), "New Preset", 18.0f, 19, 0, 0, 0);
    menu.addItem (newPreset);
    menu.addSeparator();

    auto folder = createBrowserDrawable (BrowserIcon::folderOpen);
    juce::PopupMenu::Item openFolder ("Open Pack Folder"); // also its name to screen readers
    openFolder.itemID = 5;
    openFolder.customComponent = new AdjustableIconItem (folder.get(), "Open Pack Folder", 18.0f, 21, 0, 0, 0);
    menu.addItem (openFolder);
    menu.addItem (6, "Re-Scan Pack Folder", true, false, createBrowserDrawable (BrowserIcon::rescan));

    // The pack link opens the installed guide, which says where packs come from; without a
    // guide on the machine the item is left out.
    if (HelpMenu::isGuideAvailable())
        menu.addItem (7, "Get New Lowmere Pack", true, false, createBrowserDrawable (BrowserIcon::download));

    return menu;
}

void PresetButton::showPresetMenu()
{
    menuOpen = true;
    repaint();
    juce::Component::SafePointer<PresetButton> self (this);
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton)
                                   .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards),
                               [self] (int id) { if (self != nullptr) self->handleMenuResult (id); });
}

void PresetButton::handleMenuResult (int id)
{
    menuOpen = false;
    auto& presets = engine.getPresetManager();

    switch (id)
    {
        case 3: sendActionMessage ("show saveas dialog"); break;
        case 4: presets.loadDefaultPreset(); break;
        case 5:
            if (auto current = presets.getCurrentPreset())
                if (auto file = getPresetFile (*current); file != juce::File() && revealFolder)
                    revealFolder (file.getParentDirectory());
            break;
        case 6: presets.refreshPacks(); break;
        case 7: HelpMenu::openGuide(); break;
        default: break;
    }

    repaint();
}

void PresetButton::clicked()
{
    engine.getPresetManager().sendActionMessage (getToggleState() ? "show preset browser" : "hide preset browser");
}

void PresetButton::actionListenerCallback (const juce::String& message)
{
    if (message == "PresetManager::editPresetName" || message == "PresetManager::refreshPacks")
        updateFromPreset();
    else if (message == "hide preset browser")
        setToggleState (false, juce::dontSendNotification);
    else if (message == "show preset browser")
        setToggleState (true, juce::dontSendNotification);
}

void PresetButton::resized()
{
    const auto b = getLocalBounds().toFloat();
    const float h = b.getHeight();

    juce::FlexBox groupA;
    groupA.flexDirection = juce::FlexBox::Direction::row;
    groupA.alignItems = juce::FlexBox::AlignItems::center;
    groupA.items.add (juce::FlexItem (h, h).withMargin (juce::FlexItem::Margin (0, 24, 0, 0)));
    groupA.items.add (juce::FlexItem (favouriteButton).withWidth (32).withHeight (32));

    juce::FlexBox groupB;
    groupB.flexDirection = juce::FlexBox::Direction::row;
    groupB.justifyContent = juce::FlexBox::JustifyContent::flexEnd;
    groupB.alignItems = juce::FlexBox::AlignItems::center;
    groupB.items.add (juce::FlexItem (menuButton).withWidth (32).withHeight (32).withMargin (juce::FlexItem::Margin (0, 16, 0, 0)));
    groupB.items.add (juce::FlexItem (previousButton).withWidth (40).withHeight (40));
    groupB.items.add (juce::FlexItem (nextButton).withWidth (40).withHeight (40));

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.items.add (juce::FlexItem (groupA).withFlex (1.0f));
    row.items.add (juce::FlexItem().withFlex (2.2f));
    row.items.add (juce::FlexItem (groupB).withFlex (1.0f).withMargin (juce::FlexItem::Margin (0, 24, 0, 0)));
    row.performLayout (b);

    const auto textArea = row.items.getReference (1).currentBounds;
    groupA.performLayout (row.items.getReference (0).currentBounds);
    groupB.performLayout (row.items.getReference (2).currentBounds);
    imageRect = groupA.items.getReference (0).currentBounds + row.items.getReference (0).currentBounds.getPosition();
    nextButton.setTopLeftPosition (nextButton.getX() - 1, nextButton.getY());

    nameRect = textArea.withHeight (textArea.getHeight() * 3.0f / 5.2f);
    packRect = textArea.withTrimmedTop (nameRect.getHeight());
    imageClip.clear();
    imageClip.addRoundedRectangle (imageRect, 16.0f);
}

void PresetButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto bg = Palette::background;
    g.setColour (down || getToggleState() ? bg.withAlpha (0.2f)
                                          : bg.withAlpha (0.1f).interpolatedWith (bg.withAlpha (0.2f), backgroundHover.position));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);

    {
        juce::Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (imageClip);

        g.setColour (juce::Colours::white);
        g.drawImage (image, imageRect, juce::RectanglePlacement::fillDestination);
    }

    const auto nameColour = down       ? Palette::accent.brighter (0.4f)
                            : menuOpen ? Palette::text
                                       : Palette::text.interpolatedWith (Palette::accent, nameHover.position);
    g.setColour (nameColour);
    g.setFont (getFont (13, true));
    // A name a little too long for its place is narrowed before it is cut ("Music Box Dreams"
    // showed as "Music Box D...").
    g.drawFittedText (presetName, nameRect.withX (nameRect.getX() - 2.0f).withWidth (nameRect.getWidth() + 4.0f).toNearestInt(),
                      juce::Justification::centredBottom, 1, 0.8f);
    g.setColour (Palette::text.withAlpha (0.6f));
    g.setFont (getFont (23));
    g.drawText (packName, packRect, juce::Justification::centredTop, true);
}

bool PresetButton::isOverChildButton() const
{
    for (auto* b : { &favouriteButton, &menuButton, &previousButton, &nextButton })
        if (b->isMouseOver (true))
            return true;

    return false;
}

juce::Image PresetButton::defaultImage()
{
    return juce::ImageCache::getFromMemory (BinaryData::pack_rectangle_default_png, BinaryData::pack_rectangle_default_pngSize);
}

PresetButton::Pointer PresetButton::whereIsPointer() const
{
    if (isMouseOver (false))
        return Pointer::overButton;

    return isOverChildButton() ? Pointer::overChild : Pointer::away;
}

void PresetButton::mouseDown (const juce::MouseEvent& e)
{
    // The small buttons' presses reach this button too (it listens to them for the hover); they
    // are theirs alone and must not toggle the browser.
    if (e.eventComponent == this)
        juce::Button::mouseDown (e);
}

void PresetButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        juce::Button::mouseUp (e);
}

void PresetButton::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        juce::Button::mouseDrag (e);
}

void PresetButton::mouseEnter (const juce::MouseEvent& e)
{
    // The small buttons show their own help texts.
    if (e.eventComponent == this)
        showHelpTextFor (*this, helpText);

    const auto place = pointerPlace();

    if (backgroundHover.position == 0.0f && ! backgroundHover.rising && place != Pointer::away)
    {
        backgroundHover.restart (true);
        restartTimer();
    }

    postHoverUpdate();

    if (nameHover.position == 0.0f && ! nameHover.rising && place == Pointer::overButton)
    {
        nameHover.restart (true);
        restartTimer();
    }
}

void PresetButton::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        hideHelpTextFor (*this, helpText);

    const auto place = pointerPlace();

    if (place == Pointer::away)
    {
        backgroundHover.restart (false);
        restartTimer();
    }

    postHoverUpdate();

    if (place != Pointer::overButton)
    {
        nameHover.restart (false);
        restartTimer();
    }
}

void PresetButton::postHoverUpdate()
{
    // Between an exit and the next enter the pointer belongs to neither component; the update
    // after both events sees where it went.
    juce::Component::SafePointer<PresetButton> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            self->updateHoverFromPointer();
    });
}

void PresetButton::updateHoverFromPointer()
{
    const auto place = pointerPlace();

    if (place == Pointer::overButton)
        nameHover.restart (true);
    else
        nameHover.restart (false);

    restartTimer();
}

void PresetButton::advanceAnimation()
{
    if (! backgroundHover.isResting())
        backgroundHover.advance (deltaSeconds);

    if (! nameHover.isResting())
        nameHover.advance (deltaSeconds);

    if (backgroundHover.isResting() && nameHover.isResting())
        stopTimer();

    repaint();
}
} // namespace brc
