// The plug-in editor: start zoom and its fit to the screen, resizing, the restored page, file
// drops, help routing and the editor's lifetime while audio renders.

#include "EditorTestSupport.h"

#include "core/PluginProcessor.h"
#include "library/SampleManager.h"
#include "support/HostCall.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/editor/macros/MacroParamKnob.h"
#include "ui/visual/ContextManager.h"

#include <atomic>
#include <thread>

using namespace orvelle::edtest;
using brc::PanelID;
using brc::PluginEditor;
using brc::PropertyStorage;

// Checks the editor in two ways: the static sizing functions get tables of numbers with no window
// open, and live editors are opened through the suite's factory and inspected. The design is
// always 1520 x 1024 and is scaled by a transform, so most expected sizes are those numbers times
// a zoom. Settings carry state from one editor to the next, which is why tests write them before
// opening and read them after resizing. Opening or closing deletes the suite's current editor, so
// a reference to it must not be used afterwards.
class EditorWindow : public EditorSuite
{
};

// A zoom is kept when 1024 times it fits the screen's height less a margin of 40 pixels, or 100
// for Logic; otherwise that remaining height is divided by 1024. For 2.0 on 1040 pixels, 2048 is
// too high, so the result is 1000 / 1024 = 0.9765625.
TEST (EditorZoomFit, HeightsAboveTheScreenAreFittedOthersKept)
{
    struct Case { float zoom; int userHeight; bool logic; float expected; };
    const Case cases[] = {
        { 2.0f, 1040, false, 0.9765625f },          // (1040 - 40) / 1024
        { 2.0f, 1040, true, 940.0f / 1024.0f },     // Logic keeps 100 pixels free
        { 0.8f, 1040, false, 0.8f },                // fits: kept
        { 0.9765625f, 1040, false, 0.9765625f },    // exactly fits: kept
        { 1.0f, 500, false, 460.0f / 1024.0f },     // no lower bound here; the size limits apply later
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (PluginEditor::fitZoomToScreen (c.zoom, c.userHeight, c.logic), c.expected) << c.zoom << " " << c.userHeight;
}

// The result is the smallest of the wanted zoom, the free width over 1520 and the free height over
// 1024, but at least 0.5. On 1366 x 1000 the ratios are about 0.899 and 0.977, so the width
// decides.
TEST (EditorZoomFit, AChosenZoomKeepsTheWindowInsideTheWorkArea)
{
    struct Case { const char* what; float zoom; int areaWidth, areaHeight, extraWidth, extraHeight; float expected; };
    const Case cases[] = {
        { "fits", 1.0f, 1920, 1200, 0, 20, 1.0f },
        { "too high for 1080 pixels", 1.8f, 1920, 1080, 0, 0, 1080.0f / 1024.0f },
        { "the window's menu bar counts", 1.8f, 1920, 1080, 0, 20, 1060.0f / 1024.0f },
        { "too wide for a laptop", 1.0f, 1366, 1000, 0, 0, 1366.0f / 1520.0f },
        { "a 4K display takes the largest", 2.0f, 3840, 2160, 0, 0, 2.0f },
        { "never below the smallest zoom", 1.0f, 700, 400, 0, 0, 0.5f },
    };

    for (const auto& c : cases)
    {
        const float z = PluginEditor::limitZoomToArea (c.zoom, { 0, 0, c.areaWidth, c.areaHeight }, c.extraWidth, c.extraHeight);
        EXPECT_FLOAT_EQ (z, c.expected) << c.what;

        // At the floor of 0.5 the design still needs 760 x 512, more than the 700 x 400 area, so
        // the fit is checked only above it.
        if (c.expected > 0.5f)
        {
            EXPECT_LE ((int) (z * 1520.0f) + c.extraWidth, c.areaWidth) << c.what;
            EXPECT_LE ((int) (z * 1024.0f) + c.extraHeight, c.areaHeight) << c.what;
        }
    }
}

// The tighter of the two ratios sets the zoom and the spare length is halved. On 1900 x 1283 the
// width gives 1.25, the design is then 1280 high, and the 3 pixels left over put y at 1.5. 1216 x
// 819 still counts as 0.8 although 819.2 pixels would be needed, because window sizes are whole
// pixels.
TEST (EditorZoomFit, ASizeOfAnotherShapeShowsTheWholeDesignCentred)
{
    struct Case { const char* what; int width, height; float zoom, x, y; };
    const Case cases[] = {
        { "the design's size", 1520, 1024, 1.0f, 0.0f, 0.0f },
        { "the default zoom, cut to whole pixels", 1216, 819, 0.8f, 0.0f, 0.0f },
        { "a host's three spare pixels", 1900, 1283, 1.25f, 0.0f, 1.5f },
        { "wider: fitted to the height", 1920, 1024, 1.0f, 200.0f, 0.0f },
        { "maximised on 1920 x 1200", 1920, 1200, 1200.0f / 1024.0f, (1920.0f - 1520.0f * 1200.0f / 1024.0f) / 2.0f, 0.0f },
        { "higher: fitted to the width", 1520, 1400, 1.0f, 0.0f, 188.0f },
    };

    for (const auto& c : cases)
    {
        const auto p = PluginEditor::placeDesign (c.width, c.height);
        EXPECT_FLOAT_EQ (p.zoom, c.zoom) << c.what;
        EXPECT_FLOAT_EQ (p.x, c.x) << c.what;
        EXPECT_FLOAT_EQ (p.y, c.y) << c.what;
        EXPECT_LE (p.x * 2.0f + p.zoom * 1520.0f, (float) c.width + 0.01f) << c.what;
        // The height gets a pixel more tolerance than the width for the size that was cut down
        // from 819.2 to 819.
        EXPECT_LE (p.y * 2.0f + p.zoom * 1024.0f, (float) c.height + 1.01f) << c.what;
    }
}

/** A window manager or host that sizes the editor to another shape (a maximised standalone
    window, a tiling desktop) gets the whole design, keyboard included, fitted and centred. */
TEST_F (EditorWindow, AnEditorOfAnotherShapeShowsTheKeyboardWhole)
{
    auto& ed = openEditor();
    window().setPanel (PanelID::soundDesign);
    settle();

    // One size is wider than the design and one is higher, so both ways of fitting run: 1000 /
    // 1024 from the height, then 1200 / 1520 from the width.
    for (const auto& size : { juce::Point<int> (1920, 1000), juce::Point<int> (1200, 1100) })
    {
        ed.setSize (size.x, size.y);
        // The conversion includes the window's transform, so this is the scaled and shifted area
        // as it appears in the editor.
        const auto shown = ed.getLocalArea (&window(), window().getLocalBounds().toFloat());
        EXPECT_TRUE (ed.getLocalBounds().toFloat().expanded (0.5f).contains (shown)) << shown.toString();
        EXPECT_NEAR (shown.getCentreX(), size.x / 2.0f, 1.0f);
        EXPECT_NEAR (shown.getCentreY(), size.y / 2.0f, 1.0f);

        auto* keyboard = window().getKeyboardPanel();
        const auto keys = ed.getLocalArea (keyboard, keyboard->getLocalBounds().toFloat());
        EXPECT_LE (keys.getBottom(), (float) size.y + 0.5f) << size.toString();
        EXPECT_NEAR ((double) settings().getValue (PropertyStorage::zoomFactor), (double) ed.getZoom(), 1e-6);
    }
}

TEST_F (EditorWindow, OpensAtTheDefaultZoomOnTheMacroPageAndStoresTheZoom)
{
    auto& ed = openEditor();
    settle();

    EXPECT_FLOAT_EQ (ed.getZoom(), 0.8f);
    // 1520 x 0.8 is 1216, and 1024 x 0.8 is 819.2, cut to 819.
    EXPECT_EQ (ed.getWidth(), 1216);
    EXPECT_EQ (ed.getHeight(), 819);
    EXPECT_TRUE (settings().containsKey (PropertyStorage::zoomFactor));
    EXPECT_NEAR ((double) settings().getValue (PropertyStorage::zoomFactor), 0.8, 1e-6);
    EXPECT_EQ ((int) settings().getValue (PropertyStorage::openPanel), (int) PanelID::blob);
    EXPECT_TRUE (window().getMacroPage()->isVisible());
    // The window keeps the design's size whatever the zoom; only the transform changes.
    EXPECT_EQ (window().getBounds(), juce::Rectangle<int> (0, 0, 1520, 1024));
    EXPECT_TRUE (window().getTransform() == juce::AffineTransform::scale (0.8f));
    EXPECT_TRUE (ed.isResizable());
}

TEST_F (EditorWindow, AHostResizeSetsTheZoomAndWritesItForTheNextOpening)
{
    auto& ed = openEditor();
    ed.setSize (1900, 1283);

    EXPECT_FLOAT_EQ (ed.getZoom(), 1.25f);
    EXPECT_NEAR ((double) settings().getValue (PropertyStorage::zoomFactor), 1.25, 1e-6);
    // The three spare pixels of height split above and below the design.
    EXPECT_TRUE (window().getTransform() == juce::AffineTransform::scale (1.25f).translated (0.0f, 1.5f));
    EXPECT_EQ (window().getBounds(), juce::Rectangle<int> (0, 0, 1520, 1024)); // nothing is laid out again

    ed.setZoom (0.5f);
    EXPECT_EQ (ed.getWidth(), 760);
    EXPECT_EQ (ed.getHeight(), 512);
    EXPECT_NEAR ((double) settings().getValue (PropertyStorage::zoomFactor), 0.5, 1e-6);

    // Closing deletes the editor, so the reopened one gets its own reference; its zoom can only
    // have come from the settings.
    closeEditor();
    auto& again = openEditor();
    EXPECT_FLOAT_EQ (again.getZoom(), 0.5f);

    // The corner and hosts are held to the design's aspect ratio between zoom 0.5 and 2.
    auto* constrainer = again.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1520.0 / 1024.0);
    // 760 and 3040 are 1520 times the zoom limits 0.5 and 2.
    EXPECT_EQ (constrainer->getMinimumWidth(), 760);
    EXPECT_EQ (constrainer->getMaximumWidth(), 3040);
}

