/*
 * Exercises the insert and master effect chain panels against the engine: a test puts effects into
 * a chain list, lets timers and messages run, then compares what the panel shows with what the
 * list holds. The fixture supplies the shared steps: add() fills a chain, makePanel() builds a
 * panel on it, settle() lets the two catch up and names() reads the order back. Chains and undo
 * history belong to the engine, not to a test, so SetUp() empties them, and some tests call it
 * again to give a loop's next case a fresh start. Checks on undo rely on add() clearing the
 * history, so what can be undone afterwards comes from the action under test. The closing tests
 * cover plain formatting and mapping functions and use no fixture.
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "core/PropertyStorage.h"
#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/fx/FXComboBox.h"
#include "ui/fx/FXIcons.h"
#include "ui/fx/FXMenu.h"
#include "ui/fx/FXPanelInner.h"
#include "ui/fx/InsertControls.h"
#include "ui/fx/InsertFX.h"
#include "ui/fx/MasterFX.h"
#include "ui/fx/MasterFXsTab.h"
#include "ui/fx/SoundPanelCallbacks.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"
#include "ui/toolkit/popups/MenuItems.h"

#include <thread>

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;

// Chain ids. A slot's module id is the chain id, a dash, the effect type and its position counted
// from one, and a parameter id adds a dash and the parameter's key, as in
// "InsertFx-InsertFx0-Crusher1-Amount". Some case tables hold references to these strings, so they
// must outlive the tests' locals.
const juce::String insert0 { "InsertFx-InsertFx0" };
const juce::String master { "MasterFx-MasterFx0" };

// The editor handed to the panels. It keeps the help text last shown, and the click test also uses
// it as a desktop window to hold a cell.
struct TestEditor : juce::Component, brc::DetachedEditorInterface
{
    TestEditor() { setSize (1000, 600); }
    // The text is copied at once: a string_view need not be null-terminated, and its characters
    // may be gone after the call.
    void showHelpText (std::string_view text, bool) override { help = juce::String (std::string (text)); }
    void hideHelpText (bool) override { help = {}; }
    juce::String help;
};

/** Records what a header tells its slot. */
struct HeaderRecorder : brc::FXOnReplaceComponent::Listener
{
    void onStateChanged (bool isOn) override { states.push_back (isOn); }
    void changeButtonClicked (bool) override { ++nameClicks; }
    std::vector<bool> states;
    int nameClicks = 0;
};

/** Records the sources of a parameter's changes. */
struct SourceRecorder : brc::AudioParam::Listener
{
    explicit SourceRecorder (brc::AudioParam& p) { p.addListener (this); }
    // Unregisters while the lock and the vector still exist, since members are destroyed after
    // this body. The parameter must outlive the recorder.
    ~SourceRecorder() override { stopListeningToAllParams(); }
    void audioParamChanged (const juce::String&, int, float, int source) override
    {
        // Tests also change parameters from a second thread, so writers and readers of the vector
        // both take this lock.
        const juce::ScopedLock sl (lock);
        sources.push_back (source);
    }
    juce::CriticalSection lock;
    std::vector<int> sources;
};

/** One menu item as the user sees it: id, shown text, tick. */
struct ShownItem
{
    int id;
    juce::String text;
    bool ticked;
};

// Reads a menu into plain values, in menu order, without descending into submenus. The iterator
// starts before the first item, so next() has to succeed before getItem() is used.
std::vector<ShownItem> shownItems (const juce::PopupMenu& menu)
{
    std::vector<ShownItem> items;
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
    {
        const auto& item = it.getItem();
        auto text = item.text;
        // An icon item draws its own text from its custom component, so that text is what the user
        // sees and it replaces the item's own.
        if (auto* icon = dynamic_cast<brc::AdjustableIconItem*> (item.customComponent.get()))
            text = icon->text;
        items.push_back ({ item.itemID, text, item.isTicked });
    }
    return items;
}

// The texts alone, in order. With skipFirst the leading item of a swap menu is left out; an empty
// list then still gives an empty array, because the start index 1 is already past the size 0.
juce::StringArray texts (const std::vector<ShownItem>& items, bool skipFirst)
{
    juce::StringArray result;
    for (size_t i = skipFirst ? 1 : 0; i < items.size(); ++i)
        result.add (items[i].text);
    return result;
}

class FxPanels : public EngineSuite
{
protected:
    // Comes to 916 px: three cells of 300 and two gaps of 8. Cell n therefore starts at x = n *
    // 308, a figure the expected bounds below are built from.
    static constexpr int panelWidth = 3 * 300 + 16; // cells of 300 px, 8 px gaps
    static constexpr int panelHeight = 500;

    void SetUp() override
    {
        // The order matters: the chains are emptied first, settle() then lets the late messages of
        // those removals arrive, and the history is cleared last so that neither the removals nor
        // their after-effects can be undone by a test.
        ignoreXErrors();
        for (int chain = 0; chain < brc::FXManager::numChains; ++chain)
        {
            auto* list = engine().getFXManager().getFXList (chain);
            while (! list->getFXs().empty())
                list->removeFx (0);
        }
        settle();
        engine().getUndoManager().clearUndoHistory();
    }

    // A test that stops at a failed assertion can leave a menu open; closing it here keeps it away
    // from the next test.
    void TearDown() override { juce::PopupMenu::dismissAllActiveMenus(); }

    // The id has to name an existing chain, since the looked-up pointer is dereferenced unchecked.
    static brc::FXList& chain (const juce::String& id) { return *engine().getFXManager().getFXList (id); }

    static juce::String names (const juce::String& id)
    {
        // Gives the effect names joined without blanks, "Chorus,Lazer", or an empty string for an
        // empty chain. These are the names held by the effects, not the menu's wording: the entry
        // shown as "EQ" reads "Eq" here.
        juce::StringArray result;
        for (auto& fx : chain (id).getFXs())
            result.add (fx->getFxName());
        return result.joinIntoString (",");
    }

    /** Lets the lists resync and every posted message arrive. */
    static void settle()
    {
        // Several rounds, so that work queued while one round's messages are handled is picked up
        // by the next. This is a short fixed span, not a wait for a condition, so fades and slides
        // need pumpUntil() or a longer run.
        for (int round = 0; round < 3; ++round)
        {
            for (int c = 0; c < brc::FXManager::numChains; ++c)
                engine().getFXManager().getFXList (c)->flushPendingResync();
            orvelle::test::runTimersFor (15);
        }
    }

    /** Adds effects as the user would, one transaction each, then lets the panels follow. */
    static void add (const juce::String& id, std::initializer_list<const char*> types)
    {
        for (const auto* type : types)
        {
            // A transaction of its own keeps an insertion from merging with the one before. The
            // index -1 appends to the end of the chain.
            engine().getUndoManager().beginNewTransaction();
            chain (id).insertFx (type, -1);
        }
        settle();
        // Cleared after settle(), so that changes arriving late are dropped too. A later canUndo()
        // or getUndoDescription() then speaks of the tested action and not of this preparation.
        engine().getUndoManager().clearUndoHistory();
    }

    // T chooses the slot class, InsertFX or MasterFX. The size is set before settling, so the
    // slots have their final bounds for a panel of 916 by 500 when the caller gets the panel.
    template <typename T>
    std::unique_ptr<brc::FXPanelInner<T>> makePanel (const juce::String& id, juce::Colour colour)
    {
        auto panel = std::make_unique<brc::FXPanelInner<T>> (engine(), editor, id, colour);
        panel->setBounds (0, 0, panelWidth, panelHeight);
        settle();
        return panel;
    }

    /** A synthetic mouse event on the component at a point given in the panel's coordinates. */
    static juce::MouseEvent eventAt (juce::Component& target, juce::Component& panel, juce::Point<int> panelPoint,
                                     juce::Point<int> downAt, bool dragged)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto t = juce::Time::getCurrentTime();
        // The handlers expect positions local to the target. Converting from panel coordinates at
        // the time of the call keeps the pointer on the intended spot of the panel even when the
        // target has moved with its slot since the press.
        const auto pos = target.getLocalPoint (&panel, panelPoint).toFloat();
        const auto down = target.getLocalPoint (&panel, downAt).toFloat();
        // The zeros are orientation, rotation and the two tilts; the target serves both as event
        // component and as originator, and the 1 is the click count. The last flag tells the
        // handler whether the pointer has moved since the press.
        return { source, pos, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0, &target,
                 &target, t, down, t, 1, dragged };
    }

    /** Drags slot `index` by its handle through the given horizontal offsets, then releases. */
    static void dragSlot (juce::Component& panel, brc::FXModuleBase& slot, std::initializer_list<int> offsets)
    {
        auto& handle = slot.dragButton;
        const auto start = panel.getLocalPoint (&handle, handle.getLocalBounds().getCentre());
        slot.mouseDown (eventAt (handle, panel, start, start, false));
        for (const int dx : offsets)
            slot.mouseDrag (eventAt (handle, panel, start + juce::Point<int> (dx, 0), start, true));
        const auto end = start + juce::Point<int> (offsets.size() > 0 ? *(offsets.end() - 1) : 0, 0);
        slot.mouseUp (eventAt (handle, panel, end, start, true));
    }

    /** Waits for the desktop's animations (the 200 ms slide of a passed slot) to end. */
    static void waitForAnimations (juce::Component& panel)
    {
        // A passed slot has in-between bounds while it slides, so the tests wait before the next
        // drag step or bounds check. Direct children of the given component are examined. The wait
        // gives up after its limit and reports nothing; the caller's own expectations show the
        // failure.
        orvelle::test::pumpUntil ([&panel] {
            for (auto* child : panel.getChildren())
                if (juce::Desktop::getInstance().getAnimator().isAnimating (child))
                    return false;
            return true;
        }, 2000);
    }

    // A member of the fixture, so it outlives the panels, which are locals of the test bodies.
    TestEditor editor;
};

