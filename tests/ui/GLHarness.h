#pragma once

#include "support/TestSupport.h"

// A window on the (virtual) display with the editor's OpenGL context attached, and a view that
// reads its own pixels back after its programs drew (glReadPixels), so tests can look at what
// the GPU (Mesa's software renderer here) really produced.

#include "ui/visual/ContextManager.h"
#include "ui/visual/RenderView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace orvelle::gltest
{
/** A render view that copies its rectangle out of the frame buffer after each frame, and
    counts its frames. */
class ReadbackView : public brc::OpenGLUtil::RenderView
{
public:
    /** The last picture (top row first, opaque); null before the first frame. Message thread. */
    juce::Image getPicture() const;

    /** Frames drawn so far. Any thread. */
    int getNumFrames() const noexcept { return frames.load(); }

    /** Viewports the programs saw at their last setViewport; for the checks of the plumbing. */
    std::atomic<int> preRenders { 0 };

    void pictureDrawn (juce::Rectangle<int>) override;

protected:
    void preRender() override { ++preRenders; }

private:
    mutable std::mutex pictureLock;
    juce::Image picture;
    std::atomic<int> frames { 0 };
};

/** A top-level window of the given size with a context manager attached to it. */
class GLWindow
{
public:
    GLWindow (int width, int height);
    ~GLWindow();

    juce::Component& getWindow() noexcept { return *window; }
    brc::OpenGLUtil::ContextManager& getManager() noexcept { return *manager; }

    /** Adds the view to the window with the bounds and registers it with the manager. */
    void addView (brc::OpenGLUtil::RenderView& view, juce::Rectangle<int> bounds);

    /** Shows the window, starts rendering and waits for the context; false when no OpenGL 3.2
        context could be made within the timeout. */
    bool start();

    /** Asks for frames until the view has drawn at least `count` more; false on timeout. */
    bool renderFrames (ReadbackView& view, int count = 1);

    /** Asks for one frame and waits until a job queued now has run. */
    bool runFrame();

private:
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<brc::OpenGLUtil::ContextManager> manager;
};

/** Starts the window's context; a test that needs it fails without one (saying how to get it),
    unless ORVELLE_SKIP_OPENGL=1 skips it. */
#define ORVELLE_START_GL_WINDOW(gl)                                                                        \
    ORVELLE_REQUIRE_DEPENDENCY ((gl).start(), "an OpenGL 3.2 context on this display",                     \
                                "run the tests under xvfb-run with Mesa's software renderer (libgl1-mesa-dri, " \
                                "./scripts/setup.sh)",                                                     \
                                "ORVELLE_SKIP_OPENGL")
/** What the X server shows in that area of the screen (the window as composited, OpenGL
    included), opaque; empty when it cannot be read. Any thread. */
juce::Image grabScreen (juce::Rectangle<int> screenArea);

/** The reason a GL test is skipped. */
inline constexpr const char* noContextReason = "no OpenGL 3.2 context on this display";
} // namespace orvelle::gltest
