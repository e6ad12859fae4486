/*
 * Builds the right-click menu of a parameter and the help menu, and carries out what is chosen in
 * them. The parameter menu reads the engine's connections and macro mappings when it is built and
 * gives each choosable entry an action that flips the state it saw then, so it has to be rebuilt
 * after a change. The help menu works with result numbers instead, which its builder and its
 * result handler must agree on. Its links go to a guide file searched for on disk, through an
 * opener and a locator that are shared by the whole process and can be replaced.
 */
#include "ui/toolkit/popups/ParamPopMenu.h"
#include "ui/toolkit/popups/TextWithLinkPopItem.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "graph/Connection.h"
#include "graph/NodeManager.h"
#include "params/MacroManager.h"
#include "params/ModManager.h"
#include "ui/toolkit/popups/MenuItems.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <map>

namespace brc
{
juce::String toModInputId (const juce::String& parameterId)
{
    const auto dash = parameterId.lastIndexOfChar ('-');

    // An id without a dash keeps its first letter as it is: "Drive" gives "DriveModIn", while
    // "osc1-Drive" gives "osc1-driveModIn".
    if (dash < 0)
        return parameterId + "ModIn";

    const auto head = parameterId.substring (0, dash + 1);
    const auto tail = parameterId.substring (dash + 1);
    return head + tail.substring (0, 1).toLowerCase() + tail.substring (1) + "ModIn";
}

// First collects the connections that end at the parameter's modulation input, keyed by their
// source port, then looks each source up in that map. The connection list is thus walked once,
// however many sources there are. A second connection from the same port overwrites the first, and
// a connection whose port is not among the sources yields no record.
std::vector<ModulationRecord> getModulationsFor (Engine& engine, const juce::String& parameterId)
{
    const auto modInput = toModInputId (parameterId);
    std::map<juce::String, juce::String> uuidBySource;

    for (auto* connection : engine.getNodeManager().getConnectionList().getObjects())
        if (connection != nullptr && connection->destID.get() == modInput)
            uuidBySource[connection->sourceID.get()] = connection->getUuidString();

    std::vector<ModulationRecord> records;

    for (const auto& [portId, source] : engine.getModManager().getSources())
    {
        ModulationRecord r;
        r.name = source.name;
        r.sourcePortId = source.portId;
        r.moduleId = source.moduleId;
        const auto found = uuidBySource.find (source.portId);
        r.connected = found != uuidBySource.end();
        r.connectionUuid = r.connected ? found->second : juce::String();
        records.push_back (r);
    }

    return records;
}

//==============================================================================
ParamPopMenu::ParamPopMenu (Engine& e, const juce::String& id, MacroDot* dot)
    : engine (e), parameterId (id), macroDot (dot), look (&e.getPropertyStorage())
{
    // The look is set up before update() fills the menu, and it belongs to this object.
    look.setHighlightedTextColour (Palette::accent);
    setLookAndFeel (&look);
    update();
}

ParamPopMenu::~ParamPopMenu()
{
    // The look is a member and is destroyed before the PopupMenu base, so the menu must let go of
    // it first.
    setLookAndFeel (nullptr);
}

// Fills the JUCE menu and the entries list side by side; describe() and choose() read only the
// list, so whatever is added to one has to be added to the other. The actions capture this object,
// which therefore has to live until a chosen action has run.
void ParamPopMenu::update()
{
    clear();
    entries.clear();

    auto* param = engine.getParam (parameterId);
    int count = 0;

    const auto addEntry = [this, &count] (const juce::String& text, bool ticked, std::function<void()> action)
    {
        // Takes a copy of the action, so it has to come before the move into the menu item below.
        entries.push_back ({ text, ticked, action });
        juce::PopupMenu::Item item (text);
        item.setTicked (ticked);
        item.setAction (std::move (action));
        addItem (std::move (item));
        ++count;
    };

    // An unknown or unmodulatable parameter, or an engine without sources, gets no "Modulations"
    // title either. The count then stays 0, which also drops the separator.
    if (param != nullptr && param->isModulatable())
    {
        const auto records = getModulationsFor (engine, parameterId);

        if (! records.empty())
        {
            addCustomItem (1, std::make_unique<SectionHeaderComponent> ("Modulations", Palette::textDim), nullptr,
                           "Modulations");
            entries.push_back ({ "Modulations", false, {} });
            ++count;

            for (const auto& r : records)
            {
                const auto modInput = toModInputId (parameterId);
                // The record is captured by value: the action removes or adds according to the
                // connection found while building, in step with the text and the tick the user
                // sees.
                addEntry (r.connected ? r.name + " [remove]" : r.name, r.connected, [this, r, modInput]
                {
                    auto& nodes = engine.getNodeManager();

                    if (r.connected)
                        nodes.removeConnection (r.connectionUuid);
                    else
                        nodes.addConnection (r.sourcePortId, modInput, 1.0f);
                });
            }
        }
    }

    if (count > 0)
    {
        addSeparator();
        entries.push_back ({ "---", false, {} });
    }

    // The title's id follows the rows counted so far. Three sources make 1 title + 3 entries = 4,
    // so this one gets 5; without a modulation section it gets 1. The entries themselves run
    // through their actions, not through ids.
    addCustomItem (count + 1, std::make_unique<SectionHeaderComponent> ("Macros", Palette::textDim), nullptr, "Macros");
    entries.push_back ({ "Macros", false, {} });

    for (const auto& [label, macroId] : { std::pair<const char*, const char*> { "Macro A", "macroA" },
                                           std::pair<const char*, const char*> { "Macro B", "macroB" } })
    {
        const juce::String macro (macroId);
        const bool mapped = param != nullptr && engine.getMacroManager().hasMapping (parameterId, macro);

        addEntry (mapped ? juce::String (label) + " [remove]" : juce::String (label), mapped, [this, mapped, macro]
        {
            // Looked up again when chosen, and before the transaction begins, so an id without a
            // parameter leaves the undo history alone.
            if (engine.getParam (parameterId) == nullptr)
                return;

            auto& macros = engine.getMacroManager();
            // Starts a step of its own, so one undo takes back this mapping change and not the
            // edit before it.
            engine.getUndoManager().beginNewTransaction (mapped ? "Remove macro mapping" : "Map to macro");

            if (mapped)
                macros.removeMapping (parameterId, macro, &engine.getUndoManager());
            else
                macros.addMapping (parameterId, macro, &engine.getUndoManager());
        });
    }
}

// Returns at once, while the menu is still open; the chosen action runs later on the message
// thread.
void ParamPopMenu::showFor (juce::Component* parent)
{
    showMenuAsync (juce::PopupMenu::Options().withParentComponent (parent).withMousePosition());
}

juce::StringArray ParamPopMenu::describe() const
{
    juce::StringArray texts;

    for (const auto& e : entries)
        texts.add (e.text);

    return texts;
}

// Titles and separators have an empty action and are passed over, so choose ("Macros") returns
// false. When two entries have the same text, the first one runs.
bool ParamPopMenu::choose (const juce::String& entryText)
{
    for (const auto& e : entries)
        if (e.text == entryText && e.action)
        {
            const auto action = e.action; // the action may rebuild the menu
            action();
            return true;
        }

    return false;
}

//==============================================================================
namespace HelpMenu
{
namespace
{
// One opener for the whole process, made on first use. It is handed out by reference so that
// setUrlOpener can swap it in place.
UrlOpener& opener()
{
    static UrlOpener current;
    return current;
}

std::function<juce::File()>& guideLocator()
{
    static std::function<juce::File()> current;
    return current;
}

const char* const guidePath = "share/doc/orvelle/README.md";

// The desktop's handler for the file, started without a shell, so the path is one argument
// whatever characters it holds.
void openWithDesktop (const juce::File& file)
{
    // Flags of 0 leave the viewer's output uncaptured. Starting another viewer replaces this
    // handle without ending the earlier process.
    static juce::ChildProcess viewer;

    if (! viewer.start (juce::StringArray { "xdg-open", file.getFullPathName() }, 0))
        juce::Logger::writeToLog ("HelpMenu: xdg-open did not start for " + file.getFullPathName());
}
} // namespace

juce::File findGuideFrom (const juce::File& module)
{
    // Beside the program or plug-in: <prefix>/bin/Orvelle, <prefix>/lib/vst3/Orvelle.vst3/...,
    // or the build folder's artefacts.
    for (auto folder = module.getParentDirectory(); folder.getFullPathName().isNotEmpty(); folder = folder.getParentDirectory())
    {
        // For /usr/bin/Orvelle the first try is /usr/bin/share/doc/orvelle/README.md and the
        // second /usr/share/doc/orvelle/README.md.
        const auto candidate = folder.getChildFile (guidePath);

        if (candidate.existsAsFile())
            return candidate;

        // The parent of the root is the root itself, so without this the walk would never end. The
        // root has been tried by now.
        if (folder.isRoot())
            break;
    }

    // The data folders of the desktop, where a plug-in installed under ~/.vst3 finds the
    // guide of a ~/.local install.
    juce::StringArray dataFolders;
    // An unset, empty or relative value falls back to .local/share in the home folder.
    const auto home = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    dataFolders.add (juce::File::isAbsolutePath (home) ? home
                                                       : juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                                             .getChildFile (".local/share").getFullPathName());
    const auto dirs = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    // The default given to getEnvironmentVariable covers only an unset variable; a variable that
    // is set but empty is caught here.
    dataFolders.addTokens (dirs.isNotEmpty() ? dirs : juce::String ("/usr/local/share:/usr/share"), ":", {});

    for (const auto& folder : dataFolders)
    {
        // Empty and relative parts are skipped: of "/opt/share::data:/usr/share" only the first
        // and the last are searched. juce::File expects an absolute path.
        if (! juce::File::isAbsolutePath (folder))
            continue;

        // These folders are already the "share" level, so the path lacks the "share/" that
        // guidePath begins with.
        const auto candidate = juce::File (folder).getChildFile ("doc/orvelle/README.md");

        if (candidate.existsAsFile())
            return candidate;
    }

    return {};
}

void openUrl (const juce::URL& url)
{
    // A set opener gets every address, local files included, and its return value is not used.
    if (auto& o = opener())
        o (url);
    else if (url.isLocalFile())
        openWithDesktop (url.getLocalFile());
    else
        url.launchInDefaultBrowser();
}

UrlOpener setUrlOpener (UrlOpener newOpener)
{
    auto previous = std::move (opener());
    opener() = std::move (newOpener);
    return previous;
}

juce::File findGuide()
{
    // A locator's answer is returned unchecked, so callers test that the file exists. Nothing is
    // cached: each call searches again.
    if (auto& locate = guideLocator())
        return locate();

    // The program's file, or the plug-in's shared library inside a host.
    return findGuideFrom (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

std::function<juce::File()> setGuideLocator (std::function<juce::File()> locator)
{
    auto previous = std::move (guideLocator());
    guideLocator() = std::move (locator);
    return previous;
}

bool isGuideAvailable()
{
    return findGuide().existsAsFile();
}

bool openGuide()
{
    const auto guide = findGuide();

    // Searched anew at the click, so a guide that has gone since the menu was built opens nothing.
    // True means the address was handed on, not that a viewer came up.
    if (! guide.existsAsFile())
        return false;

    openUrl (juce::URL (guide));
    return true;
}

// The numbers 3, 4 and 5 are the ones handleResult acts on; change them in both places. The menu
// does not own the look, which has to outlive it.
juce::PopupMenu build (bool helpTipsOn, juce::LookAndFeel* look)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (look);
    menu.addCustomItem (1, std::make_unique<SectionHeaderComponent> ("Need help with Orvelle?", Palette::textDim),
                        nullptr, "Need help with Orvelle?");

    if (isGuideAvailable())
    {
        menu.addItem (TextWithLinkPopItem (3, "Visit help forum, the BRC team is there daily"));
        menu.addItem (TextWithLinkPopItem (4, "Found a bug? Let us know and we'll fix it"));
    }

    menu.addItem (5, helpTipsOn ? "Don't show me the help tips when I hover" : "Show me the help tips when I hover",
                  true, false);
    return menu;
}

void handleResult (int result, PropertyStorage& storage)
{
    if (result == 3 || result == 4)
        openGuide();
    else if (result == 5)
    {
        // Flips the stored value, not the state the menu was built with. With nothing stored the
        // tips count as on, so the first choice switches them off.
        const bool on = (bool) storage.getValue (PropertyStorage::helpTipsEnabled, true);
        storage.setValue (PropertyStorage::helpTipsEnabled, ! on);
    }
}
} // namespace HelpMenu
} // namespace brc
