// The keyboard under the mapping grid: its keys sit under the plane's note columns (checked on
// the key rectangles and on a rendered image), a click on a key plays that note through the
// engine (offline render through the processor), and notes played elsewhere light their key.

#include "SamplerUiFixtures.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "params/AudioParam.h"
#include "ui/sampler/GridWithMidiKeyboard.h"
#include "ui/sampler/MappingGrid.h"
#include "ui/sampler/SampleMappingDialog.h"

#include <gtest/gtest.h>

namespace
{
using orvelle::samplerui::InstrumentSuite;

bool isBlackNote (int note) { return juce::MidiMessage::isMidiNoteBlack (note); }

float brightness (juce::Colour c) { return c.getPerceivedBrightness(); }

void writeShot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (ORVELLE_SAMPLER_SHOTS_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

TEST (GridWithMidiKeyboard, TheKeyboardTakesTheBottomStripAndThePlaneItsKeyWidth)
{
    struct Case { int height, keyboardHeight; };
    for (const auto c : { Case { 300, 64 }, Case { 64, 64 }, Case { 40, 40 }, Case { 0, 0 } })
    {
        brc::GridWithMidiKeyboard area (nullptr);
        area.setSize (2250, c.height);
        const auto& keys = area.getKeyboard();
        const auto& plane = area.getPlane();
        SCOPED_TRACE (c.height);
        EXPECT_EQ (keys.getBounds(), juce::Rectangle<int> (0, c.height - c.keyboardHeight, 2250, c.keyboardHeight));
        EXPECT_EQ (plane.getBounds(), juce::Rectangle<int> (0, 0, 2250, c.height - c.keyboardHeight));
        EXPECT_EQ (plane.whiteKeyWidth, 30);
        EXPECT_FLOAT_EQ (keys.getTotalKeyboardWidth(), 2250.0f) << "75 white keys of 30 px: notes 0..127";
    }

    // Inside the grid: header 40, scroll bar 8, the viewport's 640 px split into plane and keys,
    // and the scroll bar spans the whole keyboard.
    juce::UndoManager undo;
    brc::MappingGrid grid (&undo);
    grid.setSize (900, 688);
    EXPECT_EQ (grid.getPlane().getHeight(), 576);
    EXPECT_EQ (grid.getKeyboardArea().getKeyboard().getY(), 576);
    EXPECT_EQ (grid.getKeyboardArea().getWidth(), 2250);
}

TEST (GridWithMidiKeyboard, EveryKeySitsUnderItsNoteColumn)
{
    brc::GridWithMidiKeyboard area (nullptr);
    area.setSize (2250, 264);
    const auto& keys = area.getKeyboard();
    const int planeWidth = area.getPlane().getWidth();

    for (int note = 0; note < 128; ++note)
    {
        SCOPED_TRACE (note);
        const auto key = keys.getRectangleForKey (note);
        const int left = brc::GridBox::lineX (note, planeWidth), right = brc::GridBox::lineX (note + 1, planeWidth);
        EXPECT_GE (key.getCentreX(), (float) left);
        EXPECT_LE (key.getCentreX(), (float) right);
        if (note % 12 == 0)
        {
            EXPECT_NEAR (key.getX(), (float) left, 1.0f) << "octaves start on a grid line";
        }
    }

    // The rendered image: under the middle of each note's column the key of that note shows,
    // black keys dark in their upper part, every column light near the bottom edge.
    const auto image = area.createComponentSnapshot (area.getLocalBounds(), true, 1.0f);
    writeShot (image, "grid-keyboard.png");
    const int keysTop = keys.getY();
    for (int note = 0; note < 128; ++note)
    {
        SCOPED_TRACE (note);
        const int x = (brc::GridBox::lineX (note, planeWidth) + brc::GridBox::lineX (note + 1, planeWidth)) / 2;
        const float upper = brightness (image.getPixelAt (x, keysTop + 12));
        const float lower = brightness (image.getPixelAt (x, keysTop + 58));
        if (isBlackNote (note))
            EXPECT_LT (upper, 0.5f);
        else
            EXPECT_GT (upper, 0.8f);
        EXPECT_GT (lower, 0.8f);
    }
    EXPECT_LT (brightness (image.getPixelAt (1000, keysTop / 2)), 0.3f) << "the plane above is the dark panel";
}

/** A one-sample instrument on layer A (notes 48..59, every velocity) and the processor ready
    to render offline. */
class GridKeyboardPlayback : public InstrumentSuite
{
protected:
    void SetUp() override
    {
        InstrumentSuite::SetUp();
        loadSoloInstrumentAlone();
        if (HasFatalFailure())
            return;
        area = std::make_unique<brc::GridWithMidiKeyboard> (&engine());
        area->setSize (2250, 264);
        // JUCE's keyboard finds the key under the mouse only in a window on the desktop.
        area->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        area->setVisible (true);
    }

    void TearDown() override
    {
        area.reset();
        processor().releaseResources();
        InstrumentSuite::TearDown();
    }

    /** Renders blocks (with the given host MIDI in the first); returns their RMS. */
    float render (int blocks, const juce::MidiBuffer& first = {})
    {
        juce::AudioBuffer<float> buffer (2, 256);
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi (b == 0 ? first : juce::MidiBuffer());
            processor().processBlock (buffer, midi);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                sum += buffer.getSample (0, i) * buffer.getSample (0, i);
        }
        return (float) std::sqrt (sum / (blocks * 256));
    }

    /** A left-button event on the keyboard, in its own coordinates. */
    static juce::MouseEvent mouseAt (brc::EngineMidiKeyboard& keys, juce::Point<float> p, bool down)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p,
                 down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &keys, &keys, now, p, now, 1, false };
    }

    /** A point on the key of the note, three quarters down the part only that key covers. */
    static juce::Point<float> pointOnKey (brc::EngineMidiKeyboard& keys, int note)
    {
        const auto key = keys.getRectangleForKey (note);
        return { key.getCentreX(), key.getY() + key.getHeight() * (isBlackNote (note) ? 0.75f : 0.92f) };
    }

    juce::Point<float> pointOnKey (int note) { return pointOnKey (area->getKeyboard(), note); }
    static void press (brc::EngineMidiKeyboard& keys, int note) { keys.mouseDown (mouseAt (keys, pointOnKey (keys, note), true)); }
    static void release (brc::EngineMidiKeyboard& keys, int note) { keys.mouseUp (mouseAt (keys, pointOnKey (keys, note), false)); }
    void press (int note) { press (area->getKeyboard(), note); }
    void release (int note) { release (area->getKeyboard(), note); }

    bool engineHolds (int note) { return engine().getKeyboardState().isNoteOnForChannels (-1, note); }

    /** The colour in the middle of the key's own part on a rendered image of the keyboard. */
    juce::Colour keyColour (int note)
    {
        auto& keys = area->getKeyboard();
        keys.refreshEngineKeys();
        const auto image = keys.createComponentSnapshot (keys.getLocalBounds(), true, 1.0f);
        const auto p = pointOnKey (note).toInt();
        return image.getPixelAt (p.x, juce::jmin (p.y, keys.getHeight() - 4));
    }

    std::unique_ptr<brc::GridWithMidiKeyboard> area;
};