//==============================================================================
TEST_F (FxPanels, ChainPanelMirrorsItsListAndMovesTheAddCell)
{
    auto panel = makePanel<brc::InsertFX> (insert0, Palette::teal);
    // A reference to the panel's own list, so the loop below sees slots come and go. A pointer to
    // a single slot is less durable, as a resync may replace the slot object.
    const auto& slots = panel->getSlots();
    auto& addCell = panel->getAddMenu();

    struct Step
    {
        const char* added;
        juce::String expectedNames;
    };
    // The steps build on each other, as the chain is not emptied in between. The first adds
    // nothing and checks the empty chain, where n is 0 and the add cell stands at x = 0; with one
    // effect it stands at 308, with two at 616.
    const Step steps[] = { { nullptr, "" }, { "Chorus", "Chorus" }, { "Lazer", "Chorus,Lazer" },
                           { "Noise", "Chorus,Lazer,Noise" } };

    for (const auto& step : steps)
    {
        if (step.added != nullptr)
            add (insert0, { step.added });

        SCOPED_TRACE (step.expectedNames);
        const int n = (int) slots.size();
        // Asserted before the loop, so that the indexes used there are valid in both the slots and
        // the chain.
        ASSERT_EQ (names (insert0), step.expectedNames);
        ASSERT_EQ (n, (int) chain (insert0).getFXs().size());

        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ (slots[(size_t) i]->getFX(), chain (insert0).getFXs()[(size_t) i].get());
            EXPECT_EQ (slots[(size_t) i]->getBounds(), juce::Rectangle<int> (i * 308, 0, 300, panelHeight));
            // A lone slot has no other to change places with, so dragging is enabled from two
            // slots on.
            EXPECT_EQ (slots[(size_t) i]->dragEnabled, n >= 2);
            EXPECT_TRUE (slots[(size_t) i]->isVisible());
        }

        if (n < 3)
        {
            EXPECT_TRUE (addCell.isVisible());
            EXPECT_EQ (addCell.getBounds(), juce::Rectangle<int> (n * 308, 0, 300, panelHeight));
        }
        else
        {
            // Full: the cell lies under the first slot, out of reach.
            EXPECT_EQ (addCell.getBounds(), slots[0]->getBounds());
            // JUCE paints children in index order and hit-tests from the top, so the smaller index
            // leaves the first slot to take the clicks.
            EXPECT_LT (panel->getIndexOfChildComponent (&addCell), panel->getIndexOfChildComponent (slots[0].get()));
        }
    }

    // Resizing lays out again without new slots; a preset change makes them all anew.
    auto* first = slots[0].get();
    // Marks the component object itself. A rebuilt slot starts with an empty property set, so the
    // mark tells old from new even if the allocator reuses the same address, which comparing
    // pointers could not.
    first->getProperties().set ("made before", true);
    panel->setBounds (0, 0, 616, 300);
    EXPECT_EQ (slots[0].get(), first);
    // (616 - 16) / 3 gives cells 200 px wide, so the second one starts at 200 + 8 = 208.
    EXPECT_EQ (slots[1]->getBounds(), juce::Rectangle<int> (208, 0, 200, 300));

    chain (insert0).sendFXPresetChanged();
    settle();
    // The slots are read from the list again here; the pointer named first must not be used after
    // the rebuild.
    ASSERT_EQ (slots.size(), 3u);
    for (auto& slot : slots)
        EXPECT_FALSE (slot->getProperties().contains ("made before"));
}

