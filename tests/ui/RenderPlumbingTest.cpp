// The OpenGL plumbing: matrix helpers, view and program lists, viewports, and real frames under
// Mesa on the virtual display (jobs, compiling, hidden and empty views, failed links).

#include "GLHarness.h"
#include "UiTestSupport.h"
#include "ui/visual/ContextManager.h"
#include "ui/visual/FramePacer.h"
#include "ui/visual/FrameSchedule.h"
#include "ui/visual/Matrix4.h"
#include "ui/visual/RenderView.h"
#include "ui/toolkit/controls/TimerWhileShowing.h"
#include "ui/visual/ShaderSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <queue>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using namespace brc::OpenGLUtil;
using orvelle::gltest::GLWindow;
using orvelle::gltest::ReadbackView;

constexpr float pi = 3.14159265f;

std::array<float, 4> apply (const Matrix4& m, std::array<float, 4> v)
{
    std::array<float, 4> r {};

    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            r[(size_t) row] += at (m, row, k) * v[(size_t) k];

    return r;
}

TEST (Matrix4, RotationsAreRightHandedAndComposeAfterTheMatrix)
{
    const auto z = apply (rotate (identityMatrix(), pi / 2, { 0, 0, 1 }), { 1, 0, 0, 0 });
    EXPECT_NEAR (z[0], 0.0f, 1e-6f);
    EXPECT_NEAR (z[1], 1.0f, 1e-6f);

    const auto x = apply (rotate (identityMatrix(), pi / 2, { 2, 0, 0 }), { 0, 1, 0, 0 }); // axis normalised
    EXPECT_NEAR (x[2], 1.0f, 1e-6f);

    const auto y = apply (rotate (identityMatrix(), pi / 2, { 0, 1, 0 }), { 0, 0, 1, 0 });
    EXPECT_NEAR (y[0], 1.0f, 1e-6f);

    // rotate (M, ...) is M times the rotation, and keeps M's translation column.
    const auto m = multiply (translation (1, 2, 3), rotate (identityMatrix(), 0.4f, { 1, 0, 0 }));
    const auto a = rotate (m, -0.7f, { 0.3f, 1, 0.2f });
    const auto b = multiply (m, rotate (identityMatrix(), -0.7f, { 0.3f, 1, 0.2f }));

    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR (a[i], b[i], 1e-5f) << i;

    EXPECT_EQ (rotate (m, 1.0f, { 0, 0, 0 }), m);
}

