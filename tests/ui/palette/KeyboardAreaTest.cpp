// The keyboard area and the keyboard legend on a real engine: the chromatic keyboard's viewport
// and the legend's window share one scroll position (either moves the other, wheel and drag
// gestures snap to whole pages), the area's layout, the legend's chord octaves and numbers, its
// key states from the engine's keyboard state, and the legend highlights the keys ask for.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/BrcKeyboardState.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/Message.h"
#include "core/PropertyStorage.h"
#include "core/SettingsManager.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/palette/Keyboard.h"
#include "ui/palette/KeyboardLegend.h"
#include "ui/palette/PageSnapPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
juce::MouseEvent dragEvent (juce::Component& c, float x, float downX)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position (x, 10.0f);
    return juce::MouseEvent (source, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, { downX, 10.0f }, now, 1, x != downX);
}

juce::MouseWheelDetails wheel (float dx, float dy, bool inertial = false)
{
    juce::MouseWheelDetails w;
    w.deltaX = dx;
    w.deltaY = dy;
    w.isReversed = false;
    w.isSmooth = true;
    w.isInertial = inertial;
    return w;
}

struct KeyboardAreaFixture : ::testing::Test
{
    EngineRig rig;
    Engine& engine = rig.engine();
    ChordManager& manager = engine.getChordManager();
    juce::ValueTree ui = engine.getSettingsManager().getUiState();
    std::unique_ptr<Keyboard> area;
    std::unique_ptr<KeyboardLegend> legend;

    /** The snap's clock (seconds): the test steps it, so a drag's speed is what the test says. */
    double clock = 100.0;

    void SetUp() override
    {
        PageSnapPosition::setClock ([this] { return clock; });
        manager.setChordMode (true);
        area = std::make_unique<Keyboard> (engine);
        area->setBounds (0, 0, 1144, 162);
        legend = std::make_unique<KeyboardLegend> (engine);
        legend->setBounds (0, 0, 700, 58);
        legend->linkKeyboard (area.get());
        legend->syncFromSettings();
    }

    void TearDown() override
    {
        legend.reset();
        area.reset();
        engine.getPropertyStorage().setValue (PropertyStorage::chordPaletteOctave, 3);
        orvelle::test::flushMessages();
        PageSnapPosition::setClock (nullptr);
    }

    /** Waits while the snap runs on its timer, the clock going on 20 ms at each look. */
    bool snapsUntil (const std::function<bool()>& condition)
    {
        return orvelle::test::pumpUntil ([&] { clock += 0.02; return condition(); });
    }

    // The share of its travel the viewport shows now.
    double viewportProportion()
    {
        auto& viewport = area->getViewport();
        const int travel = area->getChromaticKeyboard().getWidth() - viewport.getViewWidth();
        return travel > 0 ? viewport.getViewPositionX() / static_cast<double> (travel) : -1.0;
    }

    double stored() { return static_cast<double> (ui.getProperty (ids::keyboardViewportFirstOctave)); }

    bool restsOnAPage()
    {
        const double p = area->getViewport().getPagePosition();
        return std::abs (p - std::round (p)) < 1.0e-9 && std::abs (stored() - p) < 1.0e-9;
    }

    void postFromChordManager (const juce::String& id, int blackKeyPitch)
    {
        auto* message = makeMessage (id);
        message->tree.setProperty (messageProperties::blackKeyPitch, blackKeyPitch, nullptr);
        manager.sendMessage (message, MessageBroadcaster::sendPosted);
        orvelle::test::flushMessages();
    }
};
} // namespace

