/*
 * Builds the settings page as nested containers: a rounded panel holds two tabs, and the first tab
 * holds a menu beside three sub-pages. A menu click runs select, which updates the buttons and the
 * marker and reports through onSelect to GeneralSettings::show, where the matching sub-page is
 * made visible. The sub-pages exist from construction on and share one rectangle, so switching
 * needs no layout. When the panel becomes visible, it has the interface and note pages reread
 * their settings.
 */
#include "ui/editor/SettingsPanel.h"

#include "core/Colours.h"

namespace brc
{
GeneralSettingsMenu::GeneralSettingsMenu (Engine& e, std::function<void (Selection)> callback)
    : engine (e), onSelect (std::move (callback))
{
    const char* names[] = { "Interface Settings", "Note Settings", "Voice Settings" };
    // Same order as the names. The enum value cannot serve as the button index, because voice is 3
    // while its button is number 2.
    const Selection selections[] = { interface, note, voice };

    for (int i = 0; i < 3; ++i)
    {
        buttons[(size_t) i] = std::make_unique<Button> (names[i], 32.0f, 5);
        // The first entry starts switched on, matching current = 0 and the one sub-page
        // GeneralSettings shows at first.
        buttons[(size_t) i]->setToggleState (i == 0, juce::dontSendNotification);
        const auto s = selections[i];
        buttons[(size_t) i]->onClick = [this, s] { select (s); };
        addAndMakeVisible (*buttons[(size_t) i]);
    }
}

void GeneralSettingsMenu::select (Selection s)
{
    current = s;
    // Maps the selection to its button: interface 0, note 1, voice 3 to 2.
    const int index = s == voice ? 2 : (int) s;

    for (int i = 0; i < 3; ++i)
        buttons[(size_t) i]->setToggleState (i == index, juce::dontSendNotification);

    if (onSelect)
        onSelect (s);

    repaint();
}

void GeneralSettingsMenu::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x33f1f1f1));
    g.drawLine ((float) getWidth() - 1.0f, 12.0f, (float) getWidth() - 1.0f, (float) getHeight());

    const int index = current == voice ? 2 : current;
    // current is a plain int, so the index is held to the three buttons before the array is read.
    const auto& b = *buttons[(size_t) juce::jlimit (0, 2, index)];
    const int c = b.getY() + b.getHeight() / 2;
    g.setColour (Palette::accent);
    // The marker is centred on the selected button and sits just left of the divider line. With
    // the note button at y 72 and 48 high, c is 96 and the marker runs from 81 to 111.
    g.fillRect (getWidth() - 5, c - 15, 4, 30);
}

void GeneralSettingsMenu::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;

    for (auto& b : buttons)
        box.items.add (juce::FlexItem (*b).withHeight (48));

    box.performLayout (juce::Rectangle<int> (0, 24, getWidth(), juce::jmax (0, getHeight() - 48)));
}

//==============================================================================
GeneralSettings::GeneralSettings (Engine& e, EditorInterface& editor) : engine (e)
{
    // The menu calls back only from select, not while it is being built, so show is not reached
    // before the sub-pages below exist.
    menu = std::make_unique<GeneralSettingsMenu> (engine, [this] (GeneralSettingsMenu::Selection s) { show (s); });
    addAndMakeVisible (*menu);
    interfacePage = std::make_unique<GraphicsSub> (engine, editor);
    notePage = std::make_unique<NotesSub> (engine);
    voicePage = std::make_unique<VoiceSub> (engine, editor);
    addAndMakeVisible (*interfacePage);
    addChildComponent (*notePage);
    addChildComponent (*voicePage);
}

void GeneralSettings::show (GeneralSettingsMenu::Selection s)
{
    interfacePage->setVisible (s == GeneralSettingsMenu::interface);
    notePage->setVisible (s == GeneralSettingsMenu::note);
    voicePage->setVisible (s == GeneralSettingsMenu::voice);
}

void GeneralSettings::resized()
{
    const int w = getWidth(), h = getHeight();
    const int m = juce::jmin (w, 200);
    menu->setBounds (0, 12, m, juce::jmax (0, h - 12));
    // The page keeps 32 pixels free on either side: at 1000 x 600 the menu is 200 wide and the
    // page is 736 x 552 at (232, 24).
    const juce::Rectangle<int> page (m + 32, 24, juce::jmax (0, w - m - 64), juce::jmax (0, h - 48));

    for (juce::Component* c : { (juce::Component*) interfacePage.get(), (juce::Component*) notePage.get(), (juce::Component*) voicePage.get() })
        c->setBounds (page);
}

//==============================================================================
void SettingsTabs::SelectedTabIndicator::paint (juce::Graphics& g)
{
    g.fillAll (Palette::accent);
}

SettingsTabs::SettingsTabs (Engine& e, EditorInterface& editor)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), engine (e)
{
    setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x00000000));
    tabLook = std::make_unique<TabbedLookAndFeel>();
    getTabbedButtonBar().setLookAndFeel (tabLook.get());
    setTabBarDepth (40);
    setOutline (0);

    settingsPage = std::make_unique<GeneralSettings> (engine, editor);
    aboutPage = std::make_unique<About> (engine);
    // The false leaves ownership with the unique_ptr members; the tab component must not delete
    // the pages.
    addTab ("Settings", juce::Colour (0x00000000), settingsPage.get(), false);
    addTab ("About", juce::Colour (0x00000000), aboutPage.get(), false);
    setCurrentTabIndex (0, false);

    for (int i = 0; i < getNumTabs(); ++i)
        if (auto* b = getTabbedButtonBar().getTabButton (i))
            b->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    underline = std::make_unique<SelectedTabIndicator>();
    addAndMakeVisible (*underline);
    underline->setBounds (0, 40, 140, 3);
}

SettingsTabs::~SettingsTabs()
{
    // The tab bar belongs to the base class and outlives the members, so it has to let go of the
    // look and the pages before they are destroyed.
    getTabbedButtonBar().setLookAndFeel (nullptr);
    clearTabs();
}

void SettingsTabs::currentTabChanged (int newIndex, const juce::String&)
{
    auto* page = getCurrentContentComponent();

    // Adding the first tab already calls this from the constructor, before the underline exists
    // and the page has a size; there is nothing to animate then.
    if (page == nullptr || page->getWidth() == 0 || underline == nullptr)
        return;

    auto& animator = juce::Desktop::getInstance().getAnimator();
    page->setAlpha (0.0f);
    animator.animateComponent (page, page->getBounds(), 1.0f, 200, false, 1.0, 1.0);
    // Each tab counts as 140 pixels, the underline's own width, so "About" (index 1) moves it to x
    // = 140. That step has to stay equal to the width of the tabs.
    animator.animateComponent (underline.get(), underline->getBounds().withX (newIndex * 140), 1.0f, 200, false, 1.0, 1.0);
}

//==============================================================================
SettingsPanel::SettingsPanel (Engine& e, EditorInterface& editor) : tabs (e, editor), engine (e)
{
    addAndMakeVisible (tabs);
}

void SettingsPanel::paint (juce::Graphics& g)
{
    g.setColour (Palette::background);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
}

void SettingsPanel::visibilityChanged()
{
    // Opening the page shows what other instances may have written meanwhile.
    if (isVisible())
    {
        tabs.settingsPage->interfacePage->refreshFromSettings();
        tabs.settingsPage->notePage->refreshFromSettings();
    }
}

void SettingsPanel::resized()
{
    tabs.setBounds (48, 48, juce::jmax (0, getWidth() - 96), juce::jmax (0, getHeight() - 96));
}
} // namespace brc