TEST (Matrix4, MultiplyIsTheOrdinaryProductInColumnOrder)
{
    Matrix4 a {}, b {};

    for (size_t i = 0; i < 16; ++i)
    {
        a[i] = (float) i;
        b[i] = (float) (i % 5) - 2.0f;
    }

    const auto c = multiply (a, b);

    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
        {
            float sum = 0;

            for (int k = 0; k < 4; ++k)
                sum += at (a, r, k) * at (b, k, col);

            EXPECT_FLOAT_EQ (at (c, r, col), sum);
        }

    const auto p = perspective (pi / 2, 2.0f, 0.1f, 20.0f);
    EXPECT_FLOAT_EQ (at (p, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ (at (p, 1, 1), 1.0f);
    EXPECT_NEAR (at (p, 2, 2), -1.0100503f, 1e-6f);
    EXPECT_FLOAT_EQ (at (p, 3, 2), -1.0f);
    EXPECT_NEAR (at (p, 2, 3), -0.20100503f, 1e-6f);
}

//==============================================================================
/** A program drawing a flat colour over its whole viewport; counts its calls. */
class FlatProgram : public RenderProgram
{
public:
    explicit FlatProgram (juce::Colour c, bool broken = false) : colour (c), brokenSource (broken) { registerUniform (colourUniform); }

    bool compileShaders (juce::OpenGLShaderProgram& program) override
    {
        const juce::String fragment = brokenSource ? "#version 140\nvoid main() { this is not glsl }\n"
                                                   : "#version 140\nuniform vec3 colour;\nout vec4 fragColour;\n"
                                                     "void main() { fragColour = vec4 (colour, 1.0); }\n";
        return program.addVertexShader (brc::ShaderSources::quadVertex()) && program.addFragmentShader (fragment);
    }

    void createResources() override { ++created; }
    void releaseResources() override { ++released; }

    void draw() override
    {
        ++draws;

        if (auto* u = colourUniform.get())
            u->set (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue());

        juce::gl::glDrawArrays (juce::gl::GL_TRIANGLE_STRIP, 0, 4);
    }

    void setViewport (juce::Rectangle<float> area) override
    {
        ++viewports;
        lastViewport = area;
    }

    juce::Colour colour;
    bool brokenSource;
    UniformHandle colourUniform { "colour" };
    std::atomic<int> created { 0 }, released { 0 }, draws { 0 }, viewports { 0 };
    juce::Rectangle<float> lastViewport;
};

class CountingView : public RenderView
{
public:
    int resizes = 0;

protected:
    void viewResized() override { ++resizes; }
};

TEST (RenderLists, ProgramsAndViewsAreListedOnce)
{
    FlatProgram a (juce::Colours::red), b (juce::Colours::green);
    CountingView view;
    view.addProgram (&a);
    view.addProgram (&a);
    view.addProgram (&b);
    ASSERT_EQ (view.getPrograms().size(), 2u);
    EXPECT_EQ (a.getView(), &view);

    FlatProgram unlisted (juce::Colours::blue);
    view.removeProgram (&unlisted);
    EXPECT_EQ (view.getPrograms().size(), 2u);

    view.removeProgram (&a);
    EXPECT_EQ (view.getPrograms(), std::vector<RenderProgram*> { &b });
    EXPECT_EQ (a.getView(), nullptr);

    juce::Component window;
    window.setSize (300, 200);
    ContextManager manager; // goes before the window and the view
    manager.attachTo (window);
    manager.addRenderView (&view);
    manager.addRenderView (&view);
    EXPECT_EQ (manager.getNumRenderViews(), 1);
    EXPECT_EQ (view.getManager(), &manager);
    EXPECT_EQ (b.getContext(), &manager.getContext());
    EXPECT_EQ (a.getContext(), nullptr);
}

TEST (RenderLists, AViewWithoutAManagerOnlyRunsItsResizeHook)
{
    CountingView view;
    view.setBounds (10, 20, 100, 50);
    EXPECT_EQ (view.resizes, 1);
    EXPECT_TRUE (view.getGLViewport().isEmpty());
    EXPECT_TRUE (view.getComponentViewport().isEmpty());
}

TEST (RenderLists, AViewForgetsItsManagerWhenTheManagerGoes)
{
    // As in the editor: the manager goes first, then the window takes its views away (each
    // view then measures itself again, which needs no manager).
    juce::Component window;
    window.setSize (300, 200);
    CountingView view;
    window.addAndMakeVisible (view);
    view.setBounds (10, 20, 100, 50);
    auto manager = std::make_unique<ContextManager>();
    manager->attachTo (window);
    manager->addRenderView (&view);
    ASSERT_EQ (view.getManager(), manager.get());

    manager.reset();
    EXPECT_EQ (view.getManager(), nullptr);
    window.removeChildComponent (&view);
    view.setBounds (0, 0, 80, 40);
    EXPECT_EQ (view.getManager(), nullptr);
}

TEST (RenderLists, TheViewportIsMeasuredFromTheWindowsBottomWithAPixelEachSide)
{
    juce::Component window, panel;
    CountingView view;
    window.setSize (400, 300);
    ContextManager manager;
    manager.attachTo (window);
    window.addAndMakeVisible (panel);
    panel.setBounds (30, 40, 200, 200);
    panel.addAndMakeVisible (view);
    manager.addRenderView (&view);
    view.setBounds (10, 20, 120, 60);

    // In the window: x 40, y 60; bottom edge 300 - 60 - 60 = 180.
    EXPECT_EQ (view.getComponentViewport(), juce::Rectangle<float> (40.0f, 179.0f, 120.0f, 62.0f));
    EXPECT_EQ (view.getGLViewport(), juce::Rectangle<float> (40.0f, 179.0f, 120.0f, 62.0f));

    // A scaled window scales the rectangle: ((300 - 61 - 60) x 2 - 1).
    window.setTransform (juce::AffineTransform::scale (2.0f));
    view.setBounds (10, 20, 120, 61);
    EXPECT_EQ (view.getComponentViewport(), juce::Rectangle<float> (80.0f, 357.0f, 240.0f, 124.0f));
}

TEST (RenderLists, OpenGLCanBeForcedOffForTheProcess)
{
    EXPECT_EQ (ContextManager::createIfAllowed (false), nullptr);
    ContextManager::setOpenGLForcedOff (true);
    EXPECT_FALSE (ContextManager::isOpenGLAllowed (true));
    EXPECT_EQ (ContextManager::createIfAllowed (true), nullptr);
    ContextManager::setOpenGLForcedOff (false);
    EXPECT_NE (ContextManager::createIfAllowed (true), nullptr);
}

//==============================================================================
TEST (RenderFrames, ViewsDrawTheirProgramsInsideTheirOwnRectangle)
{
    FlatProgram red (juce::Colour (0xffff0000)), broken (juce::Colours::white, true), green (juce::Colour (0xff00ff00));
    ReadbackView left, right, hidden, empty;
    left.addProgram (&red);
    right.addProgram (&broken);
    right.addProgram (&green);
    FlatProgram hiddenProgram (juce::Colours::blue), emptyProgram (juce::Colours::blue);
    hidden.addProgram (&hiddenProgram);
    empty.addProgram (&emptyProgram);
    GLWindow gl (320, 200); // made last: the manager goes before the views, as in the editor

    std::atomic<int> jobsRun { 0 };
    gl.getManager().queueJob ([&] (juce::OpenGLContext&) { ++jobsRun; });

    gl.addView (left, { 0, 0, 100, 80 });
    gl.addView (right, { 150, 50, 120, 100 });
    gl.addView (hidden, { 0, 100, 50, 50 });
    gl.addView (empty, { 60, 100, 0, 40 });
    hidden.setVisible (false);

    ORVELLE_START_GL_WINDOW (gl);

    ASSERT_TRUE (gl.renderFrames (right, 2));
    EXPECT_EQ (jobsRun.load(), 1); // a job runs once

    // Programs registered before the context existed were compiled when it came.
    EXPECT_TRUE (red.isLinked());
    EXPECT_TRUE (green.isLinked());
    EXPECT_EQ (red.created.load(), 1);

    // A failed link is never drawn; the view's other program still is.
    EXPECT_FALSE (broken.isLinked());
    EXPECT_EQ (broken.draws.load(), 0);
    EXPECT_GT (green.draws.load(), 0);

    // Hidden and empty views are skipped before anything of theirs runs.
    EXPECT_EQ (hiddenProgram.draws.load(), 0);
    EXPECT_EQ (hidden.preRenders.load(), 0);
    EXPECT_EQ (empty.preRenders.load(), 0);

    // Each view's picture is its own program's colour, edge to edge.
    const auto l = left.getPicture(), r = right.getPicture();
    ASSERT_EQ (l.getBounds(), juce::Rectangle<int> (0, 0, 100, 80));
    EXPECT_EQ (orvelle::uitest::countNotNear (l, l.getBounds(), juce::Colour (0xffff0000), 2), 0);
    EXPECT_EQ (orvelle::uitest::countNotNear (r, r.getBounds(), juce::Colour (0xff00ff00), 2), 0);

    // The first frame handed every program its viewport once; further frames do not.
    EXPECT_EQ (red.viewports.load(), 1);
    EXPECT_EQ (red.lastViewport, juce::Rectangle<float> (0.0f, 119.0f, 100.0f, 82.0f));

    // A resize between frames: exactly one more.
    left.setBounds (0, 0, 90, 70);
    ASSERT_TRUE (gl.renderFrames (left, 2));
    EXPECT_EQ (red.viewports.load(), 2);
    EXPECT_EQ (red.lastViewport, juce::Rectangle<float> (0.0f, 129.0f, 90.0f, 72.0f));

    // Showing the hidden view draws it.
    hidden.setVisible (true);
    ASSERT_TRUE (gl.renderFrames (hidden, 1));
    EXPECT_GT (hiddenProgram.draws.load(), 0);

    const auto info = gl.getManager().getDriverInfo();
    EXPECT_TRUE (info.version.isNotEmpty());
    EXPECT_TRUE (info.shadingLanguageVersion.isNotEmpty());
    EXPECT_TRUE (info.renderer.isNotEmpty());
    EXPECT_TRUE (info.vendor.isNotEmpty());
}

/** Paints a checkerboard of single pixels, and asks the manager to prepare the window's picture
    from inside the painting, as the editor's main window does. */
struct PaintedCorner : juce::Component
{
    explicit PaintedCorner (brc::OpenGLUtil::ContextManager& m) : manager (m) { setOpaque (true); }

    void paint (juce::Graphics& g) override
    {
        for (int y = 0; y < getHeight(); ++y)
            for (int x = 0; x < getWidth(); ++x)
                g.setColour ((x + y) % 2 == 0 ? juce::Colour (0xffff00ff) : juce::Colour (0xff00ffff)), g.fillRect (x, y, 1, 1);

        manager.prepareWindowPicture();
    }

    brc::OpenGLUtil::ContextManager& manager;
};

TEST (RenderFrames, AViewThatKeepsItsPictureIsDrawnOnlyAfterItChanged)
{
    FlatProgram red (juce::Colour (0xffff0000)), green (juce::Colour (0xff00ff00)), broken (juce::Colours::white, true);
    ReadbackView keeping, drawing, nothing;
    keeping.addProgram (&red);
    keeping.setKeepsPicture (true);
    drawing.addProgram (&green);
    nothing.addProgram (&broken);
    GLWindow gl (320, 200);
    PaintedCorner corner (gl.getManager());
    gl.getWindow().addAndMakeVisible (corner);
    corner.setBounds (250, 150, 40, 30);
    gl.addView (keeping, { 10, 10, 100, 80 });
    gl.addView (drawing, { 150, 10, 100, 80 });
    gl.addView (nothing, { 10, 120, 60, 40 });

    ORVELLE_START_GL_WINDOW (gl);
    ASSERT_TRUE (gl.renderFrames (keeping, 1));
    ASSERT_TRUE (gl.runFrame());

    const auto screenOf = [] (juce::Component& c) { return orvelle::gltest::grabScreen (c.getScreenBounds()); };
    const auto allNear = [] (const juce::Image& image, juce::Colour colour)
    { return image.isValid() && orvelle::uitest::countNotNear (image, image.getBounds(), colour, 2) == 0; };

    // Frames with nothing new for it (asked for here, as repaints elsewhere would): no drawing,
    // the copy is put back in its place; a view that does not keep its picture draws every time.
    const int drawn = keeping.getNumPicturesDrawn(), redDraws = red.draws.load(), greenDraws = green.draws.load();

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (gl.runFrame());

    EXPECT_EQ (keeping.getNumPicturesDrawn(), drawn);
    EXPECT_EQ (red.draws.load(), redDraws);
    EXPECT_GE (green.draws.load(), greenDraws + 3);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return allNear (screenOf (keeping), juce::Colour (0xffff0000)); })) << "the copy shows";
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return allNear (screenOf (drawing), juce::Colour (0xff00ff00)); }));

    // What the program would draw now is not shown until the picture is marked changed; then one
    // frame draws it, and the frames after it put that one back.
    red.colour = juce::Colour (0xff0000ff);
    ASSERT_TRUE (gl.runFrame());
    EXPECT_EQ (red.draws.load(), redDraws);
    EXPECT_TRUE (allNear (screenOf (keeping), juce::Colour (0xffff0000)));

    keeping.markPictureChanged();
    ASSERT_TRUE (gl.runFrame());
    ASSERT_TRUE (gl.runFrame());
    EXPECT_EQ (red.draws.load(), redDraws + 1);
    EXPECT_EQ (keeping.getNumPicturesDrawn(), drawn + 1);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return allNear (screenOf (keeping), juce::Colour (0xff0000ff)); }));

    // A new size is a new picture, drawn without being asked for.
    keeping.setBounds (10, 10, 90, 70);
    ASSERT_TRUE (gl.renderFrames (keeping, 1));
    EXPECT_EQ (red.draws.load(), redDraws + 2);
    ASSERT_TRUE (gl.runFrame());
    EXPECT_EQ (red.draws.load(), redDraws + 2);

    // A view whose programs draw nothing shows the context's black (the window is not cleared
    // as a whole any more); the window's own picture is laid over it pixel for pixel.
    EXPECT_TRUE (allNear (screenOf (nothing), juce::Colours::black));
    EXPECT_GT (gl.getManager().getNumWindowPicturesPrepared(), 0);
    const auto checkers = screenOf (corner);
    ASSERT_TRUE (checkers.isValid());

    for (int y = 0; y < checkers.getHeight(); ++y)
        for (int x = 0; x < checkers.getWidth(); ++x)
            ASSERT_TRUE (orvelle::uitest::isNear (checkers.getPixelAt (x, y), (x + y) % 2 == 0 ? juce::Colour (0xffff00ff) : juce::Colour (0xff00ffff), 2))
                << x << ", " << y;

    // Outside the window's painting through the context it does nothing.
    const int prepared = gl.getManager().getNumWindowPicturesPrepared();
    gl.getManager().prepareWindowPicture();
    EXPECT_EQ (gl.getManager().getNumWindowPicturesPrepared(), prepared);
    gl.getWindow().removeChildComponent (&corner);
}