TEST_F (KeyboardAreaFixture, TheLayoutGivesThePaletteAQuarterAndTheChromaticKeyboardSevenOctaves)
{
    // At 1144 px the inner width is 1120 and the gap term m is 0.
    EXPECT_EQ (area->getPaletteKeyboard().getBounds(), juce::Rectangle<int> (12, 0, 280, 162));
    EXPECT_EQ (area->getViewport().getBounds(), juce::Rectangle<int> (292, 0, 840, 162));
    EXPECT_EQ (area->getChromaticKeyboard().getWidth(), 1960);

    // At the editor's 1408 px, m = 264 / 28: the palette keyboard keeps m px to its right and the
    // chromatic keyboard grows by 48 m, so the viewport still shows three octaves.
    area->setBounds (0, 0, 1408, 162);
    const double m = 264.0 / 28.0;
    EXPECT_EQ (area->getChromaticKeyboard().getWidth(), static_cast<int> (48.0 * m + 1960.0));
    EXPECT_NEAR (area->getViewport().getX() - area->getPaletteKeyboard().getRight(), m, 1.0);
    EXPECT_NEAR (area->getViewport().getWidth(), 3.0 * area->getPaletteKeyboard().getWidth(), 2.0);
    EXPECT_NEAR (area->getViewport().getRight(), 1396, 1);
}

TEST_F (KeyboardAreaFixture, BothViewsStartOnPageTwoAndFollowEveryWriterOfThePosition)
{
    EXPECT_DOUBLE_EQ (stored(), 2.0);
    EXPECT_NEAR (viewportProportion(), 0.5, 0.002);
    // The legend's strip starts at 56 (588 px centred in 700); the window travels 588 - 252.
    EXPECT_EQ (legend->getViewportWindowBounds(), juce::Rectangle<int> (56 + 168, 0, 252, 58));
    EXPECT_EQ (legend->getRangeText(), "C2 to C4");

    struct Case
    {
        double written, proportion;
        int windowX;
        const char* range;
    };

    for (const auto& c : { Case { 3.0, 0.75, 56 + 252, "C3 to C5" }, Case { 3.4, 0.85, 56 + 285, "C3 to C5" },
                           Case { 7.0, 1.0, 56 + 336, "C4 to C6" }, Case { 0.0, 0.0, 56, "C0 to C2" } })
    {
        ui.setProperty (ids::keyboardViewportFirstOctave, c.written, nullptr);
        EXPECT_NEAR (viewportProportion(), c.proportion, 0.002) << c.written;
        EXPECT_EQ (legend->getViewportWindowBounds().getX(), c.windowX) << c.written;
        EXPECT_EQ (legend->getRangeText(), c.range) << c.written;
    }

    // A position beyond the last page is stored clipped, not kept as written.
    ui.setProperty (ids::keyboardViewportFirstOctave, 7.0, nullptr);
    EXPECT_DOUBLE_EQ (stored(), 4.0);

    // A new keyboard area on the same engine (the editor reopened) shows the stored page.
    ui.setProperty (ids::keyboardViewportFirstOctave, 1.0, nullptr);
    Keyboard second (engine);
    second.setBounds (0, 0, 1144, 162);
    EXPECT_EQ (second.getViewport().getViewPositionX(), (1960 - 840) / 4);
}

