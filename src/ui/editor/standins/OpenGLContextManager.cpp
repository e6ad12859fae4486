/*
 * Runs one OpenGL context with this object as its renderer. Continuous repainting is off, so
 * startThreadedRendering sets the flag first and then asks for a repaint; while the flag is clear,
 * renderOpenGL returns without counting a frame. The view list is changed and the frames counted
 * under one mutex.
 */
#include "ui/editor/standins/OpenGLContextManager.h"

#include <algorithm>

namespace brc::OpenGLUtil
{
ContextManager::ContextManager()
{
    context.setRenderer (this);
    context.setContinuousRepainting (false);
    context.setComponentPaintingEnabled (true);
}

ContextManager::~ContextManager()
{
    // Cleared before the detach, so that a render callback arriving meanwhile returns early.
    rendering = false;
    context.detach();
}

void ContextManager::attachTo (juce::Component* component)
{
    if (component == nullptr)
        return;

    context.setContinuousRepainting (false);
    context.attachTo (*component);
}

void ContextManager::startThreadedRendering()
{
    rendering = true;
    context.triggerRepaint();
}

void ContextManager::addRenderView (juce::Component* view)
{
    const std::lock_guard<std::mutex> lock (viewMutex);

    if (view != nullptr && std::find (views.begin(), views.end(), view) == views.end())
        views.push_back (view);
}

void ContextManager::removeRenderView (juce::Component* view)
{
    const std::lock_guard<std::mutex> lock (viewMutex);
    views.erase (std::remove (views.begin(), views.end(), view), views.end());
}

void ContextManager::renderOpenGL()
{
    if (! rendering)
        return;

    // No render program draws yet; the views' own painting comes through the component layer.
    const std::lock_guard<std::mutex> lock (viewMutex);
    ++frames;
}
} // namespace brc::OpenGLUtil