/** A view whose picture moves in every one of its own frames (a sounding scope, a moving blob):
    it keeps its picture, but a copy of a moving picture is not worth keeping by itself. */
struct MovingView : ReadbackView
{
    bool shouldKeepPicture() const override { return false; }
};

TEST (RenderFrames, AMovingViewPutsItsPictureBackInFramesBetweenItsPictures)
{
    FlatProgram red (juce::Colour (0xffff0000));
    MovingView moving;
    moving.addProgram (&red);
    moving.setKeepsPicture (true);
    GLWindow gl (200, 120);
    gl.addView (moving, { 10, 10, 80, 60 });

    ORVELLE_START_GL_WINDOW (gl);
    ASSERT_TRUE (gl.renderFrames (moving, 1));
    const auto screen = [&] { return orvelle::gltest::grabScreen (moving.getScreenBounds()); };
    const auto allNear = [] (const juce::Image& image, juce::Colour colour)
    { return image.isValid() && orvelle::uitest::countNotNear (image, image.getBounds(), colour, 2) == 0; };

    // The first frame with nothing new for it draws it again (it kept no copy); from then on the
    // frames that repaints elsewhere cause between its pictures put a copy back.
    ASSERT_TRUE (gl.runFrame());
    const int drawn = red.draws.load();

    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (gl.runFrame());

    EXPECT_EQ (red.draws.load(), drawn);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return allNear (screen(), juce::Colour (0xffff0000)); }));

    // Each new picture is drawn once, and it is that one that comes back.
    for (auto colour : { juce::Colour (0xff0000ff), juce::Colour (0xff00ff00) })
    {
        red.colour = colour;
        moving.markPictureChanged();
        const int before = red.draws.load();

        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (gl.runFrame());

        EXPECT_EQ (red.draws.load(), before + 1);
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return allNear (screen(), colour); })) << colour.toString();
    }
}

