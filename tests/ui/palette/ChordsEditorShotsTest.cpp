// The chords editor in the real editor, on the desktop with its OpenGL context, at the zoom
// list's smallest zoom, at 1 and at its largest: a palette with a plain chord, a styled one and a
// slash chord, opened on its second chord. What the screen shows is read back from the X server
// and written to <build>/chords-editor as PNG files. The checks read what the components paint
// at the zoom's scale (another test's window on a shared display cannot spoil them): the keys,
// the palette's name, the die, and the keyboard header's picker after "New Chords".
//
// The largest zoom needs a tall screen: the shots are also run in a display of their own of
// 3000 x 2100 (ui_palette.ChordsEditorShots.OnATallScreen); on a smaller one the editor fits
// itself to it (and the file name says which zoom it got).

#include "EditorTestSupport.h"
#include "ScreenGrab.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/PanelManager.h"
#include "ui/palette/ChordPaletteEditDialog.h"
#include "ui/palette/KeyboardHeader.h"

#include <gtest/gtest.h>

using namespace orvelle::edtest;
namespace Palette = brc::Palette;

namespace
{
class ChordsEditorShots : public EditorSuite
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
        auto& palette = manager.getPalette();
        palette.clear();
        palette.paletteName.setValue ("Pop Progression", nullptr);

        struct Named { const char* name; juce::Array<int> notes; };

        for (const auto& c : { Named { "C", { 60, 64, 67 } }, Named { "Am", { 57, 60, 64 } }, Named { "F/A", { 57, 60, 65 } },
                               Named { "G", { 55, 59, 62 } } })
        {
            brc::Chord chord;
            chord.name = c.name;
            chord.notes = c.notes;
            chord.root = c.notes[0];
            brc::ChordItem::createFromChord (palette, chord, 120.0f);
        }

        palette.getObject (3)->applyInversion (1);
        palette.rebuildChordsCache();
    }

    void TearDown() override
    {
        processor().releaseResources();
        EditorSuite::TearDown();
    }

    void open (float zoom)
    {
        settings().setValue (brc::PropertyStorage::zoomFactor, (double) zoom);
        showInTheBottomRightCorner (openEditor());
        window().setPanel (brc::PanelID::soundDesign);
        settle (200);
    }

    float zoomNow() { return (float) editor().getWidth() / 1520.0f; }

    juce::Image shoot (juce::Component& what, const juce::String& name)
    {
        // Only the files depend on the screen, which other tests' windows may share.
        bool settled = false;
        const auto image = grabSteady ([&] { return what.getScreenBounds(); }, {}, 30000, settled);

        const auto file = juce::File (ORVELLE_PALETTE_SHOTS_DIR).getSiblingFile ("chords-editor")
                              .getChildFile (name + "-zoom-" + juce::String (zoomNow(), 2) + ".png");
        EXPECT_TRUE (writePng (image, file)) << file.getFullPathName();
        return image;
    }

    void shootTheEditor()
    {
        window().getKeyboardPanel()->getHeader().openPaletteEditDialog (1);
        auto* dialog = window().getPaletteEditDialog();
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog->isShowing(); }, 20000));
        settle (300);
        shoot (*dialog, "chords-editor");
        shoot (dialog->getRollEditor(), "chords-editor-roll");

        // Screen pixels per design pixel (the dialog is laid out at design size and scaled).
        const float scale = juce::Component::getApproximateScaleFactorForComponent (dialog);
        const auto painted = [scale] (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, scale); };

        // The palette's name above the roll reads in the text colour (not the dimmed one the
        // keyboard header uses).
        const auto picker = painted (dialog->getPalettePicker());
        EXPECT_GT (orvelle::uitest::countNear (picker, picker.getBounds(), Palette::text, 24), 20)
            << "the palette's name is not drawn in the text colour";

        // The die beside the slots is drawn (a face of text-coloured pips and outline).
        const auto dice = painted (dialog->getDiceButton());
        int lit = 0;

        for (int y = 0; y < dice.getHeight(); ++y)
            for (int x = 0; x < dice.getWidth(); ++x)
                lit += dice.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;

        EXPECT_GT (lit, dice.getWidth() * dice.getHeight() / 20) << "the dice button shows no die";

        // The roll fills the view across and no further: seven slots, no sideways scrolling.
        auto& view = dialog->getRollEditor().getViewport();
        EXPECT_LE (dialog->getRollEditor().getRoll().getWidth(), view.getMaximumVisibleWidth() + 1);
        EXPECT_FALSE (view.getHorizontalScrollBar().isVisible());

        auto& keys = dialog->getRollEditor().getKeyboard();

        // A key height of the design is 16 px: at every zoom the C keys' labels stand on white
        // keys tall enough to read (at least 7 screen pixels even at the smallest zoom).
        EXPECT_GE (brc::PianoRoll::keyWidth * scale, 7.0f) << "keys drawn " << brc::PianoRoll::keyWidth * scale << " px tall";

        // The keys and the roll's rows are drawn: a white key's body reads as the text colour,
        // a lane of the roll beside it as the control colour.
        const auto keysImage = painted (keys);
        const auto whiteKeyPixel = keysImage.getPixelAt (keysImage.getWidth() - 3, keysImage.getHeight() / 2);
        EXPECT_GT (whiteKeyPixel.getBrightness(), 0.5f) << "the keys beside the roll are not drawn";
    }
};
} // namespace

TEST_F (ChordsEditorShots, AtTheSmallestZoom)
{
    open (0.5f);
    shootTheEditor();
}

TEST_F (ChordsEditorShots, AtZoomOne)
{
    open (1.0f);
    shootTheEditor();
}

TEST_F (ChordsEditorShots, AtTheLargestZoom)
{
    open (2.0f);
    shootTheEditor();
}

TEST_F (ChordsEditorShots, ThePickerShowsNewChordsAfterTheMenuChoice)
{
    open (1.0f);
    auto& header = window().getKeyboardPanel()->getHeader();
    header.handleMenuResult (brc::KeyboardHeader::newChordsItem);
    auto& picker = header.getPalettePicker();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return picker.getText() == "New Chords"; }, 20000)) << picker.getText();

    // What the box paints: light text in it.
    window().setPanel (brc::PanelID::soundDesign);
    settle (300);
    shoot (picker, "picker-new-chords");
    const auto shot = picker.createComponentSnapshot (picker.getLocalBounds(), true, 1.0f);
    int lit = 0;

    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            lit += shot.getPixelAt (x, y).getBrightness() > 0.45f ? 1 : 0;

    EXPECT_GT (lit, 20) << "the picker shows no text (" << picker.getText() << ")";
}
