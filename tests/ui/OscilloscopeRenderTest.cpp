// The oscilloscope drawn by Mesa and read back: the background, the line colour and fade, and a
// line that follows the sine it was fed; and the cover a panel shows without OpenGL.

#include "GLHarness.h"
#include "UiTestSupport.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/visual/OscilloscopeView.h"
#include "ui/visual/VisualizerPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using orvelle::gltest::GLWindow;
using orvelle::uitest::isNear;

constexpr int viewWidth = 400, viewHeight = 120;
const juce::Colour background { 0xff202830 };
const juce::Colour line { 0xff30e060 };

/** Pushes a sine of the period on both channels (the trigger channel drives the window). */
void pushSine (brc::OscilloscopeRenderProgram& scope, int numSamples, double period, float amplitude)
{
    std::vector<float> s ((size_t) numSamples);
    static double phase = 0.0;

    for (auto& v : s)
    {
        v = amplitude * (float) std::sin (6.283185307179586 * phase / period);
        phase += 1.0;
    }

    for (int i = 0; i < numSamples; i += 64)
        scope.pushAudio (s.data() + i, s.data() + i, std::min (64, numSamples - i));
}

/** How green-like a pixel is: the line colour against the background. */
float lineAmount (juce::Colour c)
{
    return (c.getFloatGreen() - background.getFloatGreen()) / (line.getFloatGreen() - background.getFloatGreen());
}

struct PictureView : public orvelle::gltest::ReadbackView
{
};

TEST (OscilloscopeRender, TheLineFollowsTheSineOverTheBackground)
{
    brc::OscilloscopeRenderProgram scope (20480, 44100.0, juce::Colours::blue);
    {
        const std::lock_guard<std::mutex> lock (scope.getProgramLock());
        scope.prepare();
    }
    scope.setBackgroundColour (background);
    scope.setLineColour (line);

    PictureView view;
    view.addProgram (&scope);
    GLWindow gl (480, 200);
    gl.addView (view, { 40, 30, viewWidth, viewHeight });

    ORVELLE_START_GL_WINDOW (gl);

    // 64 points per cycle: the 256-point window shows four cycles.
    const double period = 9.0 * 64.0;
    const float amplitude = 0.5f;

    for (int frame = 0; frame < 6; ++frame)
    {
        pushSine (scope, 4410, period, amplitude);
        ASSERT_TRUE (gl.renderFrames (view, 1));
    }

    const auto picture = view.getPicture();
    ASSERT_EQ (picture.getWidth(), viewWidth);
    ASSERT_EQ (picture.getHeight(), viewHeight);

    std::array<float, 256> window {};
    {
        const std::lock_guard<std::mutex> lock (scope.getProgramLock());
        window = scope.getTrace().getWindow();
    }

    // Corners are far from the trace: pure background.
    for (auto p : { juce::Point<int> (0, 0), { viewWidth - 1, 0 }, { 0, viewHeight - 1 }, { viewWidth - 1, viewHeight - 1 }, { 200, 2 } })
        EXPECT_TRUE (isNear (picture.getPixelAt (p.x, p.y), background, 2)) << p.toString() << " " << picture.getPixelAt (p.x, p.y).toString();

    // In each column the brightest row is where the shader puts the window's value: screen y
    // = v (h/2 - 20) + h/2 over the GL rectangle (two rows taller than the view, one below).
    const float glHeight = viewHeight + 2.0f;
    int checked = 0;

    for (int x = 8; x < viewWidth - 8; x += 13)
    {
        // Between two points the line is straight.
        const float position = 255.0f * (x + 0.5f) / viewWidth;
        const int i = (int) position;
        const float v = window[(size_t) i] + (window[(size_t) i + 1] - window[(size_t) i]) * (position - (float) i);
        const float y = v * (0.5f * glHeight - 20.0f) + 0.5f * glHeight;
        const float expectedRow = viewHeight + 0.5f - y;

        int bestRow = 0;
        float best = -1.0f;

        for (int row = 0; row < viewHeight; ++row)
            if (const float a = lineAmount (picture.getPixelAt (x, row)); a > best)
            {
                best = a;
                bestRow = row;
            }

        EXPECT_GT (best, 0.9f) << x;
        EXPECT_NEAR ((float) bestRow, expectedRow, 2.5f) << x;
        ++checked;
    }

    EXPECT_GT (checked, 25);

    // The window itself is the sine: four cycles from a rising crossing.
    EXPECT_NEAR (window[16], amplitude, 0.02f);
    EXPECT_NEAR (window[64 + 48], -amplitude, 0.02f);

    // No trace row comes nearer than 20 pixels to the edges, even for values beyond 1.
    pushSine (scope, 9 * 1100, period, 4.0f);
    ASSERT_TRUE (gl.renderFrames (view, 1));
    const auto loud = view.getPicture();
    EXPECT_EQ (orvelle::uitest::countNotNear (loud, { 0, 0, viewWidth, 17 }, background, 40), 0);
    EXPECT_EQ (orvelle::uitest::countNotNear (loud, { 0, viewHeight - 17, viewWidth, 17 }, background, 40), 0);
    EXPECT_GT (orvelle::uitest::countNear (loud, { 0, 18, viewWidth, 6 }, line, 40), 50);

    // The 20 pixels are design pixels: a view drawn twice its design size (the editor zoomed
    // to 2) keeps 40 from the edges, so the picture keeps its proportions.
    scope.setLogicalWidth (viewWidth / 2.0f);
    view.updateGLViewport();
    pushSine (scope, 9 * 1100, period, 4.0f);
    ASSERT_TRUE (gl.renderFrames (view, 2));
    const auto zoomed = view.getPicture();
    EXPECT_EQ (orvelle::uitest::countNotNear (zoomed, { 0, 0, viewWidth, 37 }, background, 40), 0);
    EXPECT_EQ (orvelle::uitest::countNotNear (zoomed, { 0, viewHeight - 37, viewWidth, 37 }, background, 40), 0);
    EXPECT_GT (orvelle::uitest::countNear (zoomed, { 0, 38, viewWidth, 6 }, line, 40), 50);
}

