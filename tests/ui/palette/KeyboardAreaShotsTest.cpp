// The keyboard area in the real editor, on the desktop with its OpenGL context, played with the
// mouse through the window's peer: at rest, with a chord held, in the middle of a glide and with
// a transformer on, at the zoom list's smallest zoom, at 1 and at its largest. What the screen
// shows is read back from the X server (the OpenGL layer included) and written to
// <build>/keyboard-area as PNG files; the checks read the colours of the keys there.
//
// The largest zooms need a screen tall enough: run under xvfb-run -s "-screen 0 3000x2100x24";
// on a smaller screen the editor fits itself to it (and the shot says which zoom it got).

#include "EditorTestSupport.h"
#include "ScreenGrab.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "chords/TransformerPlayer.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/PanelManager.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/Keyboard.h"

#include <gtest/gtest.h>

using namespace orvelle::edtest;
namespace Palette = brc::Palette;

namespace
{
class KeyboardAreaShots : public EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        takeTheScreen();
        orvelle::uitest::ignoreXErrors();
        brc::PluginEditor::setOpenGLAllowed (true);
        processor().prepareToPlay (48000.0, 256);

        auto& manager = engine().getChordManager();
        manager.setChordMode (true);
        manager.setMomentaryMode (false);
        manager.getTransformerPlayer().deactivate();
        auto& palette = manager.getPalette();
        palette.clear();
        palette.paletteName.setValue ("Pop Progression", nullptr);

        struct Named { const char* name; juce::Array<int> notes; };