/** A window that paints itself one colour and, as the editor's main window does, tells the
    manager what it painted. */
class PaintingWindow : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (fill); }

    void paintOverChildren (juce::Graphics& g) override
    {
        if (manager != nullptr)
            manager->windowPainted (g);
    }

    juce::Colour fill { 0xff204060 };
    ContextManager* manager = nullptr;
};

class Patch : public juce::Component
{
public:
    Patch() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour { 0xff808080 };
};

TEST (RenderFrames, OnASoftwareRendererAFrameCopiesOnlyWhatChangedOfTheWindowsPicture)
{
    orvelle::uitest::ignoreXErrors();
    FlatProgram flat (juce::Colour (0xffff0000));
    ReadbackView view;
    view.addProgram (&flat);
    Patch patch;
    PaintingWindow window;
    auto manager = std::make_unique<ContextManager>();
    window.manager = manager.get();
    window.setOpaque (true);
    window.setSize (240, 120);
    window.addAndMakeVisible (patch);
    patch.setBounds (130, 20, 60, 40);
    manager->attachTo (window);
    manager->addRenderView (&view);
    window.addAndMakeVisible (view);
    view.setBounds (10, 10, 80, 60);

    window.addToDesktop (0);
    window.setVisible (true);
    manager->startThreadedRendering();
    const auto frame = [&]
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        manager->queueJob ([done] (juce::OpenGLContext&) { done->store (true); });
        return orvelle::test::pumpUntil ([&]
                                         {
                                             manager->getContext().triggerRepaint();
                                             return done->load(); },
                                         10000);
    };
    ORVELLE_REQUIRE_DEPENDENCY (orvelle::test::pumpUntil ([&]
                                                          {
                                                              manager->getContext().triggerRepaint();
                                                              return manager->isContextAlive(); },
                                                          10000),
                                "an OpenGL 3.2 context on this display", "run the tests under xvfb-run", "ORVELLE_SKIP_OPENGL");
    ASSERT_TRUE (frame());
    ASSERT_TRUE (frame());

    if (! manager->isOnSoftwareRenderer())
    {
        manager.reset();
        GTEST_SKIP() << "a real GPU copies the whole window's picture in every frame";
    }

    window.repaint();
    ASSERT_TRUE (frame());
    ASSERT_TRUE (frame());
    EXPECT_TRUE (manager->isWindowCopyLimited());

    // What the screen shows at a point of the window.
    const auto shows = [&] (juce::Point<int> p, juce::Colour colour)
    {
        return orvelle::test::pumpUntil ([&]
                                         {
                                             const auto image = orvelle::gltest::grabScreen (window.getScreenBounds());
                                             return image.isValid() && orvelle::uitest::isNear (image.getPixelAt (p.x, p.y), colour, 3); },
                                         3000);
    };
    const juce::Point<int> inView { 50, 40 }, inPatch { 160, 40 }, elsewhere { 210, 100 }, belowView { 50, 100 };

    struct Step
    {
        const char* what;
        std::function<void()> change;
        juce::Colour viewColour, patchColour;
    };
    const Step steps[] = {
        { "as painted", [] {}, juce::Colour (0xffff0000), juce::Colour (0xff808080) },
        // Frames in which only the view changed: the rest of the window stays on screen.
        { "a new picture in the view", [&] { flat.colour = juce::Colour (0xff0000ff); view.markPictureChanged(); },
          juce::Colour (0xff0000ff), juce::Colour (0xff808080) },
        // A component painted outside the views is copied over the window.
        { "the patch repainted", [&] { patch.colour = juce::Colour (0xffffff00); patch.repaint(); },
          juce::Colour (0xff0000ff), juce::Colour (0xffffff00) },
    };

    for (const auto& step : steps)
    {
        step.change();

        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (frame());

        EXPECT_TRUE (shows (inView, step.viewColour)) << step.what;
        EXPECT_TRUE (shows (inPatch, step.patchColour)) << step.what;
        EXPECT_TRUE (shows (elsewhere, window.fill)) << step.what;
        EXPECT_TRUE (shows (belowView, window.fill)) << step.what;
    }

    // The copy leaves alone what lies outside the views and what was painted: pixels drawn there
    // behind the window's picture (the window paints all of it) stay visible.
    const auto drawBehind = [] (juce::OpenGLContext&)
    {
        using namespace juce::gl;
        glEnable (GL_SCISSOR_TEST);
        glScissor (200, 10, 20, 20);
        juce::OpenGLHelpers::clear (juce::Colour (0xffff00ff));
        glDisable (GL_SCISSOR_TEST);
    };
    manager->queueJob (drawBehind);
    ASSERT_TRUE (frame());
    EXPECT_TRUE (shows (elsewhere, juce::Colour (0xffff00ff)));

    // A window of a new size (a zoom) gets new buffers, black where a frame copies nothing: the
    // frames after the one that painted it copy the whole picture again.
    window.setSize (260, 120);
    ASSERT_TRUE (frame());
    manager->queueJob (drawBehind);
    ASSERT_TRUE (frame());
    EXPECT_TRUE (shows (elsewhere, window.fill));

    manager.reset(); // before the window and its views, as the editor does
    window.removeFromDesktop();
}