TEST_F (KeyboardAreaFixture, ARestoredPositionComesBackOnAWholePageAndIsStoredSo)
{
    // A position left between pages (the editor closed while the window still slid) is followed
    // as written, until the next layout restores it: clipped, then snapped to the nearest page,
    // which both views then show.
    struct Case
    {
        double written, page;
        const char* range;
    };

    for (const auto& c : { Case { 2.4, 2.0, "C2 to C4" }, Case { 2.6, 3.0, "C3 to C5" }, Case { 0.49, 0.0, "C0 to C2" },
                           Case { 3.5, 4.0, "C4 to C6" }, Case { 9.0, 4.0, "C4 to C6" }, Case { -3.0, 0.0, "C0 to C2" } })
    {
        SCOPED_TRACE (c.written);
        ui.setProperty (ids::keyboardViewportFirstOctave, c.written, nullptr);
        legend->syncFromSettings();
        EXPECT_DOUBLE_EQ (legend->getPagePosition(), c.page);
        EXPECT_DOUBLE_EQ (stored(), c.page);
        EXPECT_DOUBLE_EQ (area->getViewport().getPagePosition(), c.page);
        EXPECT_NEAR (viewportProportion(), c.page / 4.0, 0.002);
        EXPECT_EQ (legend->getViewportWindowBounds().getX(), 56 + juce::roundToInt (84.0 * c.page));
        EXPECT_EQ (legend->getRangeText(), c.range);
    }

    // A legend made later (the editor reopened) starts on the nearest page too.
    ui.setProperty (ids::keyboardViewportFirstOctave, 1.3, nullptr);
    KeyboardLegend reopened (engine);
    reopened.setBounds (0, 0, 700, 58);
    reopened.syncFromSettings();
    EXPECT_DOUBLE_EQ (reopened.getPagePosition(), 1.0);
    EXPECT_DOUBLE_EQ (stored(), 1.0);
}

TEST_F (KeyboardAreaFixture, HorizontalWheelGesturesSnapToAPageAndVerticalOnesDoNotScroll)
{
    auto& viewport = area->getViewport();
    const auto e = dragEvent (viewport, 0.0f, 0.0f);

    viewport.mouseWheelMove (e, wheel (0.0f, -0.5f));
    EXPECT_DOUBLE_EQ (viewport.getPagePosition(), 2.0) << "vertical wheel";

    struct Case
    {
        const char* name;
        std::vector<float> deltas;
        double page;
    };

    // A slow move that ends between pages settles on the nearest page; a fast flick moves on to
    // the next page in its direction even when nearer to the page it left.
    for (const auto& c : { Case { "slow, a little to the right", { -0.4f }, 2.0 },
                           Case { "slow, past the middle", { -0.7f }, 3.0 },
                           Case { "flick to the right", { -0.2f, -0.2f }, 3.0 },
                           Case { "flick to the left", { 0.2f, 0.2f }, 1.0 } })
    {
        ui.setProperty (ids::keyboardViewportFirstOctave, 2.0, nullptr);
        clock += 1.0; // the gesture starts at rest: a single step of under a page is slow

        for (float d : c.deltas)
        {
            viewport.mouseWheelMove (e, wheel (d, 0.0f));
            clock += 0.01; // the steps of a flick come 10 ms apart
        }

        EXPECT_GT (std::abs (viewport.getPagePosition() - std::round (viewport.getPagePosition())), 0.1) << c.name;
        viewport.mouseWheelMove (e, wheel (0.0f, 0.0f)); // the gesture ends

        ASSERT_TRUE (snapsUntil ([&] { return restsOnAPage(); })) << c.name;
        EXPECT_DOUBLE_EQ (viewport.getPagePosition(), c.page) << c.name;
        EXPECT_NEAR (viewportProportion(), c.page / 4.0, 0.002) << c.name;
        EXPECT_EQ (legend->getRangeText(), "C" + juce::String (static_cast<int> (c.page)) + " to C" + juce::String (static_cast<int> (c.page) + 2))
            << c.name;
    }
}