TEST_F (EditorWindow, AStoredZoomOutsideReasonReadsAsTheDefault)
{
    for (const char* stored : { "abc", "-1", "0" })
    {
        // Stored before opening, since the editor takes its zoom from the settings as it opens.
        settings().setValue (PropertyStorage::zoomFactor, stored);
        auto& ed = openEditor();
        EXPECT_FLOAT_EQ (ed.getZoom(), 0.8f) << stored;
        closeEditor();
    }
}

TEST_F (EditorWindow, RestoresThePageThatWasOpen)
{
    struct Case { const char* stored; int shown; };
    const Case cases[] = {
        { nullptr, PanelID::blob },       // nothing stored: the macro page
        { "0", PanelID::soundDesign },
        { "1", PanelID::blob },
        { "2", PanelID::blob },           // the settings page reopens as the macro page
        { "3", PanelID::about },          // the main window's own restore stands
        { "99", PanelID::about },         // a hand-edited file: held to the last page
        { "-4", PanelID::soundDesign },   // ... or the first
    };

    for (const auto& c : cases)
    {
        // An opened editor stores its page, so each round starts by removing what the round before
        // left behind.
        clearEditorSettings();

        if (c.stored != nullptr)
            settings().setValue (PropertyStorage::openPanel, c.stored);

        openEditor();
        // The page may be restored by a posted message, so the loop runs until it shows. The
        // marker after it then lets any remaining messages arrive, which catches a page that
        // appears and is replaced again.
        orvelle::test::pumpUntil ([&] { return window().getCurrentPanel() == c.shown; });
        ASSERT_TRUE (deliverPosted());
        EXPECT_EQ (window().getCurrentPanel(), c.shown) << (c.stored ? c.stored : "none");
        EXPECT_TRUE (window().getPanelComponent (c.shown)->isVisible()) << (c.stored ? c.stored : "none");
        closeEditor();
    }
}

