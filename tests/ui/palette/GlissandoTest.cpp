// Glides over the keyboard area with the mouse, as the desktop delivers them: a window on the
// desktop gets pointer moves, presses, drags and releases through its peer, so JUCE decides which
// component hears what (no enter or exit while a button is held, the pressed key's exit only
// after the release). The notes are heard through the engine (the voices it starts), the keys'
// glow and drawers are stepped on the animation clock, and the legend and the help bar are read
// back.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "chords/TransformerPlayer.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/SettingsManager.h"
#include "core/NoteNames.h"
#include "support/TestSupport.h"
#include "ui/editor/EditorInterface.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/Keyboard.h"
#include "ui/palette/KeyboardLegend.h"
#include "ui/palette/VerticalKeyboard.h"

#include <gtest/gtest.h>

#include <set>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
struct Queued
{
    int kind, note, position;
    bool operator== (const Queued& o) const { return kind == o.kind && note == o.note && position == o.position; }
};

std::ostream& operator<< (std::ostream& os, const Queued& q) { return os << "{" << q.kind << " " << q.note << " @" << q.position << "}"; }

/** The keys in a window of their own that records what they ask of the help bar. */
struct KeysHost : juce::Component,
                  DetachedEditorInterface
{
    explicit KeysHost (Engine& engine) : area (engine), legend (engine)
    {
        addAndMakeVisible (legend);
        addAndMakeVisible (area);
        setBounds (0, 0, 1144, 240);
        legend.setBounds (0, 0, 700, 58);
        area.setBounds (0, 70, 1144, 162);
        legend.linkKeyboard (&area);
        legend.syncFromSettings();
    }

    void showHelpText (std::string_view text, bool) override { help.add ("show " + juce::String (std::string (text))); }
    void hideHelpText (bool) override { help.add ("hide"); }
    void hideHelpTextAfter (int ms, bool) override { help.add ("hide after " + juce::String (ms)); }

    Keyboard area;
    KeyboardLegend legend;
    juce::StringArray help;
};

struct GlideFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    juce::int64 now = 1000000;
    std::unique_ptr<KeysHost> host;
    juce::Array<ChordItem*> chords;

    void SetUp() override
    {
        orvelle::uitest::ignoreXErrors();
        AnimationTimer::setClockForTesting ([this] { return now; });
        manager.setChordMode (true);
        manager.setMomentaryMode (false);
        manager.getTransformerPlayer().deactivate();
        auto& chordPalette = manager.getPalette();
        chordPalette.clear();

        for (const auto& notes : { juce::Array<int> { 60, 64, 67 }, juce::Array<int> { 62, 65, 69 }, juce::Array<int> { 64, 67, 71 } })
        {
            Chord chord;
            chord.notes = notes;
            chord.root = notes[0];
            chords.add (ChordItem::createFromChord (chordPalette, chord, 120.0f));
        }

        host = std::make_unique<KeysHost> (rig.engine());
        host->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        host->setVisible (true);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return palette().getWhiteKey (2).getChord() == chords[2]; }));
        heard();
    }

    void TearDown() override
    {
        mouse ({ 1100, 20 }, false);
        host.reset();
        manager.getTransformerPlayer().deactivate();
        AnimationTimer::setClockForTesting (nullptr);
        orvelle::test::flushMessages();
    }

    ChordPaletteKeyboard& palette() { return host->area.getPaletteKeyboard(); }
    ChromaticKeyboard& chromatic() { return host->area.getChromaticKeyboard(); }
    bool lit (int note) { return host->legend.findKey (note)->isHighlighted(); }

    /** A mouse event through the window's peer, as the desktop would deliver it. */
    void mouse (juce::Point<int> p, bool down)
    {
        auto* peer = host->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto mods = down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    /** The middle of a key's playing body, in window pixels. */
    juce::Point<int> on (juce::Component& key, int bodyY)
    {
        return host->getLocalPoint (&key, juce::Point<int> (key.getWidth() / 2, bodyY));
    }

    juce::Point<int> onWhite (int slot) { return on (palette().getWhiteKey (slot), 36); }
    juce::Point<int> onBlack (int slot) { return on (palette().getBlackKey (slot), 44); }

    /** What the keys queued for the engine since the last look (left for the engine to take). */
    std::vector<Queued> queued()
    {
        auto& queue = rig.engine().getUiEventQueue();
        const juce::ScopedLock lock (queue.lock);
        std::vector<Queued> out;

        for (int i = seen; i < queue.events.getNumEvents(); ++i)
        {
            const auto& e = queue.events[i];
            out.push_back ({ e.kind, e.data1, e.getSamplePosition() });
        }

        seen = queue.events.getNumEvents();
        return out;
    }

    /** The notes of the voices the engine started over enough blocks for a strum to finish. */
    std::multiset<int> heard()
    {
        probeLog().clear();
        seen = 0;

        for (int i = 0; i < 120; ++i)
            rig.processBlock (256);

        std::multiset<int> notes;

        for (int i = 0; i < std::min (probeLog().numStarts, ProbeLog::capacity); ++i)
            notes.insert (probeLog().starts[(size_t) i].note);

        return notes;
    }

    /** Moves the animation clock on and waits for the keys' timers to catch up. */
    bool after (int ms, const std::function<bool()>& condition)
    {
        now += ms;
        return orvelle::test::pumpUntil (condition);
    }

    int seen = 0;
};
} // namespace

