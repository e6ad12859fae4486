#include "standalone/StandaloneTestSupport.h"

#include "core/Engine.h"
#include "core/PluginProcessor.h"
#include "core/PropertyStorage.h"
#include "standalone/StandaloneFilterWindow.h"
#include "support/TestSupport.h"
#include "ui/editor/PluginEditor.h"
#include "ui/toolkit/AudioMidiSettingsLAF.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
using namespace standalonetest;

class FilterWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (XTestDisplay::get().isAvailable()) << "needs an X display: run the tests under xvfb-run";
        xErrorsAtStart = XTestDisplay::get().getNumErrors();
        settings = makeSettingsFile ("window");
    }

    void TearDown() override
    {
        window = nullptr;
        orvelle::test::flushMessages();
        syncJuceDisplay();
        EXPECT_EQ (XTestDisplay::get().getNumErrors(), xErrorsAtStart)
            << "X error " << XTestDisplay::get().getLastErrorCode() << " for request "
            << XTestDisplay::get().getLastErrorRequest();
    }

    void makeWindow()
    {
        window = std::make_unique<StandaloneFilterWindow> ("Orvelle", juce::Colours::black, settings.get(), juce::String(),
                                                           nullptr, juce::Array<StandaloneFilterWindow::PluginInOuts> { StandaloneFilterWindow::PluginInOuts { 0, 2 } },
                                                           false);
        window->onCloseRequested = [this] { ++closeRequests; };
        window->setVisible (true);
        ASSERT_TRUE (orvelle::test::pumpUntil ([this] { return window->getPeer() != nullptr && window->isShowing(); }));
        orvelle::test::flushMessages();
    }

    static juce::Rectangle<int> primaryUserArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<StandaloneFilterWindow> window;
    int closeRequests = 0;
    int xErrorsAtStart = 0;
};

//==============================================================================
struct PositionCase
{
    const char* label;
    std::optional<int> windowX, windowY;
    enum Expect
    {
        centred,
        exact,
        keptOnScreen
    } expect;
};

void PrintTo (const PositionCase& c, std::ostream* os)
{
    *os << c.label;
}

class WindowPositionTest : public FilterWindowTest,
                           public ::testing::WithParamInterface<PositionCase>
{
};

TEST_P (WindowPositionTest, PlacesTheWindowFromTheSavedPosition)
{
    const auto& param = GetParam();

    if (param.windowX)
        settings->setValue ("windowX", *param.windowX);

    if (param.windowY)
        settings->setValue ("windowY", *param.windowY);

    makeWindow();
    const auto bounds = window->getBounds();
    const auto area = primaryUserArea();

    switch (param.expect)
    {
        case PositionCase::centred:
            EXPECT_NEAR (bounds.getCentreX(), area.getCentreX(), 1);
            EXPECT_NEAR (bounds.getCentreY(), area.getCentreY(), 1);
            break;

        case PositionCase::exact:
            EXPECT_EQ (bounds.getPosition(), juce::Point<int> (*param.windowX, *param.windowY));
            break;

        case PositionCase::keptOnScreen:
            EXPECT_TRUE (area.contains (bounds) || bounds.getWidth() > area.getWidth() || bounds.getHeight() > area.getHeight())
                << bounds.toString() << " in " << area.toString();
            EXPECT_GE (bounds.getX(), area.getX());
            EXPECT_GE (bounds.getY(), area.getY());
            break;
    }

    // The position the window has is the one it leaves behind.
    const auto position = window->getPosition();
    window = nullptr;
    EXPECT_EQ (settings->getIntValue ("windowX", -1), position.getX());
    EXPECT_EQ (settings->getIntValue ("windowY", -1), position.getY());
}

INSTANTIATE_TEST_SUITE_P (SavedPositions, WindowPositionTest,
                          ::testing::Values (PositionCase { "none", {}, {}, PositionCase::centred },
                                             PositionCase { "onlyX", 120, {}, PositionCase::centred },
                                             PositionCase { "onlyY", {}, 90, PositionCase::centred },
                                             PositionCase { "xIsTheUnsetValue", -100, 90, PositionCase::centred },
                                             PositionCase { "both", 20, 30, PositionCase::exact },
                                             PositionCase { "farRightAndBelow", 20000, 20000, PositionCase::keptOnScreen },
                                             PositionCase { "farLeftAndAbove", -5000, -5000, PositionCase::keptOnScreen }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.label); });

