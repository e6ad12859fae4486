#pragma once

#include "ui/visual/RenderProgram.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace brc::OpenGLUtil
{
class ContextManager;

/**
    A component that marks its rectangle of the main window as drawn by OpenGL. It lists the
    programs drawn there (not owned, in order) and forwards context creation, frames and closing
    to them. It paints nothing itself: in the window's own painting the rectangle stays clear so
    that the GL picture shows.

    The rectangle follows the view wherever it goes in the window: it is measured again when the
    view is registered, resized or moved, and when any of its parents moves, resizes or changes
    its transform (the editor zooms by transforming the main window, which resizes nothing
    inside it).

    Threads: addProgram, removeProgram, resized and visibilityChanged on the message thread (the
    program list is filled before the view is registered and not changed afterwards); the
    renderer callbacks on the GL thread; updateGLViewport on either.
*/
class RenderView : public juce::Component,
                   public juce::OpenGLRenderer,
                   private juce::ComponentListener
{
public:
    RenderView();
    ~RenderView() override;

    /** Appends the program (once) and makes this its view. Message thread. */
    void addProgram (RenderProgram* program);

    /** Removes a listed program and clears its view. Message thread. */
    void removeProgram (RenderProgram* program);

    const std::vector<RenderProgram*>& getPrograms() const noexcept { return programs; }

    /** Recomputes the GL viewport from the component rectangle and the manager's rendering
        scale. Message or GL thread. */
    void updateGLViewport();

    /** Measures the view's rectangle in the attached component again (and its GL viewport);
        viewResized follows when the rectangle changed. Nothing without a manager. Message
        thread. */
    void updateComponentViewport();

    /** Asks the manager for a GL frame without repainting any component; nothing without a
        manager. Any thread but the GL thread inside a frame. */
    void requestFrame();

    /** Asks for a frame for a picture that moved, unless the manager rendered one since the
        previous ask: every frame draws every visible view, so a frame caused by a repaint
        elsewhere already showed it (the picture is at most one tick older). Message thread. */
    void requestFrameUnlessOneWasRendered();

    /** A view that keeps its picture is drawn by its programs only in a frame after its picture
        changed (markPictureChanged, a new viewport or context, a size the kept copy lacks): the
        frame copies that picture into an image of the view's own size, and later frames, which
        repaints elsewhere in the window cause, put the copy back instead of running the programs.
        A view that keeps its picture while it moves (shouldKeepPicture false) makes no copy
        until a frame draws it again with nothing new in it; from then on it keeps copies for a
        while, so frames that come between its pictures put them back. Views that do not keep
        their picture are drawn by their programs in every frame. Set by the view; any thread. */
    void setKeepsPicture (bool shouldKeep) noexcept { keepsPicture.store (shouldKeep); }

    /** What the view shows changed: the next frame draws it anew. Any thread. */
    void markPictureChanged() noexcept { pictureChanged.store (true); }

    /** Marks the picture changed and asks for a frame. Any thread but the GL thread inside a
        frame. */
    void requestFrameForNewPicture();

    /** Frames in which the view's programs drew (a kept picture put back is no drawing).
        Any thread. */
    int getNumPicturesDrawn() const noexcept { return picturesDrawn.load(); }

    /** Whether a program of the view is linked (draws something). GL thread. */
    bool hasLinkedProgram() const noexcept;

    /** The manager's part of a frame, with viewport and scissor set to the view's area of the
        window (in the window's pixels, y from the bottom): puts the kept picture back when it is
        still current and returns true, or returns false when the programs must draw. GL
        thread. */
    bool drawKeptPicture (juce::Rectangle<int> area);

    /** After the programs drew in the area: keeps a copy when the view keeps its picture. GL
        thread. */
    void keepDrawnPicture (juce::Rectangle<int> area);

    /** On a software renderer the programs may draw into an image of a share of the view's
        size in pixels, which is then scaled up into the view's area with linear filtering:
        every pixel costs CPU time there, and a picture of smooth shading (the blob) looks
        nearly the same at half the size in each direction for a quarter of the pixels. 1 (the
        default) draws at full size; the share is kept within 0.25..1. Message thread, before
        the first frame. */
    void setReducedScaleOnSoftwareRenderer (float share) noexcept;

    /** For comparisons: draws reduced (true) or at full size (false) whatever the renderer, or
        follows the renderer again (nullopt). Any thread. */
    void forceReducedPicture (std::optional<bool> reduced) noexcept;

    /** The share of its size the view's programs draw at on a renderer of that kind, for a
        view of the given height in pixels: the reduced share, but never below
        minimumReducedHeight pixels (0: height unknown), and a share above 0.9 is the full size
        (a small view is drawn at full size). Any thread. */
    float pictureScaleFor (bool softwareRenderer, int pixelHeight = 0) const noexcept;

    /** A reduced picture keeps at least this many pixels of height: below it the blob's
        silhouette and highlights turn blocky once scaled up. */
    static constexpr int minimumReducedHeight = 300;

    /** The manager's part of a frame when the programs draw reduced (pictureScaleFor below 1):
        binds an image of the reduced size (with a depth buffer) and sets viewport and scissor to
        it; false (nothing changed) when no such image can be made, and the programs then draw
        at full size. GL thread. */
    bool beginReducedPicture (juce::Rectangle<int> area, float scale);

    /** Scales the reduced picture up into the area of the frame buffer that was bound before
        beginReducedPicture, and binds that again with viewport and scissor set to the area.
        GL thread. */
    void endReducedPicture (juce::Rectangle<int> area);

    /** After the programs drew, with their picture in place in the window's frame buffer (also
        when they drew reduced). GL thread. */
    virtual void pictureDrawn (juce::Rectangle<int>) {}

    /** Whether something in front hides the view although it is showing (a dialog over the
        whole window): set by the owner, false when unset. A covered view keeps its picture and
        asks for no frames. Message thread. */
    std::function<bool()> coveredCheck;
    bool isCovered() const { return coveredCheck != nullptr && coveredCheck(); }

    /** The view's rectangle in the attached component's pixels, y from the bottom, reaching one
        pixel below and above the view. Any thread. */
    juce::Rectangle<float> getComponentViewport() const;

    /** The component viewport times the rendering scale. Any thread. */
    juce::Rectangle<float> getGLViewport() const;

    /** The component's own visible flag, as the GL thread sees it. */
    bool isVisibleForRendering() const noexcept { return visible.load(); }

    ContextManager* getManager() const noexcept { return manager.load(); }

    /** Set by the manager when it registers the view. */
    void setManager (ContextManager* newManager) noexcept { manager.exchange (newManager); }

    void resized() override;
    void moved() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override {}

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

protected:
    /** After every resize (message thread). */
    virtual void viewResized() {}

    /** Before and after the programs of a frame (GL thread). */
    virtual void preRender() {}
    virtual void postRender() {}

    /** Whether the picture drawn in this frame is worth keeping (GL thread): by default what
        setKeepsPicture says. A view whose picture moves in every frame may keep only a still
        one, so that it makes no copy it would never use. */
    virtual bool shouldKeepPicture() const { return keepsPicture.load(); }

private:
    bool measureComponentViewport();
    void watchParents();
    void forgetParents();
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void componentBeingDeleted (juce::Component&) override;

    std::atomic<ContextManager*> manager { nullptr };
    std::vector<juce::Component::SafePointer<juce::Component>> watchedParents;
    std::vector<RenderProgram*> programs;
    std::atomic<bool> viewportChanged { true };

    mutable std::mutex boundsLock;
    juce::Rectangle<float> componentViewport;

    mutable std::mutex viewportLock;
    juce::Rectangle<float> glViewport;

    std::atomic<bool> visible { false };
    juce::int64 framesAtLastRequest = -1;

    /** An image drawn off screen: a texture in a frame buffer, with a depth and stencil buffer
        when asked for. GL thread. */
    struct OffscreenImage
    {
        unsigned int frameBuffer = 0, texture = 0, depth = 0;
        int width = 0, height = 0;

        /** Makes the image w x h (kept when it already is); false when the frame buffer is not
            complete (nothing is then held). linearFilter: scaled reads are filtered, else
            nearest. */
        bool ensureSize (int w, int h, bool withDepth, bool linearFilter);
        void release();
    };

    /** The copy of the last picture, of the view's size. */
    struct KeptPicture : OffscreenImage
    {
        bool valid = false;
    };

    KeptPicture kept;

    /** The image a reduced picture is drawn into, and the frame buffer it is scaled up into. */
    struct ReducedTarget : OffscreenImage
    {
        int previousFrameBuffer = 0;
    };

    ReducedTarget reduced;
    /** The drawing area the programs saw at their last setViewport (the view's GL viewport, or
        the reduced image's own rectangle). GL thread. */
    juce::Rectangle<float> programViewport;
    std::optional<juce::Rectangle<float>> reducedViewport;
    std::atomic<float> softwareScale { 1.0f };
    std::atomic<int> forcedReduction { -1 };

    /** A view that keeps its picture but moves (shouldKeepPicture false) keeps copies anyway
        for this many pictures after a frame that had to draw it again unchanged. GL thread. */
    static constexpr int picturesKeptAfterRedraw = 20;
    int newPicturesSinceRedraw = picturesKeptAfterRedraw;
    std::atomic<bool> keepsPicture { false }, pictureChanged { true };
    std::atomic<int> picturesDrawn { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderView)
};
} // namespace brc::OpenGLUtil