TEST_F (KeyboardAreaFixture, DraggingTheLegendScrollsTheChromaticKeyboardAndSnapsOnRelease)
{
    auto& l = *legend;

    // Half the legend's width is four pages: from page 2 that is clipped to page 4.
    l.mouseDown (dragEvent (l, 100.0f, 100.0f));
    l.mouseDrag (dragEvent (l, 450.0f, 100.0f));
    EXPECT_DOUBLE_EQ (l.getPagePosition(), 4.0);
    EXPECT_NEAR (viewportProportion(), 1.0, 0.002);
    l.mouseUp (dragEvent (l, 450.0f, 100.0f));

    // A slow drag 0.4 pages to the left (it rests there before the release) snaps back to page 4.
    clock += 1.0;
    l.mouseDown (dragEvent (l, 300.0f, 300.0f));
    l.mouseDrag (dragEvent (l, 265.0f, 300.0f)); // -35 px = -0.4 pages
    clock += 0.25;
    l.mouseDrag (dragEvent (l, 265.0f, 300.0f));
    EXPECT_NEAR (l.getPagePosition(), 3.6, 1.0e-6);
    EXPECT_NEAR (stored(), 3.6, 1.0e-6) << "the viewport follows the drag";
    l.mouseUp (dragEvent (l, 265.0f, 300.0f));
    ASSERT_TRUE (snapsUntil ([&] { return std::abs (l.getPagePosition() - std::round (l.getPagePosition())) < 1.0e-9; }));
    EXPECT_DOUBLE_EQ (l.getPagePosition(), 4.0);
    ASSERT_TRUE (snapsUntil ([&] { return restsOnAPage(); }));
    EXPECT_NEAR (viewportProportion(), 1.0, 0.002);

    // The same distance as a quick flick (its steps 10 ms apart) goes on to page 3.
    clock += 1.0;
    l.mouseDown (dragEvent (l, 300.0f, 300.0f));
    l.mouseDrag (dragEvent (l, 290.0f, 300.0f));
    clock += 0.01;
    l.mouseDrag (dragEvent (l, 265.0f, 300.0f));
    l.mouseUp (dragEvent (l, 265.0f, 300.0f));
    ASSERT_TRUE (snapsUntil ([&] { return restsOnAPage(); }));
    EXPECT_DOUBLE_EQ (l.getPagePosition(), 3.0);
    EXPECT_NEAR (viewportProportion(), 0.75, 0.002);
}

TEST_F (KeyboardAreaFixture, TheChordWindowCoversThePaletteOctavesAndNumbersThePalettesChords)
{
    auto& palette = manager.getPalette();
    palette.clear();

    for (int root : { 60, 62, 64, 65 })
    {
        Chord chord;
        chord.notes = { root, root + 4, root + 7 };
        chord.root = root;
        ChordItem::createFromChord (palette, chord, 120.0f);
    }

    orvelle::test::flushMessages();

    // White key k of the legend is at 56 + 12 k; octave 3 frames legend octaves 2..4 (notes 48..83).
    struct Case
    {
        int octave, x, width;
        juce::StringArray labels;
    };

    for (const auto& c : { Case { 3, 56 + 12 * 14, 12 * 21, { "-1 oct", "Chords", "+1 oct" } },
                           Case { 0, 56, 12 * 14, { "Chords", "+1 oct" } },
                           Case { 6, 56 + 12 * 35, 12 * 14, { "-1 oct", "Chords" } } })
    {
        engine.getPropertyStorage().setValue (PropertyStorage::chordPaletteOctave, c.octave);
        ASSERT_TRUE (snapsUntil ([&] { return legend->getChordPaletteWindowBounds().getX() == c.x; })) << c.octave;
        EXPECT_EQ (legend->getChordPaletteWindowBounds(), juce::Rectangle<int> (c.x, 0, c.width, 58)) << c.octave;
        EXPECT_EQ (legend->getChordWindowLabels(), c.labels) << c.octave;

        // Only the palette octave's C, D, E, F carry the numbers 1..4.
        std::map<int, int> numbered;

        for (int n = KeyboardLegend::lowestNote; n <= KeyboardLegend::highestNote; ++n)
            if (auto* key = legend->findKey (n); ! key->isBlack() && key->isInPaletteOctave())
                numbered[n] = key->getChordNumber();

        const int base = 12 * c.octave + 24;
        EXPECT_EQ (numbered, (std::map<int, int> { { base, 1 }, { base + 2, 2 }, { base + 4, 3 }, { base + 5, 4 } })) << c.octave;
    }

    manager.setChordMode (false);
    legend->refreshKeyStates();
    EXPECT_TRUE (legend->getChordWindowLabels().isEmpty());
}