//==============================================================================
TEST_F (FilterWindowTest, ShowsTheEditorUnderAnOptionsMenu)
{
    makeWindow();

    auto* content = dynamic_cast<StandaloneFilterWindow::MainContentComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    ASSERT_NE (content->getEditor(), nullptr);
    EXPECT_EQ (content->getEditor(), window->getAudioProcessor()->getActiveEditor());
    EXPECT_EQ (content->getEditor()->getParentComponent(), content);

    // The product's editor, with its main window built.
    auto* editor = dynamic_cast<brc::PluginEditor*> (content->getEditor());
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->getMainWindow(), nullptr);
    EXPECT_NE (editor->getMainWindow()->getTopBar(), nullptr);
    ASSERT_NE (window->getMenuBarComponent(), nullptr);
    EXPECT_EQ (window->getMenuBarComponent()->getHeight(), 20);
    EXPECT_FALSE (window->isResizable());

    // The content is at least the editor and follows it.
    EXPECT_GE (content->getHeight(), content->getEditor()->getHeight());
    content->getEditor()->setSize (800, 600);
    EXPECT_EQ (content->getWidth(), 800);
    EXPECT_EQ (content->getHeight(), 600);

    EXPECT_EQ (window->getMenuBarNames(), juce::StringArray ("Options"));

    juce::StringArray texts;
    juce::Array<int> ids;

    const auto options = window->getMenuForIndex (0, "Options");

    for (juce::PopupMenu::MenuItemIterator it (options); it.next();)
    {
        texts.add (it.getItem().text);
        ids.add (it.getItem().itemID);
    }

    EXPECT_EQ (texts, juce::StringArray ("Audio & Midi Settings", "Reset Orvelle"));
    EXPECT_EQ (ids, juce::Array<int> (1, 2));
    EXPECT_EQ (window->getMenuForIndex (1, "").getNumItems(), 0);

    auto& commands = window->getCommandManager();
    ASSERT_NE (commands.getCommandForID (1), nullptr);
    EXPECT_EQ (commands.getCommandForID (1)->description, "Shows the audio & midi settings");
    EXPECT_EQ (commands.getCommandForID (2)->shortName, "Reset");
    EXPECT_EQ (commands.getCommandForID (2)->categoryName, "Options");
    EXPECT_TRUE (commands.getCommandForID (2)->defaultKeypresses.isEmpty());

    juce::ApplicationCommandTarget::InvocationInfo unknown (99);
    EXPECT_FALSE (window->perform (unknown));

    // Command 1 opens the settings dialog.
    EXPECT_TRUE (commands.invokeDirectly (1, false));
    EXPECT_NE (window->getPluginHolder()->getSettingsDialog(), nullptr);
}

/** A zoom chosen in the settings grows the window from where it stands; it never leaves the
    window larger than the display's work area nor hanging over its edge. */
TEST_F (FilterWindowTest, AZoomNeverPushesTheWindowOffTheScreen)
{
    const auto area = primaryUserArea();
    settings->setValue ("windowX", area.getX() + 40);
    settings->setValue ("windowY", area.getBottom() - 700);
    makeWindow();

    auto* content = dynamic_cast<StandaloneFilterWindow::MainContentComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    auto* editor = dynamic_cast<brc::PluginEditor*> (content->getEditor());
    ASSERT_NE (editor, nullptr);

    for (const float zoom : { 1.0f, 1.8f, 0.5f })
    {
        editor->setZoom (zoom);
        // The window follows the editor's new size through posted resizes.
        orvelle::test::pumpUntil ([&] { return area.contains (window->getBounds()); });
        orvelle::test::flushMessages();
        const auto bounds = window->getBounds();
        EXPECT_TRUE (area.contains (bounds)) << zoom << ": " << bounds.toString() << " in " << area.toString();
        EXPECT_GE (editor->getZoom(), 0.5f);
        EXPECT_LE (editor->getZoom(), zoom);
    }
}

TEST_F (FilterWindowTest, CloseSavesThePluginStateThenAsksToQuit)
{
    makeWindow();
    ASSERT_FALSE (settings->containsKey ("filterState"));

    window->closeButtonPressed();
    EXPECT_EQ (closeRequests, 1);
    EXPECT_TRUE (settings->containsKey ("filterState"));

    window = nullptr;

    for (auto* key : { "windowX", "windowY", "filterState", "audioSetup", "shouldMuteInput" })
        EXPECT_TRUE (settings->containsKey (key)) << key;
}