// Uses a processor of its own, because other tests may already have opened editors on the suite's
// processor.
TEST_F (EditorWindow, KnowsWhetherItIsTheFirstEditorOfItsProcessor)
{
    PluginProcessor fresh (false, brc::EngineOptions {});
    auto* first = dynamic_cast<PluginEditor*> (fresh.createEditorIfNeeded());
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isFirstEditorOfInstance());
    // JUCE's processor remembers its active editor and would hand it out again, so it is told
    // before the editor is deleted.
    fresh.editorBeingDeleted (first);
    delete first;

    auto* second = dynamic_cast<PluginEditor*> (fresh.createEditorIfNeeded());
    ASSERT_NE (second, nullptr);
    EXPECT_FALSE (second->isFirstEditorOfInstance());
    fresh.editorBeingDeleted (second);
    delete second;
}

// The extension decides, whatever its case: .wav and .aif pass, .aiff does not, and a file merely
// called "wav" has no extension at all. One accepted file is enough for the editor to take an
// interest in the whole drag.
TEST_F (EditorWindow, AcceptsOnlyWavAndAifDrops)
{
    struct Case { juce::StringArray files; juce::StringArray accepted; };
    const Case cases[] = {
        { { "/a/kick.WAV", "/a/pad.aiff" }, { "/a/kick.WAV" } },
        { { "/a/x.aif", "/a/y.mp3", "/a/z.Wav" }, { "/a/x.aif", "/a/z.Wav" } },
        { { "/a/readme.txt", "/a/wav" }, {} },
    };

    auto& ed = openEditor();

    for (const auto& c : cases)
    {
        EXPECT_EQ (PluginEditor::acceptedAudioFiles (c.files), c.accepted) << c.files.joinIntoString (",");
        EXPECT_EQ (ed.isInterestedInFileDrag (c.files), ! c.accepted.isEmpty());
    }
}