// The add menu has no leading item, unlike the swap menus, so its texts are compared from the
// first entry on. Ids count from 1 because 0 is the result JUCE gives for a dismissed menu.
TEST_F (FxPanels, AddMenuListsTheChainKindsEffectsInOrder)
{
    struct Case
    {
        const juce::String& chainId;
        juce::StringArray shown;
    };
    const Case cases[] = {
        { master, { "Delay", "EQ", "Grains", "OTT", "Reverb", "Shimmer" } },
        { insert0, { "Chorus", "Crush", "Distort", "Lazer", "Noise", "Shaper", "Tape", "Vintage" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chainId);
        brc::FXMenu menu (engine(), &chain (c.chainId), Palette::tan);
        menu.buildMenu();
        const auto items = shownItems (menu.getMenu());
        EXPECT_EQ (texts (items, false), c.shown);
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ (items[i].id, (int) i + 1);

        // Every item adds its own type; building twice gives the same table.
        const auto types = menu.getItemTypes();
        // Building again has to replace the former content; a build that added to it would change
        // the table or push its size past the number of shown texts.
        menu.buildMenu();
        EXPECT_EQ (menu.getItemTypes(), types);
        EXPECT_EQ (types.size(), (size_t) c.shown.size());
    }
}

/** The box around the pixels where two pictures of one size differ (empty when none do). */
juce::Rectangle<int> differingPixels (const juce::Image& a, const juce::Image& b)
{
    // The box grows pixel by pixel: differences at (3, 5) and (7, 6) give x 3, y 5, width 5,
    // height 2. The loops take their limits from the first picture, so both must have the same
    // size.
    juce::Rectangle<int> box;
    bool any = false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
            {
                const juce::Rectangle<int> dot (x, y, 1, 1);
                box = any ? box.getUnion (dot) : dot;
                any = true;
            }
    return box;
}

TEST_F (FxPanels, PlainAndIconMenuItemsPutTheirIconsAndTextsInOneColumn)
{
    // A menu mixes plain items (drawn by the popup look) and icon items (custom components):
    // every effect's icon and name must stand where they would in the other kind of item.
    constexpr int width = 240, height = 48;
    brc::BRCPopupLNF look (&engine().getPropertyStorage());

    const auto plain = [&] (const juce::String& text, const juce::Drawable* icon) {
        // Starts fully transparent, so whatever differs from the blank picture was drawn by the
        // item.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // The flags describe an active item that is no separator, is neither highlighted nor
        // ticked and has no submenu, so no tick, arrow or highlight adds to the ink.
        look.drawPopupMenuItem (g, { 0, 0, width, height }, false, true, false, false, false, text, {}, icon, nullptr);
        return image;
    };
    // Placed as the menu places a custom item: inset by the menu's border on both sides.
    const auto custom = [&] (const juce::String& text, const juce::Drawable* icon) {
        const int border = look.getPopupMenuBorderSize();
        auto item = brc::FXMenu::makeIconItem (icon, text, look, look.iconSize);
        item->setSize (width - 2 * border, height);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // The item paints from its own x = 0. Moving the origin by the border puts both pictures
        // into the same menu coordinates, so their boxes can be compared directly.
        g.setOrigin (border, 0);
        item->paint (g);
        return image;
    };
    const juce::Image blank (juce::Image::ARGB, width, height, true);

    for (const juce::String type : { "Noise", "Waveshaper", "Reverb", "Chorus", "Delay" })
    {
        SCOPED_TRACE (type);
        const auto icon = brc::FXIcons::createEffectIcon (type);
        ASSERT_NE (icon, nullptr);
        const juce::String text = "Noise"; // one text, so the ink must match exactly

        // The icon's ink is found by drawing without text and comparing with the blank picture;
        // the text's ink by drawing with the icon both times, so that the icon cancels out and the
        // name remains.
        const auto plainIcon = differingPixels (plain ({}, icon.get()), blank);
        const auto customIcon = differingPixels (custom ({}, icon.get()), blank);
        const auto plainText = differingPixels (plain (text, icon.get()), plain ({}, icon.get()));
        const auto customText = differingPixels (custom (text, icon.get()), custom ({}, icon.get()));

        // Without ink the boxes would be empty and sit at 0, so two items that drew nothing would
        // agree. Requiring ink in the plain pictures rules that out.
        ASSERT_FALSE (plainIcon.isEmpty());
        ASSERT_FALSE (plainText.isEmpty());
        // Icons are compared by their centres, texts by left edge, top and height. One pixel of
        // leeway absorbs rounding between the two ways of drawing.
        EXPECT_NEAR (customIcon.getCentreX(), plainIcon.getCentreX(), 1);
        EXPECT_NEAR (customIcon.getCentreY(), plainIcon.getCentreY(), 1);
        EXPECT_NEAR (customText.getX(), plainText.getX(), 1);
        EXPECT_NEAR (customText.getY(), plainText.getY(), 1);
        EXPECT_NEAR (customText.getHeight(), plainText.getHeight(), 1);
    }
}

// The panel is built on an empty chain and has to follow the changes itself. The menu result is
// passed in directly, so no menu opens on screen.
TEST_F (FxPanels, AddMenuChoiceAppendsOneUndoableEffect)
{
    auto panel = makePanel<brc::InsertFX> (insert0, Palette::teal);
    auto& addCell = panel->getAddMenu();
    add (insert0, { "Lazer" });

    addCell.buildMenu();
    // The id is looked up by type so that the test does not depend on the menu's order. Zero can
    // stand for "not found" because item ids start at 1.
    int chorusId = 0;
    for (const auto& [id, type] : addCell.getItemTypes())
        if (type == "Chorus")
            chorusId = id;
    ASSERT_NE (chorusId, 0);

    addCell.handleMenuResult (0); // dismissed
    settle();
    EXPECT_EQ (names (insert0), "Lazer");

    addCell.handleMenuResult (chorusId);
    settle();
    EXPECT_EQ (names (insert0), "Lazer,Chorus");
    ASSERT_EQ (panel->getSlots().size(), 2u);
    // The suffix 2 is the position in the chain, not a count of choruses: Lazer holds position 1.
    EXPECT_EQ (panel->getSlots()[1]->moduleInfo.id, "InsertFx-InsertFx0-Chorus2");
    EXPECT_TRUE (panel->getSlots()[1]->isEffectOn());
    EXPECT_EQ (addCell.getBounds().getX(), 616);

    auto& undo = engine().getUndoManager();
    // add() left the history empty, so this name can only come from the menu's insertion.
    EXPECT_EQ (undo.getUndoDescription(), "Add effect");
    ASSERT_TRUE (undo.undo());
    settle();
    EXPECT_EQ (names (insert0), "Lazer");
    EXPECT_EQ (panel->getSlots().size(), 1u);
    ASSERT_TRUE (undo.redo());
    settle();
    EXPECT_EQ (names (insert0), "Lazer,Chorus");
    EXPECT_EQ (panel->getSlots().size(), 2u);
}

// The cell is used without a panel here, which shows that hit area, menu placement and open flag
// are its own affair.
TEST_F (FxPanels, AddCellTakesTheMouseOnlyInItsMiddleAndDismissingAddsNothing)
{
    brc::FXMenu cell (engine(), &chain (insert0), Palette::teal);
    cell.setBounds (0, 0, 300, 500);

    struct Probe
    {
        int x, y;
        bool hits;
    };
    // In a cell of 300 by 500 the live area is the 100 px square around the centre, x 100 to 199
    // and y 200 to 299. The start edges count and the end edges do not: 100 hits while 99 and 200
    // miss.
    const Probe probes[] = { { 150, 250, true }, { 100, 200, true }, { 199, 299, true }, { 99, 250, false },
                             { 200, 250, false }, { 150, 199, false }, { 150, 300, false }, { 5, 5, false } };
    for (const auto& p : probes)
        EXPECT_EQ (cell.hitTest (p.x, p.y), p.hits) << p.x << "," << p.y;

    // Where the menu opens: up by 130 z for inserts, right 90 z and up 265 z for the master.
    const juce::Rectangle<int> screen (400, 500, 300, 500);
    cell.buildMenu();
    // The second argument is the z of the distances: 130 * 0.8 = 104 px up, and for the master 90
    // * 0.8 = 72 px right and 265 * 0.8 = 212 px up. Up is negative, as screen y grows downwards.
    EXPECT_EQ (cell.getMenuTargetArea (screen, 0.8), screen.translated (0, -104));
    brc::FXMenu masterCell (engine(), &chain (master), Palette::tan);
    masterCell.buildMenu();
    EXPECT_EQ (masterCell.getMenuTargetArea (screen, 0.8), screen.translated (72, -212));

    // A real click opens the menu; dismissing it adds nothing and clears the open flag.
    TestEditor window;
    window.addAndMakeVisible (cell);
    // The cell has to be showing for a menu to open beside it, hence a real desktop window; style
    // flags of 0 ask for no title bar or frame.
    window.addToDesktop (0);
    window.setVisible (true);
    click (cell, { 150.0f, 250.0f });
    EXPECT_TRUE (cell.isMenuOpen());
    // Gives the menu time to come up, so that the dismissal below finds it open.
    orvelle::test::runTimersFor (30);
    juce::PopupMenu::dismissAllActiveMenus();
    // The result of a dismissed menu arrives later as a message, so the flag is polled instead of
    // read at once.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&cell] { return ! cell.isMenuOpen(); }));
    settle();
    EXPECT_EQ (names (insert0), "");
    window.removeFromDesktop();
}

//==============================================================================
TEST_F (FxPanels, PowerClickSwitchesTheEffectInOneUndoStepAndTheSlotDims)
{
    add (insert0, { "Chorus", "Lazer" });
    auto panel = makePanel<brc::InsertFX> (insert0, Palette::teal);
    // The effect's own switch parameter is the reference: the click must change it, and the undo
    // must restore it.
    auto* onParam = chain (insert0).getFXs()[0]->getOnParameter();
    ASSERT_NE (onParam, nullptr);
    ASSERT_EQ (onParam->get(), 1.0f);
    // This alpha is the amount of dimming, not the opacity: 0 is fully lit and 1 fully dimmed.
    EXPECT_EQ (panel->getSlots()[0]->alpha, 0.0f);

    // triggerClick() posts the click as a message, so nothing has changed until settle() runs the
    // loop.
    panel->getSlots()[0]->header->powerButton.triggerClick();
    settle();
    EXPECT_EQ (onParam->get(), 0.0f);
    EXPECT_TRUE (engine().getUndoManager().canUndo());

    // Whether or not the slot was made anew meanwhile, it shows the effect off: dimmed, button
    // off, the name in the off colour.
    auto& slot = *panel->getSlots()[0];
    // The fade may still be running after settle(). The result of the wait is ignored because the
    // next line states the same condition and reports it with the value.
    orvelle::test::pumpUntil ([&slot] { return slot.alpha == 1.0f; });
    EXPECT_EQ (slot.alpha, 1.0f);
    EXPECT_FALSE (slot.header->powerButton.getToggleState());
    EXPECT_EQ (slot.header->labelButton->getOnPosition(), 0.0f);
    EXPECT_EQ (names (insert0), "Chorus,Lazer");

    ASSERT_TRUE (engine().getUndoManager().undo());
    settle();
    EXPECT_EQ (onParam->get(), 1.0f);
    // Taken from the list again, because the undo may have replaced the slot and left the earlier
    // reference dangling.
    auto& again = *panel->getSlots()[0];
    orvelle::test::pumpUntil ([&again] { return again.alpha == 0.0f; });
    EXPECT_EQ (again.alpha, 0.0f);
    EXPECT_TRUE (again.header->powerButton.getToggleState());
    EXPECT_EQ (again.header->labelButton->getOnPosition(), 1.0f);
}

// The header stands alone without a panel, so no rebuild of slots can hide whether it follows the
// parameter itself.
TEST_F (FxPanels, HostAutomationOfTheOnSwitchIsFollowedOnTheMessageThreadWithoutWritingBack)
{
    add (insert0, { "Chorus" });
    auto fx = chain (insert0).getFXs()[0];
    auto* onParam = fx->getOnParameter();
    ASSERT_NE (onParam, nullptr);

    brc::FXOnReplaceComponent header (engine(), fx, insert0, Palette::teal);
    HeaderRecorder recorder;
    header.addListener (&recorder);
    SourceRecorder sources (*onParam);
    ASSERT_TRUE (header.powerButton.getToggleState());

    // Joined straight away: the write is finished, yet the message loop has not run. That makes
    // the next check exact instead of a race.
    std::thread host ([onParam] { onParam->setValueNotifyingHost (0.0f); });
    host.join();
    EXPECT_TRUE (header.powerButton.getToggleState()); // nothing happens off the message thread

    orvelle::test::pumpUntil ([&header] { return ! header.powerButton.getToggleState(); });
    EXPECT_FALSE (header.powerButton.getToggleState());
    // One entry means the change was announced once, without repeats or an intermediate state.
    EXPECT_EQ (recorder.states, std::vector<bool> { false });
    EXPECT_EQ (header.labelButton->getOnPosition(), 0.0f);

    settle();
    {
        const juce::ScopedLock sl (sources.lock);
        // The control source marks writes made by the editor. If it turned up here, following the
        // host would have sent the value back to the host as a user's edit.
        for (const int s : sources.sources)
            EXPECT_NE (s, brc::ParamChangeSource::control) << "the header wrote the switch back";
    }
    EXPECT_FALSE (engine().getUndoManager().canUndo());

    // An editor write (source 1) is the header's own: it is not echoed into the button.
    onParam->setValueAndStore (1.0f, brc::ParamChangeSource::control);
    // Delivers a waiting change at once. The button staying off while the parameter is 1 thus
    // shows that the write was skipped and not merely delayed.
    header.flushPendingChange();
    EXPECT_FALSE (header.powerButton.getToggleState());
    // The recorder is declared after the header and so destroyed before it; it has to leave the
    // listener list first.
    header.removeListener (&recorder);
}

TEST_F (FxPanels, HeaderWithoutOnParameterShowsOffAndWritesNothing)
{
    // Made from a state alone and put into no chain, so it has no on parameter.
    brc::FX::Ptr unbound (new brc::FX (brc::createFxState ("Chorus")));
    brc::FXOnReplaceComponent header (engine(), unbound, insert0, Palette::teal);
    HeaderRecorder recorder;
    header.addListener (&recorder);
    EXPECT_FALSE (header.powerButton.getToggleState());

    header.powerButton.triggerClick();
    orvelle::test::runTimersFor (20);
    // The button still toggles and tells its listener, once, that it is on. What is missing is a
    // parameter to write to, so the history stays empty.
    EXPECT_EQ (recorder.states, std::vector<bool> { true });
    EXPECT_FALSE (engine().getUndoManager().canUndo());

    header.labelButton->triggerClick();
    orvelle::test::runTimersFor (20);
    EXPECT_EQ (recorder.nameClicks, 1);
    header.removeListener (&recorder);
}

// The same contract for the engine's on switch: a click is an edit the user can take back, while a
// host's change is followed without entering the history.
TEST_F (FxPanels, EngineOnSwitchClickIsAnUndoStepAndHostChangesAreNot)
{
    add (insert0, { "Chorus" });
    auto* onParam = chain (insert0).getFXs()[0]->getOnParameter();
    brc::ModuleOnParamComponent header (engine(), onParam, nullptr, Palette::teal);
    header.setBounds (0, 0, 200, 40);
    // The 24 px square is centred in the height: (40 - 24) / 2 = 8.
    EXPECT_EQ (header.powerButton.getBounds(), juce::Rectangle<int> (0, 8, 24, 24));
    ASSERT_TRUE (header.powerButton.getToggleState());

    header.powerButton.triggerClick();
    orvelle::test::runTimersFor (20);
    EXPECT_EQ (onParam->get(), 0.0f);
    EXPECT_EQ (engine().getUndoManager().getUndoDescription(), "ModuleOnParam buttonClicked");
    // Settled before clearing, so that the click leaves nothing behind which could make the
    // canUndo() check below succeed.
    settle();
    engine().getUndoManager().clearUndoHistory();

    std::thread host ([onParam] { onParam->setValueNotifyingHost (1.0f); });
    host.join();
    orvelle::test::pumpUntil ([&header] { return header.powerButton.getToggleState(); });
    EXPECT_TRUE (header.powerButton.getToggleState());
    settle();
    EXPECT_FALSE (engine().getUndoManager().canUndo());

    // Neither parameter: off, inert.
    brc::ModuleOnParamComponent bare (engine(), nullptr, nullptr, Palette::teal);
    EXPECT_FALSE (bare.powerButton.getToggleState());
    // Clicked although it has no parameter, to show that a click then does nothing that could be
    // undone.
    bare.powerButton.triggerClick();
    orvelle::test::runTimersFor (20);
    EXPECT_FALSE (engine().getUndoManager().canUndo());
}

TEST_F (FxPanels, HeaderLayoutCutsLongNamesAndCentresANarrowPowerSquare)
{
    add (insert0, { "Chorus" });
    brc::FXOnReplaceComponent header (engine(), chain (insert0).getFXs()[0], insert0, Palette::teal);
    auto& label = *header.labelButton;

    // The text is set before the bounds, so that the layout runs with it in place, and it is fixed
    // here so that the figures do not depend on the effect's own name.
    label.setButtonText ("Chorus");
    header.setBounds (0, 0, 300, 24);
    EXPECT_EQ (header.powerButton.getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_EQ (label.getX(), 24);
    EXPECT_EQ (label.getWidth(), brc::FXOnReplaceComponent::getLabelWidth (label));
    // With room to spare the label gets the width it asks for, and the chevron its full 12 px.
    EXPECT_FLOAT_EQ (label.getChevronBox().getWidth(), 12.0f);

    // Of 120 px the power square takes 24, which leaves 96 for the label. The text box gets 80 of
    // them; the other 16 go to neither text nor chevron.
    label.setButtonText ("A very long effect name that cannot fit");
    header.setBounds (0, 0, 120, 24);
    EXPECT_EQ (label.getWidth(), 96);
    EXPECT_FLOAT_EQ (label.getTextBox().getWidth(), 80.0f); // the text takes all, the caret nothing
    EXPECT_FLOAT_EQ (label.getChevronBox().getWidth(), 0.0f);

    // Narrower than the square: it keeps its 24 px and is centred, (16 - 24) / 2 = -4, so it juts
    // out equally on both sides instead of shrinking.
    header.setBounds (0, 0, 16, 24);
    EXPECT_EQ (header.powerButton.getBounds(), juce::Rectangle<int> (-4, 0, 24, 24));
}

//==============================================================================
TEST_F (FxPanels, RemoveButtonRemovesTheSlotsEffect)
{
    add (insert0, { "Chorus", "Lazer", "Noise" });
    auto panel = makePanel<brc::InsertFX> (insert0, Palette::teal);

    panel->getSlots()[0]->removeButton.triggerClick();
    settle();
    EXPECT_EQ (names (insert0), "Lazer,Noise");
    ASSERT_EQ (panel->getSlots().size(), 2u);
    // The number in the id follows the position, so Lazer moves from 2 to 1 when the effect before
    // it goes.
    EXPECT_EQ (panel->getSlots()[0]->moduleInfo.id, "InsertFx-InsertFx0-Lazer1");
    EXPECT_TRUE (panel->getAddMenu().isVisible());

    // The effect must come back in its old place at the front, not at the end of the chain.
    ASSERT_TRUE (engine().getUndoManager().undo());
    settle();
    EXPECT_EQ (names (insert0), "Chorus,Lazer,Noise");
    EXPECT_EQ (panel->getSlots().size(), 3u);
}

// Unlike the add menu, a swap menu starts with a leading item of id 1, so the types have ids from
// 2 on.
TEST_F (FxPanels, SwapMenusOfferThePositionsTypesAndReplace)
{
    add (insert0, { "Chorus", "Noise" });
    add (master, { "Reverb", "Delay" });
    auto inserts = makePanel<brc::InsertFX> (insert0, Palette::teal);
    auto masters = makePanel<brc::MasterFX> (master, Palette::tan);

    struct Case
    {
        brc::FXModuleBase* slot;
        juce::StringArray shown;
        juce::String ticked; // the only item with a tick, or empty
    };
    // A slot holding the type listed first, Chorus for inserts and Delay for the master, expects
    // no tick; Noise and Reverb, further down their lists, are ticked.
    const Case cases[] = {
        { inserts->getSlots()[0].get(), { "Chorus", "Crush", "Distort", "Lazer", "Noise", "Shaper", "Tape", "Vintage" }, {} },
        { inserts->getSlots()[1].get(), { "Chorus", "Crush", "Distort", "Lazer", "Noise", "Shaper", "Tape", "Vintage" }, "Noise" },
        { masters->getSlots()[0].get(), { "Delay", "EQ", "Grains", "OTT", "Reverb", "Shimmer" }, "Reverb" },
        { masters->getSlots()[1].get(), { "Delay", "EQ", "Grains", "OTT", "Reverb", "Shimmer" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot->moduleInfo.id);
        const auto items = shownItems (c.slot->swapMenu);
        ASSERT_FALSE (items.empty());
        EXPECT_EQ (items[0].id, 1);
        EXPECT_EQ (texts (items, true), c.shown);
        for (size_t i = 1; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].id, (int) i + 1);
            // Checks both directions: the named item must be ticked and the others must not. With
            // no name given, no item may be ticked, as none has an empty text.
            EXPECT_EQ (items[i].ticked, items[i].text == c.ticked) << items[i].text;
            // Each item leads to the module of that type at the slot's own position.
            const auto& module = c.slot->swapMenuModules.at (items[i].id);
            // The slot index counts from 0 and module ids from 1, hence the added one. Slot 1
            // leads to ids ending in 2, whichever type is picked.
            EXPECT_TRUE (module.id.endsWith (juce::String (c.slot->getSlotIndex() + 1))) << module.id;
        }
    }

    // Choosing "EQ" for the master's second slot puts the "Eq2" module there, in one step.
    auto* second = masters->getSlots()[1].get();
    second->handleSwapMenuResult (0);
    settle();
    EXPECT_EQ (names (master), "Reverb,Delay");
    // Id 3 is EQ: the leading item is 1 and Delay is 2. The slot pointer must not be used after
    // this, as the replacement may bring a new slot; the next checks go through the list.
    second->handleSwapMenuResult (3);
    settle();
    EXPECT_EQ (names (master), "Reverb,Eq");
    EXPECT_EQ (masters->getSlots()[1]->moduleInfo.id, "MasterFx-MasterFx0-Eq2");
    EXPECT_EQ (engine().getUndoManager().getUndoDescription(), "Replace effect");
    ASSERT_TRUE (engine().getUndoManager().undo());
    settle();
    EXPECT_EQ (names (master), "Reverb,Delay");
}

// At a move of 158 the dragged slot's right edge is at 458 and its neighbour starts at 308: an
// overlap of 150, half a cell, and the two change places. At 157 the overlap is 149 and the order
// stays. Larger drags go in cell steps of 308, so that one neighbour is passed at a time.
TEST_F (FxPanels, DraggingASlotGivesTheChainTheOrderShown)
{
    struct Case
    {
        const char* what;
        int slot;
        std::vector<int> offsets; // successive drag positions, pixels right of the press
        juce::String expected;
    };
    // Cells are 300 px wide with 8 px gaps: passing needs an overlap of 150 px, a move of 158.
    const Case cases[] = {
        { "released before passing", 0, { 100 }, "Chorus,Lazer,Noise" },
        { "one pixel short of half", 0, { 157 }, "Chorus,Lazer,Noise" },
        { "exactly half", 0, { 158 }, "Lazer,Chorus,Noise" },
        { "across both others", 0, { 308, 616 }, "Lazer,Noise,Chorus" },
        { "from the right to the left end", 2, { -308, -616 }, "Noise,Chorus,Lazer" },
        { "over and back again", 0, { 308, 0 }, "Chorus,Lazer,Noise" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Called by hand so that a case starts with empty chains and no history; the panel of the
        // case before is already destroyed at this point.
        SetUp();
        add (insert0, { "Chorus", "Lazer", "Noise" });
        auto panel = makePanel<brc::InsertFX> (insert0, Palette::teal);
        auto& slot = *panel->getSlots()[(size_t) c.slot];
        const auto home = slot.getBounds();

        auto& handle = slot.dragButton;
        // Worked out before the drag begins, since the handle travels with its slot. The later
        // offsets are all measured from this fixed point of the panel.
        const auto start = panel->getLocalPoint (&handle, handle.getLocalBounds().getCentre());
        slot.mouseDown (eventAt (handle, *panel, start, start, false));
        for (const int dx : c.offsets)
        {
            slot.mouseDrag (eventAt (handle, *panel, start + juce::Point<int> (dx, 0), start, true));
            // The neighbour has to reach its new place before the next position is sent, otherwise
            // the outcome would depend on how far its slide had come.
            waitForAnimations (*panel);
        }
        slot.mouseUp (eventAt (handle, *panel, start + juce::Point<int> (c.offsets.back(), 0), start, true));
        settle();

        EXPECT_EQ (names (insert0), c.expected);
        // An unchanged order must leave no undo step behind, also after passing a neighbour and
        // coming back, and the slot has to return to its old cell.
        if (c.expected == "Chorus,Lazer,Noise")
        {
            EXPECT_FALSE (engine().getUndoManager().canUndo());
            EXPECT_EQ (panel->getSlots()[(size_t) c.slot]->getBounds(), home);
        }
        else
        {
            // The panel shows the chain's order, and one undo step returns the old order.
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ (panel->getSlots()[i]->getFX(), chain (insert0).getFXs()[i].get());
            EXPECT_EQ (engine().getUndoManager().getUndoDescription(), "Move effect");
            ASSERT_TRUE (engine().getUndoManager().undo());
            settle();
            EXPECT_EQ (names (insert0), "Chorus,Lazer,Noise");
        }
    }
}

TEST_F (FxPanels, ASingleSlotCannotBeDragged)
{
    add (insert0, { "Chorus" });
    auto panel = makePanel<brc::InsertFX> (insert0, Palette::teal);
    auto& slot = *panel->getSlots()[0];
    EXPECT_FALSE (slot.dragEnabled);
    const auto home = slot.getBounds();
    auto& handle = slot.dragButton;
    const auto start = panel->getLocalPoint (&handle, handle.getLocalBounds().getCentre());
    slot.mouseDown (eventAt (handle, *panel, start, start, false));
    // The move of 300 px would be far enough to pass a neighbour, so it is the disabled drag that
    // keeps the slot in place.
    slot.mouseDrag (eventAt (handle, *panel, start + juce::Point<int> (300, 0), start, true));
    EXPECT_FALSE (slot.isDragging);
    EXPECT_EQ (slot.getBounds(), home);
}

//==============================================================================
TEST_F (FxPanels, SlotControlsMoveTheirParameters)
{
    add (insert0, { "Crusher" });
    add (master, { "Delay" });
    auto inserts = makePanel<brc::InsertFX> (insert0, Palette::teal);
    auto masters = makePanel<brc::MasterFX> (master, Palette::tan);

    // The panel hands out slots by their base class; the cast gives access to the sliders that
    // belong to this kind of slot.
    auto* insertSlot = dynamic_cast<brc::InsertFX*> (inserts->getSlots()[0].get());
    ASSERT_NE (insertSlot, nullptr);
    ASSERT_NE (insertSlot->amountSlider, nullptr);
    ASSERT_NE (insertSlot->drywetSlider, nullptr);
    auto* masterSlot = dynamic_cast<brc::MasterFX*> (masters->getSlots()[0].get());
    ASSERT_NE (masterSlot, nullptr);
    ASSERT_NE (masterSlot->drywetASlider, nullptr);
    ASSERT_NE (masterSlot->outGainSlider, nullptr);

    struct Case
    {
        juce::Component* control;
        juce::String paramId;
        juce::Point<float> from, to;
    };
    const auto& amount = *insertSlot->amountSlider;
    // Amount is dragged sideways, from 2 px inside its left edge to 2 px inside its right. The
    // other sliders are dragged upwards by 80 px, from y = 20 to y = -60, which ends above the
    // control as a real drag may.
    const Case cases[] = {
        { insertSlot->amountSlider.get(), "InsertFx-InsertFx0-Crusher1-Amount",
          { 2.0f, (float) amount.getHeight() / 2.0f }, { (float) amount.getWidth() - 2.0f, (float) amount.getHeight() / 2.0f } },
        { insertSlot->drywetSlider.get(), "InsertFx-InsertFx0-Crusher1-Drywet", { 20.0f, 20.0f }, { 20.0f, -60.0f } },
        { masterSlot->drywetASlider.get(), "MasterFx-MasterFx0-Delay1-DrywetA", { 20.0f, 20.0f }, { 20.0f, -60.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.paramId);
        auto* param = engine().getParam (c.paramId);
        ASSERT_NE (param, nullptr);
        // Starting from the bottom of the range leaves room to rise, so the final comparison
        // cannot fail merely because the parameter already stood at its maximum.
        param->setValueAndStore (param->getNormalisableRange().start, brc::ParamChangeSource::storedValueChange);
        const auto before = param->get();

        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto t = juce::Time::getCurrentTime();
        const juce::ModifierKeys down (juce::ModifierKeys::leftButtonModifier);
        auto& comp = *c.control;
        // Press, a position halfway, the end position and the release, all with the same press
        // point, as a real gesture would deliver them. The release carries no modifiers because
        // the button is up by then.
        comp.mouseDown ({ source, c.from, down, 1.0f, 0, 0, 0, 0, &comp, &comp, t, c.from, t, 1, false });
        comp.mouseDrag ({ source, (c.from + c.to) / 2.0f, down, 1.0f, 0, 0, 0, 0, &comp, &comp, t, c.from, t, 1, false });
        comp.mouseDrag ({ source, c.to, down, 1.0f, 0, 0, 0, 0, &comp, &comp, t, c.from, t, 1, true });
        comp.mouseUp ({ source, c.to, {}, 1.0f, 0, 0, 0, 0, &comp, &comp, t, c.from, t, 1, true });
        EXPECT_GT (param->get(), before);
    }
}

TEST_F (FxPanels, MixTabLaysOutCrossfaderChainAndVolume)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> chain, volume;
    };
    // The crossfader keeps 112 px and the volume 120 at the right edge, with gaps of 8. At 1000
    // the chain gets 1000 - 120 - 128 = 752. At 248 nothing is left for it, and below that its
    // width stays 0 while it moves left with the volume: at 240 the volume starts at 120 and the
    // chain at 112.
    const Case cases[] = {
        { 1000, { 120, 0, 752, 300 }, { 880, 0, 120, 300 } },
        { 248, { 120, 0, 0, 300 }, { 128, 0, 120, 300 } },
        { 240, { 112, 0, 0, 300 }, { 120, 0, 120, 300 } },
        { 200, { 72, 0, 0, 300 }, { 80, 0, 120, 300 } },
    };

    // Plain components are enough for the crossfader and the volume, as only their bounds are
    // checked; the tab takes ownership of both.
    brc::MasterFXsTab tab (engine(), editor, std::make_unique<juce::Component>(), std::make_unique<juce::Component>());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        tab.setBounds (0, 0, c.width, 300);
        EXPECT_EQ (tab.getCrossfaderPanel()->getBounds(), juce::Rectangle<int> (0, 0, 112, 300));
        EXPECT_EQ (tab.getMasterChainPanel().getBounds(), c.chain);
        EXPECT_EQ (tab.getVolumePanel()->getBounds(), c.volume);
    }
}

