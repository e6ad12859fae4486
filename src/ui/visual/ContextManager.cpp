#include "ui/visual/ContextManager.h"

#include "ui/toolkit/controls/TimerWhileShowing.h"
#include "ui/visual/RenderView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#if JUCE_LINUX || JUCE_BSD
 #include <dirent.h>
 #include <fstream>
 #include <pthread.h>
 #include <time.h>
#endif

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
std::vector<ContextManager*> ContextManager::pulseSlowers;

ContextManager::ContextManager()
{
    context.setRenderer (this);
    context.setImageCacheSize (67108864);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setContinuousRepainting (false);
}

ContextManager::~ContextManager()
{
    cancelPendingUpdate();
    deferredFrame.stopTimer();

    if (slowsPulse)
    {
        pulseSlowers.erase (std::remove (pulseSlowers.begin(), pulseSlowers.end(), this), pulseSlowers.end());

        if (pulseSlowers.empty())
        {
            TimerWhileShowing::setFastTimersOnPulse (false);
            TimerWhileShowing::setSharedPulseInterval (animationPulseFor (false));
        }
        else
        {
            applySlowestPulse();
        }
    }

    context.detach();
    context.setRenderer (nullptr);

    // The views outlive the manager (the main window and its panels go after it): one that
    // moves or leaves its parent afterwards must not measure itself against a manager that is
    // gone.
    const std::lock_guard<std::mutex> lock (viewsLock);

    for (auto* view : views)
        if (view != nullptr && view->getManager() == this)
            view->setManager (nullptr);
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
    updateFramePeriod();
}

void ContextManager::startThreadedRendering()
{
    context.setContinuousRepainting (false);
    updateFramePeriod();

    queueJob ([this] (juce::OpenGLContext&)
              {
                  const std::lock_guard<std::mutex> lock (infoLock);
                  info.version = getGLString (juce::gl::GL_VERSION);
                  info.shadingLanguageVersion = getGLString (juce::gl::GL_SHADING_LANGUAGE_VERSION);
                  info.renderer = getGLString (juce::gl::GL_RENDERER);
                  info.vendor = getGLString (juce::gl::GL_VENDOR);

                  // A software renderer draws every frame on the CPU: fewer frames, a slower pulse.
                  if (isSoftwareRenderer (info.renderer))
                  {
                      softwareRenderer.store (true);
                      framePeriodMs.store (framePeriodFor (displayRateHz.load(), true));
                      triggerAsyncUpdate();
                  } });
}

bool ContextManager::isSoftwareRenderer (const juce::String& rendererName)
{
    for (const char* name : { "llvmpipe", "softpipe", "swrast" })
        if (rendererName.containsIgnoreCase (name))
            return true;

    return false;
}

double ContextManager::framePeriodFor (double displayHz, bool software, int pulseMilliseconds) noexcept
{
    // A display that names no rate (a virtual one may not) is taken as 60 Hz.
    const double refresh = 1000.0 / (displayHz >= 10.0 ? displayHz : 60.0);
    const int pulse = juce::jmax (softwarePulseMilliseconds, pulseMilliseconds);
    return software ? juce::jmax (refresh, softwareFramePeriodMs * pulse / softwarePulseMilliseconds) : refresh;
}

int ContextManager::animationPulseFor (bool software) noexcept
{
    return software ? softwarePulseMilliseconds : TimerWhileShowing::defaultPulseMilliseconds;
}

void ContextManager::handleAsyncUpdate()
{
    if (! softwareRenderer.load())
        return;

    // Every repaint of the window makes a frame here: the pictures that move (the views, the
    // meters, the LFO's playhead, the envelopes' dots) all tick on one slower pulse, so that
    // they make one frame per tick; its period follows what the frames cost.
    if (! slowsPulse)
    {
        slowsPulse = true;
        pulseSlowers.push_back (this);
        TimerWhileShowing::setFastTimersOnPulse (true);
    }

    applySlowestPulse();
}

void ContextManager::applySlowestPulse()
{
    int pulse = animationPulseFor (true);

    for (auto* manager : pulseSlowers)
        pulse = juce::jmax (pulse, manager->pacedPulseMs.load());

    TimerWhileShowing::setSharedPulseInterval (pulse);

    for (auto* manager : pulseSlowers)
        manager->framePeriodMs.store (framePeriodFor (manager->displayRateHz.load(), true, pulse));
}