TEST_F (GlideFixture, AGlideOverWhiteAndBlackKeysPlaysEachKeyAndMovesTheHoverWithThePointer)
{
    auto& first = palette().getWhiteKey (0);  // C3, chord 1
    auto& second = palette().getWhiteKey (1); // D3, chord 2
    auto& third = palette().getWhiteKey (2);  // E3, chord 3
    auto& strum = palette().getBlackKey (1);  // D#3, the strum transformer

    // Pointed at (no button), the first key glows, shows its help text, its legend key and chord.
    mouse (onWhite (0), false);
    ASSERT_TRUE (after (400, [&] { return first.getHoverValue() == 1.0f && first.getDrawerSlide().getAmount() == 1.0f; }));
    EXPECT_TRUE (lit (60));
    EXPECT_TRUE (host->help.contains ("show " + first.getHelpText())) << host->help.joinIntoString (" | ");
    EXPECT_EQ (chromatic().getShownChord(), chords[0]);

    mouse (onWhite (0), true);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 22, 60, 1 } }));
    EXPECT_EQ (heard(), (std::multiset<int> { 60, 64, 67 }));

    // Onto the second key: the press is handed over (the first key ends its own chord, fades,
    // clears its legend key and closes its drawer) and the second sounds as the glide key.
    mouse (onWhite (1), true);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 23, 60, 1 }, { 18, 62, 1 } }));
    EXPECT_EQ (heard(), (std::multiset<int> { 62, 65, 69 }));
    EXPECT_EQ (palette().getReleasedKey(), &first);
    EXPECT_FALSE (lit (60));
    EXPECT_TRUE (lit (62)) << "the key passed over highlights its legend key";
    EXPECT_TRUE (host->help.contains ("show " + second.getHelpText()));
    EXPECT_EQ (chromatic().getShownChord(), chords[1]) << "the chromatic keyboard follows the glide";
    ASSERT_TRUE (after (400, [&] { return first.getHoverValue() == 0.0f && first.getDrawerSlide().getAmount() == 0.0f; }))
        << "the released key fades and closes its drawer";
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return second.getHoverValue() == 1.0f && second.getDrawerSlide().getAmount() == 1.0f; }))
        << "the glide key glows and offers its drawer";

    // Onto the strum key: a black key's glide note switches its transformer on.
    mouse (onBlack (1), true);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 19, 62, 1 }, { 18, 63, 1 } }));
    heard();
    EXPECT_EQ (manager.getTransformerPlayer().getActiveKey(), 63);
    EXPECT_FALSE (lit (62));
    EXPECT_TRUE (lit (63));
    EXPECT_EQ (host->help[host->help.size() - 1], "show " + strum.getHelpText());
    EXPECT_EQ (chromatic().getShownChord(), nullptr);
    ASSERT_TRUE (after (400, [&] { return strum.getHoverValue() == 1.0f && second.getHoverValue() == 0.0f; }));

    // Between the keys nothing new sounds; onto the third key its chord plays, strummed.
    mouse (onWhite (2).withY (onBlack (1).y - 50), true);
    EXPECT_TRUE (queued().empty());
    EXPECT_EQ (palette().getHoverKey(), nullptr);
    mouse (onWhite (2), true);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 19, 63, 1 }, { 18, 64, 1 } }));
    EXPECT_EQ (heard(), (std::multiset<int> { 64, 67, 71 }));
    EXPECT_EQ (manager.getTransformerPlayer().getActiveKey(), 63) << "a latched transformer stays on";

    // Letting go ends the glide key. The first key's exit, which JUCE sends only now, changes
    // nothing: the third key keeps its help text, its legend key and its chord on display.
    mouse (onWhite (2), false);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 19, 64, 1 } }));
    EXPECT_FALSE (first.isPressed());
    EXPECT_TRUE (lit (64));
    EXPECT_FALSE (lit (60));
    EXPECT_EQ (host->help[host->help.size() - 1], "show " + third.getHelpText()) << host->help.joinIntoString (" | ");
    EXPECT_EQ (chromatic().getShownChord(), chords[2]);
    EXPECT_EQ (first.getHoverValue(), 0.0f) << "no flash of the released key";

    // 50 ms later the keyboard forgets the released key.
    EXPECT_EQ (palette().getReleasedKey(), &first);
    palette().getReleasedKeyClear().step (0.049);
    EXPECT_EQ (palette().getReleasedKey(), &first);
    palette().getReleasedKeyClear().step (0.002);
    EXPECT_EQ (palette().getReleasedKey(), nullptr);

    // Leaving the keys clears what the last one showed.
    mouse ({ 1100, 20 }, false);
    EXPECT_FALSE (lit (64));
    EXPECT_EQ (chromatic().getShownChord(), nullptr);
    EXPECT_EQ (host->help[host->help.size() - 1], "hide after 200");
    EXPECT_TRUE (heard().empty()) << "nothing left sounding";
}