TEST_F (FxPanels, PanelsRenderAndScreenshotsAreWritten)
{
    add (insert0, { "Chorus", "Crusher" });
    add (master, { "Reverb", "Eq", "OTTCompressor" });
    // Switched off before the panel exists, so the second slot is built for an effect that is
    // already off.
    chain (insert0).getFXs()[1]->setOn (false);
    settle();

    auto inserts = makePanel<brc::InsertFX> (insert0, Palette::teal);
    auto masters = makePanel<brc::MasterFX> (master, Palette::tan);
    settle();
    orvelle::test::runTimersFor (200); // let the fades settle

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("fx-screenshots");
    folder.createDirectory();

    const auto insertImage = renderComponent (*inserts, panelWidth, panelHeight);
    const auto masterImage = renderComponent (*masters, panelWidth, panelHeight);

    for (const auto& [name, image] : { std::pair { "insert-chain.png", insertImage }, std::pair { "master-chain.png", masterImage } })
    {
        juce::FileOutputStream out (folder.getChildFile (name));
        // FileOutputStream opens an existing file at its end. Going back to the start and
        // truncating replaces the picture of an earlier run instead of appending to it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat png;
        EXPECT_TRUE (png.writeImageToStream (image, out));
    }

    // Slots stand on the dark slot colour with the panel colour below; the free third cell shows
    // the add cell's ink and nothing of a slot.
    EXPECT_GT (countNear (insertImage, { 20, 60, 260, 100 }, Palette::background, 2), 1000);
    EXPECT_GT (countNear (insertImage, { 20, 300, 260, 100 }, Palette::panel, 2), 1000);
    // The third cell starts at x = 616, so this area lies inside it, at a height where a slot
    // would show its dark background.
    EXPECT_EQ (countNear (insertImage, { 626, 20, 280, 120 }, Palette::background, 2), 0);
    // This is the add cell's middle square: 616 + 100 = 716 across and 200 down. Pixels clearly
    // different from black count as ink.
    EXPECT_GT (countNotNear (insertImage, { 716, 200, 100, 100 }, juce::Colours::black, 24), 30);

    // The switched-off slot's name is drawn in the off colour, the lit one's in the chain colour.
    auto& lit = *inserts->getSlots()[0]->header->labelButton;
    auto& off = *inserts->getSlots()[1]->header->labelButton;
    EXPECT_EQ (lit.getCurrentColour(), Palette::teal);
    EXPECT_EQ (off.getCurrentColour(), Palette::control);
    // The text box is local to the label. The picture was taken of the whole panel at its own
    // size, so panel coordinates are also picture coordinates.
    const auto litBox = inserts->getLocalArea (&lit, lit.getTextBox().toNearestInt());
    const auto offBox = inserts->getLocalArea (&off, off.getTextBox().toNearestInt());
    // The tolerance is wide because the smoothed edges of letters blend with the background.
    EXPECT_GT (countNear (insertImage, litBox, Palette::teal, 40), 5);
    EXPECT_EQ (countNear (insertImage, offBox, Palette::teal, 40), 0);

    // A full master chain: three slots, no free cell.
    EXPECT_EQ (masters->getSlots().size(), 3u);
    // The same third cell that showed no slot background in the insert picture must show it here.
    EXPECT_GT (countNear (masterImage, { 636, 60, 260, 100 }, Palette::background, 2), 1000);
}
//==============================================================================
TEST_F (FxPanels, ChoiceBoxWritesAndFollowsItsParameter)
{
    add (insert0, { "Chorus" });
    const juce::String typeId = "InsertFx-InsertFx0-Chorus1-Mode";
    auto* param = dynamic_cast<brc::ChoiceParam*> (engine().getParam (typeId));
    ASSERT_NE (param, nullptr);
    ASSERT_GE (param->getChoices().size(), 3);

    brc::FXComboBox box (engine(), typeId);
    // By default a box does not follow writes made by the editor. Clearing the flag lets this one
    // follow them as well, which the last check of the test compares with a box left at the
    // default.
    box.ignoreUiChanges = false;
    ASSERT_EQ (box.getNumItems(), param->getChoices().size());
    EXPECT_EQ (box.getItemText (0), param->getChoices()[0]);
    // Item ids are the choice index plus one, since a JUCE combo box uses id 0 for "nothing
    // selected".
    EXPECT_EQ (box.getSelectedId(), param->getIndex() + 1);
    // 29 px is the width of a box without items, so the texts must have added to it.
    EXPECT_GT (box.getIdealWidth(), 29);

    // Choosing writes the index with the editor's source, as one undo step.
    const int before = box.getSelectedItemIndex();
    // Chooses an index other than the current one, so that the write is a real change: 2, or 3 if
    // 2 is already selected.
    const int chosen = before == 2 ? 3 : 2;
    engine().getUndoManager().beginNewTransaction();
    // The synchronous notification makes the box write before the next line reads the parameter.
    box.setSelectedItemIndex (chosen, juce::sendNotificationSync);
    EXPECT_EQ (param->getIndex(), chosen);
    ASSERT_TRUE (engine().getUndoManager().undo());
    EXPECT_EQ (param->getIndex(), before);
    EXPECT_EQ (box.getSelectedItemIndex(), before);

    // Changes made elsewhere are followed without writing back, also from another thread.
    SourceRecorder sources (*param);
    // The recorder above was attached after the box's own write, so a control source seen from
    // here on could only be an echo. A change on this thread shows in the box at once; the one
    // from the host's thread needs the message loop.
    param->setValueAndStore (1.0f, brc::ParamChangeSource::storedValueChange);
    EXPECT_EQ (box.getSelectedItemIndex(), 1);
    // The host's call takes a value between 0 and 1, so the index 2 is converted first.
    std::thread host ([param] { param->setValueNotifyingHost (param->convertTo0to1 (2.0f)); });
    host.join();
    orvelle::test::pumpUntil ([&box] { return box.getSelectedItemIndex() == 2; });
    EXPECT_EQ (box.getSelectedItemIndex(), 2);
    {
        const juce::ScopedLock sl (sources.lock);
        for (const int s : sources.sources)
            EXPECT_NE (s, brc::ParamChangeSource::control);
    }

    // With ignoreUiChanges set, the editor's own writes are not followed.
    brc::FXComboBox stubborn (engine(), typeId);
    EXPECT_TRUE (stubborn.ignoreUiChanges);
    param->setValueAndStore (0.0f, brc::ParamChangeSource::control);
    // This box was created while the index was 2 and stays there, while the other has moved to 0.
    EXPECT_EQ (stubborn.getSelectedItemIndex(), 2);
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
}