TEST_F (KeyboardAreaFixture, LegendKeysShowSoundingNotesTheShownChordAndActiveTransformers)
{
    auto& state = engine.getKeyboardState();
    auto* c4 = legend->findKey (60);
    auto* d4 = legend->findKey (62);
    auto* cs4 = legend->findKey (61);
    ASSERT_TRUE (c4 != nullptr && d4 != nullptr && cs4 != nullptr);
    EXPECT_EQ (legend->findKey (23), nullptr);
    EXPECT_EQ (legend->findKey (108), nullptr);

    struct Case
    {
        int note, kind;
        juce::Colour colour;
    };

    // Sources: a chromatic key (16) in accent, a palette or host note (18, 24) in cyan, a
    // marked chord note (29) in slate on white keys and textDim on black keys. Notes held only
    // by kind 24 do light the legend.
    for (const auto& c : { Case { 62, 16, Palette::accent }, Case { 62, 18, Palette::cyan }, Case { 62, 24, Palette::cyan },
                           Case { 62, 29, Palette::slate }, Case { 61, 29, Palette::textDim }, Case { 61, 16, Palette::accent } })
    {
        state.noteOn (1, c.note, 1.0f, false, static_cast<std::uint8_t> (c.kind));
        legend->refreshKeyStates();
        auto* key = legend->findKey (c.note);
        EXPECT_TRUE (key->isNoteOn()) << c.note << " kind " << c.kind;
        EXPECT_EQ (key->getFillColour(), c.colour) << c.note << " kind " << c.kind;
        state.noteOff (1, c.note, 0.0f, false);
        legend->refreshKeyStates();
        EXPECT_FALSE (key->isNoteOn());
    }

    // The chord the chromatic keyboard shows, moved into the session key (D over a palette in C).
    auto& palette = manager.getPalette();
    palette.clear();
    manager.setPaletteKey (0);
    Chord chord;
    chord.notes = { 60, 64, 67 };
    auto* item = ChordItem::createFromChord (palette, chord, 120.0f);
    engine.getPresetManager().setSessionKey (2);
    manager.refreshKeys();
    area->getChromaticKeyboard().showChord (item, true);
    legend->refreshKeyStates();

    std::vector<int> marked;

    for (int n = KeyboardLegend::lowestNote; n <= KeyboardLegend::highestNote; ++n)
        if (legend->findKey (n)->isMarked())
            marked.push_back (n);

    EXPECT_EQ (marked, (std::vector<int> { 62, 66, 69 }));
    EXPECT_EQ (legend->findKey (66)->getFillColour(), Palette::greyTeal.withAlpha (0.8f));
    area->getChromaticKeyboard().showChord (nullptr, true);
    engine.getPresetManager().setSessionKey (0);

    // Transformer keys: accent for a latched one, orange for the performance keys; the
    // activation of another key moves it, "OctaveChanged" clears them all.
    postFromChordManager (messageIds::TransformerActivated, 61);
    EXPECT_TRUE (cs4->isTransformerActive());
    EXPECT_EQ (cs4->getFillColour(), Palette::accent);
    postFromChordManager (messageIds::PerformanceTransformerActivated, 68);
    EXPECT_EQ (legend->findKey (68)->getFillColour(), Palette::orange);
    postFromChordManager (messageIds::TransformerActivated, 63);
    EXPECT_FALSE (cs4->isTransformerActive());
    EXPECT_TRUE (legend->findKey (63)->isTransformerActive());
    EXPECT_FALSE (legend->findKey (68)->isTransformerActive()) << "one latched transformer at a time";

    manager.setChordMode (false);
    legend->refreshKeyStates();
    EXPECT_EQ (legend->findKey (63)->getFillColour(), Palette::textDim.withAlpha (0.3f)) << "no transformer colour off chord mode";
    manager.setChordMode (true);
    legend->refreshKeyStates();

    postFromChordManager (messageIds::PerformanceTransformerActivated, 68);
    EXPECT_TRUE (legend->findKey (68)->isTransformerActive());
    EXPECT_TRUE (legend->findKey (63)->isTransformerActive()) << "a performance key adds to the latched one";
    postFromChordManager (messageIds::PerformanceTransformerDeactivated, 68);
    EXPECT_FALSE (legend->findKey (68)->isTransformerActive());
    postFromChordManager ("OctaveChanged", -1);
    EXPECT_FALSE (legend->findKey (63)->isTransformerActive());
}