TEST_F (GlideFixture, AGlideThatComesBackToThePressedKeyPlaysItAgainAndKeepsItsHighlight)
{
    auto& first = palette().getWhiteKey (0);
    mouse (onWhite (0), false);
    mouse (onWhite (0), true);
    mouse (onWhite (1), true);
    mouse (onWhite (0), true);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 22, 60, 1 }, { 23, 60, 1 }, { 18, 62, 1 }, { 19, 62, 1 }, { 18, 60, 1 } }));
    EXPECT_EQ (palette().getGlideKey(), &first);
    EXPECT_TRUE (lit (60));

    // Released over it: it stays highlighted while the pointer rests there.
    mouse (onWhite (0), false);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 19, 60, 1 } }));
    EXPECT_TRUE (lit (60));
    ASSERT_TRUE (after (100, [&] { return first.getHoverValue() == 1.0f; }));
}

TEST_F (GlideFixture, AGlideFromATransformerKeyHandsItsPressOver)
{
    // Momentary mode: the strum key sounds only while held, and a glide off it lets it go.
    manager.setMomentaryMode (true);
    auto& strum = palette().getBlackKey (1);
    mouse (onBlack (1), false);
    mouse (onBlack (1), true);
    heard();
    EXPECT_EQ (manager.getTransformerPlayer().getActiveKey(), 63);

    mouse (onWhite (2), true);
    EXPECT_EQ (manager.getTransformerPlayer().getActiveKey(), -1) << "the handed-over press ends its transformer";
    EXPECT_EQ (queued(), (std::vector<Queued> { { 18, 64, 1 } }));
    EXPECT_EQ (heard(), (std::multiset<int> { 64, 67, 71 }));
    EXPECT_EQ (palette().getReleasedKey(), &strum);
    EXPECT_FALSE (lit (63));
    EXPECT_TRUE (lit (64));

    mouse (onWhite (2), false);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 19, 64, 1 } }));
    EXPECT_EQ (manager.getTransformerPlayer().getActiveKey(), -1);
}

