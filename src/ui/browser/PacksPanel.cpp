/*
 * Lays out the pack list with its header buttons and links three sources of change: clicks, folder
 * drags and the preset manager's messages. The "All" button writes the selection through the rows
 * to the manager, and the manager's selection messages in turn set the button's state without
 * triggering it. The list decides its own height, and the panel listens to its size and to the
 * scroll bar to show or hide the fade at the bottom. Imports from the button and from a drop both
 * end in the manager's importPack.
 */
#include "ui/browser/PacksPanel.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
PacksPanel::PacksPanel (Engine& e) :
    engine (e),
    packList (e),
    importButton (e, {}),
    createButton (e, {}),
    allButton (e, "PresetBrowser::PackList::ViewAllPacks"),
    bottomFade (Palette::background, createBrowserIcon (BrowserIcon::caretDown, Palette::textDim))
{
    viewport.setName ("SIDE");
    // The list is a member of this panel, so the viewport is told not to delete it.
    viewport.setViewedComponent (&packList, false);
    // Both bars stay hidden, but vertical scrolling is still allowed. The hidden vertical bar
    // keeps moving with the view, which is what scrollBarMoved relies on.
    viewport.setScrollBarsShown (false, false, true, false);
    viewport.getVerticalScrollBar().addListener (this);

    title.setFont (getFont (19, true).withHeight (28.8f));
    title.setColour (juce::Label::textColourId, Palette::text);
    title.setJustificationType (juce::Justification::centredLeft);
    title.setBorderSize ({});

    packsIcon = createBrowserIcon (BrowserIcon::library, Palette::text);
    dropIcon = createBrowserIcon (BrowserIcon::importBox, Palette::text);
    importIcon = createBrowserDrawable (BrowserIcon::importBox);
    plusIcon = createBrowserDrawable (BrowserIcon::plus);

    for (auto* b : { &importButton, &createButton })
    {
        b->buttonStyle = 12;
        b->setPadding (0, 0);
        b->pillShape = true;
        b->mainColour = b->secondColour = Palette::text;
        b->offContentColour = b->onContentColour = Palette::text;
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    importButton.setIcon (importIcon.get(), 8);
    importButton.setTooltip ("Import Sound Pack");
    importButton.onClick = [this] { importClicked(); };
    createButton.setIcon (plusIcon.get(), 8);
    createButton.setTooltip ("Create New Pack");
    createButton.onClick = [this] { sendActionMessage ("PackLibrary::showNewPackDialog"); };

    allButton.setButtonText ("All");
    // The state flips before onClick runs, so viewAllClicked reads the new state, not the one
    // before the click.
    allButton.setClickingTogglesState (true);
    allButton.setTriggeredOnMouseDown (true);
    allButton.buttonStyle = 9;
    allButton.mainColour = Palette::text;
    allButton.secondColour = Palette::control;
    allButton.setPadding (16, 12);
    allButton.font = getFont (6);
    allButton.pillShape = true;
    allButton.onClick = [this] { viewAllClicked(); };

    // The fade is added last and so lies in front of the viewport.
    for (juce::Component* c : { (juce::Component*) &title, (juce::Component*) &importButton, (juce::Component*) &createButton,
                                (juce::Component*) &allButton, (juce::Component*) &viewport, (juce::Component*) &bottomFade })
        addAndMakeVisible (c);

    dropAnimation.rising = false;

    choosePackFolder = []
    {
        juce::FileChooser chooser ("Please select the folder of the pack you want to import...",
                                   juce::File::getSpecialLocation (juce::File::userHomeDirectory));
        return chooser.browseForDirectory() ? chooser.getResult() : juce::File();
    };

    packList.addComponentListener (this);
    engine.getPresetManager().addActionListener (this);
}

PacksPanel::~PacksPanel()
{
    // The timer and listeners are detached while the list, the viewport and the rest of the panel
    // still exist; the members are destroyed only after this body.
    stopTimer();
    packList.removeComponentListener (this);
    viewport.getVerticalScrollBar().removeListener (this);
    engine.getPresetManager().removeActionListener (this);
}

void PacksPanel::resized()
{
    const auto b = getLocalBounds();
    // With a width of 300 the header runs from 24 to 276: the title takes 68 to 196, the create
    // button 204 to 236 and the import button 244 to 276.
    const int headerX = b.getX() + 24, headerW = juce::jmax (0, b.getWidth() - 48);
    // Columns 28, 1fr, 32, 32 with 8-pixel gaps, items centred in the 88-pixel row.
    title.setBounds (headerX + 28 + 8 + 8, 30, juce::jmax (0, headerW - 28 - 32 - 32 - 24 - 8), 28);
    createButton.setBounds (headerX + headerW - 32 - 8 - 32, 28, 32, 32);
    importButton.setBounds (headerX + headerW - 32, 28, 32, 32);
    allButton.setBounds (b.getX() + 16, b.getY() + 88, juce::jmax (0, allButton.getIdealWidth()), 40);
    viewport.setBounds (b.getX() + 12, b.getY() + 164, juce::jmax (0, b.getWidth() - 24), juce::jmax (0, b.getHeight() - 176));
    // Needs the viewport's new width, so it follows setBounds above. The height is passed back
    // unchanged because the list sets it from its rows. The explicit resized call lays out nothing
    // if the width was already handled.
    packList.setSize (viewport.getWidth(), packList.getHeight());
    packList.resized();
    bottomFade.setBounds (viewport.getX(), viewport.getBottom() - juce::jmin (76, viewport.getHeight()), viewport.getWidth(),
                          juce::jmin (76, viewport.getHeight()));
    updateBottomFade();
}

void PacksPanel::paint (juce::Graphics& g)
{
    g.setColour (Palette::background);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);

    if (packsIcon != nullptr && *packsIcon)
        packsIcon->get()->drawWithin (g, juce::Rectangle<float> (24.0f, 30.0f - 2.0f, 28.0f, 28.0f),
                                      juce::RectanglePlacement::xLeft | juce::RectanglePlacement::fillDestination, 1.0f);
}