TEST_F (KeyboardAreaFixture, LegendHighlightsFollowTheKeysAndAPaletteKeyUnderTheMouseKeepsItsOwn)
{
    auto* paletteKey = area->getPaletteKeyboard().findKeyForPitch (60);
    ASSERT_NE (paletteKey, nullptr);
    EXPECT_EQ (area->getPaletteKeyboard().findKeyForPitch (61), &area->getPaletteKeyboard().getBlackKey (0));
    area->isUnderMouse = [&] (juce::Component& c) { return &c == static_cast<juce::Component*> (paletteKey); };
    auto& c4 = *legend->findKey (60);
    auto& e2 = *legend->findKey (40);

    struct Step
    {
        int note;
        bool highlighted, force;
        bool expected;
    };

    // Note 60 has a palette key under the mouse: only a forced request clears it. Note 40 has none.
    for (const auto& s : { Step { 60, true, true, true }, Step { 60, false, false, true }, Step { 60, false, true, false },
                           Step { 60, true, false, false }, Step { 40, true, false, true }, Step { 40, false, false, false } })
    {
        area->setLegendKeyHighlight (s.note, s.highlighted, s.force);
        EXPECT_EQ ((s.note == 60 ? c4 : e2).isHighlighted(), s.expected) << s.note << " " << s.highlighted << " " << s.force;
    }

    EXPECT_EQ (c4.getFillColour(), Palette::text.withAlpha (0.3f));
    area->setLegendKeyHighlight (40, true, false);
    EXPECT_EQ (e2.getFillColour(), Palette::text);

    // Unlinked, requests are ignored (and a note outside the legend is no fault).
    legend->linkKeyboard (nullptr);
    EXPECT_EQ (area->getLegend(), nullptr);
    area->setLegendKeyHighlight (40, false, true);
    EXPECT_TRUE (e2.isHighlighted());
    legend->linkKeyboard (area.get());
    area->setLegendKeyHighlight (5, true, true);

    // A legend destroyed before the area unlinks itself.
    legend.reset();
    EXPECT_EQ (area->getLegend(), nullptr);
    area->setLegendKeyHighlight (40, true, true);
}

TEST_F (KeyboardAreaFixture, PointingAtAPaletteKeyShowsItsChordOnTheChromaticKeyboardAndItsNoteOnTheLegend)
{
    auto& palette = manager.getPalette();
    palette.clear();
    Chord chord;
    chord.notes = { 62, 65, 69 };
    chord.root = 62;
    auto* item = ChordItem::createFromChord (palette, chord, 120.0f);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return area->getPaletteKeyboard().getWhiteKey (0).getChord() == item; }));

    auto& paletteKeyboard = area->getPaletteKeyboard();
    auto& withChord = paletteKeyboard.getWhiteKey (0);
    auto& withoutChord = paletteKeyboard.getWhiteKey (1);
    auto& black = paletteKeyboard.getBlackKey (1);
    auto& chromatic = area->getChromaticKeyboard();
    const auto event = [] (juce::Component& c) { return dragEvent (c, 20.0f, 20.0f); };

    withChord.mouseEnter (event (withChord));
    EXPECT_EQ (chromatic.getShownChord(), item);
    EXPECT_TRUE (chromatic.isTransposingShownChord());
    EXPECT_TRUE (legend->findKey (60)->isHighlighted());
    legend->refreshKeyStates();
    EXPECT_TRUE (legend->findKey (65)->isMarked()) << "the legend marks the shown chord too";

    withChord.mouseExit (event (withChord));
    EXPECT_EQ (chromatic.getShownChord(), nullptr);
    EXPECT_FALSE (legend->findKey (60)->isHighlighted());

    // A key without a chord highlights its note but shows no chord; a black key its own note.
    withoutChord.mouseEnter (event (withoutChord));
    EXPECT_EQ (chromatic.getShownChord(), nullptr);
    EXPECT_TRUE (legend->findKey (62)->isHighlighted());
    withoutChord.mouseExit (event (withoutChord));
    EXPECT_FALSE (legend->findKey (62)->isHighlighted());

    black.mouseEnter (event (black));
    EXPECT_TRUE (legend->findKey (63)->isHighlighted());
    black.mouseExit (event (black));
    EXPECT_FALSE (legend->findKey (63)->isHighlighted());
}

