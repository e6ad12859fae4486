// The oscilloscopes inside the real editor: the editor on the desktop with its own OpenGL
// context (Mesa's software renderer on the virtual display), the engine playing a held chord
// from an audio thread of the test, and the picture read back from the X screen, where the
// window's components and the GL views are composited. This is where a view's rectangle, the
// editor's zoom (a transform of the main window) and the engine's feed all have to agree.

#include "GLHarness.h"
#include "UiTestSupport.h"
#include "editor/EditorTestSupport.h"

#include "chords/ChordManager.h"
#include "params/AudioParam.h"
#include "support/HostCall.h"
#include "ui/editor/PanelManager.h"
#include "ui/visual/ContextManager.h"
#include "ui/visual/OscilloscopeView.h"
#include "ui/visual/VisualizerPrograms.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
using namespace orvelle::uitest;
using brc::OscilloscopeView;
using brc::PanelID;

std::vector<OscilloscopeView*> findScopes (juce::Component& root)
{
    std::vector<OscilloscopeView*> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (auto* scope = dynamic_cast<OscilloscopeView*> (&c))
            found.push_back (scope);

        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (root);
    std::sort (found.begin(), found.end(), [] (auto* a, auto* b) { return a->getScreenY() < b->getScreenY(); });
    return found;
}

/** Where the trace's pixels are: how many are near the line colour, and the rows they span. */
struct Trace
{
    int lit = 0;
    juce::Range<int> rows;
};

Trace traceIn (const juce::Image& image, juce::Colour line)
{
    Trace t;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isNear (image.getPixelAt (x, y), line, 40))
            {
                t.rows = t.lit++ == 0 ? juce::Range<int> (y, y + 1) : t.rows.getUnionWith (juce::Range<int> (y, y + 1));
            }

    return t;
}

class EditorOscilloscopes : public orvelle::edtest::EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        takeTheScreen();
        brc::PluginEditor::setOpenGLAllowed (true);

        // Both layers play the analogue oscillator; the host's notes sound as they are.
        for (const auto* id : { "Synth-Engines1-On", "Synth-Engines2-On", "Synth-AnalogOscillator1-On", "Synth-AnalogOscillator2-On" })
            engine().getParam (id)->setValueAndStore (1.0f, 1);

        for (const auto* id : { "Synth-Engines1-Selected", "Synth-Engines2-Selected" })
            engine().getParam (id)->setValueAndStore (2.0f, 1);

        // Open filters, and held notes hold: full sustain on every envelope, no transformer
        // cutting them up.
        for (const auto* id : { "Synth-AnalogFilter1-Cutoff", "Synth-AnalogFilter2-Cutoff" })
            engine().getParam (id)->setValueAndStore (20000.0f, 1);

        for (int n = 1; n <= 6; ++n)
            if (auto* sustain = engine().getParam ("Synth-ADSR" + juce::String (n) + "-Sustain"))
                sustain->setValueAndStore (1.0f, 1);

        engine().getChordManager().getTransformerPlayer().deactivate();
        engine().getChordManager().setChordMode (false);
        processor().prepareToPlay (48000.0, 256);
        audio = std::thread ([this] { renderAudio(); });
    }

    void TearDown() override
    {
        running = false;
        audio.join();
        closeEditor();
        processor().releaseResources();
        engine().getChordManager().setChordMode (true);
        EditorSuite::TearDown();
    }

    /** The audio thread: blocks at about the pace of real time; the chord starts when asked
        and ends when let go. */
    void renderAudio()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        bool sounding = false;

        while (running)
        {
            buffer.clear();
            midi.clear();

            if (held != sounding)
            {
                sounding = held;

                for (int note : { 48, 55, 64 })
                    midi.addEvent (sounding ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, note), 0);
            }

            orvelle::test::processAsAHost (processor(), buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (4));
        }
    }

    /** The editor on the desktop on the Sound tab; false when no OpenGL context came up. */
    bool openOnTheSoundTab()
    {
        auto& ed = openEditor();
        EXPECT_TRUE (ed.isOpenGLEnabled());
        ed.addToDesktop (0);
        ed.setVisible (true);
        window().setPanel (PanelID::soundDesign);
        auto* manager = ed.getOpenGLContextManager();
        return manager != nullptr && orvelle::test::pumpUntil ([manager] { return manager->isContextAlive(); }, 20000);
    }

    static juce::Image shot (OscilloscopeView& scope) { return orvelle::gltest::grabScreen (scope.getScreenBounds()); }

    std::atomic<bool> running { true }, held { false };
    std::thread audio;
};