TEST_F (GlideFixture, AGlideOverTheChromaticKeysHandsThePressOverAndClearsTheLegendAtOnce)
{
    auto& c = chromatic().getKey (60);
    auto& cSharp = chromatic().getKey (61);
    auto& d = chromatic().getKey (62);
    const auto onKey = [&] (ChromaticKey& key) { return on (key, key.isBlack() ? key.getHeight() - 20 : 36); };

    mouse (onKey (c), false);
    ASSERT_TRUE (after (100, [&] { return c.getHoverValue() == 1.0f; }));
    EXPECT_TRUE (lit (60));
    EXPECT_TRUE (host->help.contains ("show Play a note"));

    mouse (onKey (c), true);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 16, 60, 0 } }));
    EXPECT_EQ (heard(), (std::multiset<int> { 60 }));

    mouse (onKey (cSharp), true);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 17, 60, 0 }, { 16, 61, 1 } }));
    EXPECT_EQ (heard(), (std::multiset<int> { 61 }));
    EXPECT_EQ (chromatic().getReleasedKey(), &c);
    EXPECT_FALSE (lit (60)) << "the pressed key gives up its legend key when the glide leaves it";
    ASSERT_TRUE (after (100, [&] { return c.getHoverValue() == 0.0f; })) << "and fades";

    mouse (onKey (d), true);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 17, 61, 1 }, { 16, 62, 1 } }));
    EXPECT_EQ (heard(), (std::multiset<int> { 62 }));
    chromatic().refreshDisplay();
    host->legend.refreshKeyStates();
    EXPECT_TRUE (d.isNoteOn()) << "the glide note lights its key";
    EXPECT_TRUE (host->legend.findKey (62)->isNoteOn()) << "and its legend key";

    const int helpBefore = host->help.size();
    mouse (onKey (d), false);
    EXPECT_EQ (queued(), (std::vector<Queued> { { 17, 62, 1 } }));
    EXPECT_FALSE (lit (60));
    EXPECT_LT (host->help.indexOf ("hide after 200", false, helpBefore), 0)
        << "the released key's late exit is ignored: " << host->help.joinIntoString (" | ");
    EXPECT_EQ (c.getHoverValue(), 0.0f);

    chromatic().getReleasedKeyClear().step (0.05);
    EXPECT_EQ (chromatic().getReleasedKey(), nullptr);
    EXPECT_TRUE (heard().empty());
}

TEST_F (GlideFixture, ReleasingAllKeysClosesDrawersClearsSelectionsAndTellsTheHeader)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    palette().addChangeListener (&counter);
    auto& arp = palette().getBlackKey (2);
    palette().showTransformerDialog (arp.getNote());
    ASSERT_TRUE (arp.isSelected());
    palette().getWhiteKey (1).getDrawerSlide().show();
    ASSERT_TRUE (after (400, [&] { return palette().getWhiteKey (1).getDrawerSlide().getAmount() == 1.0f; }));

    palette().releaseAllKeys();
    EXPECT_FALSE (arp.isSelected());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return counter.count == 1; }));
    ASSERT_TRUE (after (400, [&] { return palette().getWhiteKey (1).getDrawerSlide().getAmount() == 0.0f
                                          && arp.getDrawerSlide().getAmount() == 0.0f; }));
    palette().removeChangeListener (&counter);
}

TEST (KeyboardNoteNames, EveryKeyboardNamesMiddleCAsC3)
{
    // One numbering for the chromatic keys, the legend's range, the keys beside the chords
    // editor's roll and the root-note field: note 60 is C3.
    struct Case { int note; const char* name; };

    for (const auto& c : { Case { 60, "C3" }, Case { 61, "C#3" }, Case { 48, "C2" }, Case { 24, "C0" }, Case { 107, "B6" },
                           Case { 12, "C-1" }, Case { 0, "C-2" }, Case { 127, "G8" } })
        EXPECT_EQ (keyboardNoteName (c.note), c.name) << c.note;

    EXPECT_EQ (keyboardNoteName (70, false), "A#");

    for (const int c : { 24, 48, 60, 72, 96 })
        EXPECT_EQ (VerticalKeyboard::keyLabel (c), keyboardNoteName (c)) << c;
}

TEST_F (GlideFixture, TheLegendRangeTheChromaticKeysAndTheRollAgreeOnOctaves)
{
    // The first C the viewport shows is the one the legend's range starts with, on every page.
    auto& viewport = host->area.getViewport();

    for (int page = 0; page <= 4; ++page)
    {
        rig.engine().getSettingsManager().getUiState().setProperty (ids::keyboardViewportFirstOctave, page, nullptr);
        const int firstVisible = viewport.getViewPositionX();
        int firstC = -1;

        for (int n = ChromaticKeyboard::lowestNote; n <= ChromaticKeyboard::highestNote && firstC < 0; n += 12)
            if (chromatic().getKey (n).getX() >= firstVisible)
                firstC = n;

        ASSERT_GE (firstC, 0);
        EXPECT_TRUE (host->legend.getRangeText().startsWith (chromatic().getKey (firstC).getOctaveLabel() + " to ")) << host->legend.getRangeText();
    }

    // The palette's first chord key is C3 there, and its chord's root sits on the roll's C3 row.
    EXPECT_EQ (chromatic().getKey (palette().getWhiteKey (0).getNote()).getOctaveLabel(), "C3");
    EXPECT_EQ (VerticalKeyboard::keyLabel (chords[0]->getNotes().chord.notes[0]), "C3");
}