TEST_F (FilterWindowTest, ResetGivesAFreshProcessorAndEditorOnTheSameDevice)
{
    settings->setValue ("filterState", makeMarkedProcessorState ("before reset").toBase64Encoding());
    settings->setValue ("windowX", 140);
    settings->setValue ("windowY", 70);
    makeWindow();

    auto counters = std::make_shared<OfflineDeviceType::Counters>();
    auto& devices = window->getDeviceManager();
    devices.addAudioDeviceType (std::make_unique<OfflineDeviceType> (counters));
    devices.setCurrentAudioDeviceType (OfflineDeviceType::typeName, true);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return counters->callbacks.load() > 3; }));

    // The restore is applied on the message loop.
    juce::MemoryBlock state;
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
    {
        window->getAudioProcessor()->getStateInformation (state);
        return readProcessorStateMarker (state) == "before reset";
    }));

    const juce::Component::SafePointer<juce::Component> oldContent (window->getContentComponent());
    const auto position = window->getPosition();
    auto* holder = window->getPluginHolder();
    auto* device = devices.getCurrentAudioDevice();
    const auto opens = counters->opens.load();

    // Through the command, as the menu item does.
    ASSERT_TRUE (window->getCommandManager().invokeDirectly (StandaloneFilterWindow::resetCommand, false));

    EXPECT_FALSE (settings->containsKey ("filterState"));
    EXPECT_EQ (oldContent.getComponent(), nullptr);
    ASSERT_NE (window->getAudioProcessor(), nullptr);

    orvelle::test::flushMessages();
    window->getAudioProcessor()->getStateInformation (state);
    EXPECT_NE (readProcessorStateMarker (state), "before reset") << "the new processor must start fresh";

    auto* content = dynamic_cast<StandaloneFilterWindow::MainContentComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getEditor(), window->getAudioProcessor()->getActiveEditor());

    EXPECT_EQ (window->getPluginHolder(), holder);
    EXPECT_EQ (window->getPosition(), position);
    EXPECT_EQ (devices.getCurrentAudioDevice(), device);
    EXPECT_EQ (counters->opens.load(), opens);
    EXPECT_EQ (holder->player.getCurrentProcessor(), window->getAudioProcessor());

    const auto callbacks = counters->callbacks.load();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return counters->callbacks.load() > callbacks + 3; }));
    EXPECT_EQ (window->getAudioProcessor()->getSampleRate(), 48000.0);

    // The settings dialog still works afterwards.
    EXPECT_TRUE (window->getCommandManager().invokeDirectly (StandaloneFilterWindow::showAudioSettingsCommand, false));
    ASSERT_NE (holder->getSettingsDialog(), nullptr);
    EXPECT_EQ (&holder->getSettingsDialog()->getContentComponent()->getLookAndFeel(),
               static_cast<juce::LookAndFeel*> (holder->getSettingsLookAndFeel()));
}

} // namespace

//==============================================================================
/** One queued note event: its kind, note number and velocity. */
struct Note
{
    int kind, note, velocity;

    bool operator== (const Note& other) const
    {
        return kind == other.kind && note == other.note && velocity == other.velocity;
    }
};

static void PrintTo (const Note& note, std::ostream* os)
{
    *os << "kind " << note.kind << " note " << note.note << " velocity " << note.velocity;
}

using Notes = std::vector<Note>;

/** Keys typed on the X server (xdotool, through the XTEST extension) into the window. */
class KeyboardPlayingTest : public FilterWindowTest
{
protected:
    void SetUp() override
    {
        // Typed keys must reach the window within the test's short waits; the software OpenGL
        // of a virtual display paints the whole editor on every repaint and would delay them.
        brc::PluginEditor::setOpenGLAllowed (false);
        FilterWindowTest::SetUp();
        makeWindow();
        ASSERT_NE (window->getPeer(), nullptr);
        windowId = juce::String ((juce::uint64) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle());

        // The pointer rests on the window, so the keyboard focus follows it even without a
        // window manager.
        const auto bounds = window->getScreenBounds();
        // (No --sync: xdotool would wait for a movement that never comes when the pointer
        // already is there.)
        ASSERT_TRUE (runXdotool ({ "mousemove", juce::String (bounds.getCentreX() + 7), juce::String (bounds.getCentreY() + 5) }));
        ASSERT_TRUE (runXdotool ({ "windowfocus", "--sync", windowId }));
        window->toFront (true);
        ASSERT_TRUE (orvelle::test::pumpUntil ([this] { return window->hasKeyboardFocus (true); }))
            << "the window did not get the keyboard focus";

        // Without a running device the queued events stay where the audio thread would take
        // them, so the tests can read them (a machine with a sound card would drain them).
        window->getDeviceManager().closeAudioDevice();
    }

    void TearDown() override
    {
        // Never leave a key down on the server for the next test.
        runXdotool ({ "keyup", "s", "v", "b", "l", "Shift_L" });
        FilterWindowTest::TearDown();
        brc::PluginEditor::setOpenGLAllowed (true);
    }