constexpr float quiet = 1.0e-4f, sounding = 1.0e-2f;

TEST_F (GridKeyboardPlayback, AClickedKeyPlaysItsNoteThroughTheEngine)
{
    EXPECT_LT (render (40), quiet) << "nothing plays before a click";

    struct Case { int note; bool inZone; };
    for (const auto c : { Case { 50, true }, Case { 54, true }, Case { 59, true }, Case { 60, false }, Case { 47, false } })
    {
        SCOPED_TRACE (c.note);
        press (c.note);
        const float held = render (30);
        EXPECT_TRUE (engineHolds (c.note)) << "the engine's keyboard state holds the clicked note";
        for (int other : { c.note - 1, c.note + 1 })
            EXPECT_FALSE (engineHolds (other));
        if (c.inZone)
            EXPECT_GT (held, sounding);
        else
            EXPECT_LT (held, quiet) << "outside the sample's zone";

        release (c.note);
        render (1);
        EXPECT_FALSE (engineHolds (c.note)) << "the release reaches the engine";
        render (200);
        EXPECT_LT (render (20), quiet) << "the voice ends after the release";
    }
}

TEST_F (GridKeyboardPlayback, NotesPlayedElsewhereLightTheirKey)
{
    for (int note : { 52, 61 }) // a white and a black key
    {
        SCOPED_TRACE (note);
        const auto darkColour = keyColour (note);
        EXPECT_NE (darkColour, brc::Palette::accent);

        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        render (2, on);
        ASSERT_TRUE (engineHolds (note));
        EXPECT_TRUE (area->getKeyboard().isKeyLit (note));
        EXPECT_EQ (keyColour (note), brc::Palette::accent) << "a host note lights the key";
        EXPECT_NE (keyColour (note + 2), brc::Palette::accent) << "and only that key";

        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        render (2, off);
        EXPECT_FALSE (area->getKeyboard().isKeyLit (note));
        EXPECT_EQ (keyColour (note), darkColour) << "the note-off darkens it again";
    }

    // The mouse's own press lights the key at once, before any block has run.
    press (55);
    EXPECT_EQ (keyColour (55), brc::Palette::accent);
    release (55);
    render (2);
    EXPECT_NE (keyColour (55), brc::Palette::accent);
}

TEST_F (GridKeyboardPlayback, AKeyHeldWhenTheKeyboardGoesAwayIsReleased)
{
    press (50);
    render (2);
    ASSERT_TRUE (engineHolds (50));
    area.reset();
    render (2);
    EXPECT_FALSE (engineHolds (50));
}
TEST_F (GridKeyboardPlayback, TheMappingEditorsGridPlaysItsKeyboardIntoTheEngine)
{
    area.reset();
    brc::SampleMappingPanel panel (engine(), editor(), manager(), {});
    panel.setSize (1152, 828);
    panel.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    panel.setVisible (true);
    settle();
    auto& list = panel.sampleListPanel;
    list.toggleView();
    settle();
    ASSERT_TRUE (list.grid.isVisible());
    auto& body = list.grid.getKeyboardArea();
    auto& keys = body.getKeyboard();
    EXPECT_EQ (keys.getY(), list.grid.getPlane().getBottom()) << "the keys sit right under the plane";

    press (keys, 12);
    render (2);
    EXPECT_TRUE (engineHolds (12)) << "the grid's keyboard is the engine's";
    release (keys, 12);
    render (1);
    EXPECT_FALSE (engineHolds (12));

    // A sideways wheel over the keys scrolls keys and plane together.
    juce::MouseWheelDetails wheel {};
    wheel.deltaX = -0.5f;
    keys.mouseWheelMove (mouseAt (keys, { 100.0f, 10.0f }, false), wheel);
    EXPECT_LT (body.getX(), 0);
    EXPECT_EQ (keys.getRectangleForKey (60).getX(), 35.0f * 30.0f) << "the keys did not move under the plane";
}
} // namespace