TEST_F (EditorOscilloscopes, EachScopeDrawsItsEnginesChordInItsOwnPlaceAtEveryZoom)
{
    ORVELLE_REQUIRE_DEPENDENCY (openOnTheSoundTab(), orvelle::gltest::noContextReason,
                                "run the tests under xvfb-run with Mesa's software renderer (libgl1-mesa-dri, ./scripts/setup.sh)",
                                "ORVELLE_SKIP_OPENGL")

    auto scopes = findScopes (editor());
    ASSERT_EQ (scopes.size(), 2u);
    EXPECT_EQ (scopes[0]->getProgram(), &engine().getVisualizerPrograms().getOscilloscope (0));
    EXPECT_EQ (scopes[1]->getProgram(), &engine().getVisualizerPrograms().getOscilloscope (1));
    const juce::Colour lines[] = { brc::Palette::teal, brc::Palette::orange };

    held = true;

    // The default zoom, the smallest window and zoom 1. A rectangle measured before the zoom
    // (or before the panels moved) put the picture somewhere else: black or a stray corner.
    for (float zoom : { 0.8f, 0.5f, 1.0f })
    {
        editor().setZoom (zoom);

        for (int i = 0; i < 2; ++i)
        {
            auto& scope = *scopes[(size_t) i];
            Trace trace;
            const bool drawn = orvelle::test::pumpUntil ([&]
                                                         {
                                                             const auto image = shot (scope);
                                                             trace = traceIn (image, lines[i]);
                                                             // A wave: lit along the width and over a good part of the height.
                                                             return trace.lit > image.getWidth() && trace.rows.getLength() > image.getHeight() / 4;
                                                         },
                                                         20000);
            EXPECT_TRUE (drawn) << "scope " << i << " at zoom " << zoom << ": " << trace.lit << " lit pixels over rows "
                                << trace.rows.getStart() << ".." << trace.rows.getEnd() << " of " << scope.getScreenBounds().toString();

            // Around the trace the scope shows the panel background, nowhere the context's black.
            const auto image = shot (scope);
            EXPECT_GT (countNear (image, image.getBounds(), brc::Palette::background, 8), image.getWidth() * image.getHeight() / 5)
                << "scope " << i << " at zoom " << zoom;
            EXPECT_LT (countNear (image, image.getBounds(), juce::Colours::black, 6), image.getWidth() * image.getHeight() / 50)
                << "scope " << i << " at zoom " << zoom;
        }
    }

    // Let go. Once the voices have died away (the engine goes on feeding silence), each trace
    // rests on the flat middle line and the scopes ask for no more frames.
    held = false;
    auto& feed = *scopes[0]->getProgram();
    auto lastSounding = feed.getNumSoundingPushes();
    int pushesAtLastSound = feed.getNumPushes();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
                                           {
                                               if (feed.getNumSoundingPushes() != lastSounding)
                                               {
                                                   lastSounding = feed.getNumSoundingPushes();
                                                   pushesAtLastSound = feed.getNumPushes();
                                               }

                                               return feed.getNumPushes() - pushesAtLastSound > 100;
                                           },
                                           30000));

    for (int i = 0; i < 2; ++i)
    {
        auto& scope = *scopes[(size_t) i];
        Trace trace;
        EXPECT_TRUE (orvelle::test::pumpUntil ([&]
                                               {
                                                   const auto image = shot (scope);
                                                   trace = traceIn (image, lines[i]);
                                                   const int middle = image.getHeight() / 2;
                                                   return trace.lit > image.getWidth() && trace.rows.getStart() >= middle - 4
                                                       && trace.rows.getEnd() <= middle + 4;
                                               },
                                               30000))
            << "scope " << i << " lit rows " << trace.rows.getStart() << ".." << trace.rows.getEnd();
    }

    // Still in silence: five looks in a row, each after new blocks came in, find nothing that
    // moved. (A feed that stalls on a loaded machine looks still too, so every look waits for new
    // blocks; another test's window passing over the shared display may stir one look, so the
    // five are counted from the last that moved. Scopes that keep moving in silence never get
    // there.)
    int stillLooks = 0;
    EXPECT_TRUE (orvelle::test::pumpUntil ([&]
                                           {
                                               const int pushes = feed.getNumPushes();

                                               if (! orvelle::test::pumpUntil ([&] { return feed.getNumPushes() > pushes + 4; }, 10000))
                                                   return false;

                                               const bool first = scopes[0]->checkForMovement();
                                               const bool second = scopes[1]->checkForMovement();
                                               stillLooks = (first || second) ? 0 : stillLooks + 1;
                                               return stillLooks >= 5;
                                           },
                                           90000))
        << "the scopes never stayed still for five looks in silence";
}

TEST_F (EditorOscilloscopes, ACoveredOrHiddenScopeDrawsNothingNew)
{
    ORVELLE_REQUIRE_DEPENDENCY (openOnTheSoundTab(), orvelle::gltest::noContextReason,
                                "run the tests under xvfb-run with Mesa's software renderer (libgl1-mesa-dri, ./scripts/setup.sh)",
                                "ORVELLE_SKIP_OPENGL")

    auto scopes = findScopes (editor());
    ASSERT_EQ (scopes.size(), 2u);
    auto& scope = *scopes[0];
    auto& program = *scope.getProgram();
    held = true;
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return scope.checkForMovement(); }, 20000));

    // A dialog over the window: the scope keeps its picture and asks for nothing, sound or not.
    window().showMessageDialog (1, "Preset saved", "The preset was saved in your library.", {});
    EXPECT_FALSE (scope.checkForMovement());
    EXPECT_TRUE (program.isHeld());
    window().hideTopDialog();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return window().getDialogStack().empty(); }, 10000));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return scope.checkForMovement(); }, 20000));
    EXPECT_FALSE (program.isHeld());

    // Another page: the scope is not drawn in that page's frames, though its engine sounds.
    window().setPanel (PanelID::blob);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! scope.isShowing() && ! scope.isVisibleForRendering(); }, 10000));
    // A frame that began before the switch may still draw it: count from the frame after.
    auto* manager = editor().getOpenGLContextManager();
    auto started = std::make_shared<std::atomic<bool>> (false);
    manager->queueJob ([started] (juce::OpenGLContext&) { started->store (true); });
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
                                           {
                                               manager->requestFrame();
                                               return started->load();
                                           },
                                           20000));
    const int drawnBefore = program.getNumFramesDrawn();
    const auto framesBefore = manager->getNumFramesRendered();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
                                           {
                                               manager->requestFrame();
                                               return manager->getNumFramesRendered() > framesBefore + 3;
                                           },
                                           20000));
    EXPECT_EQ (program.getNumFramesDrawn(), drawnBefore);
}
} // namespace