double ContextManager::readRendererCpuMs()
{
    double total = 0.0;

#if JUCE_LINUX || JUCE_BSD
    // A thread's CPU clock, as glibc's pthread_getcpuclockid makes it from a thread id (the
    // kernel's clock ids for the threads of the calling process).
    const auto threadClock = [] (int tid) { return (clockid_t) ((~(clockid_t) tid) * 8 + 6); };

    if (! rendererThreadsFound)
    {
        rendererThreadsFound = true;
        rendererThreads.clear();

        if (auto* tasks = opendir ("/proc/self/task"))
        {
            while (auto* entry = readdir (tasks))
            {
                const int tid = std::atoi (entry->d_name);

                if (tid <= 0)
                    continue;

                std::string name;
                std::ifstream comm ("/proc/self/task/" + std::string (entry->d_name) + "/comm");

                if (std::getline (comm, name) && name.rfind ("llvmpipe", 0) == 0)
                    rendererThreads.push_back (tid);
            }

            closedir (tasks);
        }
    }

    timespec t {};

    if (clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        total += (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6;

    for (const int tid : rendererThreads)
        if (clock_gettime (threadClock (tid), &t) == 0)
            total += (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6;
#endif

    return total;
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
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        lastOtherThreadTrigger.store (juce::Time::getMillisecondCounterHiRes());
        context.triggerRepaint();
        return;
    }

    // Answered a little later, from the message loop: a component that repaints in the same
    // message (the meters on the views' pulse) has by then made JUCE start a frame, which draws
    // every picture marked before it; a second trigger meanwhile would make JUCE render one more
    // frame, with nothing new in it, right after. The schedule keeps the display's refresh
    // after any frame's start and the ask period after the last answer.
    schedule.setPeriods (getRefreshPeriodMs(), framePeriodMs.load());

    if (const double wait = schedule.asked (juce::Time::getMillisecondCounterHiRes(), lastFrameOrTrigger()); wait >= 0.0)
        deferredFrame.startTimer (juce::jmax (answerDelayMs, (int) std::ceil (wait)));
}

void ContextManager::DeferredFrame::timerCallback()
{
    const double wait = owner.schedule.answerDue (juce::Time::getMillisecondCounterHiRes(), owner.lastFrameOrTrigger());

    // The timer counts whole milliseconds and may come a little early: wait out the rest.
    if (wait > 0.0)
    {
        startTimer (juce::jmax (1, (int) std::ceil (wait)));
        return;
    }

    stopTimer();

    // Otherwise a frame that started after the last ask drew what was asked for.
    if (wait == 0.0)
        owner.context.triggerRepaint();
}

void ContextManager::updateFramePeriod()
{
    double hz = 0.0;

    if (auto* component = attachedComponent.load())
        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (component->getScreenBounds()))
            hz = display->verticalFrequencyHz.value_or (0.0);

    displayRateHz.store (hz);
    framePeriodMs.store (framePeriodFor (hz, softwareRenderer.load(), pacedPulseMs.load()));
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
    pacer.reset();
    pacedPulseMs.store (pacer.getPeriodMilliseconds());
    rendererThreadsFound = false;

    if (softwareRenderer.load())
        triggerAsyncUpdate();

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
    lastFrameStart.store (juce::Time::getMillisecondCounterHiRes());

    // On a software renderer the pulse's frames come no faster than their CPU time allows.
    if (softwareRenderer.load() && pacer.frameStarted (readRendererCpuMs()))
    {
        pacedPulseMs.store (pacer.getPeriodMilliseconds());
        triggerAsyncUpdate();
    }

    const double scale = context.getRenderingScale();
    const bool scaleChanged = ! (scale == lastRenderScale.load());

    if (scaleChanged)
        lastRenderScale.store (scale);

    // Left on at the end of the last frame to limit the copy of the window's picture.
    glDisable (GL_SCISSOR_TEST);
    viewsDrawnArea = {};

    // A window of a new size (a zoom) gets new buffers, whose pixels outside what a frame
    // copies stay black: the next few frames copy the whole picture (only a software renderer
    // limits the copy). JUCE has set the viewport to the whole window before this callback.
    GLint window[4] = {};
    glGetIntegerv (GL_VIEWPORT, window);

    if (softwareRenderer.load() && (scaleChanged || window[2] != lastWindowSize.x || window[3] != lastWindowSize.y))
    {
        lastWindowSize = { window[2], window[3] };
        wholeCopiesLeft = wholeCopiesAfterResize;
    }

    copyWholeWindow = wholeCopiesLeft > 0;

    auto pending = std::move (jobs);
    jobs.clear();

    for (auto& job : pending)
        job (context);

    // No clear of the whole window: the window's own picture, laid over all of it after this
    // callback, is opaque everywhere but in the views' areas (the main window paints its
    // background and the views are opaque components that paint nothing), and every view
    // below fills its area. On a software renderer the clear of every pixel cost as much as a
    // third of the copy of the window's picture, in every frame.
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
        const juce::Rectangle<int> pixels { x0, y0, (int) width, (int) height };

        if (! view->drawKeptPicture (pixels))
        {
            // A view with nothing to draw shows the context's black.
            if (! view->hasLinkedProgram())
                juce::OpenGLHelpers::clear (juce::Colour (0xff000000));

            const float share = view->pictureScaleFor (softwareRenderer.load(), pixels.getHeight());

            if (share < 1.0f && view->hasLinkedProgram() && view->beginReducedPicture (pixels, share))
            {
                view->renderOpenGL();
                view->endReducedPicture (pixels);
            }
            else
            {
                view->renderOpenGL();
            }

            view->pictureDrawn (pixels);
            view->keepDrawnPicture (pixels);
        }

        glDisable (GL_SCISSOR_TEST);
        viewsDrawnArea = viewsDrawnArea.isEmpty() ? pixels : viewsDrawnArea.getUnion (pixels);
    }

    // JUCE lays the whole window's picture over the window after this callback, with blending,
    // in every frame: on a software renderer, whose back buffer keeps the last frame's pixels,
    // only the views' areas (and what the window paints in this frame, windowPainted) need it.
    if (copyWholeWindow)
    {
        // Frames keep coming until the whole picture was copied often enough.
        if (--wholeCopiesLeft > 0)
            context.triggerRepaint();
    }
    else if (windowCopyLimited.load())
    {
        glEnable (GL_SCISSOR_TEST);
        glScissor (viewsDrawnArea.getX(), viewsDrawnArea.getY(), viewsDrawnArea.getWidth(), viewsDrawnArea.getHeight());
    }
}