TEST_F (EditorWindow, ADroppedWaveFileIsImportedUnderImported)
{
    const auto folder = orvelle::test::makeFreshFolder ("editor-drop");
    const auto wav = folder.getChildFile ("Dropped Kick.WAV");
    {
        // The inner scope destroys the writer at its end, which completes the file on disk before
        // the import reads it.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::OutputStream> out (wav.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // A writer that was created owns the stream, so the smart pointer lets go here to avoid a
        // double delete. Had the creation failed, the pointer would still own it.
        out.release();
        juce::AudioBuffer<float> tone (1, 4410);

        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin (0.06f * (float) i));

        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    const auto ignored = folder.getChildFile ("pad.aiff");
    // The count below may rise by one only, so this second file must be left out of the import.
    ignored.replaceWithText ("not audio");

    auto& ed = openEditor();
    auto& samples = engine().getSampleManager();
    const int before = samples.getAvailableSamples().size();
    ed.filesDropped ({ wav.getFullPathName(), ignored.getFullPathName() }, 10, 10);

    ASSERT_EQ (samples.getAvailableSamples().size(), before + 1);
    // No messages are run between the drop and these checks, so the import has to finish inside
    // filesDropped.
    const auto& imported = samples.getLastImportedDescriptor();
    EXPECT_EQ (imported.primaryTag, "Imported");
    EXPECT_EQ (imported.name, "Dropped Kick.WAV");
}

