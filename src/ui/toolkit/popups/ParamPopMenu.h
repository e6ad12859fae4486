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
    The help bar's "?" menu: the forum and support links and the help-tips switch (settings key
    15, "helpTipsEnabled"). The links go through one replaceable opener, so tests record the
    address instead of starting a browser.
*/
namespace HelpMenu
{
inline const juce::String forumUrl { "https://forum.orvelle.example/community" };
inline const juce::String supportUrl { "https://orvelle.example/support" };
inline const juce::String homeUrl { "https://orvelle.example" };

using UrlOpener = std::function<bool (const juce::URL&)>;

/** Replaces the opener (empty: the system browser). Returns the previous one. */
UrlOpener setUrlOpener (UrlOpener opener);

/** Opens the address through the opener (the system browser when none is set). Every web
    link of the editor (logo, help menu, support button) goes through here. Message thread. */
void openUrl (const juce::String& address);

/** Builds the menu for the current help-tips state. */
juce::PopupMenu build (bool helpTipsOn, juce::LookAndFeel* look);

/** What choosing result 3, 4 or 5 does; other results nothing. */
void handleResult (int result, PropertyStorage& storage);
} // namespace HelpMenu
} // namespace brc
