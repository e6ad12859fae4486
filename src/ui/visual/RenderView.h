#pragma once

#include "ui/visual/RenderProgram.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <mutex>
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderView)
};
} // namespace brc::OpenGLUtil