void ContextManager::windowPainted (juce::Graphics& g)
{
    using namespace juce::gl;

    if (! softwareRenderer.load() || juce::OpenGLContext::getCurrentContext() != &context)
        return;

    auto* component = attachedComponent.load();
    GLint frameBuffer = 0, type = 0, texture = 0, previous = 0, width = 0, height = 0;
    glGetIntegerv (GL_FRAMEBUFFER_BINDING, &frameBuffer);

    if (component == nullptr || component->getWidth() <= 0 || component->getHeight() <= 0 || frameBuffer == 0)
        return;

    glGetFramebufferAttachmentParameteriv (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    glGetFramebufferAttachmentParameteriv (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);

    if (type != GL_TEXTURE || texture == 0)
        return;

    glGetIntegerv (GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture (GL_TEXTURE_2D, (GLuint) texture);
    glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture (GL_TEXTURE_2D, (GLuint) previous);

    if (width <= 0 || height <= 0)
        return;

    // The painted area in the picture's pixels (the picture is the component at the window's
    // zoom and the display's scale), a pixel wider each side, y from the bottom as the window
    // has it. The scissor holds from here on: the rest of this painting, which lies inside the
    // area, and the copy.
    const auto clip = g.getClipBounds().toDouble();
    const double sx = width / (double) component->getWidth(), sy = height / (double) component->getHeight();
    const int left = saturate (std::floor (clip.getX() * sx) - 1.0), right = saturate (std::ceil (clip.getRight() * sx) + 1.0);
    const int top = saturate (std::floor (clip.getY() * sy) - 1.0), bottom = saturate (std::ceil (clip.getBottom() * sy) + 1.0);
    const auto painted = juce::Rectangle<int>::leftTopRightBottom (left, height - bottom, right, height - top)
                             .getIntersection ({ 0, 0, width, height });
    const auto area = viewsDrawnArea.isEmpty() ? painted : viewsDrawnArea.getUnion (painted);

    windowCopyLimited.store (true);

    if (copyWholeWindow)
        return;

    glEnable (GL_SCISSOR_TEST);
    glScissor (area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

void ContextManager::prepareWindowPicture()
{
    using namespace juce::gl;

    // Only inside the window's painting through this context (its GL thread, the context's
    // frame buffer for the window's picture bound).
    if (juce::OpenGLContext::getCurrentContext() != &context)
        return;

    GLint frameBuffer = 0, type = 0, texture = 0, previous = 0;
    glGetIntegerv (GL_FRAMEBUFFER_BINDING, &frameBuffer);

    if (frameBuffer == 0)
        return;

    glGetFramebufferAttachmentParameteriv (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);

    if (type != GL_TEXTURE)
        return;

    glGetFramebufferAttachmentParameteriv (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);

    if (texture == 0)
        return;

    // The picture is laid over the window pixel for pixel: each pixel is read at its centre,
    // where nearest and linear sampling give the same colour, and nearest reads one texel
    // instead of four (on a software renderer the copy took 40 % less time).
    glGetIntegerv (GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture (GL_TEXTURE_2D, (GLuint) texture);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture (GL_TEXTURE_2D, (GLuint) previous);
    windowPicturesPrepared.fetch_add (1, std::memory_order_relaxed);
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