        for (const auto& c : { Named { "C", { 60, 64, 67 } }, Named { "Am", { 57, 60, 64 } }, Named { "F", { 53, 57, 60 } },
                               Named { "G", { 55, 59, 62 } }, Named { "Em", { 52, 55, 59 } } })
        {
            brc::Chord chord;
            chord.name = c.name;
            chord.notes = c.notes;
            chord.root = c.notes[0];
            brc::ChordItem::createFromChord (palette, chord, 120.0f);
        }
    }

    void TearDown() override
    {
        if (editorPtr != nullptr)
            mouse (away(), false);

        engine().getChordManager().getTransformerPlayer().deactivate();
        processor().releaseResources();
        EditorSuite::TearDown();
    }

    void open (float zoom)
    {
        settings().setValue (brc::PropertyStorage::zoomFactor, (double) zoom);
        showInTheBottomRightCorner (openEditor());
        window().setPanel (brc::PanelID::soundDesign);

        // The header asks where the pointer is (its hover buttons) of the server, whose pointer
        // other tests on this display may move: it is told the synthetic one instead.
        panel().getHeader().pointerPosition = [this] { return panel().getHeader().getLocalPoint (nullptr, pointer); };
        settle (200);
        blocks (8);
    }

    juce::Point<int> pointer { -100, -100 };

    float zoomNow() { return (float) editor().getWidth() / 1520.0f; }

    brc::KeyboardPanel& panel() { return *window().getKeyboardPanel(); }
    brc::ChordPaletteKeyboard& keys() { return panel().getKeyboard(); }

    /** A mouse event through the editor window's peer, at a screen point. */
    void mouse (juce::Point<int> screen, bool down)
    {
        auto* peer = editor().getPeer();
        ASSERT_NE (peer, nullptr);
        pointer = screen;
        const auto mods = down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (screen.toFloat()), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    /** A point of a component, on the screen (the editor's zoom included). */
    static juce::Point<int> at (juce::Component& c, juce::Point<int> local) { return c.localPointToGlobal (local); }
    juce::Point<int> onWhite (int slot) { return at (keys().getWhiteKey (slot), { 20, 36 }); }
    juce::Point<int> onBlack (int slot) { return at (keys().getBlackKey (slot), { 20, 44 }); }

    /** Over the keyboard panel but on no key or button: the header's right of the hover zone. */
    juce::Point<int> away() { return at (panel().getHeader(), { panel().getHeader().getHoverZoneRight() + 60, 20 }); }

    /** Audio blocks through the processor, so the chord manager plays what the keys queue. */
    void blocks (int n)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int i = 0; i < n; ++i)
        {
            buffer.clear();
            midi.clear();
            processor().processBlock (buffer, midi);
        }
    }

    /** Reads the panel from the screen once the display timers, fades and the OpenGL frames
        have caught up: two reads alike (no frame half drawn) that show what the step expects. */
    juce::Image shoot (const juce::String& name, const std::function<bool (const juce::Image&)>& ready = {})
    {
        blocks (8);
        const auto area = panel().getScreenBounds();
        bool settled = false;
        const auto image = grabSteady ([area] { return area; }, ready, 30000, settled);
        EXPECT_TRUE (settled) << name << ": the screen never showed the expected state";

        const auto file = juce::File (ORVELLE_PALETTE_SHOTS_DIR).getSiblingFile ("keyboard-area")
                              .getChildFile (name + "-zoom-" + juce::String (zoomNow(), 2) + ".png");
        EXPECT_TRUE (writePng (image, file)) << file.getFullPathName();
        return image;
    }

    /** The colour the screen shows at a point of a component's body. */
    juce::Colour seen (const juce::Image& shot, juce::Component& c, juce::Point<int> local)
    {
        const auto p = at (c, local) - panel().getScreenPosition();
        return shot.getPixelAt (p.x, p.y);
    }

    juce::Colour whiteBody (const juce::Image& shot, int slot) { return seen (shot, keys().getWhiteKey (slot), { 20, 62 }); }
    juce::Colour blackBody (const juce::Image& shot, int slot) { return seen (shot, keys().getBlackKey (slot), { 20, 58 }); }

    void shootEverything()
    {
        using orvelle::uitest::isNear;

        // At rest: the pointer over the header, nothing sounds, no key is lit.
        mouse (away(), false);
        const auto noneLit = [&] (const juce::Image& shot)
        {
            for (int slot = 0; slot < 7; ++slot)
                if (isNear (whiteBody (shot, slot), Palette::accent, 30))
                    return false;
            return true;
        };
        const auto rest = shoot ("keyboard-area-rest", noneLit);
        for (int slot = 0; slot < 7; ++slot)
            EXPECT_FALSE (isNear (whiteBody (rest, slot), Palette::accent, 30)) << slot;

        EXPECT_FALSE (panel().getHeader().getEditButton().isVisible()) << "the edit button shows only on hover";

        // The pointer over the header's left part: the edit, chord-lock, export and menu
        // buttons fade in.
        auto& header = panel().getHeader();
        mouse (at (header.getTitleLabel(), { 10, 10 }), false);
        const auto menuDots = [&] (const juce::Image& shot)
        {
            return orvelle::uitest::countNotNear (shot, header.getMenuButton().getScreenBounds() - panel().getScreenPosition(), Palette::background, 40) > 3;
        };
        const auto hover = shoot ("keyboard-area-header-hover", menuDots);
        EXPECT_TRUE (header.getEditButton().isVisible());
        EXPECT_TRUE (menuDots (hover)) << "the menu button's dots show";

        // A chord held: its key is lit, the chromatic keys show the chord.
        mouse (onWhite (0), false);
        mouse (onWhite (0), true);
        const auto held = shoot ("keyboard-area-chord-held", [&] (const juce::Image& shot) { return isNear (whiteBody (shot, 0), Palette::accent, 30); });
        EXPECT_TRUE (isNear (whiteBody (held, 0), Palette::accent, 30)) << whiteBody (held, 0).toString();
        EXPECT_FALSE (isNear (whiteBody (held, 1), Palette::accent, 30));
        mouse (onWhite (0), false);
        blocks (8);

        // In the middle of a glide from chord 1 over chord 2 onto chord 3: the glide key is lit
        // and glows, the keys left behind are not.
        mouse (onWhite (0), false);
        mouse (onWhite (0), true);
        blocks (4);
        mouse (onWhite (1), true);
        blocks (4);
        mouse (onWhite (2), true);
        const auto glide = shoot ("keyboard-area-glide", [&] (const juce::Image& shot)
        {
            return isNear (whiteBody (shot, 2), Palette::accent, 30) && ! isNear (whiteBody (shot, 0), Palette::accent, 30)
                   && ! isNear (whiteBody (shot, 1), Palette::accent, 30);
        });
        EXPECT_TRUE (isNear (whiteBody (glide, 2), Palette::accent, 30)) << whiteBody (glide, 2).toString();
        EXPECT_FALSE (isNear (whiteBody (glide, 0), Palette::accent, 30));
        EXPECT_FALSE (isNear (whiteBody (glide, 1), Palette::accent, 30));
        mouse (onWhite (2), false);
        blocks (8);

        // A transformer on: the strum key latched, the pointer resting on it.
        mouse (onBlack (1), false);
        mouse (onBlack (1), true);
        mouse (onBlack (1), false);
        const auto strum = shoot ("keyboard-area-transformer-on", [&] (const juce::Image& shot) { return isNear (blackBody (shot, 1), Palette::accent, 30); });
        EXPECT_TRUE (isNear (blackBody (strum, 1), Palette::accent, 30)) << blackBody (strum, 1).toString();
        EXPECT_FALSE (isNear (blackBody (strum, 2), Palette::accent, 30));
        mouse (onBlack (1), true);
        mouse (onBlack (1), false);
        blocks (8);
    }
};
} // namespace

TEST_F (KeyboardAreaShots, AtTheSmallestZoom)
{
    open (0.5f);
    shootEverything();
}

TEST_F (KeyboardAreaShots, AtZoomOne)
{
    open (1.0f);
    shootEverything();
}

TEST_F (KeyboardAreaShots, AtTheLargestZoom)
{
    open (1.8f);
    shootEverything();
}