TEST_F (FxPanels, ChoiceBoxWithoutAChoiceParameterIsInert)
{
    add (insert0, { "Crusher" });
    // Covers an id without a parameter and one whose parameter exists but is no choice. Both must
    // give a box with no parameter and no items.
    for (const auto* id : { "InsertFx-InsertFx0-Crusher1-Nothing", "InsertFx-InsertFx0-Crusher1-Amount", "" })
    {
        SCOPED_TRACE (id);
        brc::FXComboBox box (engine(), id);
        EXPECT_EQ (box.getParameter(), nullptr);
        EXPECT_EQ (box.getNumItems(), 0);
        EXPECT_EQ (box.getIdealWidth(), 29);
        // The callbacks are called directly, since without a parameter nothing else would trigger
        // them; together with the rendering they show that the missing parameter is coped with.
        box.comboBoxChanged (&box);
        box.audioParamChanged (id, 0, 1.0f, 2);
        const auto image = renderComponent (box, 120, 40);
        EXPECT_FALSE (image.isNull());
    }
    EXPECT_FALSE (engine().getUndoManager().canUndo());
}

TEST_F (FxPanels, ControlsSplitTheirAreaByTheBackgroundOffset)
{
    struct Case
    {
        int offset;
        juce::Rectangle<float> topStrip, gridArea;
    };
    // A negative offset is the height of the top strip and the grid gets the rest: -52 gives 52
    // and 448 out of 500. At -600 the strip keeps its 600 although the controls are 500 high, and
    // the grid height stops at 0 instead of turning negative.
    const Case cases[] = {
        { 0, { 0, 0, 280, 0 }, { 0, 0, 280, 500 } },
        { -52, { 0, 0, 280, 52 }, { 0, 52, 280, 448 } },
        { -432, { 0, 0, 280, 432 }, { 0, 432, 280, 68 } },
        { -600, { 0, 0, 280, 600 }, { 0, 600, 280, 0 } },
    };
    for (const auto& c : cases)
    {
        brc::FXControls controls (engine(), editor, {}, Palette::tan);
        // Set before the bounds, because the split is read right after the layout that setBounds()
        // causes.
        controls.backgroundOffset = c.offset;
        controls.setBounds (0, 0, 280, 500);
        EXPECT_EQ (controls.topStrip, c.topStrip) << c.offset;
        EXPECT_EQ (controls.gridArea, c.gridArea) << c.offset;
    }
}