// Painted after the children, so the overlay covers the list and buttons too. Every alpha is
// scaled by the eased value: at 0.5 the background is drawn at 0.45. The 84-pixel block holds a
// 48-pixel icon, a gap of 12 and 24 for the text; in a panel 600 high it starts at 258.
void PacksPanel::paintOverChildren (juce::Graphics& g)
{
    const float b = dropAnimation.eased();

    if (b <= 0.0f)
        return;

    const auto area = getLocalBounds().toFloat();
    g.setColour (Palette::background.withAlpha (0.9f * b));
    g.fillRoundedRectangle (area, 16.0f);
    g.setColour (Palette::control.withAlpha (0.6f * b));
    g.drawRoundedRectangle (area.reduced (1.5f), 14.5f, 3.0f);

    const float top = area.getY() + (area.getHeight() - 84.0f) / 2.0f;
    const float width = 0.8f * area.getWidth();
    const auto block = juce::Rectangle<float> (area.getX() + (area.getWidth() - width) / 2.0f, top, width, 84.0f);

    if (dropIcon != nullptr && *dropIcon)
        dropIcon->get()->drawWithin (g, juce::Rectangle<float> (48.0f, 48.0f).withCentre ({ block.getCentreX(), block.getY() + 24.0f }),
                                     juce::RectanglePlacement::centred, b);

    g.setColour (Palette::text.withAlpha (b));
    g.setFont (getFont (24));
    g.drawText ("Drop a Pack to Import", block.withTrimmedTop (60.0f), juce::Justification::centredTop, true);
}