TEST_F (EditorWindow, HelpTextsGoToTheOverrideWhileOneIsSet)
{
    auto& ed = openEditor();
    auto& mainBar = *window().getHelpBar();
    brc::HelpComponent dialogBar (engine());

    ed.showHelpText ("Pick filter type", false);
    EXPECT_TRUE (mainBar.getLabel().isVisible());
    EXPECT_EQ (mainBar.getLabel().getText(), "Pick filter type");

    ed.setHelpComponentOverride (&dialogBar);
    EXPECT_FALSE (mainBar.getLabel().isVisible()); // hidden at once, without a fade
    ed.showHelpText ("Turn the engine on or off", false);
    EXPECT_EQ (dialogBar.getLabel().getText(), "Turn the engine on or off");
    EXPECT_FALSE (mainBar.getLabel().isVisible());
    // Only the bar in charge may start its timer; the main bar has nothing to hide while the
    // override is set.
    ed.hideHelpTextAfter (5, false);
    EXPECT_TRUE (dialogBar.isHideTimerRunning());
    EXPECT_FALSE (mainBar.isHideTimerRunning());

    // Clearing the override gives the texts back to the main bar, and also leaves the editor
    // without a pointer to the local bar before that goes out of scope.
    ed.setHelpComponentOverride (nullptr);
    ed.showHelpText ("Back home", false);
    EXPECT_EQ (mainBar.getLabel().getText(), "Back home");
}

TEST_F (EditorWindow, ServicesReachTheTopBarAndTheDropOverlay)
{
    auto& ed = openEditor();
    brc::EditorInterface& services = ed;

    ASSERT_NE (services.getMacroKnobA(), nullptr);
    ASSERT_NE (services.getMacroKnobB(), nullptr);
    EXPECT_NE (services.getMacroKnobA(), services.getMacroKnobB());
    EXPECT_EQ (services.getMacroKnobA()->param != nullptr, true);
    EXPECT_EQ (services.getMacroKnobAPosition(), services.getMacroKnobA()->dialArea.toNearestInt());
    EXPECT_EQ (services.getMainWindow(), &window());
    EXPECT_EQ (services.getEditor(), &ed);
    EXPECT_FALSE (services.isOpenGLEnabled()); // switched off for these tests
    EXPECT_EQ (services.getOpenGLContextManager(), nullptr);

    // A minimal drop target that has its highlight drawn by the editor's overlay instead of
    // drawing it itself.
    struct Target : juce::Component, brc::MacroDropTarget
    {
        Target (brc::Engine& e, brc::EditorInterface& ed) : MacroDropTarget (e, ed, "macroA")
        {
            highlightOnEditorOverlay = true;
        }
        juce::Rectangle<int> getDropHighlightArea (juce::Component* relativeTo) override
        {
            // The target's bounds are in its parent's coordinates, so they are converted from the
            // parent to the component that asks. Without one the area is empty.
            return relativeTo == nullptr ? juce::Rectangle<int>() : relativeTo->getLocalArea (getParentComponent(), getBounds());
        }
    } target (engine(), services);
    window().addAndMakeVisible (target);
    target.setBounds (300, 300, 40, 40);

    target.itemDragEnter ({ juce::var ("macroB"), nullptr, {} }); // reaches the overlay through the editor
    EXPECT_TRUE (window().getDropOverlay().highlighted);
    // The snapshot takes 20 pixels around the 40 x 40 target on every side, so a highlight at its
    // edge is in the picture.
    const auto image = window().createComponentSnapshot ({ 280, 280, 80, 80 }, true, 1.0f);
    EXPECT_GT (orvelle::uitest::countNear (image, image.getBounds(), brc::Palette::accent, 40), 20);
    target.itemDragExit ({ juce::var ("macroB"), nullptr, {} });
    EXPECT_FALSE (window().getDropOverlay().highlighted);
    // The overlay must let go of the target, which is local to this test and ends before the
    // editor does.
    EXPECT_EQ (window().getDropOverlay().target, nullptr);
    window().removeChildComponent (&target);
}

