#include "ui/visual/RenderView.h"

#include "ui/visual/ContextManager.h"

#include <algorithm>
#include <cmath>

namespace brc::OpenGLUtil
{
RenderView::RenderView()
{
    setOpaque (true);
}

RenderView::~RenderView()
{
    forgetParents();

    for (auto* program : programs)
        if (program->getView() == this)
            program->setView (nullptr);
}

void RenderView::addProgram (RenderProgram* program)
{
    if (program == nullptr || std::find (programs.begin(), programs.end(), program) != programs.end())
        return;

    program->setView (this);
    programs.push_back (program);
}

void RenderView::removeProgram (RenderProgram* program)
{
    const auto it = std::find (programs.begin(), programs.end(), program);

    if (it == programs.end())
        return;

    programs.erase (it);
    program->setView (nullptr);
}

juce::Rectangle<float> RenderView::getComponentViewport() const
{
    const std::lock_guard<std::mutex> lock (boundsLock);
    return componentViewport;
}

juce::Rectangle<float> RenderView::getGLViewport() const
{
    const std::lock_guard<std::mutex> lock (viewportLock);
    return glViewport;
}

bool RenderView::measureComponentViewport()
{
    auto* owner = getManager();
    auto* attached = owner != nullptr ? owner->getAttachedComponent() : nullptr;

    if (attached == nullptr)
        return false;

    double s = 1.0;

    if (attached->isTransformed())
    {
        const auto t = attached->getTransform();
        s = std::sqrt (std::abs ((double) t.mat00 * t.mat11 - (double) t.mat01 * t.mat10));
    }

    const auto area = attached->getLocalArea (this, getLocalBounds());
    const double h = attached->getHeight();
    const juce::Rectangle<float> measured { (float) (area.getX() * s), (float) ((h - area.getHeight() - area.getY()) * s - 1.0),
                                            (float) std::max (getWidth() * s, 0.0), (float) std::max (getHeight() * s + 2.0, 0.0) };
    {
        const std::lock_guard<std::mutex> lock (boundsLock);

        if (measured == componentViewport)
            return false;

        componentViewport = measured;
    }

    updateGLViewport();
    return true;
}

void RenderView::resized()
{
    measureComponentViewport();
    viewResized();
}

void RenderView::updateComponentViewport()
{
    if (measureComponentViewport())
        viewResized();
}

void RenderView::moved()
{
    updateComponentViewport();
}

void RenderView::parentHierarchyChanged()
{
    watchParents();
    updateComponentViewport();
}

void RenderView::watchParents()
{
    forgetParents();

    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        p->addComponentListener (this);
        watchedParents.emplace_back (p);
    }
}

void RenderView::forgetParents()
{
    for (auto& p : watchedParents)
        if (p != nullptr)
            p->removeComponentListener (this);

    watchedParents.clear();
}

void RenderView::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Also sent (as neither moved nor resized) when a parent's transform changes.
    updateComponentViewport();
}

void RenderView::componentBeingDeleted (juce::Component& component)
{
    for (auto& p : watchedParents)
        if (p.getComponent() == &component)
            p = nullptr;
}

void RenderView::requestFrame()
{
    if (auto* owner = getManager())
        owner->requestFrame();
}

void RenderView::requestFrameUnlessOneWasRendered()
{
    auto* owner = getManager();

    if (owner == nullptr)
        return;

    const auto frames = owner->getNumFramesRendered();

    if (frames == framesAtLastRequest)
        owner->requestFrame();

    framesAtLastRequest = frames;
}

void RenderView::updateGLViewport()
{
    const auto area = getComponentViewport();

    if (auto* owner = getManager())
    {
        const double scale = owner->getLastRenderScale();
        const std::lock_guard<std::mutex> lock (viewportLock);
        glViewport = { (float) (area.getX() * scale), (float) (area.getY() * scale),
                       (float) (area.getWidth() * scale), (float) (area.getHeight() * scale) };
    }

    viewportChanged.store (true);
}

void RenderView::visibilityChanged()
{
    visible.store (isVisible());
}

void RenderView::newOpenGLContextCreated()
{
    for (auto* program : programs)
        program->newOpenGLContextCreated();

    // Freshly linked programs hold no uniform values yet: they get the viewport again.
    viewportChanged.store (true);
}

void RenderView::renderOpenGL()
{
    bool expected = true;
    const bool changed = viewportChanged.compare_exchange_strong (expected, false);

    preRender();

    for (auto* program : programs)
    {
        auto* shader = program->getShader();

        if (shader == nullptr)
            continue;

        shader->use();

        if (changed)
            program->setViewport (getGLViewport());

        program->renderOpenGL();
    }

    postRender();
}

void RenderView::openGLContextClosing()
{
    for (auto* program : programs)
        program->openGLContextClosing();
}
} // namespace brc::OpenGLUtil