// The chords editor opens over the keys: what a key lit while pointed at goes out as the editor
// opens, whether from the key's menu (whose opening kept the chord shown past the pointer's exit)
// or with Ctrl and a press, so nothing stays lit on the keyboards once the editor closes.
TEST_F (KeyboardAreaFixture, OpeningTheChordsEditorFromAKeyLeavesNothingLit)
{
    orvelle::uitest::ignoreXErrors(); // the key's menu is a real popup
    auto& palette = manager.getPalette();
    palette.clear();
    Chord chord;
    chord.notes = { 62, 65, 69 };
    chord.root = 62;
    auto* item = ChordItem::createFromChord (palette, chord, 120.0f);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return area->getPaletteKeyboard().getWhiteKey (0).getChord() == item; }));

    auto& paletteKeyboard = area->getPaletteKeyboard();
    auto& key = paletteKeyboard.getWhiteKey (0);
    auto& chromatic = area->getChromaticKeyboard();
    int edited = -1;
    paletteKeyboard.onEditChord = [&] (int index) { edited = index; };

    for (const bool fromMenu : { true, false })
    {
        SCOPED_TRACE (fromMenu ? "Edit in the key's menu" : "Ctrl and a press");
        edited = -1;
        key.mouseEnter (dragEvent (key, 20.0f, 20.0f));
        ASSERT_EQ (chromatic.getShownChord(), item);
        ASSERT_TRUE (legend->findKey (60)->isHighlighted());

        if (fromMenu)
        {
            key.showAndHandlePopupMenu();
            key.mouseExit (dragEvent (key, 20.0f, 20.0f));
            EXPECT_EQ (chromatic.getShownChord(), item) << "the open menu keeps the chord shown";
            juce::PopupMenu::dismissAllActiveMenus();
            key.handleMenuResult (PaletteWhiteKey::editItem);
        }
        else
        {
            const auto now = juce::Time::getCurrentTime();
            const juce::Point<float> at (20.0f, 20.0f);
            key.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                             juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier),
                                             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &key, &key, now, at, now, 1, false));
        }

        EXPECT_EQ (edited, 0);
        EXPECT_EQ (chromatic.getShownChord(), nullptr);
        EXPECT_FALSE (legend->findKey (60)->isHighlighted());
        orvelle::test::flushMessages();
    }
}

