#pragma once

#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brc
{
class Engine;
class MacroDot;
class PropertyStorage;

/** The modulation input port that drives a parameter: the last "-" part gets its first letter
    lower-cased and "ModIn" appended ("...-Drive" gives "...-driveModIn"). */
juce::String toModInputId (const juce::String& parameterId);

/** One modulation source as the parameter menu lists it for one parameter. */
struct ModulationRecord
{
    juce::String name, sourcePortId, moduleId;
    bool connected = false;
    juce::String connectionUuid;
};

/** Every modulation source of the engine, in source order, with whether (and by which
    connection, the last one found) it already drives the parameter's modulation input. */
std::vector<ModulationRecord> getModulationsFor (Engine& engine, const juce::String& parameterId);

/**
    The right-click menu of every parameter-bound control: a "Modulations" section (one entry
    per modulation source, when the parameter is modulatable) and a "Macros" section ("Macro A",
    "Macro B"); entries already connected are ticked and end in " [remove]". Choosing an entry
    connects or disconnects at once through the undoable model operations. An id that names no
    parameter gives only the macro entries, whose actions then change nothing.

    Message thread only.
*/
class ParamPopMenu : public juce::PopupMenu
{
public:
    ParamPopMenu (Engine& engine, const juce::String& parameterId, MacroDot* dot);
    virtual ~ParamPopMenu();

    /** Rebuilds the entries from the current connections and mappings. */
    void update();

    /** Shows the menu at the mouse, inside the parent (the editor's main window), asynchronously. */
    void showFor (juce::Component* parent);

    /** The entry texts in order (section headers by their text, separators as "---"). Tests. */
    juce::StringArray describe() const;

    /** Runs the action of the entry with that text as if it had been chosen; false when none. */
    bool choose (const juce::String& entryText);

    Engine& engine;
    juce::String parameterId;
    MacroDot* macroDot;

private:
    struct Entry
    {
        juce::String text;
        bool ticked = false;
        std::function<void()> action;
    };

    std::vector<Entry> entries;
    BRCPopupLNF look;
};

/**
    The help bar's "?" menu: the links to the guide and the help-tips switch (settings key 15,
    "helpTipsEnabled"). Every outside link of the editor (the logo, this menu, "Get Support", the
    preset menu's pack link) opens the guide shipped with the install, the README in
    share/doc/orvelle, as a local file in the desktop's viewer; without a guide on the machine
    those links are left out. They go through one replaceable opener, so tests record the
    address instead of starting a program.
*/
namespace HelpMenu
{
using UrlOpener = std::function<bool (const juce::URL&)>;

/** Replaces the opener (empty: the desktop's handler). Returns the previous one. */
UrlOpener setUrlOpener (UrlOpener opener);

/** Opens the address through the opener (the desktop's handler when none is set). Message
    thread. */
void openUrl (const juce::URL& address);

/** The installed guide: "share/doc/orvelle/README.md" under a folder that holds the program or
    plug-in (the install prefix, or the build folder), else under the XDG data folders
    ($XDG_DATA_HOME, default ~/.local/share, then $XDG_DATA_DIRS, default /usr/local/share and
    /usr/share). A file that does not exist when there is none. Message thread. */
juce::File findGuide();

/** The same search from the given program or plug-in file. */
juce::File findGuideFrom (const juce::File& module);

/** Where the guide is looked for, replaced (tests); an empty function restores the search.
    Returns the previous one. */
std::function<juce::File()> setGuideLocator (std::function<juce::File()> locator);

bool isGuideAvailable();

/** Opens the guide through the opener; false (and nothing opened) without one. */
bool openGuide();

/** Builds the menu for the current help-tips state (the two guide links only with a guide). */
juce::PopupMenu build (bool helpTipsOn, juce::LookAndFeel* look);

/** What choosing result 3, 4 or 5 does; other results nothing. */
void handleResult (int result, PropertyStorage& storage);
} // namespace HelpMenu
} // namespace brc
