// The pack colours while a pack's preset is loaded: the window drawn in the pack's secondary
// colour, toned where it would hide the held chord keys, the lit transformer keys and the labels
// (drawn in the accent and the text colour), and the pack's main colour lifted where it would not
// stand out from that window; factory packs drawn as stored; the colours following each load.
// Measured on the rendered main window with the contrast ratio of relative luminances.

#include "EditorTestSupport.h"

#include "chords/ChordManager.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/SideNavBar.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/KeyboardHeader.h"
#include "ui/palette/PaletteBlackKey.h"
#include "ui/palette/PaletteWhiteKey.h"
#include "ui/toolkit/looks/PackColours.h"

#include <cmath>

using namespace orvelle::edtest;
namespace Palette = brc::Palette;

namespace
{
/** The contrast ratio of two colours (WCAG: relative luminances of the sRGB channels). */
double contrastOf (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 v)
        {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** The pixel of the area that stands out most from the background. */
juce::Colour mostDistinct (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    juce::Colour best = background;
    double bestContrast = 1.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); contrastOf (c, background) > bestContrast)
            {
                best = c;
                bestContrast = contrastOf (c, background);
            }

    return best;
}

TEST (PackColourRules, EveryStateKeepsItsContrastWhateverThePackColours)
{
    struct Case { const char* what; juce::uint32 secondary, main; bool storedAsDrawn; };
    const Case cases[] = {
        { "the accent itself (a new pack's old default)", 0xfffcc400, 0xff00bb61, false },
        { "near the accent", 0xfffdd835, 0xfffcc400, false },
        { "white on white", 0xffffffff, 0xffffffff, false },
        { "a mid grey", 0xff808080, 0xff7a7a7a, false },
        { "black on black", 0xff000000, 0xff000000, false },
        { "a translucent accent", 0x80fcc400, 0x80ffffff, false },
        { "Orvelle Starter", 0xff0e2a3b, 0xff7fe3d4, true },
        { "Studio Instruments", 0xff33200f, 0xfff2c27a, true },
        { "Textures After Dark", 0xff1b1230, 0xffc9a6ff, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto window = brc::PackColours::backdrop (juce::Colour (c.secondary));
        EXPECT_TRUE (window.isOpaque());
        EXPECT_GE (contrastOf (Palette::accent, window), 4.5) << window.toString(); // held keys, lit transformer keys
        EXPECT_GE (contrastOf (Palette::text, window), 4.5) << window.toString();   // the white labels

        const auto main = brc::PackColours::main (juce::Colour (c.main), window);
        const auto mainShown = window.overlaidWith (main);
        EXPECT_GE (contrastOf (mainShown, window), 3.0) << main.toString();          // dials, icons, brackets
        EXPECT_GE (contrastOf (mainShown, Palette::panel), 3.0) << main.toString();  // dots on the panels
        EXPECT_GE (contrastOf (mainShown, Palette::background), 3.0);               // the letter on a dot

        if (c.storedAsDrawn)
        {
            EXPECT_EQ (window, juce::Colour (c.secondary));
            EXPECT_EQ (main, juce::Colour (c.main));
        }
    }

    // No pack: the editor's own background.
    EXPECT_EQ (brc::PackColours::backdrop (juce::Colour()), Palette::background);
}

class PackColours : public EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        openEditor();
        window().setPanel (brc::PanelID::blob);
        settle();
    }

    void TearDown() override
    {
        for (const auto& folder : made)
            folder.deleteRecursively();

        engine().getPresetManager().refreshPacks();
        engine().getPresetManager().loadDefaultPreset();
        EditorSuite::TearDown();
    }

    /** A pack of the given colours holding one preset (the loaded sound saved into it); the
        preset's file. */
    juce::File makePack (const juce::String& title, juce::uint32 background, juce::uint32 foreground)
    {
        auto& presets = engine().getPresetManager();
        const auto folder = brc::FileManager::getInstance()->getPackFolder (title);
        folder.createDirectory();
        made.push_back (folder);
        juce::ValueTree pack (brc::ids::PACK);
        pack.setProperty (brc::ids::title, title, nullptr);
        pack.setProperty (brc::ids::user_pack, true, nullptr);
        juce::ValueTree blob ("BLOB_CONFIG"), environment (brc::ids::ENVIRONMENT);
        environment.setProperty (brc::ids::backgroundColor, juce::Colour (background).toString(), nullptr);
        environment.setProperty (brc::ids::foregroundColor, juce::Colour (foreground).toString(), nullptr);
        blob.appendChild (environment, nullptr);
        pack.appendChild (blob, nullptr);
        folder.getChildFile ("pack.xml").replaceWithText (pack.toXmlString());
        presets.refreshPacks();
        EXPECT_TRUE (presets.savePresetAs ("Shade", title, "Keys"));
        return folder.getChildFile ("Shade.preset");
    }

    std::vector<juce::File> made;
};

