// The least form of the visualisers' OpenGL context manager, until the visualisers exist: one
// context per editor, attached to the main window, with a list of render views that the
// rendering thread will draw.

#pragma once

#include <juce_opengl/juce_opengl.h>

#include <mutex>
#include <vector>

namespace brc::OpenGLUtil
{
/**
    The editor's one OpenGL context. attachTo attaches it (continuous repainting off, the
    components painted through it); startThreadedRendering lets it render; the destructor
    detaches it. Views register under the manager's mutex, which the rendering thread holds
    while it walks them.

    Message thread, except what the rendering thread does.
*/
class ContextManager : private juce::OpenGLRenderer
{
public:
    ContextManager();
    ~ContextManager() override;

    void attachTo (juce::Component* component);
    void startThreadedRendering();

    void addRenderView (juce::Component* view);
    void removeRenderView (juce::Component* view);

    bool isAttached() const noexcept { return context.isAttached(); }
    juce::OpenGLContext& getContext() noexcept { return context; }

    /** Frames rendered since start (the rendering thread counts them). Any thread. */
    int getNumFramesRendered() const noexcept { return frames.load(); }

private:
    void newOpenGLContextCreated() override {}
    void renderOpenGL() override;
    void openGLContextClosing() override {}

    juce::OpenGLContext context;
    std::mutex viewMutex;
    std::vector<juce::Component*> views;
    std::atomic<bool> rendering { false };
    std::atomic<int> frames { 0 };
};
} // namespace brc::OpenGLUtil