TEST_F (KeyboardAreaFixture, BlackKeysShowTheKeyboardStateOfTheirNote)
{
    auto& paletteKeyboard = area->getPaletteKeyboard();
    auto& state = engine.getKeyboardState();
    auto& key = paletteKeyboard.getBlackKey (2); // 66
    ASSERT_EQ (key.getNote(), 66);
    paletteKeyboard.refreshDisplay();
    EXPECT_FALSE (key.isNoteOn());

    // Held on another channel than the keys use, by a host note with the transformer flag.
    state.noteOn (5, 66, 0.5f, true, 14);
    paletteKeyboard.refreshDisplay();
    EXPECT_TRUE (key.isNoteOn());
    EXPECT_TRUE (key.hasPrimaryHighlight());
    EXPECT_EQ (key.getNoteSource(), 14);
    EXPECT_FALSE (paletteKeyboard.getBlackKey (1).isNoteOn());

    const auto lit = orvelle::uitest::renderComponent (key, 40, 64, Palette::panel);
    state.noteOff (5, 66, 0.0f, true);
    paletteKeyboard.refreshDisplay();
    EXPECT_FALSE (key.isNoteOn());
    const auto idle = orvelle::uitest::renderComponent (key, 40, 64, Palette::panel);

    // Held, the body is tinted with the accent colour.
    const juce::Rectangle<int> body (12, 36, 16, 4);
    EXPECT_GT (orvelle::uitest::countNear (idle, body, Palette::background, 4), 40);
    EXPECT_GT (orvelle::uitest::countNear (lit, body, Palette::background.interpolatedWith (Palette::accent, 0.35f), 6), 40);
}

TEST_F (KeyboardAreaFixture, ScreenshotOfTheKeyboardPanel)
{
    orvelle::uitest::ignoreXErrors();
    legend.reset();
    area.reset();
    auto& palette = manager.getPalette();
    palette.clear();

    for (int root : { 60, 62, 64, 65, 67 })
    {
        Chord chord;
        chord.notes = { root, root + 4, root + 7 };
        chord.root = root;
        ChordItem::createFromChord (palette, chord, 120.0f);
    }

    KeyboardPanel panel (engine);
    panel.setBounds (0, 0, 1408, 246);
    panel.getLegend().setVisible (true);
    ui.setProperty (ids::keyboardViewportFirstOctave, 2.0, nullptr);
    ASSERT_TRUE (snapsUntil ([&] { return panel.getKeyboardArea().getViewport().getPagePosition() == 2.0; }));
    orvelle::test::flushMessages();

    // Note 72 sounds from a chromatic key; the legend and the chromatic keyboard both light it.
    auto& state = engine.getKeyboardState();
    state.noteOn (16, 72, 0.8f, false, 16);
    panel.getKeyboardArea().getChromaticKeyboard().refreshDisplay();
    panel.getLegend().refreshKeyStates();
    const auto image = orvelle::uitest::renderComponent (panel, 1408, 246, Palette::background);
    state.noteOff (16, 72, 0.0f, false);

    auto& area72 = panel.getKeyboardArea();
    auto& key72 = area72.getChromaticKeyboard().getKey (72);
    const auto keyInPanel = panel.getLocalArea (&key72, key72.getLocalBounds());
    EXPECT_TRUE (panel.getKeyboardArea().getViewport().getBounds().translated (0, 84).intersects (keyInPanel))
        << "page 2 shows C4: " << keyInPanel.toString();
    EXPECT_GT (orvelle::uitest::countNear (image, keyInPanel.withTrimmedTop (30).withHeight (20).reduced (8, 0), Palette::accent, 10), 100);

    auto* legendKey = panel.getLegend().findKey (72);
    const auto legendKeyInPanel = panel.getLocalArea (legendKey, legendKey->getLocalBounds()).reduced (3);
    EXPECT_GT (orvelle::uitest::countNear (image, legendKeyInPanel, Palette::accent, 10), 10);

    // The palette keyboard's five chords on the left, the legend's miniature in the header.
    EXPECT_LT (panel.getKeyboard().getRight(), panel.getKeyboardArea().getViewport().getX());
    EXPECT_GT (orvelle::uitest::countNotNear (image, panel.getLegend().getBounds(), Palette::background, 30), 200);

    const auto dir = juce::File (ORVELLE_PALETTE_SHOTS_DIR);
    dir.createDirectory();
    juce::FileOutputStream out (dir.getChildFile ("keyboard-area.png"));
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}
