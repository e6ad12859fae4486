#pragma once

#include "ui/editor/About.h"
#include "ui/editor/GraphicsSub.h"
#include "ui/editor/NotesSub.h"
#include "ui/editor/VoiceSub.h"
#include "ui/toolkit/controls/MoreButtons.h"
#include "ui/toolkit/looks/MenuStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace brc
{
class EditorInterface;

/** The menu column of the "Settings" tab: "Interface Settings", "Note Settings", "Voice
    Settings", with a marker beside the selected entry. */
class GeneralSettingsMenu : public juce::Component
{
public:
    enum Selection
    {
        interface = 0,
        note = 1,
        voice = 3
    };

    GeneralSettingsMenu (Engine& engine, std::function<void (Selection)> onSelect);

    void select (Selection s);
    void paint (juce::Graphics&) override;
    void resized() override;

    Engine& engine;
    std::function<void (Selection)> onSelect;
    int current = 0;
    std::array<std::unique_ptr<Button>, 3> buttons;
};

/** The "Settings" tab: the menu and the selected sub-page. */
class GeneralSettings : public juce::Component
{
public:
    GeneralSettings (Engine& engine, EditorInterface& editor);

    void show (GeneralSettingsMenu::Selection s);
    void resized() override;

    Engine& engine;
    std::unique_ptr<GeneralSettingsMenu> menu;
    std::unique_ptr<GraphicsSub> interfacePage;
    std::unique_ptr<NotesSub> notePage;
    std::unique_ptr<VoiceSub> voicePage;
};

/** The tabs "Settings" and "About" with an accent underline that slides under the selected
    tab. */
class SettingsTabs : public juce::TabbedComponent
{
public:
    class SelectedTabIndicator : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    SettingsTabs (Engine& engine, EditorInterface& editor);
    ~SettingsTabs() override;

    void currentTabChanged (int newIndex, const juce::String& newName) override;

    std::unique_ptr<GeneralSettings> settingsPage;
    std::unique_ptr<About> aboutPage;
    Engine& engine;
    std::unique_ptr<TabbedLookAndFeel> tabLook;
    std::unique_ptr<SelectedTabIndicator> underline;
};

/** Page 2 of the main window: a rounded dark panel around the settings tabs. */
class SettingsPanel : public juce::Component,
                      public juce::ActionBroadcaster
{
public:
    SettingsPanel (Engine& engine, EditorInterface& editor);

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    SettingsTabs tabs;
    Engine& engine;
};
} // namespace brc