/** A pack's preset loaded: the window, the held chord key, the lit transformer key, a white
    label and the navigation's icon as drawn, for packs whose colours would hide them and for a
    factory pack's, which is drawn as stored; each load brings its own pack's colours. */
TEST_F (PackColours, WhileAPacksPresetIsLoadedEveryStateStaysVisible)
{
    auto& presets = engine().getPresetManager();
    auto& keys = window().getKeyboardPanel()->getKeyboard();
    auto& transformers = engine().getChordManager().getTransformerPlayer();

    struct Case { const char* title; juce::uint32 background, foreground; bool storedAsDrawn; };
    const Case cases[] = {
        { "Sunny", 0xfffcc400, 0xff00bb61, false }, // a user pack made before new packs had colours of their own
        { "Paper", 0xffffffff, 0xffffffff, false },
        { "Night", 0xff0e2a3b, 0xff7fe3d4, true },  // a factory pack's colours
        { "Sunny Again", 0xfffdd835, 0xfffcc400, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        ASSERT_TRUE (presets.loadPresetSync (makePack (c.title, c.background, c.foreground)));
        ASSERT_TRUE (deliverPosted());
        ASSERT_EQ (engine().getCurrentPackSecondaryColour(), juce::Colour (c.background)); // the stored colour is kept

        auto& chordKey = keys.getWhiteKey (2);
        auto& blackKey = keys.getBlackKey (1);
        ASSERT_NE (transformers.activate (blackKey.getNote()), nullptr);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return blackKey.isTransformerActive(); }));
        // Held after the wait: the keyboard's timer puts every key back to what the engine
        // plays (no chord here) whenever it runs.
        chordKey.setNoteOn (true);

        const auto image = orvelle::uitest::renderComponent (window(), 1520, 1024);
        const auto inWindow = [&] (juce::Component& comp, juce::Rectangle<int> r) { return window().getLocalArea (&comp, r); };

        // The window between two chord keys.
        const auto gap = inWindow (keys.getWhiteKey (0), { keys.getWhiteKey (0).getWidth() + 3, 36, 1, 1 }).getPosition();
        const auto windowColour = image.getPixelAt (gap.x, gap.y);
        EXPECT_TRUE (orvelle::uitest::isNear (windowColour, brc::PackColours::backdrop (engine()), 3)) << windowColour.toString();

        if (c.storedAsDrawn)
        {
            EXPECT_TRUE (orvelle::uitest::isNear (windowColour, juce::Colour (c.background), 3)) << windowColour.toString();
        }

        // The held chord key and the lit transformer key, in the accent, stand out from it.
        const auto keyCentre = inWindow (chordKey, { 20, 36, 1, 1 }).getPosition();
        const auto held = image.getPixelAt (keyCentre.x - 12, keyCentre.y - 20);
        EXPECT_TRUE (orvelle::uitest::isNear (held, Palette::accent, 12)) << held.toString();
        EXPECT_GE (contrastOf (held, windowColour), 4.5);

        const auto blackBody = inWindow (blackKey, { 6, 44, 1, 1 }).getPosition();
        const auto lit = image.getPixelAt (blackBody.x, blackBody.y);
        EXPECT_TRUE (orvelle::uitest::isNear (lit, Palette::accent, 12)) << lit.toString();
        EXPECT_GE (contrastOf (lit, windowColour), 4.5);

        // The header's white label.
        auto& header = window().getKeyboardPanel()->getHeader();
        juce::Label* chordsLabel = nullptr;
        for (auto* child : header.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == "Chords")
                chordsLabel = label;
        ASSERT_NE (chordsLabel, nullptr);
        const auto ink = mostDistinct (image, inWindow (*chordsLabel, chordsLabel->getLocalBounds()), windowColour);
        EXPECT_GE (contrastOf (ink, windowColour), 4.5) << ink.toString();

        // The pack's main colour: the navigation's selected icon, the dials and dots.
        const auto main = brc::MacroDropTarget::packColourOrAccent (engine());
        EXPECT_EQ (window().getSideNavBar()->getPackColour(), main);
        EXPECT_GE (contrastOf (windowColour.overlaidWith (main), windowColour), 3.0) << main.toString();

        chordKey.setNoteOn (false);
        transformers.deactivate();
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! blackKey.isTransformerActive(); }));
    }
}
} // namespace