TEST (OscilloscopeRender, FadingBlendsTheLineTowardsTheControlGrey)
{
    brc::OscilloscopeRenderProgram scope (20480, 44100.0, juce::Colours::blue);
    brc::OscilloscopeView view (line);
    view.setProgram (&scope);
    EXPECT_EQ (view.getPrograms().size(), 1u);

    view.alpha = 1.0f;
    view.onAlphaChanged();
    EXPECT_EQ (scope.getLineColour(), brc::Palette::control);

    view.alpha = 0.0f;
    view.onAlphaChanged();
    EXPECT_EQ (scope.getLineColour(), line);

    view.alpha = 0.5f;
    view.onAlphaChanged();
    EXPECT_EQ (scope.getLineColour(), line.interpolatedWith (brc::Palette::control, 0.5f));

    // Another program replaces the first in the list.
    brc::OscilloscopeRenderProgram other (20480, 44100.0, juce::Colours::blue);
    view.setProgram (&other);
    EXPECT_EQ (view.getPrograms(), std::vector<brc::OpenGLUtil::RenderProgram*> { &other });
    EXPECT_EQ (scope.getView(), nullptr);
}

TEST (OscilloscopeRender, WithoutOpenGLThePanelsCoverPaintsTheBackground)
{
    brc::OscilloscopeCover cover;
    const auto image = orvelle::uitest::renderComponent (cover, 200, 80, juce::Colours::red);
    EXPECT_EQ (orvelle::uitest::countNotNear (image, image.getBounds(), brc::Palette::background, 1), 0);
}

class OscilloscopePrograms : public orvelle::uitest::EngineSuite
{
protected:
    static void SetUpTestSuite()
    {
        EngineSuite::SetUpTestSuite();
        auto& presets = engine().getPresetManager();
        ASSERT_TRUE (presets.createNewPack ("Scope Presets"));
        ASSERT_TRUE (presets.savePresetAs ("Scope Preset", "Scope Presets", ""));
    }
};

/** The trace's values are all 0 (the flat middle line). */
bool isFlat (brc::OscilloscopeRenderProgram& scope)
{
    const std::lock_guard<std::mutex> lock (scope.getProgramLock());
    const auto& w = scope.getTrace().getWindow();
    return std::all_of (w.begin(), w.end(), [] (float v) { return v == 0.0f; });
}