TEST (RenderFrames, FramesAskedForComeNoFasterThanTheDisplayRefreshes)
{
    FlatProgram red (juce::Colour (0xffff0000));
    ReadbackView view;
    view.addProgram (&red);
    GLWindow gl (200, 120);
    gl.addView (view, { 10, 10, 80, 60 });

    ORVELLE_START_GL_WINDOW (gl);
    ASSERT_TRUE (gl.renderFrames (view, 1));

    const double period = gl.getManager().getFramePeriodMs();
    EXPECT_GT (period, 1.0);
    EXPECT_LE (period, 100.0);

    // Quiet first: the frames the start-up asked for directly (not through the manager) are over
    // once no frame came for a few periods.
    auto lastCount = gl.getManager().getNumFramesRendered();
    auto lastChange = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
                                           {
                                               const auto now = juce::Time::getMillisecondCounterHiRes();

                                               if (gl.getManager().getNumFramesRendered() != lastCount)
                                               {
                                                   lastCount = gl.getManager().getNumFramesRendered();
                                                   lastChange = now;
                                               }

                                               return now - lastChange > 4.0 * period;
                                           },
                                           10000));

    // Many asks in one go make one frame at most per period: count the frames over the asks of
    // a stretch of message-loop turns against the time they took.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto before = gl.getManager().getNumFramesRendered();
    int asks = 0;
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
                                           {
                                               for (int i = 0; i < 10; ++i, ++asks)
                                                   gl.getManager().requestFrame();

                                               return asks >= 2000 || juce::Time::getMillisecondCounterHiRes() - start > 500.0;
                                           },
                                           10000));
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    const auto frames = gl.getManager().getNumFramesRendered() - before;
    EXPECT_GT (frames, 0);
    // One at the first ask, then at most one per period.
    EXPECT_LE ((double) frames, elapsed / period + 1.0) << frames << " frames in " << elapsed << " ms";
}