    /** Types through xdotool. The keys reach the window later, through the X server and the
        message loop: a check waits for their effect (typedUntil), or for a marker typed after
        them (queued notes and octave stand still until the marker's own notes arrive). */
    static bool type (const juce::StringArray& arguments) { return runXdotool (arguments); }

    /** Types, then waits until the typed keys have had the effect. */
    static bool typedUntil (const juce::StringArray& arguments, const std::function<bool()>& effect)
    {
        return runXdotool (arguments) && orvelle::test::pumpUntil (effect);
    }

    /** Types "s" (C in the keyboard's octave) as a marker and waits for its two notes: every key
        typed before it has then been handled. The marker's note-on and note-off, or an empty
        list when they never came. */
    Notes typeMarker()
    {
        const auto before = queuedNotes().size();

        if (! typedUntil ({ "key", "s" }, [&] { return queuedNotes().size() >= before + 2; }))
            return {};

        const auto notes = queuedNotes();
        return { notes.begin() + (long) before, notes.end() };
    }

    /** The notes queued, once there are at least that many. */
    Notes notesOnceThereAre (size_t count)
    {
        orvelle::test::pumpUntil ([&] { return queuedNotes().size() >= count; });
        return queuedNotes();
    }

    brc::Engine& engine() const
    {
        return dynamic_cast<PluginProcessor&> (*window->getAudioProcessor()).getEngine();
    }

    /** The note events waiting in the engine's user-interface queue; each must be a computer-
        keyboard event (channel byte 16, position 0). */
    std::vector<Note> queuedNotes() const
    {
        auto& queue = engine().getUiEventQueue();
        const juce::ScopedLock lock (queue.lock);
        std::vector<Note> notes;

        for (const auto& event : queue.events)
        {
            EXPECT_EQ ((int) event.channel, 16);
            EXPECT_EQ (event.getSamplePosition(), 0);
            notes.push_back ({ (int) event.kind, event.getNoteNumber(), event.getVelocity() });
        }

        return notes;
    }

    juce::String windowId;
};

TEST_F (KeyboardPlayingTest, KeysTypedIntoTheWindowQueueNotesForTheEngine)
{
    ASSERT_TRUE (queuedNotes().empty());

    ASSERT_TRUE (type ({ "keydown", "s" }));
    EXPECT_EQ (notesOnceThereAre (1), (Notes { { 22, 60, 88 } }));

    ASSERT_TRUE (type ({ "keyup", "s" }));
    ASSERT_TRUE (type ({ "keydown", "l" }));
    ASSERT_TRUE (type ({ "keyup", "l" }));
    const Notes played { { 22, 60, 88 }, { 23, 60, 0 }, { 22, 72, 88 }, { 23, 72, 0 } };
    EXPECT_EQ (notesOnceThereAre (4), played);

    // t lies between the two groups of black keys and plays nothing: the marker typed after it
    // follows the four notes at once.
    ASSERT_TRUE (type ({ "key", "t" }));
    EXPECT_EQ (typeMarker(), (Notes { { 22, 60, 88 }, { 23, 60, 0 } }));
    const auto all = queuedNotes();
    EXPECT_EQ (Notes (all.begin(), all.begin() + 4), played);
}

TEST_F (KeyboardPlayingTest, PlayedNotesFollowTheChordPaletteOctave)
{
    auto& storage = engine().getPropertyStorage();
    storage.setValue (brc::PropertyStorage::chordPaletteOctave, 0);

    ASSERT_TRUE (type ({ "key", "s" }));
    EXPECT_EQ (notesOnceThereAre (2), (Notes { { 22, 24, 88 }, { 23, 24, 0 } }));
    storage.removeValue (brc::PropertyStorage::chordPaletteOctave);
}

TEST_F (KeyboardPlayingTest, OctaveKeysShiftThePlayedNotes)
{
    ASSERT_TRUE (type ({ "key", "v" }));
    ASSERT_TRUE (type ({ "key", "s" }));
    ASSERT_TRUE (type ({ "key", "b" }));
    ASSERT_TRUE (type ({ "key", "b" }));
    ASSERT_TRUE (type ({ "key", "s" }));

    EXPECT_EQ (notesOnceThereAre (4), (Notes { { 22, 48, 88 }, { 23, 48, 0 }, { 22, 72, 88 }, { 23, 72, 0 } }));
}

