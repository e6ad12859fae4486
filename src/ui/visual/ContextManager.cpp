#include "ui/visual/ContextManager.h"

#include "ui/visual/RenderView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace brc::OpenGLUtil
{
namespace
{
bool disabledByEnvironment()
{
    const char* value = std::getenv ("ORVELLE_DISABLE_OPENGL");
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}

int saturate (double value) noexcept
{
    constexpr double low = (double) std::numeric_limits<int>::min();
    constexpr double high = (double) std::numeric_limits<int>::max();

    if (std::isnan (value))
        return 0;

    return (int) std::clamp (value, low, high);
}
} // namespace

std::atomic<bool> ContextManager::forcedOff { disabledByEnvironment() };

ContextManager::ContextManager()
{
    context.setRenderer (this);
    context.setImageCacheSize (67108864);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setContinuousRepainting (false);
}

ContextManager::~ContextManager()
{
    context.detach();
    context.setRenderer (nullptr);
}

bool ContextManager::isOpenGLAllowed (bool openGLSettingOn) noexcept
{
    return openGLSettingOn && ! forcedOff.load();
}

void ContextManager::setOpenGLForcedOff (bool shouldBeOff) noexcept
{
    forcedOff.store (shouldBeOff);
}

std::unique_ptr<ContextManager> ContextManager::createIfAllowed (bool openGLSettingOn)
{
    if (! isOpenGLAllowed (openGLSettingOn))
        return {};

    return std::make_unique<ContextManager>();
}

void ContextManager::attachTo (juce::Component& component)
{
    attachedComponent.exchange (&component);
    context.attachTo (component);
    context.setContinuousRepainting (false);
}

void ContextManager::startThreadedRendering()
{
    context.setContinuousRepainting (false);

    queueJob ([this] (juce::OpenGLContext&)
              {
                  const std::lock_guard<std::mutex> lock (infoLock);
                  info.version = getGLString (juce::gl::GL_VERSION);
                  info.shadingLanguageVersion = getGLString (juce::gl::GL_SHADING_LANGUAGE_VERSION);
                  info.renderer = getGLString (juce::gl::GL_RENDERER);
                  info.vendor = getGLString (juce::gl::GL_VENDOR); });
}

void ContextManager::addRenderView (RenderView* view)
{
    if (view == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> lock (viewsLock);

        if (std::find (views.begin(), views.end(), view) != views.end())
            return;

        view->setManager (this);

        for (auto* program : view->getPrograms())
            program->setContext (&context);

        views.push_back (view);
    }

    view->updateComponentViewport();
}

void ContextManager::requestFrame()
{
    context.triggerRepaint();
}

void ContextManager::queueJob (std::function<void (juce::OpenGLContext&)> job)
{
    const std::lock_guard<std::mutex> lock (viewsLock);
    jobs.push_back (std::move (job));
}

int ContextManager::getNumRenderViews() const
{
    const std::lock_guard<std::mutex> lock (viewsLock);
    return (int) views.size();
}

juce::String ContextManager::getGLString (GLenum name)
{
    if (juce::gl::glGetString == nullptr)
        return {};

    const auto* text = juce::gl::glGetString (name);

    if (text == nullptr)
        return {};

    return juce::String (reinterpret_cast<const char*> (text));
}

ContextManager::DriverInfo ContextManager::getDriverInfo() const
{
    const std::lock_guard<std::mutex> lock (infoLock);
    return info;
}

void ContextManager::newOpenGLContextCreated()
{
    contextAlive.store (true);

    {
        const std::lock_guard<std::mutex> lock (viewsLock);

        for (auto* view : views)
            if (view != nullptr)
                view->newOpenGLContextCreated();
    }

    // JUCE leaves a new context current on its render thread until the first frame is drawn
    // (each frame makes it current and releases it again). An editor closed before that frame
    // would leave the context current there: the close could then neither make it current to
    // free its objects nor destroy it, and every such opening kept the context with its window
    // buffers, the editor's size in pixels. Released here, the next frame takes it as usual.
    juce::OpenGLContext::deactivateCurrentContext();
}

void ContextManager::renderOpenGL()
{
    using namespace juce::gl;
    const std::lock_guard<std::mutex> lock (viewsLock);
    framesRendered.fetch_add (1, std::memory_order_relaxed);

    const double scale = context.getRenderingScale();
    const bool scaleChanged = ! (scale == lastRenderScale.load());

    if (scaleChanged)
        lastRenderScale.store (scale);

    auto pending = std::move (jobs);
    jobs.clear();

    for (auto& job : pending)
        job (context);

    if (juce::OpenGLHelpers::isContextActive())
        juce::OpenGLHelpers::clear (juce::Colour (0xff000000));

    for (auto* view : views)
    {
        if (view == nullptr)
            continue;

        if (scaleChanged)
            view->updateGLViewport();

        if (! view->isVisibleForRendering())
            continue;

        const auto area = view->getGLViewport();
        const int x0 = saturate (std::floor ((double) area.getX()));
        const int y0 = saturate (std::floor ((double) area.getY()));
        const int x1 = saturate (std::ceil ((double) area.getX() + (double) area.getWidth()));
        const int y1 = saturate (std::ceil ((double) area.getY() + (double) area.getHeight()));
        const juce::int64 width = (juce::int64) x1 - x0, height = (juce::int64) y1 - y0;

        if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
            continue;

        glViewport (x0, y0, (GLsizei) width, (GLsizei) height);
        glEnable (GL_SCISSOR_TEST);
        glScissor (x0, y0, (GLsizei) width, (GLsizei) height);
        view->renderOpenGL();
        glDisable (GL_SCISSOR_TEST);
    }
}

void ContextManager::openGLContextClosing()
{
    {
        const std::lock_guard<std::mutex> lock (viewsLock);

        for (auto* view : views)
            if (view != nullptr)
                view->openGLContextClosing();
    }

    contextAlive.store (false);
}
} // namespace brc::OpenGLUtil