TEST_F (FxPanels, InsertSlotsCarryTheirTypeBox)
{
    add (insert0, { "Crusher", "Lazer", "Chorus" });
    // Switched off before the panel is made, so the third slot has to come up dimmed without a
    // change to trigger a fade.
    chain (insert0).getFXs()[2]->setOn (false);
    settle();
    auto panel = makePanel<brc::InsertFX> (insert0, Palette::teal);

    struct Case
    {
        size_t slot;
        const char* boundTo; // null: no box
    };
    // The key of the bound parameter depends on the type: Type for Crusher, Mode for Chorus. Lazer
    // expects no box. The digit is the slot's position.
    const Case cases[] = { { 0, "InsertFx-InsertFx0-Crusher1-Type" }, { 1, nullptr }, { 2, "InsertFx-InsertFx0-Chorus3-Mode" } };
    for (const auto& c : cases)
    {
        // Casting to a reference throws when the slot is of another class, so the test fails here
        // and not at a null pointer further on.
        auto& slot = dynamic_cast<brc::InsertFX&> (*panel->getSlots()[c.slot]);
        SCOPED_TRACE (slot.moduleInfo.id);
        if (c.boundTo == nullptr)
        {
            EXPECT_EQ (slot.typeBox, nullptr);
            continue;
        }
        ASSERT_NE (slot.typeBox, nullptr);
        ASSERT_NE (slot.typeBox->getParameter(), nullptr);
        EXPECT_EQ (slot.typeBox->getParameter()->getParameterID(), c.boundTo);
        // The box sits 4 px above the bottom of the animation area and is centred across it; the
        // area has fractional coordinates, hence the rounding.
        EXPECT_EQ (slot.typeBox->getBounds().getBottom(), juce::roundToInt (slot.animationArea.getBottom()) - 4);
        EXPECT_NEAR (slot.typeBox->getBounds().getCentreX(), slot.animationArea.getCentreX(), 1.0);
        // A slot made while its effect is off shows its box dimmed at once.
        EXPECT_EQ (slot.typeBox->alpha, slot.isEffectOn() ? 0.0f : 1.0f);
    }
}
//==============================================================================
TEST_F (FxPanels, InsertPanelsBindTheirEffectsControls)
{
    struct Case
    {
        const char* type;
        juce::StringArray keys;
        const char* boxKey; // empty: none
    };
    // The keys are the endings of the parameter ids and also the names under which the controls
    // are looked up, so a renamed parameter shows up here as a missing parameter or control.
    const Case cases[] = {
        { "Chorus", { "Rate", "Depth", "Fb", "Mode" }, "Mode" },
        { "Crusher", { "Decimation", "Bitmode", "Type", "High", "Low" }, "Type" },
        { "Noise", { "Balance", "High", "Low", "Noise_type" }, "Noise_type" },
        { "TapeDrive", { "Drive", "Noise", "Wobble", "High", "Low" }, "" },
        { "TubeDistortion", { "Drive", "Type", "Blend", "Mids" }, "Type" },
        { "Waveshaper", { "Gain", "Shape", "Low", "High" }, "Shape" },
        { "Lazer", { "Shift", "Feedback", "Spread" }, "" },
        { "Vintage", { "Type", "Threshold", "Release", "Gateon" }, "Type" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        SetUp();
        add (insert0, { c.type });
        auto panel = makePanel<brc::InsertFX> (insert0, Palette::teal);
        auto& slot = dynamic_cast<brc::InsertFX&> (*panel->getSlots()[0]);
        auto* controls = dynamic_cast<brc::InsertEffectCtrls*> (slot.controls.get());
        ASSERT_NE (controls, nullptr);

        for (const auto& key : c.keys)
        {
            SCOPED_TRACE (key);
            // Tested before the control, so that a failure tells an absent engine parameter from a
            // panel that did not build its control.
            ASSERT_NE (engine().getParam (slot.moduleInfo.id + "-" + key), nullptr) << "the module lacks the parameter";
            auto* control = controls->getControl (key);
            ASSERT_NE (control, nullptr);
            EXPECT_TRUE (control->isVisible());
        }

        if (*c.boxKey != 0)
        {
            ASSERT_NE (controls->getBox(), nullptr);
            EXPECT_EQ (controls->getBox()->getParameter()->getParameterID(), slot.moduleInfo.id + "-" + c.boxKey);
        }
        else
        {
            EXPECT_EQ (controls->getBox(), nullptr);
        }

        // Shown, every control lies inside the panel (the re-centred box may overhang its row
        // by a few pixels) and none overlaps another.
        slot.setExtraControlsVisible (true, false);
        // The panel was just shown without animation, so the bounds read from here on are final
        // and need no waiting.
        const auto area = controls->getLocalBounds();
        std::vector<juce::Rectangle<int>> placed;
        for (const auto& key : c.keys)
        {
            const auto b = controls->getControl (key)->getBounds();
            const bool isBox = key == juce::String (c.boxKey);
            // The box may stick out of its row by up to 6 px above and below, so that much is
            // taken off before the test; sideways it gets no leeway.
            EXPECT_TRUE (area.contains (isBox ? b.reduced (0, 6) : b)) << key << " " << b.toString();
            EXPECT_FALSE (b.isEmpty()) << key;
            // Comparing with those placed before covers each pair once: five controls make ten
            // comparisons.
            for (const auto& other : placed)
                EXPECT_FALSE (b.intersects (other)) << key << " " << b.toString() << " / " << other.toString();
            placed.push_back (b);
        }
    }
}

TEST_F (FxPanels, AdvancedControlsToggleShowsThePanelOverTheAmountSlider)
{
    add (insert0, { "Crusher" });
    auto panel = makePanel<brc::InsertFX> (insert0, Palette::teal);
    auto& slot = dynamic_cast<brc::InsertFX&> (*panel->getSlots()[0]);
    // The positions expected below are worked out for this height, so another height should stop
    // the test here.
    ASSERT_EQ (slot.getHeight(), 500);
    ASSERT_NE (slot.controls, nullptr);

    // New: hidden in the bottom row, Amount shown.
    EXPECT_FALSE (slot.areExtraControlsVisible());
    EXPECT_FALSE (slot.controls->isVisible());
    EXPECT_TRUE (slot.amountSlider->isVisible());
    EXPECT_EQ (slot.extraControlsButton.getY(), 456);

    slot.extraControlsButton.triggerClick();
    // The click arrives as a message and flips the flag first; the slide starts with it, so the
    // test waits for the flag and then for the animation.
    orvelle::test::pumpUntil ([&slot] { return slot.areExtraControlsVisible(); });
    waitForAnimations (slot);
    EXPECT_TRUE (slot.areExtraControlsVisible());
    // The background reaches from y = 40 to the slot's bottom at 500, and the controls begin 40 px
    // inside it. The button ends 12 px short of the right edge: 256 + 32 = 288 of 300.
    EXPECT_EQ (slot.extraControlsBackground.getBounds(), juce::Rectangle<int> (0, 40, 300, 460));
    EXPECT_EQ (slot.controls->getY(), 80);
    EXPECT_EQ (slot.extraControlsButton.getBounds(), juce::Rectangle<int> (256, 52, 32, 32));
    EXPECT_TRUE (slot.controls->isVisible());
    // getAlpha() is the component's opacity in JUCE, where 1 is fully visible, the opposite sense
    // of the alpha member that holds the dimming.
    EXPECT_FLOAT_EQ (slot.controls->getAlpha(), 1.0f);
    EXPECT_FALSE (slot.amountSlider->isVisible());

    slot.extraControlsButton.triggerClick();
    orvelle::test::pumpUntil ([&slot] { return ! slot.areExtraControlsVisible(); });
    waitForAnimations (slot);
    EXPECT_EQ (slot.extraControlsBackground.getY(), 448);
    EXPECT_EQ (slot.extraControlsButton.getY(), 456);
    EXPECT_TRUE (slot.amountSlider->isVisible());
    // Hiding may come after the slide back has ended, so it is waited for separately; the
    // background must be hidden by then too.
    orvelle::test::pumpUntil ([&slot] { return ! slot.controls->isVisible(); });
    EXPECT_FALSE (slot.controls->isVisible());
    EXPECT_FALSE (slot.extraControlsBackground.isVisible());
}

TEST_F (FxPanels, ChorusModeDimsItsControlsAndTheAmountSlider)
{
    add (insert0, { "Chorus" });
    auto* mode = dynamic_cast<brc::ChoiceParam*> (engine().getParam ("InsertFx-InsertFx0-Chorus1-Mode"));
    ASSERT_NE (mode, nullptr);
    // Set before the panel is made, so the first step starts from a mode in which nothing is
    // dimmed.
    mode->setValueAndStore (0.0f, brc::ParamChangeSource::storedValueChange);
    auto panel = makePanel<brc::InsertFX> (insert0, Palette::teal);
    auto& slot = dynamic_cast<brc::InsertFX&> (*panel->getSlots()[0]);
    auto& chorus = dynamic_cast<brc::ChorusCtrls&> (*slot.controls);
    auto* rate = dynamic_cast<brc::FadingComp*> (chorus.getControl ("Rate"));
    ASSERT_NE (rate, nullptr);

    auto settleFades = [] { orvelle::test::runTimersFor (250); };
    struct Step
    {
        float modeIndex;
        bool effectOn;
        float rateDim, amountDim;
    };
    // The order of the steps counts, as the slot keeps its state from one to the next. Dimming
    // results from either cause: a fixed flavour or a slot that is off. Switching on again must
    // therefore not light controls which the flavour still holds dimmed.
    const Step steps[] = {
        { 0.0f, true, 0.0f, 0.0f },  // clean: everything lit
        { 1.0f, true, 1.0f, 1.0f },  // a fixed flavour dims rate and amount
        { 1.0f, false, 1.0f, 1.0f }, // off and on again: they stay dimmed
        { 1.0f, true, 1.0f, 1.0f },
        { 3.0f, true, 0.0f, 0.0f },  // adjustable again
        { 3.0f, false, 1.0f, 1.0f }, // and now they follow the slot's fade
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.modeIndex) + (step.effectOn ? " on" : " off"));
        mode->setValueAndStore (step.modeIndex, brc::ParamChangeSource::storedValueChange);
        // Despite the method's name the first argument is the on state: true lights the slot and
        // false dims it. The effect's own switch is not touched.
        slot.setFadedOut (step.effectOn, true);
        settleFades();
        EXPECT_FLOAT_EQ (rate->alpha, step.rateDim);
        EXPECT_FLOAT_EQ (slot.amountSlider->alpha, step.amountDim);

        // A control dimmed by the flavour says why on hover (the default flavour, Juno I, dimmed
        // them with no word); a free one says what it does.
        for (const auto* key : { "Rate", "Depth", "Fb" })
        {
            auto* control = dynamic_cast<brc::ParamControlBase*> (chorus.getControl (key));
            ASSERT_NE (control, nullptr) << key;
            // Built with an explicit length, as the help text is a view and need not end in a null
            // character.
            const juce::String help (control->helpText.data(), control->helpText.size());
            // The hint follows the mode alone. In the last step the controls are dimmed because
            // the slot is off, and the hint must not appear.
            EXPECT_EQ (help.contains ("pick Clean or Juno III"), step.modeIndex == 1.0f) << key << ": " << help;
        }

        const juce::String amountHelp (slot.amountSlider->helpText.data(), slot.amountSlider->helpText.size());
        EXPECT_EQ (amountHelp.contains ("pick Clean or Juno III"), step.modeIndex == 1.0f) << amountHelp;
    }

    // A mode change from the host's thread is followed on the message thread, not on the host's.
    ASSERT_TRUE (chorus.modeAllowsControls());
    std::thread host ([mode] { mode->setValueNotifyingHost (mode->convertTo0to1 (1.0f)); });
    host.join();
    // The host's thread has finished but no message has run, so the old answer must still hold;
    // the wait after it then sees the change arrive.
    EXPECT_TRUE (chorus.modeAllowsControls());
    EXPECT_TRUE (orvelle::test::pumpUntil ([&chorus] { return ! chorus.modeAllowsControls(); }));

    // A slot made on a chorus in a fixed flavour starts with Amount dimmed.
    mode->setValueAndStore (2.0f, brc::ParamChangeSource::storedValueChange);
    // Makes the slots anew, so the references to the slot, its controls and the rate must not be
    // used after this line.
    chain (insert0).sendFXRebuilt();
    settle();
    auto& fresh = dynamic_cast<brc::InsertFX&> (*panel->getSlots()[0]);
    // Read without settleFades(): the slider has to start out dimmed, not fade there.
    EXPECT_FLOAT_EQ (fresh.amountSlider->alpha, 1.0f);
}
TEST_F (FxPanels, AdvancedPanelsScreenshots)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("fx-screenshots");
    folder.createDirectory();
    // Three types to a group, because a chain holds three effects. Chorus appears a second time to
    // fill the last group.
    const char* const groups[][3] = { { "Chorus", "Crusher", "Noise" }, { "TapeDrive", "TubeDistortion", "Waveshaper" },
                                      { "Lazer", "Vintage", "Chorus" } };
    int n = 0;
    for (const auto& group : groups)
    {
        SetUp();
        add (insert0, { group[0], group[1], group[2] });
        auto panel = makePanel<brc::InsertFX> (insert0, Palette::orange);
        // Shown without animation, so the picture can be taken straight away.
        for (auto& slot : panel->getSlots())
            dynamic_cast<brc::InsertFX&> (*slot).setExtraControlsVisible (true, false);
        const auto image = renderComponent (*panel, panelWidth, panelHeight);
        // The counter goes up before use, so the files are numbered from 1 to 3.
        juce::FileOutputStream out (folder.getChildFile ("insert-advanced-" + juce::String (++n) + ".png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat png;
        EXPECT_TRUE (png.writeImageToStream (image, out));
        // The advanced panel covers the slot from under the header in the panel colour.
        EXPECT_GT (countNear (image, { 10, 300, 40, 20 }, Palette::panel, 2), 200);
    }
}
//==============================================================================
TEST (SoundPanelCallbacks, GainTextFollowsItsFourRules)
{
    using brc::SoundPanelCallbacks::formatGainDb;
    // The tab is part of the expected text. The sign is written as UTF-8 bytes, so it does not
    // depend on the encoding the source is read in.
    const juce::String minusInfinity = juce::String ("\t") + juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")) + " dB";
    // Magnitudes under 0.05 read as 0, those under 10 get one decimal, larger ones none, and -60
    // or less gives the infinity text. The rule is chosen before rounding: 9.99 becomes "10.0 dB"
    // and -59.96 becomes "-60 dB". Exact halves go to the even digit, so 10.5 gives 10 while 11.5
    // gives 12, and -3.25 gives -3.2.
    const std::pair<double, juce::String> cases[] = {
        { 0.0, "0 dB" },     { 0.049, "0 dB" },   { -0.049, "0 dB" },    { 0.05, "0.1 dB" },  { 9.99, "10.0 dB" },
        { -3.25, "-3.2 dB" }, { 10.2, "10 dB" },  { 10.5, "10 dB" },     { 11.5, "12 dB" },   { -59.96, "-60 dB" },
        { -60.0, minusInfinity }, { -100.0, minusInfinity }, { 24.0, "24 dB" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (formatGainDb (value), text) << value;
}

TEST (SoundPanelCallbacks, BlobAnglesGiveTheMacrosWithinTheirLimits)
{
    using brc::SoundPanelCallbacks::macrosForBlobAngles;
    // An eighth and a quarter of pi, the limits of tilt and turn at which the macros reach their
    // ends.
    constexpr float pi8 = 0.3926991f, pi4 = 0.7853982f;
    struct Case
    {
        float tilt, turn, a, b;
    };
    // The first macro falls with the tilt and the second rises with the turn, both from 0.5 in the
    // middle. Half the tilt limit gives 0.5 - 0.25 = 0.25, and half the turn limit to the negative
    // side also 0.25. Angles beyond the limits are held at 0 or 1.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.5f, 0.5f }, { -pi8, -pi4, 1.0f, 0.0f }, { pi8, pi4, 0.0f, 1.0f },
        { -1.0f, -2.0f, 1.0f, 0.0f }, { 3.0f, 5.0f, 0.0f, 1.0f }, { pi8 / 2.0f, -pi4 / 2.0f, 0.25f, 0.25f },
    };
    for (const auto& c : cases)
    {
        const auto [a, b] = macrosForBlobAngles (c.tilt, c.turn);
        EXPECT_NEAR (a, c.a, 1.0e-6f) << c.tilt;
        EXPECT_NEAR (b, c.b, 1.0e-6f) << c.turn;
    }
}

TEST (SoundPanelCallbacks, ModuleDisplayNames)
{
    using namespace brc::SoundPanelCallbacks;
    // The number at the end is dropped before the name is looked up, and a type without a name of
    // its own is shown as it is. The lookup heeds case: "Crusher2" becomes "Crush", while
    // "crusher1" only loses its digit.
    const std::pair<const char*, const char*> cases[] = {
        { "Crusher2", "Crush" }, { "Chorus1", "Chorus" }, { "TubeDistortion3", "Distort" },
        { "MultiSampler1", "Instrument" }, { "crusher1", "crusher" },
    };
    for (const auto& [instance, shown] : cases)
        EXPECT_EQ (displayNameForModule (moduleTypeOfInstance (instance)), shown) << instance;
}
} // namespace