//==============================================================================
TEST (RenderPace, MesasSoftwareRenderersAreKnownByTheirName)
{
    const std::pair<const char*, bool> cases[] = {
        { "llvmpipe (LLVM 15.0.7, 256 bits)", true },
        { "softpipe", true },
        { "Software Rasterizer (swrast)", true },
        { "LLVMPIPE", true },
        { "Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false },
        { "AMD Radeon RX 6800 (navi21, LLVM 15.0.7, DRM 3.49, 6.1.0)", false }, // LLVM, but a GPU
        { "NVIDIA GeForce RTX 3070/PCIe/SSE2", false },
        { "Apple M1", false },
        { "", false },
    };

    for (const auto& [name, software] : cases)
        EXPECT_EQ (ContextManager::isSoftwareRenderer (name), software) << name;
}

TEST (RenderPace, ASoftwareRendererGetsFewerFramesAndASlowerPulse)
{
    // (display rate, software, frame period in ms): a GPU keeps the display's refresh, a display
    // naming no usable rate counts as 60 Hz, a software renderer waits at least 45 ms.
    const std::tuple<double, bool, double> cases[] = {
        { 60.0, false, 1000.0 / 60.0 }, { 144.0, false, 1000.0 / 144.0 }, { 0.0, false, 1000.0 / 60.0 },
        { 5.0, false, 1000.0 / 60.0 },  { 60.0, true, 45.0 },             { 144.0, true, 45.0 },
        { 0.0, true, 45.0 },            { 20.0, true, 50.0 },
    };

    for (const auto& [hz, software, period] : cases)
        EXPECT_DOUBLE_EQ (ContextManager::framePeriodFor (hz, software), period) << hz << " Hz, software " << software;

    // A slower pulse on a software renderer keeps the views' asks inside its ticks (nine tenths
    // of its period); a GPU ignores it, and a pulse below the base counts as the base.
    const std::tuple<double, bool, int, double> paced[] = {
        { 60.0, true, 120, 108.0 }, { 60.0, true, 200, 180.0 }, { 60.0, true, 10, 45.0 },
        { 60.0, false, 120, 1000.0 / 60.0 }, { 5.0, true, 100, 90.0 },
    };

    for (const auto& [hz, software, pulse, period] : paced)
        EXPECT_DOUBLE_EQ (ContextManager::framePeriodFor (hz, software, pulse), period) << hz << " Hz, pulse " << pulse;

    EXPECT_EQ (ContextManager::animationPulseFor (false), 25);
    EXPECT_EQ (ContextManager::animationPulseFor (true), 50);
}

/** Feeds a pacer frames of the given CPU costs (ms); returns the period after each and how often
    it changed. */
std::pair<std::vector<int>, int> pace (FramePacer& pacer, const std::vector<double>& costs)
{
    std::vector<int> periods;
    int changes = 0;
    double clock = 1000.0;
    pacer.frameStarted (clock);

    for (const double cost : costs)
    {
        clock += cost;
        changes += pacer.frameStarted (clock) ? 1 : 0;
        periods.push_back (pacer.getPeriodMilliseconds());
    }

    return { periods, changes };
}

TEST (RenderPace, ThePulseOfASoftwareRendererFollowsWhatItsFramesCost)
{
    // Base 50 ms, at most 200 ms, half a core: a frame of c ms CPU wants a period of 2 c.
    struct Case
    {
        const char* name;
        std::vector<double> costs;
        int period, highest; // at the end, and the highest on the way
    };
    const std::vector<double> sixty (8, 60.0);
    const Case cases[] = {
        { "cheap frames keep the base", std::vector<double> (8, 10.0), 50, 50 },
        { "frames of 25 ms just fit the base", std::vector<double> (8, 25.0), 50, 50 },
        { "frames of 60 ms want 120 ms", sixty, 120, 120 },
        { "frames of 0.4 s stop at the longest", std::vector<double> (8, 400.0), 200, 200 },
        { "a costly start (compiling, the whole window) does not count", { 900.0, 700.0, 12.0, 12.0, 12.0, 12.0, 12.0 }, 50, 50 },
        { "the base again once frames are cheap", { 80.0, 80.0, 80.0, 80.0, 80.0, 10.0, 10.0, 10.0 }, 50, 160 },
        { "one costly frame among cheap ones", { 30.0, 30.0, 30.0, 30.0, 500.0, 30.0, 30.0, 30.0 }, 60, 60 },
        { "two costly frames in five neither", { 30.0, 30.0, 30.0, 400.0, 30.0, 400.0, 30.0, 30.0 }, 60, 60 },
    };

    for (const auto& c : cases)
    {
        FramePacer pacer (50, 200, 0.5);
        const auto periods = pace (pacer, c.costs).first;
        EXPECT_EQ (periods.back(), c.period) << c.name;
        EXPECT_EQ (*std::max_element (periods.begin(), periods.end()), c.highest) << c.name;
    }

    {
        // Not decided before the median has its five frames.
        FramePacer pacer (50, 200, 0.5);
        const auto periods = pace (pacer, sixty).first;
        EXPECT_EQ (periods[3], 50);
        EXPECT_EQ (periods[4], 120);
        EXPECT_NEAR (pacer.getFrameCostMs(), 60.0, 1e-9);
    }

    {
        // Costs wobbling by a few percent move the period once, not at every frame.
        FramePacer pacer (50, 200, 0.5);
        const auto [periods, changes] = pace (pacer, { 60.0, 62.0, 58.0, 61.0, 63.0, 59.0, 62.0, 60.0, 64.0, 58.0 });
        EXPECT_EQ (changes, 1);
        EXPECT_NEAR (periods.back(), 120, 6);
    }

    {
        // A clock that steps back (a new context) or is not a number starts the measuring again.
        FramePacer pacer (50, 200, 0.5);
        EXPECT_FALSE (pacer.frameStarted (5000.0));
        EXPECT_FALSE (pacer.frameStarted (std::nan ("")));
        EXPECT_FALSE (pacer.frameStarted (100.0));
        EXPECT_DOUBLE_EQ (pacer.getFrameCostMs(), 0.0);

        pace (pacer, sixty);
        ASSERT_EQ (pacer.getPeriodMilliseconds(), 120);
        pacer.reset();
        EXPECT_EQ (pacer.getPeriodMilliseconds(), 50);
        EXPECT_DOUBLE_EQ (pacer.getFrameCostMs(), 0.0);
    }
}

/** The frames a FrameSchedule answers, driven as the context manager drives it, on a clock of
    its own: the animation pulse ticks every `pulse` ms (a millisecond early or late in turns)
    and each tick's views ask for a frame; repaints elsewhere start frames at their own times;
    the render thread starts a frame `startDelay` ms after it is triggered, and not before the
    frame it is drawing (`frameMs` long) is over. */
struct Timeline
{
    double pulse, startDelay = 0.5, frameMs = 10.0;
    std::vector<double> repaints = {};
    double refresh = 1000.0 / 60.0, until = 4000.0;
};

struct Frames
{
    std::vector<double> starts, answered; // every frame's start; the answers' triggers
    std::vector<double> pictureDelays;    // per tick: its ask to the start of the frame that drew it
    int ticks = 0;
};

Frames runTimeline (const Timeline& t)
{
    enum Kind { tick, answer, repaint, start };
    using Event = std::tuple<double, int, int>; // time, kind, serial
    std::priority_queue<Event, std::vector<Event>, std::greater<>> events;

    FrameSchedule schedule;
    schedule.setPeriods (t.refresh, ContextManager::framePeriodFor (60.0, true, (int) t.pulse));
    Frames out;
    std::vector<double> tickTimes;
    int serial = 0;
    double lastStart = -1.0e9, busyUntil = -1.0e9;
    bool startPending = false;

    for (int k = 1; k * t.pulse < t.until; ++k)
        events.emplace (k * t.pulse + (double) (k % 3 - 1), tick, 0);

    for (const double r : t.repaints)
        events.emplace (r, repaint, 0);

    const auto trigger = [&] (double now)
    {
        if (! std::exchange (startPending, true))
            events.emplace (std::max (now + t.startDelay, busyUntil), start, 0);
    };

    while (! events.empty())
    {
        const auto [now, kind, id] = events.top();
        events.pop();

        if (kind == tick)
        {
            tickTimes.push_back (now);

            if (const double wait = schedule.asked (now, lastStart); wait >= 0.0)
                events.emplace (now + wait, answer, ++serial);
        }
        else if (kind == answer && id == serial)
        {
            if (const double wait = schedule.answerDue (now, lastStart); wait > 0.0)
                events.emplace (now + wait, answer, ++serial);
            else if (wait == 0.0)
            {
                out.answered.push_back (now);
                trigger (now);
            }
        }
        else if (kind == repaint)
        {
            trigger (now);
        }
        else if (kind == start)
        {
            startPending = false;
            lastStart = now;
            busyUntil = now + t.frameMs;
            out.starts.push_back (now);
        }
    }

    // The first second settles; each later tick's picture is drawn by the first frame after it.
    for (const double asked : tickTimes)
        if (asked > 1000.0 && asked < t.until - 2.0 * t.pulse)
        {
            const auto drawn = std::upper_bound (out.starts.begin(), out.starts.end(), asked);
            out.pictureDelays.push_back (drawn == out.starts.end() ? 1.0e9 : *drawn - asked);
            ++out.ticks;
        }

    return out;
}

std::vector<double> every (double first, double step, double until)
{
    std::vector<double> times;

    for (double x = first; x < until; x += step)
        times.push_back (x);

    return times;
}

TEST (RenderPace, EachTickOfThePulseGetsItsFrameWhateverElseStartsFrames)
{
    // The delay from a tick's ask to the frame that draws its picture stays within one display
    // refresh, the answer's few milliseconds and the render thread's start, so frames come at
    // the pulse's period: never a second period for one picture.
    struct Case
    {
        const char* name;
        Timeline timeline;
        double mostDelay;
    };
    const Case cases[] = {
        { "the pulse alone", { 100.0 }, 6.0 },
        { "the slowest pulse", { 200.0 }, 6.0 },
        // A frame that a repaint elsewhere (a key, a meter on its own timer) started two
        // milliseconds before a tick: its ask used to wait nine tenths of a period, and each
        // later tick's as long again after the one before.
        { "a repaint just before every fourth tick", { 100.0, 0.5, 10.0, every (398.0, 400.0, 4000.0) }, 1000.0 / 60.0 + 1.0 },
        { "repaints between the ticks", { 136.0, 0.5, 10.0, every (57.0, 70.0, 4000.0) }, 1000.0 / 60.0 + 1.0 },
        // The render thread starting frames late (the last frame's copy still running, a busy
        // message thread): the spacing counted from frame starts drifted past the ticks.
        { "frames starting 20 ms after their trigger", { 100.0, 20.0, 30.0 }, 25.0 },
        { "frames starting 30 ms late, a pulse of 174 ms", { 174.0, 30.0, 60.0 }, 35.0 },
    };

    for (const auto& c : cases)
    {
        const auto frames = runTimeline (c.timeline);
        ASSERT_GT (frames.ticks, 10) << c.name;
        const double worst = *std::max_element (frames.pictureDelays.begin(), frames.pictureDelays.end());
        EXPECT_LE (worst, c.mostDelay) << c.name;
    }
}

TEST (RenderPace, AnsweredFramesComeNoFasterThanThePulseAndTheDisplay)
{
    const double refresh = 1000.0 / 60.0;

    for (const double pulse : { 50.0, 100.0, 200.0 })
    {
        // Repaints elsewhere every 30 ms: the answers still come once per tick, and never
        // within a refresh of any frame's start.
        Timeline t { pulse, 0.5, 5.0, every (13.0, 30.0, 4000.0) };
        const auto frames = runTimeline (t);
        const double period = ContextManager::framePeriodFor (60.0, true, (int) pulse);

        for (size_t i = 1; i < frames.answered.size(); ++i)
            EXPECT_GE (frames.answered[i] - frames.answered[i - 1], period - 2.0) << pulse << " ms, answer " << i;

        for (const double answer : frames.answered)
        {
            const auto before = std::lower_bound (frames.starts.begin(), frames.starts.end(), answer);

            if (before != frames.starts.begin())
            {
                EXPECT_GE (answer - *std::prev (before), refresh - 1e-9) << pulse << " ms, answer at " << answer;
            }
        }
    }

    // Asks in every millisecond (a drag): the first answered a few milliseconds after the first
    // ask, then one answer per ask period.
    FrameSchedule schedule;
    schedule.setPeriods (refresh, 90.0);
    std::vector<double> answers;
    double due = -1.0, lastStart = -1.0e9;

    for (double now = 0.0; now < 1000.0; now += 1.0)
    {
        if (due >= 0.0 && now >= due)
        {
            const double wait = schedule.answerDue (now, lastStart);
            due = wait > 0.0 ? now + wait : -1.0;

            if (wait == 0.0)
            {
                answers.push_back (now);
                lastStart = now + 0.5;
            }
        }

        if (const double wait = schedule.asked (now, lastStart); wait >= 0.0)
            due = now + wait;
    }

    ASSERT_FALSE (answers.empty());
    EXPECT_DOUBLE_EQ (answers.front(), 4.0);
    EXPECT_EQ (answers.size(), 12u); // then at 94, 184, ... 994

    for (size_t i = 1; i < answers.size(); ++i)
        EXPECT_DOUBLE_EQ (answers[i] - answers[i - 1], 90.0);
}

TEST (RenderPace, AnAnswerIsDroppedOnlyWhenAFrameStartedAfterItsLastAsk)
{
    FrameSchedule schedule;
    schedule.setPeriods (10.0, 90.0);

    // Answered: the frame the answer triggered starts.
    ASSERT_DOUBLE_EQ (schedule.asked (0.0, -1.0e9), 4.0);
    ASSERT_DOUBLE_EQ (schedule.answerDue (4.0, -1.0e9), 0.0);

    // The next ask within the ask period waits for its rest (the period counts from the answer).
    EXPECT_DOUBLE_EQ (schedule.asked (50.0, 4.5), 44.0);
    EXPECT_TRUE (schedule.isWaiting());

    // A frame a repaint started at 60 drew the ask of 50 but not one that joined at 70; a timer
    // coming early waits out the rest.
    EXPECT_LT (schedule.asked (70.0, 60.0), 0.0);
    EXPECT_DOUBLE_EQ (schedule.answerDue (90.0, 60.0), 4.0);
    EXPECT_DOUBLE_EQ (schedule.answerDue (94.0, 60.0), 0.0);

    // A frame after the last ask: nothing waits any more.
    EXPECT_DOUBLE_EQ (schedule.asked (200.0, 94.5), 4.0);
    EXPECT_LT (schedule.answerDue (204.0, 201.0), 0.0);
    EXPECT_FALSE (schedule.isWaiting());
    EXPECT_LT (schedule.answerDue (300.0, 201.0), 0.0);
}

TEST (RenderPace, TheContextsRendererSetsThePulseWhileTheContextLives)
{
    ASSERT_EQ (brc::TimerWhileShowing::getSharedPulseInterval(), 25);
    {
        FlatProgram red (juce::Colour (0xffff0000));
        ReadbackView view;
        view.addProgram (&red);
        GLWindow gl (200, 120);
        gl.addView (view, { 10, 10, 80, 60 });

        ORVELLE_START_GL_WINDOW (gl);
        ASSERT_TRUE (gl.renderFrames (view, 1));
        ASSERT_TRUE (gl.runFrame()); // the job reading the driver's strings ran

        const auto renderer = gl.getManager().getDriverInfo().renderer;
        const bool software = ContextManager::isSoftwareRenderer (renderer);
        EXPECT_EQ (gl.getManager().isOnSoftwareRenderer(), software) << renderer;
        EXPECT_TRUE (orvelle::test::pumpUntil ([&]
                                               { return brc::TimerWhileShowing::getSharedPulseInterval() == ContextManager::animationPulseFor (software); }))
            << renderer;

        EXPECT_EQ (brc::TimerWhileShowing::areFastTimersOnPulse(), software);

        // The renderer's CPU clock goes forward with the frames it draws.
        double before = -1.0, after = -1.0;
        gl.getManager().queueJob ([&] (juce::OpenGLContext&) { before = gl.getManager().readRendererCpuMs(); });
        ASSERT_TRUE (gl.runFrame());
        ASSERT_TRUE (gl.renderFrames (view, 3));
        gl.getManager().queueJob ([&] (juce::OpenGLContext&) { after = gl.getManager().readRendererCpuMs(); });
        ASSERT_TRUE (gl.runFrame());
        EXPECT_GE (before, 0.0);
        EXPECT_GT (after, before);

        if (software)
            EXPECT_GE (gl.getManager().getFramePeriodMs(), ContextManager::softwareFramePeriodMs);
        else
            EXPECT_LT (gl.getManager().getFramePeriodMs(), ContextManager::softwareFramePeriodMs);
    }

    // Gone with the context: the pulse is back at 40 Hz, short timers on their own.
    EXPECT_EQ (brc::TimerWhileShowing::getSharedPulseInterval(), 25);
    EXPECT_FALSE (brc::TimerWhileShowing::areFastTimersOnPulse());
}

TEST (RenderFrames, ClosingTheContextReleasesAndANewOneLinksAgain)
{
    FlatProgram red (juce::Colour (0xffff0000));

    for (int editor = 0; editor < 2; ++editor)
    {
        ReadbackView view;
        view.addProgram (&red);
        GLWindow gl (200, 120);
        gl.addView (view, { 10, 10, 80, 60 });

        ORVELLE_START_GL_WINDOW (gl);

        ASSERT_TRUE (gl.renderFrames (view, 1));
        EXPECT_TRUE (red.isLinked());
        EXPECT_EQ (red.created.load(), editor + 1);
    }

    EXPECT_FALSE (red.isLinked());
    EXPECT_EQ (red.released.load(), 2);
}
} // namespace