TEST_F (OscilloscopePrograms, AScopeDrawsOnlyWhenItsTraceMovesAndAPresetLoadClearsIt)
{
    brc::OscilloscopeRenderProgram scope (20480, 44100.0, juce::Colours::blue);
    {
        const std::lock_guard<std::mutex> lock (scope.getProgramLock());
        scope.prepare();
    }
    scope.setBackgroundColour (background);
    scope.setLineColour (line);

    brc::OscilloscopeView view (line);
    view.setProgram (&scope);
    view.followPresetLoads (engine().getPresetManager());
    GLWindow gl (480, 200);
    gl.addView (view, { 40, 30, viewWidth, viewHeight });

    ORVELLE_START_GL_WINDOW (gl);
    const double period = 9.0 * 64.0;

    // Sound: each look that finds new blocks asks for a frame, and that frame draws the trace.
    for (int look = 0; look < 3; ++look)
    {
        pushSine (scope, 2205, period, 0.5f);
        const int drawn = scope.getNumFramesDrawn();
        EXPECT_TRUE (view.checkForMovement()) << look;
        ASSERT_TRUE (gl.runFrame());
        EXPECT_GE (scope.getNumFramesDrawn(), drawn + 1) << look; // a moving trace draws in every frame
    }

    ASSERT_FALSE (isFlat (scope));

    // Nothing new: once a look has found the last frame's picture unchanged, frames (which
    // repaints elsewhere in the window would cause) put back the kept copy and draw nothing.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
                                           {
                                               const bool moved = view.checkForMovement();
                                               gl.runFrame();
                                               return ! moved;
                                           },
                                           10000));
    ASSERT_TRUE (gl.runFrame());
    const int still = scope.getNumFramesDrawn();

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE (view.checkForMovement());
        ASSERT_TRUE (gl.runFrame());
    }

    EXPECT_EQ (scope.getNumFramesDrawn(), still);
    const auto kept = orvelle::gltest::grabScreen (view.getScreenBounds());
    EXPECT_GT (orvelle::uitest::countNear (kept, kept.getBounds(), line, 40), viewWidth) << "the trace is still shown";

    // A preset load: the samples waiting and the trace are the sound before; the next frame
    // draws the flat line, without any new sound.
    pushSine (scope, 2205, period, 0.5f);
    auto& presets = engine().getPresetManager();
    ASSERT_TRUE (presets.loadPresetSync (getPresetFile (*presets.getCurrentPreset())));
    EXPECT_TRUE (scope.isClearPending());
    EXPECT_TRUE (view.checkForMovement());
    ASSERT_TRUE (gl.runFrame());
    EXPECT_FALSE (scope.isClearPending());
    EXPECT_TRUE (isFlat (scope));
    EXPECT_EQ (scope.getNumReady(), 0) << "the waiting samples of the sound before were dropped";

    // On screen: the line lies on the middle row only.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&]
                                           {
                                               const auto flat = orvelle::gltest::grabScreen (view.getScreenBounds());
                                               const int middle = viewHeight / 2;
                                               return orvelle::uitest::countNotNear (flat, { 0, 0, viewWidth, middle - 8 }, background, 40) == 0
                                                   && orvelle::uitest::countNotNear (flat, { 0, middle + 8, viewWidth, viewHeight - middle - 8 }, background, 40) == 0
                                                   && orvelle::uitest::countNear (flat, { 0, middle - 3, viewWidth, 6 }, line, 40) > viewWidth;
                                           },
                                           10000));
}

TEST_F (OscilloscopePrograms, TheFirstSoundEngineGetsOscilloscopeA)
{
    auto& programs = engine().getVisualizerPrograms();
    EXPECT_EQ (&brc::OscilloscopeView::programForModule (programs, "Synth-Engines1"), &programs.getOscilloscope (0));
    EXPECT_EQ (&brc::OscilloscopeView::programForModule (programs, "Synth-Engines2"), &programs.getOscilloscope (1));
    EXPECT_EQ (programs.getOscilloscope (0).getLineColour(), juce::Colour (0xff0000ff));
}
} // namespace