// Switching on stores the selected titles before selecting every row; the other order would
// remember all of them. Switching off clears every row first, then selects the remembered ones. If
// only B was selected, on and off again leaves only B. A title whose row is gone is skipped.
void PacksPanel::viewAllClicked()
{
    auto& rows = packList.getRows();

    if (allButton.getToggleState())
    {
        rememberedSelection.clear();

        for (auto& r : rows)
            if (r->isSelected())
                rememberedSelection.add (r->getTitle());

        for (auto& r : rows)
            PackListComponent::setSelected (*r, true);
    }
    else
    {
        for (auto& r : rows)
            PackListComponent::setSelected (*r, false);

        // By title: the rows may have been rebuilt since "All" was switched on.
        for (const auto& t : rememberedSelection)
            if (auto* r = packList.findRow (t))
                PackListComponent::setSelected (*r, true);
    }
}

void PacksPanel::importClicked()
{
    juce::Logger::writeToLog ("PresetBrowser::importPackBtn Clicked");

    // A cancelled chooser returns an empty file, which is not a directory, so nothing is imported.
    if (choosePackFolder)
        if (auto folder = choosePackFolder(); folder.isDirectory())
            engine.getPresetManager().importPack (folder);
}

void PacksPanel::actionListenerCallback (const juce::String& message)
{
    if (message != "PresetManager::packSelected" && message != "PresetManager::packUnselected")
        return;

    auto& presets = engine.getPresetManager();
    const auto selected = presets.getSelectedPackNames();
    // One unselected pack is enough to turn this false; with no packs at all it stays true.
    bool allSelected = true;

    for (auto& p : presets.getPacks())
        if (selected.count (p->getTitle()) == 0)
            allSelected = false;

    // No notification, because that would run viewAllClicked: taking one pack out of a full
    // selection would then clear the others and bring back the remembered ones.
    if (allButton.getToggleState() != allSelected)
        allButton.setToggleStateInstantly (allSelected, juce::dontSendNotification);
}

void PacksPanel::scrollBarMoved (juce::ScrollBar* bar, double)
{
    if (bar == &viewport.getVerticalScrollBar())
        updateBottomFade();
}

// For a list 500 high in a view of 300, scrolling to 100 leaves 100 below and shows the fade;
// scrolling to 200 leaves 0 and hides it.
void PacksPanel::updateBottomFade()
{
    // More packs below the visible part: the list is taller than the view and not scrolled to its end.
    const int below = packList.getHeight() - (viewport.getViewPositionY() + viewport.getViewHeight());
    bottomFade.setVisible (below > 0);
}

// Other dragged items are skipped, and when several pack folders are dragged only the first is
// used.
juce::File PacksPanel::findPackFolder (const juce::StringArray& paths)
{
    for (const auto& p : paths)
    {
        const juce::File f (p);

        if (f.isDirectory() && f.getChildFile ("pack.xml").existsAsFile())
            return f;
    }

    return {};
}

bool PacksPanel::isInterestedInFileDrag (const juce::StringArray& paths)
{
    return findPackFolder (paths) != juce::File();
}

void PacksPanel::fileDragEnter (const juce::StringArray&, int, int)
{
    dropAnimation.restart (true);
    startAnimationTimer (50);
}

void PacksPanel::fileDragExit (const juce::StringArray&)
{
    dropAnimation.restart (false);
    startAnimationTimer (50);
}

void PacksPanel::filesDropped (const juce::StringArray& paths, int, int)
{
    // A drop does not bring a fileDragExit call, so the overlay's fade out has to be started here
    // as well.
    dropAnimation.restart (false);
    startAnimationTimer (50);

    if (auto folder = findPackFolder (paths); folder != juce::File())
    {
        juce::Logger::writeToLog ("PacksPanel: Importing dropped pack: " + folder.getFullPathName());
        engine.getPresetManager().importPack (folder);
    }
}

void PacksPanel::advanceAnimation()
{
    if (! dropAnimation.isResting())
        dropAnimation.advance (deltaSeconds);

    // The timer runs only while the overlay is fading; each drag event that changes the direction
    // starts it again.
    if (dropAnimation.isResting())
        stopTimer();

    repaint();
}
} // namespace brc