TEST_F (KeyboardPlayingTest, ShiftEndsTheNoteOfAHeldKey)
{
    ASSERT_TRUE (type ({ "keydown", "s" }));
    ASSERT_TRUE (type ({ "keydown", "Shift_L" }));
    EXPECT_EQ (notesOnceThereAre (2), (Notes { { 22, 60, 88 }, { 23, 60, 0 } }));

    // The key going up after Shift ends nothing more: the marker's notes come next.
    ASSERT_TRUE (type ({ "keyup", "s" }));
    ASSERT_TRUE (type ({ "keyup", "Shift_L" }));
    EXPECT_EQ (typeMarker(), (Notes { { 22, 60, 88 }, { 23, 60, 0 } }));
    EXPECT_EQ (queuedNotes().size(), 4u);
}

TEST_F (KeyboardPlayingTest, LosingTheFocusEndsHeldNotes)
{
    ASSERT_TRUE (type ({ "keydown", "s" }));
    ASSERT_TRUE (type ({ "keydown", "d" }));
    ASSERT_EQ (notesOnceThereAre (2), (Notes { { 22, 60, 88 }, { 22, 62, 88 } }));

    // Another window takes the keyboard while both keys are still down. It counts the key
    // changes it gets, so the test knows when the later key-ups have arrived there.
    struct KeyChanges : juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }
        bool keyStateChanged (bool isKeyDown, juce::Component*) override { ups += isKeyDown ? 0 : 1; return false; }
        int ups = 0;
    } changes;

    juce::DocumentWindow other ("Other", juce::Colours::grey, 0, true);
    other.setBounds (20, 20, 200, 120);
    other.setWantsKeyboardFocus (true);
    other.addKeyListener (&changes);
    other.setVisible (true);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return other.getPeer() != nullptr && other.isShowing(); }));
    const auto otherId = juce::String ((juce::uint64) (juce::pointer_sized_uint) other.getPeer()->getNativeHandle());
    ASSERT_TRUE (type ({ "windowfocus", otherId }));
    other.toFront (true);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! window->hasKeyboardFocus (true); }));

    EXPECT_EQ (notesOnceThereAre (4), (Notes { { 22, 60, 88 }, { 22, 62, 88 }, { 23, 60, 0 }, { 23, 62, 0 } }));

    // The keys going up later, elsewhere, end nothing twice.
    ASSERT_TRUE (typedUntil ({ "keyup", "s", "d" }, [&] { return changes.ups >= 2; }));
    orvelle::test::flushMessages();
    EXPECT_EQ (queuedNotes().size(), 4u);
    EXPECT_TRUE (window->getComputerKeyboard().getNotesHeld().isZero());
    other.removeKeyListener (&changes);
}

TEST_F (KeyboardPlayingTest, ResetForgetsTheNotesOfTheOldEngine)
{
    ASSERT_TRUE (type ({ "keydown", "s" }));
    ASSERT_EQ (notesOnceThereAre (1).size(), 1u);

    window->resetToDefaultState();
    window->getDeviceManager().closeAudioDevice();
    EXPECT_TRUE (window->getComputerKeyboard().getNotesHeld().isZero());
    EXPECT_TRUE (queuedNotes().empty()) << "the fresh engine starts with an empty queue";

    // The fresh engine never saw the note start, so it gets no note-off for it: the marker's
    // notes are the first it gets.
    window->grabKeyboardFocus();
    ASSERT_TRUE (type ({ "keyup", "s" }));
    EXPECT_EQ (typeMarker(), (Notes { { 22, 60, 88 }, { 23, 60, 0 } }));
    EXPECT_EQ (queuedNotes().size(), 2u);
}

TEST_F (KeyboardPlayingTest, OctaveKeysTypedIntoTheWindowStepTheKeyboardOctave)
{
    const auto& keyboard = window->getComputerKeyboard();
    ASSERT_EQ (keyboard.getKeyboardOctave(), 2);

    EXPECT_TRUE (typedUntil ({ "key", "v" }, [&] { return keyboard.getKeyboardOctave() == 1; }));

    ASSERT_TRUE (type ({ "key", "b" }));
    EXPECT_TRUE (typedUntil ({ "key", "b" }, [&] { return keyboard.getKeyboardOctave() == 3; }));

    // Held down, the key steps once, however long it is held: the server's auto-repeat sends
    // more presses of a key that is down without releasing it, as these repeated presses do.
    // The marker typed after the release sounds in the fourth octave (C6).
    ASSERT_TRUE (type ({ "keydown", "b", "keydown", "b", "keydown", "b", "keydown", "b" }));
    ASSERT_TRUE (type ({ "keyup", "b" }));
    EXPECT_EQ (typeMarker(), (Notes { { 22, 84, 88 }, { 23, 84, 0 } }));
    EXPECT_EQ (keyboard.getKeyboardOctave(), 4);
}