/** Opening and closing the editor, on the desktop with its OpenGL context, while another thread
    renders audio: nothing may crash, leak or touch a deleted editor (run under AddressSanitizer
    too). */
TEST_F (EditorWindow, OpensAndClosesManyTimesWhileAudioRenders)
{
    brc::PluginEditor::setOpenGLAllowed (true);
    auto& proc = processor();
    // The processor is prepared before the audio thread starts, so no block can arrive ahead of
    // it.
    proc.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (running)
        {
            // The same buffers serve every block, so output and notes from the previous one are
            // wiped first.
            buffer.clear();
            midi.clear();

            // A new note every 40 blocks keeps voices starting while editors come and go.
            if (blocks % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            orvelle::test::processAsAHost (proc, buffer, midi);
            ++blocks;
            // A block lasts 256 / 48000 s, about 5.3 ms, so a 2 ms pause asks for audio faster
            // than real time without occupying a whole core.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int i = 0; i < 12; ++i)
    {
        auto& ed = openEditor();
        EXPECT_TRUE (ed.isOpenGLEnabled());
        ed.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        ed.setVisible (true);
        settle (40);
        // Twelve rounds over pages 0 to 3 open each page three times.
        ed.getMainWindow()->setPanel (i % 4);
        ed.showHelpText ("Hello", true);
        // The help text was started with a fade, and the editor is closed soon after, so its
        // animation and timers are part of what the closing has to handle.
        settle (30);
        closeEditor();
    }

    // The thread has to be finished before the resources are released, or a block could still be
    // rendering during the release.
    running = false;
    audio.join();
    proc.releaseResources();
    // Shows that audio really ran beside the editors. The rounds wait at least 12 x 70 ms, which
    // leaves room for far more than 20 blocks.
    EXPECT_GT (blocks.load(), 20);
}

/** Runs in its own virtual display 1040 pixels high (see editor.cmake). */
TEST_F (EditorWindow, OnA1040PixelScreenAStoredZoomOfTwoFitsTheScreen)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);

    // The sizes below hold for 1040 pixels only, so on any other display the test is skipped
    // rather than failed.
    if (display->userArea.getHeight() != 1040)
        GTEST_SKIP() << "the display is " << display->userArea.getHeight() << " pixels high";

    settings().setValue (PropertyStorage::zoomFactor, 2.0);
    auto& ed = openEditor();
    // 0.9765625 x 1024 is exactly 1000; the width is cut to whole pixels, and the zoom the
    // resize stores is the width's.
    EXPECT_EQ (ed.getHeight(), 1000);
    EXPECT_EQ (ed.getWidth(), 1484);
    EXPECT_NEAR ((double) settings().getValue (PropertyStorage::zoomFactor), 1484.0 / 1520.0, 1e-6);
}

TEST_F (EditorWindow, ClosingOneEditorLeavesTheLookOfAnother)
{
    auto& first = openEditor();
    // The second editor needs another processor, since a processor has one active editor at a time
    // and the suite closes its own before opening another.
    PluginProcessor other (false, brc::EngineOptions {});
    std::unique_ptr<juce::AudioProcessorEditor> second (other.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<PluginEditor*> (second.get()), nullptr);

    auto* shared = brc::ScopedSharedDefaultLook::getSharedLook();
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    juce::ignoreUnused (first);

    // The first editor goes while the second lives, so the shared look must survive and stay
    // JUCE's default.
    closeEditor();
    EXPECT_EQ (brc::ScopedSharedDefaultLook::getSharedLook(), shared);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

    other.editorBeingDeleted (second.get());
    second = nullptr;
    // With the last editor gone the shared look is released and JUCE's default is a different
    // object. The old pointer is only compared here, never followed.
    EXPECT_EQ (brc::ScopedSharedDefaultLook::getSharedLook(), nullptr);
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
}
